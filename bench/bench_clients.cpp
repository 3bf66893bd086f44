// What hostile and idle clients cost the real daemon over real sockets: the daemon runs as
// its own process, one per scenario, and its memory is its resident size. Each figure is
// printed beside the same daemon's before the clients came.
//  - idle: 50 browsers with their pages and WebSockets (deflated messages), then nothing;
//  - cookies: one browser toggles a column box 100,000 times and never fetches its cookies;
//  - rows: 4 browsers ask for a table window every 50 ms for 20 s and read nothing, on a log
//    of 1 MB rows that do not compress;
//  - sessions: one address opens 300 sessions, then holds 1,100 idle connections; meanwhile
//    and before, another address's page time.
// Memory "after" is taken once the clients' sessions have ended (60 s after they left). The
// daemon has the 4,096 descriptors its unit gives it.
//
//   bench_clients [daemon binary] [--only=idle|cookies|rows|sessions]
//   (default: brix-log-viewer beside this program's folder)
#include <signal.h>
#include <sys/wait.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <atomic>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "SyntheticLog.h"
#include "platform/testing/Inflate.h"

namespace {

using namespace bench;
namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using Json = nlohmann::json;

std::string g_binary;

int FreePort() {
    net::io_context io;
    tcp::acceptor acceptor(io, tcp::endpoint(net::ip::make_address("127.0.0.1"), 0));
    return acceptor.local_endpoint().port();
}

// The daemon in the foreground on a free port, serving root; stopped with the object.
class Daemon {
public:
    explicit Daemon(const fs::path& root) : port_(FreePort()) {
        pid_ = ::fork();
        if (pid_ == 0) {
            // The descriptors its unit gives it.
            const rlimit files{4096, 4096};
            ::setrlimit(RLIMIT_NOFILE, &files);
            const std::string rootArg = "--root=" + root.string(), portArg = "--port=" + std::to_string(port_);
            ::execl(g_binary.c_str(), g_binary.c_str(), "--foreground", rootArg.c_str(), portArg.c_str(), nullptr);
            ::_exit(127);
        }
        for (int i = 0; i < 500; ++i) {
            net::io_context io;
            tcp::socket probe(io);
            beast::error_code ec;
            probe.connect(Endpoint(), ec);
            if (!ec) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::fprintf(stderr, "the daemon did not listen\n");
        std::exit(1);
    }
    ~Daemon() {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    tcp::endpoint Endpoint() const { return {net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port_)}; }
    double RssMiB() const {
        std::FILE* f = std::fopen(("/proc/" + std::to_string(pid_) + "/status").c_str(), "r");
        char line[256];
        double kib = 0;
        while (f && std::fgets(line, sizeof line, f))
            if (std::strncmp(line, "VmRSS:", 6) == 0) kib = std::atof(line + 6);
        if (f) std::fclose(f);
        return kib / 1024;
    }

private:
    int port_;
    pid_t pid_;
};

// The daemon's highest resident memory while it lives, sampled every 5 ms.
class PeakSampler {
public:
    explicit PeakSampler(const Daemon& daemon) : thread_([this, &daemon] {
        while (!stop_) {
            peak_ = std::max(peak_.load(), daemon.RssMiB());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }) {}
    double Stop() {
        stop_ = true;
        thread_.join();
        return peak_;
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<double> peak_{0};
    std::thread thread_;
};

tcp::socket ConnectFrom(net::io_context& io, const std::string& source, const tcp::endpoint& server, int rcvbuf = 0) {
    tcp::socket socket(io);
    socket.open(tcp::v4());
    socket.bind(tcp::endpoint(net::ip::make_address(source), 0));
    if (rcvbuf) socket.set_option(net::socket_base::receive_buffer_size(rcvbuf));
    socket.connect(server);
    socket.set_option(tcp::no_delay(true));
    return socket;
}

// One browser: its start page, then its channel, with deflated messages as a browser asks,
// and the page's controls by name.
class Browser {
public:
    Browser(const std::string& source, const tcp::endpoint& server, int rcvbuf = 0)
        : Browser(nullptr, source, server, rcvbuf) {}
    // On a shared io_context, for browsers that keep reading in the background.
    Browser(net::io_context* io, const std::string& source, const tcp::endpoint& server, int rcvbuf = 0)
        : io_(io ? *io : own_), ws_(io_), source_(source), server_(server) {
        const auto page = Get("/");
        const auto at = page.body().find("data-session=\"");
        if (at == std::string::npos) throw std::runtime_error("no session: " + page.body().substr(0, 200));
        const std::string id = page.body().substr(at + 14, 32);
        ws_.next_layer() = ConnectFrom(io_, source, server, rcvbuf);
        ws_.handshake("127.0.0.1", "/_ws?s=" + id + "&z=1");
    }
    // Reads until the painted page, then, as a browser does, fetches the cookies the page
    // set as it opened; false when the server has no page for it.
    bool ReadPage() {
        for (;;) {
            const auto message = Json::parse(Read());
            if (message["t"] == "gone" || message["t"] == "nopage") return false;
            if (message["t"] != "page") continue;
            Learn(message);
            break;
        }
        // The page's opening goes on after the page is sent (its column boxes, their cookies),
        // and a beat is answered at once, so one answer may overtake the rest: a page with
        // boxes is done once their cookies are fetched.
        for (int round = 0; round < 20 && !fetchedCookies_; ++round) {
            if (round > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ws_.write(net::buffer(std::string(R"({"t":"beat"})")));
            for (;;) {
                const auto message = Json::parse(Read());
                if (message["t"] == "beat") break;
                Learn(message);
            }
        }
        return true;
    }
    std::string Read() {
        beast::flat_buffer buffer;
        ws_.read(buffer);
        const auto message = beast::buffers_to_string(buffer.data());
        return ws_.got_binary() ? platform::testing::Inflate(message) : message;
    }
    void Event(const std::string& id, const char* name, const Json& value) {
        ws_.write(net::buffer(Json{{"t", "event"}, {"id", id}, {"name", name}, {"value", value}}.dump()));
    }
    // Reads and drops whatever comes, in the background of the shared io_context, answering
    // the server's pings as a live browser does.
    void KeepReading() {
        ws_.async_read(sink_, [this](beast::error_code ec, std::size_t) {
            sink_.clear();
            if (!ec) KeepReading();
        });
    }
    const std::string& Id(const std::string& name) { return ids_.at(name); }
    const std::vector<std::string>& Boxes() const { return boxes_; }
    void Leave() {
        beast::error_code ignored;
        ws_.next_layer().shutdown(tcp::socket::shutdown_both, ignored);
        ws_.next_layer().close(ignored);
    }

private:
    // The controls new in a message (the column boxes come after the page), and its cookies
    // fetched, as the page's script does.
    void Learn(const Json& message) {
        for (const auto& c : message.value("controls", Json::array())) {
            if (!c.contains("kind")) continue;
            ids_[c.value("name", "")] = c["id"];
            if (c["kind"] == "checkbox") boxes_.push_back(c["id"]);
        }
        for (const auto& command : message.value("commands", Json::array()))
            if (command["kind"] == "cookie") {
                Get(command["args"][0]);
                fetchedCookies_ = true;
            }
    }
    http::response<http::string_body> Get(const std::string& target) {
        tcp::socket http = ConnectFrom(io_, source_, server_);
        http::request<http::empty_body> request{http::verb::get, target, 11};
        request.set(http::field::host, "127.0.0.1");
        http::write(http, request);
        beast::flat_buffer buffer;
        http::response<http::string_body> response;
        http::read(http, buffer, response);
        return response;
    }

    net::io_context own_;
    net::io_context& io_;
    websocket::stream<tcp::socket> ws_;
    beast::flat_buffer sink_;
    std::string source_;
    tcp::endpoint server_;
    std::map<std::string, std::string> ids_;
    std::vector<std::string> boxes_;
    bool fetchedCookies_ = false;
};

// Seconds for a browser from source to get its painted page; negative when refused.
double PageTime(const std::string& source, const tcp::endpoint& server) {
    const auto start = Clock::now();
    try {
        Browser browser(source, server);
        const bool painted = browser.ReadPage();
        const double seconds = Seconds(Clock::now() - start);
        browser.Leave();
        return painted ? seconds : -1;
    } catch (const std::exception&) {
        return -1;
    }
}

std::string PageTimes(const std::string& source, const tcp::endpoint& server, int tries) {
    std::vector<double> times;
    int refused = 0;
    for (int i = 0; i < tries; ++i) {
        const double t = PageTime(source, server);
        if (t < 0) ++refused;
        else times.push_back(t);
    }
    std::sort(times.begin(), times.end());
    char text[128];
    if (times.empty()) std::snprintf(text, sizeof text, "refused %d of %d", refused, tries);
    else std::snprintf(text, sizeof text, "median %.0f ms, worst %.0f ms, refused %d of %d",
                       times[times.size() / 2] * 1000, times.back() * 1000, refused, tries);
    return text;
}

// Waits until the daemon has let go of sessions whose browsers left: the grace, then a sweep.
void AwaitSessionsEnded() { std::this_thread::sleep_for(std::chrono::seconds(75)); }

fs::path MakeRoot(const fs::path& folder, const std::string& name) {
    const fs::path root = folder / name;
    fs::create_directories(root / "mnt" / "pen");
    return root;
}

void Warm(const Daemon& daemon) {
    for (int i = 0; i < 3; ++i) PageTime("127.0.0.9", daemon.Endpoint());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

void Idle(const fs::path& root) {
    constexpr int kIdle = 50;
    Daemon daemon(root);
    Warm(daemon);
    const double before = daemon.RssMiB();
    std::vector<std::unique_ptr<Browser>> browsers;
    for (int i = 0; i < kIdle; ++i) {
        // Ten from each address, well inside an address's share.
        browsers.push_back(std::make_unique<Browser>("127.0.0." + std::to_string(2 + i / 10), daemon.Endpoint()));
        browsers.back()->ReadPage();
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));  // their cookie commands and first beats done
    const double held = daemon.RssMiB();
    std::printf("idle: %d browsers with open pages: %.1f KiB each (daemon %.1f MiB before them, %.1f MiB with them)\n",
                kIdle, (held - before) * 1024 / kIdle, before, held);
    std::fflush(stdout);
}

void Cookies(const fs::path& root) {
    constexpr int kToggles = 100000;
    Daemon daemon(root);
    Warm(daemon);
    const double before = daemon.RssMiB();
    PeakSampler peak(daemon);
    {
        Browser browser("127.0.0.2", daemon.Endpoint());
        browser.ReadPage();
        const std::string box = browser.Boxes().at(1);
        // In batches of 32, each batch's answers read before the next: well inside the
        // inbound cap, never touching the cookie address.
        bool checked = true;
        for (int sent = 0; sent < kToggles; sent += 32) {
            for (int i = 0; i < 32; ++i) browser.Event(box, "ValueChanged", checked = !checked);
            for (int answered = 0; answered < 32;)
                if (browser.Read().find("\"update\"") != std::string::npos) ++answered;
        }
        const double during = daemon.RssMiB();
        browser.Leave();
        std::printf("cookies: %d toggles, cookies never fetched: daemon %.1f MiB before, peak %.1f, %.1f at the end",
                    kToggles, before, peak.Stop(), during);
    }
    std::fflush(stdout);
    AwaitSessionsEnded();
    std::printf(", %.1f once its session ended\n", daemon.RssMiB());
    std::fflush(stdout);
}

void Rows(const fs::path& root) {
    // 60 dates of 1 MB rows of random letters: a window is a row or two.
    {
        std::ofstream out(root / "mnt" / "pen" / "userdata.csv", std::ios::binary);
        out << "Date,Time,Data\n";
        std::mt19937 random(11);
        std::string cell(1 << 20, ' ');
        for (int i = 0; i < 60; ++i) {
            for (char& c : cell) c = static_cast<char>('a' + random() % 26);
            out << "2026-01-01," << i << "," << cell << "\n";
        }
    }
    constexpr int kBrowsers = 4;
    Daemon daemon(root);
    Warm(daemon);
    const double before = daemon.RssMiB();
    PeakSampler peak(daemon);
    std::atomic<int> cut{0};
    std::vector<std::thread> threads;
    for (int b = 0; b < kBrowsers; ++b)
        threads.emplace_back([&, b] {
            Browser browser("127.0.0." + std::to_string(2 + b), daemon.Endpoint(), 4096);
            browser.ReadPage();
            const std::string table = browser.Id("lbData");
            try {
                for (int i = 0; i < 400; ++i) {  // 20 s
                    browser.Event(table, "Rows", (i * 7) % 60);
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                }
            } catch (const std::exception&) {
                ++cut;
            }
            browser.Leave();
        });
    for (auto& t : threads) t.join();
    std::printf("rows: %d browsers asking a 1 MB window every 50 ms for 20 s, reading nothing: daemon %.1f MiB "
                "before, peak %.1f (%d cut off)", kBrowsers, before, peak.Stop(), cut.load());
    std::fflush(stdout);
    AwaitSessionsEnded();
    std::printf(", %.1f once their sessions ended\n", daemon.RssMiB());
    std::fflush(stdout);
}

void Sessions(const fs::path& root) {
    Daemon daemon(root);
    Warm(daemon);
    const double before = daemon.RssMiB();
    const std::string quiet = PageTimes("127.0.0.3", daemon.Endpoint(), 10);
    PeakSampler peak(daemon);
    std::atomic<bool> stop{false};
    std::atomic<int> opened{0};
    std::atomic<bool> floodDone{false};
    // One address keeps opening sessions and holding their channels, live ones that answer
    // pings, until it has opened 300 or the server refuses it for 5 s.
    std::thread flood([&] {
        net::io_context io;
        auto work = net::make_work_guard(io);
        std::thread reading([&] { io.run(); });
        std::vector<std::unique_ptr<Browser>> held;
        auto refusedSince = Clock::now();
        while (!stop && opened < 300 && Clock::now() - refusedSince < std::chrono::seconds(5)) {
            try {
                held.push_back(std::make_unique<Browser>(&io, "127.0.0.2", daemon.Endpoint()));
                net::post(io, [b = held.back().get()] { b->KeepReading(); });
                ++opened;
                refusedSince = Clock::now();
            } catch (const std::exception&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        floodDone = true;
        while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        for (auto& b : held) net::post(io, [b = b.get()] { b->Leave(); });
        work.reset();
        reading.join();
    });
    while (!floodDone) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::string flooded = PageTimes("127.0.0.3", daemon.Endpoint(), 10);
    const double sessionsPeak = daemon.RssMiB();
    // Then idle connections from the same address, more than the descriptors systemd gives.
    net::io_context io;
    std::vector<tcp::socket> idle;
    for (int i = 0; i < 1100; ++i) {
        try {
            idle.push_back(ConnectFrom(io, "127.0.0.2", daemon.Endpoint()));
        } catch (const std::exception&) {
            break;
        }
    }
    const std::string connections = PageTimes("127.0.0.3", daemon.Endpoint(), 10);
    stop = true;
    flood.join();
    idle.clear();
    std::printf("sessions: another address's page with no flood: %s\n", quiet.c_str());
    std::printf("sessions: the same while one address has opened %d sessions and holds them live: %s\n", opened.load(),
                flooded.c_str());
    std::printf("sessions: the same while that address also holds 1,100 idle connections: %s\n", connections.c_str());
    std::printf("sessions: daemon %.1f MiB before, %.1f with the sessions, peak %.1f", before, sessionsPeak, peak.Stop());
    std::fflush(stdout);
    AwaitSessionsEnded();
    std::printf(", %.1f once they ended\n", daemon.RssMiB());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    std::string only;
    g_binary = (fs::absolute(fs::path(argv[0])).parent_path() / "../brix-log-viewer").lexically_normal().string();
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("--only=", 0) == 0) only = argument.substr(7);
        else g_binary = fs::absolute(argument).string();
    }
    const auto wanted = [&](const char* section) { return only.empty() || only == section; };
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;  // for the clients' 1,100 connections; the daemon inherits it
    ::setrlimit(RLIMIT_NOFILE, &files);
    ::signal(SIGPIPE, SIG_IGN);

    const fs::path repo = fs::absolute(fs::path(argv[0])).parent_path() / "../..";
    fs::path sample = repo / "examples/sample/mnt/pen/userdata.csv";
    if (!fs::exists(sample)) sample = "examples/sample/mnt/pen/userdata.csv";
    const fs::path folder = fs::temp_directory_path() / ("brix-bench-clients-" + std::to_string(::getpid()));
    const auto sampleRoot = [&](const char* name) {
        const fs::path root = MakeRoot(folder, name);
        fs::copy_file(sample, root / "mnt/pen/userdata.csv");
        return root;
    };
    std::printf("daemon: %s\n", g_binary.c_str());
    if (wanted("idle")) Idle(sampleRoot("idle"));
    if (wanted("cookies")) Cookies(sampleRoot("cookies"));
    if (wanted("rows")) Rows(MakeRoot(folder, "rows"));
    if (wanted("sessions")) Sessions(sampleRoot("sessions"));
    fs::remove_all(folder);
    return 0;
}

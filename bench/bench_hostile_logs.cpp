// Hostile and odd logs: for each shape, one and four pages opened at once, the last date
// shown and every window of its rows asked for, as a browser scrolling it would. Prints the
// peak memory of the process doing it beside the log's size, and the open time beside a
// read-and-memchr of the same file; then the open times of a second page on an unchanged
// log and of a page on a log grown by 1 MB, each beside its reference. Each measurement
// runs in a process of its own, so that each peak is its own.
//
//   bench_hostile_logs [ordinary log size in MB]      (default: 1000)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <thread>

#include "SyntheticLog.h"
#include "app/App.h"
#include "app/Session.h"
#include "logview/pgLog.h"
#include "platform/runtime/FolderItem.h"
#include "platform/testing/TestHarness.h"

namespace {

using namespace bench;
using Harness = platform::testing::TestHarness;

// The peak resident memory of this process (VmHWM), in MiB.
double PeakMiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// A child that needs more address space than this fails (its figures print as -1) rather
// than take the machine down.
constexpr rlim_t kChildAddressSpace = 6ull << 30;

// Runs f in a child process and returns the numbers it reports.
template <std::size_t N>
std::array<double, N> InChild(const std::function<std::array<double, N>()>& f) {
    int fds[2];
    if (::pipe(fds) != 0) std::exit(1);
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        const rlimit limit{kChildAddressSpace, kChildAddressSpace};
        ::setrlimit(RLIMIT_AS, &limit);
        const auto figures = f();
        if (::write(fds[1], figures.data(), sizeof figures) != static_cast<ssize_t>(sizeof figures)) ::_exit(1);
        ::_exit(0);
    }
    ::close(fds[1]);
    std::array<double, N> figures{};
    if (::read(fds[0], figures.data(), sizeof figures) != static_cast<ssize_t>(sizeof figures)) figures.fill(-1);
    ::close(fds[0]);
    ::waitpid(child, nullptr, 0);
    return figures;
}

struct Browser {
    std::shared_ptr<platform::WebSession> session;
    std::shared_ptr<platform::testing::RecordingChannel> channel;
    pgLog& page() const { return *dynamic_cast<pgLog*>(session->CurrentPage()); }
};

Browser Open(Harness& harness) {
    Browser browser{harness.NewSession(), nullptr};
    browser.channel = harness.Connect(*browser.session);
    browser.channel->TakeMessages();
    return browser;
}

// Every window of the shown date's rows, and a few of the date list's, as a browser asks.
void ScrollThrough(Harness& harness, Browser& browser) {
    const int rows = browser.page().lbData->RowCount();
    for (int first = 0; first < rows; first += 300) {
        harness.Raise(*browser.session, "lbData", "Rows", std::to_string(first));
        browser.channel->TakeMessages();
    }
    const int dates = browser.page().lbDates->RowCount();
    for (const int first : {0, dates / 2, std::max(0, dates - 300)}) {
        harness.Raise(*browser.session, "lbDates", "Rows", std::to_string(first));
        browser.channel->TakeMessages();
    }
}

// Opens `pages` pages at once on the log, scrolls each through; {open seconds, peak MiB}.
std::array<double, 2> OpenAndScroll(const fs::path& root, int pages) {
    platform::SetFileSystemRoot(root.string());
    App app;
    Harness harness(app, Harness::Settings(4, 200));
    std::vector<Browser> browsers(static_cast<std::size_t>(pages));
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (auto& browser : browsers) threads.emplace_back([&] { browser = Open(harness); });
    for (auto& thread : threads) thread.join();
    const double open = Seconds(Clock::now() - start);
    for (auto& browser : browsers) ScrollThrough(harness, browser);
    return {open, PeakMiB()};
}

// Writes a log line by line.
class LogWriter {
public:
    explicit LogWriter(const fs::path& path) : out_(path, std::ios::binary | std::ios::trunc) {}
    void Line(const std::string& line) {
        out_ << line << '\n';
        bytes_ += line.size() + 1;
    }
    std::uint64_t Bytes() const { return bytes_; }

private:
    std::ofstream out_;
    std::uint64_t bytes_ = 0;
};

constexpr const char* kHeading = "Date,Time,Sample,Brix,Temp C,RI,Batch,Operator,Product,Tank,Line,Status";

// An ordinary log of about 19 MB, then a last date of `lines` lines made by `line`.
std::uint64_t OrdinaryThen(const fs::path& path, int lines, const std::function<std::string(int)>& line) {
    WriteLog(path, 19'000'000, "\n");
    std::ofstream out(path, std::ios::binary | std::ios::app);
    for (int i = 0; i < lines; ++i) out << line(i) << '\n';
    out.close();
    return fs::file_size(path);
}

struct Shape {
    const char* name;
    std::function<std::uint64_t(const fs::path&)> write;
};

const Shape kShapes[] = {
    {"commas: 300 lines of 65,536",
     [](const fs::path& p) { return OrdinaryThen(p, 300, [](int) { return "2027-01-01" + std::string(65536, ','); }); }},
    {"quotes: 300 lines of 64 KiB",
     [](const fs::path& p) {
         std::string quoted;
         while (quoted.size() < 65536) quoted += ",\"\"\"\"\"\"\"\"x\"\"\"\"\"\"\"\"";
         return OrdinaryThen(p, 300, [&](int) { return "\"2027-01-01\"" + quoted; });
     }},
    {"long lines: 400 of 1 MiB of commas",
     [](const fs::path& p) {
         LogWriter log(p);
         log.Line(kHeading);
         const std::string commas(1 << 20, ',');
         for (int i = 0; i < 400; ++i) log.Line("2027-01-01" + commas);
         return log.Bytes();
     }},
    {"many dates: 5,000,000 of one line",
     [](const fs::path& p) {
         LogWriter log(p);
         log.Line(kHeading);
         char line[64];
         for (int i = 0; i < 5'000'000; ++i) {
             std::snprintf(line, sizeof line, "2026-01-01T%09d,%d,%d,1", i, i % 100, i % 7);
             log.Line(line);
         }
         return log.Bytes();
     }},
    {"long dates: 200 of 1 MiB",
     [](const fs::path& p) {
         LogWriter log(p);
         log.Line(kHeading);
         std::string date(1 << 20, 'd');
         for (int i = 0; i < 200; ++i) {
             std::snprintf(date.data(), 16, "%015d", i);
             date[15] = 'd';
             log.Line(date + ",1,2");
         }
         return log.Bytes();
     }},
};

// {first page, second page, after 1 MB appended} open seconds.
std::array<double, 3> SecondAndGrown(const fs::path& root, const fs::path& log) {
    platform::SetFileSystemRoot(root.string());
    App app;
    Harness harness(app, Harness::Settings(4, 200));
    auto start = Clock::now();
    const Browser first = Open(harness);
    const double firstOpen = Seconds(Clock::now() - start);
    start = Clock::now();
    const Browser second = Open(harness);
    const double secondOpen = Seconds(Clock::now() - start);
    {
        // One more megabyte of records, as the device writes them.
        const fs::path more = log.parent_path() / "more.csv";
        WriteLog(more, 1'000'000, "\n");
        std::ifstream in(more, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        bytes.erase(0, bytes.find('\n') + 1);  // its heading
        std::ofstream(log, std::ios::binary | std::ios::app) << bytes;
        fs::remove(more);
    }
    ReadAndCount(log);  // into the page cache
    start = Clock::now();
    const Browser third = Open(harness);
    const double grownOpen = Seconds(Clock::now() - start);
    return {firstOpen, secondOpen, grownOpen};
}

double Reference(const fs::path& path) {
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
        const auto start = Clock::now();
        volatile std::uint64_t lines = ReadAndCount(path);
        (void)lines;
        best = std::min(best, Seconds(Clock::now() - start));
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const std::uint64_t ordinaryMB = argc > 1 ? std::stoull(argv[1]) : 1000;
    const fs::path root = fs::temp_directory_path() / ("brix-hostile-" + std::to_string(::getpid()));
    const fs::path drive = root / "mnt" / "pen";
    const fs::path log = drive / "userdata.csv";
    fs::create_directories(drive);

    const auto idle = InChild<1>([&] {
        platform::SetFileSystemRoot(root.string());
        App app;
        Harness harness(app, Harness::Settings(4, 200));
        return std::array<double, 1>{PeakMiB()};
    });
    std::printf("peak MiB of the process with no page open: %.1f\n\n", idle[0]);
    std::printf("%-36s %9s %6s %9s %12s %7s %9s\n", "shape", "file MB", "pages", "open s", "reference s", "ratio",
                "peak MiB");
    for (const Shape& shape : kShapes) {
        const double megabytes = static_cast<double>(shape.write(log)) / 1e6;
        const double reference = Reference(log);
        for (const int pages : {1, 4}) {
            const auto [open, peak] = InChild<2>([&] { return OpenAndScroll(root, pages); });
            std::printf("%-36s %9.1f %6d %9.3f %12.3f %7.2f %9.1f\n", shape.name, megabytes, pages, open, reference,
                        open / reference, peak);
        }
    }
    {
        // Six pages at once on the log of millions of dates: one pass for them all.
        kShapes[3].write(log);
        const auto [open, peak] = InChild<2>([&] { return OpenAndScroll(root, 6); });
        std::printf("%-36s %9.1f %6d %9.3f %12s %7s %9.1f\n", kShapes[3].name, static_cast<double>(fs::file_size(log)) / 1e6,
                    6, open, "", "", peak);
    }

    std::printf("\nordinary log of %llu MB: open times of pages one after another\n",
                static_cast<unsigned long long>(ordinaryMB));
    WriteLog(log, ordinaryMB * 1000 * 1000, "\n");
    const double whole = Reference(log);
    const auto [first, second, grown] = InChild<3>([&] { return SecondAndGrown(root, log); });
    const double oneMB = Reference(log) * 1e6 / static_cast<double>(fs::file_size(log));
    std::printf("%-36s %9.1f ms   reference %9.1f ms (read-and-memchr of the file)\n", "first page", first * 1e3,
                whole * 1e3);
    std::printf("%-36s %9.1f ms   reference %9.1f ms (the same)\n", "second page, log unchanged", second * 1e3,
                whole * 1e3);
    std::printf("%-36s %9.1f ms   reference %9.1f ms (read-and-memchr of 1 MB of it)\n",
                "third page, log grown by 1 MB", grown * 1e3, oneMB * 1e3);
    fs::remove_all(root);
    return 0;
}

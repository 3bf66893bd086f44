// A download of the log over plain HTTP through the daemon's own server, beside a bare
// server that answers the same request with a blocking sendfile loop of the same file:
// the best of three transfers each, read by the same client over loopback.
//
//   bench_download [size in MB]      (default: 1000)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/sendfile.h>
#include <sys/socket.h>

#include <thread>

#include "SyntheticLog.h"
#include "app/App.h"
#include "platform/http/HttpServer.h"
#include "platform/runtime/FolderItem.h"
#include "platform/testing/TestHarness.h"
#include "platform/web/Gateway.h"
#include "platform/web/WebFile.h"

namespace {

using namespace bench;

// Opens a blocking loopback connection to port; any failure ends the whole benchmark with status 1
// rather than timing a broken transfer.
int Connect(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) std::exit(1);
    return fd;
}

// Asks for path and reads the whole answer; returns the seconds it took and the bytes read.
std::pair<double, std::uint64_t> Fetch(std::uint16_t port, const std::string& path) {
    // The clock starts before connecting, so each time includes connection set-up as well as the
    // transfer.
    const auto start = Clock::now();
    const int fd = Connect(port);
    // Connection: close asks each server to close after its answer; the loop below ends only when
    // recv returns zero or an error.
    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n";
    if (::send(fd, request.data(), request.size(), 0) != static_cast<ssize_t>(request.size())) std::exit(1);
    std::vector<char> buffer(1 << 20);
    std::uint64_t got = 0;
    // Every byte is counted, headers included, so the reported size is the file plus a short
    // header.
    for (ssize_t n; (n = ::recv(fd, buffer.data(), buffer.size(), 0)) > 0;) got += static_cast<std::uint64_t>(n);
    ::close(fd);
    return {Seconds(Clock::now() - start), got};
}

// The reference: one connection at a time, its request read, a header, then sendfile.
class BareSendfileServer {
public:
    // Binding port 0 lets the kernel pick a free port, which getsockname reads back; a backlog of
    // 4 is enough because Fetch connects once at a time.
    explicit BareSendfileServer(const fs::path& file) : file_(file) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 4);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    // Shutting the listener down makes the blocked accept fail, so Serve returns and the join
    // cannot hang.
    ~BareSendfileServer() {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
    }
    std::uint16_t Port() const { return port_; }

private:
    void Serve() {
        for (;;) {
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) return;
            char request[4096];
            // A single recv is taken as the whole request and never parsed, so any path gets the
            // file.
            if (::recv(client, request, sizeof request, 0) <= 0) std::exit(1);
            const int fd = ::open(file_.c_str(), O_RDONLY);
            const auto size = static_cast<std::uint64_t>(fs::file_size(file_));
            const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(size) + "\r\n\r\n";
            if (::send(client, head.data(), head.size(), 0) != static_cast<ssize_t>(head.size())) std::exit(1);
            off_t offset = 0;
            // sendfile advances offset itself; a return of zero or less ends the loop instead of
            // retrying.
            while (static_cast<std::uint64_t>(offset) < size)
                if (::sendfile(client, fd, &offset, size - static_cast<std::uint64_t>(offset)) <= 0) break;
            ::close(fd);
            ::shutdown(client, SHUT_WR);
            ::close(client);
        }
    }
    fs::path file_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
};

}  // namespace

int main(int argc, char** argv) {
    const std::uint64_t megabytes = argc > 1 ? std::stoull(argv[1]) : 1000;
    const fs::path root = fs::temp_directory_path() / ("brix-download-" + std::to_string(::getpid()));
    fs::create_directories(root / "mnt" / "pen");
    const fs::path log = root / "mnt" / "pen" / "userdata.csv";
    // The default of 1000 gives 1000 × 1000 × 1000 = 1,000,000,000 bytes, in the decimal megabytes
    // the report below uses.
    WriteLog(log, megabytes * 1000 * 1000, "\n");
    ReadAndCount(log);  // into the page cache, for both alike
    // Rooting the platform's file system at the temporary folder makes the path
    // /mnt/pen/userdata.csv opened below name the log just written.
    platform::SetFileSystemRoot(root.string());

    App app;
    platform::testing::TestHarness harness(app);
    platform::Gateway gateway(app);
    platform::http::HttpServer server(gateway);
    server.Bind(0, "127.0.0.1");
    server.Listen();
    std::thread serving([&] { server.Run(1); });
    const auto file = platform::WebFile::Open(platform::FolderItem("/mnt/pen/userdata.csv"), true);
    BareSendfileServer bare(log);

    // Both minima start at 1e9 seconds, so the first round always replaces them; the byte counts
    // keep the last round's values.
    double ours = 1e9, reference = 1e9;
    std::uint64_t oursBytes = 0, referenceBytes = 0;
    for (int round = 0; round < 3; ++round) {
        const auto [t1, b1] = Fetch(server.BoundPort(), file->URL());
        const auto [t2, b2] = Fetch(bare.Port(), "/");
        ours = std::min(ours, t1);
        reference = std::min(reference, t2);
        oursBytes = b1;
        referenceBytes = b2;
    }
    // Sizes are in units of 10^6 bytes: 1,000,000,000 bytes read in 0.5 s prints 1000.0 MB and
    // 2000 MB/s.
    std::printf("%-34s %10s %10s %10s\n", "", "MB", "s", "MB/s");
    std::printf("%-34s %10.1f %10.3f %10.0f\n", "download through the daemon", static_cast<double>(oursBytes) / 1e6, ours,
                static_cast<double>(oursBytes) / 1e6 / ours);
    std::printf("%-34s %10.1f %10.3f %10.0f\n", "bare sendfile loop (reference)", static_cast<double>(referenceBytes) / 1e6,
                reference, static_cast<double>(referenceBytes) / 1e6 / reference);
    // A value above 1 means the daemon was slower: 0.60 s against 0.50 s prints 1.20.
    std::printf("ratio %.2f\n", ours / reference);

    // The server stops and its thread is joined before the application's services stop and the
    // temporary folder is removed.
    server.Stop();
    serving.join();
    app.StopServices();
    fs::remove_all(root);
    return 0;
}

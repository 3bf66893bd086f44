#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>
#include <tuple>

#include <future>
#include <random>

#include "tests/TestSupport.h"
#include "platform/testing/Inflate.h"
#include "platform/protocol/Inbound.h"
#include "platform/http/HttpServer.h"
#include "platform/session/SessionRegistry.h"
#include "platform/web/Gateway.h"
#include "platform/web/WebFile.h"

namespace {

// The real server on a free loopback port, with a one-second read deadline.
struct LiveServer {
    brixtest::TempRoot root;
    brixtest::Viewer viewer;
    platform::Gateway gateway{viewer.app};
    platform::http::HttpServer server;
    std::thread thread;

    static platform::http::ServerSettings Limits() {
        platform::http::ServerSettings limits;
        limits.readTimeoutSeconds = 1;
        limits.stallTimeoutSeconds = 1;
        limits.channelIdleSeconds = 1;
        return limits;
    }
    explicit LiveServer(const platform::http::ServerSettings& limits = Limits()) : server(gateway, limits) {
        server.Bind(0);
        server.Listen();
        thread = std::thread([this] { server.Run(1); });
    }
    ~LiveServer() {
        server.Stop();
        thread.join();
        // Sessions hold their channels, whose sockets belong to the server: they go first,
        // as they do in the daemon.
        viewer.app.StopServices();
    }

    // A connection from a loopback address of our choosing (127.0.0.2, 127.0.0.3, ...), with
    // a receive buffer of that size when one is given.
    int ConnectFrom(const char* source, int receiveBuffer = 0) const {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (receiveBuffer) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        ::inet_pton(AF_INET, source, &from.sin_addr);
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from), 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(server.BoundPort());
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
        return fd;
    }

    int Connect() const { return ConnectFrom("127.0.0.1"); }
};

void SendAll(int fd, const std::string& text) { ASSERT_EQ(::send(fd, text.data(), text.size(), 0), ssize_t(text.size())); }

// What the server sends until it closes or goes quiet for the given time.
std::string Receive(int fd, int quietMs = 10000) {
    std::string got;
    char buffer[65536];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, quietMs) <= 0) return got;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return got + "<closed>";
        got.append(buffer, static_cast<std::size_t>(n));
    }
}

}  // namespace

TEST(HttpServer, AnswersInOrderOnOneConnectionAndClosesASilentOne) {
    LiveServer live;
    const int fd = live.Connect();
    SendAll(fd, "GET /_client/framework.css HTTP/1.1\r\nHost: localhost\r\n\r\nHEAD /nothing HTTP/1.1\r\nHost: localhost\r\n\r\n");
    const std::string answers = Receive(fd, 500);
    EXPECT_EQ(answers.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << answers.substr(0, 200);
    EXPECT_NE(answers.find("HTTP/1.1 404 Not Found\r\n"), std::string::npos);
    EXPECT_EQ(answers.find("<closed>"), std::string::npos) << "kept alive";
    // Then silence: the deadline ends the connection.
    EXPECT_EQ(Receive(fd), "<closed>");
    ::close(fd);

    const int slow = live.Connect();
    SendAll(slow, "GET / HTTP/1.1\r\nHost:");  // and never the rest
    EXPECT_EQ(Receive(slow), "<closed>");
    ::close(slow);
}

TEST(HttpServer, RefusesOversizedHeadersForeignChannelsAndOtherMethods) {
    LiveServer live;
    struct Case {
        std::string request;
        std::string status;
    };
    for (const auto& c : std::vector<Case>{
             {"GET / HTTP/1.1\r\nHost: localhost\r\nX-Big: " + std::string(70000, 'a') + "\r\n\r\n", "HTTP/1.1 413"},
             {"GET /_ws?s=abc HTTP/1.1\r\nHost: dev:1\r\nOrigin: http://evil.example\r\nConnection: Upgrade\r\n"
              "Upgrade: websocket\r\nSec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n",
              "HTTP/1.1 403"},
             {"POST / HTTP/1.1\r\nHost: localhost\r\nContent-Length: 2\r\n\r\nhi", "HTTP/1.1 405"},
             {"NONSENSE\r\n\r\n", "HTTP/1.1 400"},
         }) {
        const int fd = live.Connect();
        SendAll(fd, c.request);
        const std::string answer = Receive(fd, 3000);
        EXPECT_EQ(answer.rfind(c.status, 0), 0u) << c.request.substr(0, 60) << " -> " << answer.substr(0, 80);
        EXPECT_NE(answer.find("\r\nReferrer-Policy: no-referrer\r\n"), std::string::npos) << "every answer says it";
        ::close(fd);
    }
}

namespace {

// The headers of an answer, and its body after them.
std::pair<std::string, std::string> Split(const std::string& answer) {
    const auto end = answer.find("\r\n\r\n");
    if (end == std::string::npos) return {answer, ""};
    return {answer.substr(0, end + 4), answer.substr(end + 4)};
}

}  // namespace

TEST(HttpServer, ADownloadIsStreamedWholeOrBrokenOffAndAStalledReaderIsDropped) {
    LiveServer live;
    live.root.MakeDrive();
    const std::uint64_t size = 48ull << 20;  // more than the socket buffers hold, sparse on disk
    std::filesystem::resize_file((std::ofstream(live.root.LogPath()), live.root.LogPath()), size);
    // Held open as the page that publishes it holds it.
    const platform::FolderItem item("/mnt/pen/userdata.csv");
    const auto held = platform::FileByteSource::OpenIn(item.Parent(), item.Name());
    const auto file = platform::WebFile::Open(item, held, size);
    const std::string request = "GET " + file->URL() + " HTTP/1.1\r\nHost: localhost\r\n\r\n";

    // Whole, in chunks, with its length announced; the connection stays for the next request.
    int fd = live.Connect();
    SendAll(fd, request);
    auto [head, body] = Split(Receive(fd, 500));
    EXPECT_NE(head.find("Content-Length: " + std::to_string(size)), std::string::npos) << head;
    EXPECT_EQ(body.size(), size);
    EXPECT_EQ(body.find_first_not_of('\0'), std::string::npos);
    ::close(fd);

    // A reader that takes nothing for longer than the stall deadline is dropped.
    fd = live.Connect();
    SendAll(fd, request);
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    std::tie(head, body) = Split(Receive(fd, 3000));
    EXPECT_LT(body.size(), size);
    EXPECT_EQ(body.substr(body.size() - 8), "<closed>");
    ::close(fd);

    // The file became shorter than it was when published: nothing of it, and a broken transfer.
    std::filesystem::resize_file(live.root.LogPath(), 1000);
    fd = live.Connect();
    SendAll(fd, request);
    std::tie(head, body) = Split(Receive(fd, 3000));
    EXPECT_NE(head.find("Content-Length: " + std::to_string(size)), std::string::npos) << head;
    EXPECT_EQ(body, "<closed>");
    ::close(fd);
}

TEST(HttpServer, AChannelWhosePeerAnswersNoPingIsClosed) {
    LiveServer live;
    const auto session = live.viewer.NewSession();
    const int fd = live.Connect();
    SendAll(fd, "GET /_ws?s=" + session->Identifier() +
                    " HTTP/1.1\r\nHost: localhost\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n"
                    "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n");
    // The page comes, then pings that this peer never answers, then the end.
    const auto start = std::chrono::steady_clock::now();
    const std::string got = Receive(fd, 10000);
    EXPECT_EQ(got.rfind("HTTP/1.1 101", 0), 0u) << got.substr(0, 40);
    EXPECT_EQ(got.substr(got.size() - 8), "<closed>");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
    // The server learns of the end a moment after the peer does; then the session lets go.
    for (int i = 0; i < 500 && !session->IdleSince(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(session->IdleSince()) << "the session was told its channel closed";
    ::close(fd);
}

// Out of descriptors, a failed accept must not be retried at once for ever: that burns a
// core and starves everything else. The loop pauses, and serves again once some are free.
TEST(HttpServer, OutOfDescriptorsTheAcceptLoopPausesInsteadOfSpinning) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The sanitizers' own checks need descriptors too, and report falsely without them.
    GTEST_SKIP() << "not under a sanitizer";
#endif
    LiveServer live;
    std::vector<int> clients;
    for (int i = 0; i < 12; ++i) clients.push_back(::socket(AF_INET, SOCK_STREAM, 0));
    int open = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++open;
    rlimit old{};
    ::getrlimit(RLIMIT_NOFILE, &old);
    rlimit low = old;
    low.rlim_cur = static_cast<rlim_t>(open + 2);  // room for a couple of accepts, no more
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(live.server.BoundPort());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (const int fd : clients) ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);

    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ::getrusage(RUSAGE_SELF, &after);
    const auto seconds = [](const rusage& u) {
        return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
               static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    };
    ::setrlimit(RLIMIT_NOFILE, &old);
    EXPECT_LT(seconds(after) - seconds(before), 0.3) << "the accept loop spun";
    for (const int fd : clients) ::close(fd);

    const int fd = live.Connect();
    SendAll(fd, "GET /_client/framework.css HTTP/1.1\r\nHost: localhost\r\n\r\n");
    EXPECT_EQ(Receive(fd, 2000).rfind("HTTP/1.1 200", 0), 0u) << "it serves again";
    ::close(fd);
}

// With an address the port is claimed on that address alone: another address keeps it free.
TEST(HttpServer, ListensOnOneAddressWhenGivenOne) {
    brixtest::TempRoot root;
    brixtest::Viewer viewer;
    platform::Gateway gateway{viewer.app};
    platform::http::HttpServer one{gateway}, other{gateway}, everywhere{gateway};
    one.Bind(0, "127.0.0.1");
    one.Listen();
    EXPECT_NO_THROW(other.Bind(one.BoundPort(), "127.0.0.2"));
    EXPECT_THROW(everywhere.Bind(one.BoundPort()), std::runtime_error);
    platform::http::HttpServer unknown{gateway};
    EXPECT_THROW(unknown.Bind(0, "device.local"), std::runtime_error);
}

namespace {

// A client's WebSocket frame: text, final, masked (with a zero key, so the bytes stand as they are).
std::string ClientFrame(const std::string& text) {
    std::string frame = "\x81";
    if (text.size() < 126) {
        frame += static_cast<char>(0x80 | text.size());
    } else {
        frame += static_cast<char>(0x80 | 126);
        frame += static_cast<char>(text.size() >> 8);
        frame += static_cast<char>(text.size() & 0xFF);
    }
    return frame + std::string(4, '\0') + text;
}

// The id of the control of that name once the session's page is made over its channel,
// looked up on the session's own queue (the page is made on a worker); empty if it never is.
std::string ControlIdOnceShown(platform::WebSession& session, const std::string& name) {
    for (int i = 0; i < 500; ++i) {
        std::promise<std::string> found;
        session.Post([&] {
            const platform::WebControl* control =
                session.CurrentPage() ? platform::testing::TestHarness::Find(session, name) : nullptr;
            found.set_value(control ? control->ControlID() : std::string());
        });
        if (std::string id = found.get_future().get(); !id.empty()) return id;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
}

// A log of two dates whose table windows are each about 600 kB of text that barely shrinks.
std::string TwoDatesOfWideRows() {
    std::string log = "D,A,B\n";
    std::mt19937 random(7);
    for (int i = 0; i < 3000; ++i) {
        std::string cell(2000, ' ');
        for (char& c : cell) c = static_cast<char>('a' + random() % 26);
        log += (i < 1500 ? "1," : "2,") + cell + "," + std::to_string(i) + "\n";
    }
    return log;
}

// A channel opened by a client that reads nothing for now, with a receive buffer of that
// size: the kernel holds little for it beyond that, so what waits is the server's.
int OpenNonReadingChannel(const LiveServer& live, const platform::WebSession& session, int receiveBuffer) {
    const int fd = live.ConnectFrom("127.0.0.1", receiveBuffer);
    SendAll(fd, "GET /_ws?s=" + session.Identifier() +
                    " HTTP/1.1\r\nHost: localhost\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n"
                    "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n");
    return fd;
}

// The messages of unfragmented server frames after the handshake: text as it is, binary
// inflated as the browser does, and "<close>" for a close frame.
std::vector<std::string> TextMessages(const std::string& got) {
    std::vector<std::string> messages;
    std::size_t at = got.find("\r\n\r\n");
    if (at == std::string::npos) return messages;
    at += 4;
    while (at + 2 <= got.size()) {
        std::uint64_t length = static_cast<unsigned char>(got[at + 1]) & 0x7F;
        std::size_t head = 2;
        if (length == 126 || length == 127) {
            const std::size_t bytes = length == 126 ? 2 : 8;
            if (at + 2 + bytes > got.size()) break;
            length = 0;
            for (std::size_t i = 0; i < bytes; ++i) length = length << 8 | static_cast<unsigned char>(got[at + 2 + i]);
            head += bytes;
        }
        if (length > got.size() - at - head) break;
        const auto size = static_cast<std::size_t>(length);  // within got, so within size_t
        const int opcode = static_cast<unsigned char>(got[at]) & 0x0F;
        if (opcode == 1) messages.push_back(got.substr(at + head, size));
        if (opcode == 2) messages.push_back(platform::testing::Inflate(std::string_view(got).substr(at + head, size)));
        if (opcode == 8) messages.emplace_back("<close>");
        at += head + size;
    }
    return messages;
}

}  // namespace

// The server never takes the browser's offer of permessage-deflate (its per-channel state
// would cost every idle page); a browser that asks for deflated messages (z=1) gets the long
// ones as binary messages that inflate on their own to what the others get as text.
TEST(HttpServer, LongMessagesGoDeflatedOnlyToABrowserThatAsks) {
    LiveServer live;
    std::string plainPage;
    for (const bool asks : {false, true}) {
        const auto session = live.viewer.NewSession();
        const int fd = live.Connect();
        SendAll(fd, "GET /_ws?s=" + session->Identifier() + (asks ? "&z=1" : "") +
                        " HTTP/1.1\r\nHost: localhost\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n"
                        "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                        "Sec-WebSocket-Extensions: permessage-deflate; client_max_window_bits\r\n\r\n");
        const std::string got = Receive(fd, 500);
        const auto end = got.find("\r\n\r\n");
        ASSERT_NE(end, std::string::npos) << got.substr(0, 80);
        const std::string head = got.substr(0, end);
        EXPECT_EQ(head.rfind("HTTP/1.1 101", 0), 0u);
        EXPECT_NE(head.find("\r\nReferrer-Policy: no-referrer"), std::string::npos) << head;
        EXPECT_EQ(head.find("permessage-deflate"), std::string::npos) << head;
        ASSERT_GT(got.size(), end + 4);
        EXPECT_EQ(static_cast<unsigned char>(got[end + 4]), asks ? 0x82 : 0x81) << "FIN, no RSV1, binary or text";
        const auto messages = TextMessages(got);
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(brixtest::Parse({messages[0]})[0]["t"], "page");
        if (!asks) plainPage = messages[0];
        else EXPECT_EQ(messages[0], plainPage) << "the same page, whichever way it came";
        ::close(fd);
        // The session lets go of its channel once the server has seen the close; one still
        // holding it at teardown would outlive the server's sockets.
        for (int i = 0; i < 500 && !session->IdleSince(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(session->IdleSince());
    }
}

// A browser that reads nothing while the changes it provokes pile up is cut off once what
// waits for it passes the byte cap, long before the count cap: its waiting rows cannot take
// the device's memory. Each date chosen sends a whole new table.
TEST(HttpServer, ABrowserThatReadsNothingIsCutOffByTheBytesWaitingForIt) {
    auto limits = LiveServer::Limits();
    limits.channelIdleSeconds = 60;  // so that only the cap can close it here
    limits.writeQueueBytes = 2 << 20;
    LiveServer live(limits);
    live.root.WriteLog(TwoDatesOfWideRows());
    const auto session = live.viewer.NewSession();
    const int fd = OpenNonReadingChannel(live, *session, 4096);
    const std::string dates = ControlIdOnceShown(*session, "lbDates");
    ASSERT_NE(dates, "");
    for (int i = 0; i < 40; ++i)
        SendAll(fd, ClientFrame(platform::protocol::EventMessage(dates, "SelectionChanged", std::to_string(i % 2))));
    // The server lets go of the channel (its session sees it closed) without a byte read here.
    for (int i = 0; i < 1000 && !session->IdleSince(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(session->IdleSince()) << "40 tables of about 600 kB wait for a client that reads nothing";
    ::close(fd);
}

// Scrolling asks for rows faster than a slow link takes them: a newer window of a list
// replaces the one still waiting, so the browser is neither flooded nor cut off, and the
// window it gets last is the one it asked for last.
TEST(HttpServer, ANewerRowWindowReplacesOneNotYetSent) {
    auto limits = LiveServer::Limits();
    limits.channelIdleSeconds = 60;
    limits.writeQueueBytes = 2 << 20;
    LiveServer live(limits);
    live.root.WriteLog(TwoDatesOfWideRows());
    const auto session = live.viewer.NewSession();
    // Enough to be read back quickly at the end (a smaller one trickles in at the pace of
    // the sender's window probes), and little beside 30 MB of windows.
    const int fd = OpenNonReadingChannel(live, *session, 256 << 10);
    const std::string table = ControlIdOnceShown(*session, "lbData");
    ASSERT_NE(table, "");
    constexpr int kAsked = 50;  // 30 MB of windows, fifteen times the cap
    // Each request the session handles is one flush; they are counted on its own queue.
    const auto flushes = [&] {
        std::promise<std::uint64_t> count;
        session->Post([&] { count.set_value(session->Flushes()); });
        return count.get_future().get();
    };
    const std::uint64_t before = flushes();
    for (int i = 1; i <= kAsked; ++i)
        SendAll(fd, ClientFrame(platform::protocol::EventMessage(table, "Rows", std::to_string(i * 15))));
    for (int i = 0; i < 1000 && flushes() < before + kAsked; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GE(flushes(), before + kAsked);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the last window reaches the transport
    const std::string got = Receive(fd, 1000);
    ::close(fd);
    const auto messages = TextMessages(got);
    EXPECT_EQ(got.find("<closed>"), std::string::npos) << "cut off";
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "<close>"), 0) << "closed";
    std::vector<std::string> windows;
    for (const auto& message : messages)
        if (message.find("\"rows\"") != std::string::npos && message.find("\"t\":\"update\"") != std::string::npos)
            windows.push_back(message);
    ASSERT_FALSE(windows.empty());
    // Besides the one being written and the newest, only the few the kernel's buffers took
    // before the socket filled.
    EXPECT_LT(windows.size(), 10u);
    EXPECT_NE(windows.back().find("\"first\":" + std::to_string(kAsked * 15)), std::string::npos)
        << windows.back().substr(0, 300);
}

// The server knows each browser's address as IPv4 from a dual-stack listener, so a share per
// address can tell 127.0.0.2 from 127.0.0.3.
TEST(HttpServer, ASessionKnowsTheAddressItsBrowserCameFrom) {
    LiveServer live;
    for (const char* source : {"127.0.0.2", "127.0.0.3"}) {
        const int fd = live.ConnectFrom(source);
        SendAll(fd, "GET / HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n");
        const std::string page = Receive(fd, 3000);
        ::close(fd);
        const std::string marker = "data-session=\"";
        const auto at = page.find(marker);
        ASSERT_NE(at, std::string::npos) << page.substr(0, 200);
        const auto id = page.substr(at + marker.size(), 32);
        const auto session = live.viewer.app.Sessions().Find(id);
        ASSERT_TRUE(session);
        EXPECT_EQ(session->ClientAddress(), source);
    }
}

// One host holds at most its share of connections, and the server no more than its budget:
// a connection past either is closed at once, not left to time out, while other hosts and
// the connections already held are served.
TEST(HttpServer, AConnectionPastItsAddressesShareOrTheBudgetIsClosedAtOnce) {
    auto limits = LiveServer::Limits();
    limits.readTimeoutSeconds = 60;  // idle connections stay for the whole test
    limits.connectionsPerAddress = 3;
    limits.connectionLimit = 5;
    LiveServer live(limits);
    const std::string css = "GET /_client/framework.css HTTP/1.1\r\nHost: localhost\r\n\r\n";
    const auto served = [&](int fd) {
        SendAll(fd, css);
        return Receive(fd, 300).rfind("HTTP/1.1 200", 0) == 0;  // the answer comes at once; then quiet
    };
    std::vector<int> held;
    for (int i = 0; i < 3; ++i) held.push_back(live.ConnectFrom("127.0.0.2"));
    ASSERT_TRUE(served(held[0]));
    const int fourth = live.ConnectFrom("127.0.0.2");
    EXPECT_EQ(Receive(fourth, 5000), "<closed>") << "past its address's share";
    ::close(fourth);

    held.push_back(live.ConnectFrom("127.0.0.3"));
    EXPECT_TRUE(served(held.back())) << "another host is served";
    held.push_back(live.ConnectFrom("127.0.0.3"));
    ASSERT_TRUE(served(held.back()));
    const int overBudget = live.ConnectFrom("127.0.0.4");
    EXPECT_EQ(Receive(overBudget, 5000), "<closed>") << "past the server's budget";
    ::close(overBudget);

    // A connection that ends gives its place back.
    ::close(held[1]);
    bool again = false;
    for (int i = 0; i < 100 && !again; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const int fd = live.ConnectFrom("127.0.0.4");
        SendAll(fd, css);
        again = Receive(fd, 300).rfind("HTTP/1.1 200", 0) == 0;
        ::close(fd);
    }
    EXPECT_TRUE(again);
    EXPECT_TRUE(served(held[0])) << "held connections go on";
    for (const int fd : held)
        if (fd != held[1]) ::close(fd);
}

/*
 * Serves HTTP, and HTTPS when configured, from one io_context. Bind and BindSecure claim ports;
 * Listen starts listening, sizes the connection budget and starts an accept loop per listener; Run
 * then drives the context on the requested number of threads until Stop. Each accepted socket must
 * first take a budget ticket, then it is wrapped in a plain or TLS HttpConnection. The TLS context
 * lives in an atomic pointer that a reload replaces; each new secure connection takes whichever
 * context is current when it is accepted. The calls must come in order: Bind or BindSecure, then
 * Listen, then Run.
 */
#include "platform/http/HttpServer.h"

#include <atomic>
#include <csignal>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/http/ConnectionBudget.h"
#include "platform/http/Connections.h"
#include "platform/http/TlsContext.h"
#include "platform/runtime/Print.h"

namespace platform::http {

using namespace detail;

namespace {

// Claims port on one address (an IP literal), or when none is given on all addresses, IPv6
// and IPv4 on one socket where the system allows it.
void BindAcceptor(tcp::acceptor& acceptor, std::uint16_t port, const std::string& address) {
    // Only the final bind's result decides success; set_option errors are overwritten by the call
    // that follows.
    beast::error_code ec;
    if (!address.empty()) {
        const auto ip = net::ip::make_address(address, ec);
        if (ec) throw std::runtime_error("cannot listen on " + address + ": not an IP address");
        const tcp::endpoint endpoint(ip, port);
        acceptor.open(endpoint.protocol(), ec);
        // reuse_address lets a restarted server bind the port while old connections are still in
        // TIME_WAIT.
        if (!ec) acceptor.set_option(net::socket_base::reuse_address(true), ec);
        if (!ec) acceptor.bind(endpoint, ec);
        if (ec) throw std::runtime_error("cannot use port " + std::to_string(port) + " on " + address + ": " + ec.message());
        return;
    }
    // Tries a dual-stack IPv6 socket first, so that one socket also takes IPv4 clients.
    acceptor.open(tcp::v6(), ec);
    if (!ec) {
        acceptor.set_option(net::ip::v6_only(false), ec);
        acceptor.set_option(net::socket_base::reuse_address(true), ec);
        acceptor.bind(tcp::endpoint(tcp::v6(), port), ec);
        // Only a missing IPv6 stack or address leads to the IPv4 fallback; any other bind error,
        // such as a port in use, leaves the socket open and is thrown below.
        if (ec == net::error::address_family_not_supported || ec == boost::system::errc::address_not_available) {
            acceptor.close();
        }
    }
    if (!acceptor.is_open()) {
        ec.clear();
        acceptor.open(tcp::v4(), ec);
        if (!ec) acceptor.set_option(net::socket_base::reuse_address(true), ec);
        if (!ec) acceptor.bind(tcp::endpoint(tcp::v4(), port), ec);
    }
    // Covers a failed IPv6 bind as well as a failed IPv4 one.
    if (ec) throw std::runtime_error("cannot use port " + std::to_string(port) + ": " + ec.message());
}

}  // namespace

struct HttpServer::Impl {
    Impl(RequestHandler& h, ServerSettings s) : handler(h), settings(std::move(s)) {}

    // Accepts for ever on listener; make starts each connection.
    template <class Make>
    void Accept(tcp::acceptor& listener, Make make) {
        // Each accepted socket runs on its own strand, so one connection's handlers never run at
        // the same time even with several threads.
        listener.async_accept(net::make_strand(io), [this, &listener, make](beast::error_code ec, tcp::socket socket) {
            // Reported when the acceptor is closed or cancelled; the loop ends there.
            if (ec == net::error::operation_aborted) return;
            if (!ec) {
                make(std::move(socket));
                // The next accept is queued only after this one has finished, so each listener has
                // at most one accept pending.
                return Accept(listener, make);
            }
            // Out of descriptors (or another passing failure): pause instead of spinning on
            // a listen queue that cannot be emptied; connections that end meanwhile free some.
            auto pause = std::make_shared<net::steady_timer>(io, std::chrono::milliseconds(100));
            // The timer keeps itself alive through the pointer captured in its own handler; a
            // cancelled wait ends the loop.
            pause->async_wait([this, &listener, make, pause](beast::error_code waited) {
                if (!waited) Accept(listener, make);
            });
        });
    }

    // The connection's place in the budget; none (and the socket closed at once, so that
    // the client knows) when its address or the server holds all it may.
    ConnectionBudget::Ticket Admit(tcp::socket& socket) {
        // A socket whose peer address cannot be read gets an empty address, so all such sockets
        // share one per-address count.
        auto ticket = budget->Take(ClientAddress(socket));
        if (!ticket) {
            beast::error_code ignored;
            socket.close(ignored);
        }
        return ticket;
    }

    // Throws when the files cannot be loaded; the pointer is replaced only once a new context has
    // been built.
    void Load() { tls.store(MakeTlsContext(certificateFile, keyFile)); }

    void WaitForHangup() {
        // Re-arms after every hangup, whether or not the reload worked; a cancelled wait ends the
        // chain.
        hangup->async_wait([this](beast::error_code ec, int) {
            if (ec) return;
            try {
                Load();
                PrintError("Certificate reloaded from " + certificateFile);
            } catch (const std::exception& e) {
                PrintError(std::string("Certificate not reloaded, the old one stays in use: ") + e.what());
            }
            WaitForHangup();
        });
    }

    RequestHandler& handler;
    ServerSettings settings;
    // Null until Listen, so no connection is admitted before then.
    std::shared_ptr<ConnectionBudget> budget;  // made at Listen, from the descriptors there are then
    net::io_context io;
    tcp::acceptor acceptor{io};
    tcp::acceptor secureAcceptor{io};
    std::string certificateFile, keyFile;
    // Atomic because the hangup handler replaces the context while accept handlers on other
    // threads read it; open connections keep their own pointer.
    std::atomic<std::shared_ptr<ssl::context>> tls;  // the pair new secure connections get
    std::optional<net::signal_set> hangup;
    std::optional<net::signal_set> termination;
};

HttpServer::HttpServer(RequestHandler& handler, ServerSettings settings)
    : impl_(std::make_unique<Impl>(handler, std::move(settings))) {}
HttpServer::~HttpServer() = default;

void HttpServer::Bind(std::uint16_t port, const std::string& address) { BindAcceptor(impl_->acceptor, port, address); }

// With port 0 the system picks a free port, and this reads back the port it chose.
std::uint16_t HttpServer::BoundPort() const { return impl_->acceptor.local_endpoint().port(); }

void HttpServer::BindSecure(std::uint16_t port, const std::string& certificateFile, const std::string& keyFile,
                            const std::string& address) {
    impl_->certificateFile = certificateFile;
    impl_->keyFile = keyFile;
    // The pair is loaded before binding, so a bad certificate fails before the port is claimed.
    impl_->Load();
    BindAcceptor(impl_->secureAcceptor, port, address);
}

std::uint16_t HttpServer::BoundSecurePort() const {
    // Returns 0 when no secure listener was bound.
    return impl_->secureAcceptor.is_open() ? impl_->secureAcceptor.local_endpoint().port() : 0;
}

void HttpServer::ReloadCertificate() {
    // Unlike the SIGHUP path, a failed load here throws to the caller.
    if (!impl_->secureAcceptor.is_open()) return;
    impl_->Load();
}

void HttpServer::Listen() {
    auto& impl = *impl_;
    beast::error_code ec;
    // Uses the system's largest listen backlog.
    impl.acceptor.listen(net::socket_base::max_listen_connections, ec);
    if (!ec && impl.secureAcceptor.is_open()) impl.secureAcceptor.listen(net::socket_base::max_listen_connections, ec);
    if (ec) throw std::runtime_error("cannot listen: " + ec.message());
    // A connectionLimit of 0 means the limit is derived from the descriptor limit at this point.
    impl.budget = std::make_shared<ConnectionBudget>(
        impl.settings.connectionLimit ? impl.settings.connectionLimit : DescriptorBudget(), impl.settings.connectionsPerAddress);
    impl.Accept(impl.acceptor, [&impl](tcp::socket socket) {
        if (auto ticket = impl.Admit(socket))
            std::make_shared<HttpConnection<PlainStream>>(std::move(socket), impl.handler, impl.settings, std::move(ticket))
                ->Start();
    });
    // Without a secure listener, no hangup handler is installed.
    if (!impl.secureAcceptor.is_open()) return;
    impl.Accept(impl.secureAcceptor, [&impl](tcp::socket socket) {
        if (auto ticket = impl.Admit(socket))
            std::make_shared<HttpConnection<TlsStream>>(std::move(socket), impl.handler, impl.settings, std::move(ticket),
                                                        impl.tls.load())
                ->Start();
    });
    // Certificates get renewed on devices: SIGHUP reads the pair again.
    impl.hangup.emplace(impl.io, SIGHUP);
    // Certificate reloads run in the io_context, so they happen only while Run is active.
    impl.WaitForHangup();
}

void HttpServer::StopOnTerminationSignals() {
    // Stops once: the wait is not re-armed after the first signal.
    impl_->termination.emplace(impl_->io, SIGTERM, SIGINT);
    impl_->termination->async_wait([this](beast::error_code ec, int) {
        if (!ec) Stop();
    });
}

void HttpServer::Run(unsigned threads) {
    std::vector<std::thread> helpers;
    // The caller's thread counts as one, so threads=3 starts two helpers; 0 or 1 starts none.
    for (unsigned i = 1; i < threads; ++i) helpers.emplace_back([this] { impl_->io.run(); });
    impl_->io.run();
    for (auto& helper : helpers) helper.join();
}

// Makes every run call return; handlers still pending are not run.
void HttpServer::Stop() { impl_->io.stop(); }

}  // namespace platform::http

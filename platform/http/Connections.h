#pragma once
// Transport internals: included only by the files of platform/http.
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <deque>
#include <memory>
#include <vector>

#include "platform/http/Channel.h"
#include "platform/http/HttpTypes.h"

namespace platform::http::detail {

namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
namespace websocket = boost::beast::websocket;
using tcp = net::ip::tcp;

using BeastRequest = bhttp::request<bhttp::string_body>;
// The two kinds of connection: plain TCP, and TLS over TCP.
using PlainStream = beast::tcp_stream;
using TlsStream = beast::ssl_stream<beast::tcp_stream>;

// Our request type from Beast's, with the target split into a decoded path and query.
HttpRequest ToHttpRequest(const BeastRequest& request);
// The peer's address as text; an IPv4 peer of a dual-stack listener as plain IPv4.
std::string ClientAddress(const tcp::socket& socket);
// Held by a connection for its life: its place in the server's connection budget.
using Ticket = std::shared_ptr<void>;

// One HTTP connection: reads requests with limits and a deadline, answers them in
// order, and hands an upgrade over to a WebSocketConnection. Over TLS it first completes
// the handshake, and holds the context it was accepted with for its whole life.
template <class Stream>
class HttpConnection : public std::enable_shared_from_this<HttpConnection<Stream>> {
public:
    HttpConnection(tcp::socket socket, RequestHandler& handler, const ServerSettings& settings, Ticket ticket,
                   std::shared_ptr<ssl::context> tls = nullptr);
    void Start();

private:
    void Read();
    void OnRead(beast::error_code ec);
    void Write(HttpResponse response, bool keepAlive, bool headOnly);
    // Sends the rest of a streamed body, a chunk at a time, then goes on as after any response.
    void SendChunk();
    // The same for a file body over a plain connection: copied by the kernel (sendfile).
    void SendFile();
    // Waits until the socket takes more, within the stall deadline, then sends on.
    void AwaitWritable();
    void Done(beast::error_code ec);
    void Close();
    PlainStream& Tcp() { return beast::get_lowest_layer(stream_); }

    Ticket ticket_;
    std::string clientAddress_;
    std::shared_ptr<ssl::context> tls_;  // before stream_, which refers to it
    Stream stream_;
    beast::flat_buffer buffer_;
    std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
    RequestHandler& handler_;
    const ServerSettings& settings_;
    std::shared_ptr<const std::string> sending_;  // the body being written, kept alive
    std::shared_ptr<BodySource> streaming_;       // a streamed body being sent, and how far
    std::uint64_t streamed_ = 0;
    std::vector<char> chunk_;                     // only while streaming
    net::steady_timer stall_;                     // the deadline of a wait for a slow reader of a file
    bool keepAlive_ = false;
};

// One browser's WebSocket. Reads messages up to the size limit; writes from a bounded
// queue, one at a time, on the connection's strand.
template <class Stream>
class WebSocketConnection : public Channel, public std::enable_shared_from_this<WebSocketConnection<Stream>> {
public:
    WebSocketConnection(Stream stream, std::shared_ptr<ssl::context> tls, RequestHandler& handler,
                        const ServerSettings& settings, Ticket ticket);
    void Accept(BeastRequest request);

    void Send(std::string message) override;
    void SendLatest(std::string message, std::string key) override;
    void Close() override;

private:
    struct Outgoing {
        std::string message;
        std::string key;  // empty, or what a later message of the same key supersedes
        bool binary = false;  // deflated
    };
    Outgoing Prepare(std::string message, std::string key) const;
    void Queue(Outgoing outgoing);
    void Read();
    void WriteNext();
    void Finish();

    Ticket ticket_;
    std::shared_ptr<ssl::context> tls_;  // before ws_, whose stream refers to it
    websocket::stream<Stream> ws_;
    beast::flat_buffer buffer_;
    RequestHandler& handler_;
    const ServerSettings& settings_;
    std::shared_ptr<ChannelListener> listener_;
    std::deque<Outgoing> queue_;   // the front is being written
    std::size_t queuedBytes_ = 0;  // of queue_
    bool deflate_ = false;  // the browser asked for deflated messages
    bool closing_ = false;
    bool finished_ = false;
};

}  // namespace platform::http::detail

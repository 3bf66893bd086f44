#include "platform/http/Connections.h"

#include <algorithm>

#include "platform/http/MessageDeflate.h"

namespace platform::http::detail {

template <class Stream>
WebSocketConnection<Stream>::WebSocketConnection(Stream stream, std::shared_ptr<ssl::context> tls,
                                                 RequestHandler& handler, const ServerSettings& settings,
                                                 Ticket ticket)
    : ticket_(std::move(ticket)), tls_(std::move(tls)), ws_(std::move(stream)), handler_(handler), settings_(settings) {}

template <class Stream>
void WebSocketConnection<Stream>::Accept(BeastRequest request) {
    // A handshake deadline, then an idle timeout kept honest by pings: after a while without
    // a byte from the browser a ping goes, and after as long again the channel is closed, so
    // a browser gone without a word (a lid shut, a cable pulled) frees its socket.
    auto timeouts = websocket::stream_base::timeout::suggested(beast::role_type::server);
    timeouts.idle_timeout = std::chrono::seconds(settings_.channelIdleSeconds);
    timeouts.keep_alive_pings = true;
    ws_.set_option(timeouts);
    ws_.read_message_max(settings_.messageLimit);
    // Each message goes as one frame in one write: cut into 4 KiB frames, a batch would leave
    // in many small segments now that Nagle's algorithm no longer gathers them.
    ws_.auto_fragment(false);
    // No permessage-deflate: the library keeps a compressor and an inflater for each
    // channel's whole life, some 25 KiB that every idle page would pay for. A browser that
    // can inflate asks for compressed messages itself (z=1), and those go as binary
    // messages deflated one by one (MessageDeflate.h).
    ws_.set_option(websocket::stream_base::decorator(
        [name = settings_.serverName, policy = settings_.referrerPolicy](websocket::response_type& response) {
            response.set(bhttp::field::server, name);
            response.set("Referrer-Policy", policy);
        }));
    auto shared = std::make_shared<BeastRequest>(std::move(request));
    ws_.async_accept(*shared, [self = this->shared_from_this(), shared](beast::error_code ec) {
        if (ec) return;
        auto converted = ToHttpRequest(*shared);
        self->deflate_ = converted.Query("z") == "1";
        self->listener_ = self->handler_.OpenChannel(std::move(converted), self);
        self->Read();
    });
}

template <class Stream>
void WebSocketConnection<Stream>::Read() {
    // A piece at a time into a buffer that grows only while a message arrives: a read of a
    // whole message would hold a buffer of the library's size hint while the channel waits.
    ws_.async_read_some(buffer_, 512, [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
        if (ec == websocket::error::message_too_big && !self->closing_) {
            // Tell the browser why, then hang up.
            self->closing_ = true;
            self->ws_.async_close(websocket::close_code::too_big, [self](beast::error_code) { self->Finish(); });
            return;
        }
        if (ec) return self->Finish();  // closed, timed out, or broken
        if (!self->ws_.is_message_done()) return self->Read();
        std::string message = beast::buffers_to_string(self->buffer_.data());
        // An idle channel holds no read buffer: a page's events are few and small.
        self->buffer_.clear();
        self->buffer_.shrink_to_fit();
        if (self->listener_) self->listener_->OnMessage(std::move(message));
        self->Read();
    });
}

template <class Stream>
void WebSocketConnection<Stream>::Send(std::string message) {
    Queue(Prepare(std::move(message), {}));
}

template <class Stream>
void WebSocketConnection<Stream>::SendLatest(std::string message, std::string key) {
    Queue(Prepare(std::move(message), std::move(key)));
}

template <class Stream>
typename WebSocketConnection<Stream>::Outgoing WebSocketConnection<Stream>::Prepare(std::string message,
                                                                                     std::string key) const {
    // On the sender's thread, so the connection's strand only writes. deflate_ is set
    // before the listener exists, and only the listener's side sends.
    if (deflate_) {
        if (auto packed = DeflateMessage(message)) return {std::move(*packed), std::move(key), true};
    }
    return {std::move(message), std::move(key), false};
}

template <class Stream>
void WebSocketConnection<Stream>::Queue(Outgoing outgoing) {
    net::post(ws_.get_executor(), [self = this->shared_from_this(), outgoing = std::move(outgoing)]() mutable {
        if (self->closing_ || self->finished_) return;
        auto& queue = self->queue_;
        if (!outgoing.key.empty() && queue.size() > 1) {
            const auto stale = std::find_if(std::next(queue.begin()), queue.end(),
                                            [&](const Outgoing& o) { return o.key == outgoing.key; });
            if (stale != queue.end()) {
                self->queuedBytes_ -= stale->message.size();
                queue.erase(stale);
            }
        }
        if (queue.size() >= self->settings_.writeQueueLimit ||
            self->queuedBytes_ + outgoing.message.size() > self->settings_.writeQueueBytes) {
            // A browser that does not read is dropped rather than buffered without end, at
            // once: a polite close would wait behind the writes it does not take.
            return self->Finish();
        }
        self->queuedBytes_ += outgoing.message.size();
        queue.push_back(std::move(outgoing));
        if (queue.size() == 1) self->WriteNext();
    });
}

template <class Stream>
void WebSocketConnection<Stream>::WriteNext() {
    ws_.binary(queue_.front().binary);
    ws_.async_write(net::buffer(queue_.front().message), [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
        if (ec) return self->Finish();
        self->queuedBytes_ -= self->queue_.front().message.size();
        self->queue_.pop_front();
        if (!self->queue_.empty()) self->WriteNext();
    });
}

template <class Stream>
void WebSocketConnection<Stream>::Close() {
    net::post(ws_.get_executor(), [self = this->shared_from_this()] {
        if (self->closing_ || self->finished_) return;
        self->closing_ = true;
        self->ws_.async_close(websocket::close_code::normal, [self](beast::error_code) { self->Finish(); });
    });
}

template <class Stream>
void WebSocketConnection<Stream>::Finish() {
    if (finished_) return;
    finished_ = true;
    // The front message may be in a write that the closing socket is cancelling: it stays
    // until that write's handler has run; the rest go now.
    if (!queue_.empty()) queue_.erase(std::next(queue_.begin()), queue_.end());
    queuedBytes_ = queue_.empty() ? 0 : queue_.front().message.size();
    if (listener_) {
        listener_->OnClose();
        listener_.reset();
    }
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
}

template class WebSocketConnection<PlainStream>;
template class WebSocketConnection<TlsStream>;

}  // namespace platform::http::detail

#pragma once
#include <string>

namespace platform::http {

// The server's end of one browser's message channel (a WebSocket). Callable from any
// thread; the transport queues the work on the connection's own strand.
class Channel {
public:
    virtual ~Channel() = default;
    virtual void Send(std::string message) = 0;
    // Sends a message that supersedes any earlier one of the same key still waiting: that
    // one is dropped and this goes at the back of the queue.
    virtual void SendLatest(std::string message, std::string key) {
        static_cast<void>(key);
        Send(std::move(message));
    }
    virtual void Close() = 0;
};

// What the application side hears from a channel, on the transport's threads.
class ChannelListener {
public:
    virtual ~ChannelListener() = default;
    virtual void OnMessage(std::string message) = 0;
    virtual void OnClose() = 0;
};

}  // namespace platform::http

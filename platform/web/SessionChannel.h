#pragma once
#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

#include "platform/http/Channel.h"

namespace platform {

class WebSession;

// Forwards a browser channel's traffic to its session's queue. What one browser may have
// waiting there is bounded: a browser that sends faster than its session handles is cut
// off, so one client costs at most a fixed amount whatever it sends. The page's heartbeat
// is answered here, never behind its session's work, so a busy session is never taken for
// a lost network.
class SessionChannel final : public http::ChannelListener, public std::enable_shared_from_this<SessionChannel> {
public:
    static constexpr std::size_t kMaxWaitingMessages = 64;
    static constexpr std::size_t kMaxWaitingBytes = 4 << 20;
    // Finds waiting: each may read the whole log, and a person presses F3 a few
    // times ahead at most; more are dropped, not queued.
    static constexpr std::size_t kMaxWaitingFinds = 4;

    SessionChannel(std::shared_ptr<WebSession> session, std::shared_ptr<http::Channel> channel);

    void OnMessage(std::string message) override;
    void OnClose() override;

private:
    std::shared_ptr<WebSession> session_;
    std::shared_ptr<http::Channel> channel_;
    std::atomic<std::size_t> waitingMessages_{0};  // posted to the session and not yet handled
    std::atomic<std::size_t> waitingBytes_{0};
    std::atomic<std::size_t> waitingFinds_{0};
};

// For a channel whose session the server no longer has: tells the browser to start afresh,
// closes the channel, and returns a listener that hears nothing.
std::shared_ptr<http::ChannelListener> RefuseChannel(http::Channel& channel);

}  // namespace platform

#include "platform/web/SessionChannel.h"

#include "platform/protocol/Inbound.h"
#include "platform/protocol/Outbound.h"
#include "platform/web/WebSession.h"

namespace platform {
namespace {

class GoneChannel final : public http::ChannelListener {
public:
    void OnMessage(std::string) override {}
    void OnClose() override {}
};

}  // namespace

SessionChannel::SessionChannel(std::shared_ptr<WebSession> session, std::shared_ptr<http::Channel> channel)
    : session_(std::move(session)), channel_(std::move(channel)) {}

void SessionChannel::OnMessage(std::string message) {
    // The heartbeat comes every few seconds and after each event.
    if (message == protocol::BeatMessage()) return channel_->Send(message);
    const std::size_t bytes = message.size();
    if (waitingMessages_ + 1 > kMaxWaitingMessages || waitingBytes_ + bytes > kMaxWaitingBytes) {
        channel_->Close();  // the page reconnects and is painted whole, if it is a real browser
        return;
    }
    // A find may read the whole log: it runs where long work runs, so that the short events
    // of other sessions never wait behind it. Parsed here only once within the allowance.
    const bool isFind = message.find("\"Find\"") != std::string::npos &&
                        protocol::ParseInbound(message).event.type == protocol::EventType::Find;
    if (isFind && waitingFinds_ >= kMaxWaitingFinds) return;
    waitingMessages_ += 1;
    waitingBytes_ += bytes;
    if (isFind) waitingFinds_ += 1;
    auto task = [self = shared_from_this(), message = std::move(message), isFind] {
        self->waitingMessages_ -= 1;
        self->waitingBytes_ -= message.size();
        if (isFind) self->waitingFinds_ -= 1;
        self->session_->HandleMessage(message);
    };
    if (isFind) session_->PostLong(std::move(task));
    else session_->Post(std::move(task));
}

void SessionChannel::OnClose() {
    session_->MarkDetached();
    session_->Post([session = session_, channel = channel_] { session->Detach(channel); });
}

std::shared_ptr<http::ChannelListener> RefuseChannel(http::Channel& channel) {
    channel.Send(protocol::GoneMessage());
    channel.Close();
    return std::make_shared<GoneChannel>();
}

}  // namespace platform

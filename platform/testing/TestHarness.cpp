/*
 * Drives an application in process through its gateway and its sessions. The HTTP calls build a
 * request and hand it to the gateway, while Connect, Raise and Message run session work directly
 * on the calling thread, with the session made current by Within. RecordingChannel keeps every
 * message sent to it under one mutex and wakes WaitFor callers on each arrival. NewSession reads
 * the new session's id out of the start page's markup and looks it up in the application's
 * registry. The constructor starts the application's services and the destructor stops them, so
 * one harness spans one run of the services.
 */
#include "platform/testing/TestHarness.h"

#include <algorithm>

#include "platform/protocol/Inbound.h"
#include "platform/session/SessionRegistry.h"
#include "platform/web/Gateway.h"
#include "platform/web/WebControl.h"
#include "platform/web/WebPage.h"

namespace platform::testing {

void RecordingChannel::Send(std::string message) {
    {
        std::lock_guard lock(mutex_);
        messages_.push_back(std::move(message));
    }
    // Notifying after the lock is released lets a woken waiter take the mutex at once.
    arrived_.notify_all();
}

bool RecordingChannel::WaitFor(std::string_view text, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // The predicate rescans every message so far on each wake, so a message that came before the
    // call also counts; false means the timeout passed with no match.
    return arrived_.wait_for(lock, timeout, [&] {
        return std::any_of(messages_.begin(), messages_.end(),
                           [&](const std::string& m) { return m.find(text) != std::string::npos; });
    });
}

void RecordingChannel::Close() {
    // Only the flag is set: WaitFor is not woken, and a later Send is still recorded.
    std::lock_guard lock(mutex_);
    closed_ = true;
}

std::vector<std::string> RecordingChannel::Messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
}

std::vector<std::string> RecordingChannel::TakeMessages() {
    std::lock_guard lock(mutex_);
    // The recording is left empty, so the next TakeMessages returns only what is sent after this
    // one.
    return std::exchange(messages_, {});
}

bool RecordingChannel::Closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

TestHarness::TestHarness(WebApplication& app, WebApplication::ServiceSettings settings)
    : app_(app), gateway_(std::make_unique<Gateway>(app)) {
    app_.StartServices(settings);
}

TestHarness::~TestHarness() { app_.StopServices(); }

http::HttpResponse TestHarness::Get(const std::string& path, const std::map<std::string, std::string>& query,
                                    const std::map<std::string, std::string>& headers) {
    http::HttpRequest request;
    request.method = "GET";
    request.path = path;
    request.query = query;
    request.headers = headers;
    request.clientAddress = clientAddress;
    // emplace keeps a host header the caller passed, so a test can send a name that the gateway
    // refuses with 421.
    request.headers.emplace("host", "localhost");  // as a browser on the device would send; unless given
    return gateway_->Handle(request);
}

std::shared_ptr<WebSession> TestHarness::NewSession(const std::string& cookieHeader,
                                                    const std::string& acceptLanguage) {
    std::map<std::string, std::string> headers;
    if (!cookieHeader.empty()) headers["cookie"] = cookieHeader;
    if (!acceptLanguage.empty()) headers["accept-language"] = acceptLanguage;
    const auto response = Get("/", {}, headers);
    // Any refusal, such as the 503 from a full registry, yields null.
    if (response.status != 200) return nullptr;
    // The start page names its session.
    constexpr std::string_view marker = "data-session=\"";
    const std::string& page = *response.body;
    const auto start = page.find(marker);
    if (start == std::string::npos) return nullptr;
    // The id runs from after the marker to the next quote; with no quote, find gives npos and the
    // huge count makes substr take the rest of the page.
    const auto id = page.substr(start + marker.size(), page.find('"', start + marker.size()) - start - marker.size());
    // Null when the registry has no such id or holds something other than a WebSession.
    return std::dynamic_pointer_cast<WebSession>(app_.Sessions().Find(id));
}

std::shared_ptr<RecordingChannel> TestHarness::Connect(WebSession& session) {
    auto channel = std::make_shared<RecordingChannel>();
    // Same order as Gateway::OpenChannel (mark, then attach), but Attach runs here on the calling
    // thread instead of being posted to the session.
    session.MarkAttached();
    Within(session, [&] { session.Attach(channel); });
    return channel;
}

TestHarness::LiveChannel TestHarness::ConnectLive(WebSession& session) {
    http::HttpRequest request;
    request.method = "GET";
    request.path = "/_ws";
    request.query["s"] = session.Identifier();
    request.headers["host"] = "localhost";
    LiveChannel live{std::make_shared<RecordingChannel>(), nullptr};
    // Here the gateway posts the attach to the session, so it runs later on the application's
    // pools; a test waits on the channel before reading its messages.
    live.listener = gateway_->OpenChannel(request, live.channel);
    return live;
}

void TestHarness::Raise(WebSession& session, const std::string& controlName, const std::string& event,
                        const std::string& jsonValue) {
    WebControl* control = Find(session, controlName);
    // An unknown name still sends the event, addressed to the id "none".
    Message(session, protocol::EventMessage(control ? control->ControlID() : std::string("none"), event, jsonValue));
}

void TestHarness::Message(WebSession& session, const std::string& message) {
    Within(session, [&] { session.HandleMessage(message); });
}

std::string TestHarness::BodyOf(const http::HttpResponse& response) {
    // Without a stream the body is dereferenced as is, so it must be set.
    if (!response.stream) return *response.body;
    std::string body;
    char chunk[4096];
    while (body.size() < response.stream->Size()) {
        // The length read so far is the next offset, so each pass continues where the last ended;
        // a zero read ends the loop short of Size, and an exception from ReadAt leaves BodyOf.
        const std::size_t n = response.stream->ReadAt(body.size(), chunk);
        if (n == 0) break;
        body.append(chunk, n);
    }
    return body;
}

namespace {
WebControl* FindIn(WebControl& control, const std::string& name) {
    // The control is checked before its children, so the first match in depth-first order wins.
    if (control.Name() == name) return &control;
    for (WebControl* child : control.Children())
        if (WebControl* found = FindIn(*child, name)) return found;
    return nullptr;
}
}  // namespace

WebControl* TestHarness::Find(WebSession& session, const std::string& name) {
    WebPage* page = session.CurrentPage();
    return page ? FindIn(*page, name) : nullptr;
}

}  // namespace platform::testing

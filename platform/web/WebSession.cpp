#include "platform/web/WebSession.h"

#include <algorithm>
#include <atomic>
#include <charconv>

#include "platform/http/Channel.h"
#include "platform/http/HttpTypes.h"
#include "platform/protocol/Outbound.h"
#include "platform/web/WebApplication.h"
#include "platform/web/Progress.h"
#include "platform/web/WebPage.h"

namespace platform {
namespace {

constexpr std::size_t kMaxQueuedCommands = 1000;

// "de-CH,de;q=0.9" -> "de-CH"
std::string FirstLanguage(const std::string& acceptLanguage) {
    const auto end = acceptLanguage.find_first_of(",; ");
    return acceptLanguage.substr(0, end);
}

}  // namespace

WebSession::WebSession(const http::HttpRequest& request, std::string identifier)
    : SessionBase(std::move(identifier), WebApplication::Instance().Pool(), WebApplication::Instance().LongPool()),
      application_(WebApplication::Instance()),
      languageCode_(FirstLanguage(request.Header("accept-language"))),
      cookies_(*this, request.Header("cookie")) {}

WebSession::~WebSession() {
    // Pages go before the registries their controls unregister from.
    pages_.clear();
}

WebSession* WebSession::Current() { return dynamic_cast<WebSession*>(session::CurrentSessionBase()); }

WebSession& WebSession::CurrentOrFail() {
    WebSession* session = Current();
    if (!session) throw NilObjectException("no current session");
    return *session;
}

bool WebSession::HasImplicitPage(std::string_view name) const {
    return std::any_of(pages_.begin(), pages_.end(),
                       [&](const PageEntry& e) { return e.name == name && e.implicitInstance; });
}

WebPage* WebSession::Page(std::string_view name) const {
    const auto found = std::find_if(pages_.begin(), pages_.end(), [&](const PageEntry& e) { return e.name == name; });
    return found == pages_.end() ? nullptr : found->page.get();
}

void WebSession::RemovePage(std::string_view name) {
    const auto found = std::find_if(pages_.begin(), pages_.end(), [&](const PageEntry& e) { return e.name == name; });
    if (found == pages_.end()) return;
    if (currentPage_ == found->page.get()) currentPage_ = nullptr;
    auto removed = std::move(found->page);
    pages_.erase(found);
}

WebPage& WebSession::AddPage(std::unique_ptr<WebPage> page, bool implicitInstance) {
    std::string name = page->Name();
    pages_.push_back(PageEntry{std::move(name), std::move(page), implicitInstance});
    return *pages_.back().page;
}

namespace {
// The number of a control identifier as the session writes them ("c" and the number, no
// leading zero), or 0 for any other text: a browser's text may be anything.
std::uint64_t ControlNumber(std::string_view id) {
    if (id.size() < 2 || id.size() > 21 || id[0] != 'c' || id[1] == '0') return 0;
    std::uint64_t number = 0;
    const auto [end, error] = std::from_chars(id.data() + 1, id.data() + id.size(), number);
    return error == std::errc() && end == id.data() + id.size() ? number : 0;
}

// The slot of that number, or where it would stand: the slots are kept in the order made.
template <class Slots>
auto SlotOf(Slots& slots, std::uint64_t number) {
    return std::lower_bound(slots.begin(), slots.end(), number, [](const auto& s, std::uint64_t n) { return s.number < n; });
}
}  // namespace

std::string WebSession::RegisterControl(WebControl& control) {
    // Unique within the session: a browser only ever names controls of its own session, and a
    // page made later never takes an identifier that an older page's script may still send.
    const std::uint64_t number = ++lastControlNumber_;
    controls_.push_back({number, &control});
    return "c" + std::to_string(number);
}

void WebSession::UnregisterControl(WebControl& control) {
    const std::uint64_t number = ControlNumber(control.ControlID());
    const auto slot = SlotOf(controls_, number);
    if (slot != controls_.end() && slot->number == number && slot->control == &control) {
        slot->control = nullptr;
        if (++emptySlots_ * 2 > controls_.size()) {
            std::erase_if(controls_, [](const ControlSlot& s) { return s.control == nullptr; });
            emptySlots_ = 0;
        }
    }
    renderer_.Forget(control);
    if (currentPage_ == &control) currentPage_ = nullptr;
}

WebControl* WebSession::FindControl(const std::string& controlId) const {
    const std::uint64_t number = ControlNumber(controlId);
    const auto slot = SlotOf(controls_, number);
    return slot != controls_.end() && slot->number == number ? slot->control : nullptr;
}

void WebSession::QueueCommand(protocol::Command command) {
    if (commands_.size() < kMaxQueuedCommands) commands_.push_back(std::move(command));
}

void WebSession::Attach(std::shared_ptr<http::Channel> channel) {
    channel_ = std::move(channel);
    if (!currentPage_) {
        opening_ = true;
        try {
            currentPage_ = application_.DefaultPage();
        } catch (...) {
            ReportUnhandled(std::current_exception());
        }
        opening_ = false;
        hasPage_ = currentPage_ != nullptr;
    }
    std::vector<protocol::Command> commands;
    commands.swap(commands_);
    if (!currentPage_) {
        Send(protocol::NoPageMessage());
        commands_ = std::move(commands);
        Flush();
        return;
    }
    Send(renderer_.Paint(*currentPage_, StyleSheet(), commands));
    if (!shown_) {
        shown_ = true;
        try {
            currentPage_->Shown.Raise();
        } catch (...) {
            ReportUnhandled(std::current_exception());
        }
    }
    Flush();
}

void WebSession::ReportProgress(std::uint64_t done, std::uint64_t total) {
    if (!opening_ || !channel_) return;
    const auto now = std::chrono::steady_clock::now();
    if (now < nextProgress_) return;
    nextProgress_ = now + std::chrono::milliseconds(200);
    Send(protocol::ProgressMessage(done, total));
}

void ReportProgress(std::uint64_t done, std::uint64_t total) {
    if (WebSession* session = WebSession::Current()) session->ReportProgress(done, total);
}

void WebSession::Detach(const std::shared_ptr<http::Channel>& channel) {
    if (channel_ == channel) channel_.reset();
}

void WebSession::Send(std::string message) {
    if (channel_) channel_->Send(std::move(message));
}

void WebSession::Flush() {
    if (!channel_) return;  // kept for the browser's return: it gets the page whole then
    ++flushes_;
    // Rendering may read (a list's rows from a file) and fail; the failure's report is
    // queued meanwhile and goes in a batch of its own right after.
    for (int batch = 0; batch < 2 && (batch == 0 || !commands_.empty()); ++batch) {
        std::vector<protocol::Command> commands;
        commands.swap(commands_);
        auto delta = renderer_.Collect(commands);
        if (!delta) continue;
        // A browser scrolling faster than it reads has at most one window of each list
        // waiting: the newer replaces one not yet sent.
        if (delta->rowsOf.empty()) Send(std::move(delta->message));
        else channel_->SendLatest(std::move(delta->message), "rows:" + delta->rowsOf);
    }
}

std::string WebSession::StyleSheet() const { return application_.StyleSheet(); }

}  // namespace platform

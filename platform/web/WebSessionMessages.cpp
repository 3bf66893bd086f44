// A session's side of its browser's messages: events dispatched to the controls, error
// reports, and the failures that escape handlers.
#include <chrono>
#include <exception>
#include <string>

#include "platform/protocol/Inbound.h"
#include "platform/runtime/Print.h"
#include "platform/web/WebApplication.h"
#include "platform/web/WebControl.h"
#include "platform/web/WebPage.h"
#include "platform/web/WebSession.h"

namespace platform {
namespace {

// A browser's report reaches standard error cut to this, and a few a minute at most.
constexpr std::size_t kReportBytes = 2048;
constexpr std::size_t kReportsPerMinute = 3;

}  // namespace

void WebSession::HandleMessage(std::string_view text) {
    const protocol::InboundMessage message = protocol::ParseInbound(text);
    using protocol::MessageType;
    if (message.type == MessageType::Event) {
        DispatchEvent(message.controlId, message.event);
    } else if (message.type == MessageType::Report) {
        if (TakeReportSlot()) PrintError("Error report from a browser: " + PrintableLine(message.text, kReportBytes));
        else ++ignoredEvents_;
        QueueCommand({protocol::CommandType::Thanks, {Text("ErrorThankYou"), Text("ErrorThankYouMessage")}});
        Flush();
    } else if (message.type == MessageType::ScriptError) {
        ShowErrorDialog();
        Flush();
    } else {
        ++ignoredEvents_;
    }
}

bool WebSession::TakeReportSlot() {
    const auto now = std::chrono::steady_clock::now();
    while (!reports_.empty() && now - reports_.front() > std::chrono::minutes(1)) reports_.pop_front();
    if (reports_.size() >= kReportsPerMinute) return false;
    reports_.push_back(now);
    return true;
}

void WebSession::ShowErrorDialog() {
    QueueCommand({protocol::CommandType::Error,
                  {Text("ErrorDialogMessage"), Text("ErrorDialogQuestion"), Text("ErrorDialogSubmit"),
                   Text("ErrorDialogCancel")}});
}

void WebSession::DispatchEvent(const std::string& controlId, const protocol::BrowserEvent& event) {
    WebControl* control = FindControl(controlId);
    // Only controls of the page on show, visible and enabled, take events from a browser;
    // a disabled one may still be scrolled.
    bool onPage = false;
    for (const WebControl* c = control; c; c = c->Parent())
        if (c == currentPage_) onPage = true;
    if (!control || !onPage || (!control->AcceptsEvents() && !control->IsViewRequest(event))) {
        ++ignoredEvents_;
        return;
    }
    try {
        control->HandleBrowserEvent(event);
    } catch (...) {
        ReportUnhandled(std::current_exception());
    }
    Flush();
}

void WebSession::ReportUnhandled(std::exception_ptr error) {
    ++unhandledCount_;
    // The handlers get the failure itself, of its own class; only what is not one of ours
    // is wrapped.
    try {
        std::rethrow_exception(error);
    } catch (const RuntimeException& e) {
        OfferUnhandled(e);
    } catch (const std::exception& e) {
        OfferUnhandled(RuntimeException(e.what()));
    } catch (...) {
        OfferUnhandled(RuntimeException("unknown failure"));
    }
}

void WebSession::OfferUnhandled(const RuntimeException& failure) {
    if (Event_UnhandledException(failure)) return;
    if (application_.Event_UnhandledException(failure)) return;
    ShowErrorDialog();
}

}  // namespace platform

/*
 * A page's browser commands, queued on its session to go out with the next flush, and the page's
 * title and minimum size written after the properties every control writes.
 */
#include "platform/web/WebPage.h"

#include "platform/protocol/PropertyWriter.h"
#include "platform/web/WebSession.h"

namespace platform {

WebPage::WebPage(std::string name) : WebControl(protocol::ControlKind::Page, std::move(name)) {}

void WebPage::MsgBox(const std::string& text) { Session().QueueCommand({protocol::CommandType::MsgBox, {text}}); }

void WebPage::ShowURL(const std::string& url, bool inNewWindow) {
    // The window choice travels as the text "1" or "0", since command arguments are texts.
    Session().QueueCommand({protocol::CommandType::ShowUrl, {url, inNewWindow ? "1" : "0"}});
}

void WebPage::WriteProperties(protocol::PropertyWriter& w) const {
    WebControl::WriteProperties(w);
    w.Write(Property::Title, title_);
    w.Write(Property::MinWidth, minWidth_);
    w.Write(Property::MinHeight, minHeight_);
}

}  // namespace platform

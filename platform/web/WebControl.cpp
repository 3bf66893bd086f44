/*
 * Implements the base control's lifetime, its links in the control tree and its change tracking.
 * The constructor needs a current session, where it registers for its id; the destructor unlinks
 * parent and children and unregisters. Every setter funnels into MarkPending, which sets the
 * property's bit and notes the control with the session; WriteProperties then emits the fields for
 * the renderer. Help tag and accessible name live in a block made only on their first real change.
 */
#include "platform/web/WebControl.h"

#include <algorithm>

#include "platform/protocol/PropertyWriter.h"
#include "platform/web/StyleSheet.h"
#include "platform/runtime/RuntimeException.h"
#include "platform/web/WebSession.h"

namespace platform {
namespace {
// Throws rather than returning null because session_ is a reference bound in the initializer list.
WebSession& SessionForNewControl() {
    WebSession* session = WebSession::Current();
    if (!session) throw UnsupportedOperationException("a control can only be made within a session");
    return *session;
}
}  // namespace

WebControl::WebControl(protocol::ControlKind kind, std::string name)
    : kind_(kind), session_(SessionForNewControl()), name_(std::move(name)) {
    // Registration happens in the body, once every member including name_ is initialised.
    controlId_ = session_.RegisterControl(*this);
}

WebControl::~WebControl() {
    // Children are not owned and may outlive this control; clearing their back-pointer stops their
    // destructors from erasing from this control's freed list.
    for (WebControl* child : children_) child->parent_ = nullptr;
    if (parent_) std::erase(parent_->children_, this);
    session_.UnregisterControl(*this);
}

void WebControl::AddControl(WebControl& child) {
    // Re-adding to the same parent changes nothing, so no duplicate enters children_; a child
    // under another parent is moved here.
    if (child.parent_ == this) return;
    if (child.parent_) std::erase(child.parent_->children_, &child);
    child.parent_ = this;
    children_.push_back(&child);
    // A control added to a page already in the browser goes there whole.
    child.MarkPending(Property::Parent);
}

// The empty text the getters hand out by reference while no RareTexts block exists.
const std::string& WebControl::NoText() {
    static const std::string none;
    return none;
}

WebControl::RareTexts& WebControl::Texts() {
    if (!texts_) texts_ = std::make_unique<RareTexts>();
    return *texts_;
}

void WebControl::SetHelpTag(std::string v) {
    // Compared through the getter first, so setting an empty text on a control without a block
    // allocates nothing.
    if (v == HelpTag()) return;
    Texts().helpTag = std::move(v);
    MarkPending(Property::HelpTag);
}

void WebControl::SetAccessibleName(std::string v) {
    if (v == AccessibleName()) return;
    Texts().accessibleName = std::move(v);
    MarkPending(Property::AccessibleName);
}

void WebControl::SetBounds(int left, int top, int width, int height) {
    SetLeft(left);
    SetTop(top);
    SetWidth(width);
    SetHeight(height);
}

void WebControl::SetStyle(std::shared_ptr<WebStyle> style) {
    // Null means the default style. Only a change of name is marked, so another style object with
    // the same name sends nothing.
    if (!style) style = WebStyle::Default();
    const bool renamed = !style_ || style_->Name() != style->Name();
    style_ = std::move(style);
    if (renamed) MarkPending(Property::Style);
}

void WebControl::RaiseOpen() {
    try {
        Open.Raise();
    } catch (...) {
        session_.ReportUnhandled(std::current_exception());
    }
}

bool WebControl::AcceptsEvents() const {
    // Walks up the parent chain, so a hidden or disabled ancestor blocks events for its whole
    // subtree.
    for (const WebControl* c = this; c; c = c->parent_)
        if (!c->visible_ || !c->enabled_) return false;
    return true;
}

void WebControl::HandleBrowserEvent(const BrowserEvent&) {}

void WebControl::MarkPending(Property property) {
    // Setting a bit already set is harmless, so several changes to one property before a send
    // still write it once.
    pending_.set(static_cast<std::size_t>(property));
    session_.NotePending(*this);
}

void WebControl::WriteProperties(protocol::PropertyWriter& w) const {
    // A control without a parent writes an empty parent id.
    w.WriteNew(kind_, parent_ ? parent_->controlId_ : std::string());
    w.Write(Property::Name, name_);
    w.Write(Property::Left, left_);
    w.Write(Property::Top, top_);
    w.Write(Property::Width, width_);
    w.Write(Property::Height, height_);
    w.Write(Property::LockLeft, lockLeft_);
    w.Write(Property::LockTop, lockTop_);
    w.Write(Property::LockRight, lockRight_);
    w.Write(Property::LockBottom, lockBottom_);
    w.Write(Property::Visible, visible_);
    w.Write(Property::Enabled, enabled_);
    w.Write(Property::Cursor, cursor_);
    w.Write(Property::HelpTag, HelpTag());
    w.Write(Property::AccessibleName, AccessibleName());
    w.Write(Property::ZIndex, zIndex_);
    // style_ is never null because SetStyle replaces null with the default.
    if (w.Wants(Property::Style)) w.Write(Property::Style, StyleClassName(style_->Name()));
}

}  // namespace platform

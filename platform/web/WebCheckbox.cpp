/*
 * Implements a checkbox whose value code or the browser may change, raising ValueChanged on each
 * real change.
 */
#include "platform/web/WebCheckbox.h"

#include "platform/protocol/PropertyWriter.h"

namespace platform {

WebCheckbox::WebCheckbox(std::string name) : WebControl(protocol::ControlKind::Checkbox, std::move(name)) {}

void WebCheckbox::SetValue(bool value) {
    // Setting the value it already has does nothing: nothing is marked pending and no event is
    // raised.
    if (value_ == value) return;
    value_ = value;
    MarkPending(Property::Value);
    ValueChanged.Raise(*this);
}

void WebCheckbox::HandleBrowserEvent(const BrowserEvent& event) {
    if (event.type != protocol::EventType::ValueChanged || !event.flag) return;
    SetValue(*event.flag);
    // Example: the browser ticks an unticked box, and SetValue marks Value pending. The browser
    // already shows true, so the mark is dropped. Had a handler set the value back to false, the
    // mark would stay and false would be sent back.
    if (value_ == *event.flag) UnmarkPending(Property::Value);  // unless a handler set it back
}

void WebCheckbox::WriteProperties(protocol::PropertyWriter& w) const {
    WebControl::WriteProperties(w);
    w.Write(Property::Caption, caption_);
    w.Write(Property::Value, value_);
}

}  // namespace platform

/*
 * Implements the button's reaction to the browser's action event and the properties it sends to
 * the browser.
 */
#include "platform/web/WebButton.h"

#include "platform/protocol/PropertyWriter.h"

namespace platform {

WebButton::WebButton(std::string name) : WebControl(protocol::ControlKind::Button, std::move(name)) {}

void WebButton::HandleBrowserEvent(const BrowserEvent& event) {
    if (event.type != protocol::EventType::Action) return;
    // Disabling before raising lets an Action handler enable the button again within the same
    // press.
    if (autoDisable_) SetEnabled(false);
    Action.Raise(*this);
}

void WebButton::WriteProperties(protocol::PropertyWriter& w) const {
    // The base properties are written first, then the button's caption and auto-disable flag.
    WebControl::WriteProperties(w);
    w.Write(Property::Caption, caption_);
    w.Write(Property::AutoDisable, autoDisable_);
}

}  // namespace platform

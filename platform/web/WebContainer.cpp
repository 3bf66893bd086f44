/*
 * A container control embeds itself by setting its bounds and joining a parent's children. Its
 * properties add the scrollbar mode to the base control's.
 */
#include "platform/web/WebContainer.h"

#include "platform/protocol/PropertyWriter.h"

namespace platform {

WebContainer::WebContainer(std::string name) : WebControl(protocol::ControlKind::Container, std::move(name)) {}

void WebContainer::EmbedWithin(WebControl& parent, int left, int top, int width, int height) {
    SetBounds(left, top, width, height);
    parent.AddControl(*this);
}

void WebContainer::WriteProperties(protocol::PropertyWriter& w) const {
    WebControl::WriteProperties(w);
    w.Write(Property::ScrollbarsVisible, scrollbars_);
}

}  // namespace platform

/*
 * Declares a clickable control that keeps a caption and an auto-disable flag, reports them through
 * WriteProperties, and turns the browser's action events into its Action event. Handlers receive
 * the button itself. Both setters go through Assign with the property's identifier.
 */
#pragma once
#include "platform/web/WebControl.h"

namespace platform {

class WebButton : public WebControl {
public:
    explicit WebButton(std::string name = "WebButton");

    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string v) { Assign(caption_, std::move(v), Property::Caption); }
    // When true, a press disables the button until code enables it again.
    bool AutoDisable() const { return autoDisable_; }
    void SetAutoDisable(bool v) { Assign(autoDisable_, v, Property::AutoDisable); }

    Event<WebButton&> Action;

    void HandleBrowserEvent(const BrowserEvent& event) override;
    void WriteProperties(protocol::PropertyWriter& writer) const override;

private:
    // A new button shows this caption until SetCaption replaces it.
    std::string caption_ = "Untitled";
    bool autoDisable_ = false;
};

}  // namespace platform

/*
 * A checkbox control with a caption and a two-state value. The caption changes through Assign, so
 * only a real change marks it pending. Handlers subscribe to ValueChanged. It starts unchecked
 * with the caption Untitled.
 */
#pragma once
#include "platform/web/WebControl.h"

namespace platform {

class WebCheckbox : public WebControl {
public:
    explicit WebCheckbox(std::string name = "WebCheckbox");

    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string v) { Assign(caption_, std::move(v), Property::Caption); }
    bool Value() const { return value_; }
    // A different value raises ValueChanged at once, before this returns.
    void SetValue(bool value);

    Event<WebCheckbox&> ValueChanged;

    void HandleBrowserEvent(const BrowserEvent& event) override;
    void WriteProperties(protocol::PropertyWriter& writer) const override;

private:
    std::string caption_ = "Untitled";
    bool value_ = false;
};

}  // namespace platform

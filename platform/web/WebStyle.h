#pragma once
#include <map>
#include <memory>
#include <string>

namespace platform {

using StyleValues = std::map<std::string, std::string>;  // CSS property name -> value

// A named style: CSS values for the normal, hover, pressed and visited states.
// Subclasses replace the four value operations; the framework renders them into the
// session's style sheet under the style's name.
class WebStyle {
public:
    explicit WebStyle(std::string name = "_DefaultStyle") : name_(std::move(name)) {}
    virtual ~WebStyle() = default;

    // Fixed when made: the style sheet and every control that shares it know it by name.
    const std::string& Name() const { return name_; }

    virtual StyleValues& HoverValues() { return hover_; }
    virtual StyleValues& NormalValues() { return normal_; }
    virtual StyleValues& PressedValues() { return pressed_; }
    virtual StyleValues& VisitedValues() { return visited_; }

    // The framework's default style, which sets nothing: one instance that every control
    // without a style of its own shares (a copy each would cost every page some 240 bytes
    // a control). Its values cannot be changed: what is written to them is dropped. To
    // style a control, make a style of its own.
    static std::shared_ptr<WebStyle> Default();

private:
    std::string name_;
    StyleValues hover_, normal_, pressed_, visited_;
};

namespace detail {
class SharedDefaultStyle final : public WebStyle {
public:
    StyleValues& HoverValues() override { return Nothing(); }
    StyleValues& NormalValues() override { return Nothing(); }
    StyleValues& PressedValues() override { return Nothing(); }
    StyleValues& VisitedValues() override { return Nothing(); }

private:
    // Empty each time it is handed out, and the thread's own, so that sessions on other
    // threads never see a write to it.
    static StyleValues& Nothing() {
        thread_local StyleValues none;
        none.clear();
        return none;
    }
};
}  // namespace detail

inline std::shared_ptr<WebStyle> WebStyle::Default() {
    static const std::shared_ptr<WebStyle> shared = std::make_shared<detail::SharedDefaultStyle>();
    return shared;
}

}  // namespace platform

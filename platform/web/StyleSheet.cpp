/*
 * Renders style objects to CSS text, one rule per style state under a class name derived from the
 * style's name. Declarations whose property name or value could change the sheet's structure are
 * dropped.
 */
#include "platform/web/StyleSheet.h"

#include <cctype>

namespace platform {
namespace {

// Only lower-case letters and hyphens pass: 'background-color' is kept, while 'Color' or 'x:y' is
// dropped.
bool SafeProperty(const std::string& name) {
    if (name.empty()) return false;
    for (const char c : name)
        if (!(std::islower(static_cast<unsigned char>(c)) || c == '-')) return false;
    return true;
}

bool SafeValue(const std::string& value) {
    for (const char c : value) {
        const auto u = static_cast<unsigned char>(c);
        // Control characters, declaration and block delimiters, angle brackets and backslashes are
        // refused. Bytes from 0x80 up pass, so UTF-8 text survives.
        if (u < 0x20 || c == ';' || c == '{' || c == '}' || c == '<' || c == '>' || c == '\\') return false;
    }
    return true;
}

void Rule(std::string& css, const std::string& selector, const StyleValues& values) {
    std::string body;
    for (const auto& [name, value] : values)
        if (SafeProperty(name) && SafeValue(value)) body += name + ": " + value + "; ";
    // A state whose declarations were all dropped, or that had none, writes no rule at all.
    if (!body.empty()) css += selector + " { " + body + "}\n";
}

}  // namespace

std::string StyleClassName(const std::string& styleName) {
    std::string out = "ws-";
    for (const char c : styleName)
        out += std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' ? c : '_';
    return out;
}

std::string RenderStyleSheet(const std::vector<std::shared_ptr<WebStyle>>& styles) {
    std::string css = "body { margin: 0; font-family: system-ui, sans-serif; font-size: 14px; }\n";
    for (const auto& style : styles) {
        // Null entries in the list are skipped rather than rendered.
        if (!style) continue;
        const std::string selector = "." + StyleClassName(style->Name());
        Rule(css, selector, style->NormalValues());
        Rule(css, selector + ":hover", style->HoverValues());
        Rule(css, selector + ":active", style->PressedValues());
        Rule(css, selector + ":visited", style->VisitedValues());
    }
    return css;
}

}  // namespace platform

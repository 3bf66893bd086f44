#pragma once
#include <cstddef>
#include <string>

namespace platform {

// The text cut to at most `most` bytes, never inside a UTF-8 character.
inline std::string CutText(std::string text, std::size_t most) {
    if (text.size() <= most) return text;
    while (most > 0 && (static_cast<unsigned char>(text[most]) & 0xC0) == 0x80) --most;
    text.resize(most);
    return text;
}

}  // namespace platform

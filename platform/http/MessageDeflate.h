#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace platform::http {

// A channel message compressed on its own, in the zlib format, for a browser that inflates
// each binary message by itself. Nothing is kept between messages, so a channel costs no
// compressor of its own. Callable from any thread.
// Empty when the message is too short to gain or does not shrink.
std::optional<std::string> DeflateMessage(std::string_view message);

// Below this many bytes a message goes as it is.
inline constexpr std::size_t kDeflateThreshold = 256;

}  // namespace platform::http

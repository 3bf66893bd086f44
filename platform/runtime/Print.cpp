/*
 * Writes whole lines to standard output or standard error under one shared mutex, flushing each at
 * once. PrintableLine turns outside text into a single log line by cutting it to a byte limit and
 * escaping control bytes.
 */
#include "platform/runtime/Print.h"

#include <cstdio>
#include <mutex>

namespace platform {
namespace {

// One lock for both streams, so that lines from two sessions never interleave.
void WriteLine(std::FILE* stream, std::string_view text) {
    static std::mutex mutex;  // leaf lock
    std::lock_guard lock(mutex);
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

}  // namespace

void Print(std::string_view text) { WriteLine(stdout, text); }

void PrintError(std::string_view text) { WriteLine(stderr, text); }

std::string PrintableLine(std::string_view text, std::size_t limit) {
    const bool cut = text.size() > limit;
    // Cuts by bytes, so a UTF-8 character may be split at the limit.
    text = text.substr(0, limit);
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto u = static_cast<unsigned char>(text[i]);
        // A C1 control in UTF-8 is 0xC2 followed by a byte from 0x80 to 0x9F, which is what the
        // 0xE0 mask picks out.
        const bool c1 = u == 0xC2 && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0x80;
        if (u < 0x20 || u == 0x7F || c1) {
            char escaped[8];
            // For C1 both bytes are consumed and only the second is shown: C2 85 becomes "\x85".
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c1 ? static_cast<unsigned char>(text[++i]) : u);
            out += escaped;
        } else {
            out += text[i];
        }
    }
    // The suffix is added after escaping, so the output may be longer than the limit.
    return cut ? out + " [cut]" : out;
}

}  // namespace platform

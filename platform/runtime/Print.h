#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Writes text and a line feed to standard output and flushes at once, so that a
// service manager's log sees each line as it happens. Safe from any thread.
void Print(std::string_view text);

// The one path for diagnostics: writes text and a line feed to standard error, flushed at
// once, never interleaved with another line of either stream. Safe from any thread.
void PrintError(std::string_view text);

// A text from outside (a browser's report) as one harmless line for a log: cut to limit
// bytes (" [cut]" then follows), and every control character (terminal escapes, line ends,
// C1 controls in UTF-8) written as \xNN.
std::string PrintableLine(std::string_view text, std::size_t limit);

}  // namespace platform

#pragma once
#include <cstdint>
#include <functional>

namespace platform {
class ByteSource;
class TextFinder;
}  // namespace platform

// A line of the log that holds a searched text.
struct LineMatch {
    std::uint64_t line;   // counted from the scan's first byte, which starts a line
    std::uint64_t start;  // the line's first byte
    bool operator==(const LineMatch&) const = default;
};

// Reads bytes [begin, end) of the source once, 64 KiB at a time, and hands each line that
// holds the text past its first field to `found`, in order, until found returns false.
// The first field is the date: every row of a date has it, and the table does not show
// it. Lines end at LF, CR or CRLF, as the log's lines are read; a text holding a line end
// is found in no line. Memory stays at one piece, however long a line is.
void ScanLines(platform::ByteSource& source, std::uint64_t begin, std::uint64_t end,
               const platform::TextFinder& text, const std::function<bool(const LineMatch&)>& found);

#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Finds a text in bytes with ASCII letters matched regardless of case ("ab" finds "aB");
// other bytes, UTF-8 included, must match exactly. Candidates are picked out sixteen bytes
// at a time by the text's first and last bytes, so a search runs at about the speed the
// bytes are read, on any CPU the compiler has vectors for.
// How many times the byte stands in [p, p + n), sixteen bytes at a time.
std::size_t CountByte(const char* p, std::size_t n, char byte);
// The line ends in [p, p + n): each LF, and each CR not followed by an LF; the byte at p + n
// is read when `more` says it is there (else a CR at the end counts).
std::uint64_t CountLineEnds(const char* p, std::size_t n, bool more);

class TextFinder {
public:
    explicit TextFinder(std::string_view text);

    bool Empty() const { return folded_.empty(); }
    std::size_t Size() const { return folded_.size(); }
    // Where the text first begins in hay at or after `from`; npos when it does not.
    std::size_t Find(std::string_view hay, std::size_t from = 0) const;
    // As Find, for starts before startsEnd only, in the same pass adding to `ends` the line
    // ends in [from, the start found or startsEnd): each LF, and each CR that no LF follows.
    // The byte after startsEnd - 1 is read when hay holds it; a CR at hay's end counts.
    std::size_t FindCountingLineEnds(std::string_view hay, std::size_t from, std::size_t startsEnd,
                                     std::uint64_t& ends) const;
    bool In(std::string_view hay) const { return Find(hay) != std::string_view::npos; }
    // Whether the text holds any of these bytes (as folded).
    bool Holds(std::string_view bytes) const { return folded_.find_first_of(bytes) != std::string::npos; }

private:
    bool MatchesAt(const char* at) const;

    std::string folded_;
    // Two places in the text whose bytes are likely rare in a log (letters before digits and
    // punctuation): a start is tried only where both stand.
    std::size_t at1_ = 0, at2_ = 0;
    unsigned char byte1_ = 0, byte2_ = 0;     // folded
    unsigned char case1_ = 0, case2_ = 0;     // 0x20 for a letter: or-ed into a byte, it folds it
};

}  // namespace platform

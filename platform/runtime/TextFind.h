#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Finds a text in bytes with ASCII letters matched regardless of case ("ab" finds "aB");
// other bytes, UTF-8 included, must match exactly. Candidates are picked out sixteen bytes
// at a time by the text's first and last bytes, so a search runs at about the speed the
// bytes are read, on any CPU the compiler has vectors for.
class TextFinder {
public:
    explicit TextFinder(std::string_view text);

    bool Empty() const { return folded_.empty(); }
    std::size_t Size() const { return folded_.size(); }
    // Where the text first begins in hay at or after `from`; npos when it does not.
    std::size_t Find(std::string_view hay, std::size_t from = 0) const;
    bool In(std::string_view hay) const { return Find(hay) != std::string_view::npos; }
    // Whether the text holds any of these bytes (as folded).
    bool Holds(std::string_view bytes) const { return folded_.find_first_of(bytes) != std::string::npos; }

private:
    bool MatchesAt(const char* at) const;

    std::string folded_;
    unsigned char first_ = 0, last_ = 0;          // folded
    unsigned char firstCase_ = 0, lastCase_ = 0;  // 0x20 for a letter: or-ed into a byte, it folds it
};

}  // namespace platform

#include "logview/LineScan.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "platform/runtime/ByteSource.h"
#include "platform/runtime/TextFind.h"

namespace {

constexpr std::size_t kPiece = 256 * 1024;

const char* FirstOf(const char* p, std::size_t n, char c) { return static_cast<const char*>(std::memchr(p, c, n)); }
const char* LastOf(const char* p, std::size_t n, char c) { return static_cast<const char*>(::memrchr(p, c, n)); }

// The first LF or CR in [p, p + n), or null; withCr false: there is no CR to look for.
const char* NextLineEnd(const char* p, std::size_t n, bool withCr) {
    const char* lf = FirstOf(p, n, '\n');
    if (!withCr) return lf;
    const char* cr = FirstOf(p, static_cast<std::size_t>((lf ? lf : p + n) - p), '\r');
    return cr ? cr : lf;
}

// Byte offsets are absolute; the buffer holds [base_, base_ + held_).
class Scanner {
public:
    Scanner(platform::ByteSource& source, std::uint64_t begin, std::uint64_t end, const platform::TextFinder& text,
            const std::function<bool(const LineMatch&)>& found)
        : source_(source), end_(end), text_(text), found_(found), base_(begin), counted_(begin),
          lineStart_(begin), resume_(begin) {}

    void Run();

private:
    enum class Skip { None, Line, DateField };

    const char* At(std::uint64_t offset) const { return buffer_.data() + (offset - base_); }
    // Searches the starts before `limit` among the bytes held; false once found_ said stop.
    bool Search(std::uint64_t limit);
    // Ends a skip at its target within the bytes held; false when the target is not there yet.
    bool EndSkip();
    // Counts the line ends in [counted_, to) and notes where the line holding `to` starts
    // and whether its first field ended before `to`; the byte at `to` is held.
    void CountTo(std::uint64_t to) {
        if (to > counted_) PassTo(to, platform::CountLineEnds(At(counted_), static_cast<std::size_t>(to - counted_), true));
    }
    // As CountTo, with the line ends in [counted_, to) counted already.
    void PassTo(std::uint64_t to, std::uint64_t ends);

    platform::ByteSource& source_;
    const std::uint64_t end_;
    const platform::TextFinder& text_;
    const std::function<bool(const LineMatch&)>& found_;
    std::vector<char> buffer_;
    std::uint64_t base_;
    std::size_t held_ = 0;
    std::uint64_t counted_;
    std::uint64_t lines_ = 0;
    std::uint64_t lineStart_;
    bool dateDone_ = false;  // a comma between lineStart_ and counted_
    std::uint64_t resume_;   // where the search goes on
    Skip skip_ = Skip::None;
    bool withCr_ = false;  // a CR seen in the bytes read so far
};

void Scanner::Run() {
    const std::size_t n = text_.Size();
    if (n == 0 || base_ >= end_ || text_.Holds("\r\n")) return;
    // A piece keeps the last n - 1 bytes of the one before, so that a text across the seam is
    // found, and at least one, so that a CR at the seam knows whether an LF follows.
    const std::size_t carried = std::max<std::size_t>(n - 1, 1);
    buffer_.resize(kPiece + carried);
    for (;;) {
        const std::uint64_t heldEnd = base_ + held_;
        std::size_t got = 0;
        if (heldEnd < end_) {
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size() - held_, end_ - heldEnd));
            got = source_.ReadAt(heldEnd, std::span<char>(buffer_.data() + held_, want));
        }
        held_ += got;
        // Most logs have no CR at all: then no search for one is made per line.
        if (got && !withCr_) withCr_ = FirstOf(buffer_.data() + held_ - got, got, '\r') != nullptr;
        const std::uint64_t stop = base_ + held_;
        // The file may end before `end` (cut short since it was indexed): the last piece then too.
        const bool last = got == 0 || stop >= end_;
        if (!last && held_ < buffer_.size()) continue;  // a short read: fill the piece first
        const std::uint64_t limit = last ? stop : stop - carried;
        if (!Search(limit) || last) return;
        CountTo(limit);
        std::memmove(buffer_.data(), At(limit), static_cast<std::size_t>(stop - limit));
        held_ = static_cast<std::size_t>(stop - limit);
        base_ = limit;
    }
}

bool Scanner::EndSkip() {
    const std::uint64_t from = std::max(resume_, base_);
    const std::uint64_t stop = base_ + held_;
    const char* p = At(from);
    const auto size = static_cast<std::size_t>(stop - from);
    const char* lineEnd = NextLineEnd(p, size, withCr_);
    const auto offset = [&](const char* at) { return base_ + static_cast<std::uint64_t>(at - buffer_.data()); };
    // Neither skip passes a line end, so the bytes passed are counted as they are.
    CountTo(from);
    if (skip_ == Skip::DateField) {
        // Past the line's first comma the line is searched; a line with none is left whole.
        if (const char* comma = FirstOf(p, static_cast<std::size_t>((lineEnd ? lineEnd : p + size) - p), ',')) {
            counted_ = resume_ = offset(comma) + 1;
            dateDone_ = true;
            skip_ = Skip::None;
            return true;
        }
    }
    if (!lineEnd) {
        resume_ = stop;
        return false;
    }
    counted_ = resume_ = offset(lineEnd);
    skip_ = Skip::None;
    return true;
}

bool Scanner::Search(std::uint64_t limit) {
    const std::string_view held(buffer_.data(), held_);
    for (;;) {
        if (skip_ != Skip::None && !EndSkip()) return true;
        const std::uint64_t from = std::max(resume_, base_);
        if (from >= limit) {
            resume_ = std::max(resume_, limit);
            return true;
        }
        CountTo(from);  // what a skip passed over
        std::uint64_t ends = 0;
        const std::size_t at = text_.FindCountingLineEnds(held, static_cast<std::size_t>(from - base_),
                                                          static_cast<std::size_t>(limit - base_), ends);
        if (at == std::string_view::npos) {
            PassTo(limit, ends);
            resume_ = limit;
            return true;
        }
        const std::uint64_t match = base_ + at;
        PassTo(match, ends);
        resume_ = match;
        if (!dateDone_) {
            skip_ = Skip::DateField;
            continue;
        }
        if (!found_({lines_, lineStart_})) return false;
        skip_ = Skip::Line;  // one find per line
    }
}

void Scanner::PassTo(std::uint64_t to, std::uint64_t ends) {
    if (to <= counted_) return;
    const char* a = At(counted_);
    const auto size = static_cast<std::size_t>(to - counted_);
    const char* lastEnd = LastOf(a, size, '\n');
    if (const char* cr = withCr_ ? LastOf(a, size, '\r') : nullptr; cr && (!lastEnd || cr > lastEnd)) lastEnd = cr;
    if (lastEnd) {
        lineStart_ = base_ + static_cast<std::uint64_t>(lastEnd - buffer_.data()) + 1;
        dateDone_ = FirstOf(lastEnd + 1, static_cast<std::size_t>(a + size - (lastEnd + 1)), ',') != nullptr;
    } else if (!dateDone_) {
        dateDone_ = FirstOf(a, size, ',') != nullptr;
    }
    lines_ += ends;
    counted_ = to;
}

}  // namespace

void ScanLines(platform::ByteSource& source, std::uint64_t begin, std::uint64_t end, const platform::TextFinder& text,
               const std::function<bool(const LineMatch&)>& found) {
    Scanner(source, begin, end, text, found).Run();
}

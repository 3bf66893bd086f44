#include "platform/runtime/TextFind.h"

#include <cstdint>
#include <cstring>

namespace platform {
namespace {

unsigned char Fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c | 0x20) : c; }
bool IsLetter(unsigned char c) { return Fold(c) >= 'a' && Fold(c) <= 'z'; }

// Sixteen bytes at a time through the compiler's vectors (SSE2, NEON, or plain words).
using Bytes16 = unsigned char __attribute__((vector_size(16)));

Bytes16 Load(const char* at) {
    Bytes16 v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

Bytes16 Splat(unsigned char c) {
    Bytes16 v;
    for (int i = 0; i < 16; ++i) v[i] = c;
    return v;
}

bool Any(Bytes16 v) {
    std::uint64_t halves[2];
    std::memcpy(halves, &v, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

}  // namespace

TextFinder::TextFinder(std::string_view text) {
    folded_.reserve(text.size());
    for (const char c : text) folded_ += static_cast<char>(Fold(static_cast<unsigned char>(c)));
    if (folded_.empty()) return;
    first_ = static_cast<unsigned char>(folded_.front());
    last_ = static_cast<unsigned char>(folded_.back());
    firstCase_ = IsLetter(first_) ? 0x20 : 0;
    lastCase_ = IsLetter(last_) ? 0x20 : 0;
}

bool TextFinder::MatchesAt(const char* at) const {
    for (std::size_t i = 0; i < folded_.size(); ++i)
        if (Fold(static_cast<unsigned char>(at[i])) != static_cast<unsigned char>(folded_[i])) return false;
    return true;
}

std::size_t TextFinder::Find(std::string_view hay, std::size_t from) const {
    const std::size_t n = folded_.size();
    if (n == 0) return from <= hay.size() ? from : std::string_view::npos;
    if (hay.size() < n || from > hay.size() - n) return std::string_view::npos;
    const std::size_t lastStart = hay.size() - n;
    const char* s = hay.data();
    std::size_t i = from;
    // A byte or-ed with 0x20 equals a folded letter exactly when it is that letter in
    // either case; a byte that is no letter is compared as it is.
    const Bytes16 first = Splat(first_), last = Splat(last_);
    const Bytes16 firstCase = Splat(firstCase_), lastCase = Splat(lastCase_);
    for (; i + 15 <= lastStart; i += 16) {
        const Bytes16 hits = reinterpret_cast<Bytes16>((Load(s + i) | firstCase) == first) &
                             reinterpret_cast<Bytes16>((Load(s + i + n - 1) | lastCase) == last);
        if (!Any(hits)) continue;
        for (std::size_t k = 0; k < 16; ++k)
            if (hits[k] && MatchesAt(s + i + k)) return i + k;
    }
    for (; i <= lastStart; ++i)
        if (Fold(static_cast<unsigned char>(s[i])) == first_ && MatchesAt(s + i)) return i;
    return std::string_view::npos;
}

}  // namespace platform

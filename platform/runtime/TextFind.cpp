#include "platform/runtime/TextFind.h"

#include <cstdint>
#include <algorithm>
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

// Set bits of a 16-bit mask, without a library call on CPUs the build does not assume
// have an instruction for it.
std::uint32_t Ones(std::uint32_t x) {
    x = x - ((x >> 1) & 0x5555);
    x = (x & 0x3333) + ((x >> 2) & 0x3333);
    x = (x + (x >> 4)) & 0x0F0F;
    return (x + (x >> 8)) & 0x1F;
}

// The lanes of a comparison's result (each 0x00 or 0xFF) as bits, lane k at bit k.
std::uint32_t Lanes(Bytes16 v) {
    std::uint64_t halves[2];
    std::memcpy(halves, &v, sizeof halves);
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "lane k is byte k of the halves");
    std::uint32_t bits = 0;
    for (int h = 0; h < 2; ++h) {
        // One bit of each byte, gathered into the top byte by the multiply.
        const std::uint64_t ones = halves[h] & 0x8080808080808080ULL;
        bits |= static_cast<std::uint32_t>(((ones >> 7) * 0x0102040810204080ULL) >> 56) << (8 * h);
    }
    return bits;
}

}  // namespace

std::size_t CountByte(const char* p, std::size_t n, char byte) {
    const Bytes16 wanted = Splat(static_cast<unsigned char>(byte));
    std::size_t count = 0, i = 0;
    while (i + 16 <= n) {
        // Each equal lane is 0xFF: subtracting it adds one, for up to 255 blocks.
        Bytes16 lanes = Splat(0);
        const std::size_t blocks = std::min<std::size_t>((n - i) / 16, 255);
        for (std::size_t b = 0; b < blocks; ++b, i += 16)
            lanes -= reinterpret_cast<Bytes16>(Load(p + i) == wanted);
        for (int k = 0; k < 16; ++k) count += lanes[k];
    }
    for (; i < n; ++i) count += p[i] == byte;
    return count;
}

std::uint64_t CountLineEnds(const char* p, std::size_t n, bool more) {
    std::uint64_t ends = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (p[i] == '\n') ++ends;
        else if (p[i] == '\r' && !((i + 1 < n || more) && p[i + 1] == '\n')) ++ends;
    }
    return ends;
}

namespace {

// How rare a byte is in a log, roughly: digits and the punctuation of numbers, dates and
// fields are everywhere, lower-case letters often, the rest seldom.
int Rarity(unsigned char c) {
    if ((c >= '0' && c <= '9') || c == ',' || c == '.' || c == ':' || c == ' ' || c == '-') return 0;
    if (c >= 'a' && c <= 'z') return 1;
    return 2;
}

}  // namespace

TextFinder::TextFinder(std::string_view text) {
    folded_.reserve(text.size());
    for (const char c : text) folded_ += static_cast<char>(Fold(static_cast<unsigned char>(c)));
    if (folded_.empty()) return;
    const auto rarity = [&](std::size_t i) { return Rarity(static_cast<unsigned char>(folded_[i])); };
    // The rarest byte, the first of its rank; then the rarest other, the last of its rank.
    for (std::size_t i = 1; i < folded_.size(); ++i)
        if (rarity(i) > rarity(at1_)) at1_ = i;
    at2_ = folded_.size() - 1;
    if (folded_.size() > 1) {
        if (at2_ == at1_) at2_ = 0;
        for (std::size_t i = folded_.size(); i-- > 0;)
            if (i != at1_ && rarity(i) > rarity(at2_)) at2_ = i;
    }
    byte1_ = static_cast<unsigned char>(folded_[at1_]);
    byte2_ = static_cast<unsigned char>(folded_[at2_]);
    case1_ = IsLetter(byte1_) ? 0x20 : 0;
    case2_ = IsLetter(byte2_) ? 0x20 : 0;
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
    std::uint64_t ends = 0;
    return FindCountingLineEnds(hay, from, hay.size() - n + 1, ends);
}

std::size_t TextFinder::FindCountingLineEnds(std::string_view hay, std::size_t from, std::size_t startsEnd,
                                             std::uint64_t& ends) const {
    const std::size_t n = folded_.size();
    if (n == 0 || hay.size() < n) return std::string_view::npos;
    startsEnd = std::min(startsEnd, hay.size() - n + 1);
    const char* s = hay.data();
    std::size_t i = from;
    // A byte or-ed with 0x20 equals a folded letter exactly when it is that letter in
    // either case; a byte that is no letter is compared as it is. Every load of a group
    // (its bytes and the anchors' bytes) lies inside hay. Line feeds are counted on the
    // way; a group holding a CR has its line ends counted exactly, byte by byte.
    const Bytes16 byte1 = Splat(byte1_), byte2 = Splat(byte2_), case1 = Splat(case1_), case2 = Splat(case2_);
    const Bytes16 lf = Splat('\n'), cr = Splat('\r');
    constexpr std::size_t kGroup = 64;
    const std::size_t reach = std::max(at1_, at2_) + kGroup + 1;  // bytes a group reads from its start
    while (i + kGroup <= startsEnd && i + reach <= hay.size()) {
        Bytes16 lanes = Splat(0);  // line feeds per lane, up to 63 groups
        std::size_t groups = 0;
        bool stopped = false;
        for (; groups < 63 && i + kGroup <= startsEnd && i + reach <= hay.size(); ++groups, i += kGroup) {
            Bytes16 hits = Splat(0), crs = Splat(0), lfs = Splat(0);
            for (std::size_t b = 0; b < kGroup; b += 16) {
                const Bytes16 here = Load(s + i + b);
                hits |= reinterpret_cast<Bytes16>((Load(s + i + b + at1_) | case1) == byte1) &
                        reinterpret_cast<Bytes16>((Load(s + i + b + at2_) | case2) == byte2);
                crs |= reinterpret_cast<Bytes16>(here == cr);
                lfs -= reinterpret_cast<Bytes16>(here == lf);
            }
            if (Any(hits | crs)) {
                stopped = true;
                break;
            }
            lanes += lfs;
        }
        for (int k = 0; k < 16; ++k) ends += lanes[k];
        if (!stopped) continue;
        // A group with a likely start or a CR, a block at a time: a block with neither counts
        // its line feeds at once, the others' starts are tried one by one.
        for (std::size_t b = 0; b < kGroup; b += 16) {
            const Bytes16 here = Load(s + i);
            const Bytes16 hits = reinterpret_cast<Bytes16>((Load(s + i + at1_) | case1) == byte1) &
                                 reinterpret_cast<Bytes16>((Load(s + i + at2_) | case2) == byte2);
            if (!Any(reinterpret_cast<Bytes16>(here == cr))) {
                const std::uint32_t lfs = Lanes(reinterpret_cast<Bytes16>(here == lf));
                for (std::uint32_t tried = Lanes(hits); tried; tried &= tried - 1) {
                    const int k = __builtin_ctz(tried);
                    if (!MatchesAt(s + i + k)) continue;
                    ends += Ones(lfs & ((1u << k) - 1));
                    return i + static_cast<std::size_t>(k);
                }
                ends += Ones(lfs);
                i += 16;
                continue;
            }
            for (std::size_t k = 0; k < 16; ++k, ++i) {
                if (hits[k] && MatchesAt(s + i)) return i;
                ends += s[i] == '\n' || (s[i] == '\r' && s[i + 1] != '\n');
            }
        }
    }
    for (; i < startsEnd; ++i) {
        if (MatchesAt(s + i)) return i;
        ends += CountLineEnds(s + i, 1, i + 1 < hay.size());
    }
    return std::string_view::npos;
}

}  // namespace platform

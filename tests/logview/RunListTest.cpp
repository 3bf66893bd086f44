#include <gtest/gtest.h>

#include "logview/RunList.h"

namespace {

std::vector<std::pair<std::uint64_t, std::uint64_t>> All(const RunList& list) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> runs;
    for (std::size_t k = 0; k < list.size(); ++k) runs.emplace_back(list.At(k).firstByte, list.At(k).lineCount);
    return runs;
}

}  // namespace

// Runs come back as they went in, however far apart and however long, across chunks; a copy
// grows and shrinks without touching the list it was made from.
TEST(RunList, KeepsEveryRunExactlyAndCopiesShareWithoutChange) {
    constexpr std::uint64_t k4G = 1ull << 32;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> runs;
    std::uint64_t at = 10;
    for (int i = 0; i < 200'000; ++i) {
        std::uint64_t lines = 1 + static_cast<std::uint64_t>(i % 7);
        if (i == 70'000) lines = k4G + 5;                  // a run of more than 4 G lines
        if (i == 70'001 || i == 150'000) at += 3 * k4G;    // runs past 4 GiB from their chunk's start
        runs.emplace_back(at, lines);
        at += lines * 40;
    }
    RunList list;
    for (const auto& [first, lines] : runs) list.Append({first, lines});
    list.Seal();
    ASSERT_EQ(All(list), runs);

    RunList copy(list);
    for (int i = 0; i < 70'000; ++i) copy.Pop();  // back across the chunks' borders
    copy.Append({at, 1});
    copy.Append({at + 100, 2});
    auto expected = runs;
    expected.resize(runs.size() - 70'000);
    expected.emplace_back(at, 1);
    expected.emplace_back(at + 100, 2);
    EXPECT_EQ(All(copy), expected);
    EXPECT_EQ(All(list), runs) << "the list copied from is unchanged";
    EXPECT_LT(list.Bytes(), runs.size() * 9) << "about 8 bytes a run";
}

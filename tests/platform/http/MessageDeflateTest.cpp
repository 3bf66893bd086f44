#include "platform/http/MessageDeflate.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "platform/testing/Inflate.h"

using platform::http::DeflateMessage;
using platform::http::kDeflateThreshold;
using platform::testing::Inflate;

namespace {
std::string Rows(std::size_t bytes) {
    std::string rows;
    for (int i = 0; rows.size() < bytes; ++i)
        rows += "[\"08:" + std::to_string(10 + i % 50) + ":00\",\"" + std::to_string(i) + "\",\"12.5\",\"Brix\"],";
    return rows.substr(0, bytes);
}
std::string Noise(std::size_t bytes) {
    std::mt19937 random(7);
    std::string noise(bytes, '\0');
    for (auto& c : noise) c = static_cast<char>(random());
    return noise;
}
}  // namespace

// Each message inflates alone to exactly what was sent; what would not gain goes as it is.
TEST(MessageDeflate, EachMessageInflatesOnItsOwnOrIsLeftAlone) {
    const struct {
        std::string message;
        bool packed;
    } cases[] = {
        {"", false},
        {Rows(kDeflateThreshold - 1), false},  // too short to be worth a binary message
        {Rows(kDeflateThreshold), true},
        {Rows(3 << 20), true},  // longer than any one pass through the compressor's buffers
        {Noise(100000), false},  // would grow
    };
    for (const auto& c : cases) {
        const auto packed = DeflateMessage(c.message);
        ASSERT_EQ(packed.has_value(), c.packed) << c.message.size();
        if (!packed) continue;
        EXPECT_LT(packed->size() * (c.message.size() > 10000 ? 4 : 1), c.message.size()) << c.message.size();
        EXPECT_EQ(Inflate(*packed), c.message);
    }
    // No state carries over from one message to the next, on one thread or another.
    const auto first = DeflateMessage(Rows(5000));
    EXPECT_EQ(DeflateMessage(Rows(5000)), first);
    std::optional<std::string> elsewhere;
    std::thread([&] { elsewhere = DeflateMessage(Rows(5000)); }).join();
    EXPECT_EQ(elsewhere, first);
}

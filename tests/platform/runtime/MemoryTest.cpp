#include <gtest/gtest.h>

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/runtime/Memory.h"

// Tuned, the allocator takes large blocks from the system and gives them back when freed, even
// after a larger block came and went (left alone, glibc would raise its threshold past it and
// keep such blocks in the heap, where they are not given back).
TEST(Memory, TunedLargeBlocksComeFromAndGoBackToTheSystem) {
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "glibc's own allocator only";
#else
    platform::TuneMemoryForServer();
    // Through volatile pointers, so that the compiler cannot drop the pairs.
    void* volatile large = std::malloc(4 << 20);
    std::free(large);
    const auto before = mallinfo2().hblkhd;
    void* volatile block = std::malloc(200 << 10);
    EXPECT_GE(mallinfo2().hblkhd, before + (200 << 10)) << "a 200 KiB block from the heap";
    std::free(block);
    EXPECT_EQ(mallinfo2().hblkhd, before);
#endif
}

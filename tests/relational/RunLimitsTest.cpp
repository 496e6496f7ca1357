// The memory a run of the learner or the recogniser is bounded by: what it holds in RAM, not
// the address space it reserves.
#include "tools/common/RunLimits.h"

#include <cstring>
#include <gtest/gtest.h>
#include <sys/mman.h>

namespace {

TEST(RunLimits, TheMemoryLimitCountsWhatTheRunHoldsNotWhatItReserves)
{
    constexpr long long kMegabyte = 1 << 20;
    const long long before = RunLimits::ResidentBytes();
    ASSERT_GT(before, 0);
    const size_t reserved = size_t(512) * kMegabyte;
    void* space = mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(space, MAP_FAILED);
    EXPECT_LT(RunLimits::ResidentBytes() - before, 16 * kMegabyte);
    std::memset(space, 1, size_t(64) * kMegabyte);
    EXPECT_GE(RunLimits::ResidentBytes() - before, 64 * kMegabyte - kMegabyte / 2);
    munmap(space, reserved);
}

}  // namespace

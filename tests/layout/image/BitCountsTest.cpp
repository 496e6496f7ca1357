// Black pixels counted eight bytes at a time must be the 0 bits counted one by one, for
// every length and offset of the bytes; the 1 bits of a word as the standard library counts them,
// and its bytes' sum as they add one by one.
#include "layout/image/BitCounts.h"

#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <vector>

TEST(BitCounts, WordsCountAsTheBitsOneByOne)
{
    std::mt19937 random(9);
    std::vector<std::uint8_t> bytes(64);
    for (int trial = 0; trial < 200; ++trial) {
        for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random() % 4 == 0 ? 0xFF : random());
        const std::size_t from = random() % 8;
        const std::size_t count = random() % (bytes.size() - from + 1);
        std::uint32_t expected = 0;
        for (std::size_t i = from; i < from + count; ++i)
            for (int bit = 0; bit < 8; ++bit) expected += ((bytes[i] >> bit) & 1) == 0;
        EXPECT_EQ(CountBlackPixels(bytes.data() + from, count), expected) << from << " + " << count;
    }
    const std::vector<std::uint8_t> black(24, 0x00);
    EXPECT_EQ(CountBlackPixels(black.data(), black.size()), 24u * 8);
}

TEST(BitCounts, OnesOfAWordAsTheStandardCountsThem)
{
    std::mt19937_64 random(11);
    std::vector<std::uint64_t> words{0, ~std::uint64_t{0}, 1, std::uint64_t{1} << 63, 0x8000000000000001ULL};
    for (int trial = 0; trial < 500; ++trial) words.push_back(random() & random());
    for (const std::uint64_t word : words) EXPECT_EQ(CountOnes(word), std::popcount(word)) << std::hex << word;
}

TEST(BitCounts, BytesOfAWordSumAsAddedOneByOne)
{
    std::mt19937_64 random(13);
    std::vector<std::uint64_t> words{0, ~std::uint64_t{0}, 0xFF, 0xFF00000000000000ULL};
    for (int trial = 0; trial < 500; ++trial) words.push_back(random());
    for (const std::uint64_t word : words) {
        int expected = 0;
        for (int byte = 0; byte < 8; ++byte) expected += static_cast<int>((word >> (8 * byte)) & 0xFF);
        EXPECT_EQ(SumOfBytes(word), expected) << std::hex << word;
    }
}

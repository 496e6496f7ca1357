// Black pixels of one-bit bitmaps, where bit 0 is black ink: per byte through a table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

// Number of 0 bits of each byte value.
inline constexpr std::array<std::uint8_t, 256> kBlackPixelsOfByte = [] {
    std::array<std::uint8_t, 256> table{};
    for (int value = 0; value < 256; ++value) {
        int ones = 0;
        for (int bit = 0; bit < 8; ++bit) ones += (value >> bit) & 1;
        table[value] = static_cast<std::uint8_t>(8 - ones);
    }
    return table;
}();

// The 1 bits of a word, counted by halving sums within it: inline on any processor, where
// std::popcount calls a library routine unless the build targets one with the instruction.
inline int CountOnes(std::uint64_t word)
{
    word = word - ((word >> 1) & 0x5555555555555555ULL);
    word = (word & 0x3333333333333333ULL) + ((word >> 2) & 0x3333333333333333ULL);
    word = (word + (word >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<int>((word * 0x0101010101010101ULL) >> 56);
}

// The sum of a word's eight bytes, each up to 255: pairs of bytes add into four 16-bit lanes,
// which sum in the top one when multiplied by ones, in any byte order.
inline int SumOfBytes(std::uint64_t bytes)
{
    constexpr std::uint64_t kLowBytes = 0x00FF00FF00FF00FFULL;
    const std::uint64_t pairs = (bytes & kLowBytes) + ((bytes >> 8) & kLowBytes);
    return static_cast<int>((pairs * 0x0001000100010001ULL) >> 48);
}

// Eight bytes at a time.
inline std::uint32_t CountBlackPixels(const std::uint8_t* bytes, std::size_t count)
{
    std::uint32_t black = 0;
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        std::uint64_t white = 0;
        std::memcpy(&white, bytes + i, 8);
        black += 64 - static_cast<std::uint32_t>(CountOnes(white));
    }
    for (; i < count; ++i) black += kBlackPixelsOfByte[bytes[i]];
    return black;
}

#if defined(__x86_64__) && defined(__GNUC__)
// The 1 bits of each of 32 bytes, for a processor with AVX2: each half byte looked up in a
// table of sixteen.
__attribute__((target("avx2"))) inline __m256i OnesOfBytes(__m256i bytes)
{
    const __m256i onesOfHalfByte = _mm256_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4, 0, 1, 1, 2, 1, 2, 2,
                                                    3, 1, 2, 2, 3, 2, 3, 3, 4);
    const __m256i lowHalves = _mm256_set1_epi8(0x0F);
    const __m256i low = _mm256_and_si256(bytes, lowHalves);
    const __m256i high = _mm256_and_si256(_mm256_srli_epi16(bytes, 4), lowHalves);
    return _mm256_add_epi8(_mm256_shuffle_epi8(onesOfHalfByte, low), _mm256_shuffle_epi8(onesOfHalfByte, high));
}
#endif

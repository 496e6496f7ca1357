// Black pixels of one-bit bitmaps, where bit 0 is black ink: per byte through a table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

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

inline std::uint32_t CountBlackPixels(const std::uint8_t* bytes, std::size_t count)
{
    std::uint32_t black = 0;
    for (std::size_t i = 0; i < count; ++i) black += kBlackPixelsOfByte[bytes[i]];
    return black;
}

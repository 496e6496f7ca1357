#include "layout/PixelPlane.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace {

// The eight pixels of each byte value, most significant bit first, 1 for black.
constexpr std::array<std::array<std::uint8_t, 8>, 256> kSpread = [] {
    std::array<std::array<std::uint8_t, 8>, 256> table{};
    for (int value = 0; value < 256; ++value)
        for (int i = 0; i < 8; ++i) table[value][i] = ((value >> (7 - i)) & 1) ? 0 : 1;
    return table;
}();

}  // namespace

PixelPlane::PixelPlane(int rows, int cols)
    : m_rows(std::max(rows, 0)),
      m_cols(std::max(cols, 0)),
      m_pixels(static_cast<std::size_t>(m_rows) * static_cast<std::size_t>(m_cols), 0)
{
}

PixelPlane PixelPlane::FromBitmap(const std::uint8_t* bits, int rows, int cols, int bytesPerRow)
{
    PixelPlane plane(rows, std::min(cols, 8 * std::max(bytesPerRow, 0)));
    const int whole = plane.m_cols / 8;
    const int rest = plane.m_cols % 8;
    for (int y = 0; y < plane.m_rows; ++y) {
        const std::uint8_t* source = bits + static_cast<std::size_t>(y) * bytesPerRow;
        std::uint8_t* target = plane.Row(y);
        for (int i = 0; i < whole; ++i) std::memcpy(target + 8 * i, kSpread[source[i]].data(), 8);
        if (rest > 0) std::memcpy(target + 8 * whole, kSpread[source[whole]].data(), rest);
    }
    return plane;
}

void PixelPlane::Fill(int y, int from, int to, bool black)
{
    if (to > from) std::memset(Row(y) + from, black ? 1 : 0, static_cast<std::size_t>(to - from));
}

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;

// The first pixel of row[from, to) whose byte, xor `flip`, is not 0. Pixels are the bytes
// 0 and 1, so flipping by ones finds white and not flipping finds black; eight at a time
// where the bytes of a word lie in memory order.
int FindFlipped(const std::uint8_t* row, int from, int to, std::uint64_t flip)
{
    int x = from;
    if constexpr (std::endian::native == std::endian::little) {
        for (; x + 8 <= to; x += 8) {
            std::uint64_t pixels = 0;
            std::memcpy(&pixels, row + x, 8);
            pixels ^= flip;
            if (pixels) return x + std::countr_zero(pixels) / 8;
        }
    }
    const auto flipByte = static_cast<std::uint8_t>(flip);
    for (; x < to; ++x)
        if (row[x] ^ flipByte) return x;
    return to;
}

}  // namespace

int PixelPlane::FindBlack(int y, int from, int to) const
{
    if (from >= to) return to;
    return FindFlipped(Row(y), from, to, 0);
}

int PixelPlane::FindWhite(int y, int from, int to) const
{
    if (from >= to) return to;
    return FindFlipped(Row(y), from, to, kOnes);
}

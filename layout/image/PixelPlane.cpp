#include "layout/image/PixelPlane.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The eight pixels of each byte value, most significant bit first, 1 for black.
constexpr std::array<std::array<std::uint8_t, 8>, 256> kSpread = [] {
    std::array<std::array<std::uint8_t, 8>, 256> table{};
    for (int value = 0; value < 256; ++value)
        for (int i = 0; i < 8; ++i) table[value][i] = ((value >> (7 - i)) & 1) ? 0 : 1;
    return table;
}();

// The eight pixels of each byte value, least significant bit first, 1 for black.
constexpr std::array<std::array<std::uint8_t, 8>, 256> kSpreadLowFirst = [] {
    std::array<std::array<std::uint8_t, 8>, 256> table{};
    for (int value = 0; value < 256; ++value)
        for (int i = 0; i < 8; ++i) table[value][i] = (value >> i) & 1;
    return table;
}();

}  // namespace

PixelPlane::PixelPlane(int rows, int cols, Unwritten)
    : m_rows(std::max(rows, 0)),
      m_cols(std::max(cols, 0)),
      m_pixels(static_cast<std::size_t>(m_rows) * static_cast<std::size_t>(m_cols))
{
}

PixelPlane::PixelPlane(int rows, int cols) : PixelPlane(rows, cols, Unwritten{})
{
    if (!m_pixels.empty()) std::memset(m_pixels.data(), 0, m_pixels.size());
}

PixelPlane::PixelPlane(const PixelPlane& other) : PixelPlane(other.m_rows, other.m_cols, Unwritten{})
{
    if (!m_pixels.empty()) std::memcpy(m_pixels.data(), other.m_pixels.data(), m_pixels.size());
}

PixelPlane& PixelPlane::operator=(const PixelPlane& other)
{
    if (this != &other) {
        m_rows = other.m_rows;
        m_cols = other.m_cols;
        m_pixels.resize(other.m_pixels.size());
        if (!m_pixels.empty()) std::memcpy(m_pixels.data(), other.m_pixels.data(), m_pixels.size());
    }
    return *this;
}

PixelPlane PixelPlane::FromBitmap(const std::uint8_t* bits, int rows, int cols, int bytesPerRow)
{
    PixelPlane plane(rows, std::min(cols, 8 * std::max(bytesPerRow, 0)), Unwritten{});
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

PixelPlane PixelPlane::FromPackedWords(int rows, int cols, const std::vector<std::uint64_t>& packed)
{
    PixelPlane plane(rows, cols, Unwritten{});
    plane.SetPackedWords(packed);
    return plane;
}

void PixelPlane::Fill(int y, int from, int to, bool black)
{
    if (to > from) std::memset(Row(y) + from, black ? 1 : 0, static_cast<std::size_t>(to - from));
}

void PixelPlane::Whiten(const Rect& r)
{
    const int from = std::max(r.left, 0);
    const int to = std::min(r.right, m_cols);
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, m_rows); ++y) Fill(y, from, to, false);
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

int PixelPlane::CountBlack(int y, int from, int to) const
{
    // The bytes of a word sum in its top byte when multiplied by ones, in any byte order.
    const std::uint8_t* row = Row(y);
    int black = 0;
    int x = from;
    for (; x + 8 <= to; x += 8) {
        std::uint64_t pixels = 0;
        std::memcpy(&pixels, row + x, 8);
        black += static_cast<int>((pixels * kOnes) >> 56);
    }
    for (; x < to; ++x) black += row[x];
    return black;
}

std::vector<int> PixelPlane::ColumnCounts(int rowFrom, int rowTo, int colFrom, int colTo) const
{
    // Eight columns at a time, one in each byte of a word: a byte holds the counts of 255
    // rows before they are added out.
    constexpr int kRowsPerByte = 255;
    const int width = std::max(colTo - colFrom, 0);
    const int words = width / 8;
    std::vector<int> counts(static_cast<std::size_t>(width), 0);
    std::vector<std::uint64_t> lanes(static_cast<std::size_t>(words), 0);
    const auto addOut = [&] {
        for (int w = 0; w < words; ++w) {
            std::uint8_t bytes[8];
            std::memcpy(bytes, &lanes[w], 8);
            for (int i = 0; i < 8; ++i) counts[8 * w + i] += bytes[i];
            lanes[w] = 0;
        }
    };
    int pending = 0;
    for (int y = rowFrom; y < rowTo; ++y) {
        const std::uint8_t* row = Row(y) + colFrom;
        for (int w = 0; w < words; ++w) {
            std::uint64_t pixels = 0;
            std::memcpy(&pixels, row + 8 * w, 8);
            lanes[w] += pixels;
        }
        for (int x = 8 * words; x < width; ++x) counts[x] += row[x];
        if (++pending == kRowsPerByte) {
            addOut();
            pending = 0;
        }
    }
    addOut();
    return counts;
}

std::uint8_t PixelPlane::PackedByte(int y, int x) const
{
    const std::uint8_t* pixels = Row(y) + x;
    std::uint8_t black = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // Multiplied so, the first byte's bit lands on bit 63, the second's on bit 62, ...
        std::uint64_t word = 0;
        std::memcpy(&word, pixels, 8);
        black = static_cast<std::uint8_t>((word * 0x8040201008040201ULL) >> 56);
    } else {
        for (int i = 0; i < 8; ++i) black = static_cast<std::uint8_t>(black << 1 | pixels[i]);
    }
    return static_cast<std::uint8_t>(~black);
}

std::vector<std::uint64_t> PixelPlane::PackedWords() const
{
    const int words = WordsPerRow();
    std::vector<std::uint64_t> packed(static_cast<std::size_t>(m_rows) * static_cast<std::size_t>(words), 0);
    for (int y = 0; y < m_rows; ++y) {
        const std::uint8_t* row = Row(y);
        std::uint64_t* target = packed.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(words);
        int x = 0;
#if defined(__SSE2__)
        // Sixteen pixels at a time: shifted up by 7, each pixel's 1 is the top bit of its byte,
        // and the bytes' top bits gather into sixteen bits, the first lowest.
        for (; x + 16 <= m_cols; x += 16) {
            const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
            const auto sixteen = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_slli_epi16(pixels, 7)));
            target[x / 64] |= static_cast<std::uint64_t>(sixteen) << (x % 64);
        }
#endif
        if constexpr (std::endian::native == std::endian::little) {
            // Multiplied so, eight pixels (bytes 0 and 1) land on the top byte, the first lowest.
            for (; x + 8 <= m_cols; x += 8) {
                std::uint64_t eight = 0;
                std::memcpy(&eight, row + x, 8);
                target[x / 64] |= ((eight * 0x0102040810204080ULL) >> 56) << (x % 64);
            }
        }
        for (; x < m_cols; ++x)
            if (row[x]) target[x / 64] |= std::uint64_t{1} << (x % 64);
    }
    return packed;
}

void PixelPlane::SetPackedWords(const std::vector<std::uint64_t>& packed)
{
    const int words = WordsPerRow();
    for (int y = 0; y < m_rows; ++y) {
        const std::uint64_t* source = packed.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(words);
        std::uint8_t* row = Row(y);
        for (int x = 0; x < m_cols; x += 8) {
            const auto byte = static_cast<std::uint8_t>(source[x / 64] >> (x % 64));
            std::memcpy(row + x, kSpreadLowFirst[byte].data(), static_cast<std::size_t>(std::min(8, m_cols - x)));
        }
    }
}

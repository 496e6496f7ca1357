#include "layout/image/ReducedBitmap.h"

#include "layout/image/BitCounts.h"
#include "layout/image/PackedPlane.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace {

// The reduced byte of a group of four source bytes: byte k gives bits 7 - 2k and 6 - 2k,
// its source pixels 3 and 7 (bits 4 and 0). Shifts rather than tables, so that the loop
// over a row's groups is taken several groups a step.
inline std::uint8_t SampledPixels(unsigned b0, unsigned b1, unsigned b2, unsigned b3)
{
    return static_cast<std::uint8_t>(((b0 & 0x10u) << 3) | ((b0 & 1u) << 6) | ((b1 & 0x10u) << 1) | ((b1 & 1u) << 4) |
                                     ((b2 & 0x10u) >> 1) | ((b2 & 1u) << 2) | ((b3 & 0x10u) >> 3) | (b3 & 1u));
}

// 1 where all four pixels of a half byte are paper (bit 1): the high half of `b`, and its low.
inline unsigned HighHalfWhite(unsigned b)
{
    return ((b & 0xF0u) + 0x10u) >> 8;
}
inline unsigned LowHalfWhite(unsigned b)
{
    return ((b & 0x0Fu) + 1u) >> 4;
}

// The same places for the halves of the four bytes, each black when any of its four
// pixels is.
inline std::uint8_t WhiteHalves(unsigned b0, unsigned b1, unsigned b2, unsigned b3)
{
    return static_cast<std::uint8_t>((HighHalfWhite(b0) << 7) | (LowHalfWhite(b0) << 6) | (HighHalfWhite(b1) << 5) |
                                     (LowHalfWhite(b1) << 4) | (HighHalfWhite(b2) << 3) | (LowHalfWhite(b2) << 2) |
                                     (HighHalfWhite(b3) << 1) | LowHalfWhite(b3));
}

// The reduced bytes of `groups` whole groups of four rows: the sampled pixels of the first
// row, its halves with any ink, and the cells' halves with any ink. Black is 0: a pixel of a
// cell's four rows is white only where it is white in all of them. The rows and the planes
// never overlap.
void ReduceGroups(const std::uint8_t* __restrict first, const std::uint8_t* __restrict second,
                  const std::uint8_t* __restrict third, const std::uint8_t* __restrict fourth, int groups,
                  std::uint8_t* __restrict sampled, std::uint8_t* __restrict anyInk,
                  std::uint8_t* __restrict anyInkCell)
{
    for (int i = 0; i < groups; ++i) {
        const std::uint8_t* g = first + 4 * i;
        const std::uint8_t* g2 = second + 4 * i;
        const std::uint8_t* g3 = third + 4 * i;
        const std::uint8_t* g4 = fourth + 4 * i;
        sampled[i] = SampledPixels(g[0], g[1], g[2], g[3]);
        anyInk[i] = WhiteHalves(g[0], g[1], g[2], g[3]);
        anyInkCell[i] = WhiteHalves(g[0] & g2[0] & g3[0] & g4[0], g[1] & g2[1] & g3[1] & g4[1],
                                    g[2] & g2[2] & g3[2] & g4[2], g[3] & g2[3] & g3[3] & g4[3]);
    }
}

}  // namespace

CReducedBitmap::CReducedBitmap(const std::uint8_t* sourceBits, int sourceRows, int sourceWidth,
                               int sourceUsedBytesPerRow, int sourceBytesPerRow, int factor)
    : m_factor(factor)
{
    if (factor != kReductionFactor) throw std::invalid_argument("the reduced bitmap only reduces by 4");
    sourceRows = std::max(sourceRows, 0);
    sourceBytesPerRow = std::max(sourceBytesPerRow, 0);
    m_rows = sourceRows / kReductionFactor;
    m_bytesPerRow = (sourceBytesPerRow + 3) / kReductionFactor;
    m_usedBytesPerRow = std::min(std::max(sourceUsedBytesPerRow, 0) / kReductionFactor, m_bytesPerRow);
    // A width beyond the rows' bytes would make passes read the next row.
    m_cols = std::min(std::max(sourceWidth, 0) / kReductionFactor, 8 * m_bytesPerRow);
    m_bits.assign(static_cast<std::size_t>(m_rows) * static_cast<std::size_t>(m_bytesPerRow), 0);
    m_anyInkBits.assign(m_bits.size(), 0);
    m_anyInkCellBits.assign(m_bits.size(), 0);
    // Groups of four source bytes wholly inside a source row; a group the row's end cuts
    // reads its missing bytes as paper in the cell plane.
    const int wholeGroups = std::min(m_usedBytesPerRow, sourceBytesPerRow / kReductionFactor);

    for (int y = 0; y < m_rows; ++y) {
        const std::uint8_t* source = sourceBits + static_cast<std::size_t>(kReductionFactor * y) * sourceBytesPerRow;
        const std::uint8_t* second = source + sourceBytesPerRow;
        const std::uint8_t* third = second + sourceBytesPerRow;
        const std::uint8_t* fourth = third + sourceBytesPerRow;
        const std::size_t start = static_cast<std::size_t>(y) * m_bytesPerRow;
        std::uint8_t* target = m_bits.data() + start;
        std::uint8_t* anyInk = m_anyInkBits.data() + start;
        std::uint8_t* anyInkCell = m_anyInkCellBits.data() + start;
        ReduceGroups(source, second, third, fourth, wholeGroups, target, anyInk, anyInkCell);
        for (int i = wholeGroups; i < m_usedBytesPerRow; ++i) {
            const std::uint8_t* group = source + 4 * i;
            target[i] = SampledPixels(group[0], group[1], group[2], group[3]);
            anyInk[i] = WhiteHalves(group[0], group[1], group[2], group[3]);
            // A group the row's end cuts reads its missing bytes as paper.
            std::uint8_t cell[4] = {0xFF, 0xFF, 0xFF, 0xFF};
            for (int k = 0; 4 * i + k < sourceBytesPerRow && k < 4; ++k)
                cell[k] = group[k] & second[4 * i + k] & third[4 * i + k] & fourth[4 * i + k];
            anyInkCell[i] = WhiteHalves(cell[0], cell[1], cell[2], cell[3]);
        }
        const auto rest = static_cast<std::size_t>(m_bytesPerRow - m_usedBytesPerRow);
        std::memset(target + m_usedBytesPerRow, 0xFF, rest);
        std::memset(anyInk + m_usedBytesPerRow, 0xFF, rest);
        std::memset(anyInkCell + m_usedBytesPerRow, 0xFF, rest);
    }
}

PixelPlane CReducedBitmap::ToPlane() const
{
    return PixelPlane::FromBitmap(m_bits.data(), m_rows, m_cols, m_bytesPerRow);
}

PixelPlane CReducedBitmap::AnyInkPlane() const
{
    return PixelPlane::FromBitmap(m_anyInkBits.data(), m_rows, m_cols, m_bytesPerRow);
}

PixelPlane CReducedBitmap::AnyInkCellPlane() const
{
    return PixelPlane::FromBitmap(m_anyInkCellBits.data(), m_rows, m_cols, m_bytesPerRow);
}

void CReducedBitmap::SetPixels(const PixelPlane& plane)
{
    if (plane.Rows() != m_rows || plane.Cols() != m_cols)
        throw std::invalid_argument("the plane is not the page's size");
    for (int y = 0; y < m_rows; ++y) {
        const std::uint8_t* source = plane.Row(y);
        const std::size_t start = static_cast<std::size_t>(y) * m_bytesPerRow;
        std::uint8_t* target = m_bits.data() + start;
        std::uint8_t* anyInk = m_anyInkBits.data() + start;
        std::uint8_t* anyInkCell = m_anyInkCellBits.data() + start;
        const int whole = m_cols / 8;
        const int rest = m_cols - 8 * whole;
        for (int i = 0; i < whole + (rest > 0 ? 1 : 0); ++i) {
            std::uint8_t byte = target[i];
            if (i < whole) {
                byte = plane.PackedByte(y, 8 * i);
            } else {
                // The pixels of the byte beyond the last column keep their bits.
                for (int k = 0; k < rest; ++k) {
                    const auto bit = static_cast<std::uint8_t>(0x80 >> k);
                    byte = source[8 * whole + k] ? static_cast<std::uint8_t>(byte & ~bit)
                                                 : static_cast<std::uint8_t>(byte | bit);
                }
            }
            // Ink taken for paper here is paper for every pixel it stood for.
            anyInk[i] |= static_cast<std::uint8_t>(~target[i] & byte);
            anyInkCell[i] |= static_cast<std::uint8_t>(~target[i] & byte);
            target[i] = byte;
        }
    }
}

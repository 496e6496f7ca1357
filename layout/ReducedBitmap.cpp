#include "layout/ReducedBitmap.h"

#include "layout/BitCounts.h"
#include "layout/BlockSeparation.h"
#include "layout/GutterChannels.h"
#include "layout/PackedPlane.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace {

// Table k maps source byte k of a group of four to reduced bits 7 - 2k and 6 - 2k, taking
// source pixels 3 and 7 of the byte (bits 4 and 0).
constexpr std::array<std::array<std::uint8_t, 256>, 4> kReductionTables = [] {
    std::array<std::array<std::uint8_t, 256>, 4> tables{};
    for (int k = 0; k < 4; ++k)
        for (int value = 0; value < 256; ++value) {
            const int high = (value >> 4) & 1;
            const int low = value & 1;
            tables[k][value] = static_cast<std::uint8_t>((high << (7 - 2 * k)) | (low << (6 - 2 * k)));
        }
    return tables;
}();

// Table k maps source byte k of a group of four to reduced bits 7 - 2k and 6 - 2k, each
// black when any of the four pixels of its half of the byte is.
constexpr std::array<std::array<std::uint8_t, 256>, 4> kAnyInkTables = [] {
    std::array<std::array<std::uint8_t, 256>, 4> tables{};
    for (int k = 0; k < 4; ++k)
        for (int value = 0; value < 256; ++value) {
            const int high = (value >> 4) == 0xF ? 1 : 0;
            const int low = (value & 0xF) == 0xF ? 1 : 0;
            tables[k][value] = static_cast<std::uint8_t>((high << (7 - 2 * k)) | (low << (6 - 2 * k)));
        }
    return tables;
}();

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
        for (int i = 0; i < m_usedBytesPerRow; ++i) {
            const std::uint8_t* group = source + 4 * i;
            target[i] = kReductionTables[0][group[0]] | kReductionTables[1][group[1]] | kReductionTables[2][group[2]] |
                        kReductionTables[3][group[3]];
            anyInk[i] = kAnyInkTables[0][group[0]] | kAnyInkTables[1][group[1]] | kAnyInkTables[2][group[2]] |
                        kAnyInkTables[3][group[3]];
            // Black is 0: a pixel of the cell's four rows is white only where it is white in
            // all of them.
            std::uint8_t cell[4] = {0xFF, 0xFF, 0xFF, 0xFF};
            if (i < wholeGroups) {
                std::uint32_t rows[4];
                std::memcpy(&rows[0], group, 4);
                std::memcpy(&rows[1], second + 4 * i, 4);
                std::memcpy(&rows[2], third + 4 * i, 4);
                std::memcpy(&rows[3], fourth + 4 * i, 4);
                const std::uint32_t white = rows[0] & rows[1] & rows[2] & rows[3];
                std::memcpy(cell, &white, 4);
            } else {
                for (int k = 0; 4 * i + k < sourceBytesPerRow && k < 4; ++k)
                    cell[k] = group[k] & second[4 * i + k] & third[4 * i + k] & fourth[4 * i + k];
            }
            anyInkCell[i] = kAnyInkTables[0][cell[0]] | kAnyInkTables[1][cell[1]] | kAnyInkTables[2][cell[2]] |
                            kAnyInkTables[3][cell[3]];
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

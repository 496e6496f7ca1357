// A one-bit bitmap spread to one byte per pixel (1 black, 0 white), rows of exactly `cols`
// pixels: the form segmentation smooths and consumes, so no pass ever touches the padding
// of a packed row or the row after it.
#pragma once

#include "platform/Rect.h"

#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

class PixelPlane {
public:
    PixelPlane() = default;
    // An all-white plane.
    PixelPlane(int rows, int cols);
    PixelPlane(const PixelPlane& other);
    PixelPlane& operator=(const PixelPlane& other);
    PixelPlane(PixelPlane&&) noexcept = default;
    PixelPlane& operator=(PixelPlane&&) noexcept = default;
    // Pixels 0..cols-1 of each packed row (MSB first, bit 0 = black). `bits` holds
    // rows * bytesPerRow bytes and cols is at most 8 * bytesPerRow.
    static PixelPlane FromBitmap(const std::uint8_t* bits, int rows, int cols, int bytesPerRow);
    // The pixels of words laid out as PackedWords gives them.
    static PixelPlane FromPackedWords(int rows, int cols, const std::vector<std::uint64_t>& packed);

    int Rows() const { return m_rows; }
    int Cols() const { return m_cols; }

    bool IsBlack(int x, int y) const { return m_pixels[Index(x, y)] != 0; }
    void Set(int x, int y, bool black) { m_pixels[Index(x, y)] = black ? 1 : 0; }
    std::uint8_t* Row(int y) { return m_pixels.data() + Index(0, y); }
    const std::uint8_t* Row(int y) const { return m_pixels.data() + Index(0, y); }

    // Paints pixels [from, to) of row y.
    void Fill(int y, int from, int to, bool black);
    // Makes the pixels of `r` (right and bottom exclusive) that lie on the plane white.
    void Whiten(const Rect& r);
    // First black (white) pixel of row y in [from, to), or `to` when there is none.
    int FindBlack(int y, int from, int to) const;
    int FindWhite(int y, int from, int to) const;
    // Black pixels of row y in [from, to).
    int CountBlack(int y, int from, int to) const;
    // Black pixels of each column of [colFrom, colTo) over rows [rowFrom, rowTo), the first
    // column first.
    std::vector<int> ColumnCounts(int rowFrom, int rowTo, int colFrom, int colTo) const;
    // The eight pixels from x of row y (x + 8 <= Cols()) as a packed byte, MSB first, bit
    // 0 = black.
    std::uint8_t PackedByte(int y, int x) const;
    // The rows as words of 64 pixels, WordsPerRow() a row: pixel x of a row is bit x % 64 of
    // its word x / 64, 1 for black; the bits past the last column are 0.
    int WordsPerRow() const { return (m_cols + 63) / 64; }
    std::vector<std::uint64_t> PackedWords() const;
    // Takes every pixel from words laid out as PackedWords gives them.
    void SetPackedWords(const std::vector<std::uint64_t>& packed);

    friend bool operator==(const PixelPlane&, const PixelPlane&) = default;

private:
    // Storage whose bytes are left as they come where no value is given, so that a plane
    // about to be written whole is not cleared first.
    template <typename T> struct UnclearedAllocator : std::allocator<T> {
        template <typename U> struct rebind {
            using other = UnclearedAllocator<U>;
        };
        UnclearedAllocator() = default;
        template <typename U> UnclearedAllocator(const UnclearedAllocator<U>&) noexcept {}
        template <typename U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
        template <typename U, typename... Args> void construct(U* p, Args&&... args)
        {
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
        }
    };
    // A plane of the size whose pixels the caller writes, every one, before any is read.
    struct Unwritten {};
    PixelPlane(int rows, int cols, Unwritten);

    std::size_t Index(int x, int y) const
    {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(m_cols) + static_cast<std::size_t>(x);
    }

    int m_rows = 0;
    int m_cols = 0;
    std::vector<std::uint8_t, UnclearedAllocator<std::uint8_t>> m_pixels;
};

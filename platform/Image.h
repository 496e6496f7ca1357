// The imaging layer: a raster of 1, 8 or 24 bits per pixel with a palette and a
// resolution, loaded from and saved to the page-image formats, and the few operations
// the page image needs (threshold to one bit, flip, crop, resample, grey, rotate).
//
// Rows are stored bottom row first (row 0 of the buffer is the bottom of the picture),
// each row padded to a whole number of 32-bit words. Coordinates that operations take
// (Crop, SetPixelIndex, GetPixelIndex) are picture coordinates: y = 0 is the top row.
// Every decoding failure leaves the image empty with a text in GetLastError(); no
// input, however damaged, makes a codec abort the program.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

namespace ImageDetail {
// Buffers come zeroed from calloc and are not written again on creation, so a huge
// picture costs memory only where its rows are really filled.
template <class T> struct ZeroedAllocator {
    using value_type = T;
    ZeroedAllocator() = default;
    template <class U> ZeroedAllocator(const ZeroedAllocator<U>&) {}
    T* allocate(std::size_t n)
    {
        void* p = std::calloc(n ? n : 1, sizeof(T));
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t) { std::free(p); }
    template <class U> void construct(U*) noexcept {}
    template <class U, class... Args> void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    friend bool operator==(const ZeroedAllocator&, const ZeroedAllocator&) { return true; }
};
template <class T> using ZeroedVector = std::vector<T, ZeroedAllocator<T>>;
}  // namespace ImageDetail

enum class ImageFormat {
    Bmp,
    Gif,
    Jpeg,
    Png,
    Ico,
    Tiff,
    Tga,
    Pcx,
    Wbmp,
    Wmf
};

struct PaletteColor {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    friend bool operator==(const PaletteColor&, const PaletteColor&) = default;
};

class Image {
public:
    // Pictures of this many pixels or more in either direction are refused.
    static constexpr int kMaxSide = 32768;

    Image() = default;

    // A new picture; 1- and 8-bit pictures get a black-to-white palette, all pixels 0.
    // Returns false (and stays empty) for a size or depth it cannot hold.
    bool Create(int width, int height, int bpp);
    void Destroy();

    // Decodes a file or bytes in the given format. False on failure, with the reason
    // in GetLastError() and the image empty.
    bool Load(const QString& path, ImageFormat format);
    bool Decode(const QByteArray& bytes, ImageFormat format);

    // Encodes as TIFF (one-bit pictures with CCITT Group 4, others LZW) or JPEG.
    // Other formats are refused. An empty result means failure (see GetLastError()).
    QByteArray Encode(ImageFormat format) const;
    bool Save(const QString& path, ImageFormat format) const;

    bool IsValid() const { return !m_bits.empty(); }
    const QString& GetLastError() const { return m_lastError; }

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetBpp() const { return m_bpp; }
    int GetEffWidth() const { return m_effWidth; }  // bytes per row, a multiple of 4
    int GetXDPI() const { return m_xDpi; }          // 0 when the file gave none
    int GetYDPI() const { return m_yDpi; }
    void SetXDPI(int dpi) { m_xDpi = dpi; }
    void SetYDPI(int dpi) { m_yDpi = dpi; }

    std::uint8_t* GetBits() { return m_bits.empty() ? nullptr : m_bits.data(); }
    const std::uint8_t* GetBits() const { return m_bits.empty() ? nullptr : m_bits.data(); }
    std::size_t GetBufferSize() const { return m_bits.size(); }

    // Bytes of picture row y (0 = top); no bounds check.
    std::uint8_t* GetRow(int pictureY) { return m_bits.data() + std::size_t(m_height - 1 - pictureY) * m_effWidth; }
    const std::uint8_t* GetRow(int pictureY) const
    {
        return m_bits.data() + std::size_t(m_height - 1 - pictureY) * m_effWidth;
    }

    int GetNumColors() const { return static_cast<int>(m_palette.size()); }
    PaletteColor GetPaletteColor(int index) const;        // black when out of range
    void SetPaletteColor(int index, PaletteColor color);  // ignored when out of range

    // Reduces to one bit per pixel by a plain threshold on luminance (no error
    // diffusion), palette entry 0 black and 1 white; row padding becomes white.
    bool ThresholdToOneBit();
    // Turns the rows upside down in place.
    bool Flip();
    // Copies the rectangle [left, right) x [top, bottom), clipped to the picture, into
    // `out` with this picture's depth, palette and resolution. False when nothing is left.
    bool Crop(int left, int top, int right, int bottom, Image& out) const;
    // Palette pictures only; points outside the picture are ignored.
    void SetPixelIndex(int x, int y, int index);
    int GetPixelIndex(int x, int y) const;  // -1 outside the picture or without palette
    // Nearest-pixel resampling to the given size (both at least 1).
    bool Resample(int newWidth, int newHeight);
    // Converts to 8-bit grey (luminance), palette 0 black to 255 white.
    bool GrayScale();
    // Rotates in place by `degrees` about the centre, nearest pixel; positive turns the
    // picture clockwise. The buffer becomes the rotated picture's bounding box, the
    // uncovered corners filled with the palette's lightest colour (white for 24 bits).
    bool Rotate(float degrees);

private:
    bool Fail(const QString& text) const;
    int LightestIndex() const;
    std::uint32_t Raw(int x, int bufferRow) const;
    void SetRaw(int x, int bufferRow, std::uint32_t value);
    void FillPadding(int index);

    int m_width = 0;
    int m_height = 0;
    int m_bpp = 0;
    int m_effWidth = 0;
    int m_xDpi = 0;
    int m_yDpi = 0;
    std::vector<PaletteColor> m_palette;
    ImageDetail::ZeroedVector<std::uint8_t> m_bits;
    mutable QString m_lastError;
};

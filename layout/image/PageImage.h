// The raster of the page being worked on. Whatever the file, a loaded page is one bit
// per pixel and its bitmap (GetBits) has this layout, which every analysis relies on:
//   - GetHeight() rows, row 0 the top of the page;
//   - each row GetBytesPerRow() bytes, a multiple of 4 (GetWidth() = bytes per row x 8,
//     so the row padding counts as width; the padding bits are white);
//   - pixel x of a row is bit (7 - x % 8) of byte x / 8;
//   - bit 0 is black (ink), bit 1 is white (paper).
// Ask GetBits() at the time of use: a rotation replaces the buffer.
#pragma once

#include "platform/Image.h"
#include "platform/Problem.h"
#include "platform/Rect.h"

#include <QString>
#include <cstdint>
#include <memory>

class IProgress;
class QFileDevice;
class QIODevice;

// The image header as the page keeps it and the information dialog shows it.
struct PageImageHeader {
    std::int16_t length = 0;                // rows
    std::int16_t width = 0;                 // bytes per row x 8
    std::int16_t compression = 0;           // stays 0
    std::uint32_t stripOffset = 0;          // stays 0
    std::uint32_t xResolution[2] = {0, 0};  // numerator (dpi as read from the file), denominator 1
    std::uint32_t yResolution[2] = {0, 0};
    std::int16_t photometric = 0;   // stays 0
    std::int16_t bitsPerPixel = 0;  // depth of the file as read, before conversion
};

class CPageImage {
public:
    CPageImage();
    virtual ~CPageImage();
    CPageImage(const CPageImage&) = delete;
    CPageImage& operator=(const CPageImage&) = delete;

    // Loads the file and normalises it to the bitmap described above, tagged 300 dpi.
    // The format comes from the extension. Fails with the message the user is to see
    // ("Unknown extension.", "Error loading : <path>  <reason>", ...). `progress` (may be
    // null) gets seven steps.
    Status Load(const QString& path, IProgress* progress = nullptr);
    // Load on the absolute path of the file behind the archive; its stream is not read.
    Status LoadFromArchive(const QFileDevice& archive, IProgress* progress = nullptr);
    // Writes the page as TIFF bytes to the archive; throws FileError when the write fails.
    void StoreToArchive(QIODevice& archive);
    // Fails with "Failed to save image." + path. Once `progress` asks to cancel before the
    // file is replaced, the file stays as it was and the answer is Status::Cancelled().
    Status SaveTiff(const QString& path, const IProgress* progress = nullptr);

    // Rotates by `angle` radians (x 90 / 1.5708 gives the degrees); a positive angle
    // straightens a page whose text lines descend to the right by that angle (positive
    // skew). Returns 1 for an angle of 0 (nothing changes), else the rotation's result.
    // The header follows the rotated size.
    int Rotate(double angle);
    // The page as Rotate(angle) would leave it, made as a new page while this one stays as
    // it is (for a rotation the caller may still drop); null where Rotate would answer 0.
    // An angle of 0 gives a copy.
    std::unique_ptr<CPageImage> Rotated(double angle) const;
    // Takes the pixels and header of `other` (a page Rotated made of this one).
    void TakePixels(CPageImage&& other);

    // The OCR crop of one block (image pixels, right and bottom exclusive) to a TIFF
    // file, with the clamping and the zero-height rule; failures are not reported.
    void SaveBlockImage(const Rect& rect, const QString& path);
    // The bytes of a grey JPEG of the rectangle at 72 dpi, scaled down by `scale`; empty
    // when nothing of it is left or it cannot be made.
    QByteArray JpegCrop(const Rect& rect, double scale) const;
    // The clamped rectangle as a new page image (kit image only: top row first, 300 dpi,
    // header all 0); its kit image is empty when nothing is left of the rectangle.
    std::unique_ptr<CPageImage> Crop(const Rect& rect);

    int GetHeight() const { return m_image.GetHeight(); }
    int GetWidth() const { return m_image.GetEffWidth() * 8; }
    int GetResolution() const { return static_cast<int>(m_header.xResolution[0]); }
    std::uint8_t* GetBits() { return m_image.GetBits(); }
    const std::uint8_t* GetBits() const { return m_image.GetBits(); }
    long GetImageSize() const { return long(m_image.GetEffWidth()) * m_image.GetHeight(); }
    int GetBytesPerRow() const { return m_image.GetEffWidth(); }
    // Integer quotient of the horizontal by the vertical resolution, as a double:
    // 1 for equal resolutions, 2 for 600 x 300, 0 for 300 x 600.
    double GetResolutionRatio() const;

    const PageImageHeader& GetHeader() const { return m_header; }
    const Image& GetKitImage() const { return m_image; }

private:
    struct Clamped {
        int left, top, right, bottom;
        int Width() const { return right - left; }
        int Height() const { return bottom - top; }
    };
    Clamped Clamp(const Rect& rect) const;
    bool CropInto(const Clamped& r, Image& out) const;
    void WhitenRowPadding();
    void AdoptKitSize();

    PageImageHeader m_header;
    Image m_image;
    long m_bitmapSize = 0;
};

// The text after the last "." of the path ("" without one), even when that "." lies in a
// folder name.
QString GetFileExtension(const QString& path);

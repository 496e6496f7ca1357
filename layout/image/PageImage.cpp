/*
 * Loads a page picture into a kit image and keeps a small header of its sizes and file resolution
 * alongside it. Load checks the extension, checks the size against the 16-bit header, records the
 * resolution and relabels the image at the page resolution. It then reduces the picture to one bit
 * per pixel, turns its rows to top-first order, makes ink read as 0 bits and whitens each row's
 * padding. Cropping, rotating and saving all work from that state. Encoding flips the rows back to
 * kit order and restores them afterwards, so callers always see the page top-first.
 */
#include "layout/image/PageImage.h"

#include "platform/Errors.h"
#include "platform/Progress.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdlib>
#include <optional>

namespace {

constexpr int kPageDpi = 300;
// The header keeps sizes in 16-bit fields.
constexpr int kMaxHeaderSize = 32767;

// Only the listed names match, compared exactly; Load lowers the extension first, so "PNG" becomes
// "png" and matches.
std::optional<ImageFormat> FormatOfExtension(const QString& extension)
{
    static const std::pair<const char*, ImageFormat> table[] = {
        {"bmp", ImageFormat::Bmp},   {"gif", ImageFormat::Gif},  {"ico", ImageFormat::Ico},   {"tga", ImageFormat::Tga},
        {"jpg", ImageFormat::Jpeg},  {"tif", ImageFormat::Tiff}, {"tiff", ImageFormat::Tiff}, {"png", ImageFormat::Png},
        {"wbmp", ImageFormat::Wbmp}, {"wmf", ImageFormat::Wmf},  {"emf", ImageFormat::Wmf},   {"pcx", ImageFormat::Pcx},
    };
    for (const auto& [name, format] : table)
        if (extension == QLatin1String(name)) return format;
    return std::nullopt;
}

void Step(IProgress& progress)
{
    progress.StepIt();
}

// Whether a block of `bytes` zero-filled bytes could be had right now.
bool CanAllocate(std::size_t bytes)
{
    // calloc of zero bytes may return null, so a zero request asks for one byte and is not
    // mistaken for failure.
    void* block = std::calloc(bytes ? bytes : 1, 1);
    std::free(block);
    return block != nullptr;
}

}  // namespace

QString GetFileExtension(const QString& path)
{
    // Text after the last dot: "scan.page.TIF" gives "TIF"; with no dot the result is empty, which
    // Load rejects as an unknown extension.
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : path.mid(dot + 1);
}

CPageImage::CPageImage() = default;

CPageImage::~CPageImage()
{
    if (m_image.IsValid()) m_image.Destroy();
}

Status CPageImage::Load(const QString& path, IProgress* progress)
{
    const std::optional<ImageFormat> format = FormatOfExtension(GetFileExtension(path).toLower());
    if (!format) return Status::Failed(QStringLiteral("Unknown extension."));
    NullProgress noProgress;
    IProgress& bar = progress ? *progress : noProgress;
    // Seven stages follow, each ending in one Step.
    bar.SetRange(0, 7, 1);
    Step(bar);
    bar.SetText(QStringLiteral("Image loading..."));

    // Failures after loading destroy the image, so a failed Load leaves no half-prepared pixels
    // behind.
    const auto loadFailed = [&](const QString& reason) {
        m_image.Destroy();
        return Status::Failed(QStringLiteral("Error loading : ") + path + QStringLiteral("  ") + reason);
    };
    if (!m_image.Load(path, *format)) return loadFailed(m_image.GetLastError());
    if (!m_image.IsValid()) {
        const QString reason = m_image.GetLastError();
        m_image.Destroy();
        return Status::Failed(reason);
    }
    // Padding counts as width, so the width padded to whole words must fit the header too.
    if ((m_image.GetWidth() + 31) / 32 * 32 > kMaxHeaderSize || m_image.GetHeight() > kMaxHeaderSize)
        return loadFailed(QStringLiteral("Image too large"));
    Step(bar);

    m_header.bitsPerPixel = std::int16_t(m_image.GetBpp());
    m_header.width = std::int16_t(m_image.GetWidth());
    m_header.length = std::int16_t(m_image.GetHeight());
    // A file without a resolution is taken to be at the page resolution, so the
    // resolution ratio never divides by zero.
    m_header.xResolution[0] = std::uint32_t(m_image.GetXDPI() > 0 ? m_image.GetXDPI() : kPageDpi);
    m_header.yResolution[0] = std::uint32_t(m_image.GetYDPI() > 0 ? m_image.GetYDPI() : kPageDpi);
    // The resolutions are fractions with a denominator of 1, that is whole dots per inch.
    m_header.xResolution[1] = m_header.yResolution[1] = 1;
    Step(bar);

    // The header keeps the file's own resolution, so GetResolutionRatio still reflects the file
    // after the image is relabelled here.
    if (m_image.GetXDPI() != kPageDpi || m_image.GetYDPI() != kPageDpi) {
        m_image.SetXDPI(kPageDpi);
        m_image.SetYDPI(kPageDpi);
    }
    Step(bar);

    // Images of more than one bit per pixel are reduced by thresholding; a failure there fails the
    // load.
    if (m_image.GetBpp() != 1 && !m_image.ThresholdToOneBit()) return loadFailed(m_image.GetLastError());
    Step(bar);

    m_image.Flip();
    Step(bar);

    // Sizes are measured in padded rows: if each row takes 128 bytes, the header width becomes
    // 1024 pixels, whatever the picture's own width.
    m_bitmapSize = long(m_image.GetEffWidth()) * m_header.length;
    m_header.width = std::int16_t(m_image.GetEffWidth() * 8);
    // This probes for four times the bitmap and frees the block at once, so it guards only against
    // a request that would fail right now.
    if (!CanAllocate(std::size_t(m_bitmapSize) * 4))
        return Status::Failed(QStringLiteral("Can't allocate enough memory"));
    Step(bar);

    // Ink must read as 0: a palette whose entry 1 is dark is turned round.
    if (m_image.GetPaletteColor(1).blue == 0) {
        std::uint8_t* bits = m_image.GetBits();
        for (long i = 0; i < m_bitmapSize; ++i) bits[i] = std::uint8_t(~bits[i]);
        const PaletteColor first = m_image.GetPaletteColor(0);
        m_image.SetPaletteColor(0, m_image.GetPaletteColor(1));
        m_image.SetPaletteColor(1, first);
    }
    WhitenRowPadding();
    return Status::Ok();
}

void CPageImage::WhitenRowPadding()
{
    const int width = m_image.GetWidth();
    const int bytesPerRow = m_image.GetEffWidth();
    // There is nothing to whiten when the image is not one-bit or when the width fills its bytes
    // exactly and the rows carry no spare bytes.
    if (m_image.GetBpp() != 1 || (width % 8 == 0 && width / 8 == bytesPerRow)) return;
    std::uint8_t* bits = m_image.GetBits();
    const int lastByte = width / 8;
    // Pixels run from the high bit down. A width of 1003 leaves three used pixels in byte 125, and
    // this mask sets the low five bits after them. Bytes from 126 to the row's end are then set
    // whole.
    const std::uint8_t tailMask = std::uint8_t(0xFF >> (width % 8));
    for (int row = 0; row < m_image.GetHeight(); ++row) {
        std::uint8_t* line = bits + std::size_t(row) * bytesPerRow;
        if (width % 8) line[lastByte] |= tailMask;
        for (int b = lastByte + (width % 8 ? 1 : 0); b < bytesPerRow; ++b) line[b] = 0xFF;
    }
}

Status CPageImage::LoadFromArchive(const QFileDevice& archive, IProgress* progress)
{
    // Only the device's file name is used: the page is read again from disk through Load.
    return Load(QFileInfo(archive.fileName()).absoluteFilePath(), progress);
}

void CPageImage::StoreToArchive(QIODevice& archive)
{
    // The rows go back to kit order for encoding and are restored at once. An empty encoding
    // writes nothing and raises no error.
    m_image.Flip();
    const QByteArray bytes = m_image.Encode(ImageFormat::Tiff);
    m_image.Flip();
    if (bytes.isEmpty()) return;
    if (archive.write(bytes) != bytes.size())
        throw FileError(QStringLiteral("Failed to write the page image: ") + archive.errorString());
}

Status CPageImage::SaveTiff(const QString& path, const IProgress* progress)
{
    m_image.Flip();
    const QByteArray bytes = m_image.Encode(ImageFormat::Tiff);
    m_image.Flip();
    // Cancellation is checked both before and after writing. cancelWriting drops the partial file,
    // so an existing file at the path stays as it was.
    if (progress && progress->CancelRequested()) return Status::Cancelled();
    QSaveFile file(path);
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
        (progress && progress->CancelRequested()) || !file.commit()) {
        file.cancelWriting();
        if (progress && progress->CancelRequested()) return Status::Cancelled();
        return Status::Failed(QStringLiteral("Failed to save image.") + path);
    }
    return Status::Ok();
}

int CPageImage::Rotate(double angle)
{
    // Returns 1 on success and 0 on failure; a zero angle changes nothing.
    if (angle == 0.0) return 1;
    std::unique_ptr<CPageImage> rotated = Rotated(angle);
    if (!rotated) return 0;
    TakePixels(std::move(*rotated));
    return 1;
}

std::unique_ptr<CPageImage> CPageImage::Rotated(double angle) const
{
    auto page = std::make_unique<CPageImage>();
    page->m_header = m_header;
    page->m_image = m_image;
    page->m_bitmapSize = m_bitmapSize;
    if (angle == 0.0) return page;
    // A result too large for the header is refused.
    if (!page->m_image.Rotate(float(angle * 90.0 / 1.5708))) return nullptr;
    if (page->m_image.GetEffWidth() * 8 > kMaxHeaderSize || page->m_image.GetHeight() > kMaxHeaderSize) return nullptr;
    // The rotated picture has new sizes and new padding, so the header is refreshed and the
    // padding whitened again.
    page->AdoptKitSize();
    page->WhitenRowPadding();
    return page;
}

void CPageImage::TakePixels(CPageImage&& other)
{
    m_header = other.m_header;
    m_image = std::move(other.m_image);
    m_bitmapSize = other.m_bitmapSize;
}

void CPageImage::AdoptKitSize()
{
    m_header.length = std::int16_t(m_image.GetHeight());
    m_header.width = std::int16_t(m_image.GetEffWidth() * 8);
    m_bitmapSize = long(m_image.GetEffWidth()) * m_image.GetHeight();
}

// Bounds are inclusive. The right edge is limited by the header width, which counts the row
// padding.
CPageImage::Clamped CPageImage::Clamp(const Rect& rect) const
{
    Clamped r{rect.left, rect.top, rect.right, rect.bottom};
    if (r.bottom >= m_header.length) r.bottom = m_header.length - 1;
    if (r.right >= m_header.width) r.right = m_header.width - 1;
    if (r.top < 0) r.top = 0;
    if (r.left < 0) r.left = 0;
    return r;
}

bool CPageImage::CropInto(const Clamped& r, Image& out) const
{
    if (!m_image.IsValid()) return false;
    // The page keeps its top row first, the kit image its bottom row: the rows are cut with
    // the picture turned over and the small crop turned back, not the whole page twice.
    const int height = m_image.GetHeight();
    // With a height of 100, page rows 10 to 19 counted from the top lie between 81 and 90 counted
    // from the bottom.
    return m_image.Crop(r.left, height - r.bottom, r.right, height - r.top, out) && out.Flip();
}

void CPageImage::SaveBlockImage(const Rect& rect, const QString& path)
{
    Clamped r = Clamp(rect);
    // A rectangle with no height is widened by four pixels on each side. A two-pixel frame is
    // drawn in palette index 1 so that the block still shows in the saved file.
    const bool squeezed = r.Height() < 1;
    if (squeezed) r = Clamped{r.left - 4, r.top - 4, r.right + 4, r.bottom + 4};
    Image crop;
    if (!CropInto(r, crop)) return;
    if (squeezed) {
        const int w = r.Width(), h = r.Height();
        for (int x = 0; x < w; ++x)
            for (int y : {0, 1, h - 2, h - 1}) crop.SetPixelIndex(x, y, 1);
        for (int y = 0; y < h; ++y)
            for (int x : {0, 1, w - 2, w - 1}) crop.SetPixelIndex(x, y, 1);
    }
    crop.SetXDPI(kPageDpi);
    crop.SetYDPI(kPageDpi);
    // A scratch file read back at once by the same program: written plainly, without the
    // sync to disk a saved document gets.
    const QByteArray bytes = crop.Encode(ImageFormat::Tiff);
    QFile file(path);
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.close();
        file.remove();
    }
}

QByteArray CPageImage::JpegCrop(const Rect& rect, double scale) const
{
    // The negated test also rejects NaN. A 300-pixel-wide crop at scale 2 resamples to 150 pixels.
    if (!(scale > 0)) return {};
    const Clamped r = Clamp(rect);
    const double targetWidth = r.Width() / scale, targetHeight = r.Height() / scale;
    if (!(targetWidth >= 1 && targetHeight >= 1 && targetWidth < Image::kMaxSide && targetHeight < Image::kMaxSide))
        return {};
    Image crop;
    if (!CropInto(r, crop)) return {};
    crop.SetXDPI(72);
    crop.SetYDPI(72);
    if (!crop.Resample(int(targetWidth), int(targetHeight)) || !crop.GrayScale()) return {};
    return crop.Encode(ImageFormat::Jpeg);
}

std::unique_ptr<CPageImage> CPageImage::Crop(const Rect& rect)
{
    auto page = std::make_unique<CPageImage>();
    if (CropInto(Clamp(rect), page->m_image)) {
        // CropInto returns the crop in kit order; flipping it again gives the new page the same
        // top-first rows as this one.
        page->m_image.Flip();
        page->m_image.SetXDPI(kPageDpi);
        page->m_image.SetYDPI(kPageDpi);
    }
    return page;
}

double CPageImage::GetResolutionRatio() const
{
    // Load never stores a zero, so this guard covers only a header that Load did not fill.
    if (m_header.yResolution[0] == 0) return 1.0;
    return double(m_header.xResolution[0] / m_header.yResolution[0]);
}

/*
 * Loads a page picture from a file whose extension names its format and turns it into a one-bit,
 * 300 dpi bitmap with ink at index 0 and white row padding. Beside the bitmap it keeps a 16-bit
 * header holding the size and the file's own resolution. Load does this in seven progress steps,
 * and Rotate and AdoptKitSize keep the header and bitmap size matching the image afterwards. The
 * stored bitmap is kept flipped relative to the file, so each save, export or crop flips it, works
 * on it and flips it back. Clamp limits a rectangle to the header size before CropInto cuts it
 * out.
 */
#include "layout/PageImage.h"

#include "platform/Errors.h"
#include "platform/Progress.h"

#include <QFileDevice>
#include <QFileInfo>
#include <cstdlib>
#include <optional>

namespace {

// Used both as the resolution assumed when a file gives none and as the resolution every loaded or
// cropped page is labelled with.
constexpr int kPageDpi = 300;
// The header keeps sizes in 16-bit fields.
constexpr int kMaxHeaderSize = 32767;

// Matches an already lowercased extension exactly; anything absent from the table, such as "jpeg",
// yields nullopt and Load refuses the file.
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

// Load calls this seven times, matching its 0 to 7 range.
void Step(IProgress& progress)
{
    progress.StepIt();
    progress.PeekAndPump();
}

// Whether a block of `bytes` zero-filled bytes could be had right now.
bool CanAllocate(std::size_t bytes)
{
    // calloc(0) may return null even with memory free, so a zero request asks for one byte; the
    // block is freed at once, so this only probes.
    void* block = std::calloc(bytes ? bytes : 1, 1);
    std::free(block);
    return block != nullptr;
}

}  // namespace

QString GetFileExtension(const QString& path)
{
    // Takes the text after the last dot anywhere in the path; no dot gives an empty string, which
    // no format matches.
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : path.mid(dot + 1);
}

CPageImage::CPageImage() = default;

CPageImage::~CPageImage()
{
    if (image_.IsValid()) image_.Destroy();
}

Status CPageImage::Load(const QString& path, IProgress* progress)
{
    const std::optional<ImageFormat> format = FormatOfExtension(GetFileExtension(path).toLower());
    if (!format) return Status::Failed(QStringLiteral("Unknown extension."));
    NullProgress noProgress;
    // Without a caller's progress, a local NullProgress takes the calls, so the steps below need
    // no null checks.
    IProgress& bar = progress ? *progress : noProgress;
    bar.SetRange(0, 7, 1);
    Step(bar);
    bar.SetText(QStringLiteral("Image loading..."));

    const auto loadFailed = [&](const QString& reason) {
        image_.Destroy();
        return Status::Failed(QStringLiteral("Error loading : ") + path + QStringLiteral("  ") + reason);
    };
    // A failed load gets the path-prefixed message, while an image that loads but is not valid
    // returns the bare reason.
    if (!image_.Load(path, *format)) return loadFailed(image_.GetLastError());
    if (!image_.IsValid()) {
        const QString reason = image_.GetLastError();
        image_.Destroy();
        return Status::Failed(reason);
    }
    // Padding counts as width, so the width padded to whole words must fit the header too.
    if ((image_.GetWidth() + 31) / 32 * 32 > kMaxHeaderSize || image_.GetHeight() > kMaxHeaderSize)
        return loadFailed(QStringLiteral("Image too large"));
    Step(bar);

    // The size check keeps these casts in range: a width of 32760 pads to 32768 and is refused,
    // while 32736 pads to 32736 and passes.
    header_.bitsPerPixel = std::int16_t(image_.GetBpp());
    header_.width = std::int16_t(image_.GetWidth());
    header_.length = std::int16_t(image_.GetHeight());
    // A file without a resolution is taken to be at the page resolution, so the
    // resolution ratio never divides by zero.
    header_.xResolution[0] = std::uint32_t(image_.GetXDPI() > 0 ? image_.GetXDPI() : kPageDpi);
    header_.yResolution[0] = std::uint32_t(image_.GetYDPI() > 0 ? image_.GetYDPI() : kPageDpi);
    // Each resolution is stored as a fraction with denominator 1.
    header_.xResolution[1] = header_.yResolution[1] = 1;
    Step(bar);

    // The header keeps the file's resolution while the image itself is relabelled to the page
    // resolution.
    if (image_.GetXDPI() != kPageDpi || image_.GetYDPI() != kPageDpi) {
        image_.SetXDPI(kPageDpi);
        image_.SetYDPI(kPageDpi);
    }
    Step(bar);

    // Thresholding happens only when the image is not already one bit deep, so later steps can
    // treat each byte as eight pixels.
    if (image_.GetBpp() != 1 && !image_.ThresholdToOneBit()) return loadFailed(image_.GetLastError());
    Step(bar);

    image_.Flip();
    Step(bar);

    // Rows count in padded bytes: GetEffWidth 4 and 100 rows give 400 bytes, and the header width
    // becomes the padded width in bits, 32.
    bitmapSize_ = long(image_.GetEffWidth()) * header_.length;
    header_.width = std::int16_t(image_.GetEffWidth() * 8);
    // Probes for a free block four times the bitmap size.
    if (!CanAllocate(std::size_t(bitmapSize_) * 4))
        return Status::Failed(QStringLiteral("Can't allocate enough memory"));
    Step(bar);

    // Ink must read as 0: a palette whose entry 1 is dark is turned round.
    if (image_.GetPaletteColor(1).blue == 0) {
        // Inverting every byte and swapping the two palette entries leaves the picture looking the
        // same while moving the dark colour to index 0.
        std::uint8_t* bits = image_.GetBits();
        for (long i = 0; i < bitmapSize_; ++i) bits[i] = std::uint8_t(~bits[i]);
        const PaletteColor first = image_.GetPaletteColor(0);
        image_.SetPaletteColor(0, image_.GetPaletteColor(1));
        image_.SetPaletteColor(1, first);
    }
    WhitenRowPadding();
    return Status::Ok();
}

// With ink at 0, padding bits set to 1 read as white. For width 20 and four bytes per row, byte 2
// gets mask 0xFF >> 4 = 0x0F, whitening pixels 20 to 23, and byte 3 becomes 0xFF.
void CPageImage::WhitenRowPadding()
{
    const int width = image_.GetWidth();
    const int bytesPerRow = image_.GetEffWidth();
    // Nothing to do unless the image is one bit deep and its rows end in a partial byte or extra
    // padding bytes.
    if (image_.GetBpp() != 1 || (width % 8 == 0 && width / 8 == bytesPerRow)) return;
    std::uint8_t* bits = image_.GetBits();
    const int lastByte = width / 8;
    const std::uint8_t tailMask = std::uint8_t(0xFF >> (width % 8));
    for (int row = 0; row < image_.GetHeight(); ++row) {
        std::uint8_t* line = bits + std::size_t(row) * bytesPerRow;
        if (width % 8) line[lastByte] |= tailMask;
        for (int b = lastByte + (width % 8 ? 1 : 0); b < bytesPerRow; ++b) line[b] = 0xFF;
    }
}

Status CPageImage::LoadFromArchive(const QFileDevice& archive, IProgress* progress)
{
    // Reopens the file by its absolute name instead of reading from the device.
    return Load(QFileInfo(archive.fileName()).absoluteFilePath(), progress);
}

void CPageImage::StoreToArchive(QIODevice& archive)
{
    // Encoded in the file's row order; an empty encoding writes nothing, while a short write
    // throws FileError.
    image_.Flip();
    const QByteArray bytes = image_.Encode(ImageFormat::Tiff);
    image_.Flip();
    if (bytes.isEmpty()) return;
    if (archive.write(bytes) != bytes.size())
        throw FileError(QStringLiteral("Failed to write the page image: ") + archive.errorString());
}

Status CPageImage::SaveTiff(const QString& path)
{
    image_.Flip();
    const bool saved = image_.Save(path, ImageFormat::Tiff);
    image_.Flip();
    if (!saved) return Status::Failed(QStringLiteral("Failed to save image.") + path);
    return Status::Ok();
}

// Returns 1 when unchanged or rotated, 0 when rotation fails or the result's padded width or
// height would not fit the header. The angle is scaled by 90 / 1.5708, so 1.5708 becomes 90.
int CPageImage::Rotate(double angle)
{
    if (angle == 0.0) return 1;
    // Rotated on a copy, so a result too large for the header leaves the page as it was.
    Image rotated = image_;
    if (!rotated.Rotate(float(angle * 90.0 / 1.5708))) return 0;
    if (rotated.GetEffWidth() * 8 > kMaxHeaderSize || rotated.GetHeight() > kMaxHeaderSize) return 0;
    image_ = std::move(rotated);
    // Header size and bitmap size follow the rotated image; the header resolution stays as loaded.
    AdoptKitSize();
    WhitenRowPadding();
    return 1;
}

void CPageImage::AdoptKitSize()
{
    header_.length = std::int16_t(image_.GetHeight());
    header_.width = std::int16_t(image_.GetEffWidth() * 8);
    bitmapSize_ = long(image_.GetEffWidth()) * image_.GetHeight();
}

CPageImage::Clamped CPageImage::Clamp(const Rect& rect) const
{
    // Far edges are limited by the header size and near ones raised to 0; a rectangle given
    // reversed stays reversed.
    Clamped r{rect.left, rect.top, rect.right, rect.bottom};
    if (r.bottom >= header_.length) r.bottom = header_.length - 1;
    if (r.right >= header_.width) r.right = header_.width - 1;
    if (r.top < 0) r.top = 0;
    if (r.left < 0) r.left = 0;
    return r;
}

bool CPageImage::CropInto(const Clamped& r, Image& out)
{
    if (!image_.IsValid()) return false;
    // Flipped to file row order around Crop, so the rectangle is read in that order and the crop
    // comes out in it.
    image_.Flip();
    const bool cropped = image_.Crop(r.left, r.top, r.right, r.bottom, out);
    image_.Flip();
    return cropped;
}

void CPageImage::SaveBlockImage(const Rect& rect, const QString& path)
{
    Clamped r = Clamp(rect);
    // A region with no height is grown by 4 pixels on every side and framed with a two-pixel
    // border of index 1.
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
    crop.Save(path, ImageFormat::Tiff);
}

void CPageImage::SaveJpeg(const Rect& rect, const QString& path, double scale)
{
    // The negated test also turns away a NaN scale.
    if (!(scale > 0)) return;
    const Clamped r = Clamp(rect);
    // A width of 600 and height of 300 at scale 2 become 300 by 150; sizes under 1 or reaching
    // kMaxSide return silently.
    const double targetWidth = r.Width() / scale, targetHeight = r.Height() / scale;
    if (!(targetWidth >= 1 && targetHeight >= 1 && targetWidth < Image::kMaxSide && targetHeight < Image::kMaxSide))
        return;
    Image crop;
    if (!CropInto(r, crop)) return;
    crop.SetXDPI(72);
    crop.SetYDPI(72);
    if (crop.Resample(int(targetWidth), int(targetHeight)) && crop.GrayScale()) crop.Save(path, ImageFormat::Jpeg);
}

std::unique_ptr<CPageImage> CPageImage::Crop(const Rect& rect)
{
    auto page = std::make_unique<CPageImage>();
    // The crop arrives in file row order, so it is flipped into the stored order; only the image
    // is filled, not the header.
    if (CropInto(Clamp(rect), page->image_)) {
        page->image_.Flip();
        page->image_.SetXDPI(kPageDpi);
        page->image_.SetYDPI(kPageDpi);
    }
    return page;
}

double CPageImage::GetResolutionRatio() const
{
    // A zero y resolution gives 1.0 instead of dividing by zero.
    if (header_.yResolution[0] == 0) return 1.0;
    return double(header_.xResolution[0] / header_.yResolution[0]);
}

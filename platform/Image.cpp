/*
 * Keeps a picture as rows of pixels at 1, 8 or 24 bits, each row padded to whole 32-bit words and
 * stored bottom row first, with a palette for the two palette depths. Create sizes the buffer and
 * gives a grey palette; Load and Decode hand bytes to ImageCodecs, while Encode and Save produce
 * TIFF or JPEG. Threshold, Resample, GrayScale and Rotate build a second Image and move it in only
 * when it is complete, so a failure leaves the picture as it was. Every failing call records its
 * text through Fail and answers false.
 */
#include "platform/Image.h"

#include "platform/ImageCodecs.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <cmath>

namespace {

// A picture whose buffer would pass this is refused rather than risk exhausting memory.
constexpr std::size_t kMaxBufferBytes = std::size_t(1) << 30;

// Weighted sum of the channels in thousandths, from 0 to 255: white gives 255, pure red (255, 0,
// 0) gives 76.
int Luminance(const PaletteColor& c)
{
    return (c.red * 299 + c.green * 587 + c.blue * 114) / 1000;
}

}  // namespace

// Const so that const methods such as Encode can record a failure; always false, so a caller can
// return it directly.
bool Image::Fail(const QString& text) const
{
    m_lastError = text;
    return false;
}

bool Image::Create(int width, int height, int bpp)
{
    // Cleared first, so a refused size leaves an empty image rather than the previous one.
    Destroy();
    if (bpp != 1 && bpp != 8 && bpp != 24) return Fail(QStringLiteral("Unsupported depth"));
    if (width < 1 || height < 1) return Fail(QStringLiteral("Empty image"));
    if (width >= kMaxSide || height >= kMaxSide) return Fail(QStringLiteral("Image too large"));
    // Rows round up to whole 32-bit words, computed in 64 bits: width 10 takes 4 bytes at 1 bit,
    // and 30 bytes rounded to 32 at 24 bits.
    const int effWidth = int((std::int64_t(width) * bpp + 31) / 32 * 4);
    const std::size_t bytes = std::size_t(effWidth) * std::size_t(height);
    if (bytes > kMaxBufferBytes) return Fail(QStringLiteral("Image too large"));
    // A failed allocation becomes a recorded error instead of escaping.
    try {
        m_bits.resize(bytes);
    } catch (const std::bad_alloc&) {
        return Fail(QStringLiteral("Not enough memory"));
    }
    m_width = width;
    m_height = height;
    m_bpp = bpp;
    m_effWidth = effWidth;
    // Palette images start with an even grey ramp: 1 bit gives index 0 black and index 1 white,
    // and 8 bits gives index i the grey i.
    if (bpp <= 8) {
        const int colours = 1 << bpp;
        m_palette.resize(colours);
        for (int i = 0; i < colours; ++i) {
            const auto v = std::uint8_t(i * 255 / (colours - 1));
            m_palette[i] = {v, v, v};
        }
    }
    return true;
}

void Image::Destroy()
{
    m_bits.clear();
    // Releases the buffer's memory, not only its contents.
    m_bits.shrink_to_fit();
    m_palette.clear();
    m_width = m_height = m_bpp = m_effWidth = 0;
    m_xDpi = m_yDpi = 0;
}

bool Image::Load(const QString& path, ImageFormat format)
{
    Destroy();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return Fail(QStringLiteral("Can't open file"));
    const QByteArray bytes = file.readAll();
    // readAll does not tell a read error from an empty file, so the device error is checked after
    // it.
    if (file.error() != QFileDevice::NoError) return Fail(QStringLiteral("Can't read file"));
    return Decode(bytes, format);
}

bool Image::Decode(const QByteArray& bytes, ImageFormat format)
{
    Destroy();
    QString error;
    switch (format) {
    case ImageFormat::Tiff: error = ImageCodecs::DecodeTiff(bytes, *this); break;
    case ImageFormat::Png: error = ImageCodecs::DecodePng(bytes, *this); break;
    case ImageFormat::Jpeg: error = ImageCodecs::DecodeJpeg(bytes, *this); break;
    case ImageFormat::Pcx: error = ImageCodecs::DecodePcx(bytes, *this); break;
    case ImageFormat::Bmp:
    case ImageFormat::Gif:
    case ImageFormat::Ico:
    case ImageFormat::Tga:
    case ImageFormat::Wbmp: error = ImageCodecs::DecodeWithQt(bytes, format, *this); break;
    case ImageFormat::Wmf: error = QStringLiteral("WMF is a vector format and cannot be read"); break;
    }
    // A codec that reports no error but leaves no pixels still counts as a failure.
    if (error.isEmpty() && !IsValid()) error = QStringLiteral("No image in the file");
    if (!error.isEmpty()) {
        // A half-filled image is thrown away before the error is recorded.
        Destroy();
        return Fail(error);
    }
    return true;
}

QByteArray Image::Encode(ImageFormat format) const
{
    if (!IsValid()) {
        Fail(QStringLiteral("No image to encode"));
        return {};
    }
    QByteArray out;
    QString error;
    switch (format) {
    case ImageFormat::Tiff: error = ImageCodecs::EncodeTiff(*this, out); break;
    case ImageFormat::Jpeg: error = ImageCodecs::EncodeJpeg(*this, out); break;
    // Only TIFF and JPEG can be written.
    default: error = QStringLiteral("Saving in this format is not supported"); break;
    }
    if (!error.isEmpty()) {
        Fail(error);
        return {};
    }
    return out;
}

bool Image::Save(const QString& path, ImageFormat format) const
{
    const QByteArray bytes = Encode(format);
    // An empty result means Encode failed and has already recorded why.
    if (bytes.isEmpty()) return false;
    // QSaveFile writes to a temporary file and replaces the target only at commit, so a failed
    // save leaves the old file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return Fail(QStringLiteral("Can't create file"));
    if (file.write(bytes) != bytes.size() || !file.commit()) return Fail(QStringLiteral("Can't write file"));
    return true;
}

PaletteColor Image::GetPaletteColor(int index) const
{
    // An out-of-range index answers a default colour; SetPaletteColor ignores such an index.
    if (index < 0 || index >= GetNumColors()) return {};
    return m_palette[index];
}

void Image::SetPaletteColor(int index, PaletteColor color)
{
    if (index >= 0 && index < GetNumColors()) m_palette[index] = color;
}

int Image::LightestIndex() const
{
    // The strict comparison keeps the lowest index among equally light colours.
    int best = 0;
    for (int i = 1; i < GetNumColors(); ++i)
        if (Luminance(m_palette[i]) > Luminance(m_palette[best])) best = i;
    return best;
}

// bufferRow counts rows as stored, bottom first. One-bit pixels sit most significant bit first, so
// x 10 is bit 5 of byte 1; a 24-bit pixel packs its three bytes into one value, the first byte
// highest.
std::uint32_t Image::Raw(int x, int bufferRow) const
{
    const std::uint8_t* row = m_bits.data() + std::size_t(bufferRow) * m_effWidth;
    switch (m_bpp) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 8: return row[x];
    default: {
        const std::uint8_t* p = row + 3 * std::size_t(x);
        return std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
    }
    }
}

void Image::SetRaw(int x, int bufferRow, std::uint32_t value)
{
    std::uint8_t* row = m_bits.data() + std::size_t(bufferRow) * m_effWidth;
    switch (m_bpp) {
    case 1: {
        const std::uint8_t mask = std::uint8_t(0x80 >> (x & 7));
        row[x >> 3] = (value & 1) ? (row[x >> 3] | mask) : (row[x >> 3] & ~mask);
        break;
    }
    case 8: row[x] = std::uint8_t(value); break;
    default: {
        std::uint8_t* p = row + 3 * std::size_t(x);
        p[0] = std::uint8_t(value >> 16);
        p[1] = std::uint8_t(value >> 8);
        p[2] = std::uint8_t(value);
    }
    }
}

// Sets the unused bits at the end of each one-bit row to a palette index: width 10 in a 4-byte row
// fills bits 10 to 31. Other depths are left as they are.
void Image::FillPadding(int index)
{
    if (m_bpp != 1) return;
    for (int r = 0; r < m_height; ++r)
        for (int x = m_width; x < m_effWidth * 8; ++x) SetRaw(x, r, std::uint32_t(index));
}

bool Image::ThresholdToOneBit()
{
    if (!IsValid()) return Fail(QStringLiteral("No image"));
    if (m_bpp == 1) return true;
    Image out;
    if (!out.Create(m_width, m_height, 1)) return Fail(out.GetLastError());
    // Grey levels are computed once per palette entry rather than once per pixel.
    std::vector<int> lum;
    if (m_bpp == 8)
        for (const PaletteColor& c : m_palette) lum.push_back(Luminance(c));
    for (int r = 0; r < m_height; ++r) {
        for (int x = 0; x < m_width; ++x) {
            const std::uint32_t v = Raw(x, r);
            const int l =
                m_bpp == 8 ? lum[v] : Luminance({std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)});
            // The 1-bit palette from Create has black at 0 and white at 1, so pixels of level 128
            // and above become white, as does the padding below.
            out.SetRaw(x, r, l >= 128 ? 1 : 0);
        }
    }
    out.FillPadding(1);
    out.m_xDpi = m_xDpi;
    out.m_yDpi = m_yDpi;
    *this = std::move(out);
    return true;
}

bool Image::Flip()
{
    if (!IsValid()) return Fail(QStringLiteral("No image"));
    // Swaps whole buffer rows from the outside in; with an odd height the middle row stays where
    // it is.
    for (int top = 0, bottom = m_height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(m_bits.begin() + std::ptrdiff_t(top) * m_effWidth,
                         m_bits.begin() + std::ptrdiff_t(top + 1) * m_effWidth,
                         m_bits.begin() + std::ptrdiff_t(bottom) * m_effWidth);
    return true;
}

namespace {

// Copies `count` pixels of a one-bit row from pixel `first` on to the start of `to`, whole
// bytes at a time; the bits of the last byte of `to` past the copy are left as they were.
void CopyBits(const std::uint8_t* from, int first, int count, std::uint8_t* to)
{
    const std::uint8_t* src = from + (first >> 3);
    const int shift = first & 7;
    const int whole = count >> 3;
    // With shift 0 whole bytes copy straight; otherwise each output byte joins the tail of one
    // source byte to the head of the next: for first 3, to[0] is src[0] << 3 | src[1] >> 5.
    if (shift == 0) {
        std::copy_n(src, whole, to);
    } else {
        for (int i = 0; i < whole; ++i) to[i] = std::uint8_t(src[i] << shift | src[i + 1] >> (8 - shift));
    }
    const int rest = count & 7;
    if (rest == 0) return;
    // The last bits may sit in one source byte or straddle two; the second is read only when needed.
    const int bit = shift + rest;
    const unsigned high = src[whole];
    const unsigned pair = bit > 8 ? (high << 8 | src[whole + 1]) : high << 8;
    const auto taken = std::uint8_t((pair << shift) >> 8);
    const auto mask = std::uint8_t(0xFF00u >> rest);
    to[whole] = std::uint8_t((taken & mask) | (to[whole] & ~mask));
}

}  // namespace

bool Image::Crop(int left, int top, int right, int bottom, Image& out) const
{
    if (!IsValid()) return Fail(QStringLiteral("No image"));
    // Clipped to the image; right and bottom are exclusive, as the sizes right - left and bottom -
    // top show.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, m_width);
    bottom = std::min(bottom, m_height);
    if (right <= left || bottom <= top) return Fail(QStringLiteral("Empty crop rectangle"));
    // out.Create clears its own buffer first, which here would be the source, so cropping into the
    // same image is refused.
    if (&out == this) return Fail(QStringLiteral("Crop into itself"));
    if (!out.Create(right - left, bottom - top, m_bpp)) return Fail(out.GetLastError());
    out.m_palette = m_palette;
    out.m_xDpi = m_xDpi;
    out.m_yDpi = m_yDpi;
    for (int y = top; y < bottom; ++y) {
        // y counts from the top while rows are stored from the bottom, so both the source and the
        // target row are mirrored.
        const int srcRow = m_height - 1 - y;
        const int dstRow = out.m_height - 1 - (y - top);
        if (m_bpp == 1) {
            CopyBits(m_bits.data() + std::size_t(srcRow) * m_effWidth, left, right - left,
                     out.m_bits.data() + std::size_t(dstRow) * out.m_effWidth);
        } else {
            // At 8 and 24 bits each row copies as one run of bytes, 1 or 3 per pixel.
            const int bytesPerPixel = m_bpp / 8;
            std::copy_n(m_bits.data() + std::size_t(srcRow) * m_effWidth + std::size_t(left) * bytesPerPixel,
                        std::size_t(right - left) * bytesPerPixel,
                        out.m_bits.data() + std::size_t(dstRow) * out.m_effWidth);
        }
    }
    // Padding bits take the lightest colour.
    out.FillPadding(LightestIndex());
    return true;
}

void Image::SetPixelIndex(int x, int y, int index)
{
    // Does nothing for 24-bit images, points outside the picture and indexes past the palette; y
    // counts from the top.
    if (!IsValid() || m_bpp > 8 || x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    if (index < 0 || index >= GetNumColors()) return;
    SetRaw(x, m_height - 1 - y, std::uint32_t(index));
}

int Image::GetPixelIndex(int x, int y) const
{
    // Answers -1 for the same images and points that SetPixelIndex ignores.
    if (!IsValid() || m_bpp > 8 || x < 0 || y < 0 || x >= m_width || y >= m_height) return -1;
    return int(Raw(x, m_height - 1 - y));
}

bool Image::Resample(int newWidth, int newHeight)
{
    if (!IsValid()) return Fail(QStringLiteral("No image"));
    if (newWidth < 1 || newHeight < 1) return Fail(QStringLiteral("Empty target size"));
    Image out;
    if (!out.Create(newWidth, newHeight, m_bpp)) return Fail(out.GetLastError());
    out.m_palette = m_palette;
    out.m_xDpi = m_xDpi;
    out.m_yDpi = m_yDpi;
    for (int r = 0; r < newHeight; ++r) {
        // Nearest neighbour in 64 bits: shrinking 100 rows to 40, target row 39 takes source row
        // 39 * 100 / 40 = 97.
        const int srcRow = int(std::int64_t(r) * m_height / newHeight);
        for (int x = 0; x < newWidth; ++x) out.SetRaw(x, r, Raw(int(std::int64_t(x) * m_width / newWidth), srcRow));
    }
    out.FillPadding(LightestIndex());
    *this = std::move(out);
    return true;
}

bool Image::GrayScale()
{
    if (!IsValid()) return Fail(QStringLiteral("No image"));
    Image out;
    if (!out.Create(m_width, m_height, 8)) return Fail(out.GetLastError());
    out.m_xDpi = m_xDpi;
    out.m_yDpi = m_yDpi;
    for (int r = 0; r < m_height; ++r) {
        for (int x = 0; x < m_width; ++x) {
            const std::uint32_t v = Raw(x, r);
            // Palette images look the colour up; 24-bit ones unpack it the way Raw packs it.
            const PaletteColor c =
                m_bpp <= 8 ? m_palette[v] : PaletteColor{std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
            // Create gave the 8-bit target an identity grey palette, so the luminance itself is
            // the index.
            out.SetRaw(x, r, std::uint32_t(Luminance(c)));
        }
    }
    *this = std::move(out);
    return true;
}

bool Image::Rotate(float degrees)
{
    if (!IsValid()) return Fail(QStringLiteral("No image"));
    const double radians = double(degrees) * M_PI / 180.0;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    // Bounding box of the turned picture; the small subtraction keeps rounding noise from adding a
    // column, so 100 by 50 turned 90 degrees gives a width of exactly 50.
    const double newW = std::ceil(std::abs(m_width * c) + std::abs(m_height * s) - 1e-6);
    const double newH = std::ceil(std::abs(m_width * s) + std::abs(m_height * c) - 1e-6);
    // Checked while still in double, before conversion to int.
    if (!(newW < kMaxSide && newH < kMaxSide)) return Fail(QStringLiteral("Image too large"));
    Image out;
    if (!out.Create(std::max(1, int(newW)), std::max(1, int(newH)), m_bpp)) return Fail(out.GetLastError());
    out.m_palette = m_palette;
    out.m_xDpi = m_xDpi;
    out.m_yDpi = m_yDpi;
    // Target pixels that land outside the source take the lightest palette entry, or white at 24
    // bits.
    const std::uint32_t background = m_bpp <= 8 ? std::uint32_t(LightestIndex()) : 0xFFFFFFu;

    // In buffer coordinates (x, row) a point turns to (x c + row s, -x s + row c); each
    // target pixel takes the source pixel that lands on it.
    const double srcCx = m_width / 2.0, srcCy = m_height / 2.0;
    const double dstCx = out.m_width / 2.0, dstCy = out.m_height / 2.0;
    for (int r = 0; r < out.m_height; ++r) {
        const double dy = r + 0.5 - dstCy;
        // Source position of the centre of target pixel (0, r); each step right adds (c, s), so
        // the inner loop needs no multiplication.
        double sx = c * (0.5 - dstCx) - s * dy + srcCx;
        double sy = s * (0.5 - dstCx) + c * dy + srcCy;
        for (int x = 0; x < out.m_width; ++x, sx += c, sy += s) {
            // floor rather than truncation, so positions between -1 and 0 fall outside instead of
            // onto column or row 0.
            const int ix = int(std::floor(sx));
            const int iy = int(std::floor(sy));
            const bool inside = ix >= 0 && iy >= 0 && ix < m_width && iy < m_height;
            out.SetRaw(x, r, inside ? Raw(ix, iy) : background);
        }
    }
    // Only 1-bit images use the padding, where the background is index 0 or 1.
    out.FillPadding(int(background & 1));
    *this = std::move(out);
    return true;
}

// TIFF through libtiff, read from and written to memory. One-bit and 8-bit single-sample
// strips are read row by row; everything else goes through libtiff's RGBA reader.
#include "platform/ImageCodecs.h"

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>

namespace {

// Stops libtiff from allocating more than this in one piece for a hostile header.
constexpr tmsize_t kMaxLibtiffAlloc = tmsize_t(512) << 20;
// Upper bound on the 32-bit RGBA raster that ReadRgba allocates, at four bytes per pixel. A 16384
// by 16384 image needs exactly 1 GiB and still passes, since only a larger size is refused.
constexpr std::size_t kMaxRgbaBytes = std::size_t(1) << 30;

// State shared by the stream callbacks and the error handler, passed to libtiff as the client
// handle. Exactly one of sink and data is set, and pos may lie past size after a seek.
struct MemoryStream {
    QByteArray* sink = nullptr;  // when writing
    const char* data = nullptr;  // when reading
    std::int64_t size = 0;
    std::int64_t pos = 0;
    QString error;  // first error libtiff reported
};

// Copies only what lies between pos and size, so a read at or past the end returns 0 instead of
// failing. While writing, it reads back from the sink, so bytes already written can be read again.
tmsize_t StreamRead(thandle_t h, void* buf, tmsize_t n)
{
    auto* s = static_cast<MemoryStream*>(h);
    const std::int64_t avail = std::max<std::int64_t>(0, s->size - s->pos);
    const std::int64_t count = std::min<std::int64_t>(n, avail);
    if (count > 0) std::memcpy(buf, (s->sink ? s->sink->constData() : s->data) + s->pos, std::size_t(count));
    s->pos += count;
    return tmsize_t(count);
}

// Refuses writes on a reading stream. A write past the current end first grows the sink to pos +
// n, and size follows the sink, so StreamSize and SEEK_END see the new length.
tmsize_t StreamWrite(thandle_t h, void* buf, tmsize_t n)
{
    auto* s = static_cast<MemoryStream*>(h);
    if (!s->sink || n < 0) return -1;
    const std::int64_t end = s->pos + n;
    if (end > s->sink->size()) s->sink->resize(qsizetype(end));
    std::memcpy(s->sink->data() + s->pos, buf, std::size_t(n));
    s->pos = end;
    s->size = s->sink->size();
    return n;
}

// SEEK_SET and any other whence count from 0. A target before the start returns -1 and leaves pos
// unchanged; a target past the end is allowed.
toff_t StreamSeek(thandle_t h, toff_t offset, int whence)
{
    auto* s = static_cast<MemoryStream*>(h);
    std::int64_t base = 0;
    if (whence == SEEK_CUR)
        base = s->pos;
    else if (whence == SEEK_END)
        base = s->size;
    const std::int64_t target = base + std::int64_t(offset);
    if (target < 0) return toff_t(-1);
    s->pos = target;
    return toff_t(target);
}

// The caller owns the bytes, so closing releases nothing.
int StreamClose(thandle_t)
{
    return 0;
}
toff_t StreamSize(thandle_t h)
{
    return toff_t(static_cast<MemoryStream*>(h)->size);
}
// Returning 0 tells libtiff that there is no mapping, so every read goes through StreamRead.
int StreamMap(thandle_t, void**, toff_t*)
{
    return 0;
}
void StreamUnmap(thandle_t, void*, toff_t) {}

// Keeps only the first message, cut to 511 characters; later errors leave it alone. The readers
// test stream.error after their calls, so an error reported inside a call fails it even when that
// call's own result does not.
int OnError(TIFF*, void* user, const char* module, const char* fmt, va_list ap)
{
    auto* s = static_cast<MemoryStream*>(user);
    if (s->error.isEmpty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, fmt, ap);
        s->error = QString::fromLocal8Bit(text);
    }
    return 1;
}

// Warnings are dropped: they neither fail a read nor reach the caller.
int OnWarning(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

// A TIFF handle over a memory stream, closed with the object.
class TiffHandle {
public:
    // The stream is handed to libtiff and to both handlers as user data, so it must outlive this
    // object. When opening fails, m_tif stays null and OnError may already have set the stream's
    // message, which callers pass on through Reason.
    TiffHandle(MemoryStream& stream, const char* mode)
    {
        TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
        TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxLibtiffAlloc);
        TIFFOpenOptionsSetErrorHandlerExtR(options, OnError, &stream);
        TIFFOpenOptionsSetWarningHandlerExtR(options, OnWarning, &stream);
        m_tif = TIFFClientOpenExt("memory", mode, &stream, StreamRead, StreamWrite, StreamSeek, StreamClose, StreamSize,
                                  StreamMap, StreamUnmap, options);
        TIFFOpenOptionsFree(options);
    }
    ~TiffHandle()
    {
        if (m_tif) TIFFClose(m_tif);
    }
    TiffHandle(const TiffHandle&) = delete;
    TiffHandle& operator=(const TiffHandle&) = delete;
    TIFF* get() const { return m_tif; }
    // Closes now, so that a writer's last directory reaches the stream.
    void Close()
    {
        // Clearing the pointer keeps the destructor from closing the handle a second time.
        if (m_tif) TIFFClose(m_tif);
        m_tif = nullptr;
    }

private:
    TIFF* m_tif = nullptr;
};

// libtiff's first message wins over the caller's generic text.
QString Reason(const MemoryStream& stream, const char* fallback)
{
    return stream.error.isEmpty() ? QString::fromLatin1(fallback) : stream.error;
}

// Weighted brightness on 0..255, with the weights in thousandths. White gives 255*1000/1000 = 255,
// and pure red gives 255*299/1000 = 76.
int Luminance(const PaletteColor& c)
{
    return (c.red * 299 + c.green * 587 + c.blue * 114) / 1000;
}

// The buffer takes libtiff's full scanline, which may be longer than the row the image keeps; only
// bytesPerRow of it is copied. Rows are read from 0 upward, one call each, so out must already be
// created at its final height.
QString ReadScanlines(TIFF* tif, const MemoryStream& stream, Image& out, std::size_t bytesPerRow)
{
    const tmsize_t lineSize = TIFFScanlineSize(tif);
    if (lineSize <= 0 || std::size_t(lineSize) < bytesPerRow) return Reason(stream, "Bad scanline size");
    std::vector<std::uint8_t> line(static_cast<std::size_t>(lineSize));
    for (int y = 0; y < out.GetHeight(); ++y) {
        if (TIFFReadScanline(tif, line.data(), std::uint32_t(y), 0) < 0 || !stream.error.isEmpty())
            return Reason(stream, "Read error");
        std::memcpy(out.GetRow(y), line.data(), bytesPerRow);
    }
    return {};
}

// Reads 256 entries per channel, relying on the caller having checked for 8 bits per sample. If
// any value is 256 or more, the map is taken as 16-bit and keeps each high byte, so 0xFF00 becomes
// 255; a map that never exceeds 255 is used as is.
void ReadColormap(TIFF* tif, Image& out)
{
    std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue) return;
    // Some writers store 8-bit values in the 16-bit map.
    bool eightBit = true;
    for (int i = 0; i < 256 && eightBit; ++i) eightBit = red[i] < 256 && green[i] < 256 && blue[i] < 256;
    const int shift = eightBit ? 0 : 8;
    for (int i = 0; i < 256; ++i)
        out.SetPaletteColor(
            i, {std::uint8_t(red[i] >> shift), std::uint8_t(green[i] >> shift), std::uint8_t(blue[i] >> shift)});
}

// Checks that libtiff's RGBA reader accepts the image, then bounds and allocates the raster,
// turning a failed allocation into a message. It decodes with the top row first and flattens the
// result onto white in a 24-bit image.
QString ReadRgba(TIFF* tif, const MemoryStream& stream, Image& out, std::uint32_t w, std::uint32_t h)
{
    char message[1024] = {};
    if (!TIFFRGBAImageOK(tif, message)) return QString::fromLocal8Bit(message);
    if (std::size_t(w) * h * 4 > kMaxRgbaBytes) return QStringLiteral("Image too large");
    ImageDetail::ZeroedVector<std::uint32_t> raster;
    try {
        raster.resize(std::size_t(w) * h);
    } catch (const std::bad_alloc&) {
        return QStringLiteral("Not enough memory");
    }
    if (!TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 0) || !stream.error.isEmpty())
        return Reason(stream, "Read error");
    if (!out.Create(int(w), int(h), 24)) return out.GetLastError();
    for (std::uint32_t y = 0; y < h; ++y) {
        std::uint8_t* row = out.GetRow(int(y));
        const std::uint32_t* src = raster.data() + std::size_t(y) * w;
        for (std::uint32_t x = 0; x < w; ++x) {
            // Colours come premultiplied: over white, each gains what the alpha leaves.
            const std::uint32_t p = src[x];
            // Example: alpha 128 with red 100 gives 100 + 127 = 227, and a fully transparent (0,
            // 0, 0, 0) pixel becomes white.
            const int uncovered = 255 - int(TIFFGetA(p));
            row[3 * x] = std::uint8_t(std::min(255, int(TIFFGetR(p)) + uncovered));
            row[3 * x + 1] = std::uint8_t(std::min(255, int(TIFFGetG(p)) + uncovered));
            row[3 * x + 2] = std::uint8_t(std::min(255, int(TIFFGetB(p)) + uncovered));
        }
    }
    return {};
}

}  // namespace

namespace ImageCodecs {

// Unit 2 means per centimetre: 118.11 per centimetre times 2.54 rounds to 300. Any value not
// strictly between 0 and a million, NaN included, gives 0.
int ToDpi(double value, int unit)
{
    if (unit == 2) value *= 2.54;
    if (!(value > 0 && value < 1e6)) return 0;
    return int(std::lround(value));
}

// Opens the bytes read-only without memory mapping and refuses a missing or zero size, or any side
// at kMaxSide or more. It then picks one of three readers from the sample layout and reads the
// resolution only after the pixels are decoded.
QString DecodeTiff(const QByteArray& bytes, Image& out)
{
    MemoryStream stream;
    stream.data = bytes.constData();
    stream.size = bytes.size();
    TiffHandle handle(stream, "rm");
    TIFF* tif = handle.get();
    if (!tif) return Reason(stream, "Not a TIFF file");

    std::uint32_t w = 0, h = 0;
    // Bits and samples fall back to libtiff's defaults, and a file without a photometric tag is
    // treated as min-is-white.
    std::uint16_t bps = 1, spp = 1, photometric = PHOTOMETRIC_MINISWHITE;
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h) || !w || !h)
        return Reason(stream, "Bad image size");
    if (w >= std::uint32_t(Image::kMaxSide) || h >= std::uint32_t(Image::kMaxSide))
        return QStringLiteral("Image too large");
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);

    const bool grey = photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK;
    // Only untiled single-sample images take the scanline paths; every other layout, depth or
    // colour model goes through the RGBA reader.
    const bool strips = !TIFFIsTiled(tif) && spp == 1;
    QString error;
    if (strips && bps == 1 && grey) {
        if (!out.Create(int(w), int(h), 1)) return out.GetLastError();
        const bool minIsWhite = photometric == PHOTOMETRIC_MINISWHITE;
        // Index 0 is the photometric's zero value, so min-is-white maps bit 0 to white and
        // min-is-black maps it to black, while the packed bits are copied unchanged.
        out.SetPaletteColor(0, minIsWhite ? PaletteColor{255, 255, 255} : PaletteColor{0, 0, 0});
        out.SetPaletteColor(1, minIsWhite ? PaletteColor{0, 0, 0} : PaletteColor{255, 255, 255});
        error = ReadScanlines(tif, stream, out, (std::size_t(w) + 7) / 8);
    } else if (strips && bps == 8 && (grey || photometric == PHOTOMETRIC_PALETTE)) {
        if (!out.Create(int(w), int(h), 8)) return out.GetLastError();
        // An inverted grey ramp: index 0 is white and index 255 is black.
        if (photometric == PHOTOMETRIC_MINISWHITE)
            for (int i = 0; i < 256; ++i)
                out.SetPaletteColor(i, {std::uint8_t(255 - i), std::uint8_t(255 - i), std::uint8_t(255 - i)});
        if (photometric == PHOTOMETRIC_PALETTE) ReadColormap(tif, out);
        error = ReadScanlines(tif, stream, out, w);
    } else {
        error = ReadRgba(tif, stream, out, w, h);
    }
    if (!error.isEmpty()) return error;

    float xRes = 0, yRes = 0;
    std::uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    // Any unit other than centimetres, including no unit at all, is treated as inches, so the
    // value passes through unscaled.
    const int unitCode = unit == RESUNIT_CENTIMETER ? 2 : 1;
    if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xRes)) out.SetXDPI(ToDpi(xRes, unitCode));
    if (TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yRes)) out.SetYDPI(ToDpi(yRes, unitCode));
    return {};
}

// Encodes into a local buffer and assigns out only when every step has succeeded, so on failure
// out keeps what it held.
QString EncodeTiff(const Image& image, QByteArray& out)
{
    QByteArray bytes;
    MemoryStream stream;
    stream.sink = &bytes;
    TiffHandle handle(stream, "w");
    TIFF* tif = handle.get();
    if (!tif) return Reason(stream, "Can't create TIFF");

    const int w = image.GetWidth(), h = image.GetHeight(), bpp = image.GetBpp();
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, std::uint32_t(w));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, std::uint32_t(h));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    if (image.GetXDPI() > 0 && image.GetYDPI() > 0) {
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(image.GetXDPI()));
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(image.GetYDPI()));
    }
    std::size_t rowBytes = 0;
    if (bpp == 1) {
        // Picks the photometric that keeps the palette's brightness order. Black at 0 and white at
        // 1 give 0 < 255, so the file is min-is-black.
        const bool zeroIsDark = Luminance(image.GetPaletteColor(0)) < Luminance(image.GetPaletteColor(1));
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, zeroIsDark ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_MINISWHITE);
        // CCITT Group 4 over a single strip that holds every row.
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, std::uint32_t(h));
        rowBytes = (std::size_t(w) + 7) / 8;
    } else if (bpp == 8) {
        // A palette whose entry i is (i, i, i) is written as plain min-is-black grey; any other
        // palette becomes a colour map.
        bool greyRamp = true;
        for (int i = 0; i < 256 && greyRamp; ++i)
            greyRamp = image.GetPaletteColor(i) == PaletteColor{std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)};
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        if (greyRamp) {
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        } else {
            std::vector<std::uint16_t> red(256), green(256), blue(256);
            for (int i = 0; i < 256; ++i) {
                const PaletteColor c = image.GetPaletteColor(i);
                // Multiplying by 257 spreads 0..255 over the 16-bit range: 255 becomes 65535 and
                // 128 becomes 32896.
                red[i] = std::uint16_t(c.red * 257);
                green[i] = std::uint16_t(c.green * 257);
                blue[i] = std::uint16_t(c.blue * 257);
            }
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
            TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
        }
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
        rowBytes = std::size_t(w);
    } else {
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
        rowBytes = std::size_t(w) * 3;
    }

    // TIFFWriteScanline takes a non-const pointer, so it gets this scratch copy of each row rather
    // than the image's own memory.
    std::vector<std::uint8_t> line(rowBytes);
    for (int y = 0; y < h; ++y) {
        std::memcpy(line.data(), image.GetRow(y), rowBytes);
        if (TIFFWriteScanline(tif, line.data(), std::uint32_t(y), 0) < 0) return Reason(stream, "Write error");
    }
    // The directory is written and the handle closed before out is set, so the last bytes reach
    // the sink. An error reported during the close still fails the encode.
    if (!TIFFWriteDirectory(tif) || !stream.error.isEmpty()) return Reason(stream, "Write error");
    handle.Close();
    if (!stream.error.isEmpty()) return stream.error;
    out = bytes;
    return {};
}

}  // namespace ImageCodecs

// JPEG through libjpeg. Its default error handler ends the process, so ours jumps back
// to the calling function instead; no object with a destructor lives across the jump.
#include "platform/ImageCodecs.h"

#include <cstdio>  // jpeglib.h needs FILE
#include <jpeglib.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

namespace {

// The manager must stay the first member: libjpeg only knows `cinfo->err`, and the handlers cast
// that pointer back to the whole struct to reach `jump` and `text`. An empty `text` after a
// failure makes the caller report "JPEG error".
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char text[JMSG_LENGTH_MAX] = {};
};

// Formats libjpeg's message into `text`, then jumps to the setjmp in DecodeInto or EncodeInto,
// which returns false. The caller then destroys the libjpeg object and frees the scratch row, so
// nothing is leaked on this path.
[[noreturn]] void OnErrorExit(j_common_ptr cinfo)
{
    auto* error = reinterpret_cast<JpegError*>(cinfo->err);
    cinfo->err->format_message(cinfo, error->text);
    std::longjmp(error->jump, 1);
}

// Discards messages that libjpeg would otherwise print.
void OnMessage(j_common_ptr) {}

// Corrupt data only warns in libjpeg; a warning counts as a failure here.
void OnEmit(j_common_ptr cinfo, int level)
{
    // Level -1 is a warning and aborts like an error. Trace levels (0 and up) are ignored.
    if (level < 0) OnErrorExit(cinfo);
}

// Must run before `cinfo.err` is set and before jpeg_create_*, because libjpeg may report errors
// from creation onwards.
void InstallHandlers(JpegError& error)
{
    jpeg_std_error(&error.manager);
    error.manager.error_exit = OnErrorExit;
    error.manager.output_message = OnMessage;
    error.manager.emit_message = OnEmit;
}

// Decodes into `out` (created inside, after the header is known). The whole body runs
// under the jump, so it touches only plain data and `out`'s member functions.
bool DecodeInto(jpeg_decompress_struct& cinfo, JpegError& error, const QByteArray& bytes, Image& out,
                JSAMPROW* volatile& scratch)
{
    // A nonzero return means OnErrorExit jumped here. `scratch` is a volatile reference so the
    // pointer stored after setjmp is still correct after the jump.
    if (setjmp(error.jump)) return false;
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    // Checked on the header alone, before any pixel memory is allocated. The snprintf sets the
    // text the caller will return.
    if (cinfo.image_width >= unsigned(Image::kMaxSide) || cinfo.image_height >= unsigned(Image::kMaxSide)) {
        std::snprintf(error.text, sizeof error.text, "Image too large");
        return false;
    }
    // CMYK and YCCK are both requested as CMYK and turned into RGB below. Any single-component
    // file becomes 8-bit grey.
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    const bool grey = cinfo.num_components == 1;
    cinfo.out_color_space = grey ? JCS_GRAYSCALE : (cmyk ? JCS_CMYK : JCS_RGB);
    jpeg_start_decompress(&cinfo);
    // Created only after jpeg_start_decompress, when output_width and output_height are final.
    // Image's own error text is copied into `text`, possibly truncated.
    if (!out.Create(int(cinfo.output_width), int(cinfo.output_height), grey ? 8 : 24)) {
        std::snprintf(error.text, sizeof error.text, "%s", out.GetLastError().toLocal8Bit().constData());
        return false;
    }
    // Holds width times components, e.g. 100 CMYK pixels gives 400 bytes. For grey and RGB it
    // equals the row's payload, so the whole line is copied as is.
    const std::size_t lineBytes = std::size_t(cinfo.output_width) * std::size_t(cinfo.output_components);
    // Plain malloc rather than a container, so no destructor is skipped by a jump. A failed
    // allocation returns with an empty text, reported as "JPEG error".
    scratch = static_cast<JSAMPROW*>(std::malloc(sizeof(JSAMPROW)));
    if (!scratch) return false;
    scratch[0] = static_cast<JSAMPROW>(std::malloc(lineBytes));
    if (!scratch[0]) return false;
    while (cinfo.output_scanline < cinfo.output_height) {
        // Read before jpeg_read_scanlines, because that call advances output_scanline.
        const int y = int(cinfo.output_scanline);
        jpeg_read_scanlines(&cinfo, scratch, 1);
        std::uint8_t* row = out.GetRow(y);
        const std::uint8_t* src = scratch[0];
        if (!cmyk) {
            std::memcpy(row, src, lineBytes);
            continue;
        }
        // Adobe writes CMYK inverted: each channel times the key gives the colour.
        const bool inverted = cinfo.saw_Adobe_marker;
        for (unsigned x = 0; x < cinfo.output_width; ++x, src += 4) {
            // Example with the Adobe marker: stored C = 200 and K = 128 give 200 * 128 / 255 =
            // 100. Without the marker, each byte is complemented first.
            const int k = inverted ? src[3] : 255 - src[3];
            for (int c = 0; c < 3; ++c) {
                const int v = inverted ? src[c] : 255 - src[c];
                row[3 * x + unsigned(c)] = std::uint8_t(v * k / 255);
            }
        }
    }
    // Can still jump on trailing corrupt data, which fails the whole decode.
    jpeg_finish_decompress(&cinfo);
    return true;
}

// jpeg_mem_dest allocates `buffer` with malloc and sets `size` when compression finishes.
// EncodeJpeg copies it out and frees it.
struct JpegSink {
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
};

bool EncodeInto(jpeg_compress_struct& cinfo, JpegError& error, const Image& image, JpegSink& sink,
                JSAMPROW* volatile& scratch)
{
    if (setjmp(error.jump)) return false;
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &sink.buffer, &sink.size);
    // Both 1-bit and 8-bit pictures are written as one grey channel.
    const bool grey = image.GetBpp() <= 8;
    cinfo.image_width = JDIMENSION(image.GetWidth());
    cinfo.image_height = JDIMENSION(image.GetHeight());
    cinfo.input_components = grey ? 1 : 3;
    cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    // Density is written in inches only when both values are known and fit libjpeg's 16-bit
    // fields. Otherwise the defaults from jpeg_set_defaults stay.
    if (image.GetXDPI() > 0 && image.GetYDPI() > 0 && image.GetXDPI() <= 65535 && image.GetYDPI() <= 65535) {
        cinfo.density_unit = 1;
        cinfo.X_density = UINT16(image.GetXDPI());
        cinfo.Y_density = UINT16(image.GetYDPI());
    }
    scratch = static_cast<JSAMPROW*>(std::malloc(sizeof(JSAMPROW)));
    if (!scratch) return false;
    // Width times 3 bytes serves both the RGB copy and the one-byte-per-pixel grey line.
    scratch[0] = static_cast<JSAMPROW>(std::malloc(std::size_t(image.GetWidth()) * 3));
    if (!scratch[0]) return false;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = int(cinfo.next_scanline);
        if (!grey) {
            std::memcpy(scratch[0], image.GetRow(y), std::size_t(image.GetWidth()) * 3);
        } else {
            // Palette pictures are written as the luminance of their entries.
            for (int x = 0; x < image.GetWidth(); ++x) {
                const PaletteColor c = image.GetPaletteColor(image.GetPixelIndex(x, y));
                // Integer weights in thousandths: pure red 255 gives 255 * 299 / 1000 = 76.
                scratch[0][x] = JSAMPLE((c.red * 299 + c.green * 587 + c.blue * 114) / 1000);
            }
        }
        jpeg_write_scanlines(&cinfo, scratch, 1);
    }
    jpeg_finish_compress(&cinfo);
    return true;
}

// Accepts a null table and a null row, since allocation may have stopped after either malloc.
void FreeScratch(JSAMPROW* scratch)
{
    if (!scratch) return;
    std::free(scratch[0]);
    std::free(scratch);
}

}  // namespace

namespace ImageCodecs {

QString DecodeJpeg(const QByteArray& bytes, Image& out)
{
    if (bytes.isEmpty()) return QStringLiteral("Empty JPEG file");
    jpeg_decompress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    JpegError error;
    InstallHandlers(error);
    cinfo.err = &error.manager;
    JSAMPROW* volatile scratch = nullptr;
    const bool ok = DecodeInto(cinfo, error, bytes, out, scratch);
    jpeg_destroy_decompress(&cinfo);
    FreeScratch(scratch);
    // `out` may be half filled here; Image empties it after a failure.
    if (!ok) return error.text[0] ? QString::fromLocal8Bit(error.text) : QStringLiteral("JPEG error");

    // Only JFIF inch or centimetre densities are used. For example, 118 dots per centimetre gives
    // 118 * 2.54, rounded to 300.
    if (cinfo.saw_JFIF_marker && (cinfo.density_unit == 1 || cinfo.density_unit == 2)) {
        out.SetXDPI(ToDpi(cinfo.X_density, cinfo.density_unit));
        out.SetYDPI(ToDpi(cinfo.Y_density, cinfo.density_unit));
    }
    return {};
}

QString EncodeJpeg(const Image& image, QByteArray& out)
{
    jpeg_compress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    JpegError error;
    InstallHandlers(error);
    cinfo.err = &error.manager;
    JpegSink sink;
    JSAMPROW* volatile scratch = nullptr;
    const bool ok = EncodeInto(cinfo, error, image, sink, scratch);
    jpeg_destroy_compress(&cinfo);
    FreeScratch(scratch);
    // The output is replaced only after a complete encode. The libjpeg buffer is freed on every
    // path.
    if (ok && sink.buffer && sink.size > 0)
        out = QByteArray(reinterpret_cast<const char*>(sink.buffer), qsizetype(sink.size));
    std::free(sink.buffer);
    if (!ok) return error.text[0] ? QString::fromLocal8Bit(error.text) : QStringLiteral("JPEG error");
    return {};
}

}  // namespace ImageCodecs

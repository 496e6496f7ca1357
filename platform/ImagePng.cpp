// PNG through libpng. libpng reports errors by a long jump to the reading function:
// no object with a destructor is created between the jump's set-up and a libpng call.
#include "platform/ImageCodecs.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>

namespace {

// The in-memory cursor that ReadBytes advances. It also serves as libpng's error pointer, so
// OnError's text lands in `error` for DecodePng to return.
struct PngSource {
    const png_byte* data = nullptr;
    std::size_t size = 0;
    std::size_t pos = 0;
    char error[256] = {};
};

// Records the message, then jumps to whichever of ReadHeader, SetUpExpansion or ReadRows set the
// active jump buffer; that function returns false.
void OnError(png_structp png, png_const_charp message)
{
    auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
    std::snprintf(source->error, sizeof source->error, "%s", message ? message : "PNG error");
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// `pos` never exceeds `size`, so the subtraction cannot wrap. A short read goes through png_error
// and OnError.
void ReadBytes(png_structp png, png_bytep out, png_size_t count)
{
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (count > source->size - source->pos) png_error(png, "Unexpected end of PNG data");
    std::memcpy(out, source->data + source->pos, count);
    source->pos += count;
}

// Lives in DecodePng's frame, outside every jump, so its destructor releases the libpng structures
// on each return.
struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngReader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// Reads every row into place; the kinds of PNG are told apart before this.
// Returns false after a libpng error (its text in source.error).
bool ReadRows(PngReader& reader, png_bytepp rows)
{
    // Each stage sets its own jump because a setjmp is only valid while its function is still
    // running.
    if (setjmp(png_jmpbuf(reader.png))) return false;
    png_read_image(reader.png, rows);
    png_read_end(reader.png, nullptr);
    return true;
}

bool ReadHeader(PngReader& reader)
{
    if (setjmp(png_jmpbuf(reader.png))) return false;
    // Makes png_read_info refuse sides of kMaxSide or more, and caps the memory for any single
    // chunk at 16 MiB.
    png_set_user_limits(reader.png, Image::kMaxSide - 1, Image::kMaxSide - 1);
    png_set_chunk_malloc_max(reader.png, 16u << 20);
    png_read_info(reader.png, reader.info);
    return true;
}

bool SetUpExpansion(PngReader& reader, bool& bilevel)
{
    if (setjmp(png_jmpbuf(reader.png))) return false;
    png_structp png = reader.png;
    png_infop info = reader.info;
    const int colourType = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    const bool transparent = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // One-bit grey or palette pictures without transparency are read straight into a 1-bit Image;
    // all others are expanded.
    bilevel = depth == 1 && !transparent && (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_PALETTE);
    if (!bilevel) {
        // Everything else becomes 8-bit RGBA, composed over white afterwards.
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    // Recomputes the row size after the transformations, e.g. 100 expanded pixels give 400 bytes.
    png_read_update_info(png, info);
    return true;
}

}  // namespace

namespace ImageCodecs {

QString DecodePng(const QByteArray& bytes, Image& out)
{
    PngSource source;
    source.data = reinterpret_cast<const png_byte*>(bytes.constData());
    source.size = std::size_t(bytes.size());
    if (source.size < 8 || png_sig_cmp(source.data, 0, 8) != 0) return QStringLiteral("Not a PNG file");

    PngReader reader;
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, OnError, OnWarning);
    if (!reader.png) return QStringLiteral("Not enough memory");
    reader.info = png_create_info_struct(reader.png);
    if (!reader.info) return QStringLiteral("Not enough memory");
    png_set_read_fn(reader.png, &source, ReadBytes);

    bool bilevel = false;
    // Both stages report through `source.error`.
    if (!ReadHeader(reader) || !SetUpExpansion(reader, bilevel)) return QString::fromLocal8Bit(source.error);
    const int w = int(png_get_image_width(reader.png, reader.info));
    const int h = int(png_get_image_height(reader.png, reader.info));
    if (w < 1 || h < 1 || w >= Image::kMaxSide || h >= Image::kMaxSide) return QStringLiteral("Image too large");

    // Deflate packs at most about 1032 bytes into one, so a file too short for its size
    // is refused before the rows are allocated.
    const std::size_t rowBytes = png_get_rowbytes(reader.png, reader.info);
    // Adds one filter byte per row. Example: 20000 RGBA rows of 80,000 bytes need at least 80,001
    // * 20000 / 1032, about 1.55 MB of file.
    if ((rowBytes + 1) * std::size_t(h) / 1032 > source.size) return QStringLiteral("PNG data truncated");

    std::vector<png_bytep> rows(static_cast<std::size_t>(h));
    ImageDetail::ZeroedVector<png_byte> rgba;
    if (bilevel) {
        if (!out.Create(w, h, 1)) return out.GetLastError();
        if (png_get_color_type(reader.png, reader.info) == PNG_COLOR_TYPE_PALETTE) {
            png_colorp palette = nullptr;
            int count = 0;
            if (png_get_PLTE(reader.png, reader.info, &palette, &count) && palette)
                for (int i = 0; i < std::min(count, 2); ++i)
                    out.SetPaletteColor(i, {palette[i].red, palette[i].green, palette[i].blue});
        }
        // The rows point straight into the picture top first, so libpng writes the packed bits in
        // place.
        for (int y = 0; y < h; ++y) rows[std::size_t(y)] = out.GetRow(y);
    } else {
        // Caps the RGBA buffer at 1 GiB: 20000 x 20000 x 4 = 1.6 GB is refused.
        if (std::size_t(w) * std::size_t(h) * 4 > (std::size_t(1) << 30)) return QStringLiteral("Image too large");
        try {
            rgba.resize(std::size_t(w) * std::size_t(h) * 4);
        } catch (const std::bad_alloc&) {
            return QStringLiteral("Not enough memory");
        }
        for (int y = 0; y < h; ++y) rows[std::size_t(y)] = rgba.data() + std::size_t(y) * w * 4;
    }
    if (!ReadRows(reader, rows.data())) return QString::fromLocal8Bit(source.error);

    if (!bilevel) {
        // Composites over white with rounding: colour 0 at alpha 128 gives (0 + 255 * 127 + 127) /
        // 255 = 127.
        if (!out.Create(w, h, 24)) return out.GetLastError();
        for (int y = 0; y < h; ++y) {
            const png_byte* src = rows[std::size_t(y)];
            std::uint8_t* dst = out.GetRow(y);
            for (int x = 0; x < w; ++x, src += 4, dst += 3) {
                const int alpha = src[3];
                for (int k = 0; k < 3; ++k) dst[k] = std::uint8_t((src[k] * alpha + 255 * (255 - alpha) + 127) / 255);
            }
        }
    }

    png_uint_32 xRes = 0, yRes = 0;
    int unit = PNG_RESOLUTION_UNKNOWN;
    // pHYs counts per metre. Dividing by 100 gives per centimetre, so 11811 per metre becomes 300
    // dpi.
    if (png_get_pHYs(reader.png, reader.info, &xRes, &yRes, &unit) && unit == PNG_RESOLUTION_METER) {
        out.SetXDPI(ToDpi(xRes / 100.0, 2));
        out.SetYDPI(ToDpi(yRes / 100.0, 2));
    }
    return {};
}

}  // namespace ImageCodecs

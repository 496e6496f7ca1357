// PCX: a 128-byte header, run-length encoded scan lines (each line all its planes one
// after the other) and, for 256 colours, a palette after the marker 12 at the end.
// Read: 1 bit x 1 plane, 1 bit x 2-4 planes (EGA colours), 8 bits x 1 plane
// (palette), 8 bits x 3 planes (RGB).
#include "platform/ImageCodecs.h"

#include <algorithm>

namespace {

// Scan-line data starts at this offset; the header fields are read at fixed offsets inside it.
constexpr int kHeaderSize = 128;

// Little-endian 16 bits: bytes 0x20 0x03 give 800. There is no bounds check, so callers read only
// offsets below 128 after the size test.
int Word(const QByteArray& b, int offset)
{
    return std::uint8_t(b[offset]) | std::uint8_t(b[offset + 1]) << 8;
}

// Runs may cross the end of a line, so the data is read as one stream.
struct RunLengthReader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
    // Copies of `value` still owed from a run that crossed the end of the previous Read.
    std::size_t run = 0;
    std::uint8_t value = 0;

    // Fills exactly `count` bytes, or returns false when the data ends first. A byte with both top
    // bits set is a count in its low six bits, followed by the value: 0xC5 0xFF gives five 0xFF. A
    // count of zero consumes its value and yields nothing.
    bool Read(std::uint8_t* out, std::size_t count)
    {
        std::size_t filled = 0;
        while (filled < count) {
            if (run > 0) {
                const std::size_t n = std::min(run, count - filled);
                std::fill_n(out + filled, n, value);
                filled += n;
                run -= n;
                continue;
            }
            if (pos >= size) return false;
            const std::uint8_t b = data[pos++];
            if ((b & 0xC0) != 0xC0) {
                out[filled++] = b;
                continue;
            }
            if (pos >= size) return false;
            run = b & 0x3F;
            value = data[pos++];
        }
        return true;
    }
};

}  // namespace

namespace ImageCodecs {

QString DecodePcx(const QByteArray& bytes, Image& out)
{
    if (bytes.size() < kHeaderSize || std::uint8_t(bytes[0]) != 0x0A) return QStringLiteral("Not a PCX file");
    const int encoding = std::uint8_t(bytes[2]);
    const int bitsPerPlane = std::uint8_t(bytes[3]);
    // The window is inclusive, so xMin 0 and xMax 799 give a width of 800.
    const int xMin = Word(bytes, 4), yMin = Word(bytes, 6), xMax = Word(bytes, 8), yMax = Word(bytes, 10);
    const int hDpi = Word(bytes, 12), vDpi = Word(bytes, 14);
    const int planes = std::uint8_t(bytes[65]);
    const int bytesPerLine = Word(bytes, 66);
    // Encoding 0 is read as raw lines below; 1 is run-length.
    if (encoding > 1) return QStringLiteral("Unknown PCX encoding");
    if (xMax < xMin || yMax < yMin) return QStringLiteral("Bad PCX image size");
    const int w = xMax - xMin + 1, h = yMax - yMin + 1;
    if (w >= Image::kMaxSide || h >= Image::kMaxSide) return QStringLiteral("Image too large");

    enum class Kind {
        Mono,
        Ega,
        Indexed,
        Rgb
    };
    Kind kind;
    if (bitsPerPlane == 1 && planes == 1)
        kind = Kind::Mono;
    else if (bitsPerPlane == 1 && planes >= 2 && planes <= 4)
        kind = Kind::Ega;
    else if (bitsPerPlane == 8 && planes == 1)
        kind = Kind::Indexed;
    else if (bitsPerPlane == 8 && planes == 3)
        kind = Kind::Rgb;
    else
        return QStringLiteral("Unsupported PCX depth");
    // One plane's line must hold the width, e.g. 801 one-bit pixels need at least 101 bytes.
    if (bytesPerLine < (w * bitsPerPlane + 7) / 8) return QStringLiteral("Bad PCX line length");

    // A run gives at most 63 bytes: refuse data that cannot fill the picture before
    // allocating it.
    const std::size_t needed = std::size_t(bytesPerLine) * std::size_t(planes) * std::size_t(h);
    // Example: 1000 run-length bytes yield at most 63,000 bytes, so an 800x600 8-bit picture
    // needing 480,000 is refused.
    const std::size_t available = std::size_t(bytes.size() - kHeaderSize) * (encoding == 1 ? 63 : 1);
    if (available < needed) return QStringLiteral("PCX data truncated");

    // Ega and Indexed both become 8-bit palette pictures; the EGA colours come from header bytes
    // 16 to 63.
    if (!out.Create(w, h, kind == Kind::Mono ? 1 : kind == Kind::Rgb ? 24 : 8)) return out.GetLastError();
    if (kind == Kind::Ega)
        for (int i = 0; i < 16; ++i)
            out.SetPaletteColor(
                i, {std::uint8_t(bytes[16 + 3 * i]), std::uint8_t(bytes[17 + 3 * i]), std::uint8_t(bytes[18 + 3 * i])});
    const std::size_t lineSize = std::size_t(bytesPerLine) * std::size_t(planes);
    std::vector<std::uint8_t> line(lineSize);
    const auto* raw = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    // The same cursor serves raw lines, so `pos` marks where the picture data ends in both
    // encodings.
    RunLengthReader reader{raw, std::size_t(bytes.size()), kHeaderSize};
    for (int y = 0; y < h; ++y) {
        if (encoding == 1) {
            if (!reader.Read(line.data(), lineSize)) return QStringLiteral("PCX data truncated");
        } else {
            if (reader.size - reader.pos < lineSize) return QStringLiteral("PCX data truncated");
            std::copy_n(raw + reader.pos, lineSize, line.data());
            reader.pos += lineSize;
        }
        std::uint8_t* row = out.GetRow(y);
        switch (kind) {
        // Only the pixel bytes are copied, and the row padding keeps its zeros.
        case Kind::Mono: std::copy_n(line.data(), (w + 7) / 8, row); break;
        case Kind::Indexed: std::copy_n(line.data(), w, row); break;
        case Kind::Rgb:
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c) row[3 * x + c] = line[std::size_t(c) * bytesPerLine + x];
            break;
        case Kind::Ega:
            for (int x = 0; x < w; ++x) {
                int index = 0;
                for (int p = 0; p < planes; ++p)
                    index |= ((line[std::size_t(p) * bytesPerLine + x / 8] >> (7 - x % 8)) & 1) << p;
                row[x] = std::uint8_t(index);
            }
            break;
        }
    }
    if (kind == Kind::Indexed) {
        // 769 is the marker plus 256 three-byte entries. Requiring `at` to be at or after the end
        // of the pixel data keeps picture bytes from being read as a palette.
        const qsizetype at = bytes.size() - 769;
        if (at < qsizetype(reader.pos) || std::uint8_t(bytes[at]) != 12) return QStringLiteral("PCX palette missing");
        for (int i = 0; i < 256; ++i)
            out.SetPaletteColor(i, {raw[at + 1 + 3 * i], raw[at + 2 + 3 * i], raw[at + 3 + 3 * i]});
    }
    // Stored unchanged, so a header without a resolution gives 0.
    out.SetXDPI(hDpi);
    out.SetYDPI(vDpi);
    return {};
}

}  // namespace ImageCodecs

// Test pages in every page-image format, made in memory. Formats Qt can write come from
// Qt's writers; GIF, TGA and PCX are written here by small encoders.
#pragma once

#include "platform/Image.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <cstdint>
#include <vector>

namespace ImageFixtures {

// A white page with black bars (like lines of text), a frame and a diagonal stroke.
inline QImage TestPage(int width = 200, int height = 120)
{
    // Bars start at row 10 every 14 rows while each still ends 10 rows above the bottom. Their
    // widths vary by y % 3, so at 200 wide the bar at y = 10 is 150 long. The top two rows and the
    // left two columns form the frame.
    QImage page(width, height, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (int y = 10; y + 6 < height - 10; y += 14) painter.drawRect(12, y, width - 40 - (y % 3) * 10, 6);
    painter.drawRect(0, 0, width, 2);
    painter.drawRect(0, 0, 2, height);
    painter.setPen(QPen(Qt::black, 3));
    painter.drawLine(width / 2, 5, width - 5, height - 5);
    painter.end();
    return page;
}

inline bool IsInk(QRgb pixel)
{
    // This threshold is the one all comparisons against decoded pictures use.
    return qGray(pixel) < 128;
}

inline QByteArray WithQt(const QImage& image, const char* format, int quality = -1)
{
    // The bytes are whatever the writer produced: a missing writer plugin or a failed write leaves
    // them empty, which the decode test asserts against. A quality of -1 keeps the writer's
    // default.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0) writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

inline void Put16(QByteArray& out, int v)
{
    // Little-endian, low byte first, as GIF and PCX headers expect.
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

// A two-colour GIF whose LZW stream holds literals only, with a clear code after every
// two, so the code width stays at three bits.
inline QByteArray Gif(const QImage& page)
{
    const int w = page.width(), h = page.height();
    QByteArray out("GIF89a");
    Put16(out, w);
    Put16(out, h);
    // The colour table is black, white and two unused blacks. Index 0 is ink and index 1 is paper,
    // matching the codes written below.
    out.append(char(0x81));  // global colour table of 4 entries
    out.append(char(0));
    out.append(char(0));
    const char colours[] = {0, 0, 0, char(255), char(255), char(255), 0, 0, 0, 0, 0, 0};
    out.append(colours, sizeof colours);
    // Image descriptor at origin 0,0 covering the whole page, with no local colour table and no
    // interlacing.
    out.append(',');
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, w);
    Put16(out, h);
    out.append(char(0));
    out.append(char(2));  // minimum code size

    std::vector<std::uint8_t> data;
    std::uint32_t accumulator = 0;
    int bits = 0;
    // Codes are packed least significant bit first. At most seven leftover bits wait in the
    // accumulator between calls.
    const auto putCode = [&](int code) {
        accumulator |= std::uint32_t(code) << bits;
        bits += 3;
        while (bits >= 8) {
            data.push_back(std::uint8_t(accumulator & 0xFF));
            accumulator >>= 8;
            bits -= 8;
        }
    };
    int sinceClear = 0;
    // With a minimum code size of 2, the clear code is 4 and the end code 5. Each stream starts
    // with a clear.
    putCode(4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (sinceClear == 2) {
                putCode(4);
                sinceClear = 0;
            }
            putCode(IsInk(page.pixel(x, y)) ? 0 : 1);
            ++sinceClear;
        }
    putCode(5);
    // Flushes the last partial byte, zero-padded above the code bits.
    if (bits > 0) data.push_back(std::uint8_t(accumulator & 0xFF));
    // GIF data sub-blocks hold at most 255 bytes, each after its length byte. The zero-length
    // block and the trailer follow.
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, data.size() - at);
        out.append(char(n));
        out.append(reinterpret_cast<const char*>(data.data() + at), qsizetype(n));
    }
    out.append(char(0));
    out.append(';');
    return out;
}

// Uncompressed 24-bit TGA, top row first; version 2.0 ends with a footer.
inline QByteArray Tga(const QImage& page, bool version2 = true)
{
    QByteArray out(18, 0);
    // Image type 2 marks uncompressed true-colour. Width and height are 16-bit little-endian, so
    // pages wider than 65535 cannot be written.
    out[2] = 2;
    out[12] = char(page.width() & 0xFF);
    out[13] = char(page.width() >> 8);
    out[14] = char(page.height() & 0xFF);
    out[15] = char(page.height() >> 8);
    out[16] = 24;
    // Bit 0x20 of the descriptor marks the origin at the top, which is why rows are written from y
    // = 0 down. Pixels go blue, green, red.
    out[17] = 0x20;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QRgb p = page.pixel(x, y);
            out.append(char(qBlue(p)));
            out.append(char(qGreen(p)));
            out.append(char(qRed(p)));
        }
    if (!version2) return out;
    // The footer is two zero offsets, then the signature with its terminating NUL.
    out.append(QByteArray(8, 0));
    out.append("TRUEVISION-XFILE.");
    out.append(char(0));
    return out;
}

// One-bit run-length encoded PCX (bit 1 white), resolution as given.
inline QByteArray Pcx(const QImage& page, int dpi = 300)
{
    const int w = page.width(), h = page.height();
    // Rows are padded to an even byte count: 200 pixels take (215 / 16) * 2 = 26 bytes, room for
    // 208 bits.
    const int bytesPerLine = ((w + 15) / 16) * 2;
    QByteArray out(128, 0);
    out[0] = 0x0A;
    out[1] = 5;
    out[2] = 1;
    out[3] = 1;
    const auto set16 = [&](int at, int v) {
        out[at] = char(v & 0xFF);
        out[at + 1] = char(v >> 8);
    };
    // The window's far corner is inclusive, hence width - 1 and height - 1.
    set16(8, w - 1);
    set16(10, h - 1);
    set16(12, dpi);
    set16(14, dpi);
    out[65] = 1;
    set16(66, bytesPerLine);
    for (int y = 0; y < h; ++y) {
        // Rows start all ones, so paper and padding bits are white. Ink clears bits from the most
        // significant end: x = 9 clears 0x40 of byte 1.
        std::vector<std::uint8_t> line(std::size_t(bytesPerLine), 0xFF);
        for (int x = 0; x < w; ++x)
            if (IsInk(page.pixel(x, y))) line[std::size_t(x / 8)] &= std::uint8_t(~(0x80 >> (x % 8)));
        for (std::size_t i = 0; i < line.size();) {
            std::size_t run = 1;
            while (i + run < line.size() && run < 63 && line[i + run] == line[i]) ++run;
            // Runs are cut at 63. A lone byte whose top two bits are set still needs a count byte,
            // or the reader would take it for one: a single 0xFF goes out as 0xC1 0xFF.
            if (run > 1 || (line[i] & 0xC0) == 0xC0) out.append(char(0xC0 | run));
            out.append(char(line[i]));
            i += run;
        }
    }
    return out;
}

inline QImage WithDpi(QImage image, int dpi)
{
    // Dots per metre, rounded: 300 dpi gives 11811.02, stored as 11811, which reads back as 300.
    image.setDotsPerMeterX(int(dpi / 0.0254 + 0.5));
    image.setDotsPerMeterY(int(dpi / 0.0254 + 0.5));
    return image;
}

struct Fixture {
    const char* extension;
    ImageFormat format;
    QByteArray bytes;
    // Marks encodings whose decoded pixels may differ from the page; the decode test then allows
    // up to 1% of pixels wrong.
    bool lossy = false;
};

// The test page in every readable format of the page image's extension table.
inline std::vector<Fixture> AllFormats(const QImage& page = TestPage())
{
    // Tiff, PNG and BMP come in colour and in grey or one-bit form, so their decoders meet more
    // than one depth. GIF, ICO, TGA and WBMP are made from the page without its resolution, and
    // PCX writes its own 300 dpi.
    const QImage at300 = WithDpi(page, 300);
    return {
        {"tif", ImageFormat::Tiff, WithQt(at300, "tiff")},
        {"tif", ImageFormat::Tiff, WithQt(at300.convertToFormat(QImage::Format_Grayscale8), "tiff")},
        {"png", ImageFormat::Png, WithQt(at300, "png")},
        {"png", ImageFormat::Png, WithQt(at300.convertToFormat(QImage::Format_Mono), "png")},
        {"jpg", ImageFormat::Jpeg, WithQt(at300, "jpeg", 95), true},
        {"bmp", ImageFormat::Bmp, WithQt(at300, "bmp")},
        {"bmp", ImageFormat::Bmp, WithQt(at300.convertToFormat(QImage::Format_Mono), "bmp")},
        {"gif", ImageFormat::Gif, Gif(page)},
        {"ico", ImageFormat::Ico, WithQt(page, "ico")},
        {"tga", ImageFormat::Tga, Tga(page)},
        {"tga", ImageFormat::Tga, Tga(page, false)},
        {"wbmp", ImageFormat::Wbmp, WithQt(page.convertToFormat(QImage::Format_Mono), "wbmp")},
        {"pcx", ImageFormat::Pcx, Pcx(page)},
    };
}

}  // namespace ImageFixtures

// BMP, GIF, ICO, TGA and WBMP through Qt's image readers (TGA and WBMP come with
// qt6-image-formats-plugins). The size is checked before anything is decoded.
#include "platform/ImageCodecs.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <algorithm>

namespace {

const char* QtFormatName(ImageFormat format)
{
    switch (format) {
    case ImageFormat::Bmp: return "bmp";
    case ImageFormat::Gif: return "gif";
    case ImageFormat::Ico: return "ico";
    case ImageFormat::Tga: return "tga";
    case ImageFormat::Wbmp: return "wbmp";
    default: return "";
    }
}

std::uint32_t Le32(const QByteArray& b, qsizetype at)
{
    return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(b[at + 2])) << 16 | std::uint32_t(std::uint8_t(b[at + 3])) << 24;
}

int Le16(const QByteArray& b, qsizetype at)
{
    return std::uint8_t(b[at]) | std::uint8_t(b[at + 1]) << 8;
}

// Qt's BMP reader shows what it could read of a short file; an uncompressed BMP must
// hold all of its rows.
QString CheckBmpLength(const QByteArray& bytes)
{
    if (bytes.size() < 26) return QStringLiteral("BMP header truncated");
    const std::uint32_t infoSize = Le32(bytes, 14);
    std::int64_t width = 0, height = 0;
    int bitCount = 0;
    std::uint32_t compression = 0;
    if (infoSize == 12) {
        width = Le16(bytes, 18);
        height = Le16(bytes, 20);
        bitCount = Le16(bytes, 24);
    } else {
        if (bytes.size() < 34) return QStringLiteral("BMP header truncated");
        width = std::int32_t(Le32(bytes, 18));
        height = std::int32_t(Le32(bytes, 22));
        bitCount = Le16(bytes, 28);
        compression = Le32(bytes, 30);
    }
    const bool uncompressed = compression == 0 || compression == 3 || compression == 6;
    if (width >= Image::kMaxSide || height >= Image::kMaxSide || -height >= Image::kMaxSide)
        return QStringLiteral("Image too large");
    if (!uncompressed || width <= 0 || bitCount <= 0) return {};
    const std::int64_t rowBytes = (width * bitCount + 31) / 32 * 4;
    const std::int64_t needed = std::int64_t(Le32(bytes, 10)) + rowBytes * (height < 0 ? -height : height);
    return bytes.size() < needed ? QStringLiteral("BMP data truncated") : QString();
}

// Qt's GIF reader shows what it could read of a short file; the blocks up to the end
// of the first picture's data must all be there.
QString CheckGifLength(const QByteArray& bytes)
{
    const QString truncated = QStringLiteral("GIF data truncated");
    qsizetype at = 13;
    if (bytes.size() < at) return truncated;
    const auto colourTable = [](int flags) { return (flags & 0x80) ? 3 * (2 << (flags & 7)) : 0; };
    at += colourTable(std::uint8_t(bytes[10]));
    const auto skipSubBlocks = [&]() {
        while (at < bytes.size()) {
            const int length = std::uint8_t(bytes[at++]);
            if (length == 0) return true;
            at += length;
        }
        return false;
    };
    while (at < bytes.size()) {
        const int kind = std::uint8_t(bytes[at++]);
        if (kind == 0x21) {
            ++at;  // label
            if (!skipSubBlocks()) return truncated;
        } else if (kind == 0x2C) {
            if (at + 9 > bytes.size()) return truncated;
            at += 8;
            at += 1 + colourTable(std::uint8_t(bytes[at]));
            ++at;  // minimum code size
            return skipSubBlocks() ? QString() : truncated;
        } else {
            return QStringLiteral("GIF block unknown");
        }
    }
    return truncated;
}

const QByteArrayView kTgaSignature("TRUEVISION-XFILE.\0", 18);

// Qt's TGA reader makes up the pixels a short file lacks; the data must at least be
// there in full (raw) or as the fewest possible run-length packets.
QString CheckTgaLength(const QByteArray& bytes)
{
    if (bytes.size() < 18) return QStringLiteral("TGA header truncated");
    const int idLength = std::uint8_t(bytes[0]);
    const int type = std::uint8_t(bytes[2]);
    const std::int64_t mapBytes = std::int64_t(Le16(bytes, 5)) * ((std::uint8_t(bytes[7]) + 7) / 8);
    const std::int64_t pixels = std::int64_t(Le16(bytes, 12)) * Le16(bytes, 14);
    const int pixelBytes = (std::uint8_t(bytes[16]) + 7) / 8;
    const std::int64_t data = type >= 9 ? (pixels + 127) / 128 * (1 + pixelBytes) : pixels * pixelBytes;
    const bool footer = bytes.endsWith(kTgaSignature);
    const std::int64_t available = bytes.size() - (footer ? 26 : 0);
    return available < 18 + idLength + mapBytes + data ? QStringLiteral("TGA data truncated") : QString();
}

// Qt gives BMP files a default resolution when theirs is 0, so it is read from the
// header itself: pixels per metre at offsets 38 and 42 of the info header.
void ReadBmpResolution(const QByteArray& bytes, Image& out)
{
    if (bytes.size() < 46 || Le32(bytes, 14) < 40) return;
    out.SetXDPI(ImageCodecs::ToDpi(std::int32_t(Le32(bytes, 38)) / 100.0, 2));
    out.SetYDPI(ImageCodecs::ToDpi(std::int32_t(Le32(bytes, 42)) / 100.0, 2));
}

QString FromQImage(const QImage& source, Image& out)
{
    const int w = source.width(), h = source.height();
    if (source.format() == QImage::Format_Mono || source.format() == QImage::Format_MonoLSB) {
        const QImage mono = source.convertToFormat(QImage::Format_Mono);
        if (!out.Create(w, h, 1)) return out.GetLastError();
        const QList<QRgb> table = mono.colorTable();
        for (int i = 0; i < std::min<int>(2, int(table.size())); ++i)
            out.SetPaletteColor(
                i, {std::uint8_t(qRed(table[i])), std::uint8_t(qGreen(table[i])), std::uint8_t(qBlue(table[i]))});
        for (int y = 0; y < h; ++y) std::copy_n(mono.constScanLine(y), (w + 7) / 8, out.GetRow(y));
        return {};
    }
    if (source.format() == QImage::Format_Indexed8 && !source.hasAlphaChannel()) {
        if (!out.Create(w, h, 8)) return out.GetLastError();
        const QList<QRgb> table = source.colorTable();
        for (int i = 0; i < 256; ++i) {
            const QRgb c = i < table.size() ? table[i] : qRgb(0, 0, 0);
            out.SetPaletteColor(i, {std::uint8_t(qRed(c)), std::uint8_t(qGreen(c)), std::uint8_t(qBlue(c))});
        }
        for (int y = 0; y < h; ++y) std::copy_n(source.constScanLine(y), w, out.GetRow(y));
        return {};
    }
    // Anything else is composed over white into 24-bit colour.
    QImage rgb;
    if (source.hasAlphaChannel()) {
        rgb = QImage(w, h, QImage::Format_RGB888);
        if (rgb.isNull()) return QStringLiteral("Not enough memory");
        rgb.fill(Qt::white);
        QPainter painter(&rgb);
        painter.drawImage(0, 0, source);
    } else {
        rgb = source.convertToFormat(QImage::Format_RGB888);
        if (rgb.isNull()) return QStringLiteral("Not enough memory");
    }
    if (!out.Create(w, h, 24)) return out.GetLastError();
    for (int y = 0; y < h; ++y) std::copy_n(rgb.constScanLine(y), std::size_t(w) * 3, out.GetRow(y));
    return {};
}

}  // namespace

namespace ImageCodecs {

QString DecodeWithQt(const QByteArray& bytes, ImageFormat format, Image& out)
{
    const QString incomplete = format == ImageFormat::Bmp   ? CheckBmpLength(bytes)
                               : format == ImageFormat::Gif ? CheckGifLength(bytes)
                               : format == ImageFormat::Tga ? CheckTgaLength(bytes)
                                                            : QString();
    if (!incomplete.isEmpty()) return incomplete;
    if (format == ImageFormat::Tga && std::uint8_t(bytes[2]) != 2)
        return QStringLiteral("Only uncompressed true-colour TGA files can be read");
    QByteArray copy = bytes;
    // Qt reads only TGA files with the version 2.0 footer; an older file gets an empty one
    // (no extension area, no developer area), which says nothing about its pixels.
    if (format == ImageFormat::Tga && !copy.endsWith(kTgaSignature))
        copy.append(QByteArray(8, 0)).append(kTgaSignature);
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, QtFormatName(format));
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() >= Image::kMaxSide || size.height() >= Image::kMaxSide))
        return QStringLiteral("Image too large");
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        const QString reason = reader.errorString();
        return reason.isEmpty() ? QStringLiteral("Can't decode the image") : reason;
    }
    if (image.width() >= Image::kMaxSide || image.height() >= Image::kMaxSide) return QStringLiteral("Image too large");
    const QString error = FromQImage(image, out);
    if (error.isEmpty() && format == ImageFormat::Bmp) ReadBmpResolution(bytes, out);
    return error;
}

}  // namespace ImageCodecs

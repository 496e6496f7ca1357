/*
 * Builds and reads the page header line the scanner helper sends before a scanned image. PageLine
 * writes the words in the order ParsePageLine expects them, and ParsePageLine refuses a header
 * whose sizes disagree. EncodeText and DecodeText keep each name or reason a single word with no
 * blank.
 */
#include "platform/ScanHelperProtocol.h"

#include <QList>
#include <charconv>

namespace ScanHelperProtocol {

namespace {

// A page larger than this is not taken.
constexpr std::size_t kMaxPageBytes = std::size_t(1) << 30;

// Only a word that parses whole counts: "12x", an empty word or a value out of range for Number
// gives false.
template <class Number> bool ParseNumber(const QByteArray& text, Number& value)
{
    const char* end = text.constData() + text.size();
    const auto [at, error] = std::from_chars(text.constData(), end, value);
    return error == std::errc() && at == end;
}

}  // namespace

QByteArray EncodeText(const QString& text)
{
    // An empty text still makes one word.
    return text.isEmpty() ? QByteArray("%") : text.toUtf8().toPercentEncoding();
}

QString DecodeText(const QByteArray& text)
{
    // Percent encoding turns a literal "%" into "%25", so a lone "%" can only be the empty text.
    return text == "%" ? QString() : QString::fromUtf8(QByteArray::fromPercentEncoding(text));
}

// For Good, image must point to a page; the other ends never touch it.
QByteArray PageLine(PageEnd end, const ScanImage* image, const QString& reason)
{
    switch (end) {
    case PageEnd::Cancelled: return "page cancelled";
    // The reason is encoded so the line stays three words, as ParsePageLine requires.
    case PageEnd::Failed: return "page failed " + EncodeText(reason);
    case PageEnd::Good: break;
    }
    QByteArray line = "page good";
    // Words 2 to 7: width, height, bits per pixel, x and y pels per metre, then the byte count.
    for (const std::int64_t n : {std::int64_t(image->width), std::int64_t(image->height),
                                 std::int64_t(image->bitsPerPixel), std::int64_t(image->xPelsPerMeter),
                                 std::int64_t(image->yPelsPerMeter), std::int64_t(image->bits.size())})
        line += ' ' + QByteArray::number(static_cast<qlonglong>(n));
    return line;
}

std::optional<PageHeader> ParsePageLine(const QByteArray& line)
{
    const QList<QByteArray> words = line.split(' ');
    if (words.size() < 2 || words[0] != "page") return std::nullopt;
    PageHeader header;
    if (words[1] == "cancelled" && words.size() == 2) {
        header.end = PageEnd::Cancelled;
        return header;
    }
    if (words[1] == "failed" && words.size() == 3) {
        header.end = PageEnd::Failed;
        header.reason = DecodeText(words[2]);
        return header;
    }
    if (words[1] != "good" || words.size() != 8) return std::nullopt;
    header.end = PageEnd::Good;
    ScanImage& s = header.shape;
    if (!ParseNumber(words[2], s.width) || !ParseNumber(words[3], s.height) ||
        !ParseNumber(words[4], s.bitsPerPixel) || !ParseNumber(words[5], s.xPelsPerMeter) ||
        !ParseNumber(words[6], s.yPelsPerMeter) || !ParseNumber(words[7], header.bytes))
        return std::nullopt;
    const std::int64_t stride = ScanImage::RowBytes(s.bitsPerPixel, s.width);
    // Height is checked by division before multiplying so stride times height cannot overflow.
    // Example: width 100 at 8 bits gives stride 100, so a height of 50 must announce exactly 5000
    // bytes.
    if (stride <= 0 || s.height <= 0 || s.bitsPerPixel > 64 || header.bytes > kMaxPageBytes ||
        std::size_t(s.height) > kMaxPageBytes / std::size_t(stride) ||
        std::size_t(stride) * std::size_t(s.height) != header.bytes)
        return std::nullopt;
    return header;
}

}  // namespace ScanHelperProtocol

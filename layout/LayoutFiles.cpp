/*
 * Writes a page's layout to a layout file and its corrections to a correction file, and reads both
 * back. FormatLayoutFile writes the header lines, then each non-empty level's blocks through
 * AppendBlock, and throws FileError for any value the reader could not recover whole.
 * LayoutFileReader pulls tokens from ReadLayoutToken and acts on each statement; ReadPage reads
 * the levels and ReadBlock reads each block's numbers, labels, sub-blocks and text (through
 * ReadText). A bad image extent, level count or block count sets m_malformed, which forces the
 * result to 0. ReadLayFile then runs GlobalAnalysis on whatever was read; correction lines come
 * and go through ReadOpLine and FormatOpFile.
 */
#include "layout/LayoutFiles.h"

#include "layout/GlobalAnalysis.h"
#include "layout/Layout.h"
#include "layout/LayoutRules.h"
#include "platform/Errors.h"
#include "platform/TextFile.h"

#include <QFile>
#include <algorithm>
#include <limits>
#include <memory>
#include <optional>

namespace {

// Every layout file line ends with CR LF; ReadLayoutToken and ReadText skip CR and LF alike, so
// either would do for them.
const QByteArray kCrLf = QByteArrayLiteral("\r\n");

QByteArray Number(qint64 value)
{
    return QByteArray::number(value);
}

// Next byte, or nothing at the end (a read error counts as the end).
bool GetByte(QIODevice& file, char& byte)
{
    return file.getChar(&byte);
}

std::optional<QString> ReadText(QIODevice& file);
QString ReadOpLine(QIODevice& file);

// The token as a number the way C's atoi reads it, kept within 32 bits.
qint64 TokenNumber(const QString& token)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < token.size() && (token[i] == QLatin1Char('-') || token[i] == QLatin1Char('+'))) {
        negative = token[i] == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    // Only ASCII digits count, because isDigit also accepts digits of other scripts. For example
    // "-12ab" gives -12, "abc" gives 0 and "99999999999" stops at 2147483647.
    for (; i < token.size() && token[i].isDigit() && token[i].unicode() < 128; ++i) {
        value = value * 10 + (token[i].unicode() - '0');
        // Clamping at every step keeps the value from ever growing past 32 bits, so the qint64
        // cannot overflow however long the digit run is.
        if (value > std::numeric_limits<int>::max()) value = std::numeric_limits<int>::max();
    }
    return negative ? -value : value;
}

// True when the text holds ">>>" followed by a line end: a reader would end the block there.
bool EndsBlockEarly(const QString& text)
{
    // ReadText ends a block at ">>>" followed by CR, LF or the end of the file. A text "a>>>\nb"
    // would therefore come back as "a", while ">>>" at the very end of the text is safe because
    // the writer's own ">>>" follows it.
    for (qsizetype at = text.indexOf(QLatin1String(">>>")); at >= 0; at = text.indexOf(QLatin1String(">>>"), at + 1)) {
        const qsizetype next = at + 3;
        if (next < text.size() && (text[next] == QLatin1Char('\r') || text[next] == QLatin1Char('\n'))) return true;
    }
    return false;
}

// A header value is read back as the rest of its line, leading blanks dropped.
QByteArray HeaderValue(const QString& value, const char* statement)
{
    // A CR or LF would end the value early and a leading blank would be dropped, so such values
    // are refused rather than written changed.
    if (value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n')) || value.startsWith(QLatin1Char(' ')))
        throw FileError(QStringLiteral("The %1 '%2' cannot be written in a layout file.")
                            .arg(QLatin1String(statement), value.simplified()));
    return value.toUtf8();
}

// A label is read back as one token, and a token that begins with a bracket ends the labels.
bool CanCarryLabel(const QString& label)
{
    if (label.isEmpty()) return false;
    for (QChar c : label)
        if (c.isSpace() || c.category() == QChar::Other_Control || c == QLatin1Char('(') || c == QLatin1Char(')'))
            return false;
    return true;
}

// Throws FileError for a label or text that the layout file cannot carry back whole.
void AppendBlock(QByteArray& out, const CBlock& block, int level, int position)
{
    // The position, not the block's own number, is written as the id, so the reader's id check
    // always holds for written files.
    out += ' ' + Number(position);
    for (int edge : {block.GetTop(), block.GetLeft(), block.GetBottom(), block.GetRight()})
        out += ' ' + Number(qint64(edge) * 4);
    out += ' ' + Number(block.GetType());
    for (const QString& label : block.GetLabelList()) {
        if (!CanCarryLabel(label))
            throw FileError(QStringLiteral("The label '%1' of block %2 of level %3 cannot be written in a layout file.")
                                .arg(label.simplified())
                                .arg(position)
                                .arg(level));
        out += ' ' + label.toUtf8();
    }
    if (EndsBlockEarly(block.GetText()))
        throw FileError(QStringLiteral("The text of block %1 of level %2 holds \">>>\" at the end of a line: a layout "
                                       "file cannot carry it.")
                            .arg(position)
                            .arg(level));
    out += kCrLf;
    out += '(';
    // Writes "(3 7 )" for sub-blocks 3 and 7, or "()" for none. The reader returns a leading
    // bracket as a token of its own, so "(3" splits into "(" and "3".
    for (int sub : block.GetSubBlocks()) out += Number(sub) + ' ';
    out += ')' + kCrLf;
    out += "<<<" + kCrLf;
    out += block.GetText().toUtf8() + ">>>" + kCrLf;
}

// Reads one layout file's statements into the layout; answers 1 for a well-formed page.
class LayoutFileReader {
public:
    LayoutFileReader(CLayout& layout, QFile& file, const AskToContinue& ask)
        : m_layout(layout),
          m_file(file),
          m_ask(ask)
    {
    }

    int Read()
    {
        int result = 0;
        // Plain cuts are the default because the writer leaves out the regionCuts line for them.
        m_layout.SetRegionCuts(kCutsPlain);
        for (QString token = Next(); token != kEndLayout; token = Next()) {
            // These are markers that carry no value.
            if (token == QLatin1String("#header") || token == QLatin1String("documentLayout")) continue;
            if (token == QLatin1String("fileName")) {
                m_layout.SetFileName(ReadLine(m_file, m_file.fileName()));
            } else if (token == QLatin1String("imageFormat")) {
                m_layout.SetImageFormat(Next());
            } else if (token == QLatin1String("imageLenght")) {
                m_layout.SetImageLength(Extent(Next()));
            } else if (token == QLatin1String("imageWidth")) {
                m_layout.SetImageWidth(Extent(Next()));
            } else if (token == QLatin1String("resolution")) {
                m_layout.SetResolution(static_cast<int>(TokenNumber(Next())));
            } else if (token == QLatin1String("documentClass")) {
                m_layout.SetDocumentClass(ReadLine(m_file, m_file.fileName()));
            } else if (token == QLatin1String("regionCuts")) {
                m_layout.SetRegionCuts(StoredRules::MarkOfStored(TokenNumber(Next())));
            } else if (token == QLatin1String("stripOffset") || token == QLatin1String("complexity") ||
                       token == QLatin1String("pageSet")) {
                // The values of these statements are read and dropped.
                Next();
            } else if (token == QLatin1String("page")) {
                // With several "page" statements, only the last one's answer is kept.
                result = ReadPage();
                if (m_malformed) break;
            } else {
                const QString question = QStringLiteral("PARSER ERROR!\nUnknown Statement: @") + token +
                                         QStringLiteral("@\nTry to continue?");
                if (m_ask && !m_ask(question)) {
                    result = 0;
                    break;
                }
            }
        }
        return m_malformed ? 0 : result;
    }

private:
    QString Next() { return ReadLayoutToken(m_file); }

    // Image lengths and widths outside 1..32767 spoil the file; 0 is kept in their place so
    // nothing is sized from them.
    short Extent(const QString& token)
    {
        const qint64 value = TokenNumber(token);
        if (!CLayout::IsValidImageExtent(value)) {
            m_malformed = true;
            return 0;
        }
        return static_cast<short>(value);
    }

    int ReadPage()
    {
        int result = 1;
        Next();  // the page number
        // A missing "frameLevel" word only clears the answer; the level count is still read from
        // the next token.
        if (Next() != QLatin1String("frameLevel")) result = 0;
        const qint64 levels = TokenNumber(Next());
        // Levels are filled in file order, from 0 up to the count minus 1.
        if (levels < 0 || levels > kLevelCount) {
            m_malformed = true;
            return 0;
        }
        for (int p = 0; p < levels; ++p) {
            // The file ending here gives 0 without marking the file malformed; Read then sees the
            // end token and stops.
            if (Next() == kEndLayout) return 0;  // the level word, read for its place only
            const QString countToken = Next();
            if (countToken == kEndLayout) return 0;
            const qint64 count = TokenNumber(countToken);
            // A count of 0 reads no blocks for that level.
            if (count < 0) {
                m_malformed = true;
                return 0;
            }
            for (qint64 j = 0; j < count; ++j) {
                if (!ReadBlock(p, static_cast<int>(j), result)) return 0;
            }
        }
        return result;
    }

    // False when the file ended inside the block.
    bool ReadBlock(int level, int position, int& result)
    {
        // Six numbers in order: the id, then top, left, bottom and right (each times 4), then the
        // type.
        qint64 values[6];
        for (qint64& value : values) {
            const QString token = Next();
            if (token == kEndLayout) return false;
            value = TokenNumber(token);
        }
        const int id = static_cast<int>(values[0]);
        // A mismatched id clears the answer, but the block is still stored at its position.
        if (id != position) result = 0;
        auto block = std::make_unique<CBlock>(id, static_cast<int>(values[2] / 4), static_cast<int>(values[1] / 4),
                                              static_cast<int>(values[4] / 4), static_cast<int>(values[3] / 4),
                                              static_cast<int>(values[5]));
        QString token = Next();
        for (; token != QLatin1String("(") && token != kEndLayout; token = Next()) block->AddLabel(token);
        if (token == kEndLayout) return false;
        for (token = Next(); token != QLatin1String(")") && token != kEndLayout; token = Next()) {
            if (token == QLatin1String("(")) continue;
            const int sub = static_cast<int>(TokenNumber(token));
            auto& subs = block->GetSubBlocks();
            if (std::find(subs.begin(), subs.end(), sub) == subs.end()) subs.push_back(sub);
        }
        if (token == kEndLayout) return false;
        token = Next();
        if (token == kEndLayout) return false;
        // A missing "<<<" clears the answer, but the text is still read from here.
        if (token != QLatin1String("<<<")) result = 0;
        const std::optional<QString> text = ReadText(m_file);
        block->SetText(text.value_or(QStringLiteral("Error")));
        m_layout.SetBlock(level, position, std::move(block));
        // The count grows block by block, so after an early end it covers the blocks already
        // stored.
        m_layout.SetBlockCount(level, position + 1);
        return text.has_value();
    }

    CLayout& m_layout;
    QFile& m_file;
    const AskToContinue& m_ask;
    bool m_malformed = false;
};

}  // namespace

QString ReadLayoutToken(QIODevice& file)
{
    char byte = 0;
    bool got = GetByte(file, byte);
    while (got && (byte == ' ' || byte == '\r' || byte == '\n')) got = GetByte(file, byte);
    if (!got) return kEndLayout;
    // A bracket stands alone only as a token's first byte; "a(" is read as one token. Nothing
    // after the bracket is consumed.
    if (byte == '(' || byte == ')') return QString(QLatin1Char(byte));
    QByteArray token;
    while (got && byte != ' ' && byte != '\r' && byte != '\n') {
        token.append(byte);
        got = GetByte(file, byte);
    }
    // The bytes are decoded only once the whole token is collected, so a multibyte UTF-8 character
    // is never split.
    return QString::fromUtf8(token);
}

QString ReadLayoutText(QIODevice& file)
{
    return ReadText(file).value_or(QStringLiteral("Error"));
}

namespace {

std::optional<QString> ReadText(QIODevice& file)
{
    char byte = 0;
    bool got = GetByte(file, byte);
    while (got && (byte == '\r' || byte == '\n')) got = GetByte(file, byte);
    QByteArray text;
    while (got) {
        text.append(byte);
        // The end is tested after each byte. "a>>>b>>>\r\n" gives "a>>>b", and the CR LF is left
        // in the file for the next token read to skip.
        if (text.endsWith(">>>")) {
            char next = 0;
            if (!file.peek(&next, 1) || next == '\r' || next == '\n') {
                text.chop(3);
                return QString::fromUtf8(text);
            }
        }
        got = GetByte(file, byte);
    }
    // The file ended with no closing marker; callers replace the text with "Error".
    return std::nullopt;
}

// A line of a correction file: leading blanks skipped, ended by LF, CR or CR LF.
QString ReadOpLine(QIODevice& file)
{
    char byte = 0;
    bool got = GetByte(file, byte);
    while (got && byte == ' ') got = GetByte(file, byte);
    QByteArray line;
    while (got && byte != '\n' && byte != '\r') {
        line.append(byte);
        got = GetByte(file, byte);
    }
    char next = 0;
    // CR LF is consumed as one line end, so it does not yield an empty line.
    if (got && byte == '\r' && file.peek(&next, 1) == 1 && next == '\n') file.getChar(&next);
    return QString::fromUtf8(line);
}

}  // namespace

QByteArray FormatLayoutFile(const CLayout& layout, int pageSet)
{
    // Counts the non-empty levels, which are the only ones written, for the frameLevel line.
    int levels = 0;
    for (int level = 0; level < kLevelCount; ++level)
        if (layout.GetBlockCount(level) > 0) ++levels;

    QByteArray out;
    out += "#header" + kCrLf + kCrLf;
    out += "fileName " + HeaderValue(layout.GetFileName(), "file name") + kCrLf;
    out += "imageFormat TIF" + kCrLf;
    // A layout read without its image size has none to write: the reader refuses a 0.
    if (CLayout::IsValidImageExtent(layout.GetImageLength()))
        out += "imageLenght " + Number(layout.GetImageLength()) + kCrLf;
    if (CLayout::IsValidImageExtent(layout.GetImageWidth()))
        out += "imageWidth " + Number(layout.GetImageWidth()) + kCrLf;
    // Written as a constant; the reader skips its value.
    out += "stripOffset 178" + kCrLf;
    out += "resolution " + Number(layout.GetResolution()) + kCrLf;
    out += "documentClass " + HeaderValue(layout.GetDocumentClass(), "document class") + kCrLf;
    out += "documentLayout" + kCrLf;
    // Files of the plain cuts stay as they always were; readers take a file without the
    // line as cut so.
    if (layout.GetRegionCuts() != kCutsPlain) out += "regionCuts " + Number(layout.GetRegionCuts()) + kCrLf;
    out += "pageSet " + Number(pageSet) + kCrLf;
    out += "page " + Number(layout.GetPageNumber()) + kCrLf;
    out += "frameLevel " + Number(levels) + kCrLf;
    for (int level = 0; level < kLevelCount; ++level) {
        const int count = layout.GetBlockCount(level);
        if (count <= 0) continue;
        out += QByteArray(kLevelTable[level].fileWord) + ' ' + Number(count) + kCrLf;
        for (int j = 0; j < count; ++j) {
            // Stands in for a missing block so that every position up to the written count still
            // gets an entry.
            static const CBlock kEmpty;
            const CBlock* block = layout.GetBlock(level, j);
            AppendBlock(out, block ? *block : kEmpty, level, j);
        }
    }
    return out;
}

QByteArray FormatOpFile(const CLayout& layout)
{
    QByteArray out;
    // Uses LF alone, unlike the layout file.
    for (const QString& operation : layout.GetCorrections()) out += operation.toUtf8() + '\n';
    return out;
}

// ---- Reading and writing whole files --------------------------------------------------

int ReadLayFile(CLayout& layout, const QString& path, const AskToContinue& ask)
{
    QFile file(path);
    // A file that cannot be opened answers 0, and no global analysis runs.
    if (!file.open(QIODevice::ReadOnly)) return 0;
    LayoutFileReader reader(layout, file, ask);
    const int result = reader.Read();
    file.close();
    // Runs whatever the answer was, on whatever part of the file was read.
    GlobalAnalysis(layout, layout.GetRegionRows(), layout.GetRegionCols(), StoredRules::OfLayout(layout).global);
    return result;
}

void WriteLayFile(const CLayout& layout, const QString& path, int pageSet)
{
    // The bytes are formatted before anything is written, so a FileError from a label or text
    // leaves the file at the path untouched.
    WriteWholeFileBytes(path, FormatLayoutFile(layout, pageSet));
}

int WriteOpFile(const CLayout& layout, const QString& path)
{
    // With no operations nothing is written, and any file already at the path stays as it is.
    if (layout.GetCorrections().isEmpty()) return 1;
    WriteWholeFileBytes(path, FormatOpFile(layout));
    return 1;
}

int ReadOpFile(CLayout& layout, const QString& path)
{
    QFile file(path);
    // A missing or unreadable file adds nothing and still answers 1.
    if (!file.open(QIODevice::ReadOnly)) return 1;
    // Reading stops at the first empty or all-blank line, so lines after one are not added.
    for (QString line = ReadOpLine(file); !line.isEmpty(); line = ReadOpLine(file)) layout.AddCorrection(line);
    return 1;
}

#include "layout/stored/LayoutFiles.h"

#include "layout/global/GlobalAnalysis.h"
#include "layout/model/CorrectionText.h"
#include "layout/model/Layout.h"
#include "layout/stored/LayoutRules.h"
#include "platform/Errors.h"
#include "platform/TextFile.h"

#include <QBuffer>
#include <QFile>
#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <optional>

namespace {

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
    for (; i < token.size() && token[i].isDigit() && token[i].unicode() < 128; ++i) {
        value = value * 10 + (token[i].unicode() - '0');
        if (value > std::numeric_limits<int>::max()) value = std::numeric_limits<int>::max();
    }
    return negative ? -value : value;
}

// True when the text holds ">>>" followed by a line end: a reader would end the block there.
bool EndsBlockEarly(const QString& text)
{
    for (qsizetype at = text.indexOf(QLatin1String(">>>")); at >= 0; at = text.indexOf(QLatin1String(">>>"), at + 1)) {
        const qsizetype next = at + 3;
        if (next < text.size() && (text[next] == QLatin1Char('\r') || text[next] == QLatin1Char('\n'))) return true;
    }
    return false;
}

// A header value is read back as the rest of its line, leading blanks dropped.
QByteArray HeaderValue(const QString& value, const char* statement)
{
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
    for (int sub : block.GetSubBlocks()) out += Number(sub) + ' ';
    out += ')' + kCrLf;
    out += "<<<" + kCrLf;
    out += block.GetText().toUtf8() + ">>>" + kCrLf;
}

// The page a file's blocks and regions lie on, in layout units: the page region of the
// image's size when the file gives it, else of the largest image a file can give.
Rect FilePage(const CLayout& layout)
{
    const auto units = [](qint64 pixels) {
        return static_cast<int>((CLayout::IsValidImageExtent(pixels) ? pixels : CLayout::kMaxImageExtent) / 4 + 1);
    };
    return Rect(0, 0, units(layout.GetImageWidth()), units(layout.GetImageLength()));
}

bool LiesOnPage(const Rect& r, const Rect& page)
{
    return r.left <= r.right && r.top <= r.bottom && page.ContainsClosed(r);
}

// Line numbers of positions in a file read forward from its start.
class LineCounter {
public:
    explicit LineCounter(const QByteArray& bytes) : m_bytes(bytes) {}

    // The line (from 1) of the last byte read before `pos`, a line end ending it counted
    // with its own line.
    int LineBefore(qint64 pos)
    {
        const qint64 end = std::max<qint64>(pos - 1, 0);
        for (; m_counted < end && m_counted < m_bytes.size(); ++m_counted)
            if (m_bytes[m_counted] == '\n') ++m_lines;
        return m_lines;
    }

private:
    const QByteArray& m_bytes;
    qint64 m_counted = 0;
    int m_lines = 1;
};

// Reads one layout file's statements into the layout; answers 1 for a well-formed page whose
// blocks lie on the page and whose mark of region cuts the rules know.
class LayoutFileReader {
public:
    LayoutFileReader(CLayout& layout, const QByteArray& bytes, const QString& path, const AskToContinue& ask)
        : m_layout(layout),
          m_bytes(bytes),
          m_path(path),
          m_ask(ask),
          m_lines(m_bytes)
    {
        m_file.setData(m_bytes);
        m_file.open(QIODevice::ReadOnly);
    }

    int Read()
    {
        int result = 0;
        m_layout.SetRegionCuts(kCutsPlain);
        for (QString token = Next(); token != kEndLayout; token = Next()) {
            if (token == QLatin1String("#header") || token == QLatin1String("documentLayout")) continue;
            if (token == QLatin1String("fileName")) {
                m_layout.SetFileName(ReadLine(m_file, m_path));
            } else if (token == QLatin1String("imageFormat")) {
                m_layout.SetImageFormat(Next());
            } else if (token == QLatin1String("imageLenght")) {
                m_layout.SetImageLength(Extent(Next()));
            } else if (token == QLatin1String("imageWidth")) {
                m_layout.SetImageWidth(Extent(Next()));
            } else if (token == QLatin1String("resolution")) {
                m_layout.SetResolution(static_cast<int>(TokenNumber(Next())));
            } else if (token == QLatin1String("documentClass")) {
                m_layout.SetDocumentClass(ReadLine(m_file, m_path));
            } else if (token == QLatin1String("regionCuts")) {
                ReadMark(Next());
            } else if (token == QLatin1String("stripOffset") || token == QLatin1String("complexity") ||
                       token == QLatin1String("pageSet")) {
                Next();
            } else if (token == QLatin1String("page")) {
                m_pageFault = 0;
                result = ReadPage();
                if (m_malformed) break;
            } else {
                const QString question = QStringLiteral("PARSER ERROR!\nUnknown Statement: @") + token +
                                         QStringLiteral("@\nTry to continue?");
                if (m_ask && !m_ask(question)) {
                    Malformed();
                    break;
                }
            }
        }
        CheckBlocksOnPage();
        if (result == 0 && m_pageFault == 0) m_pageFault = Line();
        return m_malformed ? 0 : result;
    }

    // False when what was read must not be analysed: a block off its page or a mark of cuts
    // the rules do not know.
    bool Analysable() const { return !m_offPage && !m_unknownMark; }

    FileFault Fault() const { return FileFault{m_faultLine ? m_faultLine : m_pageFault, m_laterVersion}; }

private:
    QString Next() { return ReadLayoutToken(m_file); }
    int Line() { return m_lines.LineBefore(m_file.pos()); }

    // A fault that spoils the whole file, at the line just read.
    void Malformed(int line = 0)
    {
        m_malformed = true;
        if (m_faultLine == 0) m_faultLine = line ? line : Line();
    }
    // A fault of the page statement being read, which a later page statement reads anew.
    int PageFault()
    {
        if (m_pageFault == 0) m_pageFault = Line();
        return 0;
    }

    // Image lengths and widths outside 1..32767 spoil the file; 0 is kept in their place so
    // nothing is sized from them.
    short Extent(const QString& token)
    {
        const qint64 value = TokenNumber(token);
        if (!CLayout::IsValidImageExtent(value)) {
            Malformed();
            return 0;
        }
        return static_cast<short>(value);
    }

    // A file of a mark above the newest was cut by rules this program does not have.
    void ReadMark(const QString& token)
    {
        const qint64 mark = TokenNumber(token);
        if (StoredRules::IsKnownMark(mark)) {
            m_layout.SetRegionCuts(static_cast<int>(mark));
            return;
        }
        m_unknownMark = true;
        m_laterVersion = mark > StoredRules::NewestMark();
        Malformed();
    }

    int ReadPage()
    {
        int result = 1;
        Next();  // the page number
        if (Next() != QLatin1String("frameLevel")) result = PageFault();
        const qint64 levels = TokenNumber(Next());
        if (levels < 0 || levels > kLevelCount) {
            Malformed();
            return 0;
        }
        for (int p = 0; p < levels; ++p) {
            if (Next() == kEndLayout) return PageFault();  // the level word, read for its place only
            const QString countToken = Next();
            if (countToken == kEndLayout) return PageFault();
            const qint64 count = TokenNumber(countToken);
            if (count < 0) {
                Malformed();
                return 0;
            }
            for (qint64 j = 0; j < count; ++j) {
                if (!ReadBlock(p, static_cast<int>(j), result)) return PageFault();
            }
        }
        return result;
    }

    // False when the file ended inside the block.
    bool ReadBlock(int level, int position, int& result)
    {
        qint64 values[6];
        for (qint64& value : values) {
            const QString token = Next();
            if (token == kEndLayout) return false;
            value = TokenNumber(token);
        }
        const int id = static_cast<int>(values[0]);
        if (id != position) result = PageFault();
        std::vector<int>& lines = m_blockLines[static_cast<size_t>(level)];
        if (lines.size() <= static_cast<size_t>(position)) lines.resize(static_cast<size_t>(position) + 1);
        lines[static_cast<size_t>(position)] = Line();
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
        if (token != QLatin1String("<<<")) result = PageFault();
        const std::optional<QString> text = ReadText(m_file);
        block->SetText(text.value_or(QStringLiteral("Error")));
        m_layout.SetBlock(level, position, std::move(block));
        m_layout.SetBlockCount(level, position + 1);
        return text.has_value();
    }

    // Every block the levels hold, against the page the header gives, wherever in the file
    // the header's lines stand.
    void CheckBlocksOnPage()
    {
        const Rect page = FilePage(m_layout);
        for (int level = 0; level < kLevelCount; ++level) {
            const std::vector<int>& lines = m_blockLines[static_cast<size_t>(level)];
            for (int j = 0; j < m_layout.GetBlockCount(level); ++j) {
                const CBlock* block = m_layout.GetBlock(level, j);
                if (!block || LiesOnPage(block->GetRect(), page)) continue;
                m_offPage = true;
                Malformed(static_cast<size_t>(j) < lines.size() ? lines[static_cast<size_t>(j)] : 0);
                return;
            }
        }
    }

    CLayout& m_layout;
    QByteArray m_bytes;
    QBuffer m_file;
    const QString& m_path;
    const AskToContinue& m_ask;
    LineCounter m_lines;
    bool m_malformed = false;
    bool m_offPage = false;
    bool m_unknownMark = false;
    bool m_laterVersion = false;
    int m_faultLine = 0;
    int m_pageFault = 0;
    std::array<std::vector<int>, kLevelCount> m_blockLines;
};

}  // namespace

QString ReadLayoutToken(QIODevice& file)
{
    char byte = 0;
    bool got = GetByte(file, byte);
    while (got && (byte == ' ' || byte == '\r' || byte == '\n')) got = GetByte(file, byte);
    if (!got) return kEndLayout;
    if (byte == '(' || byte == ')') return QString(QLatin1Char(byte));
    QByteArray token;
    while (got && byte != ' ' && byte != '\r' && byte != '\n') {
        token.append(byte);
        got = GetByte(file, byte);
    }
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
        if (text.endsWith(">>>")) {
            char next = 0;
            if (!file.peek(&next, 1) || next == '\r' || next == '\n') {
                text.chop(3);
                return QString::fromUtf8(text);
            }
        }
        got = GetByte(file, byte);
    }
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
    if (got && byte == '\r' && file.peek(&next, 1) == 1 && next == '\n') file.getChar(&next);
    return QString::fromUtf8(line);
}

}  // namespace

QByteArray FormatLayoutFile(const CLayout& layout, int pageSet)
{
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
    for (const QString& operation : layout.GetCorrections()) out += operation.toUtf8() + '\n';
    return out;
}

// ---- Reading and writing whole files --------------------------------------------------

int ReadLayFile(CLayout& layout, const QString& path, const AskToContinue& ask, FileFault* fault)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (fault) *fault = FileFault{};
        return 0;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    LayoutFileReader reader(layout, bytes, path, ask);
    const int result = reader.Read();
    if (fault) *fault = result ? FileFault{} : reader.Fault();
    if (reader.Analysable())
        GlobalAnalysis(layout, layout.GetRegionRows(), layout.GetRegionCols(), StoredRules::OfLayout(layout).global);
    return result;
}

void WriteLayFile(const CLayout& layout, const QString& path, int pageSet)
{
    WriteWholeFileBytes(path, FormatLayoutFile(layout, pageSet));
}

int WriteOpFile(const CLayout& layout, const QString& path)
{
    if (layout.GetCorrections().isEmpty()) return 1;
    WriteWholeFileBytes(path, FormatOpFile(layout));
    return 1;
}

int ReadOpFile(CLayout& layout, const QString& path, FileFault* fault)
{
    if (fault) *fault = FileFault{};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return 1;
    const Rect page = FilePage(layout);
    QStringList operations;
    int line = 1;
    for (QString operation = ReadOpLine(file); !operation.isEmpty(); operation = ReadOpLine(file), ++line) {
        const std::optional<std::vector<Rect>> regions = CorrectionTextRegions(operation);
        const bool onPage = regions && std::all_of(regions->begin(), regions->end(),
                                                   [&page](const Rect& r) { return LiesOnPage(r, page); });
        if (!onPage) {
            if (fault) *fault = FileFault{line, false};
            return 0;
        }
        operations << operation;
    }
    for (const QString& operation : operations) layout.AddCorrection(operation);
    return 1;
}

QString FileFaultText(const QString& fileName, const FileFault& fault)
{
    QString text = kBadLayoutInformation + QLatin1Char('\n') + fileName;
    if (fault.line > 0) text += QStringLiteral(", line %1").arg(fault.line);
    if (fault.laterVersion) text += QStringLiteral("\nThe layout was made by a later version of the program.");
    return text;
}

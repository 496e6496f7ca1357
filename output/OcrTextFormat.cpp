// OCR text into paragraph markup: escaping, joining of words hyphenated across lines, and
// the break, indentation and centring of every line from the geometry of the layout's text
// lines inside the area and from the class's CSS text.
#include "layout/model/Layout.h"
#include "layout/model/Median.h"
#include "output/HtmlXmlGenerator.h"
#include "platform/ClassLabelName.h"

#include <QUrl>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

const QString kReturnPairWarning = QStringLiteral("Waning! OCR Text has bad return-pair 13-10");
const QString kCrLf = QStringLiteral("\r\n");

// Every lone CR and lone LF becomes CR LF, so the line split never takes a character for
// the line feed it expects.
QString NormaliseLineEnds(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r') {
            out += kCrLf;
            // A CR that its LF already follows counts as one pair, so "a\r\nb\rc\n" becomes
            // "a\r\nb\r\nc\r\n" and no pair is doubled.
            if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        } else if (c == u'\n') {
            out += kCrLf;
        } else {
            out += c;
        }
    }
    return out;
}

// The character at `i`, one code point for a pair of UTF-16 halves (then `i` moves onto the
// second half); a lone half stands as it is.
char32_t NextCodePoint(const QString& text, qsizetype& i)
{
    // Only a high half followed directly by a low half is joined; any other half is returned alone
    // and later escaped as a blank.
    const char32_t code = text[i].unicode();
    if (QChar::isHighSurrogate(code) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        ++i;
        return QChar::surrogateToUcs4(text[i - 1], text[i]);
    }
    return code;
}

// The characters an XML character reference may name.
bool IsXmlChar(char32_t code)
{
    // Leaves out the surrogate range D800 to DFFF and U+FFFE and U+FFFF; controls below 0x20 pass
    // here and are caught by IsForbiddenControl.
    return (code <= 0xD7FF) || (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

// Control codes other than tab, line feed and carriage return: XML 1.0 cannot carry them,
// not even as references.
bool IsForbiddenControl(char32_t code)
{
    return code < 0x20 && code != u'\t' && code != u'\n' && code != u'\r';
}

// One character of a text into markup: what XML reserves as its entity, what it cannot carry
// at all (controls, lone halves of pairs, U+FFFE and U+FFFF) as a blank.
void AppendEscaped(QString& out, char32_t code)
{
    switch (code) {
    case u'&': out += QStringLiteral("&amp;"); break;
    case u'<': out += QStringLiteral("&lt;"); break;
    case u'>': out += QStringLiteral("&gt;"); break;
    case u'"': out += QStringLiteral("&quot;"); break;
    default:
        if (!IsXmlChar(code) || IsForbiddenControl(code))
            out += u' ';
        else
            out += QString::fromUcs4(&code, 1);
    }
}

// Answers 1 when the first place `element` occurs (as a substring, case ignored), up to the end of
// that line, also contains both TEXT-ALIGN and `alignment`, else 0. Only that first occurrence is
// looked at, so a later rule for the same element is never seen.
int CssAligns(const QString& css, const QString& element, QStringView alignment)
{
    // Labels appear hyphenated in the page markup and in the generated skeleton, so a rule
    // is found whichever of the two spellings the CSS file uses.
    const QString hyphenatedCss = UnderscoreToHyphen(css);
    const qsizetype at = hyphenatedCss.indexOf(element, 0, Qt::CaseInsensitive);
    if (at < 0) return 0;
    qsizetype end = at;
    while (end < hyphenatedCss.size() && hyphenatedCss[end] != u'\r' && hyphenatedCss[end] != u'\n') ++end;
    const QStringView rule = QStringView(hyphenatedCss).mid(at, end - at);
    return rule.contains(u"TEXT-ALIGN", Qt::CaseInsensitive) && rule.contains(alignment, Qt::CaseInsensitive) ? 1 : 0;
}

}  // namespace

QString UnderscoreToHyphen(QString text)
{
    return text.replace(u'_', u'-');
}

// Rounds half up: Percent(1, 3) is 33 and Percent(2, 3) is 67. A zero width answers 0 rather than
// dividing.
int Percent(int length, int width)
{
    if (width == 0) return 0;
    return static_cast<int>(length * 100.0 / width + 0.5);
}

// One TD rule carries the body font, then each label element gets a size from labelPoints under
// the label's stored name, or kSkeletonLabelPoints. Element i is paired with labels[i], so the
// elements must come in label order and must not outnumber the labels.
QString CssSkeleton(int pointSize, const QString& face, bool bold, const QList<ClassLabelName>& labels,
                    const std::optional<ClassLabelName>& documentClass, const QHash<QString, int>& labelPoints)
{
    QString css = QStringLiteral("TD {font: ") + QString::number(pointSize) + QStringLiteral("pt ") + face;
    css += bold ? QStringLiteral(";font-weight: bold;text-align:justify;}\r\n")
                : QStringLiteral(";text-align:justify;}\r\n");
    const QStringList elements = ClassLabelName::LabelElements(documentClass, labels);
    for (qsizetype i = 0; i < elements.size(); ++i)
        css += QStringLiteral("TD.") + elements[i] + QStringLiteral(" {font-size: ") +
               QString::number(labelPoints.value(labels[i].Stored(), kSkeletonLabelPoints)) +
               QStringLiteral("pt;}\r\n");
    css += QStringLiteral("BR {font-size: 10pt;}\r\n");
    return css;
}

// Each label's size is bodyPoints scaled by its median row height over the median of all rows.
// With bodyPoints 10, an overall median of 40 and a label median of 60, it is 15, and never below
// 1. No rows at all yield an empty hash. The overall median is never 0, since measured rows are
// taller than 2.
QHash<QString, int> LabelPointSizes(const std::vector<const CLayout*>& pages, int bodyPoints)
{
    const CHtmlXmlGenerator measure;
    QHash<QString, std::vector<unsigned>> heightsOf;
    std::vector<unsigned> all;
    for (const CLayout* page : pages) {
        if (!page) continue;
        for (int i = 0; i < page->GetBlockCount(4); ++i) {
            const CBlock* area = page->GetBlock(4, i);
            const std::optional<ClassLabelName> label = area ? CHtmlXmlGenerator::LabelOf(*area) : std::nullopt;
            if (!label) continue;
            std::vector<unsigned> left, right, height;
            measure.MeasureLines(*area, page, left, right, height);
            std::vector<unsigned>& own = heightsOf[label->Stored()];
            own.insert(own.end(), height.begin(), height.end());
            all.insert(all.end(), height.begin(), height.end());
        }
    }
    QHash<QString, int> points;
    if (all.empty()) return points;
    // Most lines of the pages are body text, so the median line is the body's.
    const double body = UpperMedian(all);
    for (auto it = heightsOf.cbegin(); it != heightsOf.cend(); ++it)
        if (!it->empty())
            points.insert(it.key(), std::max(1, static_cast<int>(std::lround(bodyPoints * UpperMedian(*it) / body))));
    return points;
}

namespace Markup {

QString Escape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) AppendEscaped(out, NextCodePoint(text, i));
    return out;
}

// Code points up to 0xFF become one byte, and any other becomes a decimal reference, so U+0100 is
// written as "&#256;".
QByteArray ToLatin1WithReferences(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char32_t code = NextCodePoint(text, i);
        if (code <= 0xFF)
            out += static_cast<char>(code);
        else
            out += "&#" + QByteArray::number(static_cast<uint>(code)) + ';';
    }
    return out;
}

QString FileUrl(const QString& path)
{
    return QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded(QUrl::FullyEncoded));
}

}  // namespace Markup

// Example: "Straße & Co" becomes "Stra&#223;e &amp; Co", a tab stays, and 0x85 becomes a blank.
QString CHtmlXmlGenerator::EscapeText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char32_t code = NextCodePoint(text, i);
        // Every letter the engine reads is kept as a reference (the page is written in
        // Latin-1): German's ß and capitals with umlauts as much as typographic quotes,
        // apostrophes and dashes beyond Latin-1. The upper half's control codes name no
        // letter and become blanks, like everything XML cannot carry.
        if (code >= 0xA0 && IsXmlChar(code))
            out += QStringLiteral("&#") + QString::number(static_cast<uint>(code)) + u';';
        else if (code >= 0x80 && code < 0xA0)
            out += u' ';
        else
            AppendEscaped(out, code);
    }
    return out;
}

int CHtmlXmlGenerator::CssAlignsLeft(const std::optional<ClassLabelName>& label) const
{
    return label ? CssAligns(m_cssText, LabelElement(*label), u"LEFT") : 0;
}

int CHtmlXmlGenerator::CssAlignsCenter(const std::optional<ClassLabelName>& label) const
{
    return label ? CssAligns(m_cssText, LabelElement(*label), u"CENTER") : 0;
}

// Puts the values into buckets of two (v / 2) and answers the lower end of the fullest bucket, the
// smaller bucket on a tie. {5, 4, 9, 8, 8} gives buckets 2, 2, 4, 4, 4 and answers 8. Empty input
// answers 0.
unsigned CHtmlXmlGenerator::GetMode(const std::vector<unsigned>& values)
{
    if (values.empty()) return 0;
    std::vector<unsigned> buckets;
    std::vector<int> counts;
    for (unsigned v : values) {
        const unsigned bucket = v / 2;
        size_t i = 0;
        while (i < buckets.size() && buckets[i] != bucket) ++i;
        if (i == buckets.size()) {
            buckets.push_back(bucket);
            counts.push_back(0);
        }
        ++counts[i];
    }
    size_t best = 0;
    for (size_t i = 1; i < buckets.size(); ++i)
        if (counts[i] > counts[best] || (counts[i] == counts[best] && buckets[i] < buckets[best])) best = i;
    return 2 * buckets[best];
}

// Gives one entry per visual row: level-1 text lines inside the area and taller than 2 units are
// ordered by top. A line that overlaps the previous one vertically joins its row. A row's margins
// are the smallest distances of its lines from the area's edges, and its height is that of its
// first line. A null layout leaves all three lists empty.
void CHtmlXmlGenerator::MeasureLines(const CBlock& block, const CLayout* layout, std::vector<unsigned>& left,
                                     std::vector<unsigned>& right, std::vector<unsigned>& height) const
{
    left.clear();
    right.clear();
    height.clear();
    if (!layout) return;
    std::vector<const CBlock*> lines;
    for (int i = 0; i < layout->GetBlockCount(1); ++i) {
        const CBlock* line = layout->GetBlock(1, i);
        if (line && line->IsInside(block.GetLeft(), block.GetTop(), block.GetRight(), block.GetBottom()) &&
            line->GetType() == kBlockText && line->GetBottom() - line->GetTop() > 2)
            lines.push_back(line);
    }
    // An exchange sort by top. Lines with equal tops may end up in either order, which decides
    // whose height the row takes.
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        for (size_t j = i + 1; j < lines.size(); ++j)
            if (lines[j]->GetTop() < lines[i]->GetTop()) std::swap(lines[i], lines[j]);

    size_t i = 0;
    while (i < lines.size()) {
        const CBlock* first = lines[i];
        unsigned l = static_cast<unsigned>(std::abs(first->GetLeft() - block.GetLeft()));
        unsigned r = static_cast<unsigned>(std::abs(first->GetRight() - block.GetRight()));
        const unsigned h = static_cast<unsigned>(first->GetBottom() - first->GetTop());
        const CBlock* last = first;
        ++i;
        // Each line is compared with the last one joined, so a chain of overlapping lines forms
        // one row even when its first and last lines do not overlap.
        while (i < lines.size() && lines[i]->OverlapsVertically(last)) {
            l = std::min(l, static_cast<unsigned>(std::abs(lines[i]->GetLeft() - block.GetLeft())));
            r = std::min(r, static_cast<unsigned>(std::abs(lines[i]->GetRight() - block.GetRight())));
            last = lines[i];
            ++i;
        }
        left.push_back(l);
        right.push_back(r);
        height.push_back(h);
    }
}

QString CHtmlXmlGenerator::CheckReturnPairs(const QString& text)
{
    // Only the counts are compared, so one CR and one LF far apart pass. The text comes back
    // unchanged.
    if (text.count(u'\r') != text.count(u'\n')) m_problems.push_back({kReturnPairWarning, PromptIcon::None});
    return text;
}

// Rewrites the block's text as paragraph markup. The measured row margins decide which lines are
// centred, indented or end a paragraph. Unless the CSS centres the label, the block's edges are
// pulled in by the usual margins.
void CHtmlXmlGenerator::FormatBlockText(CBlock* block, const CLayout* layout)
{
    std::vector<unsigned> lefts, rights, heights;
    MeasureLines(*block, layout, lefts, rights, heights);
    const unsigned modalLeft = GetMode(lefts);
    const unsigned modalRight = GetMode(rights);
    const unsigned modalHeight = GetMode(heights);
    const std::optional<ClassLabelName> label = LabelOf(*block);
    const bool alignsCenter = CssAlignsCenter(label) != 0;

    if (!alignsCenter) {
        // Margins become relative to the usual one: lefts {12, 40, 12} have mode 12, become {0,
        // 28, 0}, and the block's left edge moves 12 units right.
        for (unsigned& l : lefts) l = l < modalLeft ? 0 : l - modalLeft;
        for (unsigned& r : rights) r = r < modalRight ? 0 : r - modalRight;
        block->SetRight(block->GetRight() - static_cast<int>(modalRight));
        block->SetLeft(block->GetLeft() + static_cast<int>(modalLeft));
    }

    QString text = EscapeText(block->GetText());
    // The check runs before normalising, while lone CRs or LFs can still be seen.
    CheckReturnPairs(text);
    text = NormaliseLineEnds(text);

    int breakDistance = m_settings.breakDistance;
    if (CssAlignsLeft(label)) breakDistance *= m_settings.leftBreakFactor;

    // Exactly one CR LF ends the text, so every line, the last included, finds its CR below.
    // Without it, indexOf would answer -1.
    qsizetype start = 0;
    while (start < text.size() && (text[start] == u'\r' || text[start] == u'\n' || text[start] == u' ')) ++start;
    text.remove(0, start);
    while (text.endsWith(kCrLf)) text.chop(2);
    text += kCrLf;

    QStringList lines;
    std::vector<bool> centre, breaks, tab;
    size_t measured = 0;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype cr = text.indexOf(u'\r', pos);
        QString line = text.mid(pos, cr - pos);
        pos = cr + 1;  // at the line feed that follows
        // A hyphenated last word on any line but the last is joined. "the recog-" followed by
        // "nition" becomes "the" and "recognition", the part without its hyphen being inserted
        // after the line feed. A line with no blank past its start keeps its hyphen.
        if (line.size() >= 2 && line.endsWith(u'-') && pos < text.size() - 1) {
            const qsizetype blank = line.lastIndexOf(u' ');
            if (blank >= 1) {
                text.insert(pos + 1, line.mid(blank + 1, line.size() - blank - 2));
                line.truncate(blank);
            }
        }
        bool isCentre = false, isBreak = false, isTab = false;
        // Empty lines always end a paragraph, and lines beyond the measured rows get no other
        // flags.
        if (line.isEmpty()) {
            isBreak = true;
        } else if (measured < lefts.size()) {
            const unsigned l = lefts[measured], r = rights[measured], h = heights[measured];
            // A row at least 1.8 times the usual height counts as two text lines: its height is
            // divided by 1.8 and the row stays current. With a usual height of 20, a row of 40
            // becomes 22 and is then used up by the next line.
            if (modalHeight > 0 && double(h) / double(modalHeight) >= 1.8)
                heights[measured] = static_cast<unsigned>(h / 1.8);
            else
                ++measured;
            const int li = static_cast<int>(l), ri = static_cast<int>(r);
            // A line is centred when both margins reach centringDistance and differ by at most
            // centringTolerance. It is indented from tabDistance or a leading tab, and it ends its
            // paragraph when the right margin reaches breakDistance.
            isCentre = li >= m_settings.centringDistance && ri >= m_settings.centringDistance &&
                       std::abs(ri - li) <= m_settings.centringTolerance;
            isTab = li >= m_settings.tabDistance;
            isBreak = ri >= breakDistance;
            if (line.startsWith(u'\t')) {
                line.remove(0, 1);
                isTab = true;
            }
        }
        lines.append(line);
        centre.push_back(isCentre);
        breaks.push_back(isBreak);
        tab.push_back(isTab);
        pos += 1;  // past the line feed
    }

    int centred = 0;
    for (bool c : centre) centred += c ? 1 : 0;
    // All lines are centred when enough are (3 of 4 is 75 percent, compared with centreAllPercent)
    // or when the CSS centres the label.
    if (Percent(centred, static_cast<int>(lines.size())) >= m_settings.centreAllPercent || alignsCenter)
        std::fill(centre.begin(), centre.end(), true);

    block->SetText(BuildParagraphs(lines, centre, breaks, tab));
    CheckReturnPairs(block->GetText());
}

// Starts with an open paragraph, and the separator closes one paragraph and opens the next. An
// empty break line adds one separator right after a closed paragraph and two otherwise. A centred
// line closes its paragraph unless it is last. <TAB/> gets a separator in front unless a paragraph
// has just opened. For lines "a", "b" with a break after "a", the result is start, a, separator,
// CR LF, b, CR LF, end.
QString CHtmlXmlGenerator::BuildParagraphs(const QStringList& lines, const std::vector<bool>& centre,
                                           const std::vector<bool>& breaks, const std::vector<bool>& tab)
{
    const QString start = QLatin1Char('<') + kParagraphElement + QLatin1Char('>');
    const QString end = QStringLiteral("</") + kParagraphElement + QLatin1Char('>');
    const QString separator = end + kCrLf + start;
    QString markup = start;
    const qsizetype count = lines.size();
    for (qsizetype i = 0; i < count; ++i) {
        const QString& line = lines[i];
        const bool afterEnd = i > 0 && (centre[i - 1] || breaks[i - 1]);
        if (line.isEmpty() && breaks[i]) {
            // An empty first line has no paragraph before it to close.
            if (i == 0)
                markup += kCrLf;
            else
                markup += (afterEnd ? separator : separator + separator) + kCrLf;
        } else if (centre[i]) {
            markup += i == count - 1 ? line + kCrLf : line + separator + kCrLf;
        } else {
            QString piece = line;
            if (breaks[i]) piece += separator;
            if (tab[i])
                piece.prepend(i == 0 || afterEnd ? QStringLiteral("<TAB/>") : separator + QStringLiteral("<TAB/>"));
            markup += piece + kCrLf;
        }
    }
    return markup + end;
}

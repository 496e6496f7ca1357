// The page stylesheet: a head with the title, the class's CSS and links to the neighbour
// pages, and a body of HTML tables, one per horizontal band of areas, whose cells stand
// where the areas stand on the page.
#include "output/HtmlXmlGenerator.h"
#include "platform/ClassLabelName.h"
#include "platform/Paths.h"
#include "store/ClassLabelHierarchy.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kXslNamespace = QStringLiteral("http://www.w3.org/1999/XSL/Transform");
// Recorded in m_problems each time BodyTables declines to merge two overlapping areas whose union
// fills the region.
const QString kTooComplex = QStringLiteral("Layout too complex!\nOutput may be bad!");
// A paragraph's lines as the page has them: HTML would run them together (an index's
// entries into one line), so every line but the last ends with a break.
const QString kLinesTemplate =
    QStringLiteral("<xsl:template name='lines'>\r\n"
                   "<xsl:param name='text'/>\r\n"
                   "<xsl:choose>\r\n"
                   "<xsl:when test=\"contains($text, '&#10;')\">\r\n"
                   "<xsl:value-of select=\"substring-before($text, '&#10;')\"/>\r\n"
                   "<xsl:if test=\"normalize-space(substring-after($text, '&#10;'))\"><BR/></xsl:if>\r\n"
                   "<xsl:call-template name='lines'>\r\n"
                   "<xsl:with-param name='text' select=\"substring-after($text, '&#10;')\"/>\r\n"
                   "</xsl:call-template>\r\n"
                   "</xsl:when>\r\n"
                   "<xsl:otherwise><xsl:value-of select='$text'/></xsl:otherwise>\r\n"
                   "</xsl:choose>\r\n"
                   "</xsl:template>\r\n");

// An empty cell that only takes up horizontal space, given as a percent of the region's width.
QString GapCell(int percent)
{
    return QStringLiteral("<TD WIDTH='") + QString::number(percent) + QStringLiteral("%'></TD>\r\n");
}

// A strict test: blocks that only touch, where l's left equals k's right, do not overlap.
bool OverlapHorizontally(const CBlock& k, const CBlock& l)
{
    return l.GetLeft() < k.GetRight() && l.GetRight() > k.GetLeft();
}

Rect UnionOf(const Rect& a, const Rect& b)
{
    return Rect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom));
}

bool SameRect(const Rect& a, const Rect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

// The select mirrors the element chain XmlText writes: the class element, "//", then the label
// path, so "report//section/title[@ID='id12']/paragraph". An unlabelled block selects every
// paragraph under the class element, and with no m_class the path starts at "//".
QString CHtmlXmlGenerator::ForEachFragment(const CBlock& block, const CClassLabelHierarchy* labels) const
{
    const std::optional<ClassLabelName> label = LabelOf(block);
    QString select = (m_class ? m_class->ClassElement() : QString()) + u'/';
    if (label)
        for (const ClassLabelName& name : GetLabelPath(*label, labels))
            select += u'/' + LabelElement(name, m_class, labels);
    if (CountLabel(label) >= 2)
        select += QStringLiteral("[@ID='id") + QString::number(block.GetNumber()) + QStringLiteral("']");
    select += u'/' + kParagraphElement;

    QString fragment =
        QStringLiteral("\r\n<xsl:for-each select=\"") + Markup::Escape(select) + QStringLiteral("\">\r\n");
    // Whenever the paragraph holds a TAB element, tabSpaces non-breaking spaces are written once,
    // before its lines.
    fragment += QStringLiteral("<xsl:if test='TAB'>\r\n") + QStringLiteral("&#160;").repeated(m_settings.tabSpaces) +
                kCrLf + QStringLiteral("</xsl:if>\r\n");
    fragment += QStringLiteral(
        "<xsl:call-template name='lines'><xsl:with-param name='text' select='.'/></xsl:call-template>\r\n");
    fragment += QStringLiteral("<BR/>\r\n");
    fragment += QStringLiteral("</xsl:for-each>\r\n");
    return fragment;
}

// previousPage and nextPage are only compared with "NULL". The links are rebuilt from
// documentName, pageNumber ±1 and pageCount in PageBase's many-page pattern, and point at the
// neighbour's .XML.
QString CHtmlXmlGenerator::StylesheetText(const QString& documentName, int pageCount, int pageNumber,
                                          const QString& pageTitle, const QString& previousPage,
                                          const QString& nextPage, int pageLength)
{
    static const QString kNull = QStringLiteral("NULL");
    QString xsl = QStringLiteral("<?xml version='1.0'?>\r\n");
    xsl += QStringLiteral("<xsl:stylesheet xmlns:xsl='") + kXslNamespace + QStringLiteral("' version='1.0'>\r\n");
    xsl += QStringLiteral("<xsl:template match='/'>\r\n");
    xsl += QStringLiteral("<HTML>\r\n<HEAD>\r\n<TITLE>") + Markup::Escape(pageTitle) + QStringLiteral("</TITLE>\r\n");
    // A value of 1 inlines m_cssText passed through UnderscoreToHyphen; any other value links the
    // class's .css in the user's XML/HTML directory.
    if (m_settings.embeddedStyleSheet == 1) {
        xsl += QStringLiteral("<STYLE>\r\n") + Markup::Escape(UnderscoreToHyphen(m_cssText)) +
               QStringLiteral("</STYLE>\r\n");
    } else {
        const QString cssName = m_class ? m_class->Stored() : QString();
        xsl += QStringLiteral("<LINK rel=\"stylesheet\" type=\"text/css\"  href=\"") +
               Markup::FileUrl(Paths::UserXmlHtmlDir(m_userLogin) + u'/' + cssName + QStringLiteral(".css")) +
               QStringLiteral("\"/>");
    }
    if (previousPage != kNull || nextPage != kNull) {
        const QString doc = Paths::UserDocDir(m_userLogin) + u'/' + documentName + u'_';
        const QString count = u'-' + QString::number(pageCount) + QStringLiteral(".XML");
        xsl += QStringLiteral(
            "<TABLE WIDTH='100%' BORDER='0'>\r\n<TD WIDTH='55%'></TD>\r\n<TD WIDTH='20%' ALIGN='RIGHT'>\r\n");
        if (previousPage != kNull)
            xsl += QStringLiteral("<A HREF=\"") + Markup::FileUrl(doc + QString::number(pageNumber - 1) + count) +
                   QStringLiteral("\">Prev Page</A>\r\n");
        xsl += QStringLiteral("</TD>\r\n<TD WIDTH='20%' ALIGN='RIGHT'>\r\n");
        if (nextPage != kNull)
            xsl += QStringLiteral("<A HREF=\"") + Markup::FileUrl(doc + QString::number(pageNumber + 1) + count) +
                   QStringLiteral("\">Next Page</A>\r\n");
        xsl += QStringLiteral("</TD>\r\n<TD WIDTH='5%'></TD>\r\n</TABLE>\r\n");
    }
    xsl += QStringLiteral("</HEAD>\r\n<BODY TEXT=\"BLACK\" BGCOLOR=\"WHITE\">\r\n");
    xsl += BodyTables(Rect(0, 0, m_pageWidth, pageLength));
    xsl += QStringLiteral("</BODY>\r\n</HTML>\r\n");
    xsl += QStringLiteral("</xsl:template>\r\n");
    xsl += kLinesTemplate;
    xsl += QStringLiteral("</xsl:stylesheet>\r\n");
    return xsl;
}

// Lays out the blocks inside region, one table per horizontal band, recursing into merged cells.
// Bands are formed in the order of m_blocks, so that order decides them.
QString CHtmlXmlGenerator::BodyTables(const Rect& region)
{
    std::vector<CBlock> blocks;
    for (const CBlock& kept : m_blocks)
        if (kept.IsInside(region.left, region.top, region.right, region.bottom)) blocks.push_back(kept);
    if (blocks.empty()) return {};

    // Bands: a block joins the band while its top is above the bottom of one of its blocks.
    std::vector<size_t> bandSizes{1};
    size_t bandStart = 0;
    for (size_t k = 1; k < blocks.size(); ++k) {
        bool joins = false;
        // A block joins the band if its top is above the bottom of any block since the band began.
        // Blocks spanning 0–50 and 40–90 share a band; a block starting at 95 opens a new one.
        for (size_t b = bandStart; b < k && !joins; ++b) joins = blocks[k].GetTop() < blocks[b].GetBottom();
        if (joins) {
            ++bandSizes.back();
        } else {
            bandSizes.push_back(1);
            bandStart = k;
        }
    }

    size_t first = 0;
    for (size_t& size : bandSizes) {
        // By left edge, as an exchange sort.
        for (size_t a = first; a + 1 < first + size; ++a)
            for (size_t i = a + 1; i < first + size; ++i)
                if (blocks[i].GetLeft() < blocks[a].GetLeft()) blocks[a].Swap(blocks[i]);
        // Areas that overlap horizontally share one cell of nested tables, unless together
        // they fill the whole region: nesting would then never end.
        for (size_t k = first; k < first + size; ++k) {
            // l advances only when nothing was merged. After an erase, l indexes the next block,
            // which must be checked against the grown rectangle.
            size_t l = k + 1;
            while (l < first + size) {
                if (!OverlapHorizontally(blocks[k], blocks[l])) {
                    ++l;
                    continue;
                }
                const Rect both = UnionOf(blocks[k].GetRect(), blocks[l].GetRect());
                // Merging a pair whose union is the whole region would make the recursive call see
                // this same region again, so the pair stays apart and a warning is recorded.
                if (SameRect(both, region)) {
                    m_problems.push_back({kTooComplex, PromptIcon::None});
                    ++l;
                    continue;
                }
                // The merged block loses its text and type and gets kComplexLabel; the table pass
                // detects that label and recurses over the original m_blocks inside the union.
                blocks[k].SetRect(both);
                blocks[k].SetText(QString());
                blocks[k].SetType(0);
                blocks[k].SetLabel(kComplexLabel);
                blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(l));
                // size refers into bandSizes, so the band shrinks in place and the later passes
                // see the reduced count.
                --size;
            }
        }
        first += size;
    }

    // Line breaks stand for the vertical distance from the band above.
    first = 0;
    int previousBottom = 0;
    for (size_t band = 0; band < bandSizes.size(); ++band) {
        // The first band measures from the region's top, later bands from the previous band's
        // lowest bottom. A top 60 below that, at 20 pixelsPerBreak, gives three <BR/>. Negative
        // gaps and a non-positive setting give none.
        const int base = band == 0 ? region.top : previousBottom;
        int bottom = 0;
        for (size_t i = first; i < first + bandSizes[band]; ++i) {
            const int gap = m_settings.pixelsPerBreak > 0 ? (blocks[i].GetTop() - base) / m_settings.pixelsPerBreak : 0;
            blocks[i].SetText(QStringLiteral("<BR/>").repeated(std::max(gap, 0)) + kCrLf + blocks[i].GetText());
            bottom = std::max(bottom, blocks[i].GetBottom());
        }
        previousBottom = bottom;
        first += bandSizes[band];
    }

    const int width = region.Width();
    QString html;
    first = 0;
    for (size_t size : bandSizes) {
        html += QStringLiteral("<TABLE WIDTH='100%' BORDER='0'>\r\n<TR>\r\n");
        int previousRight = region.left;
        int sum = 0;
        for (size_t i = first; i < first + size; ++i) {
            const CBlock& block = blocks[i];
            const int gap = Percent(block.GetLeft() - previousRight, width);
            if (gap > 0) html += GapCell(gap);
            const int cell = Percent(block.GetRight() - block.GetLeft(), width);
            const std::optional<ClassLabelName> label = LabelOf(block);
            // A cell of overlapping areas carries the generator's mark, which names no label.
            const bool complex = block.GetLabel() == kComplexLabel;
            html += QStringLiteral("<TD WIDTH='") + QString::number(cell) + QStringLiteral("%' VALIGN='TOP'");
            if (label && !complex) html += QStringLiteral(" CLASS=\"") + Markup::Escape(LabelElement(*label)) + u'"';
            html += u'>' + block.GetText();
            // The recursive call lays the merged area's original blocks out as nested tables
            // inside this cell.
            if (complex) html += BodyTables(block.GetRect());
            html += QStringLiteral("</TD>\r\n");
            sum += gap + cell;
            previousRight = block.GetRight();
        }
        // The width left over goes to a final empty cell; when the cells already reach 100, none
        // is added.
        if (100 - sum > 0) html += GapCell(100 - sum);
        html += QStringLiteral("</TR>\r\n</TABLE>\r\n");
        first += size;
    }
    return html;
}

// The page XML document (logical structure of the labelled areas, geometric structure of
// the five levels) and the DTD of its document class.
#include "layout/model/Layout.h"
#include "output/HtmlXmlGenerator.h"
#include "platform/ClassLabelName.h"
#include "platform/FileBatch.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "store/ClassLabelHierarchy.h"
#include "store/DocumentRecords.h"

namespace {

// Used by nothing below: every line ending in this file is written as a literal "\r\n".
const QString kCrLf = QStringLiteral("\r\n");

// Takes a qint64 so the coordinates that BlockLine multiplies by 4LL print without overflowing
// int.
QString Num(qint64 value)
{
    return QString::number(value);
}

// True only for a non-null hierarchy with at least one class. Every level-0 lookup below is
// guarded by it, so a null or empty hierarchy falls back to the label's own markup or to
// kUndefinedLabel.
bool HasClass(const CClassLabelHierarchy* labels)
{
    return labels && labels->GetClassCount() > 0;
}

// The start tag of each level's element, with its count attribute, and its end tag.
struct LevelTags {
    // Text of the opening tag up to the open quote of its count attribute; XmlText appends the
    // count and closes the tag.
    const char* start;
    const char* end;
};
// Indexed by level 0..kLevelCount-1, in the order that the DTD's blocklevels content model
// requires the elements to appear.
constexpr LevelTags kLevelTags[kLevelCount] = {
    {"<basic-block\tnumBB=\"", "</basic-block>\r\n"}, {"<line\t\t\tnumL=\"", "</line>\r\n"},
    {"<setofline\tnumSL=\"", "</setofline>\r\n"},     {"<frame1\t\tnumF1=\"", "</frame1>\r\n"},
    {"<frame2\t\tnumF2=\"", "</frame2>\r\n"},
};

// "undefined" as the class spells it, when one of its labels is that word in another letter
// case: the DTD's enumeration then holds only that spelling.
QString UndefinedSpelling(const ClassLabelName& documentClass, const CClassLabelHierarchy* labels)
{
    // Only level-0 names are searched. The first one that IsUndefined wins, mapped through
    // LabelElement, so the block attributes in the XML and the DTD's default give the same
    // spelling.
    if (HasClass(labels))
        for (const ClassLabelName& name : labels->LabelNames(0))
            if (name.IsUndefined()) return CHtmlXmlGenerator::LabelElement(name, documentClass, labels);
    // With no class, or no such label, the fixed kUndefinedLabel is used; DtdText then adds that
    // word to the enumeration itself.
    return kUndefinedLabel;
}

// The value of a block's label attribute: its label when the class has it, else "undefined",
// since the DTD enumerates the class's labels only.
QString LabelValue(const CBlock& block, const ClassLabelName& documentClass, const CClassLabelHierarchy* labels)
{
    // A block with no label, or with a label outside the class's level-0 list, falls to the
    // undefined spelling, so every written value stays inside the DTD's enumeration.
    const std::optional<ClassLabelName> label = CHtmlXmlGenerator::LabelOf(block);
    if (label && HasClass(labels))
        if (const int j = labels->FindLabel(0, *label); j >= 0)
            return Markup::Escape(CHtmlXmlGenerator::LabelElement(labels->LabelName(0, j), documentClass, labels));
    return UndefinedSpelling(documentClass, labels);
}

// Writes one self-closing block element on one line. Each coordinate is written as four times its
// stored value: for example, a stored top of 120 is written as top="480".
QString BlockLine(const CBlock& block, const ClassLabelName& documentClass, const CClassLabelHierarchy* labels)
{
    QString line = QStringLiteral("<block\tindexblock=\"") + Num(block.GetNumber());
    line += QStringLiteral("\"\ttop=\"") + Num(4LL * block.GetTop()) + u'"';
    line += QStringLiteral("    bottom=\"") + Num(4LL * block.GetBottom());
    line += QStringLiteral("\"\t\tleft=\"") + Num(4LL * block.GetLeft());
    line += QStringLiteral("\"\t\tright=\"") + Num(4LL * block.GetRight()) + u'"';
    line += QStringLiteral("\t  physical-type=\"") + Num(block.GetType());
    line += QStringLiteral("\"\tlabel=\"") + LabelValue(block, documentClass, labels) + u'"';
    // subblockslist is #IMPLIED in the DTD, so it is written only when the block has sub-blocks.
    // The numbers are separated by spaces and end with one; sub-blocks 3 and 7 give "3 7 ".
    if (!block.GetSubBlocks().empty()) {
        line += QStringLiteral("\tsubblockslist=\"");
        for (int sub : block.GetSubBlocks()) line += Num(sub) + u' ';
        line += u'"';
    }
    return line + QStringLiteral("/>\r\n");
}

}  // namespace

// A single-page document keeps its bare name; any other is name_page-count, so "letter" page 2 of
// 5 gives "letter_2-5". The stylesheet's Prev/Next links rebuild this same pattern.
QString CHtmlXmlGenerator::PageBase(const QString& documentName, int pageNumber, int pageCount)
{
    if (pageCount == 1) return documentName;
    return documentName + u'_' + Num(pageNumber) + u'-' + Num(pageCount);
}

// Unlike PageBase, the name always carries page and count, then 'j' and the block index: page 1 of
// 1, block 4 gives "name_1-1j4".
QString CHtmlXmlGenerator::CropBase(const QString& documentName, int pageNumber, int pageCount, int blockIndex)
{
    return documentName + u'_' + Num(pageNumber) + u'-' + Num(pageCount) + u'j' + Num(blockIndex);
}

// A label outside the class's level-0 list, or any label when there is no class, uses its own
// Markup(). A label inside takes the element name that LabelElements computes for the whole list,
// at the label's index.
QString CHtmlXmlGenerator::LabelElement(const ClassLabelName& label, const std::optional<ClassLabelName>& documentClass,
                                        const CClassLabelHierarchy* labels)
{
    if (!HasClass(labels)) return label.Markup();
    const QList<ClassLabelName>& names = labels->LabelNames(0);
    const qsizetype at = names.indexOf(label);
    if (at < 0) return label.Markup();
    return ClassLabelName::LabelElements(documentClass, names)[at];
}

// Looks up the precomputed element by the label's stored form, falling back to the label's markup
// when there is no entry.
QString CHtmlXmlGenerator::LabelElement(const ClassLabelName& blockLabel) const
{
    return m_labelElements.value(blockLabel.Stored(), blockLabel.Markup());
}

// When FromStoreIfAny yields nothing, CountLabel, IsStructuralLabel and LabelValue all treat the
// block as unlabelled.
std::optional<ClassLabelName> CHtmlXmlGenerator::LabelOf(const CBlock& block)
{
    return ClassLabelName::FromStoreIfAny(block.GetLabel());
}

// Only blocks whose label is in the class's level-0 list enter the logical structure; XmlText
// skips every other block.
bool CHtmlXmlGenerator::IsStructuralLabel(const std::optional<ClassLabelName>& label,
                                          const CClassLabelHierarchy* labels)
{
    return label && HasClass(labels) && labels->FindLabel(0, *label) >= 0;
}

// Returns the ancestors root-first, ending with the label itself. For example, C under B, with B
// under ROOT, gives [B, C]. The path stops early at a label the hierarchy does not hold.
QList<ClassLabelName> CHtmlXmlGenerator::GetLabelPath(const ClassLabelName& label, const CClassLabelHierarchy* labels)
{
    QList<ClassLabelName> path{label};
    if (!HasClass(labels)) return path;
    ClassLabelName current = label;
    // A parent chain that loops never reaches ROOT; it cannot be longer than the labels.
    for (int steps = 0; steps < labels->GetLabelCount(0); ++steps) {
        const int j = labels->FindLabel(0, current);
        if (j < 0) break;
        const ClassLabelName& parent = labels->ParentLabelName(0, j);
        // ROOT marks the top of the chain and is never emitted as an element.
        if (parent == CClassLabelHierarchy::kRoot) break;
        path.prepend(parent);
        current = parent;
    }
    return path;
}

// An empty label counts 0, so unlabelled blocks never get an ID. XmlText and ForEachFragment both
// add an ID only at a count of 2 or more, so the stylesheet's select matches the element written
// here.
int CHtmlXmlGenerator::CountLabel(const std::optional<ClassLabelName>& label) const
{
    if (!label) return 0;
    int count = 0;
    for (const CBlock& block : m_blocks)
        if (LabelOf(block) == label) ++count;
    return count;
}

// Builds the prolog, naming the page's .XSL and the class's .DTD, then the logic-structure and the
// geometric-structure. The DTD path must be the one WriteDtd writes to.
QString CHtmlXmlGenerator::XmlText(const QString& documentName, int pageCount, const ClassLabelName& documentClass,
                                   const CLayout* layout, const CClassLabelHierarchy* labels) const
{
    const QString pageBase = PageBase(documentName, layout->GetPageNumber(), pageCount);
    const QString root = documentClass.ClassElement();
    // Declared ISO-8859-1 because WriteXml converts this text with ToLatin1WithReferences.
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n");
    xml += QStringLiteral("<?xml-stylesheet href=\"") +
           Markup::FileUrl(Paths::UserDocDir(m_userLogin) + u'/' + pageBase + QStringLiteral(".XSL")) +
           QStringLiteral("\" type=\"text/xsl\"?>\r\n");
    xml +=
        QStringLiteral("<!DOCTYPE ") + root + QStringLiteral(" SYSTEM \"") +
        Markup::FileUrl(Paths::UserXmlHtmlDir(m_userLogin) + u'/' + documentClass.Stored() + QStringLiteral(".DTD")) +
        QStringLiteral("\">\r\n");
    xml += u'<' + root + QStringLiteral(">\r\n<logic-structure>");

    // Each structural block opens its own full chain of elements from its top ancestor down. Two
    // blocks under one parent therefore produce two separate parent elements, not one shared
    // element.
    for (const CBlock& block : m_blocks) {
        const std::optional<ClassLabelName> label = LabelOf(block);
        if (!IsStructuralLabel(label, labels)) continue;
        const QList<ClassLabelName> path = GetLabelPath(*label, labels);
        QString opening, closing;
        for (const ClassLabelName& name : path)
            opening += u'<' + LabelElement(name, documentClass, labels) + QStringLiteral(">\r\n");
        for (qsizetype i = path.size() - 1; i >= 0; --i)
            closing += QStringLiteral("</") + LabelElement(path[i], documentClass, labels) + QStringLiteral(">\r\n");
        // chop(3) removes the ">\r\n" of the innermost opening tag so that the ID goes inside it:
        // "<title>\r\n" becomes "<title ID="id12">".
        if (CountLabel(label) >= 2) {
            opening.chop(3);
            opening += QStringLiteral(" ID=\"id") + Num(block.GetNumber()) + QStringLiteral("\">");
        }
        xml += opening + block.GetText() + closing;
    }
    xml += QStringLiteral("</logic-structure>\r\n");
    xml += QStringLiteral("<geometric-structure>\r\n");

    // The image record of the page; without one, the layout's own image header, with the
    // image file's extension for a format the layout does not know.
    const QString imageUrl = m_imageBaseName;
    CPageImageInfo info{layout->GetImageWidth(), layout->GetImageLength(), layout->GetResolution(),
                        layout->GetImageFormat()};
    if (info.format.isEmpty()) info.format = CImmaginePaginaSet::FormatOf(imageUrl);
    // m_imageInfo, when set and when it reports success, replaces all the layout's values. If it
    // fails, the layout's values stay.
    if (m_imageInfo) {
        CPageImageInfo stored;
        if (m_imageInfo(imageUrl, stored)) info = stored;
    }
    xml += QStringLiteral("<image urlimage=\"") + Markup::Escape(imageUrl) + QStringLiteral("\"     length=\"") +
           Num(info.length) + QStringLiteral("\"    width=\"") + Num(info.width) + u'"';
    xml += QStringLiteral("        formatimage=\"") + Markup::Escape(info.format) +
           QStringLiteral("\"       resolution=\"") + Num(info.resolution) + QStringLiteral("\"/>\r\n");
    xml += QStringLiteral("<blocklevels>\r\n");
    // Every level is written even when empty, because the DTD requires all five elements in order.
    // A null block is skipped, but the count attribute still reports GetBlockCount.
    for (int level = 0; level < kLevelCount; ++level) {
        const int count = layout->GetBlockCount(level);
        xml += QLatin1String(kLevelTags[level].start) + Num(count) + QStringLiteral("\">\r\n");
        for (int i = 0; i < count; ++i)
            if (const CBlock* block = layout->GetBlock(level, i)) xml += BlockLine(*block, documentClass, labels);
        xml += QLatin1String(kLevelTags[level].end);
    }
    xml += QStringLiteral("</blocklevels>\r\n");
    xml += QStringLiteral("</geometric-structure>\r\n");
    xml += QStringLiteral("</") + root + QStringLiteral(">\r\n");
    return xml;
}

// names and parents are parallel lists in the hierarchy's level-0 order. A parent that is not
// itself a label, such as ROOT, keeps its stored form.
QString CHtmlXmlGenerator::DtdText(const ClassLabelName& documentClass, const CClassLabelHierarchy* labels)
{
    // Every label by its element name, its parent too.
    QStringList names, parents;
    if (HasClass(labels)) {
        const QList<ClassLabelName>& stored = labels->LabelNames(0);
        names = ClassLabelName::LabelElements(documentClass, stored);
        for (const ClassLabelName& parent : labels->ParentLabelNames(0)) {
            const qsizetype at = stored.indexOf(parent);
            parents.append(at < 0 ? parent.Stored() : names[at]);
        }
    }
    const QString root = documentClass.ClassElement();

    QString dtd =
        QStringLiteral("<!-- standard DTD file for ") + documentClass.Stored() + QStringLiteral(" class -->\r\n");
    dtd += QStringLiteral("<!ELEMENT ") + root + QStringLiteral(" (logic-structure?, geometric-structure)>\r\n");
    if (names.isEmpty()) {
        // A class without labels has nothing to put in its logical structure.
        dtd += QStringLiteral("<!ELEMENT logic-structure     EMPTY>\r\n");
    } else {
        dtd += QStringLiteral("<!ELEMENT logic-structure     (");
        // Consecutive labels with the same parent share one content model: the first group's model
        // is logic-structure's, and each change of parent opens one for that parent, which also
        // admits paragraph. For example, A and B under ROOT, then C under A, give logic-structure
        // (A|B)* and A (paragraph|C)*. Labels of one parent must be adjacent to share a
        // declaration.
        QString groupParent = parents.first();
        for (qsizetype j = 0; j < names.size(); ++j) {
            if (parents[j] != groupParent) {
                dtd.chop(1);
                dtd += QStringLiteral(")*>\r\n<!ELEMENT ") + parents[j] + QStringLiteral("  (paragraph|");
                groupParent = parents[j];
            }
            dtd += names[j] + u'|';
        }
        dtd.chop(1);
        dtd += QStringLiteral(")*>\r\n");
    }

    // Leaves, which are labels that no label names as parent, hold paragraphs only and take an
    // optional ID.
    for (const QString& name : names) {
        if (parents.contains(name)) continue;
        dtd += QStringLiteral("<!ELEMENT\t") + name + QStringLiteral("  (paragraph)*>\r\n");
        dtd += QStringLiteral("<!ATTLIST\t") + name + QStringLiteral("  ID\tNMTOKEN\t\t#IMPLIED>\r\n");
    }
    // A label with sub-labels may label blocks of its own too, several of them told apart
    // by their ID like the leaves.
    for (const QString& name : names) {
        if (!parents.contains(name)) continue;
        dtd += QStringLiteral("<!ATTLIST\t") + name + QStringLiteral("  ID\tNMTOKEN\t\t#IMPLIED>\r\n");
    }
    dtd += QStringLiteral("<!ELEMENT\tparagraph    (#PCDATA|TAB)*>\r\n");
    dtd += QStringLiteral("<!ELEMENT   TAB    EMPTY>\r\n");

    dtd += QStringLiteral("<!ELEMENT  geometric-structure   (image, blocklevels)>\r\n"
                          "<!ELEMENT  image\t\tEMPTY>\r\n"
                          "<!ATTLIST  image\t\turlimage\t\tCDATA\t\t#REQUIRED"
                          "\r\n\t\t\t\tlength\t\tNMTOKEN\t\t#REQUIRED"
                          "\r\n\t\t\t\twidth\t\tNMTOKEN\t\t#REQUIRED"
                          "\r\n\t\t\t\tformatimage\tNMTOKEN\t\t#REQUIRED"
                          "\r\n\t\t\t\tresolution\tNMTOKEN\t\t#REQUIRED>\r\n\r\n"
                          "<!ELEMENT  blocklevels\t\t(basic-block, line, setofline, frame1, frame2)>\r\n"
                          // A level may hold no block: a page of pictures has no lines.
                          "<!ELEMENT  basic-block\t\t(block*)>\r\n"
                          "<!ELEMENT  line\t\t\t\t(block*)>\r\n"
                          "<!ELEMENT  setofline\t\t\t(block*)>\r\n"
                          "<!ELEMENT  frame1\t\t\t(block*)>\r\n"
                          "<!ELEMENT  frame2\t\t\t(block*)>\r\n\r\n");
    dtd += QStringLiteral("<!ATTLIST\tbasic-block\t\tnumBB\tNMTOKEN\t\t#REQUIRED>\r\n"
                          "<!ATTLIST\tline\t\t\tnumL\tNMTOKEN\t\t#REQUIRED>\r\n"
                          "<!ATTLIST\tsetofline\t\tnumSL\tNMTOKEN\t\t#REQUIRED>\r\n"
                          "<!ATTLIST\tframe1\t\t\tnumF1\tNMTOKEN\t\t#REQUIRED>\r\n"
                          "<!ATTLIST\tframe2\t\t\tnumF2\tNMTOKEN\t\t#REQUIRED>\r\n\r\n");

    // Enumerates every label's element name, plus kUndefinedLabel unless some name already
    // lowercases to it. With no labels the enumeration holds kUndefinedLabel alone. The default is
    // UndefinedSpelling, the same spelling LabelValue writes.
    QString enumeration = QStringLiteral("(");
    bool hasUndefined = false;
    for (const QString& name : names) {
        enumeration += name + u'|';
        if (name.toLower() == kUndefinedLabel) hasUndefined = true;
    }
    if (hasUndefined) {
        enumeration.chop(1);
        enumeration += u')';
    } else {
        enumeration += kUndefinedLabel + u')';
    }
    dtd += QStringLiteral("<!ELEMENT\tblock\tEMPTY>\r\n\r\n"
                          "<!ATTLIST\tblock\tindexblock\tNMTOKEN\t\t#REQUIRED"
                          "\r\n\t\t\ttop\t\tNMTOKEN\t\t#REQUIRED"
                          "\r\n\t\t\tbottom\t\tNMTOKEN\t\t#REQUIRED"
                          "\r\n\t\t\tleft\t\tNMTOKEN\t\t#REQUIRED"
                          "\r\n\t\t\tright\t\tNMTOKEN\t\t#REQUIRED"
                          "\r\n\t\t\tphysical-type\tNMTOKEN\t\t#REQUIRED"
                          "\r\n\t\t\tsubblockslist\tCDATA\t#IMPLIED"
                          "\r\n\t\t\tlabel\t") +
           enumeration + QStringLiteral(" \"") + UndefinedSpelling(documentClass, labels) +
           QStringLiteral("\" >\r\n\r\n");
    return dtd;
}

// Writes to the user's document directory as PageBase plus .XML, the file the stylesheet's
// Prev/Next links point to.
void CHtmlXmlGenerator::WriteXml(const QString& documentName, int pageCount, const ClassLabelName& documentClass,
                                 const CLayout* layout, const CClassLabelHierarchy* labels) const
{
    const QString path = Paths::UserDocDir(m_userLogin) + u'/' +
                         PageBase(documentName, layout->GetPageNumber(), pageCount) + QStringLiteral(".XML");
    CFileBatch::Write(m_output, path,
                      Markup::ToLatin1WithReferences(XmlText(documentName, pageCount, documentClass, layout, labels)));
}

// One DTD per class, written at the path the XML's DOCTYPE names.
void CHtmlXmlGenerator::WriteDtd(const ClassLabelName& documentClass, const CClassLabelHierarchy* labels) const
{
    CFileBatch::Write(m_output,
                      Paths::UserXmlHtmlDir(m_userLogin) + u'/' + documentClass.Stored() + QStringLiteral(".DTD"),
                      DtdText(documentClass, labels).toUtf8());
}

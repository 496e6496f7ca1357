// The XML rendition of an analysed, classified, understood and OCR-read page: the page's XML
// document (logical structure of the labelled areas, geometric structure of every level),
// the DTD of its document class, an XSL stylesheet that lays the areas out as HTML tables,
// and JPEG crops of its picture areas. One generator lives as long as the document object;
// its settings last for that time and are kept nowhere on disk.
//
// The generator never shows a message: what it would tell the user (a text with unpaired
// line ends, a layout its tables cannot render well) is gathered in GetProblems(). Files
// that cannot be written throw FileError; the files written before stay. Given a batch
// (SetOutput), the files are held in it for the caller to commit instead.
//
// Distances are layout units (a quarter of an image pixel). The page XML is ISO-8859-1 with
// characters outside it as character references; the DTD and the stylesheet are UTF-8.
// Every reference from one file to another is a file URL spelled as the file is written:
// ".XML", ".XSL", ".DTD", ".JPG" and the class style sheet ".css".
#pragma once

#include "layout/model/Block.h"
#include "platform/ClassLabelName.h"
#include "platform/Problem.h"
#include "platform/Rect.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class CFileBatch;
class CLayout;
class CPageImage;
class CClassLabelHierarchy;

// The rendering settings the user edits in the setup dialog, with their defaults.
struct CHtmlXmlSettings {
    int topMargin = 15;
    int leftMargin = 0;
    int rightMargin = 0;
    int userMargins = 0;            // 1: the blocks are moved to the margins first
    int breakDistance = 6;          // a line ending this far from the right edge ends its paragraph
    int leftBreakFactor = 8;        // break distance multiplier for labels the CSS aligns left
    int tabDistance = 6;            // a line starting this far from the left edge is indented
    int pixelsPerBreak = 8;         // vertical distance one inserted <BR/> stands for
    int centringDistance = 15;      // least left and right distance of a centred line
    int centringTolerance = 15;     // largest difference of those two distances
    int centreAllPercent = 50;      // share of centred lines from which the whole block is centred
    double pictureReduction = 3.5;  // divisor of the picture crops' size
    int tabSpaces = 3;              // non-breaking spaces of one indentation
    int embeddedStyleSheet = 0;     // 1: the CSS text in a STYLE element; 0: a link to the file

    friend bool operator==(const CHtmlXmlSettings&, const CHtmlXmlSettings&) = default;
};

// Size, resolution and format of a page image record.
struct CPageImageInfo {
    int width = 0;
    int length = 0;
    int resolution = 0;
    QString format;
};

class CHtmlXmlGenerator {
public:
    // The label a cell of overlapping areas carries while the body tables are laid out.
    static inline const QString kComplexLabel = QStringLiteral("__COMPLEX__");
    static inline const QString kParagraphElement = QStringLiteral("paragraph");

    // Finds the image record of a page image path; false when there is none. Database
    // errors are thrown to the caller.
    using ImageInfoLookup = std::function<bool(const QString& url, CPageImageInfo& info)>;

    CHtmlXmlGenerator();
    virtual ~CHtmlXmlGenerator();

    const CHtmlXmlSettings& GetSettings() const { return m_settings; }
    void SetSettings(const CHtmlXmlSettings& settings) { m_settings = settings; }
    QString GetCssText() const { return m_cssText; }
    void SetCssText(const QString& css) { m_cssText = css; }
    void SetClass(const ClassLabelName& documentClass) { m_class = documentClass; }
    void SetUserLogin(const QString& login) { m_userLogin = login; }
    QString GetUserLogin() const { return m_userLogin; }
    // The batch the files go to; null writes them at once.
    void SetOutput(CFileBatch* batch) { m_output = batch; }
    // Null restores the lookup in the image records of the thread's connection.
    void SetImageInfoLookup(ImageInfoLookup lookup);

    // Writes one page: its XML, the class DTD when it is page 1, its stylesheet and the
    // crops of its picture areas (none without a page image). `previousPage` and `nextPage`
    // count only as "NULL" or not. Returns 1 when the files were written, 0 when the layout
    // has no frame2 area (nothing written). Throws FileError, or the lookup's DbError.
    int GeneratePage(const QString& documentName, int pageCount, const CLayout* layout, CPageImage* pageImage,
                     const QString& pageImageFileName, const QString& previousPage, const QString& nextPage,
                     const ClassLabelName& documentClass, const CClassLabelHierarchy* labels);
    // What the last page would have told the user, in order.
    const Problems& GetProblems() const { return m_problems; }

    // ---- The pieces, for the page driver and the tests ------------------------------
    // The kept copies of the page's frame2 areas and the page width the body spans.
    const std::vector<CBlock>& GetBlocks() const { return m_blocks; }
    void SetBlocks(std::vector<CBlock> blocks) { m_blocks = std::move(blocks); }
    int GetPageWidth() const { return m_pageWidth; }
    void SetPageWidth(int width) { m_pageWidth = width; }
    void SetImageBaseName(const QString& name) { m_imageBaseName = name; }

    // Turns a kept copy's OCR text into paragraph markup from the geometry of the layout's
    // text lines inside it; moves its left and right edges to the typical extent of its
    // lines unless the CSS centres its label.
    void FormatBlockText(CBlock* block, const CLayout* layout);
    // The measured lines of a block: left and right distances from its edges and heights.
    void MeasureLines(const CBlock& block, const CLayout* layout, std::vector<unsigned>& left,
                      std::vector<unsigned>& right, std::vector<unsigned>& height) const;
    static unsigned GetMode(const std::vector<unsigned>& values);
    // 1 when the CSS text's rule of a block's label (none: no rule) aligns its text so.
    int CssAlignsLeft(const std::optional<ClassLabelName>& label) const;
    int CssAlignsCenter(const std::optional<ClassLabelName>& label) const;
    static QString EscapeText(const QString& text);
    static QString BuildParagraphs(const QStringList& lines, const std::vector<bool>& centre,
                                   const std::vector<bool>& breaks, const std::vector<bool>& tab);

    // The texts of the page's files.
    QString XmlText(const QString& documentName, int pageCount, const ClassLabelName& documentClass,
                    const CLayout* layout, const CClassLabelHierarchy* labels) const;
    static QString DtdText(const ClassLabelName& documentClass, const CClassLabelHierarchy* labels);
    QString StylesheetText(const QString& documentName, int pageCount, int pageNumber, const QString& pageTitle,
                           const QString& previousPage, const QString& nextPage, int pageLength);
    // The HTML tables of the kept blocks inside the region (sorted by top beforehand).
    QString BodyTables(const Rect& region);
    // The for-each that selects a labelled block's paragraphs from the page XML.
    QString ForEachFragment(const CBlock& block, const CClassLabelHierarchy* labels) const;

    // Writes the page XML (ISO-8859-1) and the class DTD (UTF-8). Throw FileError.
    void WriteXml(const QString& documentName, int pageCount, const ClassLabelName& documentClass,
                  const CLayout* layout, const CClassLabelHierarchy* labels) const;
    void WriteDtd(const ClassLabelName& documentClass, const CClassLabelHierarchy* labels) const;

    // The labels from the topmost ancestor down to `label` in class 0 of the hierarchy;
    // a label the hierarchy does not know stands alone.
    static QList<ClassLabelName> GetLabelPath(const ClassLabelName& label, const CClassLabelHierarchy* labels);
    // The element name of a label of class 0 of the hierarchy in the page markup (its
    // markup spelling, made distinct where stored names clash); a label it does not know,
    // its markup spelling.
    static QString LabelElement(const ClassLabelName& label, const std::optional<ClassLabelName>& documentClass,
                                const CClassLabelHierarchy* labels);
    // The same for a block's label on the page being written.
    QString LabelElement(const ClassLabelName& blockLabel) const;
    // A block's label (its first), none when it has none.
    static std::optional<ClassLabelName> LabelOf(const CBlock& block);
    // Number of kept blocks whose label is spelt so; 0 for none.
    int CountLabel(const std::optional<ClassLabelName>& label) const;

    // File names of a page: the document name alone for a one-page document, else
    // "<name>_<page>-<count>"; crops always carry page and count: "<name>_<page>-<count>j<k>".
    static QString PageBase(const QString& documentName, int pageNumber, int pageCount);
    static QString CropBase(const QString& documentName, int pageNumber, int pageCount, int blockIndex);

private:
    // A label that has an element in the class DTD (so a place in the logical structure).
    static bool IsStructuralLabel(const std::optional<ClassLabelName>& label, const CClassLabelHierarchy* labels);
    void MoveToMargins();
    void SortBlocksByTop();
    QString CheckReturnPairs(const QString& text);

    CHtmlXmlSettings m_settings;
    QString m_cssText;
    std::vector<CBlock> m_blocks;
    int m_pageWidth = 0;
    QString m_imageBaseName;
    std::optional<ClassLabelName> m_class;
    QHash<QString, QString> m_labelElements;
    QString m_userLogin;
    ImageInfoLookup m_imageInfo;
    Problems m_problems;
    CFileBatch* m_output = nullptr;
};

// A copy with every "_" turned into "-": how labels and the CSS text appear in markup.
QString UnderscoreToHyphen(QString text);
// The integer part of length * 100 / width + 0.5; 0 for a width of 0.
int Percent(int length, int width);
// The size a label's cells get in a CSS skeleton unless its own is given.
inline constexpr int kSkeletonLabelPoints = 10;
// The text of a CSS skeleton for a chosen font and the labels of a class; `labelPoints`
// gives the size of a label's cells by its stored name.
QString CssSkeleton(int pointSize, const QString& face, bool bold, const QList<ClassLabelName>& labels,
                    const std::optional<ClassLabelName>& documentClass = std::nullopt,
                    const QHash<QString, int>& labelPoints = {});
// The size of each label's text on the pages, by its stored name: the label's typical line
// height against the pages' body text (their median line), which gets `bodyPoints`. Labels
// without measured lines have none.
QHash<QString, int> LabelPointSizes(const std::vector<const CLayout*>& pages, int bodyPoints);

// Markup escapes for each place a text goes.
namespace Markup {
// &, <, > and the double quote as entities, and every character XML cannot carry (control
// codes other than tab, line feed and carriage return, lone halves of surrogate pairs,
// U+FFFE, U+FFFF) as a blank: fit for element content and attribute values of the XML, the
// XSL and the CSS text inside it.
QString Escape(const QString& text);
// ISO-8859-1 bytes; characters beyond it as decimal character references.
QByteArray ToLatin1WithReferences(const QString& text);
// A file URL for a local path, percent-encoded (so it needs no further escape).
QString FileUrl(const QString& path);
}  // namespace Markup

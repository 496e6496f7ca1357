// The page driver: keeps the page's frame2 areas, formats their text, turns areas without
// text into rules or pictures (with their JPEG crops), and writes the page's files.
#include "output/HtmlXmlGenerator.h"

#include "layout/image/PageImage.h"
#include "layout/model/Layout.h"
#include "platform/ClassLabelName.h"
#include "platform/Errors.h"
#include "platform/FileBatch.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "store/ClassLabelHierarchy.h"
#include "store/DocumentRecords.h"

#include <QFile>
#include <QUrl>

namespace {

// The default image lookup. It asks the page image records for the path, and only when they know
// it does it copy size, resolution and format into `info`. On false, `info` is left as it was.
bool StoredImageInfo(const QString& url, CPageImageInfo& info)
{
    int16_t width = 0, length = 0;
    int resolution = 0;
    QString format;
    CImmaginePaginaSet images;
    if (!images.GetImageInfo(url, width, length, resolution, format)) return false;
    info = CPageImageInfo{width, length, resolution, format};
    return true;
}

}  // namespace

CHtmlXmlGenerator::CHtmlXmlGenerator() : m_imageInfo(StoredImageInfo) {}

CHtmlXmlGenerator::~CHtmlXmlGenerator() = default;

void CHtmlXmlGenerator::SetImageInfoLookup(ImageInfoLookup lookup)
{
    // An empty function is replaced by the record lookup, so m_imageInfo always holds a callable
    // target.
    m_imageInfo = lookup ? std::move(lookup) : ImageInfoLookup(StoredImageInfo);
}

int CHtmlXmlGenerator::GeneratePage(const QString& documentName, int pageCount, const CLayout* layout,
                                    CPageImage* pageImage, const QString& pageImageFileName,
                                    const QString& previousPage, const QString& nextPage,
                                    const ClassLabelName& documentClass, const CClassLabelHierarchy* labels)
{
    // Cleared first, so GetProblems reports only this call, including a call that returns early.
    m_problems.clear();
    if (!layout) return 0;
    QString pageTitle = QStringLiteral("Document ") + documentName;
    // The body spans a quarter of the image width, so 2480 gives 620. MoveToMargins may replace
    // this value later.
    m_pageWidth = layout->GetImageWidth() / 4;
    // The image path names the page's image record and the image element.
    m_imageBaseName = pageImageFileName;
    m_class = documentClass;
    m_labelElements.clear();
    // Maps each class-0 label's stored name to its element in the page markup. Without a
    // hierarchy, or with no class, the map stays empty.
    if (labels && labels->GetClassCount() > 0) {
        const QList<ClassLabelName>& names = labels->LabelNames(0);
        const QStringList elements = ClassLabelName::LabelElements(documentClass, names);
        for (qsizetype i = 0; i < names.size(); ++i) m_labelElements.insert(names[i].Stored(), elements[i]);
    }

    // Level 4 holds the frame2 areas. With none, nothing is written, though the width, image base
    // name and class above are already set.
    const int areas = layout->GetBlockCount(4);
    if (areas == 0) return 0;

    const int pageNumber = layout->GetPageNumber();
    const QString docDir = Paths::UserDocDir(m_userLogin);
    m_blocks.clear();
    for (int i = 0; i < areas; ++i) {
        const CBlock* area = layout->GetBlock(4, i);
        if (!area) continue;
        // The copy is numbered by its place among the kept areas. Numbers therefore stay dense
        // when a null area is skipped, and the same number names its crop.
        CBlock kept(*area);
        const int index = static_cast<int>(m_blocks.size());
        kept.SetNumber(index);
        if (!area->GetText().isEmpty()) {
            // Each titled area overwrites the page title, so the last one wins.
            if (area->GetLabel() == QStringLiteral("title")) pageTitle = area->GetText();
            FormatBlockText(&kept, layout);
        } else {
            // Without labels, LabelOf finds none for this area in the structural pass below.
            kept.SetLabels({});
            if (area->GetType() == kBlockHorizontalLine) {
                kept.SetText(QStringLiteral("<HR/>"));
            } else {
                const QString crop = CropBase(documentName, pageNumber, pageCount, index) + QStringLiteral(".JPG");
                kept.SetText(QStringLiteral("<IMG SRC=\"") + QString::fromLatin1(QUrl::toPercentEncoding(crop)) +
                             QStringLiteral("\"/>"));
                if (pageImage) {
                    // The crop is the area in image pixels, widened by 4 on each side and by 1
                    // above and below. For example, left 10, top 20, right 50, bottom 30 gives 36,
                    // 79, 204, 121.
                    const Rect r(4 * area->GetLeft() - 4, 4 * area->GetTop() - 1, 4 * area->GetRight() + 4,
                                 4 * area->GetBottom() + 1);
                    // A picture that cannot be made is left out, as the reference to it shows.
                    QByteArray jpeg = pageImage->JpegCrop(r, m_settings.pictureReduction);
                    if (!jpeg.isEmpty()) {
                        // A crop that fails to write is dropped silently. The XML, DTD and
                        // stylesheet differ: their FileError reaches the caller.
                        try {
                            CFileBatch::Write(m_output, docDir + u'/' + crop, std::move(jpeg));
                        } catch (const FileError&) {
                        }
                    }
                }
            }
        }
        m_blocks.push_back(std::move(kept));
    }

    if (m_settings.userMargins == 1) MoveToMargins();
    WriteXml(documentName, pageCount, documentClass, layout, labels);
    // A structural block's text becomes a for-each that selects its paragraphs from the XML. This
    // must therefore follow WriteXml, which still needs the formatted text.
    for (CBlock& kept : m_blocks)
        if (IsStructuralLabel(LabelOf(kept), labels)) kept.SetText(ForEachFragment(kept, labels));
    if (pageNumber == 1) WriteDtd(documentClass, labels);
    // BodyTables expects the blocks sorted by top, so the sort precedes the stylesheet.
    SortBlocksByTop();
    CFileBatch::Write(m_output, docDir + u'/' + PageBase(documentName, pageNumber, pageCount) + QStringLiteral(".XSL"),
                      StylesheetText(documentName, pageCount, pageNumber, pageTitle, previousPage, nextPage,
                                     layout->GetImageLength() / 4)
                          .toUtf8());
    return 1;
}

// Shifts every block by one offset so the leftmost edge lands on leftMargin and the topmost on
// topMargin. The width becomes the blocks' span plus both margins: edges 40 to 540 with margins 0
// and 0 give a shift of -40 and a width of 500.
void CHtmlXmlGenerator::MoveToMargins()
{
    if (m_blocks.empty()) return;
    int minLeft = m_blocks.front().GetLeft(), minTop = m_blocks.front().GetTop();
    int maxRight = m_blocks.front().GetRight();
    for (const CBlock& block : m_blocks) {
        minLeft = std::min(minLeft, block.GetLeft());
        minTop = std::min(minTop, block.GetTop());
        maxRight = std::max(maxRight, block.GetRight());
    }
    const int dx = m_settings.leftMargin - minLeft, dy = m_settings.topMargin - minTop;
    for (CBlock& block : m_blocks)
        block.SetRect(block.GetLeft() + dx, block.GetTop() + dy, block.GetRight() + dx, block.GetBottom() + dy);
    m_pageWidth = m_settings.leftMargin + m_settings.rightMargin + maxRight - minLeft;
}

// An exchange sort by top that can reorder equal tops. Tops A 5, B 5, C 3 end as C, B, A.
void CHtmlXmlGenerator::SortBlocksByTop()
{
    for (size_t i = 0; i + 1 < m_blocks.size(); ++i)
        for (size_t j = i + 1; j < m_blocks.size(); ++j)
            if (m_blocks[j].GetTop() < m_blocks[i].GetTop()) m_blocks[i].Swap(m_blocks[j]);
}

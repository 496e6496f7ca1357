// Every real 300-dpi page goes through the pipeline's skew estimation, reduction, threshold
// proposal and segmentation.
#include "layout/image/PageImage.h"
#include "layout/image/ReducedBitmap.h"
#include "layout/model/Block.h"
#include "layout/model/LevelLay.h"
#include "layout/segmentation/HalftoneRegions.h"
#include "layout/segmentation/Segmentation.h"
#include "layout/skew/Histogram.h"
#include "pipeline/PageAnalysis.h"
#include "tests/common/TestEnvironment.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// The page reduced, its dark borders made paper, as the page analysis hands it to segmentation.
void ReduceWithoutBorders(const CPageImage& page, std::unique_ptr<CReducedBitmap>& reduced,
                          long long* borderPixels = nullptr)
{
    ASSERT_TRUE(PageAnalysis::ReducePage(page, reduced).ok());
    long long cleared = 0;
    ASSERT_TRUE(PageAnalysis::ClearPageBorders(*reduced, cleared).ok());
    if (borderPixels) *borderPixels = cleared;
}

// The smoothing thresholds the analysis proposes for the page, reduced without its borders.
SmoothingThresholds ProposedThresholds(const CPageImage& page, const CReducedBitmap& reduced)
{
    return PageAnalysis::ProposeThresholds(page, reduced, PageAnalysis::MeasureSpread(page, reduced)).proposed;
}

// The page's basic blocks, segmented with the thresholds the analysis proposes for it.
void SegmentWithoutBorders(const CPageImage& page, std::unique_ptr<CReducedBitmap>& reduced,
                           std::unique_ptr<CLevelLay>& blocks)
{
    ASSERT_NO_FATAL_FAILURE(ReduceWithoutBorders(page, reduced));
    ASSERT_TRUE(PageAnalysis::SegmentBasicBlocks(*reduced, ProposedThresholds(page, *reduced), blocks).ok());
}

}  // namespace

TEST(RealPages, SkewAndSegmentationOfEveryPage)
{
    QStringList pages;
    QDirIterator it(TestEnvironment::RealPagesDir(), {"*.tif"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) pages << it.next();
    ASSERT_FALSE(pages.isEmpty()) << "missing fixtures: no real pages in "
                                  << qPrintable(TestEnvironment::RealPagesDir());
    pages.sort();

    for (const QString& path : pages) {
        SCOPED_TRACE(qPrintable(path));
        CPageImage page;
        const Status loaded = page.Load(path);
        ASSERT_TRUE(loaded.ok()) << qPrintable(loaded.text());

        PageAnalysis::SkewEstimate skew;
        ASSERT_TRUE(PageAnalysis::EstimateSkew(page, skew).ok());
        // scanned pages, nearly straight
        EXPECT_LE(std::abs(ShearToDegrees(skew.shear, page.GetWidth())), 3.0);

        std::unique_ptr<CReducedBitmap> reducedPage;
        ASSERT_NO_FATAL_FAILURE(ReduceWithoutBorders(page, reducedPage));
        const CReducedBitmap& reduced = *reducedPage;
        EXPECT_EQ(reduced.GetRows(), page.GetHeight() / 4);
        const PageAnalysis::ThresholdProposal proposal =
            PageAnalysis::ProposeThresholds(page, reduced, PageAnalysis::MeasureSpread(page));

        std::unique_ptr<CLevelLay> level;
        ASSERT_TRUE(PageAnalysis::SegmentBasicBlocks(reduced, proposal.proposed, level).ok());
        const CLevelLay& blocks = *level;
        ASSERT_GT(blocks.GetCount(), 0);

        // Numbered in order, inside the page, and no two overlapping after the merge.
        const Rect pageRect(0, 0, reduced.GetCols(), reduced.GetRows());
        for (int i = 0; i < blocks.GetCount(); ++i) {
            const CBlock* block = blocks.GetAt(i);
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(block->GetNumber(), i);
            EXPECT_TRUE(pageRect.ContainsClosed(block->GetRect()));
            EXPECT_GT(block->GetBlackPix(), 6);
            for (int j = i + 1; j < blocks.GetCount(); ++j)
                EXPECT_FALSE(Rect::Intersects(block->GetRect(), blocks.GetAt(j)->GetRect())) << i << " " << j;
        }
    }
}

namespace {

int PageShear(const CPageImage& page)
{
    PageAnalysis::SkewEstimate skew;
    return PageAnalysis::EstimateSkew(page, skew) ? skew.shear : 0;
}

}  // namespace

TEST(RealPages, RotatingByTheEstimatedSkewStraightensThePage)
{
    const QString path = TestEnvironment::RealPagesDir() + "/leptonica/feyn.tif";
    ASSERT_TRUE(QFileInfo::exists(path)) << "missing fixture " << qPrintable(path);
    CPageImage page;
    ASSERT_TRUE(page.Load(path).ok());

    // The page's lines descend slightly to the right; the rotation dialog's value straightens it.
    const int shear = PageShear(page);
    EXPECT_GE(shear, 15);
    const double degrees = TruncateTo3Decimals(ShearToDegrees(shear, page.GetWidth()));
    ASSERT_EQ(page.Rotate(DegreesToRadians(degrees)), 1);
    EXPECT_LE(std::abs(PageShear(page)), 5);

    // Turned back 2 degrees, it descends by 2 degrees.
    ASSERT_EQ(page.Rotate(DegreesToRadians(-2.0)), 1);
    EXPECT_NEAR(ShearToDegrees(PageShear(page), page.GetWidth()), 2.0, 0.2);
}

// Scans whose sheet lies on a dark background (8071_093.3B: a black band below the sheet and
// a strip down its right edge), show the edge of the facing page (feyn.tif) or the striped
// edges of the book's leaves beside a black surround (the two book pages) segment into
// their text, not into one block that the surround joins across the page.
TEST(RealPages, TheSurroundOfTheSheetJoinsNothing)
{
    const QString books = TestEnvironment::SourceDir() + "/data/structure-gt/";
    for (const QString& path : {TestEnvironment::RealPagesDir() + "/unlv/8071_093.3B.tif",
                                TestEnvironment::RealPagesDir() + "/leptonica/feyn.tif",
                                books + "ruempler_gartenbau_1882_1012.tif", books + "ruempler_gartenbau_1882_1156.tif"}) {
        SCOPED_TRACE(qPrintable(path));
        CPageImage page;
        ASSERT_TRUE(page.Load(path).ok()) << "missing fixture " << qPrintable(path);
        std::unique_ptr<CReducedBitmap> reduced;
        long long borderPixels = 0;
        ASSERT_NO_FATAL_FAILURE(ReduceWithoutBorders(page, reduced, &borderPixels));
        EXPECT_GT(borderPixels, 0);
        const PageAnalysis::ThresholdProposal proposal =
            PageAnalysis::ProposeThresholds(page, *reduced, PageAnalysis::MeasureSpread(page));
        std::unique_ptr<CLevelLay> blocks;
        ASSERT_TRUE(PageAnalysis::SegmentBasicBlocks(*reduced, proposal.proposed, blocks).ok());
        EXPECT_GT(blocks->GetCount(), 100);
        const long long pageArea = static_cast<long long>(reduced->GetRows()) * reduced->GetCols();
        for (int i = 0; i < blocks->GetCount(); ++i) {
            const Rect r = blocks->GetAt(i)->GetRect();
            EXPECT_LT(static_cast<long long>(r.Width()) * r.Height(), pageArea / 3) << i;
        }
    }
}

// 8071_093.3B sets its photograph into the text: the lines of the column beside it end over
// the photograph's rectangle without touching it, and the lines of the title and credit
// stand inside that rectangle below. The photograph's block takes in none of the page's
// text zones (its .uzn file, in page pixels) and stands apart from every other block.
TEST(RealPages, APhotographSetIntoTextTakesInNoTextZone)
{
    const QString path = TestEnvironment::RealPagesDir() + "/unlv/8071_093.3B";
    CPageImage page;
    ASSERT_TRUE(page.Load(path + ".tif").ok()) << "missing fixture " << qPrintable(path);
    std::unique_ptr<CReducedBitmap> reduced;
    std::unique_ptr<CLevelLay> blocks;
    ASSERT_NO_FATAL_FAILURE(SegmentWithoutBorders(page, reduced, blocks));
    const CBlock* photograph = blocks->GetAt(0);
    for (int i = 1; i < blocks->GetCount(); ++i)
        if (blocks->GetAt(i)->GetBlackPix() > photograph->GetBlackPix()) photograph = blocks->GetAt(i);
    const Rect photo = photograph->GetRect();
    ASSERT_GT(photo.Width(), 150);
    // Nor does it touch another block: one column or row of paper lies between them as the
    // global analysis's profiles, which count both edges, see them.
    for (int i = 0; i < blocks->GetCount(); ++i) {
        const Rect r = blocks->GetAt(i)->GetRect();
        if (blocks->GetAt(i) == photograph) continue;
        EXPECT_TRUE(r.left > photo.right + 1 || photo.left > r.right + 1 || r.top > photo.bottom + 1 ||
                    photo.top > r.bottom + 1)
            << r.left << " " << r.top << " " << r.right << " " << r.bottom;
    }

    QFile zones(path + ".uzn");
    ASSERT_TRUE(zones.open(QIODevice::ReadOnly | QIODevice::Text));
    int text = 0;
    for (const QByteArray& line : zones.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() < 5 || f[4] != "Text") continue;
        ++text;
        const Rect zone(f[0].toInt() / 4, f[1].toInt() / 4, (f[0].toInt() + f[2].toInt()) / 4,
                        (f[1].toInt() + f[3].toInt()) / 4);
        const Rect shared(std::max(zone.left, photo.left), std::max(zone.top, photo.top),
                          std::min(zone.right, photo.right), std::min(zone.bottom, photo.bottom));
        const long long covered =
            shared.Width() > 0 && shared.Height() > 0 ? static_cast<long long>(shared.Width()) * shared.Height() : 0;
        EXPECT_LT(10 * covered, static_cast<long long>(zone.Width()) * zone.Height()) << qPrintable(line);
    }
    EXPECT_EQ(text, 7);
}

// Halftones are told from type by texture alone: on the real pages with text regions (UNLV
// zones, book pages with their roles), what is found as a halftone takes in no text region,
// headings and display type included. The book edge and plates may be found; text never.
TEST(RealPages, NoTextRegionIsTakenForAHalftone)
{
    QStringList pages;
    for (const QString& folder :
         {TestEnvironment::RealPagesDir() + "/unlv", TestEnvironment::SourceDir() + "/data/structure-gt"}) {
        QDirIterator it(folder, {"*.tif"}, QDir::Files);
        while (it.hasNext()) pages << it.next();
    }
    ASSERT_GE(pages.size(), 30) << "missing fixtures";
    pages.sort();
    int halftones = 0;
    for (const QString& path : pages) {
        SCOPED_TRACE(qPrintable(path));
        const QString base = path.left(path.lastIndexOf('.'));
        QFile zones(QFileInfo::exists(base + ".uzn") ? base + ".uzn" : base + ".zones");
        ASSERT_TRUE(zones.open(QIODevice::ReadOnly | QIODevice::Text));
        std::vector<Rect> text;  // layout units
        for (const QByteArray& line : zones.readAll().split('\n')) {
            const QList<QByteArray> f = line.simplified().split(' ');
            if (f.size() < 5 || !(f[4].startsWith("Text") || f[4] == "Caption" || f[4] == "Header/Footer")) continue;
            text.emplace_back(f[0].toInt() / 4, f[1].toInt() / 4, (f[0].toInt() + f[2].toInt()) / 4,
                              (f[1].toInt() + f[3].toInt()) / 4);
        }
        ASSERT_FALSE(text.empty());

        CPageImage page;
        ASSERT_TRUE(page.Load(path).ok());
        std::unique_ptr<CReducedBitmap> reduced;
        ASSERT_NO_FATAL_FAILURE(ReduceWithoutBorders(page, reduced));
        PixelPlane mask;
        for (const HalftoneRegion& halftone : FindHalftones(reduced->ToPlane(), mask)) {
            ++halftones;
            for (const Rect& zone : text)
                EXPECT_LT(10 * Rect::OverlapArea(zone, halftone.rect), zone.Area())
                    << zone.left << " " << zone.top << " " << zone.right << " " << zone.bottom;
        }
    }
    // The UNLV photographs at least.
    EXPECT_GE(halftones, 2);
}

// pageseg2 sets its text against pictures: a square halftone under a black title bar, a
// black disc beside the middle column, a reversed pull quote inside the first column and a
// chart across the foot. Each is found as a halftone (boxes measured on the page image, in
// layout units); the headline and the body columns beside them are not.
TEST(RealPages, ThePicturesSetAgainstTextAreHalftones)
{
    const QString path = TestEnvironment::RealPagesDir() + "/leptonica/pageseg2.tif";
    CPageImage page;
    ASSERT_TRUE(page.Load(path).ok()) << "missing fixture " << qPrintable(path);
    std::unique_ptr<CReducedBitmap> reduced;
    ASSERT_NO_FATAL_FAILURE(ReduceWithoutBorders(page, reduced));
    PixelPlane mask;
    const std::vector<HalftoneRegion> halftones = FindHalftones(reduced->ToPlane(), mask);

    const auto centre = [](const Rect& r) { return std::pair((r.left + r.right) / 2, (r.top + r.bottom) / 2); };
    for (const Rect& picture : {Rect(445, 55, 560, 188), Rect(362, 265, 506, 410), Rect(134, 400, 253, 543),
                                Rect(130, 650, 640, 792)}) {
        const bool found = std::any_of(halftones.begin(), halftones.end(), [&](const HalftoneRegion& h) {
            const auto [x, y] = centre(h.rect);
            return picture.PtInRect(x, y);
        });
        EXPECT_TRUE(found) << picture.left << " " << picture.top;
    }
    for (const Rect& text : {Rect(40, 105, 350, 205), Rect(35, 230, 130, 640), Rect(255, 230, 360, 640)})
        for (const HalftoneRegion& h : halftones)
            EXPECT_FALSE(Rect::Intersects(text, h.rect)) << h.rect.left << " " << h.rect.top;
}

// On pageseg2 the halftone under the title bar hides where the rule under the headline meets
// the box's left side; cut again without the halftones, the page shows the rule, which parts
// the side. No rule down the page that the segmentation hands on may then be crossed by one
// across it: the merge of overlapping blocks would make one block of all the rules reach.
TEST(RealPages, RulesOfTheCutWithoutHalftonesCrossNoRuleKeptFromTheFirstCut)
{
    const QString path = TestEnvironment::RealPagesDir() + "/leptonica/pageseg2.tif";
    CPageImage page;
    ASSERT_TRUE(page.Load(path).ok()) << "missing fixture " << qPrintable(path);
    std::unique_ptr<CReducedBitmap> reduced;
    ASSERT_NO_FATAL_FAILURE(ReduceWithoutBorders(page, reduced));
    const SmoothingThresholds t = ProposedThresholds(page, *reduced);
    const PixelPlane plane = reduced->ToPlane();
    std::vector<BlockCandidate> candidates = ExtractCandidates(*reduced, plane, SegmentationRules::WithThresholds(t));
    SetHalftonesApart(candidates, plane,
                      [&](const PixelPlane& text) { return ExtractCandidates(*reduced, text, SegmentationRules::WithThresholds(t)); });
    constexpr int kThinnest = 3;
    constexpr int kShortest = 100;
    std::vector<Rect> down;
    std::vector<Rect> across;
    for (const BlockCandidate& c : candidates) {
        const Rect& r = c.rect;
        if (r.right - r.left <= kThinnest && r.bottom - r.top >= kShortest) down.push_back(r);
        if (r.bottom - r.top <= kThinnest && r.right - r.left >= kShortest) across.push_back(r);
    }
    ASSERT_FALSE(down.empty());
    ASSERT_FALSE(across.empty());
    for (const Rect& d : down)
        for (const Rect& a : across)
            EXPECT_FALSE(Rect::Intersects(d, a))
                << d.left << " " << d.top << " " << d.right << " " << d.bottom << " and " << a.left << " " << a.top
                << " " << a.right << " " << a.bottom;
}

// pageseg2's photograph (a portrait drawn in pieces round three halftone cores), the disc
// with the middle column's lines wrapped round it, the rule beside that column and the chart
// it runs into: their rectangles reach over the title bar, the lines' ends and the rule, and
// the merge of overlapping blocks made one block of most of the page. Kept to the ink they
// reach, no basic block covers half the page.
TEST(RealPages, PicturesWhoseOutlineIsNoRectangleJoinNoPageIntoOneBlock)
{
    const QString path = TestEnvironment::RealPagesDir() + "/leptonica/pageseg2.tif";
    CPageImage page;
    ASSERT_TRUE(page.Load(path).ok()) << "missing fixture " << qPrintable(path);
    std::unique_ptr<CReducedBitmap> reduced;
    std::unique_ptr<CLevelLay> blocks;
    ASSERT_NO_FATAL_FAILURE(SegmentWithoutBorders(page, reduced, blocks));
    const long long pageArea = static_cast<long long>(reduced->GetRows()) * reduced->GetCols();
    for (int i = 0; i < blocks->GetCount(); ++i) {
        const Rect r = blocks->GetAt(i)->GetRect();
        EXPECT_LT(2 * r.Area(), pageArea) << r.left << " " << r.top << " " << r.right << " " << r.bottom;
    }
}

// The short rules of two book pages, between their text and what follows (their ground
// truth's separator regions, in image pixels, NAME.zones of data/structure-gt), are blocks of
// their own, which the reduced page shows in pieces on two rows: one block covers at least
// half of the rule's region and half of the block is the region, and no block reaches from
// above the rule to below it.
TEST(RealPages, TheShortRulesOfBookPagesAreBlocksOfTheirOwn)
{
    struct Case {
        const char* page;
        Rect region;  // image pixels, right and bottom exclusive
    };
    for (const Case& c : {Case{"hilbert_zahlkoerper_1897_0379", Rect(663, 1751, 889, 1759)},
                          Case{"hilbert_zahlkoerper_1897_0383", Rect(625, 2257, 851, 2266)}}) {
        SCOPED_TRACE(c.page);
        const QString path = TestEnvironment::SourceDir() + "/data/structure-gt/" + c.page + ".tif";
        CPageImage page;
        ASSERT_TRUE(page.Load(path).ok()) << "missing fixture " << qPrintable(path);
        std::unique_ptr<CReducedBitmap> reduced;
        std::unique_ptr<CLevelLay> blocks;
        ASSERT_NO_FATAL_FAILURE(SegmentWithoutBorders(page, reduced, blocks));
        int matched = 0;
        for (int i = 0; i < blocks->GetCount(); ++i) {
            const Rect r = blocks->GetAt(i)->GetRect();
            const Rect inPixels(4 * r.left, 4 * r.top, 4 * r.right, 4 * r.bottom);
            const long long shared = Rect::OverlapArea(inPixels, c.region);
            if (2 * shared >= c.region.Area() && 2 * shared >= inPixels.Area()) {
                ++matched;
                continue;
            }
            const bool acrossColumns = inPixels.left < c.region.right && c.region.left < inPixels.right;
            EXPECT_FALSE(acrossColumns && inPixels.top < c.region.top && inPixels.bottom > c.region.bottom)
                << r.left << " " << r.top << " " << r.right << " " << r.bottom;
        }
        EXPECT_EQ(matched, 1);
    }
}

// ruempler 0120 sets two columns with 5 units of paper between them and a rule down the
// gutter that the scan kept only in dashes: the gutter runs from x 434 to 439 (image pixels
// 1737 to 1756 of the separator region of its ground truth) over rows 116 to 700, with the
// running head above it. No basic block holds text of both columns.
TEST(RealPages, TheColumnsOfARealPageStayApart)
{
    const QString path = TestEnvironment::SourceDir() + "/data/structure-gt/ruempler_gartenbau_1882_0120.tif";
    CPageImage page;
    ASSERT_TRUE(page.Load(path).ok()) << "missing fixture " << qPrintable(path);
    std::unique_ptr<CReducedBitmap> reduced;
    std::unique_ptr<CLevelLay> blocks;
    ASSERT_NO_FATAL_FAILURE(SegmentWithoutBorders(page, reduced, blocks));
    const Rect gutter(434, 116, 440, 700);
    int across = 0;
    for (int i = 0; i < blocks->GetCount(); ++i) {
        const Rect r = blocks->GetAt(i)->GetRect();
        const int rows = std::min(r.bottom, gutter.bottom) - std::max(r.top, gutter.top);
        if (r.left < gutter.left && r.right > gutter.right && rows > 0) ++across;
    }
    EXPECT_EQ(across, 0);
}

// The pipeline's whole analysis of the real 300-dpi pages: load, reduce, propose thresholds,
// segment, global and local analysis. Block types come from a crude shape rule here, so
// that lines, rules and pictures all take part.
#include "classifier/BlockClassifier.h"
#include "layout/image/PageImage.h"
#include "layout/image/ReducedBitmap.h"
#include "layout/local/LocalAnalysis.h"
#include "layout/model/Layout.h"
#include "layout/skew/Histogram.h"
#include "layout/stored/LayoutRules.h"
#include "pipeline/PageAnalysis.h"
#include "tests/common/SharedDefaultTree.h"
#include "tests/common/TestEnvironment.h"
#include "tests/layout/AnalysisFixtures.h"
#include "tests/pipeline/AnalysedLayouts.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

using namespace AnalysisFixtures;

namespace {

int ShapeType(const CBlock& block)
{
    const int w = block.GetRight() - block.GetLeft();
    const int h = block.GetBottom() - block.GetTop();
    if (h <= 3 && w >= 8 * std::max(h, 1)) return kBlockHorizontalLine;
    if (w <= 3 && h >= 8 * std::max(w, 1)) return kBlockVerticalLine;
    if (w * h > 5000) return kBlockImage;
    return kBlockText;
}

// Every number of the level below stands in exactly one block of `level`.
::testing::AssertionResult CoversLevelBelow(const CLayout& layout, int level)
{
    std::set<int> members;
    for (int i = 0; i < layout.GetBlockCount(level); ++i)
        for (int m : layout.GetBlock(level, i)->GetSubBlocks()) members.insert(m);
    const int below = layout.GetBlockCount(level - 1);
    if (static_cast<int>(members.size()) != below ||
        (below > 0 && (*members.begin() != 0 || *members.rbegin() != below - 1)))
        return ::testing::AssertionFailure()
               << "level " << level << " covers " << members.size() << " of " << below << " blocks below";
    return ::testing::AssertionSuccess();
}

// Types the blocks by their shape.
class ShapeTyper : public PageAnalysis::IBlockTyper {
public:
    bool TypeBlocks(CLayout& layout, IProgress*, Problems&) override
    {
        for (int i = 0; i < layout.GetBlockCount(kLevelBasicBlocks); ++i) {
            CBlock* block = layout.GetBlock(kLevelBasicBlocks, i);
            block->SetType(ShapeType(*block));
        }
        return true;
    }
};

}  // namespace

struct RealPage {
    const char* path;
    // The thresholds the dialog starts with instead of the proposed ones: many more,
    // smaller blocks.
    bool dialogThresholds = false;
};

class RealPageAnalysis : public ::testing::TestWithParam<RealPage> {};

TEST_P(RealPageAnalysis, AnalysesIntoFiveCompleteLevels)
{
    const QString path = TestEnvironment::RealPagesDir() + "/" + GetParam().path;
    ASSERT_TRUE(QFileInfo::exists(path)) << "missing fixture " << path.toStdString();

    CPageImage page;
    ASSERT_TRUE(page.Load(path).ok());
    std::unique_ptr<CReducedBitmap> reduced;
    ASSERT_TRUE(PageAnalysis::ReducePage(page, reduced).ok());
    long long borderPixels = 0;
    ASSERT_TRUE(PageAnalysis::ClearPageBorders(*reduced, borderPixels).ok());
    const SmoothingThresholds t =
        GetParam().dialogThresholds
            ? SmoothingThresholds{}
            : PageAnalysis::ProposeThresholds(page, *reduced, PageAnalysis::MeasureSpread(page)).proposed;
    std::unique_ptr<CLevelLay> basic;
    ASSERT_TRUE(PageAnalysis::SegmentBasicBlocks(*reduced, t, basic).ok());

    CLayout layout;
    layout.SetLevel(kLevelBasicBlocks, std::move(basic));
    ShapeTyper typer;
    Problems problems;
    ASSERT_TRUE(typer.TypeBlocks(layout, nullptr, problems));
    ASSERT_TRUE(PageAnalysis::RunGlobalAnalysis(layout, reduced->GetRows() + 1, reduced->GetCols() + 1).ok());
    // Every real page gets regions, feyn.tif too, whose ink reaches the page's right edge.
    EXPECT_FALSE(layout.GetColumns().empty());
    EXPECT_FALSE(layout.GetSections().empty());
    ASSERT_TRUE(PageAnalysis::RunLocalAnalysis(layout, problems).ok());
    EXPECT_TRUE(problems.empty());

    for (int level = kLevelLines; level <= kLevelFrame2; ++level) {
        EXPECT_GT(layout.GetBlockCount(level), 0) << "level " << level;
        EXPECT_TRUE(LevelIsComplete(layout, level));
    }
    EXPECT_TRUE(CoversLevelBelow(layout, kLevelFrame1));
    EXPECT_TRUE(CoversLevelBelow(layout, kLevelFrame2));
    for (int i = 0; i < layout.GetBlockCount(kLevelFrame2); ++i)
        EXPECT_EQ(layout.GetBlock(kLevelFrame2, i)->GetLabelList(), QStringList{"undefined"});
    // Sections hold basic blocks again once the analysis is done.
    std::set<const CBlock*> basicBlocks;
    for (int i = 0; i < layout.GetBlockCount(kLevelBasicBlocks); ++i)
        basicBlocks.insert(layout.GetBlock(kLevelBasicBlocks, i));
    for (const auto& section : layout.GetSections())
        for (const CBlock* block : section->GetBlocks()) EXPECT_TRUE(basicBlocks.count(block));
}

INSTANTIATE_TEST_SUITE_P(Pages, RealPageAnalysis,
                         ::testing::Values(RealPage{"unlv/8087_054.3B.tif"}, RealPage{"unlv/8071_093.3B.tif"},
                                           RealPage{"leptonica/pageseg1.tif"}, RealPage{"leptonica/pageseg2.tif"},
                                           RealPage{"leptonica/pageseg3.tif"}, RealPage{"leptonica/pageseg4.tif"},
                                           RealPage{"leptonica/feyn.tif"}, RealPage{"unlv/8087_054.3B.tif", true},
                                           RealPage{"leptonica/pageseg1.tif", true}),
                         [](const auto& info) {
                             std::string name = QFileInfo(info.param.path).completeBaseName().toStdString();
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name + (info.param.dialogThresholds ? "_smallBlocks" : "");
                         });

// Real pages turned by known angles: the skew found is the turn plus the page's own skew
// (Leptonica's pixFindSkew on the page as scanned), where a band of rows measured alone
// lies in the photo (8087_054.3B), on a few lines or in no closed band at all.
TEST(RealPageSkew, TurnedPagesGiveTheirTurn)
{
    struct Case {
        const char* path;
        double turned;   // degrees, positive: lines descend to the right
        double ownSkew;  // of the page as scanned, by pixFindSkew
    };
    const Case cases[] = {
        {"unlv/8087_054.3B.tif", 3.0, 0.047},   {"unlv/8087_054.3B.tif", -3.0, 0.047},
        {"unlv/8087_054.3B.tif", 2.5, 0.047},   {"unlv/8071_093.3B.tif", -3.0, 0.422},
        {"unlv/8071_093.3B.tif", -2.0, 0.422},  {"leptonica/feyn.tif", -2.0, 0.953},
        {"leptonica/pageseg1.tif", 2.0, 0.125}, {"leptonica/pageseg2.tif", 2.0, 0.016},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " turned by " + std::to_string(c.turned));
        const QString path = TestEnvironment::RealPagesDir() + "/" + c.path;
        ASSERT_TRUE(QFileInfo::exists(path)) << "missing fixture " << path.toStdString();
        CPageImage page;
        ASSERT_TRUE(page.Load(path).ok());
        ASSERT_EQ(page.Rotate(DegreesToRadians(-c.turned)), 1);
        PageAnalysis::SkewEstimate skew;
        ASSERT_TRUE(PageAnalysis::EstimateSkew(page, skew).ok());
        EXPECT_EQ(skew.verdict, TextSkewVerdict::kText);
        EXPECT_NEAR(ShearToDegrees(skew.shear, page.GetWidth()), c.turned + c.ownSkew, 0.15);
    }
}

// The band of rows the row histogram picks on 8087_054.3B turned by 3 degrees lies in the
// photo (image rows 1034 to 2274 of the page as scanned); the skew of the page's text
// does not fall for it.
TEST(RealPageSkew, APhotoIsNeitherMeasuredNorTakenForText)
{
    const QString path = TestEnvironment::RealPagesDir() + "/unlv/8087_054.3B.tif";
    ASSERT_TRUE(QFileInfo::exists(path)) << "missing fixture " << path.toStdString();
    CPageImage page;
    ASSERT_TRUE(page.Load(path).ok());
    ASSERT_EQ(page.Rotate(DegreesToRadians(-3.0)), 1);
    const CHistogram rows(page.GetBits(), page.GetHeight(), page.GetBytesPerRow());
    SkewRegion band;
    ASSERT_TRUE(rows.FindSkewRegion(band, 1.0f).ok());
    EXPECT_GT(band.firstRow, 1034);
    EXPECT_LT(band.lastRow, 2274 + 150);

    PageAnalysis::SkewEstimate skew;
    ASSERT_TRUE(PageAnalysis::EstimateSkew(page, skew).ok());
    EXPECT_NEAR(ShearToDegrees(skew.shear, page.GetWidth()), 3.047, 0.15);
}

// Evaluate Region: a band the user draws on a turned page gives the turn plus the page's own
// skew. Where a picture stands beside the band's text (8087_054.3B's photo, 8071_093.3B's
// photo beside two columns, pageseg2's drawn portrait beside its columns) the sharpness of the
// sheared rows (CHistogram::EstimateSkew) peaks at the picture's unsheared rows, a degree and
// more off the lines; the lines' own edges still give the turn.
TEST(RealPageSkew, ADrawnBandIsMeasuredByItsLinesEvenBesideAPicture)
{
    struct Case {
        const char* path;
        double turned;
        int firstRow, lastRow;  // of the turned page
        double skew;            // expected: the turn plus the page's own skew (pixFindSkew)
        bool besidePicture;
    };
    const Case cases[] = {
        {"unlv/8087_054.3B.tif", 3.0, 400, 700, 3.047, false},
        {"unlv/8087_054.3B.tif", 3.0, 1600, 1900, 3.047, true},
        {"unlv/8071_093.3B.tif", -3.0, 400, 700, -2.578, false},
        {"unlv/8071_093.3B.tif", 3.0, 1100, 1400, 3.422, true},
        {"leptonica/feyn.tif", -2.0, 700, 1000, -1.047, false},
        {"leptonica/pageseg1.tif", 2.0, 1000, 1300, 2.125, false},
        {"leptonica/pageseg2.tif", 3.0, 1100, 1400, 3.016, true},
    };
    QString loaded;
    double loadedTurn = 0;
    CPageImage page;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " rows " + std::to_string(c.firstRow));
        if (loaded != c.path || loadedTurn != c.turned) {
            const QString path = TestEnvironment::RealPagesDir() + "/" + c.path;
            ASSERT_TRUE(page.Load(path).ok()) << "missing fixture " << path.toStdString();
            ASSERT_EQ(page.Rotate(DegreesToRadians(-c.turned)), 1);
            loaded = c.path;
            loadedTurn = c.turned;
        }
        const TextSkewResult skew = PageAnalysis::EstimateSkewOfRows(page, c.firstRow, c.lastRow);
        EXPECT_EQ(skew.verdict, TextSkewVerdict::kText);
        EXPECT_NEAR(ShearToDegrees(skew.shear, page.GetWidth()), c.skew, 0.15);

        const CHistogram rows(page.GetBits(), page.GetHeight(), page.GetBytesPerRow());
        const double sharpest =
            ShearToDegrees(rows.EstimateSkew(page.GetBits(), c.firstRow, c.lastRow), page.GetWidth());
        if (c.besidePicture)
            EXPECT_GT(std::abs(sharpest - c.skew), 1.0) << "sharpest rows at " << sharpest;
        else
            EXPECT_NEAR(sharpest, c.skew, 0.15);
    }
}

namespace {

struct Region {
    Rect rect;  // layout units
    QString kind;
};

// A book page's ground-truth regions ("left top width height KIND[:type]", inclusive image
// pixels) in layout units.
std::vector<Region> ReadRegions(const QString& path)
{
    std::vector<Region> regions;
    for (const TestEnvironment::ZoneRegion& z : TestEnvironment::ReadZones(path)) {
        const int right = z.left + z.width + 1, bottom = z.top + z.height + 1;
        regions.push_back({Rect(z.left / 4, z.top / 4, (right + 3) / 4, (bottom + 3) / 4), z.kind});
    }
    return regions;
}

// The page analysed as Analyze Layout does, its blocks typed by their shape, under the
// region-cuts mark.
Status AnalyzeShapeTyped(const CPageImage& page, int cuts, CLayout& layout)
{
    ShapeTyper typer;
    PageAnalysis::CNoCorrection rules;
    PageAnalysis::PageAnalysisResult result;
    Problems problems;
    layout.SetRegionCuts(cuts);
    return PageAnalysis::AnalyzePage(page, layout, typer, rules, result, problems);
}

void AnalyzeBookPage(const CPageImage& page, int cuts, CLayout& layout)
{
    ASSERT_TRUE(AnalyzeShapeTyped(page, cuts, layout).ok());
}

// The default tree, learnt from the installation's blocks as the setup learns it, copied into
// `work`; `settings` then name it.
void LearnDefaultTree(const QTemporaryDir& work, CTrainingSetup& settings)
{
    const QString tree = TestEnvironment::SharedDefaultTree();
    ASSERT_FALSE(tree.isEmpty()) << "missing fixture " << qPrintable(TestEnvironment::BlockDefaultsDir());
    ASSERT_TRUE(QFile::copy(tree, work.filePath("Blocks.dtr")));
    settings.treeFilePath = work.filePath("Blocks.dtr");
    settings.none = 1;
}

// The page analysed as Analyze Layout does with the tree of `settings`, under the mark; the
// typer's files go to `work`.
Status AnalyzeTreeTyped(const CPageImage& page, int cuts, const QTemporaryDir& work, const CTrainingSetup& settings,
                        CLayout& layout)
{
    const QString names = TestEnvironment::BlockDefaultsDir() + "/Names";
    PageAnalysis::CDecisionTreeTyper typer(work.filePath("page"), names, settings);
    PageAnalysis::CNoCorrection rules;
    PageAnalysis::PageAnalysisResult result;
    Problems problems;
    layout.SetRegionCuts(cuts);
    return PageAnalysis::AnalyzePage(page, layout, typer, rules, result, problems);
}

void AnalyzeWithTree(const CPageImage& page, int cuts, const QTemporaryDir& work, const CTrainingSetup& settings,
                     CLayout& layout)
{
    ASSERT_TRUE(AnalyzeTreeTyped(page, cuts, work, settings, layout).ok());
}

// The analysis of the page file under the mark, shared by the whole run (AnalysedLayouts):
// its blocks typed by their shape, or, given `settings`, by their tree.
AnalysedLayouts::Job AnalysisJob(const QString& path, int cuts, const CTrainingSetup* settings = nullptr)
{
    if (!settings) {
        return {QStringLiteral("shape %1 %2").arg(cuts).arg(path), [path, cuts](CLayout& layout) {
                    CPageImage page;
                    const Status loaded = page.Load(path);
                    return loaded.ok() ? AnalyzeShapeTyped(page, cuts, layout) : loaded;
                }};
    }
    QFile tree(settings->treeFilePath);
    const QByteArray treeHash = tree.open(QIODevice::ReadOnly)
                                    ? QCryptographicHash::hash(tree.readAll(), QCryptographicHash::Sha256).toHex()
                                    : QByteArray("unreadable ") + settings->treeFilePath.toUtf8();
    const QString key = QStringLiteral("tree %1 %2 %3 %4 %5 %6 %7")
                            .arg(QString::fromLatin1(treeHash))
                            .arg(settings->pruning)
                            .arg(settings->unpruning)
                            .arg(settings->none)
                            .arg(settings->test)
                            .arg(cuts)
                            .arg(path);
    return {key, [path, cuts, setup = *settings](CLayout& layout) {
                CPageImage page;
                const Status loaded = page.Load(path);
                if (!loaded.ok()) return loaded;
                const QTemporaryDir work;  // the typer's files, apart from the other analyses'
                return AnalyzeTreeTyped(page, cuts, work, setup, layout);
            }};
}

// The type of the layout's basic block of exactly that box, or -1 when it has none.
int TypeOfBasicBlock(const CLayout& layout, const Rect& box)
{
    for (int i = 0; i < layout.GetBlockCount(kLevelBasicBlocks); ++i)
        if (layout.GetBlock(kLevelBasicBlocks, i)->GetRect() == box)
            return layout.GetBlock(kLevelBasicBlocks, i)->GetType();
    return -1;
}

// Intersection over union at least one half.
bool MatchesAtHalf(const Rect& area, const Rect& region)
{
    const long long common = Rect::OverlapArea(area, region);
    return 2 * common >= area.Area() + region.Area() - common;
}

bool HasAreaOfItsOwn(const CLayout& layout, const Rect& region)
{
    for (int i = 0; i < layout.GetBlockCount(kLevelFrame2); ++i)
        if (MatchesAtHalf(layout.GetBlock(kLevelFrame2, i)->GetRect(), region)) return true;
    return false;
}

bool IsParagraph(const Region& r)
{
    return r.kind == "Text:paragraph";
}

// Whether `piece` lies inside `whole`: at least 60 % of it in it and under 20 % in any other
// of `others`.
bool LiesInside(const Rect& piece, const Rect& whole, const std::vector<Rect>& others)
{
    const long long area = piece.Area();
    if (area <= 0 || 10 * Rect::OverlapArea(piece, whole) < 6 * area) return false;
    return std::none_of(others.begin(), others.end(), [&](const Rect& o) {
        return !(o == whole) && 5 * Rect::OverlapArea(piece, o) >= area;
    });
}

// Whether the paragraph lies in an area together with the other paragraphs of its text block:
// in the area (see LiesInside), and the box of the paragraphs in it at IoU at least 0.5 with
// the area. The book pages' regions are paragraphs, finer than the text blocks a frame2 area
// holds.
bool InOneAreaWithItsBlock(const CLayout& layout, const std::vector<Region>& regions, const Rect& paragraph)
{
    const std::vector<Rect> areas = Rects(layout, kLevelFrame2);
    for (const Rect& area : areas) {
        if (!LiesInside(paragraph, area, areas)) continue;
        Rect box = paragraph;
        for (const Region& r : regions)
            if (IsParagraph(r) && LiesInside(r.rect, area, areas)) box.Union(box, r.rect);
        return MatchesAtHalf(area, box);
    }
    return false;
}

// A rule under a newer mark loses no region: each that had an area of its own still has one,
// or, for a paragraph, shares one with the other paragraphs of its text block.
void ExpectNoRegionLost(const std::vector<Region>& regions, const CLayout& before, const CLayout& newer)
{
    for (const Region& r : regions)
        if (HasAreaOfItsOwn(before, r.rect)) {
            EXPECT_TRUE(HasAreaOfItsOwn(newer, r.rect) ||
                        (IsParagraph(r) && InOneAreaWithItsBlock(newer, regions, r.rect)))
                << qPrintable(r.kind) << " at " << r.rect.left << "," << r.rect.top;
        }
}

// Each book page handed to `visit` with its name, its regions and its layouts by mark, under
// each of `marks`: its blocks typed by their shape, or, given `settings`, by their tree. The
// analyses are shared by the whole run and those still missing run side by side.
template <typename Visit>
void ForEachAnalysedBookPage(const std::vector<int>& marks, const CTrainingSetup* settings, Visit visit)
{
    const QDir books(TestEnvironment::SourceDir() + "/data/structure-gt");
    const QStringList pages = books.entryList({"*.tif"}, QDir::Files, QDir::Name);
    ASSERT_EQ(pages.size(), 32) << "missing fixtures in " << qPrintable(books.path());
    std::vector<AnalysedLayouts::Job> jobs;
    for (const QString& name : pages)
        for (const int cuts : marks) jobs.push_back(AnalysisJob(books.filePath(name), cuts, settings));
    AnalysedLayouts::Ensure(jobs);
    size_t job = 0;
    for (const QString& name : pages) {
        SCOPED_TRACE(qPrintable(name));
        std::map<int, const CLayout*> layouts;
        bool analysed = true;
        for (const int cuts : marks) {
            Status status;
            layouts[cuts] = &AnalysedLayouts::Get(jobs[job++].key, status);
            EXPECT_TRUE(status.ok()) << "mark " << cuts << ": " << qPrintable(status.text());
            analysed = analysed && status.ok();
        }
        if (analysed)
            visit(name, ReadRegions(books.filePath(QFileInfo(name).completeBaseName() + ".zones")), layouts);
    }
}

// Each book page with its regions, analysed under a newer mark and under an earlier one; the
// newer loses no region, and `compare` checks the rest.
template <typename Compare> void CompareMarksOnBookPages(int newer, int earlier, Compare compare)
{
    ForEachAnalysedBookPage(
        {newer, earlier}, nullptr,
        [&](const QString&, const std::vector<Region>& regions, const std::map<int, const CLayout*>& layouts) {
            const CLayout& newest = *layouts.at(newer);
            const CLayout& before = *layouts.at(earlier);
            ExpectNoRegionLost(regions, before, newest);
            compare(regions, before, newest);
        });
}

// Each of the book-roles pages `names` with its regions, analysed under a newer mark and under
// an earlier one (shared analyses, blocks typed by their shape); the newer loses no region, and
// `compare` checks the rest.
template <typename Compare>
void CompareMarksOnBookRolesPages(const QStringList& names, int newer, int earlier, Compare compare)
{
    const QDir books(TestEnvironment::SourceDir() + "/data/book-roles");
    std::vector<AnalysedLayouts::Job> jobs;
    for (const QString& name : names)
        for (const int cuts : {newer, earlier}) jobs.push_back(AnalysisJob(books.filePath(name + ".tif"), cuts));
    AnalysedLayouts::Ensure(jobs);
    size_t job = 0;
    for (const QString& name : names) {
        SCOPED_TRACE(qPrintable(name));
        const std::vector<Region> regions = ReadRegions(books.filePath(name + ".zones"));
        ASSERT_FALSE(regions.empty()) << "missing fixture";
        Status newestStatus, beforeStatus;
        const CLayout& newest = AnalysedLayouts::Get(jobs[job++].key, newestStatus);
        const CLayout& before = AnalysedLayouts::Get(jobs[job++].key, beforeStatus);
        ASSERT_TRUE(newestStatus.ok() && beforeStatus.ok());
        ExpectNoRegionLost(regions, before, newest);
        compare(regions, before, newest);
    }
}

// The frame2 areas of `before` that `newest` no longer has, each expected to lie mostly
// outside the regions a reader labels (rules aside).
int AreasGoneOutsideTheRegions(const std::vector<Region>& regions, const CLayout& before, const CLayout& newest)
{
    const std::vector<Rect> kept = Rects(newest, kLevelFrame2);
    int gone = 0;
    for (const Rect& area : Rects(before, kLevelFrame2)) {
        if (std::find(kept.begin(), kept.end(), area) != kept.end()) continue;
        ++gone;
        long long labelled = 0;
        for (const Region& r : regions)
            if (r.kind != "Separator") labelled += Rect::OverlapArea(area, r.rect);
        EXPECT_LT(2 * labelled, area.Area()) << "area at " << area.left << "," << area.top;
    }
    return gone;
}

// The paragraphs of the book pages lying in one area with the other paragraphs of their text
// block, counted under a newer mark and an earlier one (`together`, by mark): none that did
// under the earlier mark is parted under the newer, and no region is lost.
enum class Together { AsMany, More };

// Over all the book pages, no paragraph the earlier mark keeps in one area with its text block
// is parted from it under the newer, which keeps as many paragraphs so, or more.
void ExpectNoParagraphParted(int newer, int earlier, Together together)
{
    int was = 0, is = 0;
    ASSERT_NO_FATAL_FAILURE(CompareMarksOnBookPages(
        newer, earlier, [&](const std::vector<Region>& regions, const CLayout& before, const CLayout& newest) {
            for (const Region& r : regions) {
                if (!IsParagraph(r)) continue;
                const bool wasTogether = InOneAreaWithItsBlock(before, regions, r.rect);
                const bool isTogether = InOneAreaWithItsBlock(newest, regions, r.rect);
                was += wasTogether;
                is += isTogether;
                EXPECT_TRUE(isTogether || !wasTogether) << "paragraph at " << r.rect.left << "," << r.rect.top;
            }
        }));
    if (together == Together::More) {
        EXPECT_GT(is, was);
    } else {
        EXPECT_GE(is, was);
    }
}

}  // namespace

// The book pages with their regions: the frame2 areas keep apart what a reader keeps apart.
// No area holds half of a footnote, a running head or a page number together with half of
// a body paragraph, every running head and most page numbers get an area of their own (IoU
// at least 0.5), and so does every signature mark of a glyph or two (no wider than twice its
// height), whole.
TEST(RealBookPages, Frame2AreasKeepRunningHeadsPageNumbersAndFootnotesApart)
{
    int pageNumbers = 0, pageNumbersApart = 0, runningHeads = 0;
    const int newest = StoredRules::NewestMark();
    ForEachAnalysedBookPage({newest}, nullptr, [&](const QString&, const std::vector<Region>& regions,
                                                   const std::map<int, const CLayout*>& layouts) {
        const CLayout& layout = *layouts.at(newest);
        ASSERT_FALSE(regions.empty());
        for (int i = 0; i < layout.GetBlockCount(kLevelFrame2); ++i) {
            const Rect area = layout.GetBlock(kLevelFrame2, i)->GetRect();
            std::set<QString> held;
            for (const Region& r : regions)
                if (2 * Rect::OverlapArea(area, r.rect) >= r.rect.Area()) held.insert(r.kind);
            if (!held.count("Text:paragraph")) continue;
            for (const char* apart : {"Text:footnote", "Text:header", "Text:page-number"})
                EXPECT_FALSE(held.count(apart)) << "area " << i << " holds a paragraph and " << apart;
        }
        for (const Region& r : regions) {
            if (r.kind == "Text:signature-mark" && r.rect.Width() <= 2 * r.rect.Height()) {
                EXPECT_TRUE(HasAreaOfItsOwn(layout, r.rect)) << "signature mark at " << r.rect.left << "," << r.rect.top;
            }
            if (r.kind == "Text:header") {
                ++runningHeads;
                EXPECT_TRUE(HasAreaOfItsOwn(layout, r.rect)) << "running head at " << r.rect.left << "," << r.rect.top;
            }
            if (r.kind != "Text:page-number") continue;
            ++pageNumbers;
            if (HasAreaOfItsOwn(layout, r.rect)) ++pageNumbersApart;
        }
    });
    EXPECT_GE(2 * pageNumbersApart, pageNumbers) << pageNumbersApart << " of " << pageNumbers;
    EXPECT_EQ(runningHeads, 8) << "running heads in the regions";
}

// bebel 0168: a body paragraph over two footnotes, the first of two paragraphs. The notes
// are one area, apart from the body; layouts cut under the earlier mark part the first
// note at its second paragraph's indented line.
TEST(RealBookPages, AFootnoteBlockIsOneAreaHoweverManyParagraphsItHolds)
{
    const QDir books(TestEnvironment::SourceDir() + "/data/structure-gt");
    const QString name = "bebel_frau_1879_0168";
    std::vector<Rect> notes, body;
    for (const Region& r : ReadRegions(books.filePath(name + ".zones"))) {
        if (r.kind == "Text:footnote") notes.push_back(r.rect);
        if (r.kind == "Text:paragraph") body.push_back(r.rect);
    }
    ASSERT_EQ(notes.size(), 2u);
    ASSERT_EQ(body.size(), 1u);
    CPageImage page;
    ASSERT_TRUE(page.Load(books.filePath(name + ".tif")).ok());
    for (const int cuts : {static_cast<int>(kCutsTextBlocks), static_cast<int>(kCutsJoiningTouchingRows)}) {
        SCOPED_TRACE(cuts);
        CLayout layout;
        AnalyzeBookPage(page, cuts, layout);
        int holdingBoth = 0, areasInNotes = 0;
        for (int i = 0; i < layout.GetBlockCount(kLevelFrame2); ++i) {
            const Rect area = layout.GetBlock(kLevelFrame2, i)->GetRect();
            const auto holds = [&area](const Rect& r) { return 2 * Rect::OverlapArea(area, r) >= r.Area(); };
            EXPECT_FALSE(holds(body[0]) && holds(notes[0])) << "area " << i;
            holdingBoth += holds(notes[0]) && holds(notes[1]);
            areasInNotes += 2 * (Rect::OverlapArea(area, notes[0]) + Rect::OverlapArea(area, notes[1])) > area.Area();
        }
        EXPECT_EQ(holdingBoth, cuts == kCutsTextBlocks ? 1 : 0);
        if (cuts == kCutsTextBlocks)
            EXPECT_EQ(areasInNotes, 1);
        else
            EXPECT_GT(areasInNotes, 2);
    }
}

// hilbert 0383's running head and page number, the basic blocks the page's analysis makes of
// them, on a row of a section as wide as the page (where the page number stands over the
// text, not in a margin column of its own): each an area of its own. Layouts cut under the
// earlier mark join them, 64 units apart in a section that joins pieces up to a fifth of
// its width apart.
TEST(RealBookPages, ARunningHeadAndItsPageNumberOnOneRowAreTwoAreas)
{
    const QDir books(TestEnvironment::SourceDir() + "/data/structure-gt");
    const QString name = "hilbert_zahlkoerper_1897_0383";
    Rect head, number;
    for (const Region& r : ReadRegions(books.filePath(name + ".zones"))) {
        if (r.kind == "Text:header") head = r.rect;
        if (r.kind == "Text:page-number") number = r.rect;
    }
    ASSERT_FALSE(head.IsRectEmpty());
    ASSERT_FALSE(number.IsRectEmpty());
    CPageImage page;
    ASSERT_TRUE(page.Load(books.filePath(name + ".tif")).ok());
    CLayout analysed;
    AnalyzeBookPage(page, StoredRules::NewestMark(), analysed);
    std::vector<Rect> row;
    for (int i = 0; i < analysed.GetBlockCount(kLevelBasicBlocks); ++i) {
        const Rect r = analysed.GetBlock(kLevelBasicBlocks, i)->GetRect();
        if (2 * Rect::OverlapArea(r, head) > r.Area() || 2 * Rect::OverlapArea(r, number) > r.Area()) row.push_back(r);
    }
    ASSERT_GE(row.size(), 2u);
    for (const int cuts : {static_cast<int>(kCutsTextBlocks), static_cast<int>(kCutsJoiningTouchingRows)}) {
        SCOPED_TRACE(cuts);
        CLayout layout;
        layout.SetRegionCuts(cuts);
        AddSection(layout, {0, 0, analysed.GetRegionCols(), 100});
        AddColumn(layout, {0, 0, analysed.GetRegionCols(), 100});
        AddColumn(layout, {analysed.GetRegionCols(), 0, analysed.GetRegionCols() + 10, 100});
        for (const Rect& r : row) Add(layout, kLevelBasicBlocks, r);
        LocalAnalysis(layout, StoredRules::ForMark(cuts));
        int joined = 0;
        for (int i = 0; i < layout.GetBlockCount(kLevelFrame2); ++i) {
            const Rect area = layout.GetBlock(kLevelFrame2, i)->GetRect();
            joined += 2 * Rect::OverlapArea(area, head) >= head.Area() &&
                      2 * Rect::OverlapArea(area, number) >= number.Area();
        }
        EXPECT_EQ(joined, cuts == kCutsTextBlocks ? 0 : 1);
        if (cuts == kCutsTextBlocks) {
            EXPECT_TRUE(HasAreaOfItsOwn(layout, head));
            EXPECT_TRUE(HasAreaOfItsOwn(layout, number));
        }
    }
}

// UNLV 8071_093.3B: the page's reduction sets the rows of its columns' text touching in twos
// and threes here and there. Its second text zone (the first column of the right-hand text)
// is one area under the newest mark; the earlier mark parts it where the rows set touching
// make its line pitch look larger, and matches fewer of the page's text zones.
TEST(RealPages, RowsSetTouchingStayInTheirTextBlock)
{
    const QString base = TestEnvironment::SourceDir() + "/data/pages/unlv/8071_093.3B";
    QFile uzn(base + ".uzn");
    ASSERT_TRUE(uzn.open(QIODevice::ReadOnly | QIODevice::Text)) << "missing fixture " << qPrintable(base);
    std::vector<Rect> zones;  // in layout units: the page reduced by four
    while (!uzn.atEnd()) {
        const QStringList f = QString::fromUtf8(uzn.readLine()).simplified().split(' ');
        if (f.size() >= 5 && f[4] == "Text")
            zones.emplace_back(f[0].toInt() / 4, f[1].toInt() / 4, (f[0].toInt() + f[2].toInt()) / 4,
                               (f[1].toInt() + f[3].toInt()) / 4);
    }
    ASSERT_GE(zones.size(), 2u);
    CPageImage page;
    ASSERT_TRUE(page.Load(base + ".tif").ok());
    std::map<int, int> matched;
    for (const int cuts : {kCutsPitchPerRow, kCutsTextBlocks}) {
        SCOPED_TRACE(cuts);
        CLayout layout;
        AnalyzeBookPage(page, cuts, layout);
        EXPECT_EQ(HasAreaOfItsOwn(layout, zones[1]), cuts == kCutsPitchPerRow);
        for (const Rect& zone : zones) matched[cuts] += HasAreaOfItsOwn(layout, zone);
    }
    EXPECT_GT(matched[kCutsPitchPerRow], matched[kCutsTextBlocks]);
}

// The book pages' rules down the page between two columns: the basic blocks stop at them,
// and the rule comes out as a basic block of its own, on most of those pages. Some are
// printed too faint to show as a rule at all once scanned, and stay as they were.
TEST(RealBookPages, BasicBlocksStopAtARuleBetweenTwoColumns)
{
    const QDir books(TestEnvironment::SourceDir() + "/data/structure-gt");
    const QStringList pages = books.entryList({"*.tif"}, QDir::Files, QDir::Name);
    ASSERT_EQ(pages.size(), 32) << "missing fixtures in " << qPrintable(books.path());
    int rules = 0, rulesAsBlocks = 0;
    for (const QString& name : pages) {
        SCOPED_TRACE(qPrintable(name));
        std::vector<Region> gutterRules;
        CPageImage page;
        ASSERT_TRUE(page.Load(books.filePath(name)).ok());
        // Rules down at least a third of the page.
        for (const Region& r : ReadRegions(books.filePath(QFileInfo(name).completeBaseName() + ".zones")))
            if (r.kind == "Separator" && 3 * 4 * r.rect.Height() >= page.GetHeight() &&
                r.rect.Height() >= 20 * r.rect.Width())
                gutterRules.push_back(r);
        if (gutterRules.empty()) continue;
        std::unique_ptr<CReducedBitmap> reduced;
        ASSERT_TRUE(PageAnalysis::ReducePage(page, reduced).ok());
        long long borderPixels = 0;
        ASSERT_TRUE(PageAnalysis::ClearPageBorders(*reduced, borderPixels).ok());
        const SmoothingThresholds t =
            PageAnalysis::ProposeThresholds(page, *reduced, PageAnalysis::MeasureSpread(page)).proposed;
        std::unique_ptr<CLevelLay> basic;
        ASSERT_TRUE(PageAnalysis::SegmentBasicBlocks(*reduced, t, basic).ok());
        for (const Region& rule : gutterRules) {
            ++rules;
            bool across = false, ownBlock = false;
            for (int i = 0; i < basic->GetCount(); ++i) {
                const Rect b = basic->GetAt(i)->GetRect();
                // A block reaching ten units (a word or two) past the rule on both sides,
                // along a tenth of its length.
                const Rect along(rule.rect.left - 10, rule.rect.top, rule.rect.right + 10, rule.rect.bottom);
                const Rect common = Rect(std::max(b.left, along.left), std::max(b.top, along.top),
                                         std::min(b.right, along.right), std::min(b.bottom, along.bottom));
                across = across ||
                         (b.left <= along.left && b.right >= along.right && 10 * common.Height() >= rule.rect.Height());
                // The rule's own: no wider than its region, give or take a unit or two of
                // the region's outline, along most of its length.
                ownBlock = ownBlock || (b.left >= rule.rect.left - 2 && b.right <= rule.rect.right + 2 &&
                                        10 * common.Height() >= 8 * rule.rect.Height());
            }
            EXPECT_FALSE(ownBlock && across) << "a block runs across the rule at " << rule.rect.left;
            rulesAsBlocks += ownBlock ? 1 : 0;
        }
    }
    EXPECT_GE(2 * rulesAsBlocks, rules) << rulesAsBlocks << " of " << rules;
}

// The book pages' tables: on ruempler_0120 the rules of the first table are too faint to
// show, and the cuts part its column of names from its columns of figures at the paper
// between them. One frame2 area matches the table (IoU at least 0.5) and holds half of no
// paragraph; layouts cut under the earlier mark keep the columns apart.
TEST(RealBookPages, ATableWhoseColumnsTheCutsPartedIsOneArea)
{
    const QDir books(TestEnvironment::SourceDir() + "/data/structure-gt");
    const QString name = "ruempler_gartenbau_1882_0120";
    std::vector<Region> tables, paragraphs;
    for (const Region& r : ReadRegions(books.filePath(name + ".zones")))
        (r.kind == "Table" ? tables : paragraphs).push_back(r);
    ASSERT_FALSE(tables.empty());
    CPageImage page;
    ASSERT_TRUE(page.Load(books.filePath(name + ".tif")).ok());
    for (const int cuts : {static_cast<int>(kCutsJoiningTables), static_cast<int>(kCutsKeepingRules)}) {
        CLayout layout;
        AnalyzeBookPage(page, cuts, layout);
        int matched = 0;
        for (int i = 0; i < layout.GetBlockCount(kLevelFrame2); ++i) {
            const Rect area = layout.GetBlock(kLevelFrame2, i)->GetRect();
            if (!MatchesAtHalf(area, tables.front().rect)) continue;
            ++matched;
            for (const Region& p : paragraphs) {
                if (p.kind == "Text:paragraph") {
                    EXPECT_LT(2 * Rect::OverlapArea(area, p.rect), p.rect.Area()) << "the table holds a paragraph";
                }
            }
        }
        EXPECT_EQ(matched, cuts == kCutsJoiningTables ? 1 : 0) << "cuts " << cuts;
    }
}

// ruempler_0120's right column is one justified paragraph whose word spaces line up, here and
// there, in a channel two units wide. The global analysis keeps it whole: one section holds
// the paragraph. Layouts cut under the earlier mark keep the sections their cuts made, which
// parted the paragraph at that channel.
TEST(RealBookPages, AJustifiedColumnIsNotCutAtItsWordSpaces)
{
    const QDir books(TestEnvironment::SourceDir() + "/data/structure-gt");
    const QString name = "ruempler_gartenbau_1882_0120";
    CPageImage page;
    ASSERT_TRUE(page.Load(books.filePath(name + ".tif")).ok());
    const int middle = page.GetWidth() / 4 / 2;
    std::vector<Rect> rightColumn;
    for (const Region& r : ReadRegions(books.filePath(name + ".zones")))
        if (r.kind == "Text:paragraph" && r.rect.left > middle) rightColumn.push_back(r.rect);
    ASSERT_EQ(rightColumn.size(), 1u);
    const Rect paragraph = rightColumn.front();
    for (const int cuts :
         {static_cast<int>(kCutsOpenGutters), static_cast<int>(kCutsJoiningTables)}) {
        CLayout layout;
        AnalyzeBookPage(page, cuts, layout);
        int sections = 0;
        for (const auto& section : layout.GetSections()) {
            const Rect s = section->GetRect();
            if (2 * Rect::OverlapArea(s, paragraph) > s.Area()) ++sections;
        }
        if (cuts == kCutsOpenGutters)
            EXPECT_EQ(sections, 1);
        else
            EXPECT_GT(sections, 1);
    }
}

// ruempler_0018 is a lexicon set in small type, close: here and there the page's reduction
// sets two or three of a paragraph's lines touching, and the lines build makes them one row
// two or three lines high, as wide as the paragraph. Under the newest mark such a row goes on
// with its paragraph, as a heading would not, and more of the page's paragraphs get an area
// of their own (IoU at least 0.5) than under the earlier mark, which parted them there.
TEST(RealBookPages, RowsOfAParagraphSetTouchingStayInItsArea)
{
    const QDir books(TestEnvironment::SourceDir() + "/data/structure-gt");
    const QString name = "ruempler_gartenbau_1882_0018";
    std::vector<Rect> paragraphs;
    for (const Region& r : ReadRegions(books.filePath(name + ".zones")))
        if (r.kind == "Text:paragraph") paragraphs.push_back(r.rect);
    ASSERT_FALSE(paragraphs.empty());
    CPageImage page;
    ASSERT_TRUE(page.Load(books.filePath(name + ".tif")).ok());
    std::map<int, int> matched;
    for (const int cuts :
         {static_cast<int>(kCutsJoiningTouchingRows), static_cast<int>(kCutsOpenGutters)}) {
        CLayout layout;
        AnalyzeBookPage(page, cuts, layout);
        for (const Rect& p : paragraphs)
            if (HasAreaOfItsOwn(layout, p)) ++matched[cuts];
    }
    EXPECT_GT(matched[kCutsJoiningTouchingRows], matched[kCutsOpenGutters]);
}


// gerstner 0019: an engraved plate of figures fills most of the page, and the default tree
// (learnt from the installation's blocks) takes it for text. Against the page's text it is an
// image under the mark that reads the tree's types so, and stays text under the earlier one.
// On no book page does a block of a text region become an image.
//
// The other way round, the tree takes rules and paragraphs of small or dense type (ruempler
// 1012's lexicon, nn_lied 0006's black letter) for images. Under the mark that reads a
// picture's ink, a block of a text region it typed image or graphic is text, a rule across the
// page a horizontal line, and no block of a picture region changes.
TEST(RealBookPages, APlateTakenForTextIsAnImageAndTextTakenForAPictureIsText)
{
    QTemporaryDir work;
    CTrainingSetup settings;
    LearnDefaultTree(work, settings);

    std::map<QString, int> textRetyped;  // by page, the blocks of text regions typed text by their ink
    const std::vector<int> marks{kCutsPitchPerRow, kCutsPicturesBeyondText, kCutsPicturesByTheirInk};
    ForEachAnalysedBookPage(marks, &settings, [&](const QString& name, const std::vector<Region>& regions,
                                                  const std::map<int, const CLayout*>& layouts) {
        // At least 60 % of the block in one region of the kind.
        const auto mostlyIn = [&regions](const Rect& block, auto kindIs) {
            return std::any_of(regions.begin(), regions.end(), [&](const Region& r) {
                return kindIs(r.kind) && 10 * Rect::OverlapArea(block, r.rect) >= 6 * block.Area();
            });
        };
        // At least half of the block in regions of the kind: a block of lines of type may hold
        // several paragraphs.
        const auto halfIn = [&regions](const Rect& block, auto kindIs) {
            long long inside = 0;
            for (const Region& r : regions)
                if (kindIs(r.kind)) inside += Rect::OverlapArea(block, r.rect);
            return 2 * inside >= block.Area();
        };
        const auto text = [](const QString& kind) { return kind.startsWith("Text"); };
        const auto picture = [](const QString& kind) { return kind.startsWith("Image") || kind.startsWith("Graphic"); };
        std::map<int, std::vector<int>> types;  // by mark, the basic blocks' types
        std::vector<Rect> rects;                // the basic blocks, the same under every mark
        for (const int cuts : marks) {
            const CLayout& layout = *layouts.at(cuts);
            rects.clear();
            for (int i = 0; i < layout.GetBlockCount(kLevelBasicBlocks); ++i) {
                types[cuts].push_back(layout.GetBlock(kLevelBasicBlocks, i)->GetType());
                rects.push_back(layout.GetBlock(kLevelBasicBlocks, i)->GetRect());
            }
        }
        // The marks cut the same basic blocks: the rules read only their types.
        ASSERT_EQ(types[kCutsPicturesBeyondText].size(), rects.size());
        ASSERT_EQ(types[kCutsPitchPerRow].size(), rects.size());
        bool plateFound = false;
        for (size_t i = 0; i < rects.size(); ++i) {
            const Rect& block = rects[i];
            const int tree = types[kCutsPitchPerRow][i], beyond = types[kCutsPicturesBeyondText][i],
                      ink = types[kCutsPicturesByTheirInk][i];
            if (beyond != tree) {
                EXPECT_EQ(beyond, kBlockImage);
                EXPECT_FALSE(mostlyIn(block, text)) << "block at " << block.left << "," << block.top;
                plateFound = plateFound || (ink == kBlockImage && std::any_of(regions.begin(), regions.end(),
                                                                               [&block](const Region& r) {
                                                                                   return r.kind == "Image" &&
                                                                                          MatchesAtHalf(block, r.rect);
                                                                               }));
            }
            if (ink == beyond) continue;
            EXPECT_TRUE(beyond == kBlockImage || beyond == kBlockGraphic) << "block at " << block.left << "," << block.top;
            EXPECT_FALSE(mostlyIn(block, picture)) << "block at " << block.left << "," << block.top;
            if (ink == kBlockText) {
                EXPECT_TRUE(halfIn(block, text)) << "block at " << block.left << "," << block.top;
                ++textRetyped[name];
            } else {
                EXPECT_EQ(ink, kBlockHorizontalLine) << "block at " << block.left << "," << block.top;
            }
        }
        EXPECT_EQ(plateFound, name.startsWith("gerstner"));
    });
    EXPECT_GE(textRetyped["ruempler_gartenbau_1882_1012.tif"], 3);
    EXPECT_EQ(textRetyped["nn_lied_1515_0006.tif"], 2);
}

// ruempler 1156, its blocks typed by the default tree: a table of three columns of figures
// under two short paragraphs, set at the paragraphs' pitch and edges. Its area takes in no paragraph from above: under the newest
// mark one area matches the table (IoU at least 0.5); under the mark before, the table's area
// runs on with the paragraphs over it.
TEST(RealBookPages, ATableTakesInNoParagraphAboveIt)
{
    const QDir books(TestEnvironment::SourceDir() + "/data/structure-gt");
    const QString name = "ruempler_gartenbau_1882_1156";
    std::vector<Rect> tables;
    for (const Region& r : ReadRegions(books.filePath(name + ".zones")))
        if (r.kind == "Table") tables.push_back(r.rect);
    ASSERT_EQ(tables.size(), 1u) << "missing fixture " << qPrintable(name);
    CPageImage page;
    ASSERT_TRUE(page.Load(books.filePath(name + ".tif")).ok());
    QTemporaryDir work;
    CTrainingSetup settings;
    LearnDefaultTree(work, settings);
    for (const int cuts : {static_cast<int>(kCutsCellRowsApart), static_cast<int>(kCutsPicturesBeyondText)}) {
        SCOPED_TRACE(cuts);
        CLayout layout;
        AnalyzeWithTree(page, cuts, work, settings, layout);
        EXPECT_EQ(HasAreaOfItsOwn(layout, tables.front()), cuts == kCutsCellRowsApart);
    }
}

// ruempler 0018: a plant under the text, its caption one line under it. Under the mark that
// keeps captions apart, the caption is an area of its own and no area holds half of both.
// nn_lied 0006: the tree takes two blocks of its black letter for images; with those types
// (the marks before the picture's ink was read), keeping captions apart must not part the
// text under such a block from it: the areas are those of the earlier rules.
TEST(RealBookPages, ACaptionIsApartFromItsPictureAndTextTakenForAPictureStaysInItsText)
{
    QTemporaryDir work;
    CTrainingSetup settings;
    LearnDefaultTree(work, settings);
    const QString books = TestEnvironment::SourceDir() + "/data/structure-gt/";
    {
        CPageImage page;
        ASSERT_TRUE(page.Load(books + "ruempler_gartenbau_1882_0018.tif").ok()) << "missing fixture";
        CLayout layout;
        AnalyzeWithTree(page, kCutsCaptionsApart, work, settings, layout);
        const std::vector<Region> regions = ReadRegions(books + "ruempler_gartenbau_1882_0018.zones");
        const auto region = [&regions](const QString& kind) {
            const auto it =
                std::find_if(regions.begin(), regions.end(), [&kind](const Region& r) { return r.kind == kind; });
            return it == regions.end() ? Rect() : it->rect;
        };
        const Rect caption = region("Text:caption"), picture = region("Graphic");
        ASSERT_GT(caption.Area(), 0);
        ASSERT_GT(picture.Area(), 0);
        EXPECT_TRUE(HasAreaOfItsOwn(layout, caption));
        for (int i = 0; i < layout.GetBlockCount(kLevelFrame2); ++i) {
            const Rect area = layout.GetBlock(kLevelFrame2, i)->GetRect();
            EXPECT_FALSE(2 * Rect::OverlapArea(area, caption) >= caption.Area() &&
                         2 * Rect::OverlapArea(area, picture) >= picture.Area());
        }
    }
    CPageImage page;
    ASSERT_TRUE(page.Load(books + "nn_lied_1515_0006.tif").ok()) << "missing fixture";
    CLayout layout;
    AnalyzeWithTree(page, kCutsPicturesBeyondText, work, settings, layout);
    int textTakenForPictures = 0;
    for (int i = 0; i < layout.GetBlockCount(kLevelBasicBlocks); ++i)
        textTakenForPictures += layout.GetBlock(kLevelBasicBlocks, i)->GetType() == kBlockImage;
    ASSERT_GT(textTakenForPictures, 0) << "the tree types the page's text as the test assumes";
    const std::vector<Rect> before = Rects(layout, kLevelFrame2);
    LocalAnalysis(layout, StoredRules::ForMark(kCutsCaptionsApart));
    EXPECT_EQ(Rects(layout, kLevelFrame2), before);
}

// The book pages set no caption beside a picture or into the box of its pieces: keeping such
// captions apart leaves every area of theirs as it was.
TEST(RealBookPages, CaptionsKeptApartInAPicturesBoxLeaveTheBookPagesAreas)
{
    ASSERT_NO_FATAL_FAILURE(CompareMarksOnBookPages(
        kCutsCaptionsBesidePictures, kCutsMarginInkLeftOut,
        [](const std::vector<Region>&, const CLayout& before, const CLayout& newest) {
            EXPECT_EQ(Rects(newest, kLevelFrame2), Rects(before, kLevelFrame2));
        }));
}

// Leptonica's pageseg3: a banner of pieces over the page, and the right column's second line
// ("dealers with reputations to protect.", x 1270-1805, y 510-555 on the page) set into the
// box of the banner's pieces, under one and beside another. Under the newest mark the line
// is an area of its own; under the mark before, the merge of overlapping areas took it into
// the banner's.
TEST(RealPages, TextSetIntoAPicturesBoxIsApartFromIt)
{
    QTemporaryDir work;
    CTrainingSetup settings;
    LearnDefaultTree(work, settings);
    CPageImage page;
    ASSERT_TRUE(page.Load(TestEnvironment::SourceDir() + "/data/pages/leptonica/pageseg3.tif").ok())
        << "missing fixture";
    const Rect line(1270 / 4, 510 / 4, 1805 / 4, 555 / 4);
    for (const int cuts : {static_cast<int>(kCutsCaptionsBesidePictures), static_cast<int>(kCutsMarginInkLeftOut)}) {
        SCOPED_TRACE(cuts);
        CLayout layout;
        AnalyzeWithTree(page, cuts, work, settings, layout);
        EXPECT_EQ(HasAreaOfItsOwn(layout, line), cuts == kCutsCaptionsBesidePictures);
    }
}

// Head lines of the book pages that stand alone in their section: ruempler 0014's running head
// "Ablegen — Abstand.", whose spaced dash the reduction loses (two long words 2.5 row heights
// apart), and clauren 0146's page number between dashes (a dash three units high, 2.25 row
// heights from the figures) each keep one area, as under the earlier mark.
TEST(RealBookPages, AHeadLineAloneInItsSectionKeepsItsWordsAndDashesTogether)
{
    const QDir books(TestEnvironment::SourceDir() + "/data/structure-gt");
    for (const auto& [name, kind] : {std::pair{"ruempler_gartenbau_1882_0014", "Text:header"},
                                     std::pair{"clauren_mimil_1815_0146", "Text:page-number"}}) {
        SCOPED_TRACE(name);
        Rect line;
        for (const Region& r : ReadRegions(books.filePath(QString(name) + ".zones")))
            if (r.kind == kind) line = r.rect;
        ASSERT_FALSE(line.IsRectEmpty()) << "missing fixture " << name;
        CPageImage page;
        ASSERT_TRUE(page.Load(books.filePath(QString(name) + ".tif")).ok());
        for (const int cuts : {static_cast<int>(kCutsHeadAndFootLines), static_cast<int>(kCutsCaptionsApart)}) {
            CLayout layout;
            AnalyzeBookPage(page, cuts, layout);
            EXPECT_TRUE(HasAreaOfItsOwn(layout, line)) << "cuts " << cuts;
        }
    }
}

// The book pages' rules and the edges of their books, which the scan breaks into pieces down
// a margin: under the newest mark the pieces of one strip are one area, so the pages have
// fewer areas, and every region that had an area of its own under the mark before still has.
TEST(RealBookPages, PiecesOfAStripDownTheMarginAreOneAreaAndNoRegionIsLost)
{
    std::map<int, int> areas;
    ASSERT_NO_FATAL_FAILURE(CompareMarksOnBookPages(
        kCutsStripesWhole, kCutsHeadAndFootLines, [&](const std::vector<Region>&, const CLayout& before, const CLayout& newest) {
            areas[kCutsStripesWhole] += newest.GetBlockCount(kLevelFrame2);
            areas[kCutsHeadAndFootLines] += before.GetBlockCount(kLevelFrame2);
        }));
    EXPECT_LT(areas[kCutsStripesWhole], areas[kCutsHeadAndFootLines]);
}

// The book pages in small type set close (ruempler's lexicon), where the page's reduction sets
// two to eight of a paragraph's rows touching, some short of the pitch and row height of the
// text beside them: under the newest mark such a row goes on with its text, so more
// paragraphs lie in one area with the other paragraphs of their text block than under the
// mark before, none of those that did is parted, and no region is lost.
TEST(RealBookPages, RowsOfThePageTypeSetTouchingKeepAParagraphInItsTextBlock)
{
    ASSERT_NO_FATAL_FAILURE(ExpectNoParagraphParted(kCutsRowsOfPageTypeTouching, kCutsCaptionsBesidePictures, Together::More));
}

// The book pages whose text ends ragged or is cut into pieces of a row by the page's
// reduction (ruempler's lexicon and lists): under the newest mark more paragraphs lie in one
// area with the other paragraphs of their text block than under the mark before, none of
// those that did is parted, and no region is lost.
TEST(RealBookPages, RaggedAndBrokenRowsKeepAParagraphInItsTextBlock)
{
    ASSERT_NO_FATAL_FAILURE(ExpectNoParagraphParted(kCutsRaggedTextWhole, kCutsRowsOfPageTypeTouching, Together::More));
}

namespace {

// The pairs of paragraphs side by side (the one wholly left of the other) of which one frame2
// area holds half of each: two columns in one area.
std::set<std::pair<int, int>> ColumnsJoined(const std::vector<Region>& regions, const CLayout& layout)
{
    std::set<std::pair<int, int>> joined;
    const auto holdsHalf = [](const Rect& area, const Rect& r) { return 2 * Rect::OverlapArea(area, r) >= r.Area(); };
    for (const Rect& area : Rects(layout, kLevelFrame2))
        for (size_t a = 0; a < regions.size(); ++a)
            for (size_t b = 0; b < regions.size(); ++b) {
                const bool sideBySide = IsParagraph(regions[a]) && IsParagraph(regions[b]) &&
                                        regions[a].rect.right < regions[b].rect.left;
                if (sideBySide && holdsHalf(area, regions[a].rect) && holdsHalf(area, regions[b].rect))
                    joined.emplace(static_cast<int>(a), static_cast<int>(b));
            }
    return joined;
}

}  // namespace

// The book pages where a channel of word spaces runs down a paragraph (ruempler 0120): under
// the newest mark the paragraph is not cut there, so more paragraphs lie in one area
// with the other paragraphs of their text block than under the mark before, none of those
// that did is parted, no region is lost, and no two columns side by side come into one area.
TEST(RealBookPages, AChannelOfWordSpacesPartsNoParagraph)
{
    ASSERT_NO_FATAL_FAILURE(ExpectNoParagraphParted(kCutsWordSpaceChannelsUncut, kCutsRaggedTextWhole, Together::More));
    ASSERT_NO_FATAL_FAILURE(CompareMarksOnBookPages(
        kCutsWordSpaceChannelsUncut, kCutsRaggedTextWhole,
        [](const std::vector<Region>& regions, const CLayout& before, const CLayout& newest) {
            const std::set<std::pair<int, int>> earlier = ColumnsJoined(regions, before);
            for (const auto& pair : ColumnsJoined(regions, newest))
                EXPECT_TRUE(earlier.count(pair)) << "paragraphs " << pair.first << " and " << pair.second;
        }));
}

// Titles set with a space after every letter, at the head of a page: 8087_054.3B's, in type so
// light that most of its letters are specks to the block filter, and laube 0007's. Each is one
// area typed text, alone in its region and matching it, where the mark before left pieces.
TEST(RealPages, ATitleInSpacedLettersIsOneTextArea)
{
    QTemporaryDir work;
    CTrainingSetup settings;
    LearnDefaultTree(work, settings);
    const QString source = TestEnvironment::SourceDir() + "/data/";
    for (const auto& [image, regionsFile] :
         {std::pair{"pages/unlv/8087_054.3B.tif", "pages/unlv/8087_054.3B.uzn"},
          std::pair{"structure-gt/laube_europa0202_1837_0007.tif", "structure-gt/laube_europa0202_1837_0007.zones"}}) {
        SCOPED_TRACE(image);
        Rect title;
        for (const Region& r : ReadRegions(source + regionsFile))
            if (r.kind.startsWith("Text") && (title.IsRectEmpty() || r.rect.top < title.top)) title = r.rect;
        ASSERT_FALSE(title.IsRectEmpty()) << "missing fixture " << regionsFile;
        CPageImage page;
        ASSERT_TRUE(page.Load(source + image).ok()) << "missing fixture";
        // The areas lying mostly in the title's region.
        const auto areasInTitle = [&](int cuts) {
            CLayout layout;
            AnalyzeWithTree(page, cuts, work, settings, layout);
            std::vector<std::pair<Rect, int>> inside;
            for (int i = 0; i < layout.GetBlockCount(kLevelFrame2); ++i) {
                const CBlock* area = layout.GetBlock(kLevelFrame2, i);
                if (5 * Rect::OverlapArea(area->GetRect(), title) >= 3 * area->GetRect().Area())
                    inside.emplace_back(area->GetRect(), area->GetType());
            }
            return inside;
        };
        const auto inside = areasInTitle(StoredRules::NewestMark());
        ASSERT_EQ(inside.size(), 1u);
        EXPECT_TRUE(MatchesAtHalf(inside.front().first, title));
        EXPECT_EQ(inside.front().second, kBlockText);
        // A page analysed under the mark before is cut as it was: the title in pieces.
        EXPECT_GT(areasInTitle(kCutsStripesWhole).size(), 1u);
    }
}

// The book pages' specks and the bars down and across their margins (the edges of their
// books, their scanners' borders): under the newest mark they make no area. Every region
// that had an area of its own under the mark before still has, every area that is gone lay
// mostly outside the regions a reader labels (rules aside), and the pages have fewer areas.
TEST(RealBookPages, SpecksAndBarsInTheMarginMakeNoAreaAndNoRegionIsLost)
{
    int gone = 0;
    ASSERT_NO_FATAL_FAILURE(CompareMarksOnBookPages(
        kCutsMarginInkLeftOut, kCutsLetterSpacedRows,
        [&](const std::vector<Region>& regions, const CLayout& before, const CLayout& newest) {
            gone += AreasGoneOutsideTheRegions(regions, before, newest);
        }));
    EXPECT_GT(gone, 0);
}

// The book pages, their blocks typed by the default tree: under the newest mark the image and
// graphic ink less than two type heights each way (specks, dashes, rows of type) is no
// picture. Every picture region an area typed image or graphic matched under the mark before
// is still matched so, no block whose type the mark changed lies mostly in such a picture,
// and the areas typed image or graphic that lie mostly outside the picture regions are fewer
// by half at least. (The pieces of laube 0007's handwritten note, word-sized and matched by no
// area, become text.)
TEST(RealBookPages, InkLessThanAPicturesPieceIsNoPicture)
{
    QTemporaryDir work;
    CTrainingSetup settings;
    LearnDefaultTree(work, settings);
    std::map<int, int> falsePictures;  // by mark
    const std::vector<int> marks{kCutsWordSpaceChannelsUncut, kCutsPicturesOfTypeSize};
    ForEachAnalysedBookPage(marks, &settings, [&](const QString&, const std::vector<Region>& regions,
                                                  const std::map<int, const CLayout*>& layouts) {
        std::vector<Rect> pictures;
        for (const Region& r : regions)
            if (r.kind.startsWith("Image") || r.kind.startsWith("Graphic")) pictures.push_back(r.rect);
        const auto inPictures = [&pictures](const Rect& box) {
            long long inside = 0;
            for (const Rect& p : pictures) inside += Rect::OverlapArea(box, p);
            return inside;
        };
        std::map<int, std::vector<Rect>> found;  // by mark, the picture regions matched
        for (const int cuts : marks) {
            const CLayout& layout = *layouts.at(cuts);
            for (int i = 0; i < layout.GetBlockCount(kLevelFrame2); ++i) {
                const CBlock& area = *layout.GetBlock(kLevelFrame2, i);
                if (!IsPictureType(area.GetType())) continue;
                if (2 * inPictures(area.GetRect()) < area.GetRect().Area()) ++falsePictures[cuts];
                for (const Rect& p : pictures)
                    if (MatchesAtHalf(area.GetRect(), p)) found[cuts].push_back(p);
            }
        }
        for (const Rect& p : found[kCutsWordSpaceChannelsUncut])
            EXPECT_NE(std::find(found[kCutsPicturesOfTypeSize].begin(), found[kCutsPicturesOfTypeSize].end(), p),
                      found[kCutsPicturesOfTypeSize].end())
                << "picture at " << p.left << "," << p.top;
        const CLayout& before = *layouts.at(kCutsWordSpaceChannelsUncut);
        const CLayout& newest = *layouts.at(kCutsPicturesOfTypeSize);
        ASSERT_EQ(before.GetBlockCount(kLevelBasicBlocks), newest.GetBlockCount(kLevelBasicBlocks));
        for (int i = 0; i < newest.GetBlockCount(kLevelBasicBlocks); ++i) {
            const CBlock& block = *newest.GetBlock(kLevelBasicBlocks, i);
            if (block.GetType() == before.GetBlock(kLevelBasicBlocks, i)->GetType()) continue;
            for (const Rect& p : found[kCutsWordSpaceChannelsUncut])
                EXPECT_LT(10 * Rect::OverlapArea(block.GetRect(), p), 6 * block.GetRect().Area())
                    << "block at " << block.GetLeft() << "," << block.GetTop();
        }
    });
    EXPECT_GT(falsePictures[kCutsWordSpaceChannelsUncut], 0);
    EXPECT_LE(2 * falsePictures[kCutsPicturesOfTypeSize], falsePictures[kCutsWordSpaceChannelsUncut]);
}

// UNLV 8071_093.3B: the photo credit under the picture on the left ("912 2100 1344 2116" on
// the page), a row of type four units high, is text under the newest mark; under the mark
// before, a row as thin as a rule was a horizontal line.
TEST(RealPages, ARowOfSmallTypeIsNoRule)
{
    QTemporaryDir work;
    CTrainingSetup settings;
    LearnDefaultTree(work, settings);
    CPageImage page;
    ASSERT_TRUE(page.Load(TestEnvironment::SourceDir() + "/data/pages/unlv/8071_093.3B.tif").ok()) << "missing fixture";
    const Rect credit(912 / 4, 2100 / 4, 1344 / 4, 2116 / 4);
    for (const auto& [cuts, type] :
         {std::pair{static_cast<int>(kCutsPicturesOfTypeSize), static_cast<int>(kBlockText)},
          std::pair{static_cast<int>(kCutsWordSpaceChannelsUncut), static_cast<int>(kBlockHorizontalLine)}}) {
        SCOPED_TRACE(cuts);
        CLayout layout;
        AnalyzeWithTree(page, cuts, work, settings, layout);
        EXPECT_EQ(TypeOfBasicBlock(layout, credit), type);
    }
}

// Blocks the default tree types image, read in strips of the page's type. ruempler 1012, a
// page scanned a little askew: the paragraph of small type at 1748,2596 to 2512,2876 on the
// page, whose rows run into one another across its width, is text under the newest mark and
// an image under the mark before. Leptonica's pageseg2: the bands of the hatched portrait at
// 1588,680 to 2344,920 and 1556,920 to 2344,1140 stay images.
TEST(RealPages, AnAskewParagraphIsTextAndHatchingStaysAPicture)
{
    QTemporaryDir work;
    CTrainingSetup settings;
    LearnDefaultTree(work, settings);
    struct Case {
        const char* page;
        Rect block;  // page pixels
        int type, typeBefore;
    };
    const Case cases[] = {
        {"/data/structure-gt/ruempler_gartenbau_1882_1012.tif", Rect(1748, 2596, 2512, 2876), kBlockText, kBlockImage},
        {"/data/pages/leptonica/pageseg2.tif", Rect(1588, 680, 2344, 920), kBlockImage, kBlockImage},
        {"/data/pages/leptonica/pageseg2.tif", Rect(1556, 920, 2344, 1140), kBlockImage, kBlockImage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        CPageImage page;
        ASSERT_TRUE(page.Load(TestEnvironment::SourceDir() + c.page).ok()) << "missing fixture";
        const Rect block(c.block.left / 4, c.block.top / 4, c.block.right / 4, c.block.bottom / 4);
        for (const auto& [cuts, type] : {std::pair{static_cast<int>(kCutsRowsOfTypeInStrips), c.type},
                                         std::pair{static_cast<int>(kCutsPicturesOfTypeSize), c.typeBefore}}) {
            CLayout layout;
            AnalyzeWithTree(page, cuts, work, settings, layout);
            EXPECT_EQ(TypeOfBasicBlock(layout, block), type) << "mark " << cuts;
        }
    }
}

// ruempler 0018's left column, whose rows of small type go on under a row whose top reaches a
// little higher, over three rows the page's reduction set touching: its paragraphs are one
// text block in one area, where the mark before parted it by that one row's pitch. clauren
// 0043's page number, the top of its figures a row of its own touching their foot between two
// dashes, has an area of its own, where the mark before left the top apart. Over all the book
// pages no paragraph is parted from its text block and no region is lost.
TEST(RealBookPages, AnOddPitchOrAFiguresTopPartsNothing)
{
    QTemporaryDir work;
    CTrainingSetup settings;
    LearnDefaultTree(work, settings);
    const QDir books(TestEnvironment::SourceDir() + "/data/structure-gt");
    const auto analysed = [&](const QString& name, int cuts, CLayout& layout) {
        CPageImage page;
        ASSERT_TRUE(page.Load(books.filePath(name + ".tif")).ok()) << "missing fixture " << qPrintable(name);
        AnalyzeWithTree(page, cuts, work, settings, layout);
    };
    std::vector<Rect> leftColumn;
    for (const Region& r : ReadRegions(books.filePath("ruempler_gartenbau_1882_0018.zones")))
        if (IsParagraph(r) && r.rect.left < 1674 / 4) leftColumn.push_back(r.rect);  // left of the rule
    ASSERT_EQ(leftColumn.size(), 3u) << "missing fixture";
    Rect pageNumber;
    for (const Region& r : ReadRegions(books.filePath("clauren_mimil_1815_0043.zones")))
        if (r.kind == "Text:page-number") pageNumber = r.rect;
    ASSERT_FALSE(pageNumber.IsRectEmpty()) << "missing fixture";
    for (const auto& [cuts, apart] : {std::pair{static_cast<int>(kCutsPitchOverRowsHeld), false},
                                      std::pair{static_cast<int>(kCutsRowsOfTypeInStrips), true}}) {
        SCOPED_TRACE(cuts);
        CLayout column, number;
        ASSERT_NO_FATAL_FAILURE(analysed("ruempler_gartenbau_1882_0018", cuts, column));
        const std::vector<Rect> areas = Rects(column, kLevelFrame2);
        const bool oneArea = std::any_of(areas.begin(), areas.end(), [&](const Rect& area) {
            return std::all_of(leftColumn.begin(), leftColumn.end(),
                               [&](const Rect& p) { return 2 * Rect::OverlapArea(area, p) >= p.Area(); });
        });
        EXPECT_EQ(oneArea, !apart);
        ASSERT_NO_FATAL_FAILURE(analysed("clauren_mimil_1815_0043", cuts, number));
        EXPECT_EQ(HasAreaOfItsOwn(number, pageNumber), !apart);
    }
    ASSERT_NO_FATAL_FAILURE(ExpectNoParagraphParted(kCutsPitchOverRowsHeld, kCutsRowsOfTypeInStrips, Together::AsMany));
}

// ruempler 0014: two columns set close, the gutter a couple of units wide and drifting a little
// down the page, a picture of the left column reaching into it. Below the picture a few words
// of the left column reach into the gutter: the right column goes on past them in one area
// down to its last line, and no area but the running head and the picture runs across the
// gutter, where the mark before cut both columns there and made their last lines one area
// across both. Over all the book pages no paragraph is parted from its text block and no
// region is lost.
TEST(RealBookPages, AColumnGoesOnPastInkReachingIntoItsGutter)
{
    QTemporaryDir work;
    CTrainingSetup settings;
    LearnDefaultTree(work, settings);
    const QDir books(TestEnvironment::SourceDir() + "/data/structure-gt");
    const QString name = "ruempler_gartenbau_1882_0014";
    CPageImage page;
    ASSERT_TRUE(page.Load(books.filePath(name + ".tif")).ok()) << "missing fixture " << qPrintable(name);
    Rect rightColumn;  // the right column's last paragraph, from beside the picture to the foot
    std::vector<Rect> across;  // the running head and the picture
    const std::vector<Region> regions = ReadRegions(books.filePath(name + ".zones"));
    for (const Region& r : regions) {
        if (IsParagraph(r) && r.rect.left > 1710 / 4 && r.rect.bottom > 2800 / 4) rightColumn = r.rect;
        if (r.kind == "Text:header" || r.kind.startsWith("Graphic")) across.push_back(r.rect);
    }
    ASSERT_FALSE(rightColumn.IsRectEmpty()) << "missing fixture";
    ASSERT_EQ(across.size(), 2u) << "missing fixture";
    // The areas lying in the paragraph below the picture's foot (row 2160 of the image).
    const auto piecesBelowPicture = [&](const CLayout& layout) {
        const std::vector<Rect> areas = Rects(layout, kLevelFrame2);
        return std::count_if(areas.begin(), areas.end(), [&](const Rect& a) {
            return a.bottom > 2160 / 4 && LiesInside(a, rightColumn, {});
        });
    };
    const auto acrossTheGutter = [&](const CLayout& layout) {
        const std::vector<Rect> areas = Rects(layout, kLevelFrame2);
        return std::count_if(areas.begin(), areas.end(), [&](const Rect& a) {
            const bool besideEither = std::any_of(across.begin(), across.end(), [&](const Rect& r) {
                return 2 * Rect::OverlapArea(a, r) >= a.Area();
            });
            return a.left < 1690 / 4 && a.right > 1730 / 4 && !besideEither;
        });
    };
    CLayout newest, before;
    AnalyzeWithTree(page, kCutsColumnsCarryOn, work, settings, newest);
    AnalyzeWithTree(page, kCutsPitchOverRowsHeld, work, settings, before);
    EXPECT_EQ(piecesBelowPicture(newest), 1);
    EXPECT_EQ(piecesBelowPicture(before), 2);
    EXPECT_EQ(acrossTheGutter(newest), 0);
    EXPECT_EQ(acrossTheGutter(before), 1);

    ASSERT_NO_FATAL_FAILURE(ExpectNoParagraphParted(kCutsColumnsCarryOn, kCutsPitchOverRowsHeld, Together::AsMany));
}

// Joins inside one column, the blocks typed by the default tree. hilbert 0386's index, whose
// letter groups stand an empty row apart at the index's own pitch and type: one area lying in
// the left column's region covers four fifths of its height (its first two groups). ruempler
// 0014's right column, where an indented first line touching the line under it makes a row two
// rows high: one area holds half of each of the five paragraphs over the picture. The imprint
// of laube 0006 ("Mannheim." over "Verlag von Heinrich Hoff.") and ruempler 1012's centred
// heading ("II. Endogenae ... / ledonen). / A. Phanerogomae."), lines of one type centred on one
// axis: each region has an area of its own. The mark before does none of these. Over all the
// book pages no paragraph is parted from its text block and no region is lost.
TEST(RealBookPages, TextOfOneColumnJoinsAcrossTouchingBandsEmptyRowsAndCentredLines)
{
    QTemporaryDir work;
    CTrainingSetup settings;
    LearnDefaultTree(work, settings);
    const QDir books(TestEnvironment::SourceDir() + "/data/structure-gt");
    const auto regionsOf = [&](const QString& name) { return ReadRegions(books.filePath(name + ".zones")); };
    // The paragraph whose region starts at (x, y) on the page, in layout units.
    const auto paragraphAt = [&](const QString& name, int x, int y) {
        for (const Region& r : regionsOf(name))
            if (IsParagraph(r) && r.rect.left == x / 4 && r.rect.top == y / 4) return r.rect;
        return Rect();
    };
    const QString index = "hilbert_zahlkoerper_1897_0386", lexicon = "ruempler_gartenbau_1882_0014",
                  title = "laube_europa0202_1837_0006", list = "ruempler_gartenbau_1882_1012";
    const Rect leftColumn = paragraphAt(index, 118, 1039);
    const Rect imprint = paragraphAt(title, 253, 1228);
    const Rect heading = paragraphAt(list, 954, 1704);
    std::vector<Rect> overThePicture;
    for (const Region& r : regionsOf(lexicon))
        if (IsParagraph(r) && r.rect.left >= 1712 / 4 && r.rect.bottom <= 1528 / 4) overThePicture.push_back(r.rect);
    ASSERT_FALSE(leftColumn.IsRectEmpty() || imprint.IsRectEmpty() || heading.IsRectEmpty()) << "missing fixture";
    ASSERT_EQ(overThePicture.size(), 5u) << "missing fixture";
    std::vector<Rect> indexRegions;
    for (const Region& r : regionsOf(index)) indexRegions.push_back(r.rect);
    for (const auto& [cuts, joined] : {std::pair{static_cast<int>(kCutsTextBlockJoinsInAColumn), true},
                                       std::pair{static_cast<int>(kCutsColumnsCarryOn), false}}) {
        SCOPED_TRACE(cuts);
        std::map<QString, std::vector<Rect>> areas;
        for (const QString& name : {index, lexicon, title, list}) {
            CPageImage page;
            ASSERT_TRUE(page.Load(books.filePath(name + ".tif")).ok()) << "missing fixture " << qPrintable(name);
            CLayout layout;
            AnalyzeWithTree(page, cuts, work, settings, layout);
            areas[name] = Rects(layout, kLevelFrame2);
        }
        const auto& indexAreas = areas[index];
        EXPECT_EQ(std::any_of(indexAreas.begin(), indexAreas.end(),
                              [&](const Rect& a) {
                                  return LiesInside(a, leftColumn, indexRegions) &&
                                         5 * a.Height() >= 4 * leftColumn.Height();
                              }),
                  joined);
        const auto& lexiconAreas = areas[lexicon];
        EXPECT_EQ(std::any_of(lexiconAreas.begin(), lexiconAreas.end(),
                              [&](const Rect& a) {
                                  return std::all_of(overThePicture.begin(), overThePicture.end(), [&](const Rect& p) {
                                      return 2 * Rect::OverlapArea(a, p) >= p.Area();
                                  });
                              }),
                  joined);
        const auto matched = [](const std::vector<Rect>& candidates, const Rect& region) {
            return std::any_of(candidates.begin(), candidates.end(),
                               [&](const Rect& a) { return MatchesAtHalf(a, region); });
        };
        EXPECT_EQ(matched(areas[title], imprint), joined);
        EXPECT_EQ(matched(areas[list], heading), joined);
    }
    ASSERT_NO_FATAL_FAILURE(ExpectNoParagraphParted(kCutsTextBlockJoinsInAColumn, kCutsColumnsCarryOn, Together::AsMany));
}

// bebel 0146: a paragraph ending in a list whose numbers hang left of its lines. The list's
// section is cut again into columns; the plain cut made the numbers a column of their own,
// and so an area of their own inside the paragraph. Taken into the list's column, they lie
// in the list's area, and no paragraph of the book pages is lost or parted.
TEST(RealBookPages, AListsHangingNumbersLieInTheListsArea)
{
    QTemporaryDir work;
    CTrainingSetup settings;
    LearnDefaultTree(work, settings);
    const QDir books(TestEnvironment::SourceDir() + "/data/structure-gt");
    const QString name = "bebel_frau_1879_0146";
    const std::vector<Region> regions = ReadRegions(books.filePath(name + ".zones"));
    Rect list;
    std::vector<Rect> others;
    for (const Region& r : regions) {
        others.push_back(r.rect);
        if (IsParagraph(r) && r.rect.top == 986 / 4) list = r.rect;
    }
    ASSERT_FALSE(list.IsRectEmpty()) << "missing fixture";
    CPageImage page;
    ASSERT_TRUE(page.Load(books.filePath(name + ".tif")).ok()) << "missing fixture";
    for (const auto& [cuts, areasInside] : {std::pair{static_cast<int>(kCutsLineLabelsInTheirColumn), 1},
                                            std::pair{static_cast<int>(kCutsTextBlockJoinsInAColumn), 2}}) {
        SCOPED_TRACE(cuts);
        CLayout layout;
        AnalyzeWithTree(page, cuts, work, settings, layout);
        const std::vector<Rect> areas = Rects(layout, kLevelFrame2);
        EXPECT_EQ(std::count_if(areas.begin(), areas.end(),
                                [&](const Rect& a) { return LiesInside(a, list, others); }),
                  areasInside);
        EXPECT_TRUE(HasAreaOfItsOwn(layout, list));
    }
    ASSERT_NO_FATAL_FAILURE(ExpectNoParagraphParted(kCutsLineLabelsInTheirColumn, kCutsTextBlockJoinsInAColumn, Together::AsMany));
}

// ruempler 0014: a picture of the left column juts into the right column's box, and the right
// column's last paragraph runs round it: its lines beside the picture start right of the
// picture's box, those under it inside the box's width. The column goes on past the picture:
// the paragraph lies in one area with the text of its column over it, and the picture keeps an
// area of its own, of image or graphic type, though the text's box takes in a corner of the
// picture's. Under the mark before, the paragraph lay in three areas (over the picture, beside
// it, under it). No paragraph of the book pages is parted and no region lost.
TEST(RealBookPages, AColumnGoesOnPastAPictureJuttingIntoItsText)
{
    QTemporaryDir work;
    CTrainingSetup settings;
    LearnDefaultTree(work, settings);
    const QDir books(TestEnvironment::SourceDir() + "/data/structure-gt");
    const QString name = "ruempler_gartenbau_1882_0014";
    const std::vector<Region> regions = ReadRegions(books.filePath(name + ".zones"));
    Rect paragraph, picture;
    for (const Region& r : regions) {
        if (IsParagraph(r) && r.rect.left > 1710 / 4 && r.rect.bottom > 2800 / 4) paragraph = r.rect;
        if (r.kind.startsWith("Graphic")) picture = r.rect;
    }
    ASSERT_FALSE(paragraph.IsRectEmpty() || picture.IsRectEmpty()) << "missing fixture";
    CPageImage page;
    ASSERT_TRUE(page.Load(books.filePath(name + ".tif")).ok()) << "missing fixture";
    for (const auto& [cuts, carriedOn] : {std::pair{static_cast<int>(kCutsTextRoundPictures), true},
                                          std::pair{static_cast<int>(kCutsLineLabelsInTheirColumn), false}}) {
        SCOPED_TRACE(cuts);
        CLayout layout;
        AnalyzeWithTree(page, cuts, work, settings, layout);
        int textPieces = 0;
        bool pictureApart = false;
        for (int i = 0; i < layout.GetBlockCount(kLevelFrame2); ++i) {
            const CBlock& area = *layout.GetBlock(kLevelFrame2, i);
            if (IsPictureType(area.GetType())) {
                pictureApart = pictureApart || MatchesAtHalf(area.GetRect(), picture);
            } else if (Rect::OverlapArea(area.GetRect(), paragraph) > 0) {
                ++textPieces;
            }
        }
        EXPECT_EQ(textPieces, carriedOn ? 1 : 3);
        EXPECT_TRUE(pictureApart);
        EXPECT_EQ(InOneAreaWithItsBlock(layout, regions, paragraph), carriedOn);
    }
    ASSERT_NO_FATAL_FAILURE(ExpectNoParagraphParted(kCutsTextRoundPictures, kCutsLineLabelsInTheirColumn, Together::More));
}

// clauren 0040: two notes in smaller type than the body, with no rule over them, the second
// set a little further below the first than its rows stand apart. The footnote region, both
// notes, is one area; under the mark before, each note was an area. No paragraph of the book
// pages is parted and no region lost.
TEST(RealBookPages, NotesSetALittleApartAreOneArea)
{
    QTemporaryDir work;
    CTrainingSetup settings;
    LearnDefaultTree(work, settings);
    const QDir books(TestEnvironment::SourceDir() + "/data/structure-gt");
    const QString name = "clauren_mimil_1815_0040";
    Rect notes;
    for (const Region& r : ReadRegions(books.filePath(name + ".zones")))
        if (r.kind == "Text:footnote") notes = r.rect;
    ASSERT_FALSE(notes.IsRectEmpty()) << "missing fixture";
    CPageImage page;
    ASSERT_TRUE(page.Load(books.filePath(name + ".tif")).ok()) << "missing fixture";
    for (const auto& [cuts, together] : {std::pair{static_cast<int>(kCutsNotesTogether), true},
                                         std::pair{static_cast<int>(kCutsTextRoundPictures), false}}) {
        SCOPED_TRACE(cuts);
        CLayout layout;
        AnalyzeWithTree(page, cuts, work, settings, layout);
        const std::vector<Rect> areas = Rects(layout, kLevelFrame2);
        EXPECT_EQ(HasAreaOfItsOwn(layout, notes), together);
        EXPECT_EQ(
            std::count_if(areas.begin(), areas.end(), [&](const Rect& a) { return Rect::OverlapArea(a, notes) > 0; }),
            together ? 1 : 2);
    }
    ASSERT_NO_FATAL_FAILURE(ExpectNoParagraphParted(kCutsNotesTogether, kCutsTextRoundPictures, Together::AsMany));
}

// Single rows read by the paper around them, the blocks typed by the default tree: herder
// 0007's imprint with its year under it ("Riga und Leipzig, / bei Johann Friedrich Hartknoch.
// / 1787."), laube 0007's imprint ("Mannheim." over "Verlag von Heinrich Hoff.", 6 units
// apart), hilbert 0386's left column with its last entry an empty row under the others, and
// ruempler 0120's right column under its first two rows set touching: each region is one area.
// The mark before leaves each in two areas or more. Over all the book pages no paragraph is
// parted from its text block and no region is lost.
TEST(RealBookPages, SingleRowsJoinTheTextTheyAreSetWith)
{
    QTemporaryDir work;
    CTrainingSetup settings;
    LearnDefaultTree(work, settings);
    const QDir books(TestEnvironment::SourceDir() + "/data/structure-gt");
    // The page's paragraph whose region starts at (x, y) in image pixels.
    const std::vector<std::tuple<QString, int, int>> paragraphs{
        {"herder_geschichte03_1787_0007", 544, 1990},
        {"laube_europa0202_1837_0007", 230, 1224},
        {"hilbert_zahlkoerper_1897_0386", 118, 1039},
        {"ruempler_gartenbau_1882_0120", 1752, 468},
    };
    for (const auto& [name, x, y] : paragraphs) {
        SCOPED_TRACE(qPrintable(name));
        std::vector<Rect> regions;
        Rect paragraph;
        for (const Region& r : ReadRegions(books.filePath(name + ".zones"))) {
            regions.push_back(r.rect);
            if (IsParagraph(r) && r.rect.left == x / 4 && r.rect.top == y / 4) paragraph = r.rect;
        }
        ASSERT_FALSE(paragraph.IsRectEmpty()) << "missing fixture";
        CPageImage page;
        ASSERT_TRUE(page.Load(books.filePath(name + ".tif")).ok()) << "missing fixture";
        for (const int cuts : {kCutsSingleRowsBySpacing, kCutsNotesTogether}) {
            CLayout layout;
            AnalyzeWithTree(page, cuts, work, settings, layout);
            const std::vector<Rect> areas = Rects(layout, kLevelFrame2);
            const auto inside = std::count_if(areas.begin(), areas.end(),
                                              [&](const Rect& a) { return LiesInside(a, paragraph, regions); });
            if (cuts == kCutsSingleRowsBySpacing) {
                EXPECT_EQ(inside, 1);
                EXPECT_TRUE(HasAreaOfItsOwn(layout, paragraph));
            } else {
                EXPECT_GE(inside, 2) << "mark " << cuts;
            }
        }
    }
    ASSERT_NO_FATAL_FAILURE(ExpectNoParagraphParted(kCutsSingleRowsBySpacing, kCutsNotesTogether, Together::AsMany));
}

// Pages of five development books whose running head or page number stands alone at the head
// or the foot of the print, a little farther from the body than its rows stand apart, the
// blocks typed by the default tree: under the newest mark no area holds half of a body
// paragraph together with half of a running head, a page number or a note, while the mark
// before joins one of them to the body on each page. Over the book pages with roles no
// paragraph is parted from its text block and no region is lost.
TEST(RealBookPages, ARowStandingAloneAtTheHeadOrFootOfThePrintStaysApartFromTheBody)
{
    QTemporaryDir work;
    CTrainingSetup settings;
    LearnDefaultTree(work, settings);
    const QDir books(TestEnvironment::SourceDir() + "/data/book-roles");
    // Whether an area holds half of a body paragraph and half of a region of another role.
    const auto bodyJoined = [](const CLayout& layout, const std::vector<Region>& regions) {
        for (const Rect& area : Rects(layout, kLevelFrame2)) {
            std::set<QString> held;
            for (const Region& r : regions)
                if (2 * Rect::OverlapArea(area, r.rect) >= r.rect.Area()) held.insert(r.kind);
            if (!held.count("Text:paragraph")) continue;
            for (const char* apart : {"Text:header", "Text:page-number", "Text:footnote"})
                if (held.count(apart)) return true;
        }
        return false;
    };
    for (const char* name : {"baurodwe_665546211_0059", "bsb10234118_0013", "emmeprac_85859577X_0349",
                             "glauanno_66072944X_Erster_Teil_I_0024", "herbdulc_715370375_0057"}) {
        SCOPED_TRACE(name);
        const std::vector<Region> regions = ReadRegions(books.filePath(QString(name) + ".zones"));
        ASSERT_FALSE(regions.empty()) << "missing fixture";
        CPageImage page;
        ASSERT_TRUE(page.Load(books.filePath(QString(name) + ".tif")).ok()) << "missing fixture";
        CLayout newest, before;
        AnalyzeWithTree(page, kCutsJoinsAcrossEmptyRowsByEvidence, work, settings, newest);
        AnalyzeWithTree(page, kCutsPrintInsideFrames, work, settings, before);
        EXPECT_FALSE(bodyJoined(newest, regions));
        EXPECT_TRUE(bodyJoined(before, regions));
        ExpectNoRegionLost(regions, before, newest);
    }
    ASSERT_NO_FATAL_FAILURE(
        ExpectNoParagraphParted(kCutsJoinsAcrossEmptyRowsByEvidence, kCutsPrintInsideFrames, Together::AsMany));
}

// Book pages whose running head stands over a rule that the first row of the text touches
// (baltdiss 0025 and 0027, baurodwe 0058): taken out as a running head's rule, the rule keeps
// head and text in basic blocks apart, where under the mark before one block held half of the
// head and half of the first paragraph; no region loses its area.
TEST(RealBookPages, ARuleUnderTheRunningHeadKeepsItFromTheTextInTheBasicBlocks)
{
    // Whether a basic block holds half of the running head and half of a paragraph.
    const auto headJoined = [](const CLayout& layout, const std::vector<Region>& regions) {
        for (const Rect& block : Rects(layout, kLevelBasicBlocks)) {
            std::set<QString> held;
            for (const Region& r : regions)
                if (2 * Rect::OverlapArea(block, r.rect) >= r.rect.Area()) held.insert(r.kind);
            if (held.count("Text:header") && held.count("Text:paragraph")) return true;
        }
        return false;
    };
    CompareMarksOnBookRolesPages(
        {"baltdiss_77478492X_0025", "baltdiss_77478492X_0027", "baurodwe_665546211_0058"}, kCutsRuleUnderHeadRow,
        kCutsTouchingRowsApart, [&](const std::vector<Region>& regions, const CLayout& before, const CLayout& newest) {
            EXPECT_FALSE(headJoined(newest, regions));
            EXPECT_TRUE(headJoined(before, regions));
        });
}

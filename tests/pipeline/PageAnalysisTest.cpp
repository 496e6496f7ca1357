// The pipeline's contract: the stages after segmentation run in order under the progress
// phases, correction by rules comes between the global and the local analysis, failures
// and messages come back as values, and the whole chain equals its stages run one by one.
#include "pipeline/PageAnalysis.h"
#include "layout/image/PageImage.h"
#include "layout/image/PixelPlane.h"
#include "layout/model/Layout.h"
#include "pipeline/SkewValues.h"
#include "platform/Progress.h"
#include "tests/common/TestEnvironment.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

class RecordingProgress : public IProgress {
public:
    void SetRange(int lower, int upper, int step) override
    {
        log << QStringLiteral("range %1 %2 %3").arg(lower).arg(upper).arg(step);
    }
    void StepIt() override { log << QStringLiteral("step"); }
    void SetText(const QString& text) override { log << text; }
    // The user presses Cancel once the window shows `cancelAt`.
    bool CancelRequested() const override { return !cancelAt.isEmpty() && log.contains(cancelAt); }
    QStringList log;
    QString cancelAt;
};

// Types every block as text, or refuses with a message; records when it ran.
class FakeTyper : public PageAnalysis::IBlockTyper {
public:
    explicit FakeTyper(QStringList& events, bool refuse = false) : m_events(events), m_refuse(refuse) {}
    bool TypeBlocks(CLayout& layout, IProgress*, Problems& problems) override
    {
        m_events << QStringLiteral("types");
        if (m_refuse) {
            problems.push_back(Problem{QStringLiteral("There are not testing instances"), PromptIcon::Stop});
            return false;
        }
        for (int i = 0; i < layout.GetBlockCount(kLevelBasicBlocks); ++i)
            layout.GetBlock(kLevelBasicBlocks, i)->SetType(kBlockText);
        return true;
    }

private:
    QStringList& m_events;
    bool m_refuse;
};

// Records what the layout held when the rules were asked, and answers one message.
class FakeRules : public PageAnalysis::ICorrectionByRules {
public:
    explicit FakeRules(QStringList& events) : m_events(events) {}
    Problems Correct(CLayout& layout, const QString& objectName) override
    {
        m_events << QStringLiteral("rules on %1: %2 columns, %3 lines")
                        .arg(objectName)
                        .arg(layout.GetColumns().size())
                        .arg(layout.GetBlockCount(kLevelLines));
        return {Problem{QStringLiteral("rules said"), PromptIcon::Exclamation}};
    }

private:
    QStringList& m_events;
};

// A layout of two text blocks, one over the other, on a 400 x 400 page.
CLayout& TwoBlocks(CLayout& layout)
{
    layout.SetImageLength(400);
    layout.SetImageWidth(400);
    for (int i = 0; i < 2; ++i) {
        auto block = std::make_unique<CBlock>(i, 10, 10 + 40 * i, 90, 30 + 40 * i, kBlockUnclassified);
        layout.SetBlock(kLevelBasicBlocks, i, std::move(block));
    }
    layout.SetBlockCount(kLevelBasicBlocks, 2);
    return layout;
}

}  // namespace

TEST(PageAnalysis, BuildLayoutRunsTheStagesInOrderUnderTheirPhases)
{
    QStringList events;
    FakeTyper typer(events);
    FakeRules rules(events);
    RecordingProgress progress;
    CLayout layout;
    PageAnalysis::LayoutBuild build;
    build.typer = &typer;
    build.rules = &rules;
    build.objectName = PageObjectName(QStringLiteral("memo"), 2, 3);
    build.progress = &progress;
    Problems problems;
    ASSERT_TRUE(PageAnalysis::BuildLayout(TwoBlocks(layout), build, problems).ok());

    EXPECT_EQ(progress.log,
              (QStringList{"range 0 3 1", "step", "Set Textural Features", "step", "Basic Blocks Classification",
                           "step", "Global Analysis", "Correct Global Analysis", "Local Analysis"}));
    // The rules see the regions of the global analysis and none of the local one.
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0], "types");
    EXPECT_TRUE(events[1].startsWith("rules on memo_2-3: ")) << events[1].toStdString();
    EXPECT_TRUE(events[1].endsWith(", 0 lines")) << events[1].toStdString();
    EXPECT_FALSE(layout.GetColumns().empty());
    for (int level = kLevelLines; level <= kLevelFrame2; ++level) EXPECT_GT(layout.GetBlockCount(level), 0) << level;
    EXPECT_EQ(problems, (Problems{Problem{"rules said", PromptIcon::Exclamation}}));
}

TEST(PageAnalysis, ATypingFailureStopsTheBuildWithItsMessages)
{
    QStringList events;
    FakeTyper typer(events, true);
    FakeRules rules(events);
    CLayout layout;
    PageAnalysis::LayoutBuild build;
    build.typer = &typer;
    build.rules = &rules;
    Problems problems;
    const Status built = PageAnalysis::BuildLayout(TwoBlocks(layout), build, problems);
    EXPECT_EQ(built.problem(),
              (Problem{"Physical types of document blocks are not classified", PromptIcon::Exclamation}));
    EXPECT_EQ(problems, (Problems{Problem{"There are not testing instances", PromptIcon::Stop}}));
    EXPECT_EQ(events, QStringList{"types"});  // no rules, no regions
    EXPECT_TRUE(layout.GetColumns().empty());
}

TEST(PageAnalysis, ACancelledBuildStopsBeforeTheNextStage)
{
    struct Case {
        const char* cancelAt;
        QStringList ran;
        bool regions;
    };
    const Case cases[] = {
        {"Set Textural Features", {}, false},
        {"Basic Blocks Classification", {}, false},
        {"Global Analysis", {"types"}, false},
        {"Correct Global Analysis", {"types"}, true},
        {"Local Analysis", {"types", "rules"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cancelAt);
        QStringList events;
        FakeTyper typer(events);
        FakeRules rules(events);
        RecordingProgress progress;
        progress.cancelAt = QString::fromLatin1(c.cancelAt);
        CLayout layout;
        PageAnalysis::LayoutBuild build;
        build.typer = &typer;
        build.rules = &rules;
        build.progress = &progress;
        Problems problems;
        const Status built = PageAnalysis::BuildLayout(TwoBlocks(layout), build, problems);
        ASSERT_FALSE(built.ok());
        EXPECT_EQ(built.problem().text, PageAnalysis::kCancelled);
        QStringList ran;
        for (const QString& e : events) ran << e.section(QLatin1Char(' '), 0, 0);
        EXPECT_EQ(ran, c.ran);
        EXPECT_EQ(layout.GetColumns().empty(), !c.regions);
        EXPECT_EQ(layout.GetBlockCount(kLevelLines), 0);
    }
}

TEST(PageAnalysis, GlobalAnalysisRefusesARegionOutsideItsSizes)
{
    CLayout layout;
    const Status global = PageAnalysis::RunGlobalAnalysis(TwoBlocks(layout), 0, 101);
    ASSERT_FALSE(global.ok());
    EXPECT_EQ(global.problem().icon, PromptIcon::Stop);
    EXPECT_FALSE(global.text().isEmpty());
}

TEST(PageAnalysis, TheWholeChainEqualsItsStagesOneByOne)
{
    const QString path = TestEnvironment::RealPagesDir() + "/leptonica/pageseg1.tif";
    ASSERT_TRUE(QFileInfo::exists(path)) << "missing fixture " << path.toStdString();
    CPageImage page;
    ASSERT_TRUE(page.Load(path).ok());

    QStringList events;
    FakeTyper typer(events);
    PageAnalysis::CNoCorrection rules;
    CLayout whole;
    PageAnalysis::PageAnalysisResult result;
    Problems problems;
    ASSERT_TRUE(PageAnalysis::AnalyzePage(page, whole, typer, rules, result, problems).ok());
    EXPECT_TRUE(problems.empty());

    PageAnalysis::SkewEstimate skew;
    ASSERT_TRUE(PageAnalysis::EstimateSkew(page, skew).ok());
    EXPECT_EQ(result.skew.shear, skew.shear);
    std::unique_ptr<CReducedBitmap> reduced;
    ASSERT_TRUE(PageAnalysis::ReducePage(page, reduced).ok());
    long long borderPixels = -1;
    ASSERT_TRUE(PageAnalysis::ClearPageBorders(*reduced, borderPixels).ok());
    EXPECT_EQ(result.borderPixels, borderPixels);
    const double spread = PageAnalysis::MeasureSpread(page);
    EXPECT_EQ(result.spreadFactor, spread);
    const PageAnalysis::ThresholdProposal proposal = PageAnalysis::ProposeThresholds(page, *reduced, spread);
    EXPECT_EQ(result.thresholds.proposed, proposal.proposed);
    EXPECT_EQ(PageAnalysis::RecomputeThresholds(*reduced, spread, proposal.bandHeight),
              EstimateSmoothingThresholds(reduced->GetCols(), spread, proposal.bandHeight));
    std::unique_ptr<CLevelLay> blocks;
    ASSERT_TRUE(PageAnalysis::SegmentBasicBlocks(*reduced, proposal.proposed, blocks).ok());
    CLayout stepwise;
    stepwise.SetLevel(kLevelBasicBlocks, std::move(blocks));
    stepwise.SetImageLength(static_cast<short>(page.GetHeight()));
    stepwise.SetImageWidth(static_cast<short>(page.GetWidth()));
    PageAnalysis::LayoutBuild build;
    build.reduced = reduced.get();
    build.typer = &typer;
    ASSERT_TRUE(PageAnalysis::BuildLayout(stepwise, build, problems).ok());

    for (int level = 0; level < kLevelCount; ++level) {
        ASSERT_EQ(whole.GetBlockCount(level), stepwise.GetBlockCount(level)) << level;
        for (int i = 0; i < whole.GetBlockCount(level); ++i)
            EXPECT_EQ(whole.GetBlock(level, i)->GetRect(), stepwise.GetBlock(level, i)->GetRect()) << level << "/" << i;
    }
    EXPECT_EQ(whole.GetResolution(), page.GetResolution());
}

TEST(PageAnalysis, ABlankPageHasNoSkewBandAndNoBlocks)
{
    QTemporaryDir dir;
    QImage white(400, 300, QImage::Format_RGB32);
    white.fill(Qt::white);
    const QString path = dir.filePath("blank.png");
    ASSERT_TRUE(white.save(path, "png"));
    CPageImage page;
    ASSERT_TRUE(page.Load(path).ok());
    PageAnalysis::SkewEstimate skew;
    EXPECT_EQ(PageAnalysis::EstimateSkew(page, skew).text(), "No histogram peak detected");
    EXPECT_EQ(skew.shear, 0);
    std::unique_ptr<CReducedBitmap> reduced;
    ASSERT_TRUE(PageAnalysis::ReducePage(page, reduced).ok());
    std::unique_ptr<CLevelLay> blocks;
    EXPECT_EQ(PageAnalysis::SegmentBasicBlocks(*reduced, {}, blocks).text(), "No block segmentation detected");
    EXPECT_EQ(blocks, nullptr);
}

// Lines of 30 rows at a pitch of 60 rows: bands of 30 rows with 31 rows from one band's last
// row to the next one's first, so the spread factor is 31 / 30 by hand, with or without a
// dark border along the left and top edges (which, measured as it is, joins every row into
// one band).
TEST(PageAnalysis, TheSpreadFactorIsMeasuredWithoutThePageBorders)
{
    QTemporaryDir dir;
    for (const bool border : {false, true}) {
        QImage image(1200, 1800, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        for (int i = 0; i < 21; ++i) painter.fillRect(200, 250 + 60 * i, 800, 30, Qt::black);
        if (border) {
            painter.fillRect(0, 0, 120, 1800, Qt::black);
            painter.fillRect(0, 0, 1200, 80, Qt::black);
        }
        painter.end();
        const QString path = dir.filePath(border ? "border.png" : "plain.png");
        ASSERT_TRUE(image.save(path, "png"));
        CPageImage page;
        ASSERT_TRUE(page.Load(path).ok());

        const double handValue = std::trunc(31.0 / 30.0 * 1e6) / 1e6;
        EXPECT_DOUBLE_EQ(PageAnalysis::MeasureSpread(page), handValue) << "border " << border;
        std::unique_ptr<CReducedBitmap> reduced;
        ASSERT_TRUE(PageAnalysis::ReducePage(page, reduced).ok());
        long long cleared = 0;
        ASSERT_TRUE(PageAnalysis::ClearPageBorders(*reduced, cleared).ok());
        EXPECT_EQ(cleared > 0, border);
        EXPECT_DOUBLE_EQ(PageAnalysis::MeasureSpread(page, *reduced), handValue) << "border " << border;
    }
}

// The rows of a page whose borders were cleared against the same page painted by hand: every
// 4 x 4 cell of each reduced pixel made paper and of its eight neighbours painted white in a
// copy of the page's bytes, then the 0 bits of each row counted. The made pixels lie at the
// edges, next to each other, alone, on both halves of a byte and along whole bytes of
// cells; the page's width is neither a multiple of 4 nor of 8, so the last cells reach
// into the padding.
TEST(PageAnalysis, RowCountsWithoutBordersAreThoseOfThePagePaintedWhite)
{
    QTemporaryDir dir;
    QImage image(203, 57, QImage::Format_RGB32);
    std::mt19937 random(11);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, random() % 5 < 3 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    const QString path = dir.filePath("speckled.png");
    ASSERT_TRUE(image.save(path, "png"));
    CPageImage page;
    ASSERT_TRUE(page.Load(path).ok());

    std::unique_ptr<CReducedBitmap> reduced;
    ASSERT_TRUE(PageAnalysis::ReducePage(page, reduced).ok());
    EXPECT_EQ(PageAnalysis::RowCountsWithoutBorders(page, *reduced),
              CHistogram(page.GetBits(), page.GetHeight(), page.GetBytesPerRow()).GetCounts());

    const PixelPlane before = reduced->ToPlane();
    PixelPlane after = before;
    const int rows = after.Rows();
    const int cols = after.Cols();
    for (int y = 0; y < rows; ++y) after.Set(0, y, false);  // a left edge
    for (int x = 20; x < 27; ++x) after.Set(x, 5, false);    // a run
    after.Set(33, 9, false);                                  // alone, an odd column
    after.Set(40, 12, false);                                 // first of its byte
    after.Set(47, 3, false);                                  // last of its byte
    after.Set(cols - 1, rows - 1, false);                     // the last cell
    for (int x = 3; x < cols - 1; ++x) after.Set(x, 8, false);  // whole bytes up to the last
    reduced->SetPixels(after);

    const int bytesPerRow = page.GetBytesPerRow();
    std::vector<std::uint8_t> painted(page.GetBits(),
                                      page.GetBits() + static_cast<std::size_t>(page.GetHeight()) * bytesPerRow);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) {
            if (!before.IsBlack(x, y) || after.IsBlack(x, y)) continue;
            for (int v = std::max(y - 1, 0); v <= std::min(y + 1, rows - 1); ++v)
                for (int u = std::max(x - 1, 0); u <= std::min(x + 1, cols - 1); ++u)
                    for (int r = 4 * v; r < std::min(4 * v + 4, page.GetHeight()); ++r)
                        for (int c = 4 * u; c < 4 * u + 4; ++c)
                            painted[static_cast<std::size_t>(r) * bytesPerRow + c / 8] |= 0x80 >> (c % 8);
        }
    std::vector<std::uint32_t> expected(static_cast<std::size_t>(page.GetHeight()), 0);
    for (int r = 0; r < page.GetHeight(); ++r)
        for (int c = 0; c < 8 * bytesPerRow; ++c)
            if (!(painted[static_cast<std::size_t>(r) * bytesPerRow + c / 8] & (0x80 >> (c % 8)))) ++expected[r];
    EXPECT_EQ(PageAnalysis::RowCountsWithoutBorders(page, *reduced), expected);
}

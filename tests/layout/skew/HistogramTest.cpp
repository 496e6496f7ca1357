#include "layout/skew/Histogram.h"
#include "platform/PromptService.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

constexpr char kNoPeak[] = "No histogram peak detected";

// A bitmap whose rows hold the given number of black pixels at their start.
struct Rows {
    int bytesPerRow;
    std::vector<std::uint8_t> bits;
    int rows() const { return static_cast<int>(bits.size()) / bytesPerRow; }

    Rows(int rowCount, int bpr) : bytesPerRow(bpr), bits(static_cast<std::size_t>(rowCount) * bpr, 0xFF) {}
    void SetCount(int row, int black)
    {
        std::uint8_t* p = bits.data() + static_cast<std::size_t>(row) * bytesPerRow;
        for (int x = 0; x < 8 * bytesPerRow; ++x) {
            const std::uint8_t mask = static_cast<std::uint8_t>(0x80 >> (x % 8));
            if (x < black)
                p[x / 8] &= static_cast<std::uint8_t>(~mask);
            else
                p[x / 8] |= mask;
        }
    }
    void Band(int first, int height, int black)
    {
        for (int r = first; r < first + height; ++r) SetCount(r, black);
    }
    CHistogram Histogram() const { return CHistogram(bits.data(), rows(), bytesPerRow); }
};

struct Band {
    int first, height, black;
};

}  // namespace

TEST(Histogram, CountsBlackBitsPerRowAndTheirMean)
{
    Rows page(4, 2);
    page.SetCount(0, 3);
    page.SetCount(1, 16);
    const CHistogram histogram = page.Histogram();
    EXPECT_EQ(histogram.GetCounts(), (std::vector<std::uint32_t>{3, 16, 0, 0}));
    EXPECT_EQ(histogram.GetMean(), 19 / 4);

    const CHistogram empty(nullptr, 0, 0);
    EXPECT_EQ(empty.GetMean(), 0);
}

// Rows of random bytes of every length up to a few words of the widest step, against their
// 0 bits counted one bit at a time.
TEST(Histogram, CountsEveryRowLengthBitByBit)
{
    std::mt19937 random(5);
    for (int bytesPerRow = 1; bytesPerRow <= 100; ++bytesPerRow) {
        std::vector<std::uint8_t> bits(static_cast<std::size_t>(3) * bytesPerRow);
        for (std::uint8_t& byte : bits) byte = static_cast<std::uint8_t>(random());
        std::vector<std::uint32_t> expected(3, 0);
        for (std::size_t i = 0; i < bits.size(); ++i)
            for (int bit = 0; bit < 8; ++bit) expected[i / bytesPerRow] += (bits[i] >> bit) & 1 ? 0 : 1;
        EXPECT_EQ(CHistogram(bits.data(), 3, bytesPerRow).GetCounts(), expected) << bytesPerRow << " bytes a row";
    }
}

TEST(Histogram, SkewRegionBandsClassesAndPrecedence)
{
    struct Case {
        const char* what;
        std::vector<Band> bands;
        float scale;
        int result;
        SkewRegion region;
    };
    // 400 rows of 320 pixels; the skew region search visits rows 50 to 349 at scale 1.
    const std::vector<Case> cases = {
        {"10 dense rows: horizontal line", {{100, 10, 320}}, 1.0f, 1, {100, 109, 320, kSkewRegionHorizontalLine}},
        {"thin band below the page mean is ignored", {{0, 40, 320}, {100, 10, 30}}, 1.0f, 0, {}},
        {"23 rows: still a line", {{100, 23, 320}}, 1.0f, 1, {100, 122, 320, kSkewRegionHorizontalLine}},
        {"24 rows: text", {{100, 24, 320}}, 1.0f, 1, {100, 123, 320, kSkewRegionText}},
        {"124 rows: text", {{100, 124, 320}}, 1.0f, 1, {100, 223, 320, kSkewRegionText}},
        // 125 rows: an image, narrowed to its first densest window of W + 1 = 41 rows;
        // 41 x 320 / 125 = 104.
        {"125 rows: image, narrowed", {{100, 125, 320}}, 1.0f, 1, {100, 140, 104, kSkewRegionImage}},
        {"a text band beats an earlier, denser image and a later line",
         {{60, 141, 320}, {250, 30, 100}, {300, 10, 320}},
         1.0f,
         1,
         {250, 279, 100, kSkewRegionText}},
        {"among lines the first of the densest wins",
         {{100, 10, 200}, {150, 10, 300}, {200, 10, 300}},
         1.0f,
         1,
         {150, 159, 300, kSkewRegionHorizontalLine}},
        {"a band still open at the end of the visit is dropped", {{300, 100, 320}}, 1.0f, 0, {}},
        {"the top margin is not visited", {{20, 25, 320}}, 1.0f, 0, {}},
        {"scale 2 halves the distances: 12 rows are text", {{100, 12, 320}}, 2.0f, 1, {100, 111, 320, kSkewRegionText}},
        {"scale 0 counts as 1", {{100, 24, 320}}, 0.0f, 1, {100, 123, 320, kSkewRegionText}},
        {"blank page", {}, 1.0f, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rows page(400, 40);
        for (const Band& b : c.bands) page.Band(b.first, b.height, b.black);
        SkewRegion region{1, 2, 3, 4};
        const Status found = page.Histogram().FindSkewRegion(region, c.scale);
        EXPECT_EQ(found.ok(), c.result == 1);
        EXPECT_EQ(region, c.region);
        if (!found) {
            EXPECT_EQ(found.problem(), (Problem{kNoPeak, PromptIcon::Exclamation}));
        }
    }
}

TEST(Histogram, RowAtTheThresholdNeitherOpensNorClosesABand)
{
    // 29 full rows and one row of 5 give a mean of 23 and a threshold of 5.
    Rows page(400, 40);
    page.Band(100, 30, 320);
    page.SetCount(115, 5);
    page.SetCount(200, 5);
    SkewRegion region;
    ASSERT_TRUE(page.Histogram().FindSkewRegion(region, 1.0f).ok());
    EXPECT_EQ(region, (SkewRegion{100, 129, (29 * 320 + 5) / 30, kSkewRegionText}));

    // One black pixel less and the row closes the band: two lines of 15 and 14 rows.
    page.SetCount(115, 4);
    page.SetCount(200, 6);  // keeps the mean at 23
    ASSERT_EQ(page.Histogram().GetMean(), 23);
    ASSERT_TRUE(page.Histogram().FindSkewRegion(region, 1.0f).ok());
    EXPECT_EQ(region, (SkewRegion{100, 114, 320, kSkewRegionHorizontalLine}));
}

TEST(Histogram, SpreadFactorOfOneTwoAndThreeLines)
{
    struct Case {
        const char* what;
        std::vector<Band> bands;
        double factor;
        int height;
    };
    // The spread factor visits rows 200 to 799 of 1000 at scale 1.
    const std::vector<Case> cases = {
        {"no line", {}, 0.0, 0},
        {"one line", {{300, 30, 320}}, 0.0, 30},
        {"two lines: distance over mean height", {{300, 30, 320}, {360, 30, 320}}, 31.0 / 30.0, 30},
        {"three lines: mean distance",
         {{300, 30, 320}, {360, 30, 320}, {450, 36, 320}},
         ((31 + 61) / 2) / 32.0,
         96 / 3},
        {"lines in the margins do not count", {{100, 30, 320}, {300, 30, 320}, {850, 30, 320}}, 0.0, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rows page(1000, 40);
        for (const Band& b : c.bands) page.Band(b.first, b.height, b.black);
        int height = -1;
        const double factor = page.Histogram().GetSpreadFactor(height, 1.0f);
        EXPECT_EQ(height, c.height);
        EXPECT_NEAR(factor, std::trunc(c.factor * 1e6) / 1e6, 1e-12);
    }

    Rows page(1000, 40);
    page.Band(300, 30, 320);
    page.Band(360, 30, 320);
    int height = 0;
    EXPECT_EQ(page.Histogram().GetSpreadFactor(height, 1.0f), 1.033333);  // 1.0333333.. truncated
    EXPECT_EQ(page.Histogram().GetSpreadFactor(height, 0.0f), 1.033333);  // scale 0 counts as 1
}

namespace {

// Text lines of random "characters" that descend `shear` rows over the row width: pixel x
// lies floor((x / 8) * shear / bytesPerRow) rows below the line's start.
Rows ShearedTextLines(int shear, int bytesPerRow, int rows, int firstLine = 200)
{
    Rows page(rows, bytesPerRow);
    std::mt19937 random(12345);
    const int width = 8 * bytesPerRow;
    auto setBlack = [&](int x, int y) {
        if (y >= 0 && y < rows)
            page.bits[static_cast<std::size_t>(y) * bytesPerRow + x / 8] &=
                static_cast<std::uint8_t>(~(0x80 >> (x % 8)));
    };
    for (int base = firstLine; base + 150 < rows; base += 140) {
        int x = 40;
        while (x < width - 60) {
            const int glyphWidth = 10 + static_cast<int>(random() % 16);
            const int top = (random() % 4 == 0) ? 0 : 12;  // ascenders now and then
            for (int gx = x; gx < x + glyphWidth; ++gx) {
                const int offset = static_cast<int>(std::floor(static_cast<double>(gx / 8) * shear / bytesPerRow));
                for (int gy = top; gy < 40; ++gy)
                    if ((gx + gy) % 3 != 0) setBlack(gx, base + gy + offset);
            }
            x += glyphWidth + 4 + static_cast<int>(random() % 8);
            if (random() % 7 == 0) x += 20;  // word gap
        }
    }
    return page;
}

}  // namespace

TEST(Histogram, PageSkewPassesOverPicturesAndBarsToTheTextLines)
{
    struct Case {
        const char* what;
        int blackPercent;  // of the band above the text, which is denser than the text lines
    };
    const Case cases[] = {{"halftone picture", 60}, {"solid bar", 100}};
    constexpr int shear = 37;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rows page = ShearedTextLines(shear, 312, 1200, 500);
        std::mt19937 random(99);
        for (int y = 80; y < 150; ++y)
            for (int x = 0; x < 8 * page.bytesPerRow; ++x)
                if (static_cast<int>(random() % 100) < c.blackPercent)
                    page.bits[static_cast<std::size_t>(y) * page.bytesPerRow + x / 8] &=
                        static_cast<std::uint8_t>(~(0x80 >> (x % 8)));
        const CHistogram histogram = page.Histogram();

        // The densest band is the picture or the bar.
        SkewRegion first;
        ASSERT_TRUE(histogram.FindSkewRegion(first, 1.0f).ok());
        EXPECT_EQ(first.firstRow, 80);

        SkewRegion region;
        TextSkewResult found;
        const CTextSkew text(page.bits.data(), page.rows(), page.bytesPerRow);
        ASSERT_TRUE(histogram.FindPageSkew(text, 1.0f, region, found).ok());
        EXPECT_EQ(found.verdict, TextSkewVerdict::kText);
        EXPECT_LE(std::abs(found.shear - shear), 3) << "estimate " << found.shear;
        EXPECT_GT(region.lastRow, 500);
        EXPECT_EQ(region.type, kSkewRegionText);
    }
}

TEST(Histogram, PageSkewWithoutTextLines)
{
    // Nothing but a bar: no skew is found; the region is the single band's, the bar.
    Rows bar(400, 40);
    bar.Band(100, 30, 320);
    SkewRegion region;
    TextSkewResult skew;
    ASSERT_TRUE(
        bar.Histogram().FindPageSkew(CTextSkew(bar.bits.data(), bar.rows(), bar.bytesPerRow), 1.0f, region, skew).ok());
    EXPECT_NE(skew.verdict, TextSkewVerdict::kText);
    EXPECT_EQ(skew.shear, 0);
    EXPECT_EQ(region, (SkewRegion{100, 129, 320, kSkewRegionText}));

    // No band at all: the message of the single-band search, a zeroed region.
    Rows blank(400, 40);
    EXPECT_EQ(blank.Histogram()
                  .FindPageSkew(CTextSkew(blank.bits.data(), blank.rows(), blank.bytesPerRow), 1.0f, region, skew)
                  .problem(),
              (Problem{kNoPeak, PromptIcon::Exclamation}));
    EXPECT_EQ(skew.verdict, TextSkewVerdict::kNoShear);
    EXPECT_EQ(skew.shear, 0);
    EXPECT_EQ(region, SkewRegion{});
}

TEST(Histogram, BlankAndTinyBitmapsEstimateNoSkew)
{
    Rows blank(300, 40);
    const TextSkewResult paper = CTextSkew(blank.bits.data(), blank.rows(), blank.bytesPerRow).Measure(0, 299, 1.0f);
    EXPECT_EQ(paper.verdict, TextSkewVerdict::kNoShear);
    EXPECT_EQ(paper.shear, 0);

    const CHistogram none(nullptr, 0, 0);
    EXPECT_EQ(CTextSkew(nullptr, 0, 0).Measure(0, 10, 1.0f).verdict, TextSkewVerdict::kNoShear);
    int height = 7;
    EXPECT_EQ(none.GetSpreadFactor(height, 1.0f), 0.0);
    EXPECT_EQ(height, 0);

    // One black pixel on a bitmap one byte wide, narrower than a strip and the search's
    // steps: no lines, and every shear read stays on the bitmap.
    Rows dot(60, 1);
    dot.SetCount(30, 1);
    const TextSkewResult speck = CTextSkew(dot.bits.data(), dot.rows(), dot.bytesPerRow).Measure(0, 59, 1.0f);
    EXPECT_NE(speck.verdict, TextSkewVerdict::kText);
    EXPECT_EQ(speck.shear, 0);
}

TEST(Histogram, DegreesAndRadians)
{
    EXPECT_NEAR(ShearToDegrees(312, 2496), std::atan(0.125) * 90 / 1.5708, 1e-12);
    EXPECT_LT(ShearToDegrees(-20, 2496), 0.0);
    EXPECT_EQ(ShearToDegrees(5, 0), 0.0);
    EXPECT_NEAR(DegreesToRadians(ShearToDegrees(100, 2496)), std::atan(100.0 / 2496), 1e-12);
    EXPECT_EQ(TruncateTo3Decimals(1.23456), 1.234);
    EXPECT_EQ(TruncateTo3Decimals(-1.23456), -1.234);
}

TEST(TextSkew, MeasuresTheLinesOfTheRowsWhereverTheShearTakesThem)
{
    struct Case {
        int shear;
        int firstRow, lastRow;  // the rows measured
        int bytesPerRow = 312;
    };
    // Lines 40 rows high every 140 rows from row 200; the narrow bands hold two lines that
    // leave them by up to the shear. Rows of 157 bytes end in a strip of five.
    const Case cases[] = {{37, 150, 850},      {-23, 150, 850}, {0, 150, 850},   {64, 150, 850},
                          {-101, 150, 850},    {5, 150, 850},   {-5, 150, 850},  {101, 200, 400},
                          {-90, 280, 560},     {250, 150, 850}, {-43, 150, 850, 157}, {60, 0, 999, 157}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shear);
        const Rows page = ShearedTextLines(c.shear, c.bytesPerRow, 1000);
        const CTextSkew text(page.bits.data(), page.rows(), page.bytesPerRow);
        const TextSkewResult found = text.Measure(c.firstRow, c.lastRow, 1.0f);
        EXPECT_EQ(found.verdict, TextSkewVerdict::kText);
        EXPECT_LE(std::abs(found.shear - c.shear), 2) << "estimate " << found.shear;
        EXPECT_GE(found.lines, 2);
    }
}

TEST(Histogram, EstimateSkewAndShearScoreOfABandOfRows)
{
    // Lines drawn at a known shear: the estimate finds it, and the score peaks there.
    for (const int shear : {37, -64, 0}) {
        SCOPED_TRACE(shear);
        const Rows page = ShearedTextLines(shear, 312, 1000);
        const CHistogram histogram(page.bits.data(), page.rows(), page.bytesPerRow);
        EXPECT_LE(std::abs(histogram.EstimateSkew(page.bits.data(), 150, 850) - shear), 2);
        const std::int32_t atShear = histogram.ShearScore(page.bits.data(), shear, 150, 850);
        EXPECT_GT(atShear, histogram.ShearScore(page.bits.data(), shear + 40, 150, 850));
        EXPECT_GT(atShear, histogram.ShearScore(page.bits.data(), shear - 40, 150, 850));
    }
    // Paper, and rows outside the bitmap, hold no lines.
    const Rows paper(400, 64);
    const CHistogram blank(paper.bits.data(), paper.rows(), paper.bytesPerRow);
    EXPECT_EQ(blank.EstimateSkew(paper.bits.data(), 0, 399), 0);
    EXPECT_EQ(blank.ShearScore(paper.bits.data(), 10, 0, 399), 0);
    EXPECT_EQ(blank.EstimateSkew(paper.bits.data(), 500, 900), 0);
}

// A band drawn over rows 1..4 of a bitmap three bytes wide (bytes as ink: 00 eight black
// pixels, 0F four, FF none), with eight solid rows below it that raise the page mean to 16,
// so a sheared line counts only with more than 4 black pixels:
//   row 1: 00 FF FF   row 2: FF 00 FF   row 3: FF FF 00   row 4: 0F 0F FF
// Scores worked by hand: shears -1, 0 and 1 sum the squared row counts (4 x 8^2 = 256). At
// shear 3 byte j lies j rows below the line's start: the line from row 1 meets 8 + 8 + 8
// (576), those from rows 3 and 4 only 4 (left out). At shear -3 byte j lies j rows above:
// lines from rows 1, 3, 5 meet 8, 8, 4 + 8 (64 + 64 + 144), the one from row 4 only 4. At
// shear 2 bytes 0 and 1 lie on the start row, byte 2 one below: lines from rows 1, 2 and 4
// meet 8, 16 and 8 (64 + 256 + 64). A band of row 3 alone still meets the line from row 1
// (64); rows asked for outside the bitmap are clipped.
TEST(Histogram, ShearScoreOfADrawnBandIsTheSharpnessOfItsShearedLines)
{
    constexpr int kBytes = 3;
    Rows page(14, kBytes);
    const std::uint8_t band[4][kBytes] = {
        {0x00, 0xFF, 0xFF}, {0xFF, 0x00, 0xFF}, {0xFF, 0xFF, 0x00}, {0x0F, 0x0F, 0xFF}};
    for (int r = 0; r < 4; ++r) std::copy(band[r], band[r] + kBytes, page.bits.begin() + (r + 1) * kBytes);
    page.Band(6, 8, 8 * kBytes);
    const CHistogram histogram = page.Histogram();
    ASSERT_EQ(histogram.GetMean(), 16);

    struct Case {
        int shear, first, last;
        std::int32_t score;
    };
    for (const Case& c :
         {Case{0, 1, 4, 256}, Case{1, 1, 4, 256}, Case{-1, 1, 4, 256}, Case{3, 1, 4, 576}, Case{-3, 1, 4, 272},
          Case{2, 1, 4, 384}, Case{0, -5, 4, 256}, Case{3, 3, 3, 64}, Case{0, 20, 30, 0}}) {
        SCOPED_TRACE(testing::Message() << "shear " << c.shear << ", rows " << c.first << ".." << c.last);
        EXPECT_EQ(histogram.ShearScore(page.bits.data(), c.shear, c.first, c.last), c.score);
    }
}

TEST(TextSkew, PicturesRulesSingleLinesAndPaperGiveNoSkew)
{
    constexpr int bytesPerRow = 160;
    auto measure = [](const Rows& page, int first, int last) {
        return CTextSkew(page.bits.data(), page.rows(), page.bytesPerRow).Measure(first, last, 1.0f).verdict;
    };
    auto blacken = [](Rows& page, int x, int y) {
        page.bits[static_cast<std::size_t>(y) * page.bytesPerRow + x / 8] &=
            static_cast<std::uint8_t>(~(0x80 >> (x % 8)));
    };

    // A halftone: dots at random, a third of the pixels.
    Rows picture(600, bytesPerRow);
    std::mt19937 random(7);
    for (int y = 100; y < 500; ++y)
        for (int x = 0; x < 8 * bytesPerRow; ++x)
            if (random() % 3 == 0) blacken(picture, x, y);
    EXPECT_EQ(measure(picture, 50, 549), TextSkewVerdict::kPicture);

    // A rule 4 rows thick across the page, alone or with one line of text below it.
    Rows rule(600, bytesPerRow);
    rule.Band(300, 4, 8 * bytesPerRow);
    EXPECT_EQ(measure(rule, 250, 350), TextSkewVerdict::kRule);
    Rows line = ShearedTextLines(20, bytesPerRow, 450, 250);  // one line, from row 250
    line.Band(200, 4, 8 * bytesPerRow);
    EXPECT_EQ(measure(line, 150, 440), TextSkewVerdict::kRule);

    Rows paper(600, bytesPerRow);
    EXPECT_EQ(measure(paper, 0, 599), TextSkewVerdict::kNoShear);
    EXPECT_EQ(measure(paper, 700, 900), TextSkewVerdict::kNoShear);  // rows outside the page
}

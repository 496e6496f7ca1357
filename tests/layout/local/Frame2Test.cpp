// The frame2 build, called with explicit rules: a table of cases for each mark whose rules
// differ.
#include "layout/local/Frame2.h"
#include "layout/local/LocalAnalysis.h"
#include "layout/model/Layout.h"
#include "layout/stored/LayoutRules.h"
#include "tests/layout/AnalysisFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace AnalysisFixtures;

struct Frame2Case {
    const char* name;
    std::vector<Piece> frames;
    std::vector<Rect> lines;
    std::vector<Rect> areas;
    std::vector<int> types;
};

class Frame2 : public ::testing::TestWithParam<Frame2Case> {};

TEST_P(Frame2, FirstPassJoinsByTheGapsOfTheLines)
{
    CLayout layout;
    for (const Piece& p : GetParam().frames) Add(layout, kLevelFrame1, p.rect, p.type);
    for (const Rect& r : GetParam().lines) Add(layout, kLevelLines, r);
    ::BuildFrame2(layout, NewestRules().frame2);
    EXPECT_EQ(Rects(layout, kLevelFrame2), GetParam().areas);
    std::vector<int> types;
    for (int i = 0; i < layout.GetBlockCount(kLevelFrame2); ++i) {
        types.push_back(layout.GetBlock(kLevelFrame2, i)->GetType());
        EXPECT_EQ(layout.GetBlock(kLevelFrame2, i)->GetLabelList(), QStringList{"undefined"});
    }
    EXPECT_EQ(types, GetParam().types);
    EXPECT_TRUE(LevelIsComplete(layout, kLevelFrame2));
}

namespace {

// Two frame1 areas 17 + shift apart whose lines have mean gaps 8 and 12 and deviations
// 2 and 3: the largest gap admitted is 10 + 2 + 5 = 17. Their lines are 9 and 5 high, so
// both have a line pitch of about 17 (rows 15 and 19 apart, and 14 and 20).
Frame2Case WithLineStatistics(const char* name, int shift, std::vector<Rect> areas)
{
    const int s = shift;
    std::vector<int> types(areas.size(), kBlockText);
    return Frame2Case{name,
                      {{{0, 0, 100, 43}}, {{0, 60 + s, 100, 99 + s}}},
                      {{0, 0, 100, 9},
                       {0, 15, 100, 24},
                       {0, 34, 100, 43},
                       {0, 60 + s, 100, 65 + s},
                       {0, 74 + s, 100, 79 + s},
                       {0, 94 + s, 100, 99 + s}},
                      std::move(areas),
                      std::move(types)};
}

// Text of another line pitch below, within the gap the statistics admit: lines 5 high with
// gaps of 8 (pitch 13) over lines 5 high with gaps of 12 (pitch 17), as small type over
// larger; a reader keeps them apart.
Frame2Case OtherLinePitch()
{
    return Frame2Case{"OtherLinePitchStaysApart",
                      {{{0, 0, 100, 31}}, {{0, 48, 100, 87}}},
                      {{0, 0, 100, 5}, {0, 11, 100, 16}, {0, 26, 100, 31}, {0, 48, 100, 53}, {0, 62, 100, 67},
                       {0, 82, 100, 87}},
                      {{0, 0, 100, 31}, {0, 48, 100, 87}},
                      {kBlockText, kBlockText}};
}

// A heading line 12 high, 5 over three lines 6 high: within the gap, of another size.
Frame2Case HeadingOverText()
{
    return Frame2Case{"HeadingOverItsTextStaysApart",
                      {{{20, 0, 80, 12}}, {{0, 17, 100, 41}}},
                      {{20, 0, 80, 12}, {0, 17, 100, 23}, {0, 26, 100, 32}, {0, 35, 100, 41}},
                      {{20, 0, 80, 12}, {0, 17, 100, 41}},
                      {kBlockText, kBlockText}};
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(
    Cases, Frame2,
    ::testing::Values(
        Frame2Case{"GapOfFiveWithoutLines",
                   {{{100, 0, 200, 10}}, {{100, 15, 200, 25}}},
                   {},
                   {{100, 0, 200, 25}},
                   {kBlockText}},
        Frame2Case{"GapOfSixWithoutLines",
                   {{{100, 0, 200, 10}}, {{100, 16, 200, 25}}},
                   {},
                   {{100, 0, 200, 10}, {100, 16, 200, 25}},
                   {kBlockText, kBlockText}},
        WithLineStatistics("GapOf17WithLines", 0, {{0, 0, 100, 99}}),
        WithLineStatistics("GapOf18WithLines", 1, {{0, 0, 100, 43}, {0, 61, 100, 100}}),
        OtherLinePitch(), HeadingOverText(),
        Frame2Case{"SlightlyIndentedFirstLineGoesOn",
                   {{{0, 0, 100, 15}}, {{0, 18, 100, 33}}},
                   {{0, 0, 100, 6}, {0, 9, 100, 15}, {2, 18, 100, 24}, {0, 27, 100, 33}},
                   {{0, 0, 100, 33}},
                   {kBlockText}},
        // "- 13 -": three single rows on one line, the dashes 12 and 18 units from the number
        // 6 high (within three line heights): one area. 19 units apart they stay two.
        Frame2Case{"PiecesOfOneLineJoin",
                   {{{100, 3, 110, 4}, kBlockGraphic}, {{122, 0, 130, 6}}, {{148, 3, 158, 4}, kBlockGraphic}},
                   {{100, 3, 110, 4}, {122, 0, 130, 6}, {148, 3, 158, 4}},
                   {{100, 0, 158, 6}},
                   {kBlockMixed}},
        // A picture is a single row of its own, but a title beside it is no other piece of
        // its line.
        Frame2Case{"PictureAndTitleBesideItStayApart",
                   {{{0, 0, 100, 80}, kBlockImage}, {{110, 30, 190, 40}}},
                   {{0, 0, 100, 80}, {110, 30, 190, 40}},
                   {{0, 0, 100, 80}, {110, 30, 190, 40}},
                   {kBlockImage, kBlockText}},
        Frame2Case{"PiecesFurtherApartStayApart",
                   {{{100, 0, 110, 6}}, {{129, 0, 137, 6}}},
                   {{100, 0, 110, 6}, {129, 0, 137, 6}},
                   {{100, 0, 110, 6}, {129, 0, 137, 6}},
                   {kBlockText, kBlockText}},
        // A rule the classifier took for a graphic, between text and a footnote: it neither
        // joins nor takes in.
        Frame2Case{"ThinRuleOfAnyTypeStaysAlone",
                   {{{100, 0, 200, 10}}, {{100, 12, 140, 13}, kBlockGraphic}, {{100, 15, 200, 25}}},
                   {},
                   {{100, 0, 200, 10}, {100, 12, 140, 13}, {100, 15, 200, 25}},
                   {kBlockText, kBlockGraphic, kBlockText}},
        Frame2Case{
            "LeftEdgesSixApart", {{{100, 0, 200, 10}}, {{106, 12, 207, 20}}}, {}, {{100, 0, 207, 20}}, {kBlockText}},
        Frame2Case{
            "RightEdgesSixApart", {{{100, 0, 200, 10}}, {{93, 12, 194, 20}}}, {}, {{93, 0, 200, 20}}, {kBlockText}},
        Frame2Case{"EdgesSevenApart",
                   {{{100, 0, 200, 10}}, {{107, 12, 207, 20}}},
                   {},
                   {{100, 0, 200, 10}, {107, 12, 207, 20}},
                   {kBlockText, kBlockText}},
        Frame2Case{"StartingAboveTheBottomNeverJoins",
                   {{{100, 20, 200, 30}}, {{100, 5, 200, 15}}},
                   {},
                   {{100, 20, 200, 30}, {100, 5, 200, 15}},
                   {kBlockText, kBlockText}},
        Frame2Case{"HorizontalLineAreaStaysAlone",
                   {{{100, 0, 200, 10}, kBlockHorizontalLine}, {{100, 12, 200, 20}}},
                   {},
                   {{100, 0, 200, 10}, {100, 12, 200, 20}},
                   {kBlockHorizontalLine, kBlockText}},
        Frame2Case{"HorizontalLineAreaIsNotTakenIn",
                   {{{100, 0, 200, 10}}, {{100, 12, 200, 14}, kBlockHorizontalLine}},
                   {},
                   {{100, 0, 200, 10}, {100, 12, 200, 14}},
                   {kBlockText, kBlockHorizontalLine}},
        Frame2Case{"TwoOtherTypesMakeMixed",
                   {{{100, 0, 200, 10}}, {{100, 12, 200, 20}, kBlockImage}},
                   {},
                   {{100, 0, 200, 20}},
                   {kBlockMixed}}),
    [](const auto& info) { return info.param.name; });

// Paragraphs of one text block at its own line gap are one area; a rule still parts the
// text from the footnotes under it, which are one area however many notes they hold.
// Layouts cut under the earlier mark keep each indented first line apart.
TEST(Frame2, ParagraphsOfOneTextBlockAreOneArea)
{
    // Lines 6 high, 3 apart; the second paragraph's first line indented by 3, half a line's
    // height. Under them a rule, and two notes in lines 4 high, 2 apart, each indented.
    const std::vector<Rect> text = {{0, 0, 100, 15}, {0, 18, 100, 33}};
    const Rect rule(0, 37, 40, 38);
    const std::vector<Rect> notes = {{0, 41, 100, 51}, {0, 53, 100, 63}};
    const std::vector<Rect> lines = {{0, 0, 100, 6},   {0, 9, 100, 15},  {3, 18, 100, 24}, {0, 27, 100, 33},
                                     {3, 41, 100, 45}, {0, 47, 100, 51}, {3, 53, 100, 57}, {0, 59, 100, 63}};
    struct Case {
        int cuts;
        std::vector<Rect> areas;
    };
    for (const Case& c : {Case{kCutsTextBlocks, {{0, 0, 100, 33}, rule, {0, 41, 100, 63}}},
                          Case{kCutsJoiningTouchingRows, {text[0], text[1], rule, notes[0], notes[1]}}}) {
        SCOPED_TRACE(c.cuts);
        CLayout layout;
        layout.SetRegionCuts(c.cuts);
        for (const Rect& r : text) Add(layout, kLevelFrame1, r);
        Add(layout, kLevelFrame1, rule, kBlockHorizontalLine);
        for (const Rect& r : notes) Add(layout, kLevelFrame1, r);
        for (const Rect& r : lines) Add(layout, kLevelLines, r);
        ::BuildFrame2(layout, StoredRules::ForMark(c.cuts).frame2);
        EXPECT_EQ(Rects(layout, kLevelFrame2), c.areas);
        EXPECT_TRUE(LevelIsComplete(layout, kLevelFrame2));
    }
}

// Rows of the page's type 10 high at a pitch of 11, the first four set touching in pairs by
// the page's reduction (rows 20 high, 22 apart) over three rows apart: the same text, which
// the earlier mark parted by its pitches, 22 and 11.
TEST(Frame2, RowsSetTouchingCountAsTheRowsTheyHoldInTheLinePitch)
{
    const Rect touching(0, 0, 100, 54), apart(0, 57, 100, 89);
    const std::vector<Rect> lines = {{0, 0, 100, 20},  {0, 22, 100, 42}, {0, 44, 100, 54},
                                     {0, 57, 100, 67}, {0, 68, 100, 78}, {0, 79, 100, 89}};
    for (const int cuts : {kCutsPitchPerRow, kCutsTextBlocks}) {
        SCOPED_TRACE(cuts);
        CLayout layout;
        layout.SetRegionCuts(cuts);
        Add(layout, kLevelFrame1, touching);
        Add(layout, kLevelFrame1, apart);
        for (const Rect& r : lines) Add(layout, kLevelLines, r);
        ::BuildFrame2(layout, StoredRules::ForMark(cuts).frame2);
        const std::vector<Rect> areas =
            cuts == kCutsPitchPerRow ? std::vector<Rect>{{0, 0, 100, 89}} : std::vector<Rect>{touching, apart};
        EXPECT_EQ(Rects(layout, kLevelFrame2), areas);
    }
}

// Rows of the page's type 7 high at a pitch of 8: five over a row, then, 4 units under it,
// three rows the page's reduction set touching (a row 23 high), and one more row (pitch 11,
// then 8 for each row held). One odd pitch among four parts no text block; the
// earlier mark, counting the touching rows' pitch once, took 11 for the lower area's pitch.
// A page number's figures whose top stroke the reduction parted from their foot, touching it,
// are one line with it and the dashes beside it; two lines of type touching, together higher
// than a row of the page's type, stay apart.
TEST(Frame2, AnOddPitchOrAFiguresTopPartsNoText)
{
    const Rect upper(0, 0, 100, 39), lower(0, 40, 100, 82);
    const Rect figuresTop(96, 148, 104, 150), figuresAndDashes(69, 150, 131, 154);
    const Rect shortLine(96, 170, 104, 179), lineUnder(69, 179, 131, 188);
    struct Case {
        int cuts;
        std::vector<Rect> areas;
    };
    for (const Case& c : {Case{kCutsPitchOverRowsHeld, {{0, 0, 100, 82}, {69, 148, 131, 154}, shortLine, lineUnder}},
                          Case{kCutsRowsOfTypeInStrips,
                               {upper, lower, figuresTop, figuresAndDashes, shortLine, lineUnder}}}) {
        SCOPED_TRACE(c.cuts);
        CLayout layout;
        layout.SetRegionCuts(c.cuts);
        for (const Rect& r : {upper, lower, figuresTop, figuresAndDashes, shortLine, lineUnder})
            Add(layout, kLevelFrame1, r);
        for (int top = 0; top <= 32; top += 8) Add(layout, kLevelLines, Rect(0, top, 100, top + 7));
        for (const Rect& r : {Rect(0, 40, 100, 47), Rect(0, 51, 100, 74), Rect(0, 75, 100, 82), figuresTop,
                              figuresAndDashes, shortLine, lineUnder})
            Add(layout, kLevelLines, r);
        ::BuildFrame2(layout, StoredRules::ForMark(c.cuts).frame2);
        EXPECT_EQ(Rects(layout, kLevelFrame2), c.areas);
        EXPECT_TRUE(LevelIsComplete(layout, kLevelFrame2));
    }
}

// "— 33 —": figures 6 high, the top stroke of one a row of its own that touches the rest, between
// two dashes 1 high and 8 long, each 19 units away: more than three times the figures'
// height, but within three dash lengths, which is the type's size. One area; a mark 4 long
// as far away is no such dash. Layouts cut under the earlier mark keep the three areas.
TEST(Frame2, SpacedDashesJoinTheFiguresBetweenThem)
{
    struct Case {
        const char* name;
        int dashLength;
        int cuts;
        std::vector<Rect> areas;
    };
    const std::vector<Case> cases{
        {"dashes", 8, kCutsKeepingRules, {{100, 0, 162, 6}}},
        {"short marks", 4, kCutsKeepingRules, {{104, 3, 108, 4}, {127, 0, 135, 6}, {154, 3, 158, 4}}},
        {"earlier cuts", 8, kCutsBesideInsets, {{100, 3, 108, 4}, {127, 0, 135, 6}, {154, 3, 162, 4}}},
    };
    for (const Case& c : cases) {
        CLayout layout;
        layout.SetRegionCuts(c.cuts);
        const Rect left(108 - c.dashLength, 3, 108, 4);
        const Rect right(154, 3, 154 + c.dashLength, 4);
        Add(layout, kLevelFrame1, left, kBlockGraphic);
        Add(layout, kLevelFrame1, Rect(127, 0, 135, 6));
        Add(layout, kLevelFrame1, right, kBlockGraphic);
        for (const Rect& r : {left, Rect(127, 0, 135, 2), Rect(127, 2, 135, 6), right}) Add(layout, kLevelLines, r);
        ::BuildFrame2(layout, StoredRules::ForMark(c.cuts).frame2);
        EXPECT_EQ(Rects(layout, kLevelFrame2), c.areas) << c.name;
        EXPECT_TRUE(LevelIsComplete(layout, kLevelFrame2)) << c.name;
    }
}

// Four lines 10 high that touch, taken for one row as the pieces of a figure are, beside a
// line 8 high, 20 units away: an area five times as high as the page's lines (8) is no piece
// of a line of text, and the two stay apart.
TEST(Frame2, AnAreaOfTouchingLinesIsNoPieceOfTheLineBesideIt)
{
    CLayout layout;
    const Rect block(0, 0, 60, 40);
    const Rect line(80, 10, 120, 18);
    Add(layout, kLevelFrame1, block);
    Add(layout, kLevelFrame1, line);
    for (int top = 0; top < 40; top += 10) Add(layout, kLevelLines, Rect(0, top, 60, top + 10));
    Add(layout, kLevelLines, line);
    for (int top = 200; top < 300; top += 12) Add(layout, kLevelLines, Rect(0, top, 60, top + 8));
    ::BuildFrame2(layout, NewestRules().frame2);
    EXPECT_EQ(Rects(layout, kLevelFrame2), (std::vector<Rect>{block, line}));
}

// Three lines 9 high, 3 apart, and under them, within the gap their statistics admit (8), a
// single line 5 high: smaller type. Away from their left edge (a signature mark, its right
// edge within 6 of theirs) it stays apart; at their left edge it is their last line and joins
// them, as it joined both under the earlier mark.
TEST(Frame2, ALineOfSmallerTypeUnderTheTextStaysApartUnlessItStartsAtItsLeftEdge)
{
    struct Case {
        const char* name;
        Rect line;
        int cuts;
        std::vector<Rect> areas;
    };
    const Rect text(0, 0, 100, 33);
    const std::vector<Case> cases{
        {"signature mark", Rect(60, 41, 96, 46), kCutsKeepingRules, {text, Rect(60, 41, 96, 46)}},
        {"last line", Rect(0, 41, 36, 46), kCutsKeepingRules, {Rect(0, 0, 100, 46)}},
        {"earlier cuts", Rect(60, 41, 96, 46), kCutsBesideInsets, {Rect(0, 0, 100, 46)}},
    };
    for (const Case& c : cases) {
        CLayout layout;
        layout.SetRegionCuts(c.cuts);
        Add(layout, kLevelFrame1, text);
        Add(layout, kLevelFrame1, c.line);
        for (const Rect& r : {Rect(0, 0, 100, 9), Rect(0, 12, 100, 21), Rect(0, 24, 100, 33), c.line})
            Add(layout, kLevelLines, r);
        ::BuildFrame2(layout, StoredRules::ForMark(c.cuts).frame2);
        EXPECT_EQ(Rects(layout, kLevelFrame2), c.areas) << c.name;
    }

    // As close as sets of lines join frame1 areas (5 under them), indented and shorter, off centre.
    for (const int cuts : {kCutsKeepingRules, kCutsBesideInsets}) {
        CLayout layout;
        layout.SetRegionCuts(cuts);
        const Rect mark(60, 38, 90, 43);
        Add(layout, kLevelSetsOfLines, text, kBlockText, 3);
        Add(layout, kLevelSetsOfLines, mark, kBlockText, 1);
        for (const Rect& r : {Rect(0, 0, 100, 9), Rect(0, 12, 100, 21), Rect(0, 24, 100, 33), mark})
            Add(layout, kLevelLines, r);
        ::BuildFrame1(layout, StoredRules::ForMark(cuts).frame1);
        const std::vector<Rect> expected =
            cuts == kCutsKeepingRules ? std::vector<Rect>{text, mark} : std::vector<Rect>{Rect(0, 0, 100, 43)};
        EXPECT_EQ(Rects(layout, kLevelFrame1), expected) << cuts;
    }
}

// Text of lines 6 high, 3 apart (pitch 9), and under it, 3 apart, a single row as the lines
// build leaves two or three of its lines that the page's reduction set touching: as wide as
// the text and as high as two of its rows or more (15 = 9 + 6). It goes on with the text, in
// either order. A row as high short of the text's right edge is a heading, and one higher than
// four of the text's rows (33 = 3 * 9 + 6) the rows of a table: both stay apart, and so does
// every such row under the earlier mark.
TEST(Frame2, RowsOfTheTextSetTouchingAreNoHeading)
{
    struct Case {
        const char* name;
        Rect row;
        int cuts;
        bool joins;
    };
    const Rect text(0, 0, 100, 24);
    const std::vector<Case> cases{
        {"two rows touching", Rect(0, 27, 100, 42), kCutsJoiningTouchingRows, true},
        {"four rows touching", Rect(2, 27, 96, 60), kCutsJoiningTouchingRows, true},
        {"heading at the left edge", Rect(0, 27, 60, 42), kCutsJoiningTouchingRows, false},
        {"table's rows", Rect(0, 27, 100, 61), kCutsJoiningTouchingRows, false},
        {"earlier cuts", Rect(0, 27, 100, 42), kCutsOpenGutters, false},
    };
    for (const Case& c : cases) {
        for (const bool rowFirst : {false, true}) {
            CLayout layout;
            layout.SetRegionCuts(c.cuts);
            // The row over the text keeps the gap of 3: the text moves under it.
            const int shift = rowFirst ? c.row.bottom - c.row.top + 3 : 0;
            const Rect t(text.left, text.top + shift, text.right, text.bottom + shift);
            const Rect r = rowFirst ? Rect(c.row.left, 0, c.row.right, c.row.bottom - c.row.top) : c.row;
            Add(layout, kLevelFrame1, rowFirst ? r : t);
            Add(layout, kLevelFrame1, rowFirst ? t : r);
            for (int top = t.top; top < t.bottom; top += 9) Add(layout, kLevelLines, Rect(0, top, 100, top + 6));
            Add(layout, kLevelLines, r);
            ::BuildFrame2(layout, StoredRules::ForMark(c.cuts).frame2);
            const std::vector<Rect> expected = c.joins
                                                   ? std::vector<Rect>{Rect(0, 0, 100, std::max(t.bottom, r.bottom))}
                                                   : std::vector<Rect>{rowFirst ? r : t, rowFirst ? t : r};
            EXPECT_EQ(Rects(layout, kLevelFrame2), expected) << c.name << (rowFirst ? ", row first" : "");
        }
    }
}

// The page's type 8 high (most of its lines, some far below), a text block of rows at a pitch
// of 9, and a single row 1 under or over it as the lines build leaves rows the page's reduction
// set touching: two rows 16 high, less than the text's pitch and row height (17) that the
// earlier mark asked for, or five rows 40 high over the text's single last line. Each goes on
// with the text under the newest mark and stays apart under the mark before. A row as high
// short of the text's right edge (a heading), one higher than eight of the page's rows, a
// row twice as high as text of larger type, and a picture as wide as the text stay apart
// under both.
TEST(Frame2, RowsOfThePageTypeSetTouchingGoOnWithTheirText)
{
    struct Case {
        const char* name;
        int textRows;
        int textRowHeight;
        Rect row;
        bool joins;
        int rowType = kBlockText;
    };
    const std::vector<Case> cases{
        {"two rows touching", 3, 8, Rect(0, 0, 100, 16), true},
        {"over the last line", 1, 8, Rect(0, 0, 100, 40), true},
        {"heading short of the right edge", 3, 8, Rect(0, 0, 70, 16), false},
        {"higher than eight rows", 3, 8, Rect(0, 0, 100, 72), false},
        {"larger type", 3, 14, Rect(0, 0, 100, 28), false},
        {"picture", 3, 8, Rect(0, 0, 100, 16), false, kBlockImage},
    };
    for (const Case& c : cases) {
        for (const bool rowFirst : {true, false}) {
            if (c.textRows == 1 && !rowFirst) continue;
            for (const int cuts : {kCutsRowsOfPageTypeTouching, kCutsCaptionsBesidePictures}) {
                CLayout layout;
                const int pitch = c.textRowHeight + 1;
                const int textHeight = (c.textRows - 1) * pitch + c.textRowHeight;
                const int rowHeight = c.row.bottom - c.row.top;
                const int textTop = rowFirst ? rowHeight + 1 : 0;
                const int rowTop = rowFirst ? 0 : textHeight + 1;
                // A paragraph's last line ends short of the row over it.
                const Rect text(0, textTop, c.textRows == 1 ? 60 : 100, textTop + textHeight);
                const Rect row(c.row.left, rowTop, c.row.right, rowTop + rowHeight);
                Add(layout, kLevelFrame1, rowFirst ? row : text, rowFirst ? c.rowType : kBlockText);
                Add(layout, kLevelFrame1, rowFirst ? text : row, rowFirst ? kBlockText : c.rowType);
                for (int top = text.top; top < text.bottom; top += pitch)
                    Add(layout, kLevelLines, Rect(0, top, text.right, top + c.textRowHeight));
                Add(layout, kLevelLines, row, c.rowType);
                for (int top = 400; top < 400 + 12 * 20; top += 20)
                    Add(layout, kLevelLines, Rect(0, top, 100, top + 8));
                ::BuildFrame2(layout, StoredRules::ForMark(cuts).frame2);
                const std::vector<Rect> areas = Rects(layout, kLevelFrame2);
                const Rect both(0, 0, 100, std::max(text.bottom, row.bottom));
                const bool joined = std::find(areas.begin(), areas.end(), both) != areas.end();
                EXPECT_EQ(joined, c.joins && cuts == kCutsRowsOfPageTypeTouching)
                    << c.name << (rowFirst ? ", row first, mark " : ", text first, mark ") << cuts;
            }
        }
    }
}

// Text rows 8 high at a pitch of 9, and under them, one row's gap below, an area whose edges
// stand a row of the page's type in from the text's or more: a first line indented by a
// row's height and ending a row's height short goes on with its text under the newest mark
// and stays apart under the mark before; one set in further, or a centred line, stays apart
// under both.
TEST(Frame2, EdgesAgreeWithinARowOfThePageType)
{
    const Rect text(0, 0, 100, 26);
    struct Case {
        const char* name;
        Rect lower;
        int rows;
        bool joins;
    };
    const std::vector<Case> cases{
        {"a row's height in on both sides", Rect(8, 27, 92, 44), 2, true},
        {"further in on both sides", Rect(9, 27, 91, 44), 2, false},
        {"a centred line", Rect(30, 27, 70, 35), 1, false},
    };
    for (const Case& c : cases) {
        for (const int cuts : {kCutsRaggedTextWhole, kCutsRowsOfPageTypeTouching}) {
            CLayout layout;
            Add(layout, kLevelFrame1, text);
            Add(layout, kLevelFrame1, c.lower);
            for (int top = 0; top < text.bottom; top += 9) Add(layout, kLevelLines, Rect(0, top, 100, top + 8));
            for (int k = 0; k < c.rows; ++k)
                Add(layout, kLevelLines, Rect(c.lower.left, c.lower.top + 9 * k, c.lower.right, c.lower.top + 9 * k + 8));
            ::BuildFrame2(layout, StoredRules::ForMark(cuts).frame2);
            const std::vector<Rect> expected = c.joins && cuts == kCutsRaggedTextWhole
                                                   ? std::vector<Rect>{Rect(0, 0, 100, 44)}
                                                   : std::vector<Rect>{text, c.lower};
            EXPECT_EQ(Rects(layout, kLevelFrame2), expected) << c.name << ", mark " << cuts;
        }
    }
}

// Three text rows 8 high over two rows whose text pieces stand 40 apart, five times the
// type's height: a table's cells, kept apart from the text. Where a word the tree typed
// graphic stands between them, the gap holds no paper, and under the newest mark the rows are
// text going on with the text over them; under the mark before they stay apart.
TEST(Frame2, PiecesOfARowWithAWordBetweenThemAreNoCells)
{
    const Rect above(0, 0, 100, 26), lower(0, 27, 100, 44);
    for (const bool wordBetween : {true, false}) {
        for (const int cuts : {kCutsRaggedTextWhole, kCutsRowsOfPageTypeTouching}) {
            CLayout layout;
            Add(layout, kLevelFrame1, above);
            Add(layout, kLevelFrame1, lower, kBlockMixed);
            for (int top = 0; top < above.bottom; top += 9) Add(layout, kLevelLines, Rect(0, top, 100, top + 8));
            for (int top = lower.top; top < lower.bottom; top += 9) {
                Add(layout, kLevelLines, Rect(0, top, 30, top + 8));
                if (wordBetween) Add(layout, kLevelLines, Rect(34, top, 66, top + 8), kBlockGraphic);
                Add(layout, kLevelLines, Rect(70, top, 100, top + 8));
            }
            ::BuildFrame2(layout, StoredRules::ForMark(cuts).frame2);
            const std::vector<Rect> expected = wordBetween && cuts == kCutsRaggedTextWhole
                                                   ? std::vector<Rect>{Rect(0, 0, 100, 44)}
                                                   : std::vector<Rect>{above, lower};
            EXPECT_EQ(Rects(layout, kLevelFrame2), expected)
                << (wordBetween ? "a word between" : "paper between") << ", mark " << cuts;
        }
    }
}

// The page's type 8 high (most of its lines, far below), and a single row of it 16 or 24 high
// (rows the page's reduction set touching) on the left edge of a list whose rows end ragged:
// over rows that all end short of the row's right end, or under rows that, the last aside,
// end as far right as the row does. Each goes on with its text under the newest mark and stays
// apart under the mark before. A row short of the right ends of justified rows over it, and
// one over rows reaching past its right end, are headings under both.
TEST(Frame2, RowsOfThePageTypeSetTouchingGoOnWithARaggedList)
{
    struct Case {
        const char* name;
        bool rowFirst;
        std::vector<int> ends;  // the right ends of the text's rows, top first
        int rowRight;
        int rowHeight;
        bool joins;
    };
    const std::vector<Case> cases{
        {"over rows ending short", true, {80, 72, 76}, 100, 24, true},
        {"under rows ending as far", false, {100, 84, 60}, 90, 16, true},
        {"under justified rows", false, {100, 100, 100}, 70, 16, false},
        {"over rows reaching past it", true, {80, 72, 76}, 70, 16, false},
    };
    for (const Case& c : cases) {
        for (const int cuts : {kCutsRaggedTextWhole, kCutsRowsOfPageTypeTouching}) {
            CLayout layout;
            const int textHeight = 9 * static_cast<int>(c.ends.size()) - 1;
            const int textTop = c.rowFirst ? c.rowHeight + 1 : 0;
            const int rowTop = c.rowFirst ? 0 : textHeight + 1;
            const Rect text(0, textTop, *std::max_element(c.ends.begin(), c.ends.end()), textTop + textHeight);
            const Rect row(0, rowTop, c.rowRight, rowTop + c.rowHeight);
            Add(layout, kLevelFrame1, c.rowFirst ? row : text);
            Add(layout, kLevelFrame1, c.rowFirst ? text : row);
            for (size_t k = 0; k < c.ends.size(); ++k) {
                const int top = textTop + 9 * static_cast<int>(k);
                Add(layout, kLevelLines, Rect(0, top, c.ends[k], top + 8));
            }
            Add(layout, kLevelLines, row);
            for (int top = 400; top < 400 + 12 * 20; top += 20) Add(layout, kLevelLines, Rect(0, top, 100, top + 8));
            ::BuildFrame2(layout, StoredRules::ForMark(cuts).frame2);
            const std::vector<Rect> expected = c.joins && cuts == kCutsRaggedTextWhole
                                                   ? std::vector<Rect>{Rect(0, 0, 100, std::max(text.bottom, row.bottom))}
                                                   : std::vector<Rect>{c.rowFirst ? row : text,
                                                                       c.rowFirst ? text : row};
            EXPECT_EQ(Rects(layout, kLevelFrame2), expected) << c.name << ", mark " << cuts;
        }
    }
}

namespace {

// Twelve lines 8 high far below the areas, so that the page's rows are 8 high.
void AddPageRows(CLayout& layout)
{
    for (int top = 400; top < 400 + 12 * 20; top += 20) Add(layout, kLevelLines, Rect(0, top, 100, top + 8));
}

// An area of `rows` text rows 8 high at `pitch` from `top`, as wide as `left` to `right`: a
// frame1 area and its lines.
Rect AddText(CLayout& layout, int left, int top, int right, int rows, int pitch)
{
    const Rect area(left, top, right, top + (rows - 1) * pitch + 8);
    Add(layout, kLevelFrame1, area);
    for (int k = 0; k < rows; ++k) Add(layout, kLevelLines, Rect(left, top + k * pitch, right, top + k * pitch + 8));
    return area;
}

// The box of both.
Rect Around(const Rect& a, const Rect& b)
{
    Rect box;
    box.Union(a, b);
    return box;
}

// The frame2 areas, under the mark, of a frame1 area of the rows `upperRows` (its lines) over
// a single row `lower`, the page's rows 8 high.
std::vector<Rect> AreasOfRowsOverARow(const std::vector<Rect>& upperRows, const Rect& lower, int cuts)
{
    CLayout layout;
    Rect upper = upperRows.front();
    for (const Rect& r : upperRows) upper = Around(upper, r);
    Add(layout, kLevelFrame1, upper);
    for (const Rect& r : upperRows) Add(layout, kLevelLines, r);
    Add(layout, kLevelFrame1, lower);
    Add(layout, kLevelLines, lower);
    AddPageRows(layout);
    ::BuildFrame2(layout, StoredRules::ForMark(cuts).frame2);
    return Rects(layout, kLevelFrame2);
}

}  // namespace

// Three rows 8 high at a pitch of 9, under them a single row 16 high set in by 10 (a first
// line indented past the edge tolerance, touching the line under it), then three rows more.
// Where the row's words stand in two bands of the page's type, one over the other, it is
// two rows set touching: one area under the newest mark. A heading's larger type stands in one
// band and stays apart; the mark before keeps either apart.
TEST(Frame2, AnIndentedFirstLineTouchingTheLineUnderItIsNoHeading)
{
    const Rect row(10, 27, 100, 43);
    struct Case {
        const char* name;
        std::vector<Rect> words;
        bool joins;
    };
    const std::vector<Case> cases{
        {"two bands", {Rect(10, 27, 50, 43), Rect(55, 27, 90, 34), Rect(55, 36, 80, 43)}, true},
        {"one band of larger type", {Rect(10, 27, 50, 43), Rect(55, 27, 100, 43)}, false},
        {"a comma under a word", {Rect(10, 27, 90, 35), Rect(92, 37, 94, 43)}, false},
    };
    for (const Case& c : cases) {
        for (const int cuts : {kCutsTextBlockJoinsInAColumn, kCutsColumnsCarryOn}) {
            CLayout layout;
            const Rect over = AddText(layout, 0, 0, 100, 3, 9);
            Add(layout, kLevelFrame1, row);
            Add(layout, kLevelLines, row);
            const Rect under = AddText(layout, 0, 44, 100, 3, 9);
            for (const Rect& word : c.words) Add(layout, kLevelBasicBlocks, word);
            AddPageRows(layout);
            ::BuildFrame2(layout, StoredRules::ForMark(cuts).frame2);
            const std::vector<Rect> expected = c.joins && cuts == kCutsTextBlockJoinsInAColumn
                                                   ? std::vector<Rect>{Rect(0, 0, 100, 70)}
                                                   : std::vector<Rect>{over, row, under};
            EXPECT_EQ(Rects(layout, kLevelFrame2), expected) << c.name << ", mark " << cuts;
        }
    }
}

// Four rows 8 high at a pitch of 10 over rows of the same pitch and type 14 below (one empty
// row): the letter groups of an index, one text block since the empty-row joins came in, and
// under the newest mark. Text of another pitch, two empty rows apart, or the notes under the
// rule that closes a body stay apart; text on a narrower measure joins only before the newest
// mark; the mark before the empty-row joins keeps every pair apart.
TEST(Frame2, TextOfTheBodysPitchAnEmptyRowApartIsOneTextBlock)
{
    struct Case {
        const char* name;
        int gap;
        int lowerPitch;
        bool underTheNotesRule;
        int lowerRight;
        bool joins;
        bool joinsNewest;
    };
    const std::vector<Case> cases{
        {"one empty row", 14, 10, false, 100, true, true},
        {"another pitch", 14, 13, false, 100, false, false},
        {"two empty rows", 22, 10, false, 100, false, false},
        {"notes under the rule", 14, 10, true, 100, false, false},
        {"a narrower measure", 14, 10, false, 80, true, false},
    };
    for (const Case& c : cases) {
        for (const int cuts :
             {kCutsJoinsAcrossEmptyRowsByEvidence, kCutsTextBlockJoinsInAColumn, kCutsColumnsCarryOn}) {
            CLayout layout;
            std::vector<Rect> expected;
            int top = 0;
            if (c.underTheNotesRule) {
                expected.push_back(AddText(layout, 0, 0, 100, 3, 10));
                const Rect rule(0, 34, 40, 35);
                Add(layout, kLevelFrame1, rule, kBlockHorizontalLine);
                Add(layout, kLevelLines, rule, kBlockHorizontalLine);
                expected.push_back(rule);
                top = 44;
            }
            const Rect upper = AddText(layout, 0, top, 100, 4, 10);
            const Rect lower = AddText(layout, 0, upper.bottom + c.gap, c.lowerRight, 4, c.lowerPitch);
            AddPageRows(layout);
            ::BuildFrame2(layout, StoredRules::ForMark(cuts).frame2);
            const bool joins = cuts == kCutsJoinsAcrossEmptyRowsByEvidence ? c.joinsNewest
                               : cuts == kCutsTextBlockJoinsInAColumn      ? c.joins
                                                                           : false;
            if (joins) {
                expected.push_back(Around(upper, lower));
            } else {
                expected.push_back(upper);
                expected.push_back(lower);
            }
            EXPECT_EQ(Rects(layout, kLevelFrame2), expected) << c.name << ", mark " << cuts;
        }
    }
}

// Two notes in smaller type than the page's rows (8 high): four rows 6 high at a pitch of 8,
// then three more rows 10 below the first note (under two pitches, more than its own line
// gaps admit). One block of notes under the newest mark; a note of another type size (rows 4
// high) or two empty rows apart stays apart, and so do rows of letters no wider than three of
// their heights (a column cut off by the scan's edge); the mark before keeps every pair apart,
// as it keeps apart text of another size than the page's.
TEST(Frame2, NotesOfOneTypeALittleApartAreOneBlock)
{
    struct Case {
        const char* name;
        int gap;
        int lowerRowHeight;
        int width;
        bool joins;
    };
    const std::vector<Case> cases{
        {"a little apart", 10, 6, 100, true},
        {"another type size", 10, 4, 100, false},
        {"two empty rows", 17, 6, 100, false},
        {"rows of letters", 10, 6, 18, false},
    };
    const auto addNote = [](CLayout& layout, int top, int rows, int rowHeight, int width) {
        const Rect area(0, top, width, top + (rows - 1) * 8 + rowHeight);
        Add(layout, kLevelFrame1, area);
        for (int k = 0; k < rows; ++k) Add(layout, kLevelLines, Rect(0, top + k * 8, width, top + k * 8 + rowHeight));
        return area;
    };
    for (const Case& c : cases) {
        for (const int cuts : {kCutsNotesTogether, kCutsTextRoundPictures}) {
            CLayout layout;
            const Rect upper = addNote(layout, 0, 4, 6, c.width);
            const Rect lower = addNote(layout, upper.bottom + c.gap, 3, c.lowerRowHeight, c.width);
            AddPageRows(layout);
            ::BuildFrame2(layout, StoredRules::ForMark(cuts).frame2);
            const std::vector<Rect> expected = c.joins && cuts == kCutsNotesTogether
                                                   ? std::vector<Rect>{Around(upper, lower)}
                                                   : std::vector<Rect>{upper, lower};
            EXPECT_EQ(Rects(layout, kLevelFrame2), expected) << c.name << ", mark " << cuts;
        }
    }
}

// Two single rows 9 high centred on one axis, 4 apart, their edges far apart (a title's
// imprint): one area under the newest mark. A row of larger type, a row off the axis, or a
// centred row under a block of justified rows stays apart; the mark before keeps them apart.
TEST(Frame2, CentredLinesOfOneTypeAgreeByTheirCentres)
{
    struct Case {
        const char* name;
        std::vector<Rect> upperRows;
        Rect lower;
        bool joins;
    };
    const std::vector<Case> cases{
        {"centred lines", {Rect(30, 0, 70, 9)}, Rect(10, 13, 90, 22), true},
        {"larger type over", {Rect(30, 0, 70, 16)}, Rect(10, 20, 90, 29), false},
        {"off the axis", {Rect(20, 0, 50, 9)}, Rect(10, 13, 90, 22), false},
        {"under justified rows", {Rect(0, 0, 100, 9), Rect(0, 10, 100, 19)}, Rect(30, 23, 70, 32), false},
    };
    for (const Case& c : cases) {
        for (const int cuts : {kCutsTextBlockJoinsInAColumn, kCutsColumnsCarryOn}) {
            Rect upper = c.upperRows.front();
            for (const Rect& r : c.upperRows) upper = Around(upper, r);
            const std::vector<Rect> expected = c.joins && cuts == kCutsTextBlockJoinsInAColumn
                                                   ? std::vector<Rect>{Around(upper, c.lower)}
                                                   : std::vector<Rect>{upper, c.lower};
            EXPECT_EQ(AreasOfRowsOverARow(c.upperRows, c.lower, cuts), expected) << c.name << ", mark " << cuts;
        }
    }
}

// Two single rows 9 high centred on one axis, 6 apart (more than the 5 the build allows rows
// with no pitch of their own), with text 13 above and 14 below: set closer to each other than
// to the text around them, one area under the newest mark (an imprint's place over its
// publisher). Less paper above, a gap higher than the rows or a row off the axis keeps them
// apart; the mark before keeps every pair apart.
TEST(Frame2, CentredSingleRowsSetOffByPaperAreOneArea)
{
    struct Case {
        const char* name;
        Rect above;
        Rect upper;
        Rect lower;
        bool joins;
    };
    const std::vector<Case> cases{
        {"set off", Rect(0, 0, 150, 7), Rect(40, 20, 80, 29), Rect(20, 35, 100, 44), true},
        {"less paper above", Rect(0, 2, 150, 9), Rect(40, 20, 80, 29), Rect(20, 35, 100, 44), false},
        {"a gap higher than the rows", Rect(0, 0, 150, 7), Rect(40, 20, 80, 25), Rect(20, 31, 100, 36), false},
        {"off the axis", Rect(0, 0, 150, 7), Rect(40, 20, 80, 29), Rect(40, 35, 120, 44), false},
    };
    for (const Case& c : cases) {
        for (const int cuts : {kCutsSingleRowsBySpacing, kCutsNotesTogether}) {
            CLayout layout;
            const Rect below(0, c.lower.bottom + 14, 150, c.lower.bottom + 20);
            for (const Rect& r : {c.above, c.upper, c.lower, below}) {
                Add(layout, kLevelFrame1, r);
                Add(layout, kLevelLines, r);
            }
            AddPageRows(layout);
            ::BuildFrame2(layout, StoredRules::ForMark(cuts).frame2);
            const std::vector<Rect> expected = c.joins && cuts == kCutsSingleRowsBySpacing
                                                   ? std::vector<Rect>{c.above, Around(c.upper, c.lower), below}
                                                   : std::vector<Rect>{c.above, c.upper, c.lower, below};
            EXPECT_EQ(Rects(layout, kLevelFrame2), expected) << c.name << ", mark " << cuts;
        }
    }
}

// Two centred lines 13 and 15 high, 4 apart, and under them a row 9 high centred on their
// axis (a year's figures, which have no ascenders or descenders), 4 under them: the lines go
// on with it under the newest mark, though it is less than two thirds their height. A row
// farther down than the lines' own gap, less than half as high, or under rows as wide as one
// another stays apart; the mark before keeps it apart.
TEST(Frame2, ARowCentredUnderCentredLinesAtTheirGapGoesOnWithThem)
{
    struct Case {
        const char* name;
        Rect first;
        Rect row;
        bool joins;
    };
    const std::vector<Case> cases{
        {"at the lines' gap", Rect(72, 0, 156, 13), Rect(98, 36, 133, 45), true},
        {"farther than their gap", Rect(72, 0, 156, 13), Rect(98, 38, 133, 47), false},
        {"less than half as high", Rect(72, 0, 156, 13), Rect(98, 36, 133, 42), false},
        {"under rows as wide", Rect(0, 0, 227, 13), Rect(98, 36, 133, 45), false},
    };
    for (const Case& c : cases) {
        for (const int cuts : {kCutsSingleRowsBySpacing, kCutsNotesTogether}) {
            const Rect second(0, 17, 227, 32);
            const Rect lines = Around(c.first, second);
            const std::vector<Rect> expected = c.joins && cuts == kCutsSingleRowsBySpacing
                                                   ? std::vector<Rect>{Around(lines, c.row)}
                                                   : std::vector<Rect>{lines, c.row};
            EXPECT_EQ(AreasOfRowsOverARow({c.first, second}, c.row, cuts), expected) << c.name << ", mark " << cuts;
        }
    }
}

// Four rows 8 high at a pitch of 10, and a single row one empty row under them: a text 60
// wide on the left edge and a page number far right on the right edge (an index's last entry,
// its leader dots lost). The row is the text's next line under the newest mark: one area. A
// row that ends short, a row set in, a row two empty rows down or a row of smaller type stays
// apart; the mark before keeps every row apart.
TEST(Frame2, AFullRowAnEmptyRowUnderItsTextIsItsNextLine)
{
    struct Case {
        const char* name;
        Rect text;
        bool number;
        bool joins;
    };
    const std::vector<Case> cases{
        {"a row across the measure", Rect(0, 54, 60, 62), true, true},
        {"a row ending short", Rect(0, 54, 60, 62), false, false},
        {"a row set in", Rect(12, 54, 62, 62), true, false},
        {"two empty rows down", Rect(0, 64, 60, 72), true, false},
        {"smaller type", Rect(0, 54, 60, 59), true, false},
    };
    for (const Case& c : cases) {
        for (const int cuts : {kCutsSingleRowsBySpacing, kCutsNotesTogether}) {
            CLayout layout;
            const Rect upper = AddText(layout, 0, 0, 100, 4, 10);
            Add(layout, kLevelFrame1, c.text);
            Add(layout, kLevelLines, c.text);
            const Rect number(90, c.text.top, 100, c.text.bottom);
            if (c.number) {
                Add(layout, kLevelFrame1, number);
                Add(layout, kLevelLines, number);
            }
            AddPageRows(layout);
            ::BuildFrame2(layout, StoredRules::ForMark(cuts).frame2);
            std::vector<Rect> expected{upper, c.text};
            if (c.number) expected.push_back(number);
            if (c.joins && cuts == kCutsSingleRowsBySpacing) expected = {Around(upper, number)};
            EXPECT_EQ(Rects(layout, kLevelFrame2), expected) << c.name << ", mark " << cuts;
        }
    }
}

// Text rows 8 high at a pitch of 10 (gaps of 2) with a single row over or under them: a
// running head 6 over the text, the first row of the page's print, and a catchword on the
// right edge 7 under it, the last, stand alone and keep areas of their own under the newest
// mark. A row at the text's own gap and a last line on its left edge go on with it; the mark
// before joins every one.
TEST(Frame2, ARowStandingAloneAtTheHeadOrFootOfThePrintKeepsAnAreaOfItsOwn)
{
    struct Case {
        const char* name;
        int textTop;
        Rect row;
        bool apart;
    };
    const std::vector<Case> cases{
        {"a running head", 14, Rect(0, 0, 100, 8), true},
        {"a row at the text's gap", 14, Rect(0, 4, 100, 12), false},
        {"a catchword", 0, Rect(70, 45, 100, 53), true},
        {"a last line on the left edge", 0, Rect(0, 45, 40, 53), false},
    };
    for (const Case& c : cases) {
        for (const int cuts : {kCutsJoinsAcrossEmptyRowsByEvidence, kCutsPrintInsideFrames}) {
            CLayout layout;
            const bool over = c.textTop > 0;
            if (over) {
                Add(layout, kLevelFrame1, c.row);
                Add(layout, kLevelLines, c.row);
            }
            const Rect text = AddText(layout, 0, c.textTop, 100, 4, 10);
            if (!over) {
                Add(layout, kLevelFrame1, c.row);
                Add(layout, kLevelLines, c.row);
            }
            ::BuildFrame2(layout, StoredRules::ForMark(cuts).frame2);
            std::vector<Rect> expected{Around(text, c.row)};
            if (c.apart && cuts == kCutsJoinsAcrossEmptyRowsByEvidence)
                expected = over ? std::vector<Rect>{c.row, text} : std::vector<Rect>{text, c.row};
            EXPECT_EQ(Rects(layout, kLevelFrame2), expected) << c.name << ", mark " << cuts;
        }
    }
}

// A single row 16 high (two rows of the page's type set touching) on the left edge of three
// rows 8 high at a pitch of 9, over or under them, ending 14 short of their right edge (a last
// word the segmentation lost): rows of that text under the newest mark, one area. Ending 20
// short, more than two of the page's rows, it stays apart, as under the mark before.
TEST(Frame2, RowsOfThePageTypeSetTouchingMayEndAWordShort)
{
    for (const int shortBy : {14, 20}) {
        for (const bool rowFirst : {true, false}) {
            for (const int cuts : {kCutsSingleRowsBySpacing, kCutsNotesTogether}) {
                CLayout layout;
                const int rowTop = rowFirst ? 0 : 26;
                const int textTop = rowFirst ? 17 : 0;
                const Rect row(0, rowTop, 100 - shortBy, rowTop + 16);
                const Rect text(0, textTop, 100, textTop + 26);
                Add(layout, kLevelFrame1, rowFirst ? row : text);
                Add(layout, kLevelFrame1, rowFirst ? text : row);
                for (int top = text.top; top < text.bottom; top += 9)
                    Add(layout, kLevelLines, Rect(0, top, 100, top + 8));
                Add(layout, kLevelLines, row);
                AddPageRows(layout);
                ::BuildFrame2(layout, StoredRules::ForMark(cuts).frame2);
                const bool joins = shortBy == 14 && cuts == kCutsSingleRowsBySpacing;
                const std::vector<Rect> expected = joins ? std::vector<Rect>{Around(row, text)}
                                                   : rowFirst ? std::vector<Rect>{row, text}
                                                              : std::vector<Rect>{text, row};
                EXPECT_EQ(Rects(layout, kLevelFrame2), expected)
                    << shortBy << (rowFirst ? " short, row first, mark " : " short, text first, mark ") << cuts;
            }
        }
    }
}

struct SecondPassCase {
    const char* name;
    int columns;
    std::vector<Piece> frames;
    std::vector<Rect> areas;
    std::vector<int> types;
};

class Frame2SecondPass : public ::testing::TestWithParam<SecondPassCase> {};

TEST_P(Frame2SecondPass, UnitesNeighboursOfAColumn)
{
    CLayout layout;
    AddColumn(layout, {0, 0, 200, 300});
    if (GetParam().columns > 1) AddColumn(layout, {300, 0, 500, 300});
    Add(layout, kLevelBasicBlocks, {10, 10, 20, 20});
    for (const Piece& p : GetParam().frames) Add(layout, kLevelFrame1, p.rect, p.type);
    Add(layout, kLevelFrame1, {310, 10, 350, 20});
    ::BuildFrame2(layout, NewestRules().frame2);

    EXPECT_EQ(Rects(layout, kLevelFrame2), GetParam().areas);
    std::vector<int> types;
    for (int i = 0; i < layout.GetBlockCount(kLevelFrame2); ++i) {
        types.push_back(layout.GetBlock(kLevelFrame2, i)->GetType());
        EXPECT_EQ(layout.GetBlock(kLevelFrame2, i)->GetLabelList(), QStringList{"undefined"});
    }
    EXPECT_EQ(types, GetParam().types);
    EXPECT_TRUE(LevelIsComplete(layout, kLevelFrame2));
    // The pass hands the columns back their basic blocks.
    if (GetParam().columns > 1) {
        EXPECT_EQ(Rects(layout.GetColumns()[0]->GetBlocks()), (std::vector<Rect>{{10, 10, 20, 20}}));
        EXPECT_TRUE(layout.GetColumns()[1]->GetBlocks().empty());
    }
}

// Column 0..200: maxhgap 40. The area of column 300..500 stays on its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, Frame2SecondPass,
    ::testing::Values(SecondPassCase{"SideBySideWithGap39",
                                     2,
                                     {{{10, 10, 50, 20}}, {{89, 12, 120, 22}}},
                                     {{10, 10, 120, 22}, {310, 10, 350, 20}},
                                     {kBlockText, kBlockText}},
                      SecondPassCase{"SideBySideWithGap40",
                                     2,
                                     {{{10, 10, 50, 20}}, {{90, 12, 120, 22}}},
                                     {{10, 10, 50, 20}, {90, 12, 120, 22}, {310, 10, 350, 20}},
                                     {kBlockText, kBlockText, kBlockText}},
                      SecondPassCase{"SingleColumnHasNoSecondPass",
                                     1,
                                     {{{10, 10, 50, 20}}, {{89, 12, 120, 22}}},
                                     {{10, 10, 50, 20}, {89, 12, 120, 22}, {310, 10, 350, 20}},
                                     {kBlockText, kBlockText, kBlockText}},
                      // gap 8: above the first pass's 5, within the column's mean gap 8 and its
                      // maxgap 200 / 15 = 13
                      SecondPassCase{"AlignedBelowByColumnStatistics",
                                     2,
                                     {{{10, 0, 100, 100}}, {{10, 108, 100, 200}}},
                                     {{10, 0, 100, 200}, {310, 10, 350, 20}},
                                     {kBlockText, kBlockText}},
                      SecondPassCase{"HorizontalLineBelowIsNotTakenIn",
                                     2,
                                     {{{10, 0, 100, 100}}, {{10, 108, 100, 200}, kBlockHorizontalLine}},
                                     {{10, 0, 100, 100}, {10, 108, 100, 200}, {310, 10, 350, 20}},
                                     {kBlockText, kBlockHorizontalLine, kBlockText}},
                      SecondPassCase{"HorizontalLineAboveTakesIn",
                                     2,
                                     {{{10, 0, 100, 100}, kBlockHorizontalLine}, {{10, 108, 100, 200}}},
                                     {{10, 0, 100, 200}, {310, 10, 350, 20}},
                                     {kBlockMixed, kBlockText}}),
    [](const auto& info) { return info.param.name; });

// A running head and its page number, single rows 8 high, 40 apart in a column 250 wide
// (which unites areas side by side up to 49 apart): more than four rows' height apart, they
// stay two areas. Layouts cut under the earlier mark join them.
TEST(Frame2SecondPass, ARunningHeadAndItsPageNumberFarApartStayTwoAreas)
{
    const Rect head(10, 10, 150, 18), number(190, 10, 200, 18);
    for (const int cuts : {static_cast<int>(kCutsTextBlocks), static_cast<int>(kCutsJoiningTouchingRows)}) {
        SCOPED_TRACE(cuts);
        CLayout layout;
        layout.SetRegionCuts(cuts);
        AddColumn(layout, {0, 0, 250, 300});
        AddColumn(layout, {300, 0, 500, 300});
        for (const Rect& r : {head, number}) {
            Add(layout, kLevelFrame1, r);
            Add(layout, kLevelLines, r);
        }
        ::BuildFrame2(layout, StoredRules::ForMark(cuts).frame2);
        const std::vector<Rect> areas =
            cuts == kCutsTextBlocks ? std::vector<Rect>{head, number} : std::vector<Rect>{{10, 10, 200, 18}};
        EXPECT_EQ(Rects(layout, kLevelFrame2), areas);
        EXPECT_TRUE(LevelIsComplete(layout, kLevelFrame2));
    }
}

// A running head 12 units over its text: the column's mean gap (12, its maxgap 210 / 15 = 14)
// would admit it, but the text's own lines are at most 3 apart (mean 2, deviation 1, so at
// most 8 between the areas), and a reader keeps the head apart.
TEST(Frame2SecondPass, TheAreasOwnLinesLimitTheGapTheColumnAdmits)
{
    CLayout layout;
    AddColumn(layout, {0, 0, 200, 300});
    AddColumn(layout, {300, 0, 500, 300});
    Add(layout, kLevelFrame1, {10, 0, 100, 8});
    Add(layout, kLevelFrame1, {10, 20, 100, 60});
    Add(layout, kLevelFrame1, {10, 200, 100, 210});
    Add(layout, kLevelFrame1, {310, 10, 350, 20});
    for (const Rect& line : std::vector<Rect>{{10, 0, 100, 8},
                                              {10, 20, 100, 26},
                                              {10, 29, 100, 35},
                                              {10, 38, 100, 44},
                                              {10, 47, 100, 53},
                                              {10, 54, 100, 60}})
        Add(layout, kLevelLines, line);
    ::BuildFrame2(layout, NewestRules().frame2);
    EXPECT_EQ(Rects(layout, kLevelFrame2),
              (std::vector<Rect>{{10, 0, 100, 8}, {10, 20, 100, 60}, {10, 200, 100, 210}, {310, 10, 350, 20}}));
    EXPECT_TRUE(LevelIsComplete(layout, kLevelFrame2));

    // Two marginal notes of one line each, 12 apart (the column's mean gap): single lines
    // admit no more than 5.
    CLayout notes;
    AddColumn(notes, {0, 0, 200, 300});
    AddColumn(notes, {300, 0, 500, 300});
    for (const Rect& note : std::vector<Rect>{{10, 0, 60, 8}, {10, 20, 60, 28}, {10, 200, 60, 210}}) {
        Add(notes, kLevelFrame1, note);
        Add(notes, kLevelLines, note);
    }
    Add(notes, kLevelFrame1, {310, 10, 350, 20});
    ::BuildFrame2(notes, NewestRules().frame2);
    EXPECT_EQ(notes.GetBlockCount(kLevelFrame2), 4);
}

TEST(Frame2SecondPass, KeepsEveryFrame1NumberOnceAndNumbersRunOn)
{
    CLayout layout;
    AddColumn(layout, {0, 0, 200, 300});
    AddColumn(layout, {300, 0, 500, 300});
    Add(layout, kLevelFrame1, {10, 10, 50, 20});
    Add(layout, kLevelFrame1, {310, 10, 350, 20});
    Add(layout, kLevelFrame1, {60, 12, 100, 22});
    Add(layout, kLevelFrame1, {110, 14, 150, 24});
    Add(layout, kLevelFrame1, {360, 12, 400, 22});
    ::BuildFrame2(layout, NewestRules().frame2);
    ASSERT_EQ(layout.GetBlockCount(kLevelFrame2), 2);
    EXPECT_TRUE(LevelIsComplete(layout, kLevelFrame2));
    EXPECT_EQ(Members(layout, kLevelFrame2, 0), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(Members(layout, kLevelFrame2, 1), (std::vector<int>{1, 4}));
}

// A table whose cuts parted its columns: names 60 wide on three rows 9 high, and 40 units
// to their right a column of figures 10 wide on the same rows. The gap is wider than the
// figures: one area, a table, whether the columns lie in one column of the page or in two.
// Figures 50 wide (a column of text beside its gutter), figures on rows of their own, an
// area between the two, or layouts cut under the earlier mark keep the two apart.
TEST(Frame2, ColumnsOfATableWhoseRowsLineUpAcrossAWideGapAreOneArea)
{
    struct Case {
        const char* name;
        int figuresWidth;
        int figuresTop;  // the figures' rows are 12 apart from this row on
        int cuts;
        bool areaBetween;
        bool joined;
    };
    const std::vector<Case> cases{
        {"table", 10, 0, kCutsJoiningTables, false, true},
        {"text columns", 50, 0, kCutsJoiningTables, false, false},
        {"rows between the names' rows", 10, 9, kCutsJoiningTables, false, false},
        {"an area between", 10, 0, kCutsJoiningTables, true, false},
        {"earlier cuts", 10, 0, kCutsKeepingRules, false, false},
    };
    for (const bool twoColumns : {false, true}) {
        for (const Case& c : cases) {
            CLayout layout;
            layout.SetRegionCuts(c.cuts);
            const Rect names(0, 0, 60, 33);
            const int rowHeight = c.figuresTop == 0 ? 9 : 3;
            const Rect figures(100, c.figuresTop, 100 + c.figuresWidth, c.figuresTop + 24 + rowHeight);
            if (twoColumns) {
                AddColumn(layout, Rect(0, 0, 60, 40));
                AddColumn(layout, Rect(70, 0, 160, 40));
            }
            Add(layout, kLevelFrame1, names);
            Add(layout, kLevelFrame1, figures);
            const Rect between(72, 12, 80, 21);
            if (c.areaBetween) Add(layout, kLevelFrame1, between);
            for (int top = 0; top < 33; top += 12) {
                Add(layout, kLevelLines, Rect(0, top, 60, top + 9));
                Add(layout, kLevelLines,
                    Rect(100, c.figuresTop + top, 100 + c.figuresWidth, c.figuresTop + top + rowHeight));
            }
            if (c.areaBetween) Add(layout, kLevelLines, between);
            ::BuildFrame2(layout, StoredRules::ForMark(c.cuts).frame2);
            std::vector<Rect> expected{names, figures};
            if (c.joined) expected = {Rect(0, 0, 110, 33)};
            if (c.areaBetween) expected.push_back(between);
            std::vector<Rect> areas = Rects(layout, kLevelFrame2);
            std::sort(areas.begin(), areas.end(), Rect::InScanOrder);
            std::sort(expected.begin(), expected.end(), Rect::InScanOrder);
            EXPECT_EQ(areas, expected) << c.name << (twoColumns ? ", two columns" : ", one column");
            EXPECT_TRUE(LevelIsComplete(layout, kLevelFrame2)) << c.name;
        }
    }
}

// Text rows 9 high at a pitch of 12 over a table of three rows of three cells 8 wide, 38
// apart (more than four times the rows' height), at the same pitch, and text again under it:
// the table is an area of its own. A single row of cells (a note's mark far from its first
// line) is no table: that note's text goes on with the text over it. Layouts cut under the
// earlier mark join the table to the text around it, whose pitch and edges it shares.
TEST(Frame2, ATableAndTheTextAroundItAreApart)
{
    const auto rowsAt = [](int top, int count, bool cells, std::vector<Rect>& lines) {
        for (int k = 0; k < count; ++k) {
            const int y = top + 12 * k;
            if (!cells) {
                lines.emplace_back(0, y, 100, y + 9);
                continue;
            }
            for (const int left : {0, 46, 92}) lines.emplace_back(left, y, left + 8, y + 9);
        }
    };
    const Rect above(0, 0, 100, 33), table(0, 36, 100, 69), under(0, 72, 100, 105);
    struct Case {
        const char* name;
        int cuts;
        bool tableRows;  // the middle area's rows are cells (else only its first row is)
        std::vector<Rect> areas;
    };
    const std::vector<Case> cases{
        {"table", kCutsCellRowsApart, true, {above, table, under}},
        {"earlier cuts", kCutsPicturesBeyondText, true, {Rect(0, 0, 100, 105)}},
        {"a note's mark", kCutsCellRowsApart, false, {Rect(0, 0, 100, 105)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLayout layout;
        layout.SetRegionCuts(c.cuts);
        std::vector<Rect> lines;
        rowsAt(0, 3, false, lines);
        rowsAt(36, c.tableRows ? 3 : 1, true, lines);
        if (!c.tableRows) rowsAt(48, 2, false, lines);
        rowsAt(72, 3, false, lines);
        for (const Rect& r : {above, table, under}) Add(layout, kLevelFrame1, r);
        for (const Rect& r : lines) Add(layout, kLevelLines, r);
        ::BuildFrame2(layout, StoredRules::ForMark(c.cuts).frame2);
        EXPECT_EQ(Rects(layout, kLevelFrame2), c.areas);
        EXPECT_TRUE(LevelIsComplete(layout, kLevelFrame2));
    }
}

// A running head (10 to 60) and a page number 15 to its right, rows 6 high, alone in their
// section: the frame2 build keeps them apart, though less than three times the row's height
// lies between them (pieces of one line); layouts cut under the earlier mark join them. With
// text under them in the section they are pieces of one line still, and so are two long
// pieces.
TEST(Frame2, ARunningHeadAndAPageNumberCloseBesideItAloneInTheirSectionStayApart)
{
    struct Case {
        const char* name;
        Rect second;
        bool textUnder;
        int cuts;
        bool joined;
    };
    const Rect head(10, 0, 60, 6), text(10, 20, 90, 26);
    for (const Case& c : {
             Case{"page number", {75, 0, 81, 6}, false, kCutsHeadAndFootLines, false},
             Case{"earlier cuts", {75, 0, 81, 6}, false, kCutsCaptionsApart, true},
             Case{"text under them", {75, 0, 81, 6}, true, kCutsHeadAndFootLines, true},
             Case{"two long pieces", {75, 0, 100, 6}, false, kCutsHeadAndFootLines, true},
         }) {
        SCOPED_TRACE(c.name);
        CLayout layout;
        layout.SetRegionCuts(c.cuts);
        CSection* section = AddSection(layout, {0, 0, 100, 40});
        std::vector<Rect> pieces{head, c.second};
        if (c.textUnder) pieces.push_back(text);
        for (const Rect& r : pieces) {
            Add(layout, kLevelBasicBlocks, r);
            Add(layout, kLevelLines, r);
            Add(layout, kLevelFrame1, r);
        }
        section->CollectBlocks(*layout.GetLevel(kLevelBasicBlocks), layout.GetBlockCount(kLevelBasicBlocks));
        ::BuildFrame2(layout, StoredRules::ForMark(c.cuts).frame2);
        std::vector<Rect> areas = Rects(layout, kLevelFrame2);
        std::vector<Rect> expected{head, c.second};
        if (c.joined) expected = {Rect(head.left, head.top, c.second.right, head.bottom)};
        if (c.textUnder) expected.push_back(text);
        EXPECT_EQ(areas, expected);
    }
}

// A page of text rows 6 high; down its left margin, 40 units from the text, a rule the scan
// broke into three pieces 3 wide with paper between them, and a speck along it: one area. A
// row of text between two pieces keeps them apart, as do pieces wider together than two of
// the page's rows; layouts cut under the earlier mark keep every piece an area.
TEST(Frame2, PiecesOfARuleDownTheMarginAreOneArea)
{
    struct Case {
        const char* name;
        std::vector<Rect> pieces;
        bool rowBetween;
        int cuts;
        std::vector<Rect> margin;  // the areas left of the text
    };
    const std::vector<Rect> rule = {{10, 0, 13, 30}, {10, 36, 13, 70}, {11, 80, 14, 120}, {10, 126, 12, 128}};
    const Rect row(0, 72, 25, 78);
    for (const Case& c : {
             Case{"rule in pieces", rule, false, kCutsStripesWhole, {{10, 0, 14, 128}}},
             Case{"earlier cuts", rule, false, kCutsHeadAndFootLines, rule},
             Case{"a row between", rule, true, kCutsStripesWhole, {{10, 0, 13, 70}, row, {10, 80, 14, 128}}},
             Case{"wider than two rows",
                  {{10, 0, 13, 30}, {20, 36, 23, 70}},
                  false,
                  kCutsStripesWhole,
                  {{10, 0, 13, 30}, {20, 36, 23, 70}}},
         }) {
        SCOPED_TRACE(c.name);
        CLayout layout;
        layout.SetRegionCuts(c.cuts);
        std::vector<Rect> frames{{50, 0, 150, 128}};
        for (const Rect& r : c.pieces) frames.push_back(r);
        if (c.rowBetween) frames.push_back(row);
        for (const Rect& r : frames) Add(layout, kLevelFrame1, r, r.Width() <= 3 ? kBlockVerticalLine : kBlockText);
        for (int top = 0; top + 6 <= 128; top += 9) Add(layout, kLevelLines, Rect(50, top, 150, top + 6));
        if (c.rowBetween) Add(layout, kLevelLines, row);
        ::BuildFrame2(layout, StoredRules::ForMark(c.cuts).frame2);
        std::vector<Rect> margin;
        for (const Rect& r : Rects(layout, kLevelFrame2))
            if (r.right < 50) margin.push_back(r);
        std::sort(margin.begin(), margin.end(), Rect::InScanOrder);
        std::vector<Rect> expected = c.margin;
        std::sort(expected.begin(), expected.end(), Rect::InScanOrder);
        EXPECT_EQ(margin, expected);
        EXPECT_TRUE(LevelIsComplete(layout, kLevelFrame2));
    }
}

// A picture the tree took for text is typed image against the page's own text; text of any
// size keeps the tree's type. Rules and lines of type the tree took for pictures are told by
// their ink.
#include "layout/segmentation/BlockTyping.h"
#include "layout/model/Block.h"
#include "layout/model/LevelLay.h"
#include "layout/stored/LayoutRules.h"
#include "tests/layout/ReducedPageFixtures.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A block of `height` x `length` units whose black runs average `run` units (the black
// pixels over the black-to-white transitions plus one) and whose long white-black pairs
// weigh `pairs`.
struct Ink {
    int height;
    int length;
    double run;
    float pairs;
    int type;
};

// A page of text lines 10 units high, strokes 1.5 units, F2 4 (five lines), then `extra`.
CLevelLay& Page(CLevelLay& level, const std::vector<Ink>& extra)
{
    std::vector<Ink> all(5, Ink{10, 100, 1.5, 4.0f, kBlockText});
    all.insert(all.end(), extra.begin(), extra.end());
    int top = 0;
    for (const Ink& ink : all) {
        const int index = level.GetCount();
        auto block = std::make_unique<CBlock>(index, 0, top, ink.length, top + ink.height, ink.type);
        const int transitions = 99;
        block->SetWBTrans(transitions);
        block->SetBlackPix(static_cast<int>(ink.run * (transitions + 1)));
        block->SetF2(ink.pairs);
        level.SetAtGrow(index, std::move(block));
        level.SetCount(index + 1);
        top += ink.height + 5;
    }
    return level;
}

int TypeOfLast(const std::vector<Ink>& extra, bool rule)
{
    CLevelLay level;
    ApplyBlockTypeRules(Page(level, extra), BlockTypeRules{rule});
    for (int i = 0; i < 5; ++i) EXPECT_EQ(level.GetAt(i)->GetType(), kBlockText) << "text line " << i;
    return level.GetAt(level.GetCount() - 1)->GetType();
}

}  // namespace

TEST(BlockTypeRules, APictureTheTreeTookForTextIsAnImage)
{
    struct Case {
        const char* what;
        Ink ink;
        int type;
    };
    const Case cases[] = {
        {"an engraving 20 lines high, strokes 3 times the text's, F2 twice", {200, 300, 4.5, 9.0f, kBlockText},
         kBlockImage},
        {"the same typed mixed", {200, 300, 4.5, 9.0f, kBlockMixed}, kBlockImage},
        {"the same typed graphic", {200, 300, 4.5, 9.0f, kBlockGraphic}, kBlockGraphic},
        {"a paragraph block 20 lines high of the page's type", {200, 300, 1.5, 4.0f, kBlockText}, kBlockText},
        {"a paragraph of type twice the page's, 6 of its lines high", {60, 300, 3.0, 8.0f, kBlockText}, kBlockText},
        {"a narrow picture, 3 lines wide", {200, 30, 4.5, 9.0f, kBlockText}, kBlockText},
        {"strokes of the text's width, long pairs of a picture", {200, 300, 1.6, 9.0f, kBlockText}, kBlockText},
        {"strokes of a picture, pairs of the text", {200, 300, 4.5, 4.5f, kBlockText}, kBlockText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TypeOfLast({c.ink}, true), c.type);
        EXPECT_EQ(TypeOfLast({c.ink}, false), c.ink.type);  // layouts of earlier marks keep the tree's types
    }
}

TEST(BlockTypeRules, APageWithoutTextToMeasureKeepsItsTypes)
{
    CLevelLay level;
    auto picture = std::make_unique<CBlock>(0, 0, 0, 300, 200, kBlockText);
    picture->SetWBTrans(99);
    picture->SetBlackPix(450);
    picture->SetF2(9.0f);
    level.SetAtGrow(0, std::move(picture));
    level.SetAtGrow(1, std::make_unique<CBlock>(1, 0, 210, 100, 220, kBlockText));
    level.SetCount(2);
    ApplyBlockTypeRules(level, BlockTypeRules{true});
    EXPECT_EQ(level.GetAt(0)->GetType(), kBlockText);
}

namespace {

// A page of five text lines 10 units high and 100 long, then one block the tree typed image
// at (0, 80), `width` x `height` units, whose ink fills the rectangles of `ink` (offsets from
// its top left, right and bottom exclusive). Returns the block's type after the rules.
int TypeOfInk(int width, int height, const std::vector<Rect>& ink, int mark, bool withPage = true)
{
    CLevelLay level;
    Page(level, {});
    ReducedPageFixtures::Page page(4 * 240, 20);
    const int top = 80;
    for (const Rect& r : ink) page.FillReduced(r.left, top + r.top, r.right, top + r.bottom);
    const int index = level.GetCount();
    level.SetAtGrow(index, std::make_unique<CBlock>(index, 0, top, width, top + height, kBlockImage));
    level.SetCount(index + 1);
    const CReducedBitmap reduced = page.Reduce();
    ApplyBlockTypeRules(level, StoredRules::ForMark(mark).typing, withPage ? &reduced : nullptr);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(level.GetAt(i)->GetType(), kBlockText) << "text line " << i;
    return level.GetAt(index)->GetType();
}

// The same with the ink filling the rows of `inkRows` (offsets from the top, right exclusive)
// across the block's width.
int TypeOfPicture(int width, int height, const std::vector<std::pair<int, int>>& inkRows, int mark,
                  bool withPage = true)
{
    std::vector<Rect> ink;
    for (const auto& [from, to] : inkRows) ink.emplace_back(0, from, width, to);
    return TypeOfInk(width, height, ink, mark, withPage);
}

// Rows of ink `height` high every `pitch` units from the top, `count` of them.
std::vector<std::pair<int, int>> RowsAt(int pitch, int height, int count)
{
    std::vector<std::pair<int, int>> rows;
    for (int k = 0; k < count; ++k) rows.emplace_back(k * pitch, k * pitch + height);
    return rows;
}

}  // namespace

// The tree takes a rule, and lines of small or dense type, for an image; a picture's ink
// stands in no rows at one pitch, a dash is no longer than the type is high, and a thin
// stroke down the page stays what the tree said, lest it become a gutter's rule.
TEST(BlockTypeRules, RulesAndLinesOfTypeTakenForAPictureAreToldByTheirInk)
{
    struct Case {
        const char* what;
        int width, height;
        std::vector<std::pair<int, int>> ink;
        int type;
    };
    const Case cases[] = {
        {"a rule 2 units high, 100 long", 100, 2, {{0, 2}}, kBlockHorizontalLine},
        {"a dash 2 units high, 20 long: shorter than three lines of type are high", 20, 2, {{0, 2}}, kBlockImage},
        {"a band 6 units high, 100 long", 100, 6, {{0, 6}}, kBlockImage},
        {"a stroke 2 units wide, 100 high", 2, 100, {{0, 100}}, kBlockImage},
        {"five lines of type 4 units high at a pitch of 8", 60, 36, RowsAt(8, 4, 5), kBlockText},
        {"three lines of type 5 high at a pitch of 9", 60, 23, RowsAt(9, 5, 3), kBlockText},
        {"two lines of type", 60, 13, RowsAt(9, 5, 2), kBlockImage},
        {"an engraving inked all over", 60, 40, {{0, 40}}, kBlockImage},
        {"hatching at a pitch of 2", 60, 40, RowsAt(2, 1, 20), kBlockImage},
        {"bands of ink at pitches 4, 14, 5, 20", 60, 48, {{0, 2}, {4, 6}, {18, 20}, {23, 25}, {43, 46}}, kBlockImage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TypeOfPicture(c.width, c.height, c.ink, kCutsPicturesByTheirInk), c.type);
        // Layouts of earlier marks keep the tree's types.
        EXPECT_EQ(TypeOfPicture(c.width, c.height, c.ink, kCutsCellRowsApart), kBlockImage);
    }
    // Without the page its rows are not read.
    EXPECT_EQ(TypeOfPicture(60, 36, RowsAt(8, 4, 5), kCutsPicturesByTheirInk, false), kBlockImage);
}

// A line of type set with a space after every letter parts into letters side by side; the
// tree, seeing so little ink spread so wide, takes it for a picture. Letters 5 units high, at
// least a letter's width apart and no more than two heights, on one row, are a line of type.
TEST(BlockTypeRules, ALineOfSpacedLettersTakenForAPictureIsText)
{
    // Letters 3 wide and 5 high from x = 0, each `gap` units after the one before; `drop`
    // lowers every other letter.
    const auto letters = [](int count, int gap, int drop = 0) {
        std::vector<Rect> ink;
        for (int k = 0, x = 0; k < count; ++k, x += 3 + gap) {
            const int top = k % 2 == 1 ? drop : 0;
            ink.emplace_back(x, top, x + 3, top + 5);
        }
        return ink;
    };
    const auto widthOf = [](const std::vector<Rect>& ink) { return ink.back().right; };
    struct Case {
        const char* what;
        std::vector<Rect> ink;
        int type;
    };
    const Case cases[] = {
        {"six letters 7 apart", letters(6, 7), kBlockText},
        {"six letters 3 apart, a letter's width", letters(6, 3), kBlockText},
        {"a letter lost: five letters 7 apart, one 17", {{0, 0, 3, 5}, {10, 0, 13, 5}, {30, 0, 33, 5}, {40, 0, 43, 5},
                                                         {50, 0, 53, 5}}, kBlockText},
        {"three letters 7 apart", letters(3, 7), kBlockImage},
        {"six letters 2 apart: a word the reduction parted", letters(6, 2), kBlockImage},
        {"six marks 12 apart: further than two of their heights", letters(6, 12), kBlockImage},
        {"six letters, every other 3 units lower", letters(6, 7, 3), kBlockImage},
        {"gaps of 3, 12, 4, 14, 5: no one spacing", {{0, 0, 3, 5}, {6, 0, 9, 5}, {21, 0, 24, 5}, {28, 0, 31, 5},
                                                     {45, 0, 48, 5}, {53, 0, 56, 5}}, kBlockImage},
        {"six strokes 1 wide, 20 high, 7 apart", {{0, 0, 1, 20}, {8, 0, 9, 20}, {16, 0, 17, 20}, {24, 0, 25, 20},
                                                  {32, 0, 33, 20}, {40, 0, 41, 20}}, kBlockImage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int height = std::max_element(c.ink.begin(), c.ink.end(), [](const Rect& a, const Rect& b) {
                               return a.bottom < b.bottom;
                           })->bottom;
        EXPECT_EQ(TypeOfInk(widthOf(c.ink), height, c.ink, kCutsLetterSpacedRows), c.type);
        // Layouts of earlier marks keep the tree's types.
        EXPECT_EQ(TypeOfInk(widthOf(c.ink), height, c.ink, kCutsStripesWhole), kBlockImage);
    }
}

// A title in large capitals spaced out is as high and wide as a picture, and its strokes are
// as thick: it stays text. Ink that fills the same block is a plate.
TEST(BlockTypeRules, LargeSpacedCapitalsAreNoPictureBySize)
{
    const auto typeOf = [](bool spaced, int mark) {
        CLevelLay level;
        Page(level, {});
        ReducedPageFixtures::Page page(4 * 240, 60);
        const Rect block(0, 100, 380, 190);  // 9 text lines high, 38 long
        if (spaced) {
            for (int x = block.left; x < block.right; x += 85) page.FillReduced(x, block.top, x + 40, block.bottom);
        } else {
            page.FillReduced(block.left, block.top, block.right, block.bottom);
        }
        const int index = level.GetCount();
        auto title = std::make_unique<CBlock>(index, block.left, block.top, block.right, block.bottom, kBlockText);
        title->SetWBTrans(99);  // strokes 3 times the text's, F2 twice
        title->SetBlackPix(450);
        title->SetF2(9.0f);
        level.SetAtGrow(index, std::move(title));
        level.SetCount(index + 1);
        const CReducedBitmap reduced = page.Reduce();
        ApplyBlockTypeRules(level, StoredRules::ForMark(mark).typing, &reduced);
        return level.GetAt(index)->GetType();
    };
    EXPECT_EQ(typeOf(true, kCutsLetterSpacedRows), kBlockText);
    EXPECT_EQ(typeOf(false, kCutsLetterSpacedRows), kBlockImage);
    EXPECT_EQ(typeOf(true, kCutsStripesWhole), kBlockImage);
}

namespace {

// A block of the page with the measures the tree reads: its box, its type, and its mean black
// run (the black pixels over the black-to-white transitions plus one).
struct Piece {
    Rect box;
    int type;
    double run;
};

// Five lines of text 10 units high (the page's type), strokes 1.5 units, then `pieces`; the
// types of the pieces after the rules of `mark`.
std::vector<int> TypesOfPieces(const std::vector<Piece>& pieces, int mark)
{
    CLevelLay level;
    std::vector<Piece> all;
    for (int k = 0; k < 5; ++k) all.push_back({Rect(0, 15 * k, 100, 15 * k + 10), kBlockText, 1.5});
    all.insert(all.end(), pieces.begin(), pieces.end());
    for (const Piece& p : all) {
        const int index = level.GetCount();
        auto block = std::make_unique<CBlock>(index, p.box.left, p.box.top, p.box.right, p.box.bottom, p.type);
        const int transitions = 99;
        block->SetWBTrans(transitions);
        block->SetBlackPix(static_cast<int>(p.run * (transitions + 1)));
        level.SetAtGrow(index, std::move(block));
        level.SetCount(index + 1);
    }
    ApplyBlockTypeRules(level, StoredRules::ForMark(mark).typing);
    std::vector<int> types;
    for (int i = 5; i < level.GetCount(); ++i) types.push_back(level.GetAt(i)->GetType());
    return types;
}

}  // namespace

// A picture is at least two of the page's type heights each way, with the ink near it: the
// tree's specks, dashes and rows of type typed image or graphic are no pictures, while an
// ornament, an engraving and a small piece beside it stay pictures.
TEST(BlockTypeRules, InkLessThanTwoTypeHeightsEachWayIsNoPicture)
{
    struct Case {
        const char* what;
        std::vector<Piece> pieces;  // the last is looked at
        int type;
        int typeBefore;  // under the mark before
    };
    const Piece word{Rect(300, 200, 340, 210), kBlockText, 1.5};
    const Piece engraving{Rect(300, 300, 500, 500), kBlockImage, 4.0};
    const Case cases[] = {
        {"a dash 15 x 2 beside a word on its row",
         {word, {Rect(360, 204, 375, 206), kBlockGraphic, 15}},
         kBlockText,
         kBlockGraphic},
        {"a dash 15 x 2 alone", {{Rect(360, 404, 375, 406), kBlockGraphic, 15}}, kBlockHorizontalLine, kBlockGraphic},
        {"a speck 6 x 6", {{Rect(360, 400, 366, 406), kBlockImage, 1.2}}, kBlockText, kBlockImage},
        {"a row of type 200 x 12", {{Rect(300, 400, 500, 412), kBlockGraphic, 1.5}}, kBlockText, kBlockGraphic},
        {"a row of small type 100 x 4",
         {{Rect(300, 400, 400, 404), kBlockImage, 1.5}},
         kBlockText,
         kBlockHorizontalLine},
        {"a rule 100 x 2", {{Rect(300, 400, 400, 402), kBlockImage, 50}}, kBlockHorizontalLine, kBlockHorizontalLine},
        {"a rule 100 x 2 broken into dashes",
         {{Rect(300, 400, 400, 402), kBlockImage, 1.5}},
         kBlockHorizontalLine,
         kBlockHorizontalLine},
        {"a bar 100 x 8", {{Rect(300, 400, 400, 408), kBlockGraphic, 25}}, kBlockHorizontalLine, kBlockGraphic},
        {"a short stroke down 2 x 15", {{Rect(360, 400, 362, 415), kBlockGraphic, 15}}, kBlockText, kBlockGraphic},
        {"a blot 12 x 12", {{Rect(360, 400, 372, 412), kBlockImage, 6}}, kBlockImage, kBlockImage},
        {"an ornament 150 x 25", {{Rect(300, 400, 450, 425), kBlockGraphic, 4}}, kBlockGraphic, kBlockGraphic},
        {"a hatched engraving 200 x 200", {engraving}, kBlockImage, kBlockImage},
        {"a speck 6 x 6 five units beside the engraving",
         {engraving, {Rect(505, 400, 511, 406), kBlockImage, 1.2}},
         kBlockImage,
         kBlockImage},
        {"a dash 15 x 2 under a word, not on its row",
         {word, {Rect(300, 225, 315, 227), kBlockGraphic, 15}},
         kBlockHorizontalLine,
         kBlockGraphic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TypesOfPieces(c.pieces, kCutsPicturesOfTypeSize).back(), c.type);
        EXPECT_EQ(TypesOfPieces(c.pieces, kCutsWordSpaceChannelsUncut).back(), c.typeBefore);
    }
}

namespace {

// `count` rows of ink `height` high, `pitch` apart, across `width` units, every row falling
// one unit every `run` units across (0: level); with `word` > 0, words `word` units long
// with 3 units of paper between them, else unbroken strokes.
std::vector<Rect> Rows(int width, int count, int pitch, int height, int run, int word)
{
    std::vector<Rect> ink;
    for (int k = 0; k < count; ++k)
        for (int x = 0; x < width; ++x) {
            if (word > 0 && x % (word + 3) >= word) continue;
            const int top = k * pitch + (run > 0 ? x / run : 0);
            ink.emplace_back(x, top, x + 1, top + height);
        }
    return ink;
}

}  // namespace

// Rows of type are read against the page's type (10 units here) in strips four type heights
// wide, where a paragraph on a page scanned a little askew still shows its rows; hatching,
// strokes at one pitch without the paper between letters, stays a picture, askew or level.
TEST(BlockTypeRules, RowsOfTypeAreReadInStripsOfThePagesTypeAndHatchingStaysAPicture)
{
    struct Case {
        const char* what;
        std::vector<Rect> ink;
        int type;
        int typeBefore;  // under the mark before
    };
    const int width = 160;
    const Case cases[] = {
        {"six rows of words 7 high at a pitch of 14, falling 8 units across", Rows(width, 6, 14, 7, 20, 12), kBlockText,
         kBlockImage},
        {"the same rows level", Rows(width, 6, 14, 7, 0, 12), kBlockText, kBlockText},
        {"hatching 2 high at a pitch of 14, falling 8 units across", Rows(width, 6, 14, 2, 20, 0), kBlockImage,
         kBlockText},
        {"hatching 2 high at a pitch of 14, level", Rows(width, 6, 14, 2, 0, 0), kBlockImage, kBlockText},
        {"rows of words 3 high at a pitch of 6, closer than the type, falling", Rows(width, 12, 6, 3, 20, 12),
         kBlockImage, kBlockImage},
        {"an engraving inked all over", {Rect(0, 0, width, 80)}, kBlockImage, kBlockImage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int height = 0;
        for (const Rect& r : c.ink) height = std::max(height, r.bottom);
        EXPECT_EQ(TypeOfInk(width, height, c.ink, kCutsRowsOfTypeInStrips), c.type);
        EXPECT_EQ(TypeOfInk(width, height, c.ink, kCutsPicturesOfTypeSize), c.typeBefore);
    }
}

// Rows of type set touching (bodies 6 high at a pitch of 12, words 12 wide 3 apart, each with a
// descender and an ascender 3 wide that meet the next row's strokes) leave no paper between
// the rows, only valleys of a fifth of the bodies' ink. Five rows or more are text; fewer, or
// bodies unbroken by the paper between words, stay a picture, as under the marks before.
TEST(BlockTypeRules, RowsOfTypeSetTouchingTakenForAPictureAreText)
{
    const int width = 150;
    const auto rows = [width](int count, int word) {
        std::vector<Rect> ink;
        for (int k = 0; k < count; ++k)
            for (int x = 0, top = 3 + 12 * k; x + word <= width; x += 15) {
                ink.emplace_back(x, top, x + word, top + 6);
                ink.emplace_back(x + 1, top + 6, x + 4, top + 9);
                ink.emplace_back(x + 8, top - 3, x + 11, top);
            }
        return ink;
    };
    struct Case {
        const char* what;
        int count, word, type;
    };
    for (const Case& c : {Case{"six rows of words", 6, 12, kBlockText}, Case{"eight rows of words", 8, 12, kBlockText},
                          Case{"four rows of words", 4, 12, kBlockImage},
                          Case{"six rows of unbroken bars", 6, 15, kBlockImage}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TypeOfInk(width, 12 * c.count, rows(c.count, c.word), kCutsTouchingRowsApart), c.type);
        EXPECT_EQ(TypeOfInk(width, 12 * c.count, rows(c.count, c.word), kCutsJoinsAcrossEmptyRowsByEvidence),
                  kBlockImage);
    }
}

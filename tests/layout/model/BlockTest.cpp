/*
 * Checks the construction defaults of CBlock, what copying keeps compared with moving, the label
 * operations, the pixel-density validity rule and the inside and overlap predicates. FullBlock
 * builds a block with every field set to a non-default value, so the copy and move tests can tell
 * which fields survive. A copy keeps only the rectangle, text, number, type and first label, while
 * a move keeps everything.
 */
#include "layout/model/Block.h"

#include <gtest/gtest.h>

namespace {

// Every setter is given a distinct non-zero value, so a field that a copy drops shows up as zero
// or empty.
CBlock FullBlock()
{
    CBlock block(7, 1, 2, 30, 40, kBlockText);
    block.SetText("text");
    block.AddLabel("title");
    block.AddLabel("author");
    block.AddSubBlock(3);
    block.AddSubBlock(4);
    block.SetBlackPix(50);
    block.SetWBTrans(9);
    block.SetF1(1.5f);
    block.SetF2(2.5f);
    block.SetF3(3.5f);
    return block;
}

}  // namespace

TEST(Block, NewBlocksHaveZeroCountersAndEmptyLists)
{
    const CBlock plain;
    EXPECT_EQ(plain.GetRect(), Rect());
    EXPECT_EQ(plain.GetNumber(), 0);
    EXPECT_EQ(plain.GetType(), 0);
    EXPECT_TRUE(plain.GetLabelList().isEmpty());
    EXPECT_EQ(plain.GetLabel(), "");

    const CBlock block(4, 10, 20, 30, 40, kBlockImage);
    EXPECT_EQ(block.GetRect(), Rect(10, 20, 30, 40));
    EXPECT_EQ(block.GetNumber(), 4);
    EXPECT_EQ(block.GetType(), kBlockImage);
    EXPECT_EQ(block.GetBlackPix(), 0);
    EXPECT_EQ(block.GetWBTrans(), 0);
    EXPECT_EQ(block.GetF1() + block.GetF2() + block.GetF3(), 0.0f);
    EXPECT_TRUE(block.GetSubBlocks().empty());
    // Centres are the midpoints of the edges: (10 + 30) / 2 = 20 and (20 + 40) / 2 = 30.
    EXPECT_EQ(block.GetCenterX(), 20);
    EXPECT_EQ(block.GetCenterY(), 30);
}

TEST(Block, CopyCarriesRectangleTextNumberTypeAndOnlyTheFirstLabel)
{
    const CBlock source = FullBlock();
    const CBlock copy(source);
    EXPECT_EQ(copy.GetRect(), source.GetRect());
    EXPECT_EQ(copy.GetText(), "text");
    EXPECT_EQ(copy.GetNumber(), 7);
    EXPECT_EQ(copy.GetType(), kBlockText);
    // Sub-blocks, the pixel counters and the features are not copied and read back as zero or
    // empty.
    EXPECT_EQ(copy.GetLabelList(), QStringList{"title"});
    EXPECT_TRUE(copy.GetSubBlocks().empty());
    EXPECT_EQ(copy.GetBlackPix(), 0);
    EXPECT_EQ(copy.GetWBTrans(), 0);
    EXPECT_EQ(copy.GetF1(), 0.0f);

    // A source without labels gives one empty label.
    const CBlock unlabelled(1, 0, 0, 5, 5, kBlockText);
    const CBlock copyOfUnlabelled(unlabelled);
    EXPECT_EQ(copyOfUnlabelled.GetLabelList(), QStringList{""});

    CBlock target = FullBlock();
    // Assignment follows the copy rule as well: the text becomes the source's empty text and the
    // labels become one empty label.
    target = unlabelled;
    EXPECT_EQ(target.GetLabelList(), QStringList{""});
    EXPECT_EQ(target.GetRect(), unlabelled.GetRect());
    EXPECT_EQ(target.GetText(), "");
}

TEST(Block, MovingKeepsEveryField)
{
    CBlock moved = FullBlock();
    const CBlock block(std::move(moved));
    EXPECT_EQ(block.GetLabelList(), (QStringList{"title", "author"}));
    EXPECT_EQ(block.GetSubBlocks(), (std::vector<int>{3, 4}));
    EXPECT_EQ(block.GetBlackPix(), 50);
    EXPECT_EQ(block.GetF3(), 3.5f);
}

TEST(Block, LabelOperations)
{
    CBlock block;
    // An exact duplicate is not added again, but "l2" differs from "L2" only in case and is added.
    block.MergeLabel("L1");  // no label yet
    EXPECT_EQ(block.GetLabelList(), QStringList{"L1"});
    block.MergeLabel("L2");
    block.MergeLabel("L2");
    block.MergeLabel("l2");  // case-sensitive
    EXPECT_EQ(block.GetLabelList(), (QStringList{"L1", "L2", "l2"}));

    block.SetLabel(kUndefinedLabel);
    block.AddLabel("old");
    // With kUndefinedLabel first, MergeLabel replaces the whole list, so "old" goes too.
    block.MergeLabel("L3");
    EXPECT_EQ(block.GetLabelList(), QStringList{"L3"});

    block.SetLabels({"a", "b"});
    QStringList collected{"x"};
    // GetLabels appends to the caller's list instead of replacing it, so "x" stays in front.
    block.GetLabels(collected);
    EXPECT_EQ(collected, (QStringList{"x", "a", "b"}));
    EXPECT_EQ(block.GetLabel(), "a");
    block.SetLabel("");
    EXPECT_EQ(block.GetLabelList(), QStringList{""});
}

TEST(Block, IsValidUsesEdgeDifferencesAndIntegerDivision)
{
    // Six pixels fail although 100 / 6 = 16, so validity needs enough black pixels as well as an
    // area-to-pixel ratio below 20.
    struct Case {
        Rect rect;
        int blackPixels;
        int valid;
    } cases[] = {
        {{0, 0, 20, 5}, 7, 1},  // 100 / 7 = 14
        {{0, 0, 20, 5}, 6, 0},  // too few pixels
        {{0, 0, 1, 1}, 5, 0},   // invalid whatever the size
        {{0, 0, 0, 0}, 0, 0},   // no pixels at all
        {{0, 0, 20, 7}, 7, 0},  // 140 / 7 = 20
        {{0, 0, 19, 7}, 7, 1},  // 133 / 7 = 19
    };
    for (const Case& c : cases) {
        CBlock block(0, c.rect.left, c.rect.top, c.rect.right, c.rect.bottom, 0);
        block.SetBlackPix(c.blackPixels);
        // Left and top are 0, so right and bottom print as the width and height.
        EXPECT_EQ(block.IsValid(), c.valid) << c.rect.right << "x" << c.rect.bottom << " P=" << c.blackPixels;
    }
}

TEST(Block, InsideIsClosedAndOverlapsAreStrict)
{
    const CBlock block(0, 10, 10, 20, 20, 0);
    // Bounds are closed: the block counts as inside its own rectangle, and moving any edge of the
    // given rectangle inward by one unit makes the answer 0.
    EXPECT_EQ(block.IsInside(10, 10, 20, 20), 1);
    EXPECT_EQ(block.IsInside(11, 10, 20, 20), 0);
    EXPECT_EQ(block.IsInside(10, 10, 19, 20), 0);
    EXPECT_EQ(block.IsInside(10, 10, 20, 19), 0);

    const CBlock touchingRight(1, 20, 0, 30, 10, 0);
    const CBlock overlappingRight(2, 19, 20, 30, 30, 0);
    // Edges that only touch, right 20 against left 20, do not overlap, while one unit of overlap
    // does.
    EXPECT_EQ(block.OverlapsHorizontally(&touchingRight), 0);
    EXPECT_EQ(block.OverlapsHorizontally(&overlappingRight), 1);
    EXPECT_EQ(block.OverlapsVertically(&touchingRight), 0);     // 10..20 against 0..10
    EXPECT_EQ(block.OverlapsVertically(&overlappingRight), 0);  // 10..20 against 20..30
    const CBlock overlappingBelow(3, 0, 19, 5, 25, 0);
    EXPECT_EQ(block.OverlapsVertically(&overlappingBelow), 1);
    EXPECT_EQ(block.OverlapsVertically(nullptr), 0);
}

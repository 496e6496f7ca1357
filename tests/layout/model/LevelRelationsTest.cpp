#include "layout/model/Block.h"
#include "layout/model/LevelLay.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// A level holding the rectangles in order, numbered from `firstNumber`, count set.
std::unique_ptr<CLevelLay> MakeLevel(std::initializer_list<Rect> rects, int firstNumber = 0)
{
    auto level = std::make_unique<CLevelLay>(10, 5);
    int i = 0;
    for (const Rect& r : rects) {
        level->SetAtGrow(i, std::make_unique<CBlock>(firstNumber + i, r.left, r.top, r.right, r.bottom, kBlockText));
        ++i;
    }
    level->SetCount(i);
    return level;
}

std::vector<Rect> Rects(const CLevelLay& level, int count)
{
    std::vector<Rect> rects;
    for (int i = 0; i < count; ++i) rects.push_back(level.GetAt(i)->GetRect());
    return rects;
}

std::vector<int> Numbers(const CLevelLay& level, int count)
{
    std::vector<int> numbers;
    for (int i = 0; i < count; ++i) numbers.push_back(level.GetAt(i)->GetNumber());
    return numbers;
}

}  // namespace

TEST(LevelSorts, OrderByTheirKeysAndLeaveNumbersAlone)
{
    auto level = MakeLevel({{5, 12, 9, 20}, {3, 12, 8, 20}, {5, 10, 9, 20}, {3, 10, 8, 20}});
    level->SortByTopLeft();
    EXPECT_EQ(Rects(*level, 4), (std::vector<Rect>{{3, 10, 8, 20}, {5, 10, 9, 20}, {3, 12, 8, 20}, {5, 12, 9, 20}}));
    EXPECT_EQ(Numbers(*level, 4), (std::vector<int>{3, 2, 1, 0}));

    level->SortByLeftTop();
    EXPECT_EQ(Rects(*level, 4), (std::vector<Rect>{{3, 10, 8, 20}, {3, 12, 8, 20}, {5, 10, 9, 20}, {5, 12, 9, 20}}));
    level->SortByNumber();
    EXPECT_EQ(Numbers(*level, 4), (std::vector<int>{0, 1, 2, 3}));
}

TEST(LevelSorts, EqualKeysFollowTheExchangeOrder)
{
    // Two blocks with equal keys, then one that sorts first: the exchanges leave the
    // equal pair reversed (a stable sort would not).
    auto level = MakeLevel({{5, 10, 9, 20}, {5, 10, 9, 20}, {0, 0, 4, 4}});
    level->SortByTopLeft();
    EXPECT_EQ(Numbers(*level, 3), (std::vector<int>{2, 1, 0}));
}

TEST(LevelMerge, TouchingBlocksStayOverlappingBlocksUnite)
{
    auto touching = MakeLevel({{0, 0, 10, 10}, {10, 0, 20, 10}});
    EXPECT_EQ(touching->MergeOverlapping(0), 2);

    auto overlapping = MakeLevel({{0, 0, 10, 10}, {9, 0, 20, 10}});
    EXPECT_EQ(overlapping->MergeOverlapping(0), 1);
    EXPECT_EQ(overlapping->GetAt(0)->GetRect(), Rect(0, 0, 20, 10));
    EXPECT_EQ(overlapping->GetCount(), 2) << "the caller stores the new count";

    auto degenerate = MakeLevel({{5, 0, 5, 10}, {0, 0, 10, 10}});  // zero width
    EXPECT_EQ(degenerate->MergeOverlapping(0), 2);

    auto chain = MakeLevel({{0, 0, 10, 10}, {8, 0, 20, 10}, {18, 0, 30, 10}});
    EXPECT_EQ(chain->MergeOverlapping(0), 1);
    EXPECT_EQ(chain->GetAt(0)->GetRect(), Rect(0, 0, 30, 10));
}

// A pair the caller keeps apart stays so however the two overlap; each still merges with the
// others it meets, and a survivor that grows into another block meets it.
TEST(LevelMerge, APairKeptApartStaysApart)
{
    const Rect kept(0, 0, 10, 10);
    const auto apartFromKept = [&kept](const CBlock& a, const CBlock& b) {
        return (a.GetRect() == kept) != (b.GetRect() == kept);
    };
    auto level = MakeLevel({kept, {5, 5, 20, 20}, {18, 0, 30, 10}, {35, 35, 50, 50}, {45, 25, 55, 40}});
    ASSERT_EQ(level->MergeOverlapping(1, apartFromKept), 3);
    EXPECT_EQ(Rects(*level, 3), (std::vector<Rect>{kept, {5, 0, 30, 20}, {35, 25, 55, 50}}));
    EXPECT_EQ(Numbers(*level, 3), (std::vector<int>{0, 1, 2}));

    auto plain = MakeLevel({kept, {5, 5, 20, 20}, {18, 0, 30, 10}});
    ASSERT_EQ(plain->MergeOverlapping(1, {}), 1);
    EXPECT_EQ(plain->GetAt(0)->GetRect(), Rect(0, 0, 30, 20));
}

TEST(LevelMerge, ModesDecideTypesAndSubBlocks)
{
    for (int mode : {0, 1}) {
        auto level = MakeLevel({{0, 0, 10, 10}, {5, 5, 20, 20}});
        CBlock* text = level->GetAt(0);
        CBlock* line = level->GetAt(1);
        line->SetType(kBlockHorizontalLine);
        text->AddSubBlock(4);
        line->AddSubBlock(7);
        line->AddSubBlock(8);
        text->SetBlackPix(10);
        line->SetBlackPix(5);
        text->SetWBTrans(3);
        line->SetWBTrans(2);

        ASSERT_EQ(level->MergeOverlapping(mode), 1);
        const CBlock* survivor = level->GetAt(0);
        EXPECT_EQ(survivor->GetBlackPix(), 15);
        EXPECT_EQ(survivor->GetWBTrans(), 5);
        if (mode == 1) {
            EXPECT_EQ(survivor->GetType(), kBlockMixed);
            EXPECT_EQ(survivor->GetSubBlocks(), (std::vector<int>{4, 7, 8}));
        } else {
            EXPECT_EQ(survivor->GetType(), kBlockText);
            EXPECT_EQ(survivor->GetSubBlocks(), std::vector<int>{4});
        }
    }
}

TEST(LevelMerge, NumbersFollowSurvivorsAndRemovals)
{
    // Blocks at 1 and 2 unite: the survivor takes its position as number, the block behind
    // the removed one is lowered by one, the first keeps its offset.
    auto level = MakeLevel({{0, 0, 5, 5}, {100, 0, 110, 10}, {105, 0, 120, 10}, {200, 0, 210, 10}}, 10);
    ASSERT_EQ(level->MergeOverlapping(0), 3);
    EXPECT_EQ(Numbers(*level, 3), (std::vector<int>{10, 1, 12}));
    EXPECT_EQ(level->GetAt(2)->GetRect(), Rect(200, 0, 210, 10));
}

TEST(LevelMerge, LastBlockOverlappingTheFirstAndASurvivorThatGrowsBackwards)
{
    auto lastOnFirst = MakeLevel({{0, 0, 10, 10}, {50, 50, 60, 60}, {70, 70, 80, 80}, {5, 5, 15, 15}});
    ASSERT_EQ(lastOnFirst->MergeOverlapping(1), 3);
    EXPECT_EQ(Rects(*lastOnFirst, 3), (std::vector<Rect>{{0, 0, 15, 15}, {50, 50, 60, 60}, {70, 70, 80, 80}}));
    EXPECT_EQ(Numbers(*lastOnFirst, 3), (std::vector<int>{0, 1, 2}));

    // Blocks 1 and 2 unite into a rectangle that reaches block 0, which was scanned before:
    // the later scan finds it behind, block 0 survives and the scan restarts from 0.
    auto backwards = MakeLevel({{0, 0, 10, 10}, {20, 0, 30, 20}, {0, 15, 25, 25}});
    for (int i = 0; i < 3; ++i) backwards->GetAt(i)->AddSubBlock(i);
    ASSERT_EQ(backwards->MergeOverlapping(1), 1);
    EXPECT_EQ(backwards->GetAt(0)->GetRect(), Rect(0, 0, 30, 25));
    EXPECT_EQ(backwards->GetAt(0)->GetNumber(), 0);
    EXPECT_EQ(backwards->GetAt(0)->GetSubBlocks(), (std::vector<int>{0, 1, 2}));
}

TEST(LevelLabels, ResetGivesEveryBlockUndefined)
{
    auto level = MakeLevel({{0, 0, 1, 1}, {2, 2, 3, 3}});
    level->GetAt(0)->SetLabels({"a", "b"});
    level->ResetLabels();
    EXPECT_EQ(level->GetAt(0)->GetLabelList(), QStringList{"undefined"});
    EXPECT_EQ(level->GetAt(1)->GetLabelList(), QStringList{"undefined"});
}

TEST(LevelRelations, IsOnTopBoundaries)
{
    struct Case {
        Rect below;
        int answer;
    } cases[] = {
        {{0, 100, 100, 120}, -1},   // starts at A's bottom
        {{0, 150, 100, 170}, 1},    // 50 below
        {{0, 151, 100, 170}, -2},   // 51 below
        {{200, 120, 300, 130}, 0},  // no centre within the other
        {{40, 120, 300, 130}, 1},   // A's centre x 50 within B
        {{99, 120, 101, 130}, 1},   // B's centre x 100 on A's right edge
        {{100, 120, 104, 130}, 0},  // B's centre x 102 beyond it
    };
    for (const Case& c : cases) {
        auto level = MakeLevel({{0, 0, 100, 100}, c.below});
        EXPECT_EQ(level->IsOnTop(0, 1), c.answer) << c.below.left << "," << c.below.top;
    }
}

TEST(LevelRelations, IsToRightBoundaries)
{
    struct Case {
        Rect right;
        int answer;
    } cases[] = {
        {{99, 0, 120, 100}, -1},                              // starts before A's right edge
        {{100, 0, 120, 100}, 1},                              // touching edges count
        {{200, 0, 220, 100}, 1},                              // 100 away
        {{201, 0, 220, 100}, -2},                             // 101 away
        {{120, 200, 130, 300}, 0}, {{120, 99, 130, 101}, 1},  // centre y 100 on A's bottom edge
    };
    for (const Case& c : cases) {
        auto level = MakeLevel({{0, 0, 100, 100}, c.right});
        EXPECT_EQ(level->IsToRight(0, 1), c.answer) << c.right.left << "," << c.right.top;
    }
}

TEST(LevelRelations, MatricesStopARowAtTheFirstTooFarBlock)
{
    // Unsorted on purpose: block 2 would be on top of 0 but block 1 ends the row's scan.
    auto level = MakeLevel({{0, 0, 100, 100}, {0, 200, 100, 220}, {0, 120, 100, 130}});
    OnTopMatrix onTop;
    EXPECT_EQ(level->BuildOnTopMatrix(onTop), 0);
    ASSERT_EQ(onTop.Size(), 3);
    EXPECT_EQ(onTop(0, 2), 0);
    level->SortByTopLeft();
    EXPECT_EQ(level->BuildOnTopMatrix(onTop), 1);
    EXPECT_EQ(onTop(0, 1), 1);

    auto row = MakeLevel({{0, 0, 100, 100}, {250, 0, 270, 100}, {150, 0, 170, 100}});
    ToRightMatrix toRight;
    row->BuildToRightMatrix(toRight);
    EXPECT_EQ(toRight(0, 2), 0);
    row->SortByLeftTop();
    row->BuildToRightMatrix(toRight);
    EXPECT_EQ(toRight(0, 1), 1);
    EXPECT_EQ(toRight(0, 2), 0);
    EXPECT_EQ(toRight(1, 2), 1);

    auto single = MakeLevel({{0, 0, 10, 10}});
    EXPECT_EQ(single->BuildOnTopMatrix(onTop), 0);
    single->BuildToRightMatrix(toRight);
    AlignmentMatrix alignment;
    single->BuildAlignmentMatrix('c', alignment);
    EXPECT_EQ(onTop(0, 0) + toRight(0, 0) + alignment(0, 0), 0);
}

TEST(LevelRelations, AlignmentCodes)
{
    AlignmentMatrix m;

    // Left edges 4 apart at block 1, right edges equal at block 2.
    auto separate = MakeLevel({{0, 0, 100, 10}, {4, 20, 50, 30}, {30, 40, 100, 50}});
    separate->BuildAlignmentMatrix('c', m);
    EXPECT_EQ(m(0, 1), kAlignFirstEdge);
    EXPECT_EQ(m(0, 2), kAlignSecondEdge);
    EXPECT_EQ(m(1, 2), kAlignNone);

    auto fiveApart = MakeLevel({{0, 0, 100, 10}, {5, 20, 60, 30}});
    fiveApart->BuildAlignmentMatrix('c', m);
    EXPECT_EQ(m(0, 1), kAlignNone);

    // The same block first on both edges: one code 4 and nothing else in the row.
    auto both = MakeLevel({{0, 0, 100, 10}, {3, 20, 98, 30}, {0, 40, 100, 50}});
    both->BuildAlignmentMatrix('c', m);
    EXPECT_EQ(m(0, 1), kAlignBothEdges);
    EXPECT_EQ(m(0, 2), kAlignNone);
    EXPECT_EQ(m(1, 2), kAlignBothEdges);

    // Centres only when the block has no edge alignment at all.
    auto centred = MakeLevel({{0, 0, 100, 10}, {40, 20, 60, 30}});
    centred->BuildAlignmentMatrix('c', m);
    EXPECT_EQ(m(0, 1), kAlignCentre);
    auto edgeFirst = MakeLevel({{0, 0, 100, 10}, {40, 20, 60, 30}, {2, 40, 30, 50}});
    edgeFirst->BuildAlignmentMatrix('c', m);
    EXPECT_EQ(m(0, 1), kAlignNone);
    EXPECT_EQ(m(0, 2), kAlignFirstEdge);

    // Row kind: tops, bottoms and centre y.
    auto rows = MakeLevel({{0, 0, 10, 100}, {20, 4, 30, 60}, {40, 40, 50, 100}, {60, 0, 70, 100}});
    rows->BuildAlignmentMatrix('l', m);
    EXPECT_EQ(m(0, 1), kAlignFirstEdge);
    EXPECT_EQ(m(0, 2), kAlignSecondEdge);
    EXPECT_EQ(m(0, 3), kAlignNone);
    EXPECT_EQ(m(1, 3), kAlignFirstEdge);
    EXPECT_EQ(m(2, 3), kAlignSecondEdge);

    std::vector<int> first, second, centre, bothEdges;
    rows->FindRowAlignments(first, second, centre, bothEdges);
    EXPECT_EQ(first, (std::vector<int>{1, 3, 0, 0}));
    EXPECT_EQ(second, (std::vector<int>{2, 0, 3, 0}));
    EXPECT_EQ(bothEdges, (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(centre, (std::vector<int>{0, 0, 0, 0}));
}

TEST(LevelRelations, TwoHundredBlocksAreRelatedWithoutTruncation)
{
    // A column of 200 blocks 10 units apart, numbered in reverse of their place.
    auto level = std::make_unique<CLevelLay>();
    const int n = 200;
    for (int i = 0; i < n; ++i) {
        const int place = n - 1 - i;
        level->SetAtGrow(i, std::make_unique<CBlock>(i, 0, place * 20, 100, place * 20 + 10, kBlockText));
    }
    level->SetCount(n);
    level->SortByTopLeft();
    EXPECT_EQ(level->GetAt(0)->GetNumber(), n - 1);
    EXPECT_EQ(level->GetAt(n - 1)->GetNumber(), 0);

    OnTopMatrix onTop;
    // The next three blocks (10, 30 and 50 below) are on top; the fourth (70) ends the row.
    EXPECT_EQ(level->BuildOnTopMatrix(onTop), (n - 1) + (n - 2) + (n - 3));
    EXPECT_EQ(onTop.Size(), n);
    EXPECT_EQ(onTop(198, 199), 1);
    EXPECT_EQ(onTop(150, 153), 1);
    EXPECT_EQ(onTop(150, 154), 0);

    AlignmentMatrix alignment;
    level->BuildAlignmentMatrix('c', alignment);
    EXPECT_EQ(alignment(197, 198), kAlignBothEdges);
    EXPECT_EQ(alignment(199, 0), kAlignNone);

    // Stretch every block to touch the next: the merge unites all 200 into one.
    for (int i = 0; i < n; ++i) level->GetAt(i)->SetBottom(level->GetAt(i)->GetBottom() + 11);
    EXPECT_EQ(level->MergeOverlapping(0), 1);
    EXPECT_EQ(level->GetAt(0)->GetRect(), Rect(0, 0, 100, (n - 1) * 20 + 21));
}

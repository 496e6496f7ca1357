#include "layout/model/AreaBitmap.h"
#include "layout/model/Block.h"
#include "layout/model/LevelLay.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// Blocks owned by the fixture, listed in the given order.
class Blocks {
public:
    CBlock* Add(int left, int top, int right, int bottom, int type = kBlockText)
    {
        m_owned.push_back(std::make_unique<CBlock>(static_cast<int>(m_owned.size()), left, top, right, bottom, type));
        m_list.push_back(m_owned.back().get());
        return m_list.back();
    }
    const CBlockList& List() const { return m_list; }

private:
    std::vector<std::unique_ptr<CBlock>> m_owned;
    CBlockList m_list;
};

// Rows of blocks [top, bottom) one below the other, all 0..10 wide.
Blocks Stack(std::initializer_list<std::pair<int, int>> rows)
{
    Blocks blocks;
    for (auto [top, bottom] : rows) blocks.Add(0, top, 10, bottom);
    return blocks;
}

}  // namespace

TEST(AreaBitmap, EmptyAreaAnswersZeroAndIsSimple)
{
    CColumn column;
    CSection section;
    EXPECT_EQ(column.GetRect(), Rect());
    EXPECT_EQ(column.CAreaBitmap::GetMeanGap(), 0);
    EXPECT_EQ(column.GetMeanGap(), 0);
    EXPECT_EQ(column.GetGapDeviation(0), 0);
    EXPECT_EQ(column.GetMaxGap(), 0);
    EXPECT_EQ(section.IsSimple(), 1);
    section.SortBlocksByLeft();
    EXPECT_EQ(CColumn::GetRuntimeClassName(), std::string("CAreaBitmap"));
}

TEST(AreaBitmap, CollectKeepsSourceOrderAndClosedBounds)
{
    Blocks blocks;
    CBlock* onEdges = blocks.Add(10, 10, 50, 50);
    blocks.Add(9, 20, 30, 30);  // crosses the left edge by one unit
    CBlock* inner = blocks.Add(20, 20, 30, 30);
    blocks.Add(20, 20, 30, 51);  // crosses the bottom edge
    CAreaBitmap area(10, 10, 50, 50);
    area.CollectBlocks(blocks.List());
    EXPECT_EQ(area.GetBlocks(), (CBlockList{onEdges, inner}));

    // Collecting again from its own list replaces, never loses, the list.
    area.GetRect().right = 40;
    area.CollectBlocks(area.GetBlocks());
    EXPECT_EQ(area.GetBlocks(), CBlockList{inner});

    CLevelLay level(4, 2);
    level.SetAtGrow(0, std::make_unique<CBlock>(0, 20, 20, 25, 25, 0));
    level.SetAtGrow(1, std::make_unique<CBlock>(1, 0, 0, 5, 5, 0));
    level.SetAtGrow(2, std::make_unique<CBlock>(2, 30, 30, 35, 35, 0));
    level.SetCount(3);
    CAreaBitmap levelArea(10, 10, 50, 50);
    EXPECT_EQ(levelArea.CollectBlocks(level, 2), CBlockList{level.GetAt(0)});
    EXPECT_EQ(levelArea.CollectBlocks(level, 3), (CBlockList{level.GetAt(0), level.GetAt(2)}));
}

TEST(AreaBitmap, GapStatistics)
{
    // Gaps 10, -5 (overlap), 20, 30.
    Blocks blocks = Stack({{0, 10}, {20, 30}, {25, 35}, {55, 60}, {90, 100}});
    CColumn column(0, 0, 10, 100);
    column.SetBlocks(blocks.List());

    EXPECT_EQ(column.CAreaBitmap::GetMeanGap(), (10 + 20 + 30) / 3);
    EXPECT_EQ(column.GetMaxGap(), 100 / 15);  // 6: no positive gap qualifies
    EXPECT_EQ(column.GetMeanGap(), 0);
    // d = gap - 20: -10, -25, 0, 10; sum 825 over 4 pairs = 206, sqrt = 14.
    EXPECT_EQ(column.GetGapDeviation(20), 14);
    EXPECT_EQ(column.GetMaxHorizontalGap(), 2);

    // A taller column lets the smaller gaps count: max gap (200 - 0) / 15 = 13.
    Blocks tall = Stack({{0, 10}, {20, 30}, {60, 70}, {190, 200}});
    CColumn tallColumn(0, 0, 10, 200);
    tallColumn.SetBlocks(tall.List());
    EXPECT_EQ(tallColumn.GetMaxGap(), 13);
    EXPECT_EQ(tallColumn.GetMeanGap(), 10);  // only the gap of 10 is within 13
    EXPECT_EQ(tallColumn.CAreaBitmap::GetMeanGap(), (10 + 30 + 120) / 3);

    CSection section(0, 0, 10, 200);
    section.SetBlocks(tall.List());
    EXPECT_EQ(section.GetMeanGap(), (10 + 30 + 120) / 3);  // sections keep the plain mean

    Blocks one = Stack({{0, 10}});
    column.SetBlocks(one.List());
    EXPECT_EQ(column.GetGapDeviation(3), 0);
}

TEST(AreaBitmap, RegionNames)
{
    CSection section(3, 7, 120, 9);
    CColumn column(3, 7, 120, 9);
    EXPECT_EQ(section.GetName(), "");
    section.MakeName();
    column.MakeName();
    EXPECT_EQ(section.GetName(), "_3_7_120_9");
    EXPECT_EQ(column.GetName(), section.GetName());
    EXPECT_EQ(RegionName(Rect(-1, 0, 12, 40)), "_-1_0_12_40");

    // The name follows the rectangle only when made again.
    column.SetRect(0, 0, 1, 1);
    EXPECT_EQ(column.GetName(), "_3_7_120_9");
}

TEST(Section, IsSimpleCountsBands)
{
    // Three blocks side by side on one line and a fourth below: one break.
    Blocks lineAndBelow;
    lineAndBelow.Add(0, 0, 10, 10);
    lineAndBelow.Add(20, 2, 30, 12);
    lineAndBelow.Add(40, 0, 50, 8);
    lineAndBelow.Add(0, 20, 10, 30);
    CSection section;
    section.SetBlocks(lineAndBelow.List());
    EXPECT_EQ(section.IsSimple(), 1);

    Blocks threeBands = Stack({{0, 10}, {20, 30}, {40, 50}});
    section.SetBlocks(threeBands.List());
    EXPECT_EQ(section.IsSimple(), 1);

    Blocks fourBands = Stack({{0, 10}, {20, 30}, {40, 50}, {60, 70}});
    section.SetBlocks(fourBands.List());
    EXPECT_EQ(section.IsSimple(), 0);

    // A block above the reference counts a break but leaves the reference in place, so the
    // block after it, overlapping the reference, adds none.
    Blocks upAndBack = Stack({{50, 60}, {0, 10}, {55, 65}, {100, 110}});
    section.SetBlocks(upAndBack.List());
    EXPECT_EQ(section.IsSimple(), 1);  // breaks: above, then below = 2
    Blocks upTwice = Stack({{50, 60}, {0, 10}, {20, 30}, {100, 110}});
    section.SetBlocks(upTwice.List());
    EXPECT_EQ(section.IsSimple(), 0);  // 3 breaks
}

TEST(Section, SortBlocksByLeftKeepsTheMovedForwardRectangle)
{
    Blocks blocks;
    CBlock* a = blocks.Add(80, 40, 85, 50);
    CBlock* b = blocks.Add(10, 40, 15, 60);
    CBlock* c = blocks.Add(0, 50, 5, 60);
    CSection section;
    section.SetBlocks(blocks.List());
    section.SortBlocksByLeft();
    // Comparing with the block that moved back instead would stop at b, a, c.
    EXPECT_EQ(section.GetBlocks(), (CBlockList{c, b, a}));

    // Blocks on different lines keep their order; a line is put in reading order.
    Blocks lines;
    CBlock* l1b = lines.Add(50, 0, 60, 10);
    CBlock* l1a = lines.Add(0, 0, 10, 10);
    CBlock* l2 = lines.Add(0, 20, 10, 30);
    CBlock* l1c = lines.Add(70, 2, 80, 8);
    section.SetBlocks(lines.List());
    section.SortBlocksByLeft();
    EXPECT_EQ(section.GetBlocks(), (CBlockList{l1a, l1b, l2, l1c}));
}

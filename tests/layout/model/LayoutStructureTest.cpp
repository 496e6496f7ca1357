/*
 * Checks CLayout: its five levels sized and grown by kLevelTable, block removal with renumbering,
 * SetBlock and SetLevel handing back what they replace, searches limited to the block count,
 * Reset, CopyFrom and SameRegions. Fill stores numbered blocks and keeps the count in step, and
 * Numbers reads them back up to that count. MakeRegion sets the number and parent name before
 * MakeName, which derives the name from the rectangle. CopyFrom is checked after the source is
 * destroyed, so the copy must own every block and region it holds.
 */
#include "layout/model/Layout.h"
#include "platform/Paths.h"
#include "tests/common/TestEnvironment.h"

#include <QDir>
#include <QSqlDatabase>
#include <gtest/gtest.h>

namespace {

// Stores blocks numbered `numbers` at indices 0.. of `level`, 10 units apart, and sets the count.
void Fill(CLayout& layout, int level, std::initializer_list<int> numbers)
{
    // Block i lies at (i * 10, 0, i * 10 + 5, 5), and the count is raised after each store, so it
    // always equals the blocks stored.
    int i = 0;
    for (int number : numbers) {
        layout.SetBlock(level, i, std::make_unique<CBlock>(number, i * 10, 0, i * 10 + 5, 5, kBlockText));
        layout.SetBlockCount(level, ++i);
    }
}

std::vector<int> Numbers(const CLayout& layout, int level)
{
    std::vector<int> numbers;
    // Only entries below the block count are read; anything stored past it is ignored.
    for (int i = 0; i < layout.GetBlockCount(level); ++i) numbers.push_back(layout.GetBlock(level, i)->GetNumber());
    return numbers;
}

template <typename Region> std::unique_ptr<Region> MakeRegion(const Rect& rect, int number, const QString& parentName)
{
    auto region = std::make_unique<Region>(rect);
    region->SetNumber(number);
    region->SetParentName(parentName);
    region->MakeName();
    return region;
}

}  // namespace

TEST(Layout, NewLayoutHasFiveEmptyLevelsOfTheTableSizes)
{
    CLayout layout;
    // These are the initial sizes of the levels, in table order.
    const int sizes[kLevelCount] = {150, 75, 35, 20, 15};
    for (int level = 0; level < kLevelCount; ++level) {
        ASSERT_NE(layout.GetLevel(level), nullptr);
        EXPECT_EQ(layout.GetBlockCount(level), 0);
        EXPECT_EQ(layout.GetLevel(level)->GetSize(), sizes[level]);
    }
    EXPECT_TRUE(layout.GetSections().empty());
    EXPECT_TRUE(layout.GetColumns().empty());
    EXPECT_TRUE(layout.GetCorrections().isEmpty());
    EXPECT_EQ(layout.GetPageId(), 0);
    EXPECT_EQ(layout.GetDocumentClass(), "");

    const char* codes[kLevelCount] = {"BB", "L", "SL", "F1", "F2"};
    const char* words[kLevelCount] = {"block", "line", "set", "frame1", "frame2"};
    const char* views[kLevelCount] = {"Basic Blocks", "Line", "Set Of Line", "Frame1", "Frame2"};
    // A level that must grow for a higher index grows by its step.
    const int steps[kLevelCount] = {50, 20, 15, 10, 5};
    for (int level = 0; level < kLevelCount; ++level) {
        EXPECT_STREQ(kLevelTable[level].databaseCode, codes[level]);
        EXPECT_STREQ(kLevelTable[level].fileWord, words[level]);
        EXPECT_STREQ(kLevelTable[level].viewName, views[level]);
        EXPECT_EQ(layout.GetLevel(level)->GetGrowthStep(), steps[level]);
    }
}

TEST(Layout, RemoveBlockLowersTheNumbersBehindIt)
{
    CLayout layout;
    Fill(layout, 0, {0, 1, 2, 3, 4});
    // After index 2 is removed, the block at index 3 moves down to index 2.
    const Rect third = layout.GetBlock(0, 3)->GetRect();
    layout.RemoveBlock(0, 2);
    EXPECT_EQ(layout.GetBlockCount(0), 4);
    // The numbers behind the removed block drop by one: 3 and 4 become 2 and 3.
    EXPECT_EQ(Numbers(layout, 0), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(layout.GetBlock(0, 2)->GetRect(), third);

    // Numbers are lowered, not reassigned: an offset stays.
    Fill(layout, 1, {5, 6, 7});
    // Removing the block at index 1 lowers the 7 to 6, while the 5 before it keeps its offset.
    layout.GetLevel(1)->RemoveBlock(1);
    EXPECT_EQ(Numbers(layout, 1), (std::vector<int>{5, 6}));

    // Index 5 is beyond the count of 2, so nothing is removed.
    layout.RemoveBlock(1, 5);  // outside the count: nothing happens
    EXPECT_EQ(layout.GetBlockCount(1), 2);
}

TEST(Layout, SetBlockGrowsByTheStepAndHandsBackTheOldBlock)
{
    CLayout layout;
    // Level 4 starts at size 15; index 15 needs one more entry, so it grows by the step of 5 to
    // 20. The entry was empty, so null comes back, and SetBlock leaves the count at 0.
    EXPECT_EQ(layout.SetBlock(4, 15, std::make_unique<CBlock>()), nullptr);
    EXPECT_EQ(layout.GetLevel(4)->GetSize(), 20);
    EXPECT_EQ(layout.GetBlockCount(4), 0);
    layout.SetBlock(4, 40, std::make_unique<CBlock>());
    // Index 40 is past 20 + 5, so the level grows straight to 41, which is the index plus one.
    EXPECT_EQ(layout.GetLevel(4)->GetSize(), 41);

    auto first = std::make_unique<CBlock>(1, 0, 0, 1, 1, 0);
    CBlock* firstAddress = first.get();
    layout.SetBlock(2, 0, std::move(first));
    auto previous = layout.SetBlock(2, 0, std::make_unique<CBlock>(2, 0, 0, 1, 1, 0));
    // The replaced block is handed back to the caller, who now owns it.
    EXPECT_EQ(previous.get(), firstAddress);
    EXPECT_EQ(layout.GetBlock(2, 0)->GetNumber(), 2);

    // A default level starts with size 0, so SetAtGrow(3) grows it to exactly 4.
    CLevelLay growsToFit;  // the segmentation's level: no initial entries
    growsToFit.SetAtGrow(3, std::make_unique<CBlock>());
    EXPECT_EQ(growsToFit.GetSize(), 4);
}

TEST(Layout, FindBlockNumberLooksOnlyBelowTheCount)
{
    CLayout layout;
    Fill(layout, 0, {10, 11, 12});
    // The match is on the exact rectangle: block 11 sits at (10, 0, 15, 5), and a bottom of 6
    // finds nothing.
    EXPECT_EQ(layout.FindBlockNumber(0, Rect(10, 0, 15, 5)), 11);
    EXPECT_EQ(layout.FindBlockNumber(0, Rect(10, 0, 15, 6)), -1);

    // A stale block past the count, and empty entries beyond it, are never matched.
    layout.SetBlock(0, 5, std::make_unique<CBlock>(99, 500, 500, 510, 510, 0));
    // Index 5 lies past the count of 3, so the block stored there is not searched.
    EXPECT_EQ(layout.FindBlockNumber(0, Rect(500, 500, 510, 510)), -1);
    layout.SetBlockCount(0, 2);
    // Once the count drops to 2, the block at index 2, (20, 0, 25, 5), is out of reach.
    EXPECT_EQ(layout.FindBlockNumber(0, Rect(20, 0, 25, 5)), -1);
    // An empty level gives -1.
    EXPECT_EQ(layout.FindBlockNumber(3, Rect()), -1);
}

TEST(Layout, SetLevelHandsBackTheLevelHeldBefore)
{
    CLayout layout;
    auto segmented = std::make_unique<CLevelLay>();
    segmented->SetAtGrow(0, std::make_unique<CBlock>(0, 1, 2, 3, 4, 0));
    segmented->SetCount(1);
    CLevelLay* installed = segmented.get();
    CLevelLay* before = layout.GetLevel(0);
    // The layout takes ownership of the new level and hands back the old one, and the block count
    // now comes from the installed level.
    auto old = layout.SetLevel(0, std::move(segmented));
    EXPECT_EQ(old.get(), before);
    EXPECT_EQ(layout.GetLevel(0), installed);
    EXPECT_EQ(layout.GetBlockCount(0), 1);
}

TEST(Layout, ResetKeepsThePageKeys)
{
    CLayout layout;
    layout.SetUserName("anna");
    layout.SetPageNumber(2);
    layout.SetImageLength(3300);
    Fill(layout, 0, {0, 1});
    layout.SetBlock(1, 100, std::make_unique<CBlock>());
    layout.GetSections().push_back(std::make_unique<CSection>(Rect(0, 0, 5, 5)));
    layout.AddCorrection("split(c_0_0_5_5) =. vertical");
    // Reset empties the levels back to their table sizes, drops every stored block, region and
    // correction, and keeps the user name, page number and image length.
    layout.Reset();
    EXPECT_EQ(layout.GetBlockCount(0), 0);
    EXPECT_EQ(layout.GetLevel(1)->GetSize(), 75);
    EXPECT_EQ(layout.GetBlock(1, 100), nullptr);
    EXPECT_TRUE(layout.GetSections().empty());
    EXPECT_TRUE(layout.GetCorrections().isEmpty());
    EXPECT_EQ(layout.GetUserName(), "anna");
    EXPECT_EQ(layout.GetPageNumber(), 2);
    EXPECT_EQ(layout.GetImageLength(), 3300);
    EXPECT_EQ(layout.GetRegionRows(), 826);
}

TEST(Layout, CopyFromIsADeepIndependentCopy)
{
    auto source = std::make_unique<CLayout>();
    source->SetFileName("/pages/p1.tif");
    source->SetImageWidth(2480);
    source->SetImageLength(3508);
    source->SetResolution(300);
    source->SetImageFormat("TIFF");
    source->SetDocumentClass("letter");
    source->SetDocumentName("doc");
    source->SetPageNumber(3);
    source->SetPageCount(4);
    source->SetUserName("anna");
    source->SetPageId(77);
    source->AddCorrection("split(s_0_0_100_100) =. horizontal");
    source->AddCorrection("group(c_0_0_5_5,c_6_0_9_5) =. true");

    // The pixel counters and features set below are the ones the copy is expected to drop.
    Fill(*source, 0, {0, 1, 2});
    for (int i = 0; i < 3; ++i) {
        CBlock* block = source->GetBlock(0, i);
        block->SetBlackPix(40 + i);
        block->SetWBTrans(3);
        block->SetF1(0.5f);
        block->SetText(QStringLiteral("text %1").arg(i));
    }
    source->GetBlock(0, 1)->SetLabels({"title", "date"});
    source->SetBlock(4, 0, std::make_unique<CBlock>(0, 0, 0, 30, 5, kBlockMixed));
    source->GetBlock(4, 0)->AddSubBlock(0);
    source->GetBlock(4, 0)->AddSubBlock(1);
    source->GetBlock(4, 0)->SetLabel("undefined");
    source->SetBlockCount(4, 1);

    auto section = MakeRegion<CSection>(Rect(0, 0, 30, 10), 1, "_0_0_30_10");
    section->SetParentNumber(1);
    // All three level-0 blocks lie within (0, 0, 30, 10), so the section lists all three.
    section->CollectBlocks(*source->GetLevel(0), 3);
    source->GetSections().push_back(std::move(section));
    auto column = MakeRegion<CColumn>(Rect(0, 0, 30, 10), 1, "_0_0_121_100");
    column->CollectBlocks(*source->GetLevel(0), 3);
    source->GetColumns().push_back(std::move(column));

    CLayout copy;
    // CopyFrom discards this earlier level-2 block, which is why level 2 reads 0 afterwards.
    Fill(copy, 2, {9});  // whatever the copy held before goes
    copy.CopyFrom(*source);
    // Destroying the source before any check shows that the copy refers to nothing of it.
    source.reset();  // the copy must not refer to anything of the source

    EXPECT_EQ(copy.GetFileName(), "/pages/p1.tif");
    EXPECT_EQ(copy.GetImageWidth(), 2480);
    EXPECT_EQ(copy.GetImageLength(), 3508);
    EXPECT_EQ(copy.GetResolution(), 300);
    EXPECT_EQ(copy.GetImageFormat(), "TIFF");
    EXPECT_EQ(copy.GetDocumentClass(), "letter");
    EXPECT_EQ(copy.GetDocumentName(), "doc");
    EXPECT_EQ(copy.GetPageNumber(), 3);
    EXPECT_EQ(copy.GetPageCount(), 4);
    EXPECT_EQ(copy.GetUserName(), "anna");
    EXPECT_EQ(copy.GetPageId(), 77);
    EXPECT_EQ(copy.GetCorrections(),
              (QStringList{"split(s_0_0_100_100) =. horizontal", "group(c_0_0_5_5,c_6_0_9_5) =. true"}));

    EXPECT_EQ(copy.GetBlockCount(0), 3);
    EXPECT_EQ(copy.GetBlockCount(2), 0);
    EXPECT_EQ(copy.GetBlockCount(4), 1);
    const CBlock* basic = copy.GetBlock(0, 1);
    EXPECT_EQ(basic->GetLabelList(), (QStringList{"title", "date"}));
    EXPECT_EQ(basic->GetText(), "text 1");
    EXPECT_EQ(basic->GetNumber(), 1);
    // Level blocks keep every label, their text, number, type and sub-blocks, but their pixel
    // counters and features come back as zero.
    EXPECT_EQ(basic->GetBlackPix(), 0);
    EXPECT_EQ(basic->GetWBTrans(), 0);
    EXPECT_EQ(basic->GetF1(), 0.0f);
    EXPECT_EQ(copy.GetBlock(4, 0)->GetSubBlocks(), (std::vector<int>{0, 1}));
    EXPECT_EQ(copy.GetBlock(4, 0)->GetType(), kBlockMixed);

    ASSERT_EQ(copy.GetSections().size(), 1u);
    const CSection& s = *copy.GetSections().front();
    EXPECT_EQ(s.GetName(), "_0_0_30_10");
    EXPECT_EQ(s.GetParentName(), "_0_0_30_10");
    EXPECT_EQ(s.GetNumber(), 1);
    EXPECT_EQ(s.GetParentNumber(), 1);
    ASSERT_EQ(s.GetBlocks().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const CBlock* listed = s.GetBlocks()[i];
        // Region lists hold blocks separate from the level's, with the same rectangle but number 0
        // and, as with a CBlock copy, only the first label.
        EXPECT_NE(listed, copy.GetBlock(0, i));  // region blocks are copies of their own
        EXPECT_EQ(listed->GetRect(), copy.GetBlock(0, i)->GetRect());
        EXPECT_EQ(listed->GetNumber(), 0);
    }
    EXPECT_EQ(s.GetBlocks()[1]->GetLabelList(), QStringList{"title"});
    EXPECT_EQ(s.GetBlocks()[0]->GetLabelList(), QStringList{""});
    const CColumn& c = *copy.GetColumns().front();
    EXPECT_EQ(c.GetParentName(), "_0_0_121_100");
    EXPECT_EQ(c.GetBlocks().size(), 3u);
    // The column and the section each hold their own copies, not shared blocks.
    EXPECT_NE(c.GetBlocks()[0], s.GetBlocks()[0]);

    // Copying a layout onto itself leaves its blocks and regions in place.
    copy.CopyFrom(copy);  // copying onto itself changes nothing
    EXPECT_EQ(copy.GetBlockCount(0), 3);
    EXPECT_EQ(copy.GetSections().size(), 1u);
}

TEST(Layout, SameRegionsIsOneSidedAndNeedsBothCountsToDiffer)
{
    CLayout mine;
    for (int i = 0; i < 3; ++i)
        mine.GetColumns().push_back(MakeRegion<CColumn>(Rect(i * 10, 0, i * 10 + 5, 50), i + 1, "_0_0_31_51"));
    mine.GetSections().push_back(MakeRegion<CSection>(Rect(0, 0, 5, 20), 1, "_0_0_5_50"));

    CLayout other;
    for (int i = 3; i >= 0; --i)
        other.GetColumns().push_back(MakeRegion<CColumn>(Rect(i * 10, 0, i * 10 + 5, 50), 9, "_0_0_31_51"));
    other.GetSections().push_back(MakeRegion<CSection>(Rect(0, 0, 5, 20), 4, "_0_0_5_50"));
    // Each of mine's three columns finds a partner among other's four by name and parent name.
    // Order and numbers do not matter, and other's extra column is not checked.
    EXPECT_EQ(mine.SameRegions(other.GetColumns(), other.GetSections()), 1);

    // Two columns and a different number of sections.
    CLayout fewer;
    for (int i = 0; i < 2; ++i)
        fewer.GetColumns().push_back(MakeRegion<CColumn>(Rect(i * 10, 0, i * 10 + 5, 50), i + 1, "_0_0_31_51"));
    // Here both the column count and the section count differ (2 against 3, and 0 against 1), so
    // the answer is 0.
    EXPECT_EQ(mine.SameRegions(fewer.GetColumns(), fewer.GetSections()), 0);
    // Only the column count differs: the partner search decides (a column is missing).
    fewer.GetSections().push_back(MakeRegion<CSection>(Rect(0, 0, 5, 20), 1, "_0_0_5_50"));
    // Only the column count differs now, and mine's third column finds no partner.
    EXPECT_EQ(mine.SameRegions(fewer.GetColumns(), fewer.GetSections()), 0);
    // Both counts differ although every region would have a partner.
    other.GetSections().push_back(MakeRegion<CSection>(Rect(6, 0, 9, 20), 5, "_0_0_5_50"));
    // Other now differs in both counts, 4 columns and 2 sections, which gives 0 on its own.
    EXPECT_EQ(mine.SameRegions(other.GetColumns(), other.GetSections()), 0);

    // An equal name with another parent name is no partner.
    CLayout reparented;
    for (int i = 0; i < 3; ++i)
        reparented.GetColumns().push_back(MakeRegion<CColumn>(Rect(i * 10, 0, i * 10 + 5, 50), i + 1, "_0_0_31_51"));
    reparented.GetSections().push_back(MakeRegion<CSection>(Rect(0, 0, 5, 20), 1, "_1_0_5_50"));
    // The section's name matches, but its parent name does not, so it has no partner.
    EXPECT_EQ(mine.SameRegions(reparented.GetColumns(), reparented.GetSections()), 0);
}

// The merge of overlapping blocks unites pairs in a fixed order that block numbers depend
// on: on random levels it must give exactly what the plain search below gives.
#include "layout/model/Block.h"
#include "layout/model/LevelLay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

struct Entry {
    bool present = false;
    Rect rect;
    int number = 0;
    int type = kBlockText;
    int black = 0;
    std::vector<int> subBlocks;
};

// The search pair by pair: for each block in turn, the first other block it meets is united
// with it in the lower place; the scan goes on from the survivor's place when that is the
// block being looked at, else from the start.
std::vector<Entry> MergedPlainly(std::vector<Entry> entries)
{
    int n = static_cast<int>(entries.size());
    int start = 0;
    bool merged = true;
    while (merged) {
        merged = false;
        for (int i = start; i < n && !merged; ++i) {
            if (!entries[i].present) {
                start = i + 1;
                continue;
            }
            for (int j = 0; j < n; ++j) {
                if (j == i || !entries[j].present || !Rect::Intersects(entries[i].rect, entries[j].rect)) continue;
                const int keptAt = std::min(i, j), droppedAt = std::max(i, j);
                Entry& kept = entries[keptAt];
                const Entry dropped = entries[droppedAt];
                kept.rect = Rect(std::min(kept.rect.left, dropped.rect.left), std::min(kept.rect.top, dropped.rect.top),
                                 std::max(kept.rect.right, dropped.rect.right),
                                 std::max(kept.rect.bottom, dropped.rect.bottom));
                kept.number = keptAt;
                if (kept.type != dropped.type) kept.type = kBlockMixed;
                kept.subBlocks.insert(kept.subBlocks.end(), dropped.subBlocks.begin(), dropped.subBlocks.end());
                kept.black += dropped.black;
                entries.erase(entries.begin() + droppedAt);
                --n;
                for (int p = droppedAt; p < n; ++p)
                    if (entries[p].present) --entries[p].number;
                start = keptAt == i ? i : 0;
                merged = true;
                break;
            }
            if (!merged) start = i + 1;
        }
    }
    return entries;
}

}  // namespace

TEST(LevelMergeOrder, RandomLevelsMergeAsThePlainSearch)
{
    std::mt19937 random(3);
    // The last trials are levels of a page's size, their blocks in scan order down the page.
    for (int trial = 0; trial < 320; ++trial) {
        const bool page = trial >= 300;
        const int count = page ? 100 + static_cast<int>(random() % 300) : 1 + static_cast<int>(random() % 40);
        std::vector<Entry> entries(static_cast<size_t>(count));
        CLevelLay level(count, 4);
        for (int i = 0; i < count; ++i) {
            Entry& e = entries[i];
            e.present = random() % 12 != 0;  // now and then a missing block
            if (!e.present) continue;
            const int left = static_cast<int>(random() % (page ? 600 : 200));
            const int top = page ? 5 * i + static_cast<int>(random() % 40) : static_cast<int>(random() % 200);
            // Some rectangles empty, which meet nothing.
            e.rect = Rect(left, top, left + static_cast<int>(random() % 30), top + static_cast<int>(random() % 30));
            e.number = i;
            e.type = 1 + static_cast<int>(random() % 3);
            e.black = static_cast<int>(random() % 100);
            e.subBlocks = {i};
            auto block = std::make_unique<CBlock>(i, e.rect.left, e.rect.top, e.rect.right, e.rect.bottom, e.type);
            block->SetBlackPix(e.black);
            block->AddSubBlock(i);
            level.SetAtGrow(i, std::move(block));
        }
        level.SetCount(count);

        const std::vector<Entry> expected = MergedPlainly(entries);
        ASSERT_EQ(level.MergeOverlapping(1), static_cast<int>(expected.size())) << "trial " << trial;
        for (int i = 0; i < static_cast<int>(expected.size()); ++i) {
            const CBlock* block = level.GetAt(i);
            ASSERT_EQ(block != nullptr, expected[i].present) << "trial " << trial << " entry " << i;
            if (!block) continue;
            EXPECT_EQ(block->GetRect(), expected[i].rect) << "trial " << trial << " entry " << i;
            EXPECT_EQ(block->GetNumber(), expected[i].number) << "trial " << trial << " entry " << i;
            EXPECT_EQ(block->GetType(), expected[i].type) << "trial " << trial << " entry " << i;
            EXPECT_EQ(block->GetBlackPix(), expected[i].black) << "trial " << trial << " entry " << i;
            EXPECT_EQ(block->GetSubBlocks(), expected[i].subBlocks) << "trial " << trial << " entry " << i;
        }
    }
}

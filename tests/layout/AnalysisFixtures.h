// Small builders of layouts for the analysis tests: blocks appended to a level with their
// index as number, regions added by hand.
#pragma once

#include "layout/model/Layout.h"
#include "layout/stored/LayoutRules.h"

#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <set>
#include <vector>

namespace AnalysisFixtures {

// The rules of a layout analysed afresh.
inline const LayoutRules& NewestRules()
{
    return StoredRules::ForMark(StoredRules::NewestMark());
}

// A block of a level as a test lays it out.
struct Piece {
    Rect rect;
    int type = kBlockText;
    int lines = 1;  // sub-blocks of a set of lines (the look-aheads count them)
};

inline std::vector<int> Members(const CLayout& layout, int level, int index)
{
    return layout.GetBlock(level, index)->GetSubBlocks();
}

inline CBlock* Add(CLayout& layout, int level, const Rect& r, int type = kBlockText, int lines = 0)
{
    const int index = layout.GetBlockCount(level);
    auto block = std::make_unique<CBlock>(index, r.left, r.top, r.right, r.bottom, type);
    for (int k = 0; k < lines; ++k) block->AddSubBlock(k);
    CBlock* stored = block.get();
    layout.SetBlock(level, index, std::move(block));
    layout.SetBlockCount(level, index + 1);
    return stored;
}

inline CSection* AddSection(CLayout& layout, const Rect& r, int number = 0)
{
    auto section = std::make_unique<CSection>(r);
    section->SetNumber(number ? number : static_cast<int>(layout.GetSections().size()) + 1);
    section->MakeName();
    layout.GetSections().push_back(std::move(section));
    return layout.GetSections().back().get();
}

inline CColumn* AddColumn(CLayout& layout, const Rect& r)
{
    auto column = std::make_unique<CColumn>(r);
    column->SetNumber(static_cast<int>(layout.GetColumns().size()) + 1);
    column->MakeName();
    layout.GetColumns().push_back(std::move(column));
    return layout.GetColumns().back().get();
}

inline std::vector<Rect> Rects(const CLayout& layout, int level)
{
    std::vector<Rect> rects;
    for (int i = 0; i < layout.GetBlockCount(level); ++i) rects.push_back(layout.GetBlock(level, i)->GetRect());
    return rects;
}

inline std::vector<Rect> Rects(const CBlockList& blocks)
{
    std::vector<Rect> rects;
    for (const CBlock* block : blocks) rects.push_back(block->GetRect());
    return rects;
}

// A level is complete when its numbers run 0 .. count - 1, nothing lies past its count,
// and no number of the level below stands in two of its blocks.
inline ::testing::AssertionResult LevelIsComplete(const CLayout& layout, int level)
{
    const int count = layout.GetBlockCount(level);
    std::multiset<int> members;
    for (int i = 0; i < count; ++i) {
        const CBlock* block = layout.GetBlock(level, i);
        if (!block) return ::testing::AssertionFailure() << "level " << level << ": no block at " << i;
        if (block->GetNumber() != i)
            return ::testing::AssertionFailure()
                   << "level " << level << ": block " << i << " numbered " << block->GetNumber();
        for (int member : block->GetSubBlocks()) {
            if (members.count(member))
                return ::testing::AssertionFailure() << "level " << level << ": member " << member << " in two blocks";
            members.insert(member);
        }
    }
    for (int i = count; i < layout.GetLevel(level)->GetSize(); ++i) {
        if (layout.GetBlock(level, i))
            return ::testing::AssertionFailure() << "level " << level << ": stale block at " << i;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace AnalysisFixtures

// How a rectangle reads in a failed expectation.
inline void PrintTo(const Rect& r, std::ostream* os)
{
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

/*
 * Measures a page from its basic blocks: the type height as the upper median of the heights of
 * text blocks taller than a rule, and pictures built from picture-typed blocks. Pictures finds the
 * type height first and keeps as pieces the blocks at least two type heights each way. It then
 * merges pieces within one type height through JoinedWithinReach and drops any result under four
 * type heights each way.
 */
#include "layout/model/PageMeasures.h"
#include "layout/model/Median.h"

#include <algorithm>

namespace PageMeasures {

namespace {

constexpr int kLeastPictureTypeHeights = 4;

}  // namespace

Rect Union(const Rect& a, const Rect& b)
{
    return Rect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom));
}

bool OverlapHorizontally(const Rect& a, const Rect& b)
{
    return a.left < b.right && b.left < a.right;
}

bool OverlapVertically(const Rect& a, const Rect& b)
{
    return a.top < b.bottom && b.top < a.bottom;
}

int PageTypeHeight(const CLayout& layout)
{
    const CLevelLay* blocks = layout.GetLevel(kLevelBasicBlocks);
    return blocks ? TypeHeightOf(*blocks) : 0;
}

int TypeHeightOf(const CLevelLay& blocks)
{
    std::vector<int> heights;
    for (int i = 0; i < blocks.GetCount(); ++i) {
        const CBlock* block = blocks.GetAt(i);
        if (block && block->GetType() == kBlockText && block->GetRect().Height() > kRuleMaxHeight)
            heights.push_back(block->GetRect().Height());
    }
    // With an even count the higher middle is taken: heights 8, 10, 12, 14 give 12; no qualifying
    // block gives 0.
    return UpperMedian(std::move(heights));
}

bool WithinReach(const Rect& a, const Rect& b, int reach)
{
    // These are the gaps between the boxes across and down, negative when they overlap: a.right 10
    // and b.left 13 give across 3, which is within a reach of 3.
    const int across = std::max(a.left, b.left) - std::min(a.right, b.right);
    const int down = std::max(a.top, b.top) - std::min(a.bottom, b.bottom);
    return across <= reach && down <= reach;
}

bool AtLeastPieceSize(const Rect& r, int typeHeight)
{
    return std::min(r.Width(), r.Height()) >= kLeastPieceTypeHeights * typeHeight;
}

std::vector<Picture> JoinedWithinReach(std::vector<Picture> pictures, int reach)
{
    // Passes repeat until one joins nothing, since a grown box may now reach pictures it missed; j
    // runs down from the end so erasing it shifts only entries already visited.
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < pictures.size(); ++i)
            for (size_t j = pictures.size(); j-- > i + 1;)
                if (WithinReach(pictures[i].box, pictures[j].box, reach)) {
                    Picture& kept = pictures[i];
                    kept.box = Union(kept.box, pictures[j].box);
                    kept.pieces.insert(kept.pieces.end(), pictures[j].pieces.begin(), pictures[j].pieces.end());
                    pictures.erase(pictures.begin() + static_cast<std::ptrdiff_t>(j));
                    joined = true;
                }
    }
    return pictures;
}

std::vector<Picture> Pictures(const CLayout& layout)
{
    // At least 1, so a page without text blocks still gets nonzero thresholds: pieces 2 units,
    // pictures 4, reach 1.
    const int typeHeight = std::max(PageTypeHeight(layout), 1);
    std::vector<Picture> pieces;
    for (int i = 0; i < layout.GetBlockCount(kLevelBasicBlocks); ++i) {
        const CBlock* block = layout.GetBlock(kLevelBasicBlocks, i);
        const Rect r = block ? block->GetRect() : Rect();
        if (block && IsPictureType(block->GetType()) && AtLeastPieceSize(r, typeHeight)) pieces.push_back({r, {r}});
    }
    std::vector<Picture> pictures = JoinedWithinReach(std::move(pieces), typeHeight);
    std::erase_if(pictures, [typeHeight](const Picture& p) {
        return std::min(p.box.Width(), p.box.Height()) < kLeastPictureTypeHeights * typeHeight;
    });
    return pictures;
}

}  // namespace PageMeasures

/*
 * Carries out the shared steps the local builds call: tests on rectangles, starting and replacing
 * composite blocks at a level index, closing a level through the caption-aware merge, and the row
 * measures that decide where a row of type parts. A new CBlock is made for each step and handed to
 * the layout by SetBlock, and the pointer returned stays good only until that index is set again.
 * MedianWordSpace supplies the word space that FarApartOnOneRow and FarApartOnALoneRow weigh a gap
 * against.
 */
#include "layout/local/LocalAnalysisSteps.h"
#include "layout/local/PictureCaptions.h"

#include <algorithm>

using namespace PageMeasures;

namespace LocalAnalysisSteps {

bool Within(int value, int reference, int tolerance)
{
    // A negative tolerance leaves an empty range, so nothing lies within it; Within(7, 4, 3) holds
    // because 1 <= 7 <= 7.
    return reference - tolerance <= value && value <= reference + tolerance;
}

int HorizontalGap(const Rect& a, const Rect& b)
{
    // The comparisons are strict, so rectangles that only touch (a.right == b.left) give 0.
    if (a.right < b.left) return b.left - a.right;
    if (b.right < a.left) return a.left - b.right;
    return 0;
}

void ClearLevel(CLayout& layout, int level)
{
    const LevelDescription& description = kLevelTable[static_cast<size_t>(level)];
    // The level indexes kLevelTable directly, so it must be a level the table describes.
    layout.GetLevel(level)->Reinitialise(description.initialSize, description.growthStep);
}

CBlock* StartComposite(CLayout& layout, int level, int n, const CBlock& first)
{
    // The block takes its number from n, not from the first member, whose number goes into the
    // sub-block list instead.
    auto block = std::make_unique<CBlock>(n, first.GetLeft(), first.GetTop(), first.GetRight(), first.GetBottom(),
                                          first.GetType());
    block->AddSubBlock(first.GetNumber());
    CBlock* stored = block.get();
    layout.SetBlock(level, n, std::move(block));
    return stored;
}

CBlock* JoinComposite(CLayout& layout, int level, int n, const Rect& rect, int type,
                      const std::vector<int>& memberSubBlocks)
{
    const CBlock* current = layout.GetBlock(level, n);
    auto block = std::make_unique<CBlock>(n, rect.left, rect.top, rect.right, rect.bottom, type);
    if (current) {
        // The sub-blocks and labels are copied before SetBlock releases the old block; at an empty
        // index the new block holds only memberSubBlocks and no labels.
        block->GetSubBlocks() = current->GetSubBlocks();
        block->SetLabels(current->GetLabelList());
    }
    block->GetSubBlocks().insert(block->GetSubBlocks().end(), memberSubBlocks.begin(), memberSubBlocks.end());
    CBlock* stored = block.get();
    layout.SetBlock(level, n, std::move(block));  // releases the replaced block
    return stored;
}

void CloseLevel(CLayout& layout, int level, int n, const PictureCaptions::MergeApart& apart)
{
    // The count is set to n first so that the merge works over exactly the blocks built; the count
    // the merge returns then replaces it.
    layout.SetBlockCount(level, n);
    layout.SetBlockCount(level, PictureCaptions::MergeKeepingCaptions(layout, level, apart));
}

int StoredBlocks(const CLayout& layout, int level)
{
    // Counting stops at the first empty index, so a block stored beyond a gap is not counted.
    int count = 0;
    while (layout.GetBlock(level, count)) ++count;
    return count;
}

void ReportOutOfMemory(Problems& problems)
{
    problems.push_back(Problem{QStringLiteral("Out of memory."), PromptIcon::Stop});
}

int ColumnNumberOf(const CLayout& layout, const CBlock& block)
{
    for (const auto& column : layout.GetColumns()) {
        const Rect& r = column->GetRect();
        if (block.IsInside(r.left, r.top, r.right, r.bottom)) return column->GetNumber();
    }
    return 0;
}

int MedianWordSpace(std::vector<int> gaps)
{
    // For gaps {3, 5, 40} the widest, 40, is dropped and gaps[1] = 5 is returned; with two gaps
    // only the narrower is left, and with an even count the upper middle is taken.
    if (gaps.size() < 2) return 0;
    std::sort(gaps.begin(), gaps.end());
    gaps.pop_back();
    return gaps[gaps.size() / 2];
}

bool FarApartOnOneRow(int gap, int rowHeight, int wordSpace)
{
    constexpr int kFarGapRatio = 4;
    // The max with 1 keeps the threshold at least 4 when height and word space are both 0; a row
    // 20 high with word space 6 parts at a gap of 80 or more.
    return gap >= kFarGapRatio * std::max({rowHeight, wordSpace, 1});
}

bool FarApartOnALoneRow(const Rect& a, const Rect& b, int wordSpace)
{
    constexpr int kLoneRowGapRatio = 2;
    constexpr int kShortPieceRatio = 3;
    constexpr int kWordSpaceRatio = 3;
    // The row height is the taller of the two pieces, so a tall head sets the scale for a small
    // number beside it.
    const int rowHeight = std::max({a.Height(), b.Height(), 1});
    const auto ofType = [rowHeight](const Rect& r) {
        return r.Height() > kRuleMaxHeight && 2 * r.Height() >= rowHeight;
    };
    const auto isShort = [rowHeight](const Rect& r) { return r.Width() <= kShortPieceRatio * rowHeight; };
    const int gap = HorizontalGap(a, b);
    // For a head 30 high and 400 wide, a number 30 high and 60 wide, word space 8 and gap 70: the
    // number is short (60 <= 90), and 70 >= 60 and 70 >= 24, so the two stand apart provided both
    // are of type.
    return ofType(a) && ofType(b) && (isShort(a) || isShort(b)) && gap >= kLoneRowGapRatio * rowHeight &&
           gap >= kWordSpaceRatio * wordSpace;
}

bool AloneInItsSection(const CLayout& layout, const Rect& row)
{
    for (const auto& section : layout.GetSections()) {
        // Only the first section whose closed rectangle takes in the row decides, because the loop
        // returns from inside.
        if (!section->GetRect().ContainsClosed(row)) continue;
        const CBlockList& blocks = section->GetBlocks();
        // all_of holds on an empty list, so a containing section with no blocks counts the row as
        // alone.
        return std::all_of(blocks.begin(), blocks.end(),
                           [&row](const CBlock* b) { return OverlapVertically(b->GetRect(), row); });
    }
    return false;
}

}  // namespace LocalAnalysisSteps

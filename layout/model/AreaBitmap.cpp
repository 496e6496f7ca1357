/*
 * Areas such as sections and columns gather the blocks of a level that lie wholly in their
 * rectangle, then measure the vertical gaps between neighbours in the gathered list. Each
 * CollectBlocks call replaces the held list, so every measure depends on which level was last
 * collected and in what order. A section can also reorder its list by left edge and judge from the
 * row breaks whether its layout is simple.
 */
#include "layout/model/AreaBitmap.h"

#include "layout/model/Block.h"
#include "layout/model/LevelLay.h"
#include "platform/TextFile.h"

#include <cmath>
#include <limits>
#include <utility>

namespace {

bool LiesInside(const CBlock& block, const Rect& area)
{
    return block.IsInside(area.left, area.top, area.right, area.bottom) == 1;
}

// Strict vertical overlap of two rectangles.
bool OverlapVertically(const Rect& a, const Rect& b)
{
    return a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

QString RegionName(const Rect& rect)
{
    // The name is the four edges in the order left, top, right, bottom, each one preceded by an
    // underscore.
    return QStringLiteral("_") + IntToString(rect.left) + QStringLiteral("_") + IntToString(rect.top) +
           QStringLiteral("_") + IntToString(rect.right) + QStringLiteral("_") + IntToString(rect.bottom);
}

CBlockList& CAreaBitmap::CollectBlocks(const CLevelLay& level, int n)
{
    m_blocks.clear();
    for (int i = 0; i < n; ++i) {
        CBlock* block = level.GetAt(i);
        // Null entries are skipped, and only blocks for which IsInside returns exactly 1 are
        // taken.
        if (block && LiesInside(*block, m_rect)) m_blocks.push_back(block);
    }
    return m_blocks;
}

// The source is taken by value, so passing the area's own list is allowed: clearing m_blocks
// leaves the copy intact.
CBlockList& CAreaBitmap::CollectBlocks(CBlockList source)
{
    m_blocks.clear();
    for (CBlock* block : source) {
        if (block && LiesInside(*block, m_rect)) m_blocks.push_back(block);
    }
    return m_blocks;
}

int CAreaBitmap::MeanGapUpTo(int limit) const
{
    long long sum = 0;
    int count = 0;
    const CBlock* previous = nullptr;
    for (const CBlock* block : m_blocks) {
        if (previous) {
            const int gap = block->GetTop() - previous->GetBottom();
            // Only positive gaps up to the limit count; with gaps of 10, -3 and 40 and a limit of
            // 30 the mean is 10. The integer division truncates.
            if (gap > 0 && gap <= limit) {
                sum += gap;
                ++count;
            }
        }
        previous = block;
    }
    return count > 0 ? static_cast<int>(sum / count) : 0;
}

int CAreaBitmap::GetMeanGap() const
{
    return MeanGapUpTo(std::numeric_limits<int>::max());
}

int CAreaBitmap::GetGapDeviation(int meanGap) const
{
    if (m_blocks.size() < 2) return 0;
    long long sum = 0;
    long long pairs = 0;
    for (std::size_t k = 1; k < m_blocks.size(); ++k) {
        // Every neighbouring pair counts here, overlapping and wide gaps too, and the mean square
        // is truncated before the root: gaps 8 and 12 around a mean of 10 give 8 / 2 = 4, and a
        // deviation of 2.
        const long long d = static_cast<long long>(m_blocks[k]->GetTop()) - m_blocks[k - 1]->GetBottom() - meanGap;
        sum += d * d;
        ++pairs;
    }
    return static_cast<int>(std::sqrt(static_cast<double>(sum / pairs)));
}

int CColumn::GetMaxGap() const
{
    const CBlockList& blocks = GetBlocks();
    if (blocks.empty()) return 0;
    int smallestTop = blocks.front()->GetTop();
    int largestBottom = blocks.front()->GetBottom();
    for (const CBlock* block : blocks) {
        if (block->GetTop() < smallestTop) smallestTop = block->GetTop();
        if (block->GetBottom() > largestBottom) largestBottom = block->GetBottom();
    }
    // The limit is one fifteenth of the blocks' vertical span: blocks from top 0 to bottom 1500
    // give 100.
    return (largestBottom - smallestTop) / 15;
}

int CColumn::GetMeanGap() const
{
    return MeanGapUpTo(GetMaxGap());
}

bool CSection::IsSimple() const
{
    const CBlockList& blocks = GetBlocks();
    if (blocks.empty()) return true;
    Rect reference = blocks.front()->GetRect();
    int breaks = 0;
    for (std::size_t k = 1; k < blocks.size(); ++k) {
        const Rect b = blocks[k]->GetRect();
        // A block sharing rows with the reference is no break, and it becomes the reference when
        // it reaches lower; a third break makes the section not simple.
        if (OverlapVertically(reference, b)) {
            if (b.bottom > reference.bottom) reference = b;
            continue;
        }
        if (++breaks > 2) return false;
        // A block lying above the reference counts as a break but leaves the reference in place.
        if (b.top >= reference.bottom) reference = b;
    }
    return true;
}

// After an exchange the reference stays the rectangle of the block that moved forward,
// while the position follows the block that moved back; later comparisons depend on it.
void CSection::SortBlocksByLeft()
{
    CBlockList& blocks = GetBlocks();
    if (blocks.size() < 2) return;
    bool exchanged = true;
    while (exchanged) {
        exchanged = false;
        Rect reference = blocks.front()->GetRect();
        std::size_t p = 0;
        for (std::size_t q = 1; q < blocks.size(); ++q) {
            const Rect e = blocks[q]->GetRect();
            // Only neighbours sharing rows are exchanged, putting the one further left first;
            // passes repeat until one makes no exchange.
            if (OverlapVertically(reference, e) && reference.left > e.left) {
                std::swap(blocks[p], blocks[q]);
                exchanged = true;
            }
            reference = e;
            p = q;
        }
    }
}

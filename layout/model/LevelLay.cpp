/*
 * Stores a level's owned blocks in a growable array with a separate count of those in use;
 * SetAtGrow leaves the count alone, Reinitialise zeroes it, and RemoveBlock lowers it and
 * renumbers the blocks behind the gap.
 */
#include "layout/model/LevelLay.h"

#include "layout/model/Block.h"

#include <algorithm>

CLevelLay::CLevelLay() = default;

CLevelLay::CLevelLay(int initialSize, int growthStep)
{
    Reinitialise(initialSize, growthStep);
}

CLevelLay::~CLevelLay() = default;

std::unique_ptr<CBlock> CLevelLay::SetAtGrow(int index, std::unique_ptr<CBlock> block)
{
    if (index < 0) return block;  // nothing to store it at: hand it back
    if (index >= GetSize()) {
        // Growth is by the step, or only to fit when the step is 0: size 150, step 50 and index
        // 160 give max(161, 200) = 200 entries.
        const int grown = m_growthStep > 0 ? GetSize() + m_growthStep : 0;
        m_entries.resize(static_cast<std::size_t>(std::max(index + 1, grown)));
    }
    std::swap(m_entries[static_cast<std::size_t>(index)], block);
    return block;
}

void CLevelLay::Reinitialise(int size, int growthStep)
{
    m_entries.clear();
    m_entries.resize(static_cast<std::size_t>(std::max(size, 0)));
    m_growthStep = std::max(growthStep, 0);
    m_count = 0;
}

void CLevelLay::RemoveBlock(int index)
{
    if (index < 0 || index >= m_count || index >= GetSize()) return;
    m_entries.erase(m_entries.begin() + index);
    for (int k = index; k <= m_count - 2 && k < GetSize(); ++k) {
        if (CBlock* block = GetAt(k)) block->SetNumber(block->GetNumber() - 1);
    }
    --m_count;
}

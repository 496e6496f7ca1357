/*
 * Builds and tears down a page layout's levels and regions, gives level-checked access to blocks,
 * and makes deep copies and region comparisons. Levels are sized from kLevelTable at construction,
 * in Reset and when SetLevel gets none. Block access goes through GetLevel, so a level out of
 * range reads as null, 0 or -1, and stores hand the block back. Regions point into the levels or
 * into m_regionBlocks, so the destructor and Reset release them first.
 */
#include "layout/model/Layout.h"

namespace {

bool ValidLevel(int level)
{
    return level >= 0 && level < kLevelCount;
}

// A region's copy for a copied layout: same rectangle, numbers and parent name, its name
// made again, and copies of its blocks (owned by `owner`).
template <typename Region>
std::unique_ptr<Region> CopyRegion(const Region& source, std::vector<std::unique_ptr<CBlock>>& owner)
{
    // The name is made from the rectangle again, so it equals the source's name only if that name
    // was made after the source's rectangle last changed.
    auto copy = std::make_unique<Region>(source.GetRect());
    copy->SetParentNumber(source.GetParentNumber());
    copy->SetParentName(source.GetParentName());
    copy->SetNumber(source.GetNumber());
    copy->MakeName();
    CBlockList blocks;
    for (const CBlock* block : source.GetBlocks()) {
        // Block copies get number 0 and keep only rectangle, type, text and first label; they
        // belong to `owner`, not to a level, so later edits of the levels leave them unchanged.
        auto blockCopy = std::make_unique<CBlock>(0, block->GetLeft(), block->GetTop(), block->GetRight(),
                                                  block->GetBottom(), block->GetType());
        blockCopy->SetText(block->GetText());
        blockCopy->SetLabel(block->GetLabel());
        blocks.push_back(blockCopy.get());
        owner.push_back(std::move(blockCopy));
    }
    copy->SetBlocks(std::move(blocks));
    return copy;
}

// Each region of `mine` needs a partner in `theirs` with equal name and parent name.
template <typename List> bool EveryRegionHasPartner(const List& mine, const List& theirs)
{
    for (const auto& region : mine) {
        bool found = false;
        // Partners are not used up: two regions here with the same names both match one region
        // there.
        for (const auto& other : theirs) {
            if (region->GetName() == other->GetName() && region->GetParentName() == other->GetParentName()) {
                found = true;
                break;
            }
        }
        if (!found) return false;
    }
    return true;
}

}  // namespace

CLayout::CLayout()
    : m_regionCuts(FreshRegionCuts())
{
    CreateLevels();
}

// Regions refer to blocks of the levels and of the copy pool: they go first.
CLayout::~CLayout()
{
    ReleaseRegions();
    for (auto& level : m_levels) level.reset();
}

void CLayout::CreateLevels()
{
    for (int i = 0; i < kLevelCount; ++i)
        m_levels[i] = std::make_unique<CLevelLay>(kLevelTable[i].initialSize, kLevelTable[i].growthStep);
}

void CLayout::ReleaseRegions()
{
    // The region lists go before the pool, whose blocks the copied regions still point to.
    m_sections.clear();
    m_columns.clear();
    m_regionBlocks.clear();
}

CLevelLay* CLayout::GetLevel(int level) const
{
    return ValidLevel(level) ? m_levels[level].get() : nullptr;
}

std::unique_ptr<CLevelLay> CLayout::SetLevel(int level, std::unique_ptr<CLevelLay> newLevel)
{
    // An out-of-range level leaves the layout unchanged and hands the caller's level back; a null
    // level becomes an empty one sized from the table, so a null level is never stored.
    if (!ValidLevel(level)) return newLevel;
    if (!newLevel)
        newLevel = std::make_unique<CLevelLay>(kLevelTable[level].initialSize, kLevelTable[level].growthStep);
    std::swap(m_levels[level], newLevel);
    return newLevel;
}

CBlock* CLayout::GetBlock(int level, int index) const
{
    const CLevelLay* l = GetLevel(level);
    return l ? l->GetAt(index) : nullptr;
}

std::unique_ptr<CBlock> CLayout::SetBlock(int level, int index, std::unique_ptr<CBlock> block)
{
    CLevelLay* l = GetLevel(level);
    return l ? l->SetAtGrow(index, std::move(block)) : std::move(block);
}

int CLayout::GetBlockCount(int level) const
{
    const CLevelLay* l = GetLevel(level);
    return l ? l->GetCount() : 0;
}

void CLayout::SetBlockCount(int level, int count)
{
    if (CLevelLay* l = GetLevel(level)) l->SetCount(count);
}

void CLayout::RemoveBlock(int level, int index)
{
    if (CLevelLay* l = GetLevel(level)) l->RemoveBlock(index);
}

int CLayout::FindBlockNumber(int level, const Rect& rect) const
{
    const CLevelLay* l = GetLevel(level);
    if (!l) return -1;
    for (int i = 0; i < l->GetCount(); ++i) {
        // Empty slots are skipped; the result is the block's stored number, which need not equal
        // its index.
        const CBlock* block = l->GetAt(i);
        if (block && block->GetRect() == rect) return block->GetNumber();
    }
    return -1;
}

void CLayout::Reset()
{
    ReleaseRegions();
    for (int i = 0; i < kLevelCount; ++i) {
        if (m_levels[i])
            m_levels[i]->Reinitialise(kLevelTable[i].initialSize, kLevelTable[i].growthStep);
        else
            m_levels[i] = std::make_unique<CLevelLay>(kLevelTable[i].initialSize, kLevelTable[i].growthStep);
    }
    m_operations.clear();
    m_regionCuts = FreshRegionCuts();
}

void CLayout::CopyFrom(const CLayout& source)
{
    // Without this return, Reset would empty the source before it is read.
    if (&source == this) return;
    Reset();

    m_fileName = source.m_fileName;
    m_imageWidth = source.m_imageWidth;
    m_imageLength = source.m_imageLength;
    m_resolution = source.m_resolution;
    m_imageFormat = source.m_imageFormat;
    m_documentClass = source.m_documentClass;
    m_documentName = source.m_documentName;
    m_pageNumber = source.m_pageNumber;
    m_user = source.m_user;
    m_pageCount = source.m_pageCount;
    // Set after Reset put the newest mark there, so the copy keeps the source's rules version.
    m_regionCuts = source.m_regionCuts;

    for (const auto& section : source.m_sections) m_sections.push_back(CopyRegion(*section, m_regionBlocks));
    for (const auto& column : source.m_columns) m_columns.push_back(CopyRegion(*column, m_regionBlocks));

    for (int level = 0; level < kLevelCount; ++level) {
        for (int j = 0; j < source.GetBlockCount(level); ++j) {
            const CBlock* from = source.GetBlock(level, j);
            if (!from) {
                // The source's empty slot gets no block here, yet the count still rises past it so
                // later blocks keep their indices.
                SetBlockCount(level, j + 1);
                continue;
            }
            // Unlike the copy constructor, this keeps every label and the sub-blocks; m_blackPix,
            // m_wbTrans and the three features start at 0.
            auto block = std::make_unique<CBlock>(from->GetNumber(), from->GetLeft(), from->GetTop(), from->GetRight(),
                                                  from->GetBottom(), from->GetType());
            block->SetLabels(from->GetLabelList());
            block->SetText(from->GetText());
            block->GetSubBlocks() = from->GetSubBlocks();
            SetBlock(level, j, std::move(block));
            SetBlockCount(level, j + 1);
        }
    }

    m_pageId = source.m_pageId;
    m_operations.append(source.m_operations);
}

int CLayout::SameRegions(const CColumnList& otherColumns, const CSectionList& otherSections) const
{
    // This gives 0 here only when both counts differ: 2 columns against 3, with equal section
    // counts, goes on to the partner tests.
    if (m_columns.size() != otherColumns.size() && m_sections.size() != otherSections.size()) return 0;
    if (!EveryRegionHasPartner(m_columns, otherColumns)) return 0;
    if (!EveryRegionHasPartner(m_sections, otherSections)) return 0;
    return 1;
}

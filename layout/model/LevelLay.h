// A level of a page layout: an array of owned blocks and the count of blocks in use, with
// the orderings, the merge of overlapping blocks and the relation matrices between blocks.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CBlock;

// The five levels of every layout, by index; the index is the level's identity everywhere.
struct LevelDescription {
    const char* databaseCode;  // level column of a block row
    const char* fileWord;      // opens the level in a layout file
    const char* viewName;      // shown by the layout view
    int initialSize;           // empty entries a new level starts with
    int growthStep;            // entries added when a store goes past the end
};

inline constexpr int kLevelCount = 5;
inline constexpr int kLevelBasicBlocks = 0;
inline constexpr int kLevelLines = 1;
inline constexpr int kLevelSetsOfLines = 2;
inline constexpr int kLevelFrame1 = 3;
inline constexpr int kLevelFrame2 = 4;

inline constexpr std::array<LevelDescription, kLevelCount> kLevelTable{{
    {"BB", "block", "Basic Blocks", 150, 50},
    {"L", "line", "Line", 75, 20},
    {"SL", "set", "Set Of Line", 35, 15},
    {"F1", "frame1", "Frame1", 20, 10},
    {"F2", "frame2", "Frame2", 15, 5},
}};

// A square relation table between the blocks of a level, indexed by array position
// (row i, column j); only cells with j > i are ever set. Sized to the level when built.
template <typename Cell> class RelationMatrix {
public:
    RelationMatrix() = default;
    explicit RelationMatrix(int size) { Reset(size); }
    void Reset(int size)
    {
        m_size = size > 0 ? size : 0;
        m_cells.assign(static_cast<std::size_t>(m_size) * m_size, Cell{0});
    }
    int Size() const { return m_size; }
    Cell& operator()(int row, int column) { return m_cells[Index(row, column)]; }
    Cell operator()(int row, int column) const { return m_cells[Index(row, column)]; }

private:
    std::size_t Index(int row, int column) const { return static_cast<std::size_t>(row) * m_size + column; }
    int m_size = 0;
    std::vector<Cell> m_cells;
};

using OnTopMatrix = RelationMatrix<std::int32_t>;
using ToRightMatrix = RelationMatrix<std::uint8_t>;
using AlignmentMatrix = RelationMatrix<std::uint8_t>;

// Alignment codes of the alignment matrix.
enum AlignmentCode : std::uint8_t {
    kAlignNone = 0,
    kAlignFirstEdge = 1,   // left (columns) or top (rows)
    kAlignSecondEdge = 2,  // right (columns) or bottom (rows)
    kAlignCentre = 3,
    kAlignBothEdges = 4,
};

class CLevelLay {
public:
    // An empty array that grows to fit (the basic blocks of a new segmentation).
    CLevelLay();
    CLevelLay(int initialSize, int growthStep);
    ~CLevelLay();
    CLevelLay(const CLevelLay&) = delete;
    CLevelLay& operator=(const CLevelLay&) = delete;

    static const char* GetRuntimeClassName() { return "CLevelLay"; }

    // Blocks in use are entries 0 to count - 1. Setting the count creates and releases nothing.
    int GetCount() const { return m_count; }
    void SetCount(int count) { m_count = count; }

    // The array itself: its size may exceed the count; entries past the count are empty
    // or stale (still owned, released when overwritten or with the level).
    int GetSize() const { return static_cast<int>(m_entries.size()); }
    int GetGrowthStep() const { return m_growthStep; }
    // The entry at `index`, nullptr when empty or outside the array.
    CBlock* GetAt(int index) const
    {
        if (index < 0 || index >= GetSize()) return nullptr;
        return m_entries[static_cast<std::size_t>(index)].get();
    }
    // Stores `block` at `index`, growing the array by the growth step when needed. The
    // count is unchanged; the block stored there before is handed back (released if dropped).
    std::unique_ptr<CBlock> SetAtGrow(int index, std::unique_ptr<CBlock> block);
    // Releases every block and sizes the array again: `size` empty entries, count 0.
    void Reinitialise(int size, int growthStep);

    // Releases block `index`, closes the gap and lowers by one the numbers of the blocks
    // behind it and the count.
    void RemoveBlock(int index);

    // Exchange sorts over the blocks in use; ties may change order, numbers stay.
    void SortByTopLeft();
    void SortByLeftTop();
    void SortByNumber();
    // Exchanges entries i and j.
    void Swap(int i, int j);

    // Unites overlapping blocks (positive-area intersection) until none overlap; mode 1 also
    // joins sub-block lists and marks differing types as mixed. Returns the new count, which
    // the caller stores (the count field is left as it was).
    int MergeOverlapping(int mode);
    // The same merge, but a pair for which `apart(a, b)` holds is left as it is, however the
    // two overlap; each may still merge with other blocks.
    int MergeOverlapping(int mode, const std::function<bool(const CBlock&, const CBlock&)>& apart);

    // Every block in use gets the single label "undefined".
    void ResetLabels();

    // 1 when block j starts below block i (gap at most 50) and one centre x lies within the
    // other's x span; 0 when not in line; -1 when j does not start below i; -2 when too far.
    int IsOnTop(int i, int j) const;
    // Fills the matrix (sized to the count) for a level sorted by top; returns the pairs set.
    int BuildOnTopMatrix(OnTopMatrix& matrix) const;
    // 1 when block j starts at or right of block i's right edge (gap at most 100) and one
    // centre y lies within the other's y span; 0, -1 and -2 as IsOnTop.
    int IsToRight(int i, int j) const;
    // Fills the matrix (sized to the count) for a level sorted by left.
    void BuildToRightMatrix(ToRightMatrix& matrix) const;
    // Kind 'c' aligns in columns (left, right, centre x), any other kind in rows (top,
    // bottom, centre y). Fills the matrix (sized to the count) with alignment codes.
    void BuildAlignmentMatrix(char kind, AlignmentMatrix& matrix) const;
    // The search steps of the alignment matrix: per block, the position of its first later
    // partner for each code (0 when none). The arrays are sized to the count.
    void FindColumnAlignments(std::vector<int>& first, std::vector<int>& second, std::vector<int>& centre,
                              std::vector<int>& both) const;
    void FindRowAlignments(std::vector<int>& first, std::vector<int>& second, std::vector<int>& centre,
                           std::vector<int>& both) const;
    // 1 when the named value of blocks i and j differs by less than 5.
    bool IsLeftAligned(int i, int j) const;
    bool IsRightAligned(int i, int j) const;
    bool IsCentreXAligned(int i, int j) const;
    bool IsTopAligned(int i, int j) const;
    bool IsBottomAligned(int i, int j) const;
    bool IsCentreYAligned(int i, int j) const;

private:
    std::vector<std::unique_ptr<CBlock>> m_entries;
    int m_growthStep = 0;
    int m_count = 0;
};

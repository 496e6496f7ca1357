// Steps the four builds of the local analysis share: a composite block is started from its
// first member, replaced by a new block whenever a member joins (never changed in place),
// and a level is closed by merging its overlapping blocks. Blocks are addressed by level
// and index and read again after every change, so no pointer outlives a replacement.
#pragma once

#include "layout/local/PictureCaptions.h"
#include "layout/model/Layout.h"
#include "layout/model/PageMeasures.h"

namespace LocalAnalysisSteps {

// Whether `value` lies within `tolerance` of `reference`, both bounds included.
bool Within(int value, int reference, int tolerance);

// Horizontal distance between a and b; 0 when they overlap or touch horizontally.
int HorizontalGap(const Rect& a, const Rect& b);

// Releases whatever the level held from an earlier analysis: empty, count 0.
void ClearLevel(CLayout& layout, int level);

// Stores at index n of the level a new block numbered n with the first member's rectangle
// and type and the sub-block list [member's number]. Returns the new block.
CBlock* StartComposite(CLayout& layout, int level, int n, const CBlock& first);

// Replaces block n of the level by a new block numbered n with `rect` and `type`, the
// replaced block's sub-blocks followed by `memberSubBlocks`, and the replaced block's labels.
// The replaced block is released. Returns the new block.
CBlock* JoinComposite(CLayout& layout, int level, int n, const Rect& rect, int type,
                      const std::vector<int>& memberSubBlocks);

// Count n, then the merge that joins sub-block lists and marks differing types mixed; what
// `apart` names stays apart in it (see PictureCaptions::MergeKeepingCaptions).
void CloseLevel(CLayout& layout, int level, int n, const PictureCaptions::MergeApart& apart);

// After a build was abandoned: the count covers the blocks stored from index 0 on.
int StoredBlocks(const CLayout& layout, int level);

// Adds the standard report of an allocation failure.
void ReportOutOfMemory(Problems& problems);

// Number of the first column, in list order, that contains the block wholly; 0 for none.
int ColumnNumberOf(const CLayout& layout, const CBlock& block);

// The median of the gaps between a row's pieces, its widest left out (which may be the one
// that parts the row): the row's word space; 0 for a row of fewer than three pieces.
int MedianWordSpace(std::vector<int> gaps);

// Whether `gap` between two pieces on one row of height `rowHeight` parts them as a reader
// sees it: at least four times the row's height and its word space (a running head and its
// page number; the spaced dashes around a page number, a word space, are far closer).
bool FarApartOnOneRow(int gap, int rowHeight, int wordSpace);

// Whether pieces `a` and `b` of a row that stands alone in its section (a head or foot line),
// `wordSpace` the row's word space (0 unknown), stand apart: both of type (at least half the
// row's height, no dash or speck), one of them short (at most three row heights wide: a page
// number, a signature mark), with at least twice the row's height and three word spaces
// between them. A page number set two ems beside its running head is that far; the words of
// a head, even spaced around a dash lost to the reduction, and of a justified line are not.
bool FarApartOnALoneRow(const Rect& a, const Rect& b, int wordSpace);

// Whether the basic blocks of the first section holding `row` all share rows with it: a head
// or foot line standing alone, with no text over or under it in its section. False when no
// section holds it.
bool AloneInItsSection(const CLayout& layout, const Rect& row);

}  // namespace LocalAnalysisSteps

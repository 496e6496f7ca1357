// Frame1 areas into frame2 areas by the gap statistics of their lines, then (with several
// columns) by each column's own gap statistics.
#include "layout/local/Frame2.h"
#include "layout/global/Projection.h"
#include "layout/local/FrameMeasures.h"
#include "layout/local/LocalAnalysisSteps.h"
#include "layout/local/PictureCaptions.h"

#include <algorithm>
#include <cmath>
#include <new>

using namespace FrameMeasures;
using namespace LocalAnalysisSteps;
using namespace PageMeasures;

namespace {

// Added to the mean gap plus deviation of the lines to admit a vertical gap in frame2.
constexpr int kFrame2GapAllowance = 5;

// A rule between areas is at least this many layout units long and this many times as long
// as it is high, whatever type the classifier gave it; a dash is shorter.
constexpr int kRuleMinLength = 24;
constexpr int kRuleMinLengthRatio = 8;

// A first line indented by at least half a line's height (and this many units) from the
// lines after it starts a paragraph.
constexpr int kLeastParagraphIndent = 2;

// Between text of the body's pitch and type, a table's rows hold at least this many cells.
constexpr int kLeastCellsAcrossAnEmptyRow = 3;

// A strip of pieces joined as one (a rule, a book's edge) is at most this many of the page's
// rows wide.
constexpr int kStripeWidthRows = 2;

// Pieces of one line lie at most this many line heights apart, and are at most this many
// times as high as the page's lines.
constexpr int kPieceGapRatio = 3;
constexpr int kPieceMaxRowRatio = 2;

bool EdgesAgreeForFrame2(const Rect& a, const Rect& b, int tolerance)
{
    return Within(b.left, a.left, tolerance) || Within(b.right, a.right, tolerance);
}

// Whether the area's first row is indented from the rows after it by half a line's height or
// more: a paragraph begins there, which a reader keeps apart from the text above it.
bool StartsParagraph(const LineGaps& gaps)
{
    return gaps.rows >= 2 && gaps.firstIndent >= std::max(kLeastParagraphIndent, gaps.rowHeight / 2);
}

// A horizontal rule between areas: of type 2, or thin and long whatever its type.
bool IsRule(const CBlock& block)
{
    const Rect r = block.GetRect();
    return block.GetType() == kBlockHorizontalLine || (r.Height() <= kRuleMaxHeight && r.Width() >= kRuleMinLength &&
                                                       r.Width() >= kRuleMinLengthRatio * std::max(r.Height(), 1));
}

// Whether a rule of the level lies between `upper` and `lower`, under the one and over the
// other and across both: a reader never reads on over it (the rule over the footnotes).
bool RuleBetween(const CLayout& layout, int level, const Rect& upper, const Rect& lower)
{
    for (int i = 0; i < layout.GetBlockCount(level); ++i) {
        const CBlock* block = layout.GetBlock(level, i);
        if (!block || !IsRule(*block)) continue;
        const Rect r = block->GetRect();
        if (upper.bottom <= r.top && r.bottom <= lower.top && OverlapHorizontally(r, upper) &&
            OverlapHorizontally(r, lower))
            return true;
    }
    return false;
}

// Whether a rule of the level stands over `area` and across it with text of two rows or more
// over the rule: the rule between a page's body and its notes (the rule under a running head
// has a single row over it). The notes under it are set apart from the body, not from each
// other.
bool UnderTheRuleOverNotes(const CLayout& layout, int level, const Rect& area)
{
    for (int i = 0; i < layout.GetBlockCount(level); ++i) {
        const CBlock* rule = layout.GetBlock(level, i);
        if (!rule || !IsRule(*rule)) continue;
        const Rect r = rule->GetRect();
        if (r.bottom > area.top || !OverlapHorizontally(r, area)) continue;
        for (int k = 0; k < layout.GetBlockCount(level); ++k) {
            const CBlock* text = layout.GetBlock(level, k);
            if (!text || !HoldsText(*text)) continue;
            const Rect t = text->GetRect();
            if (t.bottom <= r.top && OverlapHorizontally(t, r) && TextRows(layout, t).size() >= 2) return true;
        }
    }
    return false;
}

// The size of a piece's type: its height, or for a dash, which is far lower than the type
// it stands among, its length (a dash is about as long as the type is high, whereas the
// figures of a page number are only as high as the type's capitals).
int TypeScale(const Rect& piece, bool dashesByLength)
{
    return dashesByLength && piece.Height() <= kRuleMaxHeight ? std::max(piece.Width(), piece.Height())
                                                              : piece.Height();
}

// Two single rows on one line with no more than three times their type's size between them
// (the spaced dashes around a page number are that far apart): the pieces
// of one line of text (a page number between dashes, a running head cut by the lines
// build), which a reader reads as one.
bool PiecesOfOneLine(const CBlock& first, const LineGaps& ga, const CBlock& second, const LineGaps& gb,
                     bool dashesByLength)
{
    // A picture is one row of its own, but no piece of a line of text.
    if (ga.rows != 1 || gb.rows != 1 || first.GetType() == kBlockImage || second.GetType() == kBlockImage) return false;
    const Rect a = first.GetRect();
    const Rect b = second.GetRect();
    const int overlap = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    const int lower = std::min(a.Height(), b.Height());
    return overlap > 0 && 2 * overlap >= lower &&
           HorizontalGap(a, b) <= kPieceGapRatio * std::max(TypeScale(a, dashesByLength), TypeScale(b, dashesByLength));
}

// Two single rows touching one over the other with no paper between them, the narrower within
// the wider's width and the two together no higher than a row of the page's type: the pieces
// of one line, as a reader sees them.
bool TouchingPiecesOfARow(const CBlock& first, const LineGaps& ga, const CBlock& second, const LineGaps& gb,
                          int pageRowHeight)
{
    if (pageRowHeight <= 0 || ga.rows != 1 || gb.rows != 1 || first.GetType() == kBlockImage ||
        second.GetType() == kBlockImage)
        return false;
    const Rect a = first.GetRect();
    const Rect b = second.GetRect();
    const bool touching = a.bottom == b.top || b.bottom == a.top;
    const Rect& narrower = a.Width() <= b.Width() ? a : b;
    const Rect& wider = a.Width() <= b.Width() ? b : a;
    return touching && narrower.left >= wider.left && narrower.right <= wider.right &&
           Union(a, b).Height() <= pageRowHeight;
}

bool IsPicture(const CBlock& block)
{
    return IsPictureType(block.GetType());
}

// Whether one of two areas is a picture and the other its caption: text of at most
// `maxRows` rows, at most half as high as the picture, lying below it or beside it. A
// reader names a caption apart from its picture, however close the two are set. Text
// higher than that is the page's body around a picture, or text the tree took for one.
bool PictureAndCaption(const CBlock& first, const LineGaps& ga, const CBlock& second, const LineGaps& gb, int maxRows)
{
    if (maxRows <= 0) return false;
    const auto caption = [maxRows](const CBlock& picture, const CBlock& text, const LineGaps& rows) {
        const Rect p = picture.GetRect();
        const Rect t = text.GetRect();
        return IsPicture(picture) && text.GetType() == kBlockText && rows.rows <= maxRows &&
               2 * t.Height() <= p.Height() &&
               (t.top >= p.bottom || (OverlapVertically(p, t) && !OverlapHorizontally(p, t)));
    };
    return caption(first, second, gb) || caption(second, first, ga);
}

// The gutters between columns that share a section (the plain cuts leave two columns
// under a heading in one), each with the section's rows.
struct SectionGutter {
    Rect section;
    std::pair<int, int> strip;
};

// `measured`: the strips of each section in turn, when the lines were built from the same
// sections; measured here otherwise.
std::vector<SectionGutter> SectionGutters(const CLayout& layout, const GutterRules& rules,
                                          const SectionGutterStrips& measured)
{
    const auto& sections = layout.GetSections();
    const bool reuse = measured.size() == sections.size();
    std::vector<SectionGutter> gutters;
    for (size_t i = 0; i < sections.size(); ++i)
        for (const auto& strip : reuse ? measured[i] : ColumnGutters(sections[i]->GetBlocks(), rules))
            gutters.push_back({sections[i]->GetRect(), strip});
    return gutters;
}

// Whether a gutter of a section both areas reach into lies between them: a reader reads
// down one column, never on across the gutter into the other. With `edgeRowsAcross`, a
// gutter is not between two areas on the section's first or last row that together take
// at most half its width (the pieces of a running head over the columns, of a line under
// them), unlike the first or last lines of the columns themselves.
bool GutterBetween(const std::vector<SectionGutter>& gutters, const Rect& a, const Rect& b, bool edgeRowsAcross = false)
{
    const Rect& first = a.left <= b.left ? a : b;
    const Rect& second = a.left <= b.left ? b : a;
    const int height = std::max(a.Height(), b.Height());
    return std::any_of(gutters.begin(), gutters.end(), [&](const SectionGutter& g) {
        const auto reaches = [&g](const Rect& r) { return r.top <= g.section.bottom && r.bottom >= g.section.top; };
        if (first.right >= g.strip.first || second.left <= g.strip.second || !reaches(first) || !reaches(second))
            return false;
        const bool edgeRow = (std::max(a.top, b.top) <= g.section.top + height ||
                              std::min(a.bottom, b.bottom) >= g.section.bottom - height) &&
                             2 * (second.right - first.left) <= g.section.Width();
        return !(edgeRowsAcross && edgeRow);
    });
}

// Statistics of two areas together: the mean of the non-zero means, and their deviations.
LineGaps Combine(const LineGaps& a, const LineGaps& b)
{
    if (a.mean != 0 && b.mean != 0) return {(a.mean + b.mean) / 2, (a.deviation + b.deviation) / 2};
    if (a.mean != 0) return a;
    if (b.mean != 0) return b;
    return {};
}

int JoinedType(int currentType, int memberType)
{
    return memberType == currentType ? memberType : static_cast<int>(kBlockMixed);
}

// Replaces frame2 area n by its union with a member; the result carries only "undefined".
void JoinFrame2(CLayout& layout, int n, const Rect& rect, int memberType, const std::vector<int>& memberSubBlocks)
{
    const int type = JoinedType(layout.GetBlock(kLevelFrame2, n)->GetType(), memberType);
    JoinComposite(layout, kLevelFrame2, n, rect, type, memberSubBlocks)->SetLabel(kUndefinedLabel);
}

int IndexInLevel(const CLayout& layout, int level, const CBlock* block)
{
    for (int i = 0; i < layout.GetBlockCount(level); ++i) {
        if (layout.GetBlock(level, i) == block) return i;
    }
    return -1;
}

// Whether every row of `narrow` shares rows with a row of `other`: the cells of a table's
// column stand on the rows of the column beside them.
bool RowsLineUp(const std::vector<Rect>& narrow, const std::vector<Rect>& other)
{
    return std::all_of(narrow.begin(), narrow.end(), [&other](const Rect& row) {
        return std::any_of(other.begin(), other.end(), [&row](const Rect& o) { return OverlapVertically(row, o); });
    });
}

// Whether two areas side by side are columns of one table: both text, each with two rows or
// more, every row of the narrower one on a row of the other, and a gap between them wider
// than the narrower one. Words are never set so far apart, nor columns of text so narrow
// beside their gutter; a reader reads such cells as one table, where the cuts parted them
// at the paper between its columns.
bool ColumnsOfOneTable(const CLayout& layout, const CBlock& a, const CBlock& b)
{
    if (!HoldsText(a) || !HoldsText(b) || IsRule(a) || IsRule(b)) return false;
    const Rect ra = a.GetRect();
    const Rect rb = b.GetRect();
    if (!OverlapVertically(ra, rb) || OverlapHorizontally(ra, rb)) return false;
    const std::vector<Rect> rowsA = TextRows(layout, ra);
    const std::vector<Rect> rowsB = TextRows(layout, rb);
    if (rowsA.size() < 2 || rowsB.size() < 2) return false;
    const bool aNarrower = ra.Width() <= rb.Width();
    const Rect& narrow = aNarrower ? ra : rb;
    if (HorizontalGap(ra, rb) <= narrow.Width()) return false;
    return aNarrower ? RowsLineUp(rowsA, rowsB) : RowsLineUp(rowsB, rowsA);
}

// Whether only paper lies between areas `a` and `b` of the level, side by side, over the rows
// they share, and every other area either lies wholly inside `rect`, their union, or keeps
// clear of it: a table's rectangle takes in no part of the text around it.
bool PaperBetweenAndAround(const CLayout& layout, int a, int b, const Rect& rect)
{
    const Rect ra = layout.GetBlock(kLevelFrame2, a)->GetRect();
    const Rect rb = layout.GetBlock(kLevelFrame2, b)->GetRect();
    const Rect between(std::min(ra.right, rb.right), std::max(ra.top, rb.top), std::max(ra.left, rb.left),
                       std::min(ra.bottom, rb.bottom));
    for (int k = 0; k < layout.GetBlockCount(kLevelFrame2); ++k) {
        if (k == a || k == b) continue;
        const Rect r = layout.GetBlock(kLevelFrame2, k)->GetRect();
        if (OverlapHorizontally(r, between) && OverlapVertically(r, between)) return false;
        if (!rect.ContainsClosed(r) && OverlapHorizontally(r, rect) && OverlapVertically(r, rect)) return false;
    }
    return true;
}

// Joins two areas of the level into their union whenever `joinable(i, j, union)` holds for
// their indexes, a pair at a time, until none does: each join may make another pair joinable.
template <typename Joinable>
void JoinPairsUntilNone(CLayout& layout, const PictureCaptions::MergeApart& apart, Joinable joinable)
{
    for (bool joined = true; joined;) {
        joined = false;
        const int count = layout.GetBlockCount(kLevelFrame2);
        for (int i = 0; i < count && !joined; ++i) {
            for (int j = i + 1; j < count && !joined; ++j) {
                const CBlock& b = *layout.GetBlock(kLevelFrame2, j);
                const Rect grown = Union(layout.GetBlock(kLevelFrame2, i)->GetRect(), b.GetRect());
                if (!joinable(i, j, grown)) continue;
                JoinFrame2(layout, i, grown, b.GetType(), b.GetSubBlocks());
                layout.RemoveBlock(kLevelFrame2, j);
                layout.SetBlockCount(kLevelFrame2, PictureCaptions::MergeKeepingCaptions(layout, kLevelFrame2, apart));
                joined = true;
            }
        }
    }
}

void JoinColumnsOfTables(CLayout& layout, const std::vector<SectionGutter>& gutters,
                         const PictureCaptions::MergeApart& apart)
{
    JoinPairsUntilNone(layout, apart, [&](int i, int j, const Rect& grown) {
        const CBlock& a = *layout.GetBlock(kLevelFrame2, i);
        const CBlock& b = *layout.GetBlock(kLevelFrame2, j);
        return ColumnsOfOneTable(layout, a, b) &&
               !GutterBetween(gutters, a.GetRect(), b.GetRect()) && PaperBetweenAndAround(layout, i, j, grown);
    });
}

// Whether no area of the level but `a` and `b` shares any part of `rect`.
bool NothingElseIn(const CLayout& layout, int a, int b, const Rect& rect)
{
    for (int k = 0; k < layout.GetBlockCount(kLevelFrame2); ++k) {
        if (k == a || k == b) continue;
        const Rect r = layout.GetBlock(kLevelFrame2, k)->GetRect();
        if (OverlapHorizontally(r, rect) && OverlapVertically(r, rect)) return false;
    }
    return true;
}

// Narrow areas one over another down one strip of the page, with nothing between them (a rule
// or the shadow of a book's edge broken into pieces by the scan, specks along it): one area. A
// strip is at most two of the page's rows wide, so no column of text is taken for one.
void JoinPiecesOfAStripe(CLayout& layout, int pageRowHeight, const PictureCaptions::MergeApart& apart)
{
    const int widest = kStripeWidthRows * std::max(pageRowHeight, 1);
    JoinPairsUntilNone(layout, apart, [&](int i, int j, const Rect& grown) {
        return grown.Width() <= widest &&
               OverlapHorizontally(layout.GetBlock(kLevelFrame2, i)->GetRect(),
                                   layout.GetBlock(kLevelFrame2, j)->GetRect()) &&
               NothingElseIn(layout, i, j, grown);
    });
}

// A speck is at most this share of the page's type height each way: far smaller than a
// letter, a figure or a signature mark's glyph, whose height is the type's cap height at
// least.
constexpr int kSpeckTypeFraction = 2;

// The page's print runs through its words: text blocks and lines at least half the type's
// height high, this many type heights long and longer than high, and pictures this many type
// heights high and wide. A book's edge or a scanner's border in pieces holds no such word.
constexpr int kWordTypeHeights = 3;
constexpr int kPictureTypeHeights = 4;

// A bar in a margin is at least this many type heights long and this many times as long as
// thick, at most this many type heights thick unless typed a line, and lies this many type
// heights or more outside the print: a page number, a signature mark, a marginal note or a
// rule under a running head stands closer to the text, or is no bar. A bar across the head
// or foot margin also runs on past a side of the print or over half its width: a rule set
// under the text to close a chapter is short and centred.
constexpr int kBarLeastTypeHeights = 8;
constexpr int kBarLengthRatio = 4;
constexpr int kBarMostThicknessTypeHeights = 4;
constexpr int kBarMarginTypeHeights = 3;

// The box of the page's words and pictures (see kWordTypeHeights); empty when it has none.
Rect PrintExtent(const CLayout& layout, int typeHeight)
{
    Rect extent;
    bool any = false;
    const auto take = [&](const Rect& r) {
        extent = any ? Union(extent, r) : r;
        any = true;
    };
    for (const int level : {kLevelBasicBlocks, kLevelLines})
        for (int i = 0; i < layout.GetBlockCount(level); ++i) {
            const CBlock* block = layout.GetBlock(level, i);
            if (!block) continue;
            const Rect r = block->GetRect();
            if (block->GetType() == kBlockText && 2 * r.Height() >= typeHeight && r.Width() >= r.Height() &&
                r.Width() >= kWordTypeHeights * typeHeight)
                take(r);
            else if (IsPicture(*block) && r.Width() >= kPictureTypeHeights * typeHeight &&
                     r.Height() >= kPictureTypeHeights * typeHeight)
                take(r);
        }
    return extent;
}

bool IsSpeck(const Rect& r, int typeHeight)
{
    return kSpeckTypeFraction * r.Width() <= typeHeight && kSpeckTypeFraction * r.Height() <= typeHeight;
}

// Whether an area is a bar down a side margin or across the head or foot margin, well outside
// the print `extent` (see kBarLeastTypeHeights).
bool IsMarginBar(const CBlock& area, const Rect& extent, int typeHeight)
{
    const Rect r = area.GetRect();
    const bool upright = r.Height() >= r.Width();
    const int length = upright ? r.Height() : r.Width();
    const int thickness = std::max(upright ? r.Width() : r.Height(), 1);
    const bool line = area.GetType() == kBlockHorizontalLine || area.GetType() == kBlockVerticalLine;
    if (length < kBarLeastTypeHeights * typeHeight || length < kBarLengthRatio * thickness ||
        (!line && thickness > kBarMostThicknessTypeHeights * typeHeight))
        return false;
    const int margin = kBarMarginTypeHeights * typeHeight;
    if (upright) return r.right + margin <= extent.left || r.left >= extent.right + margin;
    const bool across = r.left < extent.left || r.right > extent.right || 2 * r.Width() > extent.Width();
    return across && (r.bottom + margin <= extent.top || r.top >= extent.bottom + margin);
}

// What the merges of overlapping areas keep apart.
PictureCaptions::MergeApart MergedApart(const Frame2Rules& rules)
{
    return {rules.captionsOverlappingApart ? rules.captionMaxRows : 0, rules.textRoundPicturesApart};
}

// The joins over the whole level once the columns are built.
void JoinAcrossTheLevel(CLayout& layout, const Frame2Rules& rules, const std::vector<SectionGutter>& gutters,
                        int pageRowHeight)
{
    if (rules.joinTableColumns) JoinColumnsOfTables(layout, gutters, MergedApart(rules));
    if (rules.stripesWhole) JoinPiecesOfAStripe(layout, pageRowHeight, MergedApart(rules));
}

}  // namespace

Problems BuildFrame2(CLayout& layout, const Frame2Rules& rules, const SectionGutterStrips& sectionGutters)
{
    Problems problems;
    ClearLevel(layout, kLevelFrame2);
    Candidates frames(layout, kLevelFrame1);
    const std::vector<SectionGutter> gutters = SectionGutters(layout, rules.gutters, sectionGutters);
    const bool rowsSetTouching = rules.rowsSetTouching;
    const int pageRowHeight = rules.typeSizesApart || rules.dashesJoinPageNumbers || rules.cellRowsApart ||
                                      rules.footLinesApart || rules.stripesWhole || rules.rowsOfPageTypeSetTouching ||
                                      rules.edgesWithinPageRow || rules.rowsInBandsSetTouching ||
                                      rules.centredRowsSetOff || rules.fullRowAnEmptyRowUnder ||
                                      rules.touchingRowsEndWithinAWord || rules.joinsAcrossEmptyRowsByEvidence
                                  ? PageRowHeight(layout)
                                  : 0;
    const int oneRow = rules.pitchPerRow ? pageRowHeight : 0;
    const int edgeTolerance =
        rules.edgesWithinPageRow ? std::max(kFrame2EdgeTolerance, pageRowHeight) : kFrame2EdgeTolerance;
    const std::vector<PageMeasures::Picture> pictures =
        rules.captionsOverlappingApart ? PageMeasures::Pictures(layout)
                                      : std::vector<PageMeasures::Picture>{};
    // A caption set into its picture's box, below or beside it, is as apart from it as one
    // clear of it.
    const auto overlappingCaption = [&](int levelA, const CBlock& a, int levelB, const CBlock& b) {
        return rules.captionsOverlappingApart && !pictures.empty() &&
               PictureCaptions::PictureAndCaption(PictureCaptions::InkOf(layout, levelA, a),
                                                  PictureCaptions::InkOf(layout, levelB, b), pictures,
                                                  rules.captionMaxRows);
    };
    // Whether two areas hold different text: another pitch, or a row of other type beside text.
    const auto textApart = [&](const CBlock& first, const LineGaps& ga, const Rect& a, const CBlock& second,
                               const LineGaps& gb, const Rect& b) {
        if (rules.rowsOfPageTypeSetTouching && HoldsText(first) && HoldsText(second) &&
            RowsOfPageTypeSetTouching(ga, a, gb, b, pageRowHeight, rules.raggedRowsSetTouching,
                                      rules.touchingRowsEndWithinAWord))
            return false;
        if (rules.rowsInBandsSetTouching && HoldsText(first) && HoldsText(second) &&
            RowsInBandsSetTouching(layout, ga, a, gb, b, pageRowHeight))
            return false;
        return DifferentText(ga, a, gb, b, rowsSetTouching, rules.pitchPerRow, rules.pitchPerRowHeld) ||
               (rules.typeSizesApart && EitherText(first, second) &&
                (SmallLineUnder(ga, a, gb, b) || LargerTypeAlone(ga, gb, pageRowHeight)));
    };
    int n = 0;
    try {
        for (int i = 0; i < frames.Count(); ++i) {
            if (!frames.free[i]) continue;
            StartComposite(layout, kLevelFrame2, n, *layout.GetBlock(kLevelFrame1, i))->SetLabel(kUndefinedLabel);
            frames.free[i] = 0;
            const int column = frames.column[i];
            const Rect columnRect = rules.cellRowsApart || rules.footLinesApart || rules.centredRowsSetOff
                                        ? ColumnRect(layout, column)
                                        : Rect();
            LineGaps own = LineGapsIn(layout, layout.GetBlock(kLevelFrame2, n)->GetRect(), false, oneRow);

            for (int j = i + 1; j < frames.Count(); ++j) {
                if (!frames.IsFreeIn(j, column)) continue;
                const CBlock& g = *layout.GetBlock(kLevelFrame1, j);
                const CBlock& area = *layout.GetBlock(kLevelFrame2, n);
                const Rect a = area.GetRect();
                const Rect r = g.GetRect();
                const LineGaps theirs = LineGapsIn(layout, r, false, oneRow);
                const LineGaps gaps = Combine(own, theirs);
                if (IsRule(area) || IsRule(g) || PictureAndCaption(area, own, g, theirs, rules.captionMaxRows) ||
                    overlappingCaption(kLevelFrame2, area, kLevelFrame1, g))
                    continue;
                const bool bothText = HoldsText(area) && HoldsText(g);
                const bool nearByGaps = r.top - a.bottom <= gaps.mean + gaps.deviation + kFrame2GapAllowance;
                // Text of one pitch and type (the body's, or any) with no more than an empty row between.
                const bool oneMeasure =
                    !rules.joinsAcrossEmptyRowsByEvidence ||
                    (Within(r.left, a.left, edgeTolerance) && Within(r.right, a.right, edgeTolerance));
                const bool emptyRowApart =
                    rules.oneEmptyRowApartJoins && bothText &&
                    ((oneMeasure && OneEmptyRowApart(own, a, theirs, r, pageRowHeight, rules.emptyRowApartInAnyType)) ||
                     (rules.fullRowAnEmptyRowUnder &&
                      FullRowAnEmptyRowUnder(layout, own, a, theirs, r, pageRowHeight, edgeTolerance))) &&
                    !UnderTheRuleOverNotes(layout, kLevelFrame1, a);
                const bool typedText = area.GetType() == kBlockText && g.GetType() == kBlockText;
                const bool centred = rules.centredLinesAgree && typedText && !EdgesAgreeForFrame2(a, r, edgeTolerance) &&
                                     CentredLinesOfOneType(layout, own, a, theirs, r, edgeTolerance);
                // Single rows, which have no pitch, by the paper around them.
                const bool centredSetOff = centred && rules.centredRowsSetOff &&
                                           CentredRowsSetOff(layout, columnRect, own, a, theirs, r, pageRowHeight,
                                                             edgeTolerance);
                const bool underCentredLines = rules.rowUnderCentredLines && typedText &&
                                               RowUnderCentredLines(layout, own, a, theirs, r, edgeTolerance);
                const bool aligned = EdgesAgreeForFrame2(a, r, edgeTolerance) || centred || underCentredLines;
                // Between text of the body's pitch and type, a table is told by the rows of each
                // area alone, three cells at least: a column's rows run on across a gutter of its
                // section, and the lines of an index (a text and its page number far right) are
                // no table's.
                const auto tableApart = [&] {
                    if (!rules.cellRowsApart) return false;
                    if (emptyRowApart)
                        return MostlyTableRows(layout, a, a, pageRowHeight, rules.cellsNeedPaper,
                                               kLeastCellsAcrossAnEmptyRow) !=
                               MostlyTableRows(layout, r, r, pageRowHeight, rules.cellsNeedPaper,
                                               kLeastCellsAcrossAnEmptyRow);
                    return MostlyTableRows(layout, columnRect, a, pageRowHeight, rules.cellsNeedPaper) !=
                           MostlyTableRows(layout, columnRect, r, pageRowHeight, rules.cellsNeedPaper);
                };
                const bool below =
                    !GutterBetween(gutters, a, r) && (nearByGaps || emptyRowApart || centredSetOff) &&
                    a.bottom <= r.top && aligned && (underCentredLines || !textApart(area, own, a, g, theirs, r)) &&
                    !RuleBetween(layout, kLevelFrame1, a, r) &&
                    (rules.paragraphsWhole || !StartsParagraph(theirs)) && !tableApart() &&
                    !(rules.footLinesApart && FootLineUnderText(layout, columnRect, a, r, pageRowHeight)) &&
                    !(rules.joinsAcrossEmptyRowsByEvidence &&
                      PrintLineStandingAlone(layout, own, a, theirs, r, pageRowHeight, edgeTolerance));
                // Taking touching lines for one row, an area of many lines set close (a
                // picture's pieces, a table) would be one row too: a piece of a line of text
                // is no taller than twice the page's lines.
                const auto pieces = [&] {
                    if (rules.loneRowPiecesApart && own.rows == 1 && theirs.rows == 1 && OverlapVertically(a, r) &&
                        FarApartOnALoneRow(a, r, 0) && AloneInItsSection(layout, Union(a, r)))
                        return false;
                    if (!rules.dashesJoinPageNumbers) return PiecesOfOneLine(area, own, g, theirs, false);
                    if (pageRowHeight > 0 && std::max(a.Height(), r.Height()) > kPieceMaxRowRatio * pageRowHeight)
                        return false;
                    if (rules.touchingPiecesOfARow && TouchingPiecesOfARow(area, own, g, theirs, pageRowHeight))
                        return true;
                    return PiecesOfOneLine(area, LineGapsIn(layout, a, true), g, LineGapsIn(layout, r, true), true);
                };
                if (!below && !(pieces() && !GutterBetween(gutters, a, r, true))) continue;
                const Rect grown = Union(a, r);
                JoinFrame2(layout, n, grown, g.GetType(), {g.GetNumber()});
                frames.free[j] = 0;
                own = LineGapsIn(layout, grown, false, oneRow);
            }
            ++n;
        }
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory(problems);
        n = StoredBlocks(layout, kLevelFrame2);
    }
    CloseLevel(layout, kLevelFrame2, n, MergedApart(rules));

    if (layout.GetColumns().size() <= 1) {
        JoinAcrossTheLevel(layout, rules, gutters, pageRowHeight);
        return problems;
    }

    try {
        for (const auto& column : layout.GetColumns()) {
            column->CollectBlocks(*layout.GetLevel(kLevelFrame2), layout.GetBlockCount(kLevelFrame2));
            const int meanGap = column->GetMeanGap();
            const int maxGap = column->GetMaxGap();
            const int maxHorizontalGap = column->GetMaxHorizontalGap();
            // Handles of the blocks still to examine; the column's own list would keep
            // pointers to the blocks this pass releases.
            const CBlockList blocks = column->GetBlocks();
            column->GetBlocks().clear();
            const int countBefore = layout.GetBlockCount(kLevelFrame2);
            int removed = 0;

            if (!blocks.empty()) {
                int current = IndexInLevel(layout, kLevelFrame2, blocks.front());
                for (size_t k = 1; k < blocks.size(); ++k) {
                    CBlock* b = blocks[k];
                    const Rect c = layout.GetBlock(kLevelFrame2, current)->GetRect();
                    const Rect r = b->GetRect();
                    const int gap = r.top - c.bottom;
                    // The column's statistics admit what the two areas' own lines do not: a
                    // running head over its text, a footnote under it, two marginal notes.
                    // Areas without lines (none of the level below) have only the column's.
                    const LineGaps own = LineGapsIn(layout, c, false, oneRow);
                    const LineGaps theirs = LineGapsIn(layout, r, false, oneRow);
                    const LineGaps both = Combine(own, theirs);
                    const bool measured = own.rows > 0 || theirs.rows > 0;
                    const bool apart =
                        IsRule(*b) || textApart(*layout.GetBlock(kLevelFrame2, current), own, c, *b, theirs, r) ||
                        GutterBetween(gutters, c, r) ||
                        (c.bottom <= r.top && RuleBetween(layout, kLevelFrame2, c, r)) ||
                        (rules.cellRowsApart && MostlyTableRows(layout, column->GetRect(), c, pageRowHeight, rules.cellsNeedPaper) !=
                                                    MostlyTableRows(layout, column->GetRect(), r, pageRowHeight, rules.cellsNeedPaper)) ||
                        PictureAndCaption(*layout.GetBlock(kLevelFrame2, current), own, *b, theirs,
                                          rules.captionMaxRows) ||
                        overlappingCaption(kLevelFrame2, *layout.GetBlock(kLevelFrame2, current), kLevelFrame2, *b) ||
                        (rules.footLinesApart && c.bottom <= r.top &&
                         FootLineUnderText(layout, column->GetRect(), c, r, pageRowHeight));
                    const bool aligned = !apart && (rules.paragraphsWhole || !StartsParagraph(theirs)) &&
                                         c.bottom <= r.top && gap <= meanGap && gap < maxGap &&
                                         (!measured || gap <= both.mean + both.deviation + kFrame2GapAllowance) &&
                                         EdgesAgreeForFrame2(c, r, edgeTolerance) &&
                                         !(rules.joinsAcrossEmptyRowsByEvidence &&
                                           PrintLineStandingAlone(layout, own, c, theirs, r, pageRowHeight, edgeTolerance));
                    const bool farOnOneRow =
                        rules.farPiecesApart && own.rows == 1 && theirs.rows == 1 &&
                        (FarApartOnOneRow(HorizontalGap(c, r), std::max(c.Height(), r.Height()), 0) ||
                         (rules.loneRowPiecesApart && FarApartOnALoneRow(c, r, 0) &&
                          AloneInItsSection(layout, Union(c, r))));
                    const bool sideBySide = !apart && !farOnOneRow && OverlapVertically(c, r) &&
                                            HorizontalGap(c, r) < maxHorizontalGap;
                    if (!aligned && !sideBySide) {
                        current = IndexInLevel(layout, kLevelFrame2, b);
                        continue;
                    }
                    const std::vector<int> memberSubBlocks = b->GetSubBlocks();
                    JoinFrame2(layout, current, Union(c, r), b->GetType(), memberSubBlocks);
                    layout.RemoveBlock(kLevelFrame2, IndexInLevel(layout, kLevelFrame2, b));
                    ++removed;
                }
            }
            layout.SetBlockCount(kLevelFrame2, countBefore - removed);
            column->CollectBlocks(*layout.GetLevel(kLevelBasicBlocks), layout.GetBlockCount(kLevelBasicBlocks));
        }
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory(problems);
        for (const auto& column : layout.GetColumns())
            column->CollectBlocks(*layout.GetLevel(kLevelBasicBlocks), layout.GetBlockCount(kLevelBasicBlocks));
    }
    layout.SetBlockCount(kLevelFrame2, PictureCaptions::MergeKeepingCaptions(layout, kLevelFrame2, MergedApart(rules)));
    JoinAcrossTheLevel(layout, rules, gutters, pageRowHeight);
    return problems;
}

std::vector<char> MarginInkAreas(const CLayout& layout)
{
    std::vector<char> marks(static_cast<size_t>(layout.GetBlockCount(kLevelFrame2)), 0);
    const int typeHeight = PageTypeHeight(layout);
    if (typeHeight <= 0) return marks;
    const Rect extent = PrintExtent(layout, typeHeight);
    const bool printed = extent.Width() > 0 && extent.Height() > 0;
    for (int i = 0; i < layout.GetBlockCount(kLevelFrame2); ++i) {
        const CBlock& area = *layout.GetBlock(kLevelFrame2, i);
        marks[static_cast<size_t>(i)] =
            IsSpeck(area.GetRect(), typeHeight) || (printed && IsMarginBar(area, extent, typeHeight));
    }
    return marks;
}

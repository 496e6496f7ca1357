// What the frame1 and frame2 builds measure of the areas they join: the text rows of the
// lines inside an area, their heights, pitches and gaps, and the type sizes of the page.
#pragma once

#include "layout/local/LocalAnalysisSteps.h"
#include "layout/model/Layout.h"

#include <vector>

namespace FrameMeasures {

// Edges of frame2 areas agree within this many units, inclusive.
inline constexpr int kFrame2EdgeTolerance = 6;

// Free entries and column numbers of the blocks of the level below, in level order.
struct Candidates {
    std::vector<char> free;
    std::vector<int> column;

    Candidates(const CLayout& layout, int level)
    {
        const int count = layout.GetBlockCount(level);
        free.assign(static_cast<size_t>(count), 0);
        column.assign(static_cast<size_t>(count), 0);
        for (int i = 0; i < count; ++i) {
            if (const CBlock* block = layout.GetBlock(level, i)) {
                free[i] = 1;
                column[i] = LocalAnalysisSteps::ColumnNumberOf(layout, *block);
            }
        }
    }
    int Count() const { return static_cast<int>(free.size()); }
    bool IsFreeIn(int index, int columnNumber) const { return free[index] && column[index] == columnNumber; }
};

struct LineGaps {
    int mean = 0;
    int deviation = 0;
    // The text rows of the area: its lines lying wholly inside it, those that overlap
    // vertically taken as one row (the pieces of a line that the lines build kept apart).
    int rows = 0;
    int rowHeight = 0;    // the median height of the rows
    int pitch = 0;        // the median distance from the top of a row to the top of the next
    // The pitch with each row as high as two or three of the page's rows (rows the page's
    // reduction set touching) counted as that many rows.
    int pitchPerRow = 0;
    // The pitch per row with each pitch counted once for every row it spans: one odd pitch
    // (a wider gap over rows set touching) outweighs none of the rows those hold.
    int pitchPerRowHeld = 0;
    int firstIndent = 0;  // how far the first row starts right of the area's other rows
    // The least right end of the rows, the last aside (a paragraph's last line ends where it
    // may); 0 with fewer than two rows.
    int shortestEnd = 0;
};

// The text rows of the lines lying wholly inside `rect`, top first: lines that overlap
// vertically are one row. With `touchingLinesOneRow`, lines that touch with no empty row
// between them are one row too (a stroke of a figure that the page's reduction parted from
// the rest). With `typeOnly`, only the lines that hold text count (rules and pictures left
// out).
std::vector<Rect> TextRows(const CLayout& layout, const Rect& rect, bool touchingLinesOneRow = false,
                           bool typeOnly = false);

// Gap statistics of the text rows lying wholly inside `rect`. The gaps are those between
// rows, not between lines in level order: two pieces of one row would give a negative gap
// and a deviation that admits any gap. With `oneRow`, the height of one row of the page's
// type, the pitch per row is measured too.
LineGaps LineGapsIn(const CLayout& layout, const Rect& rect, bool touchingLinesOneRow = false, int oneRow = 0);

// Whether `row`, a single row of height `r`, is rows of the text `text` (of rectangle `t`)
// beside it that the page's reduction set touching: as wide as the text, edge to edge, and as
// high as two to four of its rows at its pitch. A heading is set in from an edge of the text
// below it, or stands apart from it by more than the text's own line gaps (which the callers
// measure); the rows of a paragraph run from edge to edge. Higher rows are a table's.
bool RowsSetTouching(const LineGaps& row, const Rect& r, const LineGaps& text, const Rect& t);

// Whether of two areas one is a single row that is rows of the page's type the reduction set
// touching, beside the other's text of that type: from two to eight of the page's rows high
// (`pageRowHeight`), the text's rows no higher than one and a half of them, on the text's
// left edge and on its right one, or, where the text is a single row under it, past its
// right end (a paragraph's last line). A line of larger type spans no text edge to edge. The
// other's rows may be a single row too, and its pitch need not be measured: in small type set
// close, most rows touch. With `raggedEnds`, text whose right ends are ragged (a list) does
// too: text under the row that ends short of its right end, text over it whose rows, the last
// aside, end as far right as the row does (see LineGaps::shortestEnd).
// With `endsWithinAWord`, the row may end short of the text's right edge by two of the page's
// rows (a short last word or a dash the segmentation lost).
bool RowsOfPageTypeSetTouching(const LineGaps& a, const Rect& ra, const LineGaps& b, const Rect& rb,
                               int pageRowHeight, bool raggedEnds = false, bool endsWithinAWord = false);

// Whether of two areas one is a single row from two to eight of the page's rows high
// (`pageRowHeight`) whose words (text blocks of level 0 at least half a page's row high and a
// row wide, no higher than a row of the page's type and a quarter) stand one wholly over
// another, beside the other's text of the page's type: rows of that type the reduction set
// touching (an indented first line touching the line under it). A heading's larger type
// stands in one band: its words share their height.
bool RowsInBandsSetTouching(const CLayout& layout, const LineGaps& a, const Rect& ra, const LineGaps& b, const Rect& rb,
                            int pageRowHeight);

// Whether two areas of text are lines of one type size centred on one axis: the centres of
// the two areas and of each of their rows within `tolerance` of each other, each area a single
// row or rows of different widths (rows as wide as one another are a block of justified
// text), the two areas' widths more than twice the tolerance apart (else their edges agree),
// and neither area's rows half again as high as the other's. So stand the lines of a title's
// imprint, or of a paragraph set centred.
bool CentredLinesOfOneType(const CLayout& layout, const LineGaps& a, const Rect& ra, const LineGaps& b, const Rect& rb,
                           int tolerance);

// Whether two single rows `ra` over `rb`, centred lines of one type size (see
// CentredLinesOfOneType), stand closer to each other than to the text around them: the gap
// between them no higher than either row, and less than half the paper between them and the
// nearest text of `column` above `ra` and below `rb` (rules, pictures and specks left out;
// none counts as paper enough). Single rows have no pitch to compare; a reader groups them by their
// spacing (an imprint's place over its publisher).
bool CentredRowsSetOff(const CLayout& layout, const Rect& column, const LineGaps& a, const Rect& ra, const LineGaps& b,
                       const Rect& rb, int pageRowHeight, int tolerance);

// Whether `lower`, a single row under `upper`, goes on with the centred lines of `upper`: two
// rows or more, of different widths, all centred on one axis (within `tolerance`), the row
// centred on it too, no higher than their rows and at least half as high, and no farther under
// them than the widest gap between them. Figures and capitals stand without the ascenders and
// descenders that make a row of letters high: the year under an imprint is of its type.
bool RowUnderCentredLines(const CLayout& layout, const LineGaps& upper, const Rect& u, const LineGaps& lower,
                          const Rect& l, int tolerance);

// Whether `lower`, a single row under `upper`, is a line of its text an empty row down: `upper`
// text of the page's body type at one pitch (see OneEmptyRowApart), three rows or more; the
// row of that type too, its top less than two pitches and a row under the top of the text's
// last row (one empty row between), starting on its left edge (within `tolerance`), at least
// half as wide, and with the pieces on its row (a page number set far right) ending on its
// right edge. A heading is set in or centred, a note or a signature mark is short or of
// smaller type.
bool FullRowAnEmptyRowUnder(const CLayout& layout, const LineGaps& upper, const Rect& u, const LineGaps& lower,
                            const Rect& l, int pageRowHeight, int tolerance);

// Whether `lower`, under `upper`, is text of the page's body type (rows as high as the page's
// rows `pageRowHeight`, within a quarter) at one line pitch (within a tenth), both of three
// rows or more, with no more than one empty row at that pitch between them: a gap of less
// than two pitches. So stand the letter groups of an index, or paragraphs set an empty row
// apart; notes are set in smaller type. The pitch is the pitch per row held where measured.
// With `anyTypeSize`, the two areas' rows need only be as high as each other's, within a
// quarter: notes in smaller type than the body, set a little apart, are one block of notes too.
bool OneEmptyRowApart(const LineGaps& upper, const Rect& u, const LineGaps& lower, const Rect& l, int pageRowHeight,
                      bool anyTypeSize = false);

// Whether of `upper` over `lower` one is a single row that stands alone at the head or the
// foot of the page's print: no text over it (under it) across its width, farther from the
// other area than the widest gap between that area's rows (than its row's height where it is
// a single row), and, at the foot, by half of the page's rows `pageRowHeight` more and set in
// from the text's left edge by more than `tolerance` (a row on that edge reads as the text's
// last line). So stand a running head over its text,
// and a page number or a signature mark under it; a reader reads on across such paper only
// into text of its own.
bool PrintLineStandingAlone(const CLayout& layout, const LineGaps& upper, const Rect& u, const LineGaps& lower,
                            const Rect& l, int pageRowHeight, int tolerance);

// Whether the text of two areas differs as a reader sees it: both with two or more pitches
// that differ by more than a quarter, or one a single row much taller than the other's rows
// (a heading over its text). With `rowsSetTouching`, a tall single row that is rows of the
// other's text set touching is no heading.
// With `pitchPerRow`, the pitches compared are the pitches per row; with `pitchPerRowHeld`
// too, those counted once for every row they span.
bool DifferentText(const LineGaps& a, const Rect& ra, const LineGaps& b, const Rect& rb, bool rowsSetTouching,
                   bool pitchPerRow = false, bool pitchPerRowHeld = false);

// The median height of the page's lines, rules and dashes left out: the height of its body
// type.
int PageRowHeight(const CLayout& layout);

// Whether of two single rows one is set in type larger than the other's and than the page's
// body type, both by half: a heading over or under a line of text. Single rows differ in
// height by their ascenders and descenders alone, so the page's type is the measure too.
bool LargerTypeAlone(const LineGaps& a, const LineGaps& b, int pageRowHeight);

// Whether the block holds text: typed text, or mixed (text with other kinds).
bool HoldsText(const CBlock& block);

// Whether either block holds text, whose rows are lines of type. Two pieces of one rule or
// one picture have no type size to compare, but a picture beside a line of text (its caption)
// is as much apart as a heading is.
bool EitherText(const CBlock& a, const CBlock& b);

// Whether a single row `line` under the text `area` is set in smaller type and stands away
// from its left edge (a signature mark, a figure at the foot of the page): a reader never
// reads it as the text's last line, which starts at the text's left edge.
bool SmallLineUnder(const LineGaps& area, const Rect& a, const LineGaps& line, const Rect& l);

// The rectangle of the column numbered `columnNumber`; for 0 or a number no column has, one
// that holds every block (the blocks that lie in no column are all of column 0).
Rect ColumnRect(const CLayout& layout, int columnNumber);

// Whether most of the text rows of `column` lying in `area` (two or more) are a table's: rows
// holding pieces of text far apart for the type (see FarApartOnOneRow, with the page's row
// height `pageRowHeight` as the least height), next to another such row; specks, dashes,
// rules and pictures count for no piece. A single row of cells is a running head with its page number, or a
// note's mark set apart from its first line, not a table. A table and the text over or under
// it are read apart, however close their rows are set and however their edges agree. With
// `wordsOfOtherTypesFill`, a piece of a word's size the tree typed other than text is no cell
// but leaves no paper in the gap it stands in. A row of cells holds at least `leastCells`
// pieces far apart.
bool MostlyTableRows(const CLayout& layout, const Rect& column, const Rect& area, int pageRowHeight,
                     bool wordsOfOtherTypesFill = false, int leastCells = 2);

// Whether `lower`, standing away from the left edge of `upper`, starts on the last row of
// `column`, a lone row of cells (pieces far apart for the type, no table's row: a signature
// mark and a catchword), and the last row of `upper` is a row of text, not of cells: the foot
// line under the text, which a reader never reads as its last line (that starts at the
// text's left edge).
bool FootLineUnderText(const CLayout& layout, const Rect& column, const Rect& upper, const Rect& lower,
                       int pageRowHeight);

}  // namespace FrameMeasures

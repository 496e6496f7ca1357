// Local analysis, last build: frame1 areas joined into frame2 areas by the gap statistics of
// their lines, then (with several columns) by each column's own gap statistics.
#pragma once

#include "layout/global/GlobalAnalysis.h"
#include "platform/Problem.h"

#include <vector>

struct Frame2Rules {
    // The gutters between columns that share a section, which no area reaches across.
    GutterRules gutters;
    // A line of smaller type under the text, and a line of type larger than the page's beside
    // another line, stay apart from it.
    bool typeSizesApart = false;
    // The pieces of one line are measured by rows that touch, a dash by its length: a page
    // number joins the dashes around it.
    bool dashesJoinPageNumbers = false;
    // A single row as wide as the text beside it and as high as two of its rows or more is
    // rows of that text set touching, no heading.
    bool rowsSetTouching = false;
    // A single row of text as wide as text of the page's type beside it and two to eight of
    // the page's rows high is rows of that text set touching, no heading, whatever the text's
    // own pitch (see RowsOfPageTypeSetTouching).
    bool rowsOfPageTypeSetTouching = false;
    // A single row two to eight of the page's rows high whose words stand in bands of the
    // page's type, one over another, is rows of that type set touching (an indented first
    // line touching the line under it), no heading of larger type (see
    // RowsInBandsSetTouching).
    bool rowsInBandsSetTouching = false;
    // Text of the page's body type at one line pitch over text of the same, with no more than
    // one empty row at that pitch between them, is one text block (the letter groups of an
    // index, paragraphs set an empty row apart; see OneEmptyRowApart); a rule, another pitch
    // or type size, a heading, the rule over the notes or a table still parts them.
    bool oneEmptyRowApartJoins = false;
    // With oneEmptyRowApartJoins, text of any one type size, the body's or not, joins so: the
    // notes of a block of notes in smaller type, set a little apart, are one area.
    bool emptyRowApartInAnyType = false;
    // Lines of one type size centred on one axis, one under the other, agree by their
    // centres where their edges do not (a title's imprint, a paragraph set centred).
    bool centredLinesAgree = false;
    // Single rows have no pitch of their own; a reader groups them by the paper around them.
    // Two single rows centred on one axis, of one type size, join across a gap no higher than
    // either row and less than half the paper that sets them off from the text above and
    // below (see CentredRowsSetOff).
    bool centredRowsSetOff = false;
    // A single row centred under centred lines, at no more than the gap between those lines,
    // goes on with them, however high it stands: figures and capitals have no ascenders or
    // descenders (the year under an imprint; see RowUnderCentredLines).
    bool rowUnderCentredLines = false;
    // A single row of the body's type across the measure, an empty row under text of the
    // body's pitch and type, is the text's next line (see FullRowAnEmptyRowUnder).
    bool fullRowAnEmptyRowUnder = false;
    // A join across more paper than the text's own line gaps needs evidence that the rows
    // belong together: a single row standing alone at the head or the foot of the page's
    // print joins nothing so (see PrintLineStandingAlone), and text an empty row apart joins
    // only on one measure, both edges agreeing.
    bool joinsAcrossEmptyRowsByEvidence = false;
    // Rows of the page's type set touching may end short of the text's right edge by a word
    // (two of the page's rows): the segmentation can lose a short last word or a dash.
    bool touchingRowsEndWithinAWord = false;
    // Edges of areas agree within the height of the page's rows when that is more than the
    // fixed tolerance: a line of justified text ends a letter or a hyphen early or late, an
    // indented first line starts an em in.
    bool edgesWithinPageRow = false;
    // Pieces of a row far apart are a table's cells only with paper between them: a word the
    // tree typed other than text fills the gap it stands in.
    bool cellsNeedPaper = false;
    // Rows of the page's type set touching go on with text whose right ends are ragged (a
    // list): over text whose rows all end short of the row's right end, or under text whose
    // rows, its last aside, end as far right as the row within the edge tolerance.
    bool raggedRowsSetTouching = false;
    // The columns of a table's cells, whose rows line up across wide gaps, are joined.
    bool joinTableColumns = false;
    // A text block's paragraphs are one area: an indented first line parts nothing.
    bool paragraphsWhole = false;
    // Single rows side by side in a column at least four times their height apart (a running
    // head and its page number) stay apart.
    bool farPiecesApart = false;
    // On a row alone in its section, a short piece of type at least twice the row's height from
    // another (a page number close beside its running head) stays apart from it.
    bool loneRowPiecesApart = false;
    // A lone row of pieces far apart for the type (a signature mark and a catchword) stays
    // apart from the text over it.
    bool footLinesApart = false;
    // Narrow areas one over another down a strip of the page with nothing between them (a rule
    // or a book's edge broken into pieces) are one area.
    bool stripesWhole = false;
    // Ink a reader sees nothing in makes no area (see MarginInkAreas): the local analysis takes
    // such areas out, with the lines, sets and frame1 areas they group; their basic blocks
    // stay, in no line.
    bool marginInkLeftOut = false;
    // Line pitches are compared with each row the page's reduction set touching counted as the
    // rows it holds.
    bool pitchPerRow = false;
    // With pitchPerRow, each pitch counts once for every row it spans, so that one row's odd
    // pitch beside rows set touching parts no text block.
    bool pitchPerRowHeld = false;
    // Two single rows that touch with no paper between them, one within the other's width and
    // together no higher than a row of the page's type, are pieces of one line (the top of a
    // page number's figures that the reduction parted from their foot).
    bool touchingPiecesOfARow = false;
    // A row of cells (pieces far apart for the type) and a row of text under or over it stay
    // apart: a table neither takes in the paragraphs around it nor runs on into them.
    bool cellRowsApart = false;
    // A caption under or beside a picture stays apart from it: text of at most this many
    // rows, and at most half as high as the picture, joins no area of image or graphic it
    // lies below or beside (0: it may join).
    int captionMaxRows = 0;
    // A caption of at most captionMaxRows rows set into the box of its picture's pieces,
    // below or beside them, stays apart too, in the joins and in every merge of overlapping
    // areas; lettering inside the picture does not (see PictureCaptions::PictureAndCaption).
    bool captionsOverlappingApart = false;
    // A picture and text set round it, whose basic blocks keep clear of the picture's box,
    // stay apart when the level's overlapping blocks are merged (see
    // PictureCaptions::TextRoundPicture).
    bool textRoundPicturesApart = false;

    bool operator==(const Frame2Rules&) const = default;
};

// Rebuilds the frame2 level from the frame1 areas. `measured`: the gutters of each section
// when the lines were built from the same sections (BuildLines); measured here otherwise. An
// allocation failure keeps the areas built so far and adds "Out of memory." to the problems
// handed back.
Problems BuildFrame2(CLayout& layout, const Frame2Rules& rules, const SectionGutterStrips& measured = {});

// The frame2 areas a reader sees nothing in, marked in level order: a speck far smaller than
// the page's type, and a bar down a side margin or across the head or foot margin well away
// from the page's print (a book's edge, the shadow of a scanner's border, a rule the scan left
// in the margin). The print is the box of the page's words and pictures; a page number, a
// signature mark, a marginal note and a rule under a running head stand close to it and are
// no bars.
std::vector<char> MarginInkAreas(const CLayout& layout);

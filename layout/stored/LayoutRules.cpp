/*
 * Builds the table of stored rule versions, one row per mark of region cuts, and answers lookups
 * into it. Each row's rules are the previous row's rules with more behaviours switched on. The
 * table is built once on first use and shared by every later lookup. A layout's region-cuts mark
 * picks its row; ForMark and MarkOfStored fall back to the first row, the plain cuts, for a mark
 * the table lacks, while IsKnownMark lets the file reader refuse such a mark. Fresh layouts take
 * the last row's mark, and the local analysis runs with the parts of a row's rules it uses.
 */
#include "layout/stored/LayoutRules.h"
#include "layout/local/LocalAnalysis.h"
#include "layout/model/Layout.h"

#include <algorithm>
#include <vector>

namespace StoredRules {

namespace {

// One LayoutRules value is carried through the whole function and copied into each row as it is
// pushed, so a row holds every switch of the rows before it plus its own. Reordering the pushes,
// or moving a switch above a push, changes what the marks in stored files mean. For example, the
// kCutsAcrossGutters row has global.acrossGutters and the plain row's gutter settings, but not
// global.gutters.besideInsets, which only the kCutsBesideInsets row and later rows carry.
std::vector<StoredRulesVersion> BuildVersions()
{
    std::vector<StoredRulesVersion> rows;
    LayoutRules r;
    // These four are switched off explicitly so the plain mark lacks them whatever LayoutRules
    // defaults to. Later rows switch each one on: letter-spaced rows at kCutsLetterSpacedRows,
    // frame lines at kCutsPrintInsideFrames, parted touching rows at kCutsTouchingRowsApart, and
    // the rule under the head row at kCutsRuleUnderHeadRow.
    r.borders.frameLines = false;
    r.letterSpacedRows.joined = false;
    r.touchingRows.parted = false;
    r.horizontalRules.underHeadRow = false;
    // The local analysis keeps lines and frame2 areas from running across a gutter between
    // columns that share a section, under every mark.
    r.lines.gutters.besideInsets = true;
    r.frame2.gutters.besideInsets = true;
    // The first row is the one ForMark and MarkOfStored fall back to, and the one a file without a
    // regionCuts line is read as.
    rows.push_back({kCutsPlain, "the plain projection cuts", r});

    // From here each row adds switches to the rules pushed just before it; nothing switched on is
    // switched off again further down.
    r.global.acrossGutters = true;
    rows.push_back({kCutsAcrossGutters, "global analysis cuts across a gutter that spanning blocks interrupt", r});

    r.global.gutters.besideInsets = true;
    rows.push_back({kCutsBesideInsets, "global analysis finds a gutter past the words of a caption set into it", r});

    r.global.gutters.rulesBesideLines = true;
    r.global.keepLeftOutBlocks = true;
    r.frame1.typeSizesApart = true;
    r.frame2.typeSizesApart = true;
    r.frame2.dashesJoinPageNumbers = true;
    rows.push_back({kCutsKeepingRules,
                    "a rule down a gutter keeps a region of its own; the frame builds keep a line of smaller "
                    "type under the text, and a line of larger type than the page's beside another line, apart, "
                    "and join a page number to the dashes around it",
                    r});

    r.frame2.joinTableColumns = true;
    rows.push_back({kCutsJoiningTables, "the frame2 build joins the columns of a table's cells", r});

    // The same gutter test is switched on in the global analysis, the lines and the frame2 build
    // in one row, so all three agree on which gutters are open under this mark and every later
    // one.
    r.global.gutters.openOnMostLines = true;
    r.lines.gutters.openOnMostLines = true;
    r.frame2.gutters.openOnMostLines = true;
    rows.push_back({kCutsOpenGutters,
                    "a gutter is open on most of its lines: a channel through the word spaces of justified "
                    "lines is none",
                    r});

    r.frame1.rowsSetTouching = true;
    r.frame2.rowsSetTouching = true;
    rows.push_back({kCutsJoiningTouchingRows,
                    "the frame builds take a single row as wide as the text beside it and as high as two of its "
                    "rows or more for rows of that text set touching, no heading",
                    r});

    r.frame2.paragraphsWhole = true;
    r.lines.farPiecesApart = true;
    r.frame2.farPiecesApart = true;
    rows.push_back({kCutsTextBlocks,
                    "the frame2 build keeps a text block's paragraphs together, and pieces of a row far apart for "
                    "its height and word spaces (a running head and its page number) stay apart in the lines and "
                    "the frame2 build",
                    r});

    // Both frame builds take the pitch change together, so a mark never has one frame build
    // counting pitches per row while the other does not.
    r.frame1.pitchPerRow = true;
    r.frame2.pitchPerRow = true;
    rows.push_back({kCutsPitchPerRow,
                    "the frame builds compare line pitches with each row the reduction set touching counted as "
                    "the rows it holds",
                    r});

    r.typing.picturesBeyondText = true;
    rows.push_back({kCutsPicturesBeyondText,
                    "a text or mixed block many of the page's text blocks high and wide, its strokes and long "
                    "white-black pairs far longer than the text's, is typed image",
                    r});

    r.frame2.cellRowsApart = true;
    rows.push_back({kCutsCellRowsApart,
                    "the frame2 build keeps an area of a table's rows (rows of cells far apart for the type) "
                    "and an area of text rows apart",
                    r});

    // These numeric limits hold for this row and every later one, since no later row assigns them
    // again.
    r.typing.ruleThickness = 4;
    r.typing.ruleLengthRatio = 4;
    r.typing.ruleLengthInText = 3;
    r.typing.textRows = 3;
    r.typing.rowMinPitch = 4;
    rows.push_back({kCutsPicturesByTheirInk,
                    "an image or graphic block as thin as a rule and as long as three lines of the page's text are "
                    "high is a horizontal line, and one whose ink stands in three rows or more at one pitch with "
                    "paper between them is lines of text",
                    r});

    // This limit of 3 is set once here and copied into the other builds two rows further down.
    r.frame2.captionMaxRows = 3;
    rows.push_back({kCutsCaptionsApart,
                    "the frame2 build keeps a caption of three rows or fewer under or beside a picture apart from it",
                    r});

    r.lines.loneRowPiecesApart = true;
    r.frame2.loneRowPiecesApart = true;
    r.frame1.footLinesApart = true;
    r.frame2.footLinesApart = true;
    rows.push_back({kCutsHeadAndFootLines,
                    "on a row alone in its section a short piece of type twice the row's height from the rest (a "
                    "page number close beside its running head) stays apart in the lines and the frame2 build, "
                    "and the frame builds keep a lone row of pieces far apart at the foot of a column (a "
                    "signature mark and a catchword) from the text over it",
                    r});

    r.frame2.stripesWhole = true;
    rows.push_back({kCutsStripesWhole,
                    "the frame2 build makes one area of narrow areas one over another down a strip of the page with "
                    "nothing between them (a rule or a book's edge in pieces)",
                    r});

    // This switch was off in every earlier row, so older marks keep a spaced-out line as separate
    // blocks.
    r.letterSpacedRows.joined = true;
    r.typing.letterSpacedRowsText = true;
    rows.push_back({kCutsLetterSpacedRows,
                    "the segmentation makes one block of a line of letters evenly spaced further apart than the "
                    "smoothing closes (a title in spaced capitals), and an image or graphic block whose ink parts "
                    "into such letters is text",
                    r});

    r.frame2.marginInkLeftOut = true;
    rows.push_back(
        {kCutsMarginInkLeftOut,
         "the local analysis makes no area of ink a reader sees nothing in: a speck far smaller than the page's "
         "type, and a bar down or across a margin well away from the print (a book's edge, a scanner's "
         "border)",
         r});

    r.lines.picturesLetteringApart = true;
    // The other builds take frame2's limit rather than a literal of their own. From this row on,
    // lines, setsOfLines, frame1 and frame2 all use a caption limit of 3 rows.
    r.lines.captionMaxRows = r.frame2.captionMaxRows;
    r.setsOfLines.captionMaxRows = r.frame2.captionMaxRows;
    r.frame1.captionMaxRows = r.frame2.captionMaxRows;
    r.frame2.captionsOverlappingApart = true;
    rows.push_back({kCutsCaptionsBesidePictures,
                    "a caption beside its picture on its row, or set into the picture's box below or beside it, "
                    "stays apart from it in every build and merge of the local analysis, while lettering inside "
                    "a picture's box stays in the picture",
                    r});

    r.frame2.rowsOfPageTypeSetTouching = true;
    rows.push_back({kCutsRowsOfPageTypeTouching,
                    "the frame2 build takes a single row of text as wide as text of the page's type and two to "
                    "eight of the page's rows high for rows of that text set touching, whatever the text's own "
                    "pitch, above a paragraph's last line too",
                    r});

    r.frame2.edgesWithinPageRow = true;
    r.frame2.cellsNeedPaper = true;
    r.frame2.raggedRowsSetTouching = true;
    rows.push_back({kCutsRaggedTextWhole,
                    "the frame2 build lets edges agree within a row of the page's type, sees no table's cells in "
                    "pieces of a row with a word between them, and takes rows of the page's type set touching for "
                    "rows of text whose right ends are ragged",
                    r});

    // The global cut and the gutters of the lines and the frame2 build are switched together.
    // Under this mark a word-space channel is neither cut globally nor taken as a gutter locally.
    r.global.wordSpaceChannelsUncut = true;
    r.lines.gutters.wordSpaceChannelsNone = true;
    r.frame2.gutters.wordSpaceChannelsNone = true;
    rows.push_back({kCutsWordSpaceChannelsUncut,
                    "a strip no wider than the word spaces of the lines beside it, along no straight edge of a "
                    "column, rule or picture, is a channel through a paragraph's word spaces: no cut of the global "
                    "analysis and no gutter of the lines and the frame2 build",
                    r});

    r.typing.smallInkNoPicture = true;
    rows.push_back({kCutsPicturesOfTypeSize,
                    "pictures are measured against the page's type: image or graphic ink less than two type "
                    "heights high or wide, with the like ink near it, is no picture (a speck, a dash, a row of "
                    "type)",
                    r});

    r.typing.rowsOfTypeInStrips = true;
    rows.push_back({kCutsRowsOfTypeInStrips,
                    "an image or graphic block whose ink stands in rows of type broken by the paper between "
                    "letters, across it or in most of its strips four type heights wide, is lines of text, on a "
                    "page scanned a little askew too; hatching stays a picture",
                    r});

    r.frame2.pitchPerRowHeld = true;
    r.frame2.touchingPiecesOfARow = true;
    rows.push_back({kCutsPitchOverRowsHeld,
                    "the frame2 build counts each line pitch once for every row it spans, so that one row's odd "
                    "pitch beside rows set touching parts no text block, and takes two single rows touching one "
                    "over the other, together no higher than a row of the page's type, for pieces of one line",
                    r});

    r.global.columnsCarryOn = true;
    rows.push_back({kCutsColumnsCarryOn,
                    "a column goes on as one column across a stretch where a picture or a word or two interrupt "
                    "its gutter, when its lines go on beside that stretch at their own spacing",
                    r});

    r.frame2.rowsInBandsSetTouching = true;
    r.frame2.oneEmptyRowApartJoins = true;
    r.frame2.centredLinesAgree = true;
    rows.push_back({kCutsTextBlockJoinsInAColumn,
                    "the frame2 build takes a single row whose words stand in bands of the page's type one over "
                    "another for rows set touching, no heading; joins text of one pitch and type with no more than "
                    "one empty row between; and lets lines of one type size centred on one axis agree",
                    r});

    r.global.lineLabelsInTheirColumn = true;
    rows.push_back({kCutsLineLabelsInTheirColumn,
                    "the global analysis makes no column of a strip of labels a type height or two wide whose "
                    "blocks each stand in one line with the lines beside them (a list's hanging numbers): they "
                    "belong to the column of those lines, and the cut round that column stands",
                    r});

    // The global analysis and every local build get the picture rule in one row, so a column
    // carried past a picture is not rejoined with it by a later merge.
    r.global.columnsCarryPastPictures = true;
    r.lines.textRoundPicturesApart = true;
    r.setsOfLines.textRoundPicturesApart = true;
    r.frame1.textRoundPicturesApart = true;
    r.frame2.textRoundPicturesApart = true;
    rows.push_back({kCutsTextRoundPictures,
                    "a column goes on past a picture that juts into it when its text keeps clear of the picture's "
                    "box, and every merge of the local analysis keeps a picture apart from text set round it",
                    r});

    r.frame2.emptyRowApartInAnyType = true;
    rows.push_back({kCutsNotesTogether,
                    "the frame2 build joins text of one pitch and one type size, the body's or smaller, with no more "
                    "than one empty row between: the notes of a block of notes set a little apart",
                    r});

    r.frame2.centredRowsSetOff = true;
    r.frame2.rowUnderCentredLines = true;
    r.frame2.fullRowAnEmptyRowUnder = true;
    r.frame2.touchingRowsEndWithinAWord = true;
    rows.push_back({kCutsSingleRowsBySpacing,
                    "the frame2 build reads single rows by the paper around them: centred rows of one type set "
                    "closer to each other than to the text around, a row centred under centred lines at their "
                    "own gap, and a row of the body's type across the measure an empty row under its text join; "
                    "rows of the page's type set touching may end a word short of the text's edge",
                    r});

    // This switch was off in every earlier row, so older marks keep frame lines in their blocks.
    r.borders.frameLines = true;
    rows.push_back({kCutsPrintInsideFrames,
                    "the segmentation makes paper of thin dark lines in the outer part of the page, whole or "
                    "broken and touching its edge or not, that run nearly its length or meet at a corner (a "
                    "book's edge, a scanner's border or ruler): no block joins the print to them",
                    r});

    r.frame2.joinsAcrossEmptyRowsByEvidence = true;
    r.frame1.printLinesAloneApart = true;
    rows.push_back({kCutsJoinsAcrossEmptyRowsByEvidence,
                    "the frame builds join across more paper than the text's own line gaps only where the rows "
                    "belong together: a single row alone at the head or the foot of the page's print (a running "
                    "head, a page number, a signature mark) stays apart from the text it stands off from, and "
                    "text an empty row apart joins only on one measure",
                    r});
    // The segmentation split and the typing of touching rows as text come in together under this
    // mark.
    r.touchingRows.parted = true;
    r.typing.touchingRowsText = true;
    rows.push_back({kCutsTouchingRowsApart,
                    "the segmentation parts a block of twelve rows of text or more set touching (the strokes of "
                    "one row meeting the next's) at the emptiest row between each two, where the rows stand at "
                    "one pitch: each row is a block, as rows set apart are; a picture block of five rows of the page's "
                    "type or more set touching is text",
                    r});
    r.horizontalRules.underHeadRow = true;
    rows.push_back({kCutsRuleUnderHeadRow,
                    "the segmentation takes out a rule across the print under its first row (a running head's "
                    "rule) though the head's letters or the text's touch it or stand at its ends: head and text "
                    "are blocks apart",
                    r});
    // The last row pushed is the newest, which NewestMark reports and FreshRegionCuts gives new
    // layouts.
    return rows;
}

const std::vector<StoredRulesVersion>& Table()
{
    // A function-local static is built on the first call, once, even with threads, and lives for
    // the rest of the program. The pointers Find returns and the references ForMark returns
    // therefore stay valid.
    static const std::vector<StoredRulesVersion> table = BuildVersions();
    return table;
}

// This is a linear scan for the first row whose mark matches, with nullptr when none does. The
// mark is compared as qint64, so a stored value beyond int's range cannot wrap into a known mark
// before callers narrow it.
const StoredRulesVersion* Find(qint64 mark)
{
    const auto& table = Table();
    const auto it = std::find_if(table.begin(), table.end(), [mark](const auto& row) { return row.mark == mark; });
    return it == table.end() ? nullptr : &*it;
}

}  // namespace

// The span views the static table in build order, from the plain cuts to the newest row.
std::span<const StoredRulesVersion> Versions()
{
    return Table();
}

// This is the last row pushed, not the largest mark searched for. The file reader calls any mark
// above it the work of a later version.
int NewestMark()
{
    return Table().back().mark;
}

// True only for a mark that some row of the table carries exactly.
bool IsKnownMark(qint64 mark)
{
    return Find(mark) != nullptr;
}

// An unknown mark gets the plain-cuts rules rather than failing; for example, a mark of -1 yields
// the first row's rules.
const LayoutRules& ForMark(int mark)
{
    const StoredRulesVersion* row = Find(mark);
    return (row ? row : &Table().front())->rules;
}

// ReadLayFile sets the plain cuts before reading, so a layout whose file has no regionCuts line
// gets the first row here.
const LayoutRules& OfLayout(const CLayout& layout)
{
    return ForMark(layout.GetRegionCuts());
}

// A value read from storage becomes a mark the table holds. It is narrowed to int only after it
// has matched a row, and anything else becomes the plain-cuts mark.
int MarkOfStored(qint64 value)
{
    return IsKnownMark(value) ? static_cast<int>(value) : Table().front().mark;
}

}  // namespace StoredRules

// New layouts take the newest mark, so they are cut under every switch the table holds.
int CLayout::FreshRegionCuts()
{
    return StoredRules::NewestMark();
}

// Only the four local build parts of the rules are passed on; the global, typing, borders and
// segmentation parts are used elsewhere.
Problems LocalAnalysis(CLayout& layout, const LayoutRules& rules)
{
    return LocalAnalysis(layout, rules.lines, rules.setsOfLines, rules.frame1, rules.frame2);
}

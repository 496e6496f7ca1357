// The rules every analysis stage after segmentation runs by, for each stored version of them
// (the region cuts mark a layout is stored with). A layout's corrections name the regions its
// rules cut, so a stored layout is analysed again by the rules of its mark; a layout analysed
// afresh takes the newest. A change to a stage's rules adds a row to the table in
// LayoutRules.cpp, and no stage asks for a mark. A stored layout keeps its basic blocks, so
// the segmentation's own rules here serve a page segmented afresh under a mark.
#pragma once

#include "layout/global/GlobalAnalysis.h"
#include "layout/local/Frame1.h"
#include "layout/local/Frame2.h"
#include "layout/local/Lines.h"
#include "layout/local/SetsOfLines.h"
#include "layout/segmentation/BlockSeparation.h"
#include "layout/segmentation/BlockTyping.h"
#include "layout/segmentation/LetterSpacedRows.h"
#include "layout/segmentation/PageBorders.h"
#include "layout/segmentation/TouchingRows.h"

#include <QtGlobal>
#include <span>

class CLayout;

// The marks, oldest first: each names the rule change it brought.
enum RegionCuts : int {
    kCutsPlain = 1,
    kCutsAcrossGutters = 2,
    kCutsBesideInsets = 3,
    kCutsKeepingRules = 4,
    kCutsJoiningTables = 5,
    kCutsOpenGutters = 6,
    kCutsJoiningTouchingRows = 7,
    kCutsTextBlocks = 8,
    kCutsPitchPerRow = 9,
    kCutsPicturesBeyondText = 10,
    kCutsCellRowsApart = 11,
    kCutsPicturesByTheirInk = 12,
    kCutsCaptionsApart = 13,
    kCutsHeadAndFootLines = 14,
    kCutsStripesWhole = 15,
    kCutsLetterSpacedRows = 16,
    kCutsMarginInkLeftOut = 17,
    kCutsCaptionsBesidePictures = 18,
    kCutsRowsOfPageTypeTouching = 19,
    kCutsRaggedTextWhole = 20,
    kCutsWordSpaceChannelsUncut = 21,
    kCutsPicturesOfTypeSize = 22,
    kCutsRowsOfTypeInStrips = 23,
    kCutsPitchOverRowsHeld = 24,
    kCutsColumnsCarryOn = 25,
    kCutsTextBlockJoinsInAColumn = 26,
    kCutsLineLabelsInTheirColumn = 27,
    kCutsTextRoundPictures = 28,
    kCutsNotesTogether = 29,
    kCutsSingleRowsBySpacing = 30,
    kCutsPrintInsideFrames = 31,
    kCutsJoinsAcrossEmptyRowsByEvidence = 32,
    kCutsTouchingRowsApart = 33,
    kCutsRuleUnderHeadRow = 34,
};

struct LayoutRules {
    // The page's dark borders, made paper before the segmentation.
    PageBorderSettings borders;
    LetterSpacedRowSettings letterSpacedRows;
    TouchingRowSettings touchingRows;
    HorizontalRuleSettings horizontalRules;
    BlockTypeRules typing;
    GlobalAnalysisRules global;
    LineRules lines;
    SetsOfLinesRules setsOfLines;
    Frame1Rules frame1;
    Frame2Rules frame2;

    bool operator==(const LayoutRules&) const = default;
};

// One row of the table: a mark, what it changed, and the rules of every stage under it.
struct StoredRulesVersion {
    int mark = kCutsPlain;
    const char* changed = "";
    LayoutRules rules;
};

namespace StoredRules {

// The rows, oldest first.
std::span<const StoredRulesVersion> Versions();
// The mark of the last row, that every fresh analysis is cut by.
int NewestMark();
bool IsKnownMark(qint64 mark);
// The rules of a mark; a mark the table does not know runs the plain cuts' rules, as
// MarkOfStored reads it.
const LayoutRules& ForMark(int mark);
// The rules of the layout's own mark, by which it is analysed again.
const LayoutRules& OfLayout(const CLayout& layout);
// The mark of a layout read from the database: a value the table knows stays; anything else
// (none stored, a value from a damaged or a later store) is the plain cuts'. A layout file's
// reader refuses a mark the table does not know.
int MarkOfStored(qint64 value);

}  // namespace StoredRules

// The local analysis (LocalAnalysis.h) by a row's rules of its four builds.
Problems LocalAnalysis(CLayout& layout, const LayoutRules& rules);

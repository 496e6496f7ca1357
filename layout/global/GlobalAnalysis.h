// Global analysis: the page's basic blocks cut into columns and sections.
#pragma once

#include "layout/model/AreaBitmap.h"

#include <utility>
#include <vector>

class CLayout;

// Which gutters the gutter search finds between columns.
struct GutterRules {
    // A gutter runs on past the words of a caption set into it.
    bool besideInsets = false;
    // A rule down a gutter, shorter than the column but with lines of both columns beside it,
    // is part of the gutter.
    bool rulesBesideLines = false;
    // A gutter is open on most of its lines: a channel through the word spaces of justified
    // lines, which most of them run on across, is none.
    bool openOnMostLines = false;
    // A strip no wider than the word spaces of the lines beside it, along no straight edge of
    // a column, rule or picture, is a channel through those spaces and no gutter.
    bool wordSpaceChannelsNone = false;

    bool operator==(const GutterRules&) const = default;
};

struct GlobalAnalysisRules {
    // The cuts go across a gutter that spanning blocks (a heading, a picture, a rule)
    // interrupt; without it only the plain projection cuts are made.
    bool acrossGutters = false;
    GutterRules gutters;
    // A block that the cuts across a gutter leave out of every section (a rule down the
    // gutter) gets a column and a section of its own.
    bool keepLeftOutBlocks = false;
    // A plain cut makes no columns at a channel through the word spaces of the lines (as the
    // gutters' `wordSpaceChannelsNone` tells one).
    bool wordSpaceChannelsUncut = false;
    // The columns on one side of a gutter go on as one column across a stretch where blocks
    // interrupt the gutter (a picture reaching into it, a word or two meeting across it),
    // when the side's lines go on beside that stretch at their own spacing.
    bool columnsCarryOn = false;
    // With columnsCarryOn, a picture reaching into the joined column stops no join where the
    // column's own blocks all keep clear of the picture's box: text set round a picture, which
    // the local analysis keeps apart from it (see the local builds' `textRoundPicturesApart`).
    bool columnsCarryPastPictures = false;
    // A plain cut makes no column of a strip of labels a type height or two wide, each of its
    // text blocks in one line with the lines of the column beside it (a list's hanging
    // numbers): the strip belongs to that column, and a recut that finds that column alone
    // still makes it.
    bool lineLabelsInTheirColumn = false;

    bool operator==(const GlobalAnalysisRules&) const = default;
};

// Cuts the layout's basic blocks into columns and sections, appended to its lists, over the
// page region of `rows` by `cols` layout units. Throws VeltraError, before anything is cut,
// when rows or cols lie outside 1 to 32767.
void GlobalAnalysis(CLayout& layout, int rows, int cols, const GlobalAnalysisRules& rules);

// The empty strips [left, right] of the gutters between columns of text that run through
// most of the rows of these blocks, with several lines on either side (a heading, a picture
// or a rule may cross one): one for each gutter, left to right.
std::vector<std::pair<int, int>> ColumnGutters(const CBlockList& blocks, const GutterRules& rules);

// The gutters between columns that share a section, for each section in turn, measured on
// its basic blocks: the lines and the frame2 areas both stay on their side of them, and a
// local analysis measures them once for both.
using SectionGutterStrips = std::vector<std::vector<std::pair<int, int>>>;

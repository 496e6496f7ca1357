// Rules that keep the segmentation's candidate blocks apart before the merge of overlapping
// blocks unites every pair whose rectangles intersect.
//
// A rule printed down the gutter between two columns, or between the columns of a table,
// is thinner than the gaps the smoothing closes on either side of it: the smoothing would
// join the text on its left and right through it into one block, and nothing the global
// analysis does with rectangles can part them again.
//
// A photograph or halftone is one dense blob whose outline is seldom a rectangle: where text
// is set around it, its rectangle reaches over the ends of the text lines beside it without
// touching them, and the merge would make the picture and all the text its rectangle
// reaches one block.
#pragma once

#include "layout/image/PackedPlane.h"
#include "layout/segmentation/SegmentationSteps.h"

#include <functional>
#include <vector>

struct BlockSeparationSettings {
    // A picture is at least this many layout units each way (about half an inch at 300 dpi)
    // and black over at least this share of its rectangle on the unsmoothed page; smoothed
    // text leaves most of its rectangle white.
    int pictureSide = 38;
    double pictureDensity = 0.4;
    // A picture's rectangle gives up at most this share of its black pixels to stay clear of
    // a block beside it; a block the picture surrounds stays with it.
    double largestTrimShare = 0.05;
};

// Whether a candidate is a picture by the settings.
bool IsPictureCandidate(const BlockCandidate& candidate, const BlockSeparationSettings& settings = {});

// Moves one edge of each picture's rectangle, the one that costs the fewest of its black
// pixels (counted on `reduced`), off every smaller non-picture candidate whose rectangle it
// overlaps or touches, when that costs at most the settings' share, so that one empty column
// (row) of the global analysis's profiles, which count both edges of a rectangle, lies
// between them; the picture's counts are taken again on its new rectangle. Other candidates
// are left as they are.
void TrimPicturesOffText(std::vector<BlockCandidate>& candidates, const PixelPlane& reduced,
                         const BlockSeparationSettings& settings = {});

// The merge of overlapping blocks replaces what it unites by one rectangle. A picture whose
// outline is no rectangle (a disc, a portrait drawn in pieces, a chart) would take in by that
// rectangle the text lines, headings and rules beside it that touch none of its ink, and
// through their rectangles the rest of the page. Such a picture, with the blocks whose
// rectangles reach its ink, is handed on as bands of rows instead: each band the rectangle of
// the picture's ink and those blocks in its rows, cut where a block beside it begins or ends,
// so that no band takes in a block the picture does not reach. Pictures (IsPictureCandidate)
// reach what their ink touches, their ink counted on `reduced` without the pixels of the
// other blocks' rectangles that reach into theirs; other blocks reach what their rectangles
// meet. The group is left to the merge where its united rectangle takes in nothing that
// reaches out of it, where a band cannot leave out a block between its pieces (the merge
// would join them whatever the bands), or where a band fails `admitted` (the block filter
// would drop its ink); so is every block that reaches no picture. The bands take the group's
// place in scan order.
using CandidateTest = std::function<bool(const BlockCandidate&)>;
void BandPicturesBesideText(std::vector<BlockCandidate>& candidates, const PixelPlane& reduced,
                            const CandidateTest& admitted, const BlockSeparationSettings& settings = {});

struct VerticalRuleSettings {
    // Lengths are in the page's stroke heights, about the height of its small letters
    // (the median length of its short vertical black runs, by their pixels).
    // A rule is sought in bands of this many rows: in a band, a run of columns no wider
    // than `widest` that is inked in at least the share `inkedBandShare` of the band's rows,
    // with the two columns either side inked in no more than `clearBandShare` of them. Such
    // columns are neither a letter (too short) nor the edge of a column of text (ink beside
    // it); a scanned rule may break and show in only every other row.
    double band = 4.0;
    double widest = 1.0;
    double inkedBandShare = 0.25;
    double clearBandShare = 0.15;
    // Pieces in bands at most this many bands apart whose columns touch are one rule, which
    // is at least this long and has pieces in at least this share of the bands it spans.
    int bandsMissed = 1;
    double ruleLength = 20.0;
    double coveredShare = 0.6;
    // The ink within this many stroke heights of each side of a rule: no more than this
    // share on both sides, or the rule is a stroke of a picture; and the rule stops blocks
    // only where both sides hold ink within the horizontal threshold over at least this
    // share of its rows.
    double besideWidth = 4.0;
    double densestBeside = 0.3;
    double inkedShare = 0.25;
    // In the rows where the ink beside it leaves a gap between lines on either side, a rule
    // is inked at least this share as often as along its whole length; fewer such rows than
    // this tell nothing.
    double gapsInkedShare = 0.6;
    int fewestGapRows = 4;
};

// Rectangles (right and bottom exclusive) of the thin vertical rules of `anyInk` (the page
// with no thin rule missed, CReducedBitmap::AnyInkPlane) with ink of `reduced` on both sides
// within `ch` columns, in the order of their tops then lefts. A `strokeHeight` above 0 is the
// page's (PageStrokeHeight), when the caller has measured it already.
std::vector<Rect> FindVerticalRules(const PixelPlane& anyInk, const PixelPlane& reduced, int ch,
                                    const VerticalRuleSettings& settings = {}, int strokeHeight = 0);

// Clears in the smoothed `work` each rule's rectangle and the columns of paper either side
// that keep the blocks beside it apart in the global analysis's profiles.
void CutAtRules(PixelPlane& work, const std::vector<Rect>& rules);

// A thin rule across the page (over a footnote, between a heading and the text) lies no
// further from the lines above and below it than the vertical smoothing joins: the text on
// both sides would become one block through it, and the rule would be lost in it. A rule is
// told from a line of type by its thinness, from an underline by the paper along it (an
// underline touches its word's letters), and from the hatching of an engraving, the grid of
// a ruled table or the foot of a figure by standing alone: no other such line lies close
// both above and below it, and no stroke leaves its ends.
struct HorizontalRuleSettings {
    // Lengths in the page's stroke heights (see FindVerticalRules). A rule is at least this
    // long; gaps of at most `gapBridged` units along it (a worn or broken rule) are bridged.
    double ruleLength = 6.0;
    int gapBridged = 1;
    // Its ink, counted on the any-ink cell plane, is on average at most this thick over its
    // length (at least 2 units): a line of type is as thick as its letters.
    double thickest = 0.6;
    // A row along it inked in at least this share of its columns holds more of it, up to
    // that thickness.
    double alongShare = 0.25;
    // The `besideRows` rows along each side of it are inked in at most this share of its
    // columns, and not at all over its first and last `endColumns` columns and the column
    // beyond each end: a line with a stroke rising from or hanging off an end is a figure's
    // (an L, the axis of a chart, the corner of a box).
    int besideRows = 2;
    double inkedBesideShare = 0.2;
    int endColumns = 2;
    // No other such line overlapping at least this share of the shorter of the two lies
    // within `parallelReach` stroke heights both above and below it (the rules between the
    // rows of a table), nor within `hatchReach` on either side (hatching, whose outermost
    // line stands alone on one side).
    double parallelReach = 4.0;
    double hatchReach = 1.5;
    double parallelOverlap = 0.5;
    // A rule under a running head (FindRulesUnderHeadRow) is a rule though the head's letters
    // or the text's under it touch it or stand at its ends: its rows run across at least
    // `headRuleShare` of the page, it lies in the top `headShare` of the page, and over its
    // columns the ink close above it (rows inked in at least `inkedColumns` columns, none in
    // more than `headRowInked` of them) is one row from one to `headRowHeight` stroke heights
    // high, starting within `headRowReach` of it.
    bool underHeadRow = false;
    double headRuleShare = 0.35;
    double headShare = 0.2;
    int inkedColumns = 3;
    double headRowInked = 0.75;
    double headRowHeight = 5.0;
    double headRowReach = 3.0;

    bool operator==(const HorizontalRuleSettings&) const = default;
};

// The rules of `cells` under a running head (HorizontalRuleSettings::underHeadRow) that no
// rule of `found` meets, in the order of their tops, each over all the rows and columns its
// ink runs along.
std::vector<Rect> FindRulesUnderHeadRow(const PixelPlane& cells, const PixelPlane& reduced,
                                        const HorizontalRuleSettings& settings, const std::vector<Rect>& found,
                                        int strokeHeight = 0);

// The page's stroke height: about the height of its small letters (the median length of its
// vertical black runs of two rows up to a sixteenth of the page, counted by their pixels).
int PageStrokeHeight(const PixelPlane& reduced);
// The same of the page packed 64 pixels a word.
int PageStrokeHeight(const PackedPlane& reduced);

// Rectangles (right and bottom exclusive) of the thin horizontal rules of `cells` (the page
// with every rule's ink, CReducedBitmap::AnyInkCellPlane), measured against the stroke
// height of `reduced`, in the order of their tops then lefts. Both ends of a rule may meet
// `sides`, the sides of a box of rules (FrameSideCandidates), instead of standing free.
std::vector<Rect> FindHorizontalRules(const PixelPlane& cells, const PixelPlane& reduced,
                                      const HorizontalRuleSettings& settings = {}, const std::vector<Rect>& sides = {},
                                      int strokeHeight = 0);

// A box of thin rules around a headline, a picture or a part of the page joins what it
// holds, and through its corners whatever its sides reach, into one block, whose rectangle
// then takes in all the rest inside it. Its sides are thin rules down the page with ink on
// one side only, or none, which stop no blocks by themselves (a rule beside one column).
// The vertical rules of `anyInk` that FindVerticalRules finds with ink beside them on either
// side or on none, apart from those in `gutterRules`: the candidates for the sides of boxes.
std::vector<Rect> FrameSideCandidates(const PixelPlane& anyInk, const PixelPlane& reduced, int ch,
                                      const std::vector<Rect>& gutterRules, int strokeHeight = 0);

// FindVerticalRules with its default settings and FrameSideCandidates with those rules as
// the gutter rules, in one search: both follow the same pieces of rule.
struct VerticalRuleSearch {
    std::vector<Rect> rules;
    std::vector<Rect> sideCandidates;
};
VerticalRuleSearch FindVerticalRulesAndFrameSides(const PixelPlane& anyInk, const PixelPlane& reduced, int ch,
                                                  int strokeHeight = 0);

// Whether an end of the horizontal `rule` meets `side`: the side's columns reach the rule's
// end and its rows reach the rule's, within two units.
bool MeetsAnEnd(const Rect& rule, const Rect& side);

// The candidates that meet an end of one of `rules`: the sides of boxes.
std::vector<Rect> FrameSides(const std::vector<Rect>& candidates, const std::vector<Rect>& rules);

// `reduced` with the rules' rectangles made paper: what the smoothing joins once the rules
// are taken out.
PixelPlane WithoutRules(const PixelPlane& reduced, const std::vector<Rect>& rules);

// Clears in the smoothed `work` each horizontal rule's columns over its rows and the rows of
// paper above and below that keep the blocks there apart in the global analysis's profiles.
void CutAcrossRules(PixelPlane& work, const std::vector<Rect>& rules);

// The vertical rules cut where they cross a horizontal one, so that no rule's block takes
// another's in by the merge of overlapping blocks: the parts above and below each crossing.
std::vector<Rect> PartedAtCrossings(const std::vector<Rect>& vertical, const std::vector<Rect>& horizontal);

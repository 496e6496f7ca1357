// The page analysis as named stages, each callable on its own with explicit inputs and
// outputs:
//
//   page image -> EstimateSkew -> skew estimate
//   page image -> ReducePage -> reduced page
//   reduced page -> ClearPageBorders -> reduced page with its dark borders made paper
//   page image, cleared reduced page -> MeasureSpread, ProposeThresholds -> spread factor,
//                                       thresholds
//   reduced page, thresholds -> SegmentBasicBlocks -> basic blocks
//   ---- the shell may show the thresholds dialog and let the blocks be edited here ----
//   basic blocks -> BuildLayout: ComputeFeatures -> block types (IBlockTyper) ->
//                   RunGlobalAnalysis -> correction by rules (ICorrectionByRules) ->
//                   RunLocalAnalysis -> the five levels
//
// No stage shows anything: failures come back as Status, messages a run survives as
// Problems, progress goes to the IProgress the caller passes. AnalyzePage runs every stage
// with the proposed thresholds, as the stage benchmark and the tests do.
#pragma once

#include "classifier/TrainingSetup.h"
#include "layout/image/ReducedBitmap.h"
#include "layout/segmentation/PageBorders.h"
#include "layout/segmentation/Segmentation.h"
#include "layout/skew/Histogram.h"
#include "platform/Problem.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class CLayout;
class CLevelLay;
class CPageImage;
class IProgress;
struct LayoutRules;

namespace PageAnalysis {

// ---- Skew ------------------------------------------------------------------------------

struct SkewEstimate {
    SkewRegion region;  // the rows the shear was measured on
    int shear = 0;      // rows over the page width; positive: lines descend to the right
    // kText when the shear is measured on lines of text; otherwise no skew was found and
    // the shear is 0.
    TextSkewVerdict verdict = TextSkewVerdict::kNoShear;
};
// Fails with "No histogram peak detected" when the page has no band of rows to measure
// (the estimate is then a zeroed region and no shear).
Status EstimateSkew(const CPageImage& page, SkewEstimate& estimate);
// The skew of the text lines on rows first..last (inclusive) the user chose: the shear
// when they hold lines of text, else what they hold (a picture, a rule, nothing that
// scores) and no shear.
TextSkewResult EstimateSkewOfRows(const CPageImage& page, int firstRow, int lastRow);

// ---- Reduced page ------------------------------------------------------------------------

// The page reduced by 4 in both directions. Fails with "Not enough memory to reduce the
// page image." (the output is then empty).
Status ReducePage(const CPageImage& page, std::unique_ptr<CReducedBitmap>& reduced);

// ---- Page borders ------------------------------------------------------------------------

// Makes the dark borders of the reduced page paper (layout/segmentation/PageBorders.h: the scanner's
// background, a book's edges or gutter shadow touching the page edge), so that neither the
// thresholds measured on it nor the segmentation see them, by `settings` (by default those of
// the newest region cuts mark, frame lines included). `cleared` gets the black pixels that
// became paper. Fails with "Not enough memory to analyse the layout." (the page is
// then as it was).
Status ClearPageBorders(CReducedBitmap& reduced, long long& cleared, const PageBorderSettings& settings = {});

// ---- Spread factor and proposed thresholds ----------------------------------------------

// Mean gap between text lines over the mean line height, measured on the page image with
// its dark borders made paper as ClearPageBorders makes them on the reduced page (a border
// beside every row would join all rows into one band). A page without borders is measured
// as it is.
double MeasureSpread(const CPageImage& page);
// The same with the reduced page of `page` whose borders ClearPageBorders has already made
// paper.
double MeasureSpread(const CPageImage& page, const CReducedBitmap& cleared);
// The black pixels of each row of `page` (padding bits counted, as CHistogram counts them)
// once the 4 x 4 cells MeasureSpread leaves out are made paper: those of the pixels of
// `cleared` that ClearPageBorders made paper and the cells beside them. The page's own counts
// when no pixel was made paper.
std::vector<std::uint32_t> RowCountsWithoutBorders(const CPageImage& page, const CReducedBitmap& cleared);

struct ThresholdProposal {
    int bandHeight = 0;            // c: mean text-line height of the reduced page, in its rows
    double maxSpreadFactor = 0.0;  // the largest spread factor the thresholds dialog accepts
    SmoothingThresholds proposed;  // for the page's measured spread factor
};
// The thresholds proposed for the reduced page of `page` and the page's spread factor.
ThresholdProposal ProposeThresholds(const CPageImage& page, const CReducedBitmap& reduced, double spreadFactor);
// The thresholds for another spread factor (the dialog's Recompute), with the band height
// of the proposal.
SmoothingThresholds RecomputeThresholds(const CReducedBitmap& reduced, double spreadFactor, int bandHeight);

// ---- Basic blocks ------------------------------------------------------------------------

// The basic blocks of the reduced page for the thresholds, letter-spaced rows and rows set
// touching as the newest region cuts mark makes them (or by the rules of a mark). Fails with "No block segmentation
// detected" or "Out of memory." (the output is then empty).
Status SegmentBasicBlocks(const CReducedBitmap& reduced, const SmoothingThresholds& thresholds,
                          std::unique_ptr<CLevelLay>& blocks);
Status SegmentBasicBlocks(const CReducedBitmap& reduced, const SmoothingThresholds& thresholds,
                          std::unique_ptr<CLevelLay>& blocks, const LayoutRules& marked);

// ---- Building the layout from the basic blocks -------------------------------------------

// Textural features of every basic block, read from the reduced page.
void ComputeFeatures(const CReducedBitmap& reduced, CLevelLay& blocks);

// Gives every basic block of the layout its physical type.
class IBlockTyper {
public:
    virtual ~IBlockTyper() = default;
    // False when the blocks could not be typed; what went wrong is added to `problems`.
    virtual bool TypeBlocks(CLayout& layout, IProgress* progress, Problems& problems) = 0;
};

// Types the blocks with a decision tree (the block classifier): `documentPath` names the
// description file written beside the page, `namesFile` the feature names.
class CDecisionTreeTyper : public IBlockTyper {
public:
    CDecisionTreeTyper(QString documentPath, QString namesFile, CTrainingSetup settings);
    bool TypeBlocks(CLayout& layout, IProgress* progress, Problems& problems) override;

private:
    QString m_documentPath;
    QString m_namesFile;
    CTrainingSetup m_settings;
};

// Sections and columns cut over the layout's typed basic blocks. Fails with the text of a
// region size outside 1 to 32767, or "Not enough memory to analyse the layout.".
Status RunGlobalAnalysis(CLayout& layout, int rows, int cols);

// Corrects a new layout's sections and columns by the user's rules, between the global and
// the local analysis. CRecogniserCorrection (relational/CorrectionByRules.h) runs the user's
// rules through the recogniser for the program, the stage benchmark and the tests alike; a
// test of the stages may supply its own.
class ICorrectionByRules {
public:
    virtual ~ICorrectionByRules() = default;
    // `objectName` names the page in learner descriptions (PageObjectName). Answers the
    // messages to show; the layout keeps whatever corrections were applied.
    virtual Problems Correct(CLayout& layout, const QString& objectName) = 0;
};
// Applies no rule.
class CNoCorrection : public ICorrectionByRules {
public:
    Problems Correct(CLayout&, const QString&) override { return {}; }
};

// Lines, sets of lines and both frame levels over the regions. Fails with "Not enough
// memory to analyse the layout."; allocation reports of the builds go to `problems`.
Status RunLocalAnalysis(CLayout& layout, Problems& problems);

// The stages after segmentation, in order, on a layout whose basic-block level holds the
// blocks and whose page header is set: features (when `reduced` is given), block types,
// global analysis over the reduced page's size (else the layout's image size / 4),
// correction by rules, local analysis. `progress` gets the range 0..3 and the phase texts
// "Set Textural Features", "Basic Blocks Classification", "Global Analysis", "Correct Global
// Analysis", "Local Analysis". A typing failure fails with "Physical types of document
// blocks are not classified"; messages before a failure, and those of a complete run, are
// in `problems`. Once `progress` asks to cancel, the build stops before its next stage and
// fails with Status::Cancelled(). After a failure the layout is incomplete and should be dropped.
using ::kCancelled;
struct LayoutBuild {
    const CReducedBitmap* reduced = nullptr;
    IBlockTyper* typer = nullptr;
    ICorrectionByRules* rules = nullptr;  // null: no correction
    QString objectName;
    IProgress* progress = nullptr;  // null: no progress
};
Status BuildLayout(CLayout& layout, const LayoutBuild& build, Problems& problems);

// ---- The whole chain ----------------------------------------------------------------------

// Every stage of a loaded page with the proposed thresholds into `layout` (which gets the
// page's image size and resolution), by the rules of the layout's mark. `reduced` keeps the reduced page for the caller.
struct PageAnalysisResult {
    SkewEstimate skew;
    long long borderPixels = 0;  // black pixels of the reduced page made paper as its borders
    double spreadFactor = 0.0;
    ThresholdProposal thresholds;
    std::unique_ptr<CReducedBitmap> reduced;
};
Status AnalyzePage(const CPageImage& page, CLayout& layout, IBlockTyper& typer, ICorrectionByRules& rules,
                   PageAnalysisResult& result, Problems& problems, IProgress* progress = nullptr);

}  // namespace PageAnalysis

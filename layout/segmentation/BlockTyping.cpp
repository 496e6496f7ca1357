#include "layout/segmentation/BlockTyping.h"

#include "layout/image/PixelPlane.h"
#include "layout/image/ReducedBitmap.h"
#include "layout/model/Block.h"
#include "layout/model/LevelLay.h"
#include "layout/model/Median.h"
#include "layout/model/PageMeasures.h"
#include "layout/segmentation/LetterSpacedRows.h"
#include "layout/segmentation/TouchingRows.h"

#include <algorithm>
#include <vector>

namespace {

// A row of a block holds ink when it has more than this share of the block's mean ink a row:
// the paper between lines of type holds only their ascenders and descenders.
constexpr double kInkRowShare = 0.25;
// Lines of type stand at one pitch: this share of the pitches lie within a quarter of their
// median.
constexpr int kSteadyPitchesOfFour = 3;
// A dash stands among type at most this many type heights from it: a page number's dashes
// are set a word space or two away.
constexpr int kDashReachTypeHeights = 4;
// Rows of type are read in strips this many type heights wide, stand at most this many type
// heights apart, and at least this share of the columns across a row is paper.
constexpr int kStripTypeHeights = 4;
constexpr int kMostRowPitchTypeHeights = 3;
constexpr double kLetterPaperShare = 0.1;
// A row of type is at least this fraction of a type height high (as 1 / n): a rule broken into
// dashes has the short black runs of type, but a stroke's height.
constexpr int kLeastRowTypeFraction = 3;
// Rows set touching are told by the valleys between them alone: at least this many rows, so
// that four pitches agree.
constexpr int kLeastTouchingRows = 5;

double MeanBlackRun(const CBlock& block)
{
    return block.GetBlackPix() / (block.GetWBTrans() + 1.0);
}

// The medians of the measures of the page's text blocks.
struct TextMedians {
    int blocks = 0;
    double height = 0, run = 0, pairs = 0;
};

TextMedians MediansOfText(const CLevelLay& blocks)
{
    std::vector<double> heights, runs, pairs;
    for (int i = 0; i < blocks.GetCount(); ++i) {
        const CBlock* block = blocks.GetAt(i);
        if (!block || block->GetType() != kBlockText) continue;
        heights.push_back(block->GetBottom() - block->GetTop());
        runs.push_back(MeanBlackRun(*block));
        pairs.push_back(block->GetF2());
    }
    if (heights.empty()) return {};
    return {static_cast<int>(heights.size()), UpperMedian(heights), UpperMedian(runs), UpperMedian(pairs)};
}

// The type of a rule the block's shape is, or 0 when it is none; `textHeight` is the median
// height of the page's text blocks. A rule down the page is a gutter's to the global
// analysis, which a picture's thin edge must not become: only rules across are told.
int RuleTypeOf(const Rect& r, const BlockTypeRules& rules, double textHeight)
{
    if (rules.ruleThickness <= 0 || r.Height() > rules.ruleThickness ||
        r.Width() < rules.ruleLengthRatio * std::max(r.Height(), 1) || r.Width() < rules.ruleLengthInText * textHeight)
        return 0;
    return kBlockHorizontalLine;
}

// A band of rows holding ink, bottom exclusive.
struct InkBand {
    int top = 0, bottom = 0;
};

// The bands of rows holding ink inside `r`, paper (or nearly) between them.
std::vector<InkBand> InkBands(const PixelPlane& page, const Rect& r)
{
    const int top = std::max(r.top, 0), bottom = std::min(r.bottom, page.Rows());
    const int left = std::max(r.left, 0), right = std::min(r.right, page.Cols());
    std::vector<int> ink;
    long long total = 0;
    for (int y = top; y < bottom; ++y) {
        ink.push_back(page.CountBlack(y, left, right));
        total += ink.back();
    }
    std::vector<InkBand> bands;
    if (ink.empty()) return bands;
    const double least = kInkRowShare * static_cast<double>(total) / static_cast<double>(ink.size());
    bool inBand = false;
    for (size_t k = 0; k < ink.size(); ++k) {
        const bool inked = ink[k] > least;
        if (inked && !inBand) bands.push_back({top + static_cast<int>(k), top + static_cast<int>(k) + 1});
        if (inked) bands.back().bottom = top + static_cast<int>(k) + 1;
        inBand = inked;
    }
    return bands;
}

// The top rows of the bands.
std::vector<int> InkBandTops(const PixelPlane& page, const Rect& r)
{
    std::vector<int> tops;
    for (const InkBand& band : InkBands(page, r)) tops.push_back(band.top);
    return tops;
}

// Whether the bands start at one pitch of at least `minPitch`, as lines of type do.
bool LinesOfType(const std::vector<int>& tops, const BlockTypeRules& rules)
{
    if (static_cast<int>(tops.size()) < rules.textRows) return false;
    std::vector<int> pitches;
    for (size_t k = 1; k < tops.size(); ++k) pitches.push_back(tops[k] - tops[k - 1]);
    std::vector<int> sorted = pitches;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
    const int median = sorted[sorted.size() / 2];
    if (median < rules.rowMinPitch) return false;
    const auto steady = std::count_if(pitches.begin(), pitches.end(),
                                      [median](int p) { return 4 * std::abs(p - median) <= median; });
    return 4 * steady >= kSteadyPitchesOfFour * static_cast<long>(pitches.size());
}

// The share of the columns of `r` across `band` that hold no ink: the paper between letters and
// words of a row of type, none along a stroke of hatching.
double PaperColumnShare(const PixelPlane& page, const Rect& r, const InkBand& band)
{
    const int left = std::max(r.left, 0), right = std::min(r.right, page.Cols());
    if (right <= left) return 0;
    int paper = 0;
    for (int x = left; x < right; ++x) {
        bool ink = false;
        for (int y = band.top; y < band.bottom && !ink; ++y) ink = page.IsBlack(x, y);
        paper += !ink;
    }
    return static_cast<double>(paper) / (right - left);
}

// Whether the ink of `r` stands in rows of type: lines at one pitch (LinesOfType), most of
// them broken by the paper between letters. Hatching runs on unbroken.
bool RowsOfType(const std::vector<InkBand>& bands, const PixelPlane& page, const Rect& r, const BlockTypeRules& rules)
{
    std::vector<int> tops;
    int broken = 0;
    for (const InkBand& band : bands) {
        tops.push_back(band.top);
        broken += PaperColumnShare(page, r, band) >= kLetterPaperShare;
    }
    return LinesOfType(tops, rules) && 2 * broken > static_cast<int>(bands.size());
}

// Whether the ink of `r` stands in rows of the page's type (RowsOfType): one to three type
// heights apart, the rows a third of a type height high at least.
bool RowsOfPageType(const PixelPlane& page, const Rect& r, const BlockTypeRules& rules, int typeHeight)
{
    const std::vector<InkBand> bands = InkBands(page, r);
    if (!RowsOfType(bands, page, r, rules)) return false;
    std::vector<int> pitches, heights;
    for (size_t k = 0; k < bands.size(); ++k) {
        heights.push_back(bands[k].bottom - bands[k].top);
        if (k > 0) pitches.push_back(bands[k].top - bands[k - 1].top);
    }
    const int pitch = UpperMedian(pitches);
    return pitch >= typeHeight && pitch <= kMostRowPitchTypeHeights * typeHeight &&
           kLeastRowTypeFraction * UpperMedian(heights) >= typeHeight;
}

// Whether the ink of `r` stands in rows of the page's type set touching: parted at the valleys
// between their bodies, one to three type heights apart, most rows broken by the paper between
// letters.
bool TouchingRowsOfPageType(const PixelPlane& page, const Rect& r, int typeHeight)
{
    TouchingRowSettings settings;
    settings.fewestRows = kLeastTouchingRows;
    const std::vector<int> cuts = TouchingRowCutRows(page, r, settings);
    if (cuts.empty() || typeHeight <= 0) return false;
    std::vector<int> pitches;
    for (size_t k = 1; k < cuts.size(); ++k) pitches.push_back(cuts[k] - cuts[k - 1]);
    const int pitch = LowerMedian(pitches);
    if (pitch < typeHeight || pitch > kMostRowPitchTypeHeights * typeHeight) return false;
    int broken = 0;
    for (size_t k = 1; k < cuts.size(); ++k)
        broken += PaperColumnShare(page, r, {cuts[k - 1] + 1, cuts[k]}) >= kLetterPaperShare;
    return 2 * broken > static_cast<int>(cuts.size() - 1);
}

// Whether most of the strips `kStripTypeHeights` type heights wide across `r`, two at least,
// hold rows of the page's type: on a page scanned a little askew, the rows of a wide paragraph
// run into one another across its width, never across a strip.
bool RowsOfTypeInStrips(const PixelPlane& page, const Rect& r, const BlockTypeRules& rules, int typeHeight)
{
    const int width = kStripTypeHeights * typeHeight;
    if (width <= 0 || r.Width() < 2 * width) return false;
    int strips = 0, rows = 0;
    for (int left = r.left; left + width <= r.right; left += width) {
        ++strips;
        rows += RowsOfPageType(page, Rect(left, r.top, left + width, r.bottom), rules, typeHeight);
    }
    return 2 * rows > strips;
}

// Whether the block is a letter-spaced line of type, by the rules.
bool LetterSpaced(const PixelPlane& page, const Rect& r, const BlockTypeRules& rules)
{
    return rules.letterSpacedRowsText && page.Rows() > 0 && IsLetterSpacedRow(InkPiecesOf(page, r), {});
}

// Whether the block's ink lies in strokes of the width of the text's: its mean black run is
// short of the runs that mark a picture's strokes, a rule's or a bar's.
bool InStrokesOfType(const CBlock& block, const TextMedians& text, const PictureMeasures& measures)
{
    return MeanBlackRun(block) < measures.strokeFactor * text.run;
}

void RetypePictureShapes(CLevelLay& blocks, const BlockTypeRules& rules, const PixelPlane& page,
                         const TextMedians& text, const PictureMeasures& measures)
{
    const int typeHeight =
        rules.rowsOfTypeInStrips || rules.smallInkNoPicture ? PageMeasures::TypeHeightOf(blocks) : 0;
    const auto linesOfType = [&](const Rect& r) {
        if (page.Rows() <= 0) return false;
        if (LetterSpaced(page, r, rules)) return true;
        if (rules.textRows <= 0) return false;
        if (!rules.rowsOfTypeInStrips) return LinesOfType(InkBandTops(page, r), rules);
        return RowsOfType(InkBands(page, r), page, r, rules) || RowsOfTypeInStrips(page, r, rules, typeHeight) ||
               (rules.touchingRowsText && TouchingRowsOfPageType(page, r, typeHeight));
    };
    for (int i = 0; i < blocks.GetCount(); ++i) {
        CBlock* block = blocks.GetAt(i);
        if (!block || !IsPictureType(block->GetType())) continue;
        const bool rowOfType = rules.smallInkNoPicture && InStrokesOfType(*block, text, measures) &&
                               kLeastRowTypeFraction * block->GetRect().Height() >= typeHeight;
        if (const int rule = text.blocks >= 3 && !rowOfType ? RuleTypeOf(block->GetRect(), rules, text.height) : 0) {
            block->SetType(rule);
        } else if (linesOfType(block->GetRect())) {
            block->SetType(kBlockText);
        }
    }
}

// Whether a text block stands on the row of `r`, within a few type heights of it: a dash
// among type (a page number's), which goes on with it.
bool TypeBeside(const CLevelLay& blocks, const Rect& r, int typeHeight)
{
    const int reach = kDashReachTypeHeights * typeHeight;
    for (int i = 0; i < blocks.GetCount(); ++i) {
        const CBlock* block = blocks.GetAt(i);
        if (!block || block->GetType() != kBlockText) continue;
        const Rect t = block->GetRect();
        const int gap = std::max(t.left, r.left) - std::min(t.right, r.right);
        if (t.top < r.bottom && r.top < t.bottom && gap <= reach) return true;
    }
    return false;
}

// A picture is its pieces (PageMeasures::AtLeastPieceSize) with those within a type height
// of one another; an image or graphic block less than a piece and not within a type height of
// a picture is none. A stroke or bar across, of long black runs, is a dash when it is shorter
// than a rule and type stands beside it, else a rule; ink in strokes of the text's width (a
// speck of type, a row of it) and a short stroke down are text; a blot keeps its type.
void RetypeInkTooSmallForAPicture(CLevelLay& blocks, const BlockTypeRules& rules, const TextMedians& text,
                                  const PictureMeasures& measures)
{
    const int typeHeight = PageMeasures::TypeHeightOf(blocks);
    if (text.blocks < 3 || typeHeight <= 0) return;
    std::vector<PageMeasures::Picture> pieces;
    for (int i = 0; i < blocks.GetCount(); ++i) {
        const CBlock* block = blocks.GetAt(i);
        if (block && IsPictureType(block->GetType()) && PageMeasures::AtLeastPieceSize(block->GetRect(), typeHeight))
            pieces.push_back({block->GetRect(), {block->GetRect()}});
    }
    const std::vector<PageMeasures::Picture> pictures =
        PageMeasures::JoinedWithinReach(std::move(pieces), typeHeight);
    for (int i = 0; i < blocks.GetCount(); ++i) {
        CBlock* block = blocks.GetAt(i);
        if (!block || !IsPictureType(block->GetType())) continue;
        const Rect r = block->GetRect();
        const bool inAPicture = std::any_of(pictures.begin(), pictures.end(), [&](const PageMeasures::Picture& p) {
            return PageMeasures::WithinReach(p.box, r, typeHeight);
        });
        if (inAPicture || r.Height() > PageMeasures::kLeastPieceTypeHeights * typeHeight) continue;
        const bool typeStrokes = InStrokesOfType(*block, text, measures);
        if (r.Width() >= rules.ruleLengthRatio * std::max(r.Height(), 1) && !typeStrokes)
            block->SetType(r.Width() < rules.ruleLengthInText * typeHeight && TypeBeside(blocks, r, typeHeight)
                               ? kBlockText
                               : kBlockHorizontalLine);
        else if (typeStrokes || r.Width() <= rules.ruleThickness)
            block->SetType(kBlockText);
    }
}

// A text or mixed block many of the page's text blocks high and wide, its strokes and long
// white-black pairs far longer than the text's, is a picture.
void RetypePicturesBeyondText(CLevelLay& blocks, const BlockTypeRules& rules, const PixelPlane& page,
                              const PictureMeasures& measures)
{
    const TextMedians text = MediansOfText(blocks);
    if (text.blocks < 3) return;
    const double height = text.height, run = text.run, pair = text.pairs;
    for (int i = 0; i < blocks.GetCount(); ++i) {
        CBlock* block = blocks.GetAt(i);
        if (!block || (block->GetType() != kBlockText && block->GetType() != kBlockMixed)) continue;
        const double side = measures.sizeFactor * height;
        if (block->GetBottom() - block->GetTop() >= side && block->GetRight() - block->GetLeft() >= side &&
            MeanBlackRun(*block) >= measures.strokeFactor * run && block->GetF2() >= measures.pairsFactor * pair &&
            !LetterSpaced(page, block->GetRect(), rules))
            block->SetType(kBlockImage);
    }
}

}  // namespace

void ApplyBlockTypeRules(CLevelLay& blocks, const BlockTypeRules& rules, const CReducedBitmap* reduced,
                         const PictureMeasures& measures)
{
    PixelPlane page;
    if ((rules.textRows > 0 || rules.letterSpacedRowsText) && reduced) page = reduced->ToPlane();
    RetypePictureShapes(blocks, rules, page, MediansOfText(blocks), measures);
    if (rules.picturesBeyondText) RetypePicturesBeyondText(blocks, rules, page, measures);
    // Last, so that the ink this makes text is no part of the text a picture is measured against.
    if (rules.smallInkNoPicture) RetypeInkTooSmallForAPicture(blocks, rules, MediansOfText(blocks), measures);
}

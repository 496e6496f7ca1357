#include "layout/BlockTyping.h"

#include "layout/Block.h"
#include "layout/FrameMeasures.h"
#include "layout/LetterSpacedRows.h"
#include "layout/LevelLay.h"
#include "layout/Median.h"
#include "layout/PictureCaptions.h"
#include "layout/PixelPlane.h"
#include "layout/ReducedBitmap.h"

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

// The top rows of the bands of rows holding ink inside `r`, paper (or nearly) between them.
std::vector<int> InkBandTops(const PixelPlane& page, const Rect& r)
{
    const int top = std::max(r.top, 0), bottom = std::min(r.bottom, page.Rows());
    const int left = std::max(r.left, 0), right = std::min(r.right, page.Cols());
    std::vector<int> ink;
    long long total = 0;
    for (int y = top; y < bottom; ++y) {
        ink.push_back(page.CountBlack(y, left, right));
        total += ink.back();
    }
    std::vector<int> tops;
    if (ink.empty()) return tops;
    const double least = kInkRowShare * static_cast<double>(total) / static_cast<double>(ink.size());
    bool inBand = false;
    for (size_t k = 0; k < ink.size(); ++k) {
        const bool inked = ink[k] > least;
        if (inked && !inBand) tops.push_back(top + static_cast<int>(k));
        inBand = inked;
    }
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
    const auto linesOfType = [&](const Rect& r) {
        return page.Rows() > 0 && ((rules.textRows > 0 && LinesOfType(InkBandTops(page, r), rules)) ||
                                   LetterSpaced(page, r, rules));
    };
    for (int i = 0; i < blocks.GetCount(); ++i) {
        CBlock* block = blocks.GetAt(i);
        if (!block || !IsPictureType(block->GetType())) continue;
        const bool rowOfType = rules.smallInkNoPicture && InStrokesOfType(*block, text, measures);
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

// A picture is its pieces (PictureCaptions::AtLeastPieceSize) with those within a type height
// of one another; an image or graphic block less than a piece and not within a type height of
// a picture is none. A stroke or bar across, of long black runs, is a dash when it is shorter
// than a rule and type stands beside it, else a rule; ink in strokes of the text's width (a
// speck of type, a row of it) and a short stroke down are text; a blot keeps its type.
void RetypeInkTooSmallForAPicture(CLevelLay& blocks, const BlockTypeRules& rules, const TextMedians& text,
                                  const PictureMeasures& measures)
{
    const int typeHeight = FrameMeasures::TypeHeightOf(blocks);
    if (text.blocks < 3 || typeHeight <= 0) return;
    std::vector<PictureCaptions::Picture> pieces;
    for (int i = 0; i < blocks.GetCount(); ++i) {
        const CBlock* block = blocks.GetAt(i);
        if (block && IsPictureType(block->GetType()) && PictureCaptions::AtLeastPieceSize(block->GetRect(), typeHeight))
            pieces.push_back({block->GetRect(), {block->GetRect()}});
    }
    const std::vector<PictureCaptions::Picture> pictures =
        PictureCaptions::JoinedWithinReach(std::move(pieces), typeHeight);
    for (int i = 0; i < blocks.GetCount(); ++i) {
        CBlock* block = blocks.GetAt(i);
        if (!block || !IsPictureType(block->GetType())) continue;
        const Rect r = block->GetRect();
        const bool inAPicture = std::any_of(pictures.begin(), pictures.end(), [&](const PictureCaptions::Picture& p) {
            return PictureCaptions::WithinReach(p.box, r, typeHeight);
        });
        if (inAPicture || r.Height() > PictureCaptions::kLeastPieceTypeHeights * typeHeight) continue;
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

// Local analysis, first build: basic blocks into lines, section by section. The build starts
// from an empty level, so a re-analysis leaves nothing of the previous one behind.
#include "layout/local/Lines.h"
#include "layout/local/LocalAnalysisSteps.h"
#include "layout/local/PictureCaptions.h"

#include <algorithm>
#include <new>
#include <vector>

using namespace LocalAnalysisSteps;
using namespace PageMeasures;

namespace {

// The basic blocks of one line, left to right, and the line's rectangle and type.
struct LineMembers {
    std::vector<const CBlock*> blocks;
    Rect rect;
    int type = 0;
};

// Splits `line` at every gap between its pieces that is far for the row (see
// FarApartOnOneRow, and FarApartOnALoneRow for a row alone in its section): a running head
// and its page number, a signature mark and a catchword, which a reader reads as apart however
// close the section's width would let them join.
void SplitAtFarGaps(const LineMembers& line, bool aloneInSection, std::vector<LineMembers>& out)
{
    std::vector<int> gaps;
    int reach = line.blocks.front()->GetRight();
    for (size_t k = 1; k < line.blocks.size(); ++k) {
        gaps.push_back(line.blocks[k]->GetLeft() - reach);
        reach = std::max(reach, line.blocks[k]->GetRight());
    }
    const int space = MedianWordSpace(gaps);
    out.push_back({{line.blocks.front()}, line.blocks.front()->GetRect(), line.type});
    for (size_t k = 1; k < line.blocks.size(); ++k) {
        const CBlock* b = line.blocks[k];
        if (FarApartOnOneRow(gaps[k - 1], line.rect.Height(), space) ||
            (aloneInSection && FarApartOnALoneRow(out.back().rect, b->GetRect(), space))) {
            out.push_back({{b}, b->GetRect(), line.type});
        } else {
            out.back().blocks.push_back(b);
            out.back().rect = Union(out.back().rect, b->GetRect());
        }
    }
}

}  // namespace

Problems BuildLines(CLayout& layout, const LineRules& rules, SectionGutterStrips* measured)
{
    SectionGutterStrips unkept;
    SectionGutterStrips& sectionGutters = measured ? *measured : unkept;
    Problems problems;
    ClearLevel(layout, kLevelLines);
    sectionGutters.clear();
    const std::vector<PageMeasures::Picture> pictures =
        rules.picturesLetteringApart ? PageMeasures::Pictures(layout)
                                      : std::vector<PageMeasures::Picture>{};
    // Lettering inside a picture and a caption beside it on one row are read apart: a piece
    // joins a line only when both lie in the same picture's box, or both in none.
    const auto samePicture = [&pictures](const CBlock& a, const CBlock& b) {
        return pictures.empty() || IsPictureType(b.GetType()) ||
               PictureCaptions::PictureHolding(pictures, a.GetRect()) ==
                   PictureCaptions::PictureHolding(pictures, b.GetRect());
    };
    int n = 0;
    try {
        for (const auto& section : layout.GetSections()) {
            section->CollectBlocks(*layout.GetLevel(kLevelBasicBlocks), layout.GetBlockCount(kLevelBasicBlocks));
            section->SortBlocksByLeft();
            const int maxGap = section->GetMaxHorizontalGap();
            const CBlockList& blocks = section->GetBlocks();
            // Columns that share a section (the plain cuts leave two columns under a heading
            // in one) keep their lines apart: no line runs across a gutter between them.
            const std::vector<std::pair<int, int>>& gutters =
                sectionGutters.emplace_back(ColumnGutters(blocks, rules.gutters));
            if (blocks.empty()) continue;
            const auto acrossGutter = [&gutters](const Rect& a, const Rect& b) {
                const Rect& first = a.left <= b.left ? a : b;
                const Rect& second = a.left <= b.left ? b : a;
                return std::any_of(gutters.begin(), gutters.end(), [&](const auto& strip) {
                    return first.right < strip.first && second.left > strip.second;
                });
            };

            std::vector<LineMembers> lines{{{blocks.front()}, blocks.front()->GetRect(), blocks.front()->GetType()}};
            for (size_t k = 1; k < blocks.size(); ++k) {
                const CBlock& b = *blocks[k];
                LineMembers& line = lines.back();
                const Rect c = line.rect;
                const Rect r = b.GetRect();
                const bool verticalLines =
                    line.type == kBlockVerticalLine && b.GetType() == kBlockVerticalLine && OverlapHorizontally(c, r);
                // Pieces of one rule join however far apart they lie.
                if (verticalLines || (b.GetType() == line.type && OverlapVertically(c, r) &&
                                      HorizontalGap(c, r) < maxGap && !acrossGutter(c, r) &&
                                      samePicture(*line.blocks.front(), b))) {
                    line.blocks.push_back(&b);
                    line.rect = Union(c, r);
                } else {
                    lines.push_back({{&b}, r, b.GetType()});
                }
            }
            std::vector<LineMembers> parted;
            for (const LineMembers& line : lines) {
                if (rules.farPiecesApart && line.type != kBlockVerticalLine)
                    SplitAtFarGaps(line, rules.loneRowPiecesApart && AloneInItsSection(layout, line.rect), parted);
                else
                    parted.push_back(line);
            }
            for (const LineMembers& line : parted) {
                StartComposite(layout, kLevelLines, n, *line.blocks.front());
                for (size_t k = 1; k < line.blocks.size(); ++k)
                    JoinComposite(layout, kLevelLines, n, Union(layout.GetBlock(kLevelLines, n)->GetRect(),
                                                               line.blocks[k]->GetRect()),
                                  line.type, {line.blocks[k]->GetNumber()});
                ++n;
            }
        }
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory(problems);
        n = StoredBlocks(layout, kLevelLines);
    }
    CloseLevel(layout, kLevelLines, n, {rules.captionMaxRows, rules.textRoundPicturesApart});
    return problems;
}

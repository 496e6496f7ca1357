#include "layout/BlockTyping.h"

#include "layout/Block.h"
#include "layout/LevelLay.h"

#include <algorithm>
#include <vector>

namespace {

double Median(std::vector<double> values)
{
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

double MeanBlackRun(const CBlock& block)
{
    return block.GetBlackPix() / (block.GetWBTrans() + 1.0);
}

}  // namespace

void ApplyBlockTypeRules(CLevelLay& blocks, const BlockTypeRules& rules, const PictureMeasures& measures)
{
    if (!rules.picturesBeyondText) return;
    std::vector<double> heights, runs, pairs;
    for (int i = 0; i < blocks.GetCount(); ++i) {
        const CBlock* block = blocks.GetAt(i);
        if (!block || block->GetType() != kBlockText) continue;
        heights.push_back(block->GetBottom() - block->GetTop());
        runs.push_back(MeanBlackRun(*block));
        pairs.push_back(block->GetF2());
    }
    if (heights.size() < 3) return;
    const double height = Median(heights), run = Median(runs), pair = Median(pairs);
    for (int i = 0; i < blocks.GetCount(); ++i) {
        CBlock* block = blocks.GetAt(i);
        if (!block || (block->GetType() != kBlockText && block->GetType() != kBlockMixed)) continue;
        const double side = measures.sizeFactor * height;
        if (block->GetBottom() - block->GetTop() >= side && block->GetRight() - block->GetLeft() >= side &&
            MeanBlackRun(*block) >= measures.strokeFactor * run && block->GetF2() >= measures.pairsFactor * pair)
            block->SetType(kBlockImage);
    }
}

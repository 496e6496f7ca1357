// A picture the tree took for text is typed image against the page's own text; text of any
// size keeps the tree's type.
#include "layout/Block.h"
#include "layout/BlockTyping.h"
#include "layout/LevelLay.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// A block of `height` x `length` units whose black runs average `run` units (the black
// pixels over the black-to-white transitions plus one) and whose long white-black pairs
// weigh `pairs`.
struct Ink {
    int height;
    int length;
    double run;
    float pairs;
    int type;
};

// A page of text lines 10 units high, strokes 1.5 units, F2 4 (five lines), then `extra`.
CLevelLay& Page(CLevelLay& level, const std::vector<Ink>& extra)
{
    std::vector<Ink> all(5, Ink{10, 100, 1.5, 4.0f, kBlockText});
    all.insert(all.end(), extra.begin(), extra.end());
    int top = 0;
    for (const Ink& ink : all) {
        const int index = level.GetCount();
        auto block = std::make_unique<CBlock>(index, 0, top, ink.length, top + ink.height, ink.type);
        const int transitions = 99;
        block->SetWBTrans(transitions);
        block->SetBlackPix(static_cast<int>(ink.run * (transitions + 1)));
        block->SetF2(ink.pairs);
        level.SetAtGrow(index, std::move(block));
        level.SetCount(index + 1);
        top += ink.height + 5;
    }
    return level;
}

int TypeOfLast(const std::vector<Ink>& extra, bool rule)
{
    CLevelLay level;
    ApplyBlockTypeRules(Page(level, extra), BlockTypeRules{rule});
    for (int i = 0; i < 5; ++i) EXPECT_EQ(level.GetAt(i)->GetType(), kBlockText) << "text line " << i;
    return level.GetAt(level.GetCount() - 1)->GetType();
}

}  // namespace

TEST(BlockTypeRules, APictureTheTreeTookForTextIsAnImage)
{
    struct Case {
        const char* what;
        Ink ink;
        int type;
    };
    const Case cases[] = {
        {"an engraving 20 lines high, strokes 3 times the text's, F2 twice", {200, 300, 4.5, 9.0f, kBlockText},
         kBlockImage},
        {"the same typed mixed", {200, 300, 4.5, 9.0f, kBlockMixed}, kBlockImage},
        {"the same typed graphic", {200, 300, 4.5, 9.0f, kBlockGraphic}, kBlockGraphic},
        {"a paragraph block 20 lines high of the page's type", {200, 300, 1.5, 4.0f, kBlockText}, kBlockText},
        {"a paragraph of type twice the page's, 6 of its lines high", {60, 300, 3.0, 8.0f, kBlockText}, kBlockText},
        {"a narrow picture, 3 lines wide", {200, 30, 4.5, 9.0f, kBlockText}, kBlockText},
        {"strokes of the text's width, long pairs of a picture", {200, 300, 1.6, 9.0f, kBlockText}, kBlockText},
        {"strokes of a picture, pairs of the text", {200, 300, 4.5, 4.5f, kBlockText}, kBlockText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TypeOfLast({c.ink}, true), c.type);
        EXPECT_EQ(TypeOfLast({c.ink}, false), c.ink.type);  // layouts of earlier marks keep the tree's types
    }
}

TEST(BlockTypeRules, APageWithoutTextToMeasureKeepsItsTypes)
{
    CLevelLay level;
    auto picture = std::make_unique<CBlock>(0, 0, 0, 300, 200, kBlockText);
    picture->SetWBTrans(99);
    picture->SetBlackPix(450);
    picture->SetF2(9.0f);
    level.SetAtGrow(0, std::move(picture));
    level.SetAtGrow(1, std::make_unique<CBlock>(1, 0, 210, 100, 220, kBlockText));
    level.SetCount(2);
    ApplyBlockTypeRules(level, BlockTypeRules{true});
    EXPECT_EQ(level.GetAt(0)->GetType(), kBlockText);
}

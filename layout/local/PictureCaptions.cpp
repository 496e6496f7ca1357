/*
 * Decides which pairs of blocks the overlap merge of a level must leave apart. InkOf goes down the
 * sub-block lists to a block's basic blocks, sums their areas as picture or other ink and counts
 * their rows. PictureOf matches such ink to one of the page's pictures. PictureAndCaption and
 * TextRoundPicture each test a pair in both orders, and MergeKeepingCaptions hands them to
 * MergeOverlapping as the test that keeps a pair apart. The page's pictures are read once for each
 * merge, while the Ink of both blocks is worked out again for every pair compared.
 */
#include "layout/local/PictureCaptions.h"

#include <algorithm>

using namespace PageMeasures;

namespace PictureCaptions {

namespace {

void CollectBasicBlocks(const CLayout& layout, int level, const CBlock& block, std::vector<const CBlock*>& out)
{
    // Each call goes down one level until it reaches basic blocks; sub-block numbers out of range
    // or naming no stored block are skipped, so they add no parts.
    if (level == kLevelBasicBlocks) {
        out.push_back(&block);
        return;
    }
    for (const int member : block.GetSubBlocks()) {
        if (member < 0 || member >= layout.GetBlockCount(level - 1)) continue;
        if (const CBlock* below = layout.GetBlock(level - 1, member)) CollectBasicBlocks(layout, level - 1, *below, out);
    }
}

// The page's picture that an area of mostly image or graphic ink is (at least half of its box
// in the picture's), or null.
const Picture* PictureOf(const Ink& ink, const std::vector<Picture>& pictures)
{
    // The picture share must be positive and at least the other; a tie of 500 against 500 still
    // counts as picture ink.
    if (ink.pictureArea <= 0 || ink.pictureArea < ink.otherArea) return nullptr;
    const auto it = std::find_if(pictures.begin(), pictures.end(), [&ink](const Picture& p) {
        // The first picture whose box holds half the ink box or more is taken: an ink box of 100
        // with an overlap of 50 matches.
        return 2 * Rect::OverlapArea(p.box, ink.box) >= ink.box.Area();
    });
    return it == pictures.end() ? nullptr : &*it;
}

bool IsPicture(const Ink& ink, const std::vector<Picture>& pictures)
{
    return PictureOf(ink, pictures) != nullptr;
}

}  // namespace

int PictureHolding(const std::vector<Picture>& pictures, const Rect& r)
{
    using PageMeasures::OverlapHorizontally;
    using PageMeasures::OverlapVertically;
    // A rectangle of no area is held by no picture, which also keeps the half-area test below from
    // passing trivially.
    if (r.Area() <= 0) return -1;
    for (size_t k = 0; k < pictures.size(); ++k) {
        const Picture& p = pictures[k];
        if (2 * Rect::OverlapArea(p.box, r) < r.Area()) continue;
        bool over = false, under = false, left = false, right = false;
        for (const Rect& piece : p.pieces) {
            // Pieces sharing columns with r can lie over or under it, and pieces sharing rows can
            // lie left or right of it; ink on both sides along either axis makes r lettering. A
            // caption under all the pieces finds ink only over it.
            if (OverlapHorizontally(piece, r)) {
                over = over || piece.top < r.top;
                under = under || piece.bottom > r.bottom;
            }
            if (OverlapVertically(piece, r)) {
                left = left || piece.left < r.left;
                right = right || piece.right > r.right;
            }
        }
        if ((over && under) || (left && right)) return static_cast<int>(k);
    }
    return -1;
}

Ink InkOf(const CLayout& layout, int level, const CBlock& block)
{
    std::vector<const CBlock*> basic;
    CollectBasicBlocks(layout, level, block, basic);
    Ink ink;
    ink.box = block.GetRect();
    // allText starts true only when basic blocks were found, so a block with none is never a
    // caption.
    ink.allText = !basic.empty();
    for (const CBlock* b : basic) {
        (IsPictureType(b->GetType()) ? ink.pictureArea : ink.otherArea) += b->GetRect().Area();
        ink.parts.push_back(b->GetRect());
        ink.allText = ink.allText && b->GetType() == kBlockText;
    }
    // Sorted by top, a block starting at or below the running bottom opens a row, and any other
    // block extends that row; tops and bottoms (0,10), (5,12), (12,20) give 2 rows.
    std::sort(basic.begin(), basic.end(), [](const CBlock* a, const CBlock* b) { return a->GetTop() < b->GetTop(); });
    int rowBottom = 0;
    for (const CBlock* b : basic) {
        if (ink.rows == 0 || b->GetTop() >= rowBottom) {
            ++ink.rows;
            rowBottom = b->GetBottom();
        } else {
            rowBottom = std::max(rowBottom, b->GetBottom());
        }
    }
    return ink;
}

bool PictureAndCaption(const Ink& a, const Ink& b, const std::vector<Picture>& pictures, int maxRows)
{
    // A limit of 0 turns the test off before the page's pictures are looked at.
    if (maxRows <= 0) return false;
    const auto caption = [&](const Ink& picture, const Ink& text) {
        const Rect p = picture.box;
        const Rect t = text.box;
        // For a picture 200 high, a caption 60 high passes since 120 <= 200; it must also start no
        // higher than the picture.
        return IsPicture(picture, pictures) && text.allText && text.rows <= maxRows && 2 * t.Height() <= p.Height() &&
               t.top >= p.top && PictureHolding(pictures, t) < 0;
    };
    return caption(a, b) || caption(b, a);
}

bool TextRoundPicture(const Ink& a, const Ink& b, const std::vector<Picture>& pictures)
{
    const auto round = [&](const Ink& picture, const Ink& text) {
        const Picture* p = PictureOf(picture, pictures);
        // The text must be mostly other ink, its box must take in less than half the picture's
        // box, and none of its parts may meet that box.
        return p && text.pictureArea < text.otherArea && 2 * Rect::OverlapArea(p->box, text.box) < p->box.Area() &&
               std::none_of(text.parts.begin(), text.parts.end(),
                            [p](const Rect& part) { return Rect::OverlapArea(part, p->box) > 0; });
    };
    return round(a, b) || round(b, a);
}

int MergeKeepingCaptions(CLayout& layout, int level, const MergeApart& apart)
{
    const bool any = apart.captionMaxRows > 0 || apart.textRoundPictures;
    // The pictures are measured only when something is to be kept apart; otherwise the empty list
    // sends the level to the plain merge.
    const std::vector<Picture> pictures = any ? Pictures(layout) : std::vector<Picture>{};
    // A page without pictures has no caption of one, nor text round one.
    if (pictures.empty()) return layout.GetLevel(level)->MergeOverlapping(1);
    return layout.GetLevel(level)->MergeOverlapping(1, [&](const CBlock& a, const CBlock& b) {
        // The Ink of both blocks is recomputed for each compared pair, by walking down to their
        // basic blocks.
        const Ink first = InkOf(layout, level, a);
        const Ink second = InkOf(layout, level, b);
        return PictureAndCaption(first, second, pictures, apart.captionMaxRows) ||
               (apart.textRoundPictures && TextRoundPicture(first, second, pictures));
    });
}

}  // namespace PictureCaptions

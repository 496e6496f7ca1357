/*
 * Draws segmentation results for checking by eye. One function unpacks a one-bit reduced bitmap
 * into an RGB image of the same size. The other outlines a block in a colour chosen by its type
 * and fills it translucently, so blocks painted over that image leave the page visible.
 */
#include "BlockPicture.h"

#include "layout/image/ReducedBitmap.h"
#include "layout/model/Block.h"

#include <QPainter>

namespace {

// Each listed block type gets a fixed colour, and any other value is drawn grey.
QColor TypeColour(int type)
{
    switch (type) {
    case kBlockText: return QColor(0, 90, 255);
    case kBlockHorizontalLine: return QColor(230, 0, 0);
    case kBlockImage: return QColor(0, 170, 0);
    case kBlockVerticalLine: return QColor(255, 140, 0);
    case kBlockGraphic: return QColor(170, 0, 200);
    case kBlockMixed: return QColor(0, 190, 190);
    default: return QColor(160, 160, 160);
    }
}

}  // namespace

namespace BlockPicture {

QImage ReducedPage(const CReducedBitmap& reduced)
{
    QImage image(reduced.GetCols(), reduced.GetRows(), QImage::Format_RGB32);
    for (int y = 0; y < reduced.GetRows(); ++y)
        for (int x = 0; x < reduced.GetCols(); ++x) {
            // Bits are packed eight per byte with the leftmost pixel in the high bit, and a 0 bit
            // is black; for example, x = 10 reads byte 1 of the row, shifted right by 5.
            const bool black = ((reduced.GetBits()[y * reduced.GetBytesPerRow() + x / 8] >> (7 - x % 8)) & 1) == 0;
            image.setPixel(x, y, black ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        }
    return image;
}

void PaintBlock(QPainter& painter, const CBlock& block, int type)
{
    QColor colour = TypeColour(type);
    painter.setPen(QPen(colour, 2));
    // The pen keeps full opacity and only the brush copy drops to alpha 60, so overlapping fills
    // stay see-through.
    colour.setAlpha(60);
    painter.setBrush(colour);
    painter.drawRect(block.GetLeft(), block.GetTop(), block.GetRight() - block.GetLeft(),
                     block.GetBottom() - block.GetTop());
}

}  // namespace BlockPicture

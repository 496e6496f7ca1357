#pragma once

#include <QImage>

class CBlock;
class CReducedBitmap;
class QPainter;

// Pictures of a segmented page for checking block labels and layout levels by eye.
namespace BlockPicture {

// The reduced page in black and white, as large as the reduced bitmap.
QImage ReducedPage(const CReducedBitmap& reduced);

// Outlines `block` in the colour of `type` and fills it lightly in the same colour.
void PaintBlock(QPainter& painter, const CBlock& block, int type);

}  // namespace BlockPicture

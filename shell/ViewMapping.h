// The page-to-view mapping every page view shares. Whatever the real size of the page
// image, the view shows a nominal page of 2300 by 3400 image pixels at its zoomed size;
// layout units (a quarter of an image pixel) are multiplied by 4 before the mapping.
//
// Zoom levels are 3, 2, 1, -1, -2: a positive level n shows n times the base size, a
// negative level -n 1/n of it; 1 and -1 are both the base size (zooming in reaches it as
// -1, zooming out as 1), so a step in never lands on 1. There is no level 0.
#pragma once

#include "platform/Rect.h"

#include <QImage>
#include <QSize>
#include <cstdint>

inline constexpr int kNominalPageWidth = 2300;
inline constexpr int kNominalPageHeight = 3400;
inline constexpr int kLargestZoomLevel = 3;
inline constexpr int kSmallestZoomLevel = -2;

// The base size for a client area of that height: the height x 0.707 (truncated) wide.
QSize BaseSizeForClientHeight(int clientHeight);
// The base size scaled to the level (integer division for negative levels).
QSize ZoomedSizeFor(const QSize& base, int level);
// The level one step in (out) from `level`; `level` itself at the largest (smallest) level.
int ZoomLevelIn(int level);
int ZoomLevelOut(int level);

// One image coordinate mapped to the zoom: c x zoomed extent / nominal extent, the
// fraction rounded up only when it is greater than 0.5.
int ScaleXToZoom(int x, const QSize& zoomed);
int ScaleYToZoom(int y, const QSize& zoomed);
// The rectangle in image pixels mapped to view coordinates.
Rect ScaleRectToZoom(const Rect& imageRect, const QSize& zoomed);
// The same for a rectangle in layout units.
Rect ScaleLayoutRectToZoom(const Rect& layoutRect, const QSize& zoomed);
// The image row drawn at view row `y`: the row r nearest y x 3400 / zoomed height for which
// ScaleYToZoom(r) == y whenever such a row exists, so a drawn edge maps back to itself.
int ViewYToImageRow(int y, const QSize& zoomed);

// A point drawn at the level before a zoom step moved to the level after it (integer
// divisions before the multiplication).
void RescalePointForZoom(int& x, int& y, int newLevel, bool zoomedIn);

// The one-bit page rows (bit 0 black, 1 white, MSB first) as an image that shares them:
// valid only while the bits are. Null when there is nothing to show.
QImage MonoPageImage(const std::uint8_t* bits, int widthPixels, int height, int bytesPerRow);

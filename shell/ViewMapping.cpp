/*
 * Maps page coordinates to the zoomed view and back, and steps through the zoom levels.
 * ZoomedSizeFor turns a base size and level into the view size. The Scale functions map image or
 * layout coordinates into that size. ViewYToImageRow inverts the vertical mapping so a drawn row
 * maps back to itself. MonoPageImage wraps the page bits for drawing without copying them.
 */
#include "shell/ViewMapping.h"

#include <cmath>
#include <cstdlib>

QSize BaseSizeForClientHeight(int clientHeight)
{
    // For example, a client height of 1000 gives a base of 707 x 1000.
    return QSize(static_cast<int>(clientHeight * 0.707), clientHeight);
}

QSize ZoomedSizeFor(const QSize& base, int level)
{
    if (level > 0) return QSize(base.width() * level, base.height() * level);
    // Level -2 halves the base, 707 x 1000 becoming 353 x 500. A level of 0 reaching this line
    // divides by 1.
    const int divisor = level < 0 ? -level : 1;
    return QSize(base.width() / divisor, base.height() / divisor);
}

int ZoomLevelIn(int level)
{
    if (level >= kLargestZoomLevel) return level;
    // Level -1 steps in to 2, skipping 1, because both show the base size.
    return level == -1 ? 2 : level + 1;
}

int ZoomLevelOut(int level)
{
    if (level <= kSmallestZoomLevel) return level;
    // Level 1 steps out to -2 for the same reason.
    return level == 1 ? -2 : level - 1;
}

namespace {

int Scale(int c, int zoomedExtent, double nominal)
{
    // The product is formed in long long so a large coordinate times the zoomed extent cannot
    // overflow int.
    const double v = static_cast<double>(static_cast<long long>(c) * zoomedExtent) / nominal;
    const double whole = std::trunc(v);
    // An exact half rounds down. For example, c = 1, extent 1700 and nominal 3400 give 0.5, which
    // maps to 0.
    return static_cast<int>(whole) + (v - whole > 0.5 ? 1 : 0);
}

}  // namespace

int ScaleXToZoom(int x, const QSize& zoomed)
{
    return Scale(x, zoomed.width(), kNominalPageWidth);
}
int ScaleYToZoom(int y, const QSize& zoomed)
{
    return Scale(y, zoomed.height(), kNominalPageHeight);
}

Rect ScaleRectToZoom(const Rect& r, const QSize& zoomed)
{
    return Rect(ScaleXToZoom(r.left, zoomed), ScaleYToZoom(r.top, zoomed), ScaleXToZoom(r.right, zoomed),
                ScaleYToZoom(r.bottom, zoomed));
}

Rect ScaleLayoutRectToZoom(const Rect& r, const QSize& zoomed)
{
    return ScaleRectToZoom(Rect(r.left * 4, r.top * 4, r.right * 4, r.bottom * 4), zoomed);
}

int ViewYToImageRow(int y, const QSize& zoomed)
{
    if (zoomed.height() <= 0) return 0;
    // A first guess from the inverse ratio, which the two loops then correct against the forward
    // mapping.
    int row = static_cast<int>(std::lround(static_cast<double>(y) * kNominalPageHeight / zoomed.height()));
    // The forward mapping is monotonic: walk to a row that draws at y, if one does.
    while (ScaleYToZoom(row, zoomed) < y) ++row;
    while (row > 0 && ScaleYToZoom(row, zoomed) > y && ScaleYToZoom(row - 1, zoomed) >= y) --row;
    return row;
}

void RescalePointForZoom(int& x, int& y, int L, bool zoomedIn)
{
    auto rescale = [&](int c) {
        const int a = std::abs(L);
        // For example, zooming in to level 3 moves c = 10 to 3 x (10 / 2) = 15. Zooming out to
        // level 2 moves it to (10 / 3) x 2 = 6, and zooming out to -2 moves it to (10 / 2) x 1 =
        // 5.
        if (zoomedIn) return L >= 0 ? L * (c / (L - 1)) : (c / a) * (a + 1);
        return L < 0 ? (c / a) * (a - 1) : (c / (L + 1)) * L;
    };
    x = rescale(x);
    y = rescale(y);
}

QImage MonoPageImage(const std::uint8_t* bits, int widthPixels, int height, int bytesPerRow)
{
    // A null image for absent bits or any non-positive size.
    if (!bits || widthPixels <= 0 || height <= 0 || bytesPerRow <= 0) return {};
    QImage image(bits, widthPixels, height, bytesPerRow, QImage::Format_Mono);
    // Colour index 0 is black and index 1 is white, matching the bit meanings the header gives.
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    return image;
}

// Page images for the document's skew and analysis commands: a synthetic 300-dpi page of
// text lines, written as a one-bit PNG.
#pragma once

#include <QImage>
#include <QString>

namespace pagetest {

// A page of `lines` text lines (words of ink 24 rows high, 60 rows apart) in two columns,
// with a rule under the first line; white elsewhere.
inline QImage TextPage(int width = 2400, int height = 3300, int lines = 30)
{
    QImage image(width, height, QImage::Format_Mono);
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    image.fill(1);
    auto ink = [&](int left, int top, int right, int bottom) {
        for (int y = top; y < bottom && y < height; ++y)
            for (int x = left; x < right && x < width; ++x) image.setPixel(x, y, 0);
    };
    for (int line = 0; line < lines; ++line) {
        const int top = 300 + line * 80;
        for (int column = 0; column < 2; ++column) {
            const int start = 200 + column * 1050;
            for (int word = 0; word < 9; ++word) {
                const int left = start + word * 100;
                // Letters: strokes 4 wide, 6 apart.
                for (int x = left; x < left + 70; x += 10) ink(x, top, x + 4, top + 24);
                ink(left, top + 10, left + 70, top + 13);
            }
        }
        if (line == 0) ink(200, top + 40, 2200, top + 46);
    }
    return image;
}

inline QString SavePage(const QImage& image, const QString& path)
{
    image.save(path, "PNG");
    return path;
}

}  // namespace pagetest

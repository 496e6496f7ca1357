// A small one-bit page in the format its name's extension names (PNG, TIFF, ...), for the
// shell's tests.
#pragma once

#include <QImage>
#include <QString>
#include <gtest/gtest.h>

inline QString MakeTestPage(const QString& folder, const QString& name, int width = 160, int height = 120)
{
    QImage image(width, height, QImage::Format_Mono);
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    image.fill(1);
    for (int y = 20; y < 40; ++y)
        for (int x = 10; x < 100; ++x) image.setPixel(x, y, 0);
    const QString path = folder + QLatin1Char('/') + name;
    EXPECT_TRUE(image.save(path)) << path.toStdString();
    return path;
}

// The rotation's sign meets the skew estimator's: a page sheared by a known number of rows
// is levelled by rotating it by the skew that the estimator measures on it.
#include "layout/image/PageImage.h"
#include "layout/skew/Histogram.h"
#include "layout/skew/TextSkew.h"

#include "platform/PromptService.h"
#include "tests/platform/ImageFixtures.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Lines of words whose every column x is pushed down by shear * x / width rows, so a
// line descends by `shear` rows over the page's width.
QImage ShearedTextPage(int width, int height, int shear)
{
    QImage page(width, height, QImage::Format_RGB32);
    page.fill(Qt::white);
    for (int top = 120; top + 24 < height - 120; top += 60)
        for (int x = 100; x < width - 100; ++x) {
            if ((x / 37) % 5 == 4) continue;  // gaps between words
            const int drop = shear * x / width;
            for (int y = top; y < top + 24; ++y) page.setPixel(x, y + drop, qRgb(0, 0, 0));
        }
    return page;
}

int EstimatedShear(const CPageImage& page)
{
    const TextSkewResult found =
        CTextSkew(page.GetBits(), page.GetHeight(), page.GetBytesPerRow()).Measure(0, page.GetHeight() - 1, 1.0f);
    EXPECT_EQ(found.verdict, TextSkewVerdict::kText);
    return found.shear;
}

}  // namespace

TEST(PageImageSkew, RotatingByTheEstimatedSkewLevelsTheLines)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sheared.png");
    ASSERT_TRUE(ShearedTextPage(1600, 1000, 40).save(path, "png"));

    CPageImage page, wrongWay;
    ASSERT_TRUE(page.Load(path).ok());
    ASSERT_TRUE(wrongWay.Load(path).ok());
    const int shear = EstimatedShear(page);
    EXPECT_NEAR(shear, 40, 3);

    const double degrees = TruncateTo3Decimals(ShearToDegrees(shear, page.GetWidth()));
    ASSERT_GT(degrees, 0);
    ASSERT_EQ(page.Rotate(DegreesToRadians(degrees)), 1);
    ASSERT_EQ(wrongWay.Rotate(-DegreesToRadians(degrees)), 1);
    EXPECT_LE(std::abs(EstimatedShear(page)), 3);
    EXPECT_GT(EstimatedShear(wrongWay), 70);
}

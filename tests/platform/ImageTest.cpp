/*
 * Decodes the fixture bytes of every page format and checks their size, resolution and ink pixel
 * by pixel against the source page. Damaged input must fail with a reason, or at worst decode
 * without crashing. Other tests cover the size limit, a one-bit Group 4 TIFF round trip and a real
 * scanned page. The rest work on decoded or freshly filled images: rotation, thresholding,
 * cropping at every bit offset, resampling, greyscale, encoding and flipping. InkAt and Mismatches
 * reduce any depth to ink or paper so that pictures of different depths can be compared.
 */
#include "platform/Image.h"

#include "tests/common/TestEnvironment.h"
#include "tests/platform/ImageFixtures.h"

#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace ImageFixtures;

namespace {

// Ink pixels of a decoded picture as a set of picture coordinates, via luminance.
bool InkAt(const Image& image, int x, int y)
{
    // Eight bits or fewer go through the palette; deeper pixels are read as three bytes per pixel
    // from the row. Both use integer per-mille luminance weights against the same 128 threshold as
    // IsInk.
    if (image.GetBpp() <= 8) {
        const PaletteColor c = image.GetPaletteColor(image.GetPixelIndex(x, y));
        return (c.red * 299 + c.green * 587 + c.blue * 114) / 1000 < 128;
    }
    const std::uint8_t* p = image.GetRow(y) + 3 * x;
    return (p[0] * 299 + p[1] * 587 + p[2] * 114) / 1000 < 128;
}

int Mismatches(const Image& image, const QImage& page)
{
    int wrong = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) wrong += InkAt(image, x, y) != IsInk(page.pixel(x, y));
    return wrong;
}

Image OneBit(int w, int h)
{
    Image image;
    // EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions returning
    // void.
    EXPECT_TRUE(image.Create(w, h, 1));
    // Every byte, padding included, becomes 0xFF, so every pixel is entry 1 (white). Tests then
    // draw ink with entry 0.
    std::fill_n(image.GetBits(), image.GetBufferSize(), 0xFF);
    return image;
}

}  // namespace

TEST(Image, DecodesTheTestPageInEveryFormat)
{
    const QImage page = TestPage();
    for (const Fixture& f : AllFormats(page)) {
        SCOPED_TRACE(f.extension);
        ASSERT_FALSE(f.bytes.isEmpty());
        Image image;
        ASSERT_TRUE(image.Decode(f.bytes, f.format)) << image.GetLastError().toStdString();
        ASSERT_EQ(image.GetWidth(), page.width());
        ASSERT_EQ(image.GetHeight(), page.height());
        // The lossy JPEG may get 1% of pixels wrong, 240 of the default 200 by 120; every other
        // format must match exactly.
        EXPECT_LE(Mismatches(image, page), f.lossy ? page.width() * page.height() / 100 : 0);
    }
}

TEST(Image, ReadsResolutionsWhereTheFormatHasThem)
{
    const QImage page = WithDpi(TestPage(), 200);
    const struct {
        ImageFormat format;
        QByteArray bytes;
    } cases[] = {
        {ImageFormat::Tiff, WithQt(page, "tiff")}, {ImageFormat::Png, WithQt(page, "png")},
        {ImageFormat::Jpeg, WithQt(page, "jpeg")}, {ImageFormat::Bmp, WithQt(page, "bmp")},
        {ImageFormat::Pcx, Pcx(page, 200)},
    };
    for (const auto& c : cases) {
        Image image;
        ASSERT_TRUE(image.Decode(c.bytes, c.format));
        EXPECT_EQ(image.GetXDPI(), 200) << int(c.format);
        EXPECT_EQ(image.GetYDPI(), 200) << int(c.format);
    }
}

TEST(Image, TruncatedAndCorruptFilesFailWithAReason)
{
    // A fixed seed makes the corruption the same on every run.
    QRandomGenerator random(4711);
    for (const Fixture& f : AllFormats()) {
        SCOPED_TRACE(f.extension);
        QByteArray corrupt = f.bytes;
        // Bytes 4 to 63 are overwritten, leaving the first four bytes intact.
        for (qsizetype i = 4; i < std::min<qsizetype>(corrupt.size(), 64); ++i) corrupt[i] = char(random.bounded(256));
        // Half the file, its first 12 bytes, nothing at all and the corrupted copy must each fail,
        // leave an error and leave the image invalid.
        for (const QByteArray& bad : {f.bytes.left(f.bytes.size() / 2), f.bytes.left(12), QByteArray(), corrupt}) {
            Image image;
            EXPECT_FALSE(image.Decode(bad, f.format)) << bad.size();
            EXPECT_FALSE(image.GetLastError().isEmpty());
            EXPECT_FALSE(image.IsValid());
        }
    }
}

// Random damage anywhere in each fixture: the decoders may accept or refuse, never crash.
TEST(Image, SurvivesRandomDamage)
{
    QRandomGenerator random(1234);
    // A smaller page keeps 40 rounds per format quick.
    for (const Fixture& f : AllFormats(TestPage(60, 40))) {
        for (int round = 0; round < 40; ++round) {
            QByteArray bytes = f.bytes;
            const int flips = 1 + int(random.bounded(8));
            for (int i = 0; i < flips; ++i) bytes[random.bounded(int(bytes.size()))] = char(random.bounded(256));
            // Every fourth round also cuts the damaged bytes short. A successful decode then only
            // has to report a positive width.
            if (round % 4 == 0) bytes.truncate(random.bounded(int(bytes.size())));
            Image image;
            if (image.Decode(bytes, f.format)) {
                EXPECT_GT(image.GetWidth(), 0);
            }
        }
    }
}

TEST(Image, CompressedTgaIsRefusedWithAReason)
{
    QByteArray rle = Tga(TestPage(8, 2));
    // Image type 10 marks run-length true-colour while the pixels stay raw; the refusal must use
    // exactly these words.
    rle[2] = 10;
    Image image;
    EXPECT_FALSE(image.Decode(rle, ImageFormat::Tga));
    EXPECT_EQ(image.GetLastError(), "Only uncompressed true-colour TGA files can be read");
}

TEST(Image, WmfIsRefused)
{
    Image image;
    EXPECT_FALSE(image.Decode(QByteArray("\xd7\xcd\xc6\x9a\0\0\0\0", 8), ImageFormat::Wmf));
    EXPECT_FALSE(image.GetLastError().isEmpty());
}

TEST(Image, RefusesSizesFromThe16BitLimitOn)
{
    Image image;
    // kMaxSide itself is refused in either direction, and one less is accepted.
    EXPECT_FALSE(image.Create(Image::kMaxSide, 1, 1));
    EXPECT_FALSE(image.Create(1, Image::kMaxSide, 1));
    EXPECT_TRUE(image.Create(Image::kMaxSide - 1, 1, 1));
    // A PCX header that claims 40000 pixels is refused before anything is allocated.
    QByteArray pcx = Pcx(TestPage(16, 4));
    // Offsets 8 and 9 hold the low and high byte of the window's right edge.
    pcx[8] = char(40000 & 0xFF);
    pcx[9] = char(40000 >> 8);
    EXPECT_FALSE(image.Decode(pcx, ImageFormat::Pcx));
    EXPECT_EQ(image.GetLastError(), QStringLiteral("Image too large"));
    // So is a BMP header that claims 2^31 - 1 pixels each way.
    QByteArray bmp = WithQt(TestPage(16, 4), "bmp");
    // The two four-byte fields written here are the header's width and height.
    for (int at : {18, 22}) bmp.replace(at, 4, QByteArray("\xff\xff\xff\x7f", 4));
    EXPECT_FALSE(image.Decode(bmp, ImageFormat::Bmp));
    EXPECT_EQ(image.GetLastError(), QStringLiteral("Image too large"));
}

TEST(Image, GroupFourTiffRoundTripsBitForBit)
{
    // 2481 is not a multiple of 8, so each row ends in a byte holding a single pixel.
    Image page = OneBit(2481, 50);
    QRandomGenerator random(99);
    for (int i = 0; i < 2000; ++i) page.SetPixelIndex(int(random.bounded(2481)), int(random.bounded(50)), 0);
    // Different horizontal and vertical resolutions would show if the two were swapped.
    page.SetXDPI(300);
    page.SetYDPI(200);
    const QByteArray tiff = page.Encode(ImageFormat::Tiff);
    ASSERT_FALSE(tiff.isEmpty());
    Image back;
    ASSERT_TRUE(back.Decode(tiff, ImageFormat::Tiff)) << back.GetLastError().toStdString();
    ASSERT_EQ(back.GetBpp(), 1);
    EXPECT_EQ(back.GetXDPI(), 300);
    EXPECT_EQ(back.GetYDPI(), 200);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 2481; ++x) ASSERT_EQ(InkAt(back, x, y), InkAt(page, x, y)) << x << "," << y;
    // Compression 4 is CCITT Group 4: tag 259 holds it.
    EXPECT_TRUE(tiff.contains(QByteArray("\x03\x01\x03\x00\x01\x00\x00\x00\x04\x00", 10)));
}

TEST(Image, RealGroupFourPageDecodes)
{
    // Needs the scanned page from the real-pages directory; a missing file fails with its path.
    const QString path = TestEnvironment::RealPagesDir() + "/unlv/8087_054.3B.tif";
    ASSERT_TRUE(QFile::exists(path)) << "missing fixture " << path.toStdString();
    Image image;
    ASSERT_TRUE(image.Load(path, ImageFormat::Tiff)) << image.GetLastError().toStdString();
    EXPECT_EQ(image.GetWidth(), 2560);
    EXPECT_EQ(image.GetHeight(), 3300);
    EXPECT_EQ(image.GetBpp(), 1);
    EXPECT_EQ(image.GetXDPI(), 300);
}

TEST(Image, RotationIsClockwiseForPositiveAngles)
{
    Image image = OneBit(10, 4);
    image.SetPixelIndex(0, 0, 0);  // top left
    ASSERT_TRUE(image.Rotate(90.0f));
    EXPECT_EQ(image.GetWidth(), 4);
    EXPECT_EQ(image.GetHeight(), 10);
    // A clockwise quarter turn takes a 10 by 4 image to 4 by 10 and moves the top-left pixel to
    // the top right. The count below shows no other pixel turned ink.
    EXPECT_EQ(image.GetPixelIndex(3, 0), 0);  // now top right
    int ink = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 4; ++x) ink += image.GetPixelIndex(x, y) == 0;
    EXPECT_EQ(ink, 1);
}

TEST(Image, RotationGrowsToTheBoundingBoxWithWhiteCorners)
{
    Image image;
    ASSERT_TRUE(image.Create(100, 50, 1));  // all black
    ASSERT_TRUE(image.Rotate(10.0f));
    // A 10 degree turn of 100 by 50: ceil(100 cos 10° + 50 sin 10°) = ceil(98.48 + 8.68) = 108.
    EXPECT_EQ(image.GetWidth(), int(std::ceil(100 * std::cos(0.1745329) + 50 * std::sin(0.1745329))));
    EXPECT_EQ(image.GetPixelIndex(0, 0), 1);  // uncovered corner: the lightest entry
    EXPECT_EQ(image.GetPixelIndex(image.GetWidth() / 2, image.GetHeight() / 2), 0);
}

TEST(Image, ThresholdCropResampleAndGrey)
{
    Image colour;
    ASSERT_TRUE(colour.Decode(WithQt(TestPage(), "png"), ImageFormat::Png));
    // The colour page decodes to 24 bits, and thresholding must reproduce the page's ink with no
    // pixel wrong.
    ASSERT_EQ(colour.GetBpp(), 24);
    ASSERT_TRUE(colour.ThresholdToOneBit());
    EXPECT_EQ(colour.GetBpp(), 1);
    EXPECT_EQ(Mismatches(colour, TestPage()), 0);
    // Padding of each row is white (entry 1).
    const std::uint8_t* row = colour.GetBits();
    EXPECT_EQ(row[colour.GetEffWidth() - 1], 0xFF);

    Image crop;
    // The arguments are left, top, right and bottom. The left is clipped to 0, so the crop is 30
    // wide and 20 - 8 = 12 high, and crop pixel (x, y) is page pixel (x, y + 8).
    ASSERT_TRUE(colour.Crop(-5, 8, 30, 20, crop));  // clipped on the left
    EXPECT_EQ(crop.GetWidth(), 30);
    EXPECT_EQ(crop.GetHeight(), 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 30; ++x) ASSERT_EQ(InkAt(crop, x, y), InkAt(colour, x, y + 8));
    // A rectangle wholly to the right of the 200-wide page fails.
    EXPECT_FALSE(colour.Crop(300, 0, 400, 10, crop));

    ASSERT_TRUE(crop.Resample(15, 6));
    EXPECT_EQ(crop.GetWidth(), 15);
    // Halving both ways maps crop pixel (7, 1) to (14, 2) before resampling, which is page pixel
    // (14, 10).
    EXPECT_EQ(InkAt(crop, 7, 1), InkAt(colour, 14, 10));
    ASSERT_TRUE(crop.GrayScale());
    EXPECT_EQ(crop.GetBpp(), 8);
    // Greyscale gives eight bits with palette entry i holding grey level i.
    EXPECT_EQ(crop.GetPaletteColor(200), (PaletteColor{200, 200, 200}));

    const QByteArray jpeg = crop.Encode(ImageFormat::Jpeg);
    Image back;
    ASSERT_TRUE(back.Decode(jpeg, ImageFormat::Jpeg));
    EXPECT_EQ(back.GetBpp(), 8);
    // An eight-bit grey image encodes as JPEG and decodes at the same depth, while encoding it as
    // PNG gives empty bytes.
    EXPECT_TRUE(crop.Encode(ImageFormat::Png).isEmpty());
}

// One-bit rows are cut whole bytes at a time: every start bit and a width that ends inside a
// byte, on one, or straddles two, checked pixel by pixel against the source.
TEST(Image, OneBitCropsKeepEveryPixelAtAnyBitOffset)
{
    // Ink follows (7x + 3y) % 5 < 2 plus every eleventh column, so 61 columns hold a pattern that
    // a shift by whole bytes would not hide.
    Image page = OneBit(61, 4);
    // A pattern without a period of 8, so a crop shifted by any bit count shows.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 61; ++x)
            if ((x * 7 + y * 3) % 5 < 2 || x % 11 == 0) page.SetPixelIndex(x, y, 0);
    // Left edges 0 to 8 cover every bit offset within a byte and the next whole byte. The widths
    // end inside a byte, on a byte boundary, just past one, and at the page's right edge.
    for (int left = 0; left < 9; ++left)
        for (const int width : {1, 7, 8, 9, 16, 23, 61 - left}) {
            Image crop;
            ASSERT_TRUE(page.Crop(left, 1, left + width, 3, crop)) << left << "+" << width;
            ASSERT_EQ(crop.GetWidth(), width);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < width; ++x)
                    ASSERT_EQ(crop.GetPixelIndex(x, y), page.GetPixelIndex(left + x, y + 1))
                        << left << "+" << width << " at " << x << "," << y;
            // The padding of a row stays white, as the readers of the bits expect.
            const int padding = crop.GetEffWidth() * 8 - width;
            const std::uint8_t last = crop.GetBits()[crop.GetEffWidth() - 1];
            // Only a last byte made wholly of padding is checked. When fewer than 8 padding bits
            // remain, that byte still carries pixels.
            if (padding >= 8) {
                EXPECT_EQ(last, 0xFF) << left << "+" << width;
            }
        }
}

TEST(Image, FlipTurnsRowsOver)
{
    Image image = OneBit(8, 3);
    image.SetPixelIndex(2, 0, 0);
    // A vertical flip of three rows moves row 0 to row 2 and keeps the column, so the ink leaves
    // row 0.
    ASSERT_TRUE(image.Flip());
    EXPECT_EQ(image.GetPixelIndex(2, 2), 0);
    EXPECT_EQ(image.GetPixelIndex(2, 0), 1);
}

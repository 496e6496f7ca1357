/*
 * Checks that CPageImage turns picture files of several formats into a one-bit bitmap at 300 DPI,
 * and checks what it reports on failure, rotation, cropping and saving. Each test writes fixture
 * bytes into its own temporary directory, loads them through Load, and compares the loaded bitmap
 * bit by bit with the QImage the fixture was made from. The helpers read the bitmap through
 * GetBits and GetBytesPerRow, treating a 0 bit as ink. Header fields, progress calls, padding bits
 * and error texts are checked alongside the pixels.
 */
#include "layout/image/PageImage.h"

#include "platform/Errors.h"
#include "platform/Progress.h"
#include "platform/PromptService.h"
#include "tests/common/TestEnvironment.h"
#include "tests/platform/ImageFixtures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

using namespace ImageFixtures;

namespace {

// Rows are stored one after another, and inside a byte the leftmost pixel is the most significant
// bit; for x = 10 the code reads byte 1 of the row and shifts right by 5.
bool Ink(const CPageImage& page, int x, int y)
{
    const std::uint8_t byte = page.GetBits()[std::size_t(y) * page.GetBytesPerRow() + std::size_t(x / 8)];
    return ((byte >> (7 - x % 8)) & 1) == 0;
}

// Only the expected picture's width is compared, so padding columns on the right never count as
// wrong; PaddingIsWhite checks those separately.
int Mismatches(const CPageImage& page, const QImage& expected)
{
    int wrong = 0;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) wrong += Ink(page, x, y) != IsInk(expected.pixel(x, y));
    return wrong;
}

// Every padding bit of every row is white.
bool PaddingIsWhite(const CPageImage& page, int realWidth)
{
    // Padding runs from the real width to the full bit width of a row; for a 200-pixel page with
    // 28 bytes per row that is columns 200 to 223.
    for (int y = 0; y < page.GetHeight(); ++y)
        for (int x = realWidth; x < page.GetBytesPerRow() * 8; ++x)
            if (Ink(page, x, y)) return false;
    return true;
}

// Sharpness of the row histogram of ink: largest when text lines are level.
double RowSharpness(const CPageImage& page)
{
    // Squaring each row's count rewards ink gathered into few rows: 600 ink pixels in one row add
    // 360000, while the same ink split 300 and 300 over two rows adds only 180000.
    double sum = 0;
    for (int y = 0; y < page.GetHeight(); ++y) {
        double count = 0;
        for (int x = 0; x < page.GetBytesPerRow() * 8; ++x) count += Ink(page, x, y);
        sum += count * count;
    }
    return sum;
}

// Keeps only the last range and text it was given and counts StepIt calls, so a test can compare
// what Load reported once Load returns.
class RecordingProgress : public IProgress {
public:
    void SetRange(int lower, int upper, int step) override { range = {lower, upper, step}; }
    void StepIt() override { ++steps; }
    void SetText(const QString& t) override { text = t; }
    std::vector<int> range;
    int steps = 0;
    QString text;
};

class PageImageTest : public ::testing::Test {
protected:
    // A failed open is recorded as a test failure, but the path is still returned so that Load
    // gets to report on the missing or empty file.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QString Path(const QString& name) const { return m_dir.filePath(name); }

    // The directory is removed together with the fixture, so every test starts with an empty
    // folder.
    QTemporaryDir m_dir;
};

}  // namespace

// The extension is whatever follows the last dot anywhere in the path, so a dot in a folder name
// yields "old/scan"; with no dot or a trailing dot it is empty.
TEST(GetFileExtension, TakesTheTextAfterTheLastDot)
{
    EXPECT_EQ(GetFileExtension("/a/scan.TIF"), "TIF");
    EXPECT_EQ(GetFileExtension("/a/scan.tiff"), "tiff");
    EXPECT_EQ(GetFileExtension("/a/b.c/page.x.png"), "png");
    EXPECT_EQ(GetFileExtension("/a/pages.old/scan"), "old/scan");
    EXPECT_EQ(GetFileExtension("scan"), "");
    EXPECT_EQ(GetFileExtension("scan."), "");
}

// The same JPEG bytes are stored under three names whose extensions are "jpeg", empty and
// "old/scan", and all three must give the same problem.
TEST_F(PageImageTest, UnknownExtensionsAreRefusedBeforeAnything)
{
    const QByteArray jpeg = WithQt(TestPage(), "jpeg");
    RecordingProgress progress;
    for (const QString& name :
         {QStringLiteral("page.jpeg"), QStringLiteral("page"), QStringLiteral("pages.old/scan")}) {
        // The folder must exist before Write can create "pages.old/scan" inside it.
        QDir(m_dir.path()).mkpath("pages.old");
        CPageImage page;
        EXPECT_EQ(page.Load(Write(name, jpeg), &progress).problem(),
                  (Problem{"Unknown extension.", PromptIcon::Exclamation}));
    }
    // No progress step at all shows that the refusal comes before any decoding starts.
    EXPECT_EQ(progress.steps, 0);
}

TEST_F(PageImageTest, EveryFormatLoadsToOneBitAt300Dpi)
{
    const QImage expected = TestPage();
    int n = 0;
    for (const Fixture& f : AllFormats(expected)) {
        SCOPED_TRACE(f.extension);
        const QString path = Write(QStringLiteral("page%1.%2").arg(n++).arg(f.extension), f.bytes);
        CPageImage page;
        const Status loaded = page.Load(path);
        ASSERT_TRUE(loaded.ok()) << loaded.text().toStdString();
        EXPECT_EQ(page.GetKitImage().GetBpp(), 1);
        EXPECT_EQ(page.GetKitImage().GetXDPI(), 300);
        EXPECT_EQ(page.GetKitImage().GetYDPI(), 300);
        EXPECT_EQ(page.GetHeight(), expected.height());
        // 200 pixels round up to 7 words of 32 bits, that is 28 bytes or 224 bits, and the
        // reported width and header width use this padded figure.
        EXPECT_EQ(page.GetBytesPerRow(), 28);  // 200 pixels padded to 7 words
        EXPECT_EQ(page.GetWidth(), 224);
        EXPECT_EQ(page.GetHeader().width, 224);
        EXPECT_EQ(page.GetHeader().length, expected.height());
        EXPECT_EQ(page.GetImageSize(), 28L * expected.height());
        // Lossy formats may differ in up to one pixel in a hundred, which is 240 pixels for the
        // 200 by 120 page; lossless ones must match exactly.
        EXPECT_LE(Mismatches(page, expected), f.lossy ? expected.width() * expected.height() / 100 : 0);
        EXPECT_TRUE(PaddingIsWhite(page, expected.width()));
    }
    // Capital letters select the format as well.
    CPageImage page;
    EXPECT_TRUE(page.Load(Write("CAPS.TIF", WithQt(expected, "tiff"))).ok());
}

TEST_F(PageImageTest, ReportsEveryProgressStep)
{
    RecordingProgress progress;
    CPageImage page;
    ASSERT_TRUE(page.Load(Write("p.png", WithQt(TestPage(), "png")), &progress).ok());
    // Loading reports a range of 0 to 7 in steps of 1 and then calls StepIt exactly seven times.
    EXPECT_EQ(progress.range, (std::vector<int>{0, 7, 1}));
    EXPECT_EQ(progress.steps, 7);
    EXPECT_EQ(progress.text, "Image loading...");
}

TEST_F(PageImageTest, DamagedFilesGiveTheLoadFailureMessage)
{
    int n = 0;
    for (const Fixture& f : AllFormats()) {
        SCOPED_TRACE(f.extension);
        QByteArray corrupt = f.bytes;
        // The first four bytes are kept, and each byte from index 4 up to 39 is replaced by 0xA5
        // XOR its index.
        for (qsizetype i = 4; i < std::min<qsizetype>(corrupt.size(), 40); ++i) corrupt[i] = char(0xA5 ^ i);
        // Each format is tried twice: cut to its first half, and with its early bytes scrambled.
        for (const QByteArray& bad : {f.bytes.left(f.bytes.size() / 2), corrupt}) {
            const QString path = Write(QStringLiteral("bad%1.%2").arg(n++).arg(f.extension), bad);
            CPageImage page;
            const Status loaded = page.Load(path);
            ASSERT_FALSE(loaded.ok());
            // The message is the prefix, the path and two spaces, and the next line requires some
            // detail text after them.
            EXPECT_TRUE(loaded.text().startsWith("Error loading : " + path + "  ")) << loaded.text().toStdString();
            EXPECT_GT(loaded.text().size(), ("Error loading : " + path + "  ").size());
            // A failed load leaves the page with no bitmap.
            EXPECT_EQ(page.GetBits(), nullptr);
        }
    }
}

TEST_F(PageImageTest, WmfAndMissingFilesAreRefused)
{
    CPageImage page;
    // A file named with the wmf extension and a path that was never written both fail with the
    // same message prefix.
    const Status wmf = page.Load(Write("drawing.wmf", QByteArray("\xd7\xcd\xc6\x9a\0\0\0\0", 8)));
    const Status missing = page.Load(Path("missing.tif"));
    ASSERT_FALSE(wmf.ok());
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(wmf.text().startsWith("Error loading : " + Path("drawing.wmf") + "  "));
    EXPECT_TRUE(missing.text().startsWith("Error loading : " + Path("missing.tif") + "  "));
}

TEST_F(PageImageTest, TooLargeForTheHeaderIsRefused)
{
    // 32740 pixels fit the picture but not the 16-bit width once padded to 32768.
    for (int width : {40000, 32740}) {
        // PCX keeps width minus one in bytes 8 and 9 and the bytes per line, rounded up to an even
        // count, in bytes 66 and 67, both low byte first. The code patches these fields and
        // appends enough 0xFF bytes for the two rows of data.
        QByteArray pcx = Pcx(TestPage(16, 2));
        pcx[8] = char((width - 1) & 0xFF);
        pcx[9] = char((width - 1) >> 8);
        pcx[66] = char(((width + 15) / 16 * 2) & 0xFF);
        pcx[67] = char(((width + 15) / 16 * 2) >> 8);
        pcx.append(QByteArray(2 * (width + 15) / 16 * 2, char(0xFF)));
        CPageImage page;
        const Status loaded = page.Load(Write(QStringLiteral("wide%1.pcx").arg(width), pcx));
        ASSERT_FALSE(loaded.ok());
        EXPECT_TRUE(loaded.text().startsWith("Error loading : ")) << loaded.text().toStdString();
    }
}

TEST_F(PageImageTest, HeaderKeepsTheFileResolutionWhileTheImageIsTagged300)
{
    // A zero DPI marks the GIF case, where the header falls back to 300. The ratio column is what
    // GetResolutionRatio must return: 1.0 for equal resolutions, 2.0 for 600 by 300 and 0.0 for
    // 300 by 600.
    const struct {
        int xDpi, yDpi;
        unsigned headerX, headerY;
        double ratio;
    } cases[] = {
        {200, 200, 200, 200, 1.0},
        {600, 300, 600, 300, 2.0},
        {300, 600, 300, 600, 0.0},
        {0, 0, 300, 300, 1.0},
    };
    for (const auto& c : cases) {
        QImage image = TestPage();
        // DPI becomes dots per metre rounded to the nearest whole number; 200 DPI gives 7874.
        image.setDotsPerMeterX(int(c.xDpi / 0.0254 + 0.5));
        image.setDotsPerMeterY(int(c.yDpi / 0.0254 + 0.5));
        const QByteArray bytes = c.xDpi ? WithQt(image, "tiff") : Gif(image);  // GIF has no resolution
        CPageImage page;
        ASSERT_TRUE(page.Load(Write(c.xDpi ? "r.tif" : "r.gif", bytes)).ok());
        EXPECT_EQ(page.GetHeader().xResolution[0], c.headerX);
        EXPECT_EQ(page.GetHeader().yResolution[0], c.headerY);
        EXPECT_EQ(page.GetHeader().xResolution[1], 1u);
        EXPECT_EQ(page.GetResolution(), int(c.headerX));
        EXPECT_EQ(page.GetResolutionRatio(), c.ratio);
        // Whatever the header holds, the saved TIFF is tagged 300 by 300.
        ASSERT_TRUE(page.SaveTiff(Path("saved.tif")).ok());
        Image saved;
        ASSERT_TRUE(saved.Load(Path("saved.tif"), ImageFormat::Tiff));
        EXPECT_EQ(saved.GetXDPI(), 300);
        EXPECT_EQ(saved.GetYDPI(), 300);
    }
}

TEST_F(PageImageTest, InkReadsZeroWhicheverWayTheFileStoresIt)
{
    // A one-bit picture whose palette has black as entry 1 (TIFF min-is-white) and one
    // with black as entry 0 load to the same bitmap.
    const QImage expected = TestPage();
    // In this picture index 1 is black, so ink pixels get index 1 here and index 0 in the other
    // picture.
    Image minIsWhite;
    ASSERT_TRUE(minIsWhite.Create(expected.width(), expected.height(), 1));
    minIsWhite.SetPaletteColor(0, {255, 255, 255});
    minIsWhite.SetPaletteColor(1, {0, 0, 0});
    Image minIsBlack;
    ASSERT_TRUE(minIsBlack.Create(expected.width(), expected.height(), 1));
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) {
            minIsWhite.SetPixelIndex(x, y, IsInk(expected.pixel(x, y)) ? 1 : 0);
            minIsBlack.SetPixelIndex(x, y, IsInk(expected.pixel(x, y)) ? 0 : 1);
        }
    for (Image* image : {&minIsWhite, &minIsBlack}) {
        const QString path = Path("sense.tif");
        ASSERT_TRUE(image->Save(path, ImageFormat::Tiff));
        CPageImage page;
        ASSERT_TRUE(page.Load(path).ok());
        EXPECT_EQ(Mismatches(page, expected), 0);
        EXPECT_TRUE(PaddingIsWhite(page, expected.width()));
        // After loading, index 0 is black and index 1 is white in either case, which matches Ink
        // treating 0 as ink.
        EXPECT_EQ(page.GetKitImage().GetPaletteColor(0), (PaletteColor{0, 0, 0}));
        EXPECT_EQ(page.GetKitImage().GetPaletteColor(1), (PaletteColor{255, 255, 255}));
    }
}

TEST_F(PageImageTest, RealGroupFourPageRoundTripsBitForBit)
{
    // The real page must be present; the test fails rather than skipping it.
    const QString source = TestEnvironment::RealPagesDir() + "/unlv/8087_054.3B.tif";
    ASSERT_TRUE(QFile::exists(source)) << "missing fixture " << source.toStdString();
    CPageImage page;
    ASSERT_TRUE(page.Load(source).ok());
    EXPECT_EQ(page.GetWidth(), 2560);
    EXPECT_EQ(page.GetHeight(), 3300);
    EXPECT_EQ(page.GetBytesPerRow(), 320);
    ASSERT_TRUE(page.SaveTiff(Path("copy.tif")).ok());
    CPageImage copy;
    ASSERT_TRUE(copy.Load(Path("copy.tif")).ok());
    ASSERT_EQ(copy.GetImageSize(), page.GetImageSize());
    // The sizes were asserted equal just above, so comparing GetImageSize bytes covers both
    // bitmaps completely.
    EXPECT_EQ(std::memcmp(copy.GetBits(), page.GetBits(), std::size_t(page.GetImageSize())), 0);

    // The archive holds the same TIFF bytes; loading from it reads the file behind it.
    QByteArray stored;
    QBuffer archive(&stored);
    archive.open(QIODevice::WriteOnly);
    // The buffer receives TIFF bytes, and Decode checks them independently of CPageImage.
    page.StoreToArchive(archive);
    Image fromArchive;
    ASSERT_TRUE(fromArchive.Decode(stored, ImageFormat::Tiff));
    EXPECT_EQ(fromArchive.GetWidth(), 2560);
    QFile file(Path("copy.tif"));
    CPageImage viaArchive;
    EXPECT_TRUE(viaArchive.LoadFromArchive(file).ok());
    EXPECT_EQ(viaArchive.GetHeight(), 3300);
}

TEST_F(PageImageTest, WidthShownIsAMultipleOf32)
{
    // fill(1) with index 1 set to white makes the whole page white. 2481 pixels round up to 78
    // words, that is 2496 bits.
    QImage wide(2481, 20, QImage::Format_Mono);
    wide.fill(1);
    wide.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    CPageImage page;
    ASSERT_TRUE(page.Load(Write("wide.png", WithQt(wide, "png"))).ok());
    EXPECT_EQ(page.GetWidth(), 2496);
    EXPECT_EQ(page.GetHeader().width, 2496);
    EXPECT_TRUE(PaddingIsWhite(page, 2481));
}

TEST_F(PageImageTest, ColourJpegKeepsItsDepthInTheHeader)
{
    CPageImage page;
    ASSERT_TRUE(page.Load(Write("colour.jpg", WithQt(TestPage(), "jpeg"))).ok());
    // The header keeps the file's 24 bits per pixel even though the bitmap held is one bit deep.
    EXPECT_EQ(page.GetHeader().bitsPerPixel, 24);
    EXPECT_EQ(page.GetKitImage().GetBpp(), 1);
}

TEST_F(PageImageTest, FailedSaveLeavesThePageTopFirst)
{
    const QImage expected = TestPage();
    CPageImage page;
    ASSERT_TRUE(page.Load(Write("p.png", WithQt(expected, "png"))).ok());
    const QString bad = Path("no/such/folder/out.tif");
    // The path follows "Failed to save image." with no space between them.
    EXPECT_EQ(page.SaveTiff(bad).text(), "Failed to save image." + bad);
    // Zero mismatches means the bitmap reads top row first again after the failed save.
    EXPECT_EQ(Mismatches(page, expected), 0);
}

TEST_F(PageImageTest, ArchiveStoringThrowsWhenTheWriteFails)
{
    CPageImage page;
    ASSERT_TRUE(page.Load(Write("p.png", WithQt(TestPage(), "png"))).ok());
    QByteArray bytes;
    QBuffer readOnly(&bytes);
    readOnly.open(QIODevice::ReadOnly);
    // A write to a read-only buffer fails, and StoreToArchive must throw FileError rather than
    // return.
    EXPECT_THROW(page.StoreToArchive(readOnly), FileError);
    // The page is back in its top-first orientation afterwards.
    EXPECT_EQ(Mismatches(page, TestPage()), 0);
}

TEST_F(PageImageTest, RotationByZeroChangesNothing)
{
    CPageImage page;
    ASSERT_TRUE(page.Load(Write("p.png", WithQt(TestPage(), "png"))).ok());
    const QByteArray before(reinterpret_cast<const char*>(page.GetBits()), page.GetImageSize());
    // Rotate returns 1, and an angle of zero leaves every byte as it was.
    EXPECT_EQ(page.Rotate(0.0), 1);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(page.GetBits()), page.GetImageSize()), before);
}

// Text lines that descend to the right have a positive skew; rotating by that skew
// (converted to radians the way the Rotate command does) levels them.
TEST_F(PageImageTest, RotatingByThePositiveSkewLevelsDescendingLines)
{
    const double skewDegrees = 3.0;
    QImage sheared(800, 500, QImage::Format_RGB32);
    sheared.fill(Qt::white);
    {
        QPainter painter(&sheared);
        painter.translate(400, 250);
        painter.rotate(skewDegrees);  // clockwise on screen: lines descend to the right
        painter.translate(-400, -250);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        for (int y = 80; y < 420; y += 30) painter.drawRect(100, y, 600, 10);
    }
    const QString path = Write("sheared.png", WithQt(sheared, "png"));
    CPageImage page, wrongWay;
    ASSERT_TRUE(page.Load(path).ok());
    ASSERT_TRUE(wrongWay.Load(path).ok());
    const double before = RowSharpness(page);
    // 1.5708 / 90 is roughly pi / 180, so 3 degrees becomes about 0.0524 radians.
    const double radians = skewDegrees * 1.5708 / 90;
    ASSERT_EQ(page.Rotate(radians), 1);
    ASSERT_EQ(wrongWay.Rotate(-radians), 1);
    // Levelled lines must score more than three times the tilted page and more than three times
    // the page rotated the opposite way.
    EXPECT_GT(RowSharpness(page), 3 * before);
    EXPECT_GT(RowSharpness(page), 3 * RowSharpness(wrongWay));

    // The header follows the rotated size, and the new corners are white.
    EXPECT_EQ(page.GetHeader().length, page.GetHeight());
    EXPECT_EQ(page.GetHeader().width, page.GetBytesPerRow() * 8);
    // Rotating enlarges the bounding box, so the page grows past its original 500 rows, and corner
    // 0,0 falls outside the old page.
    EXPECT_GT(page.GetHeight(), 500);
    EXPECT_FALSE(Ink(page, 0, 0));
    EXPECT_TRUE(PaddingIsWhite(page, page.GetKitImage().GetWidth()));
}

TEST_F(PageImageTest, CropsAreClampedToThePage)
{
    const QImage expected = TestPage();  // 200 x 120, header width 224
    CPageImage page;
    ASSERT_TRUE(page.Load(Write("p.png", WithQt(expected, "png"))).ok());

    // The rectangle is given as left, top, right, bottom, so 10, 20, 60, 50 gives a 50 by 30 crop;
    // a crop's header length stays 0.
    std::unique_ptr<CPageImage> inside = page.Crop(Rect(10, 20, 60, 50));
    ASSERT_TRUE(inside->GetKitImage().IsValid());
    EXPECT_EQ(inside->GetKitImage().GetWidth(), 50);
    EXPECT_EQ(inside->GetHeight(), 30);
    EXPECT_EQ(inside->GetKitImage().GetXDPI(), 300);
    EXPECT_EQ(inside->GetHeader().length, 0);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 50; ++x) ASSERT_EQ(Ink(*inside, x, y), IsInk(expected.pixel(x + 10, y + 20)));

    // Bottom at or below the length becomes length - 1; right past the page, the page's
    // last column; negative edges 0.
    std::unique_ptr<CPageImage> clamped = page.Crop(Rect(-7, -3, 5000, 5000));
    ASSERT_TRUE(clamped->GetKitImage().IsValid());
    EXPECT_EQ(clamped->GetKitImage().GetWidth(), 200);
    EXPECT_EQ(clamped->GetHeight(), 119);
    EXPECT_TRUE(Ink(*clamped, 0, 0));

    // A crop wholly right of the page still returns an object, but its image is not valid.
    std::unique_ptr<CPageImage> outside = page.Crop(Rect(300, 10, 400, 20));
    ASSERT_NE(outside, nullptr);
    EXPECT_FALSE(outside->GetKitImage().IsValid());
}

TEST_F(PageImageTest, BlockImagesAreSavedAsClampedTiffCrops)
{
    const QImage expected = TestPage();
    CPageImage page;
    ASSERT_TRUE(page.Load(Write("p.png", WithQt(expected, "png"))).ok());

    // Right minus left gives 80; the bottom of 500 clamps to 119, so the height is 119 minus 5,
    // that is 114.
    page.SaveBlockImage(Rect(10, 5, 90, 500), Path("block.tif"));
    Image block;
    ASSERT_TRUE(block.Load(Path("block.tif"), ImageFormat::Tiff));
    EXPECT_EQ(block.GetWidth(), 80);
    EXPECT_EQ(block.GetHeight(), 114);
    EXPECT_EQ(block.GetXDPI(), 300);
    for (int y = 0; y < 114; ++y)
        for (int x = 0; x < 80; ++x) {
            const PaletteColor c = block.GetPaletteColor(block.GetPixelIndex(x, y));
            // A palette red below 128 counts as ink.
            ASSERT_EQ(c.red < 128, IsInk(expected.pixel(x + 10, y + 5))) << x << "," << y;
        }
}

TEST_F(PageImageTest, SqueezedBlockGetsAWhiteFramedCropEightPixelsLarger)
{
    QImage black(100, 60, QImage::Format_RGB32);
    black.fill(Qt::black);
    CPageImage page;
    ASSERT_TRUE(page.Load(Write("black.png", WithQt(black, "png"))).ok());

    // A block whose clamped height is 0: crop 8 pixels taller and wider, white frame.
    page.SaveBlockImage(Rect(20, 30, 50, 30), Path("thin.tif"));
    Image thin;
    ASSERT_TRUE(thin.Load(Path("thin.tif"), ImageFormat::Tiff));
    ASSERT_EQ(thin.GetWidth(), 38);
    ASSERT_EQ(thin.GetHeight(), 8);
    const auto white = [&](int x, int y) { return thin.GetPaletteColor(thin.GetPixelIndex(x, y)).red > 128; };
    for (int x = 0; x < 38; ++x)
        for (int y : {0, 1, 6, 7}) EXPECT_TRUE(white(x, y)) << x << "," << y;
    for (int y = 0; y < 8; ++y)
        for (int x : {0, 1, 36, 37}) EXPECT_TRUE(white(x, y)) << x << "," << y;
    EXPECT_FALSE(white(10, 4));

    // At the page's edge the enlarged rectangle is cut, and the frame only drawn inside.
    page.SaveBlockImage(Rect(0, 0, 10, 0), Path("corner.tif"));
    Image corner;
    ASSERT_TRUE(corner.Load(Path("corner.tif"), ImageFormat::Tiff));
    EXPECT_EQ(corner.GetWidth(), 14);
    EXPECT_EQ(corner.GetHeight(), 4);
}

TEST_F(PageImageTest, JpegPicturesAreGreyScaledAt72Dpi)
{
    CPageImage page;
    ASSERT_TRUE(page.Load(Write("p.png", WithQt(TestPage(), "png"))).ok());
    // A 100 by 60 region divided by a scale of 2.0 gives 50 by 30, saved as 8-bit grey JPEG bytes
    // at 72 DPI.
    Write("pic.jpg", page.JpegCrop(Rect(10, 10, 110, 70), 2.0));
    Image picture;
    ASSERT_TRUE(picture.Load(Path("pic.jpg"), ImageFormat::Jpeg));
    EXPECT_EQ(picture.GetWidth(), 50);
    EXPECT_EQ(picture.GetHeight(), 30);
    EXPECT_EQ(picture.GetBpp(), 8);
    EXPECT_EQ(picture.GetXDPI(), 72);

    // Nothing is made for a scale that shrinks the picture to nothing or is not positive.
    EXPECT_TRUE(page.JpegCrop(Rect(10, 10, 110, 70), 1000.0).isEmpty());
    EXPECT_TRUE(page.JpegCrop(Rect(10, 10, 110, 70), 0.0).isEmpty());
}

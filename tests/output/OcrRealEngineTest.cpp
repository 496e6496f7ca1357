// The engine library over Tesseract, loaded as the program loads it: the labelled areas of a
// real page (its ground-truth zones as frame2 areas) read into their blocks.
#include "tests/common/StoredNames.h"
#include "tests/output/OcrFixtures.h"

#include "output/OcrDriver.h"
#include "output/OcrEngineLoader.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cstdlib>

namespace {

class OcrRealEngine : public TestEnvironment::FreshInstall {
protected:
    void SetUp() override
    {
        FreshInstall::SetUp();
        SetEngineLibraryPath(QStringLiteral(VELTRA_OCR_ENGINE));
    }
    void TearDown() override
    {
        SetEngineLibraryPath({});
        FreshInstall::TearDown();
    }
};

// Letters and digits only, lower case: what any reasonable reading of the words keeps.
QString Letters(const QString& text)
{
    QString out;
    for (QChar c : text)
        if (c.isLetterOrNumber()) out.append(c.toLower());
    return out;
}

TEST_F(OcrRealEngine, ReadsTheLabelledAreasOfARealPage)
{
    CPageImage page;
    ASSERT_TRUE(page.Load(TestEnvironment::RealPagesDir() + QStringLiteral("/unlv/8087_054.3B.tif")).ok());
    CLayout layout;
    // Zones of the page in layout units (image pixels / 4): the spaced "d a t e l i n e" head
    // (small: read as one block), a text column, and a caption whose label is not enabled.
    CBlock* head = ocrtest::AddFrame2(layout, Rect(1101 / 4, 379 / 4, (1101 + 346) / 4, (379 + 60) / 4),
                                      {QStringLiteral("title")});
    CBlock* column =
        ocrtest::AddFrame2(layout, Rect(262 / 4, 574 / 4, (262 + 999) / 4, (574 + 453) / 4), {QStringLiteral("body")});
    CBlock* caption = ocrtest::AddFrame2(layout, Rect(1053 / 4, 2290 / 4, (1053 + 447) / 4, (2290 + 348) / 4),
                                         {QStringLiteral("caption")});
    COcrDriver driver;
    ASSERT_EQ(driver.IsEngineLoaded(), 1);
    driver.AddLabel(StoredName("title"));
    driver.AddLabel(StoredName("body"));
    EXPECT_EQ(driver.RecognizeLayout(&layout, &page), 1);
    EXPECT_TRUE(driver.TakeProblems().empty());

    EXPECT_TRUE(Letters(head->GetText()).contains(QStringLiteral("dateline"))) << head->GetText().toStdString();
    const QString text = column->GetText();
    for (const char* word : {"greaterserbia", "dubrovnik", "dalmatiancoast", "adriaticsea"})
        EXPECT_TRUE(Letters(text).contains(QLatin1String(word))) << word << "\n" << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n")));
    EXPECT_FALSE(text.contains(QLatin1Char('\f')));
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[^\r]\n"))));
    EXPECT_TRUE(caption->GetText().isEmpty());
}

// A column whose first line starts beside a drop capital three lines high ("SHE MOPED. She
// sighed. She" / "wandered around the house" / ...): the opening line is read first.
TEST_F(OcrRealEngine, ReadsTheLineBesideADropCapitalFirst)
{
    CPageImage page;
    ASSERT_TRUE(page.Load(TestEnvironment::RealPagesDir() + QStringLiteral("/unlv/8071_093.3B.tif")).ok());
    CLayout layout;
    CBlock* column = ocrtest::AddFrame2(layout, Rect(144 / 4, 121 / 4, (144 + 672 + 3) / 4, (121 + 654 + 3) / 4));
    COcrDriver driver;
    ASSERT_EQ(driver.IsEngineLoaded(), 1);
    driver.RecognizeBlock(column, &page, nullptr);
    EXPECT_TRUE(driver.TakeProblems().empty());
    const QString letters = Letters(column->GetText());
    const qsizetype opening = letters.indexOf(QStringLiteral("shesighedshe"));
    const qsizetype second = letters.indexOf(QStringLiteral("wanderedaroundthehouse"));
    ASSERT_GE(opening, 0) << column->GetText().toStdString();
    ASSERT_GE(second, 0) << column->GetText().toStdString();
    EXPECT_LT(opening, second) << column->GetText().toStdString();
    EXPECT_LT(opening, 12) << column->GetText().toStdString();
}

// Threads of this process.
int Threads()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

TEST_F(OcrRealEngine, ReadsOnTheCallingThread)
{
    // Tesseract's parallel regions stay inactive unless a thread limit is set from outside.
    unsetenv("OMP_THREAD_LIMIT");
    CPageImage page;
    ASSERT_TRUE(page.Load(TestEnvironment::RealPagesDir() + QStringLiteral("/unlv/8087_054.3B.tif")).ok());
    CLayout layout;
    CBlock* column = ocrtest::AddFrame2(layout, Rect(262 / 4, 574 / 4, (262 + 999) / 4, (574 + 453) / 4));
    COcrDriver driver;
    ASSERT_EQ(driver.IsEngineLoaded(), 1);
    ocrtest::RecordingProgress progress;
    progress.SetRange(0, COcrDriver::kStepsPerBlock, 1);
    const int threads = Threads();
    driver.RecognizeBlock(column, &page, &progress);
    EXPECT_EQ(Threads(), threads);
    EXPECT_TRUE(Letters(column->GetText()).contains(QStringLiteral("dubrovnik"))) << column->GetText().toStdString();
    EXPECT_TRUE(driver.TakeProblems().empty());
}

// Cancel pressed once the engine reads a column: Tesseract's monitor stops it after a word,
// and the column keeps its text, untold.
TEST_F(OcrRealEngine, CancelStopsTheReadingWithinTheArea)
{
    CPageImage page;
    ASSERT_TRUE(page.Load(TestEnvironment::RealPagesDir() + QStringLiteral("/unlv/8087_054.3B.tif")).ok());
    CLayout layout;
    CBlock* column = ocrtest::AddFrame2(layout, Rect(262 / 4, 574 / 4, (262 + 999) / 4, (574 + 453) / 4));
    column->SetText(QStringLiteral("kept"));
    COcrDriver driver;
    ASSERT_EQ(driver.IsEngineLoaded(), 1);
    struct PressedWhileReading : ocrtest::RecordingProgress {
        bool CancelRequested() const override
        {
            asked = asked || texts.contains(QStringLiteral("OCR: Reading..."));
            return asked;
        }
        mutable bool asked = false;
    } progress;
    progress.SetRange(0, COcrDriver::kStepsPerBlock, 1);
    driver.RecognizeBlock(column, &page, &progress);
    EXPECT_TRUE(progress.asked);
    EXPECT_EQ(column->GetText(), QStringLiteral("kept"));
    EXPECT_TRUE(driver.TakeProblems().empty());
}

TEST_F(OcrRealEngine, UnreadableImageIsTheEnginesError)
{
    COcrDriver driver;
    ASSERT_EQ(driver.IsEngineLoaded(), 1);
    auto page = ocrtest::WhitePage(driveRoot(), 64, 64);
    CLayout layout;
    // Nothing of the area lies on the page: no image file is written for the engine.
    CBlock* block = ocrtest::AddFrame2(layout, Rect(400, 400, 500, 500));
    block->SetText(QStringLiteral("kept"));
    driver.RecognizeBlock(block, page.get(), nullptr);
    EXPECT_EQ(block->GetText(), QStringLiteral("kept"));
    const Problems problems = driver.TakeProblems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_TRUE(problems[0].text.startsWith(QStringLiteral("Cannot read the image file")))
        << problems[0].text.toStdString();
    EXPECT_EQ(problems[0].icon, PromptIcon::Information);
}

}  // namespace

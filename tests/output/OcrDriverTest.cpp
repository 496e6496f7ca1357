// The OCR engine's loader and the OCR driver against the fake engine library: sharing and
// unloading the one engine, the engine calls the driver makes for small and large areas, the
// rectangles it cuts, the label filter, the progress steps and what each failure leaves.
#include "tests/common/StoredNames.h"
#include "tests/output/OcrFixtures.h"

#include "output/OcrDriver.h"
#include "output/OcrEngineLoader.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <climits>

namespace {

using ocrtest::AddFrame2;
using ocrtest::FakeEngineFixture;
using ocrtest::RecordingProgress;
using ocrtest::WhitePage;

// The driver's own progress goes when its page or block is read; a copy of what it saw stays.
COcrDriver::ProgressFactory KeepingWhatItSaw(std::unique_ptr<RecordingProgress>& seen)
{
    // Captures seen by reference, so the caller's pointer must outlive every progress made; each
    // progress the driver destroys copies itself into seen, so after several the last one
    // destroyed is what remains.
    return [&seen]() -> std::unique_ptr<IProgress> {
        struct Copying : RecordingProgress {
            std::unique_ptr<RecordingProgress>* out = nullptr;
            ~Copying() override { *out = std::make_unique<RecordingProgress>(*this); }
        };
        auto made = std::make_unique<Copying>();
        made->out = &seen;
        return made;
    };
}

// Matches whole recorded strings, so a call recorded with its arguments, such as "Recognize
// params=set", is counted only under that exact text.
int Count(const std::vector<std::string>& calls, const std::string& call)
{
    return int(std::count(calls.begin(), calls.end(), call));
}

class OcrEngineLoader : public FakeEngineFixture {};

TEST_F(OcrEngineLoader, DriversShareOneEngineThatGoesWithTheLast)
{
    // Unloading with no engine loaded answers 1, so the test starts from nothing.
    EXPECT_EQ(UnloadEngine(), 1) << "nothing loaded";
    auto first = std::make_unique<COcrDriver>();
    auto second = std::make_unique<COcrDriver>();
    EXPECT_TRUE(first->IsEngineLoaded());
    EXPECT_TRUE(second->IsEngineLoaded());
    // Two drivers but one GetEngineObject call: the second driver takes the engine the first
    // loaded, and only the user count rises, to 2.
    EXPECT_EQ(Count(fake().calls, "GetEngineObject"), 1);
    EXPECT_EQ(GetEngineUserCount(), 2);

    // Dropping one of two users leaves the library and the engine object in place, with no
    // DeinitializeEngine call.
    first.reset();
    EXPECT_TRUE(IsEngineLibraryLoaded());
    EXPECT_NE(GetOcrEngine(), nullptr);
    EXPECT_EQ(Count(fake().calls, "DeinitializeEngine"), 0);

    // The last user's release shuts the engine down as its final call and unloads the library,
    // leaving no fake objects alive.
    second.reset();
    EXPECT_FALSE(IsEngineLibraryLoaded());
    EXPECT_EQ(GetOcrEngine(), nullptr);
    EXPECT_EQ(fake().calls.back(), "DeinitializeEngine");
    EXPECT_EQ(fake().liveObjects, 0);
}

TEST_F(OcrEngineLoader, FailedLoadsLeaveNothingLoaded)
{
    const QString missing = TestEnvironment::FreshInstall::driveRoot() + QStringLiteral("/Bin/libocrengine.so");
    // A slash followed by PATH_MAX letters is one character longer than the platform's path limit.
    const QString tooLong = QStringLiteral("/") + QString(PATH_MAX, QLatin1Char('a'));
    struct Case {
        const char* name;
        QString path;
        int getEngineResult;
    };
    for (const Case& c : {Case{"no library", missing, 0}, Case{"path too long", tooLong, 0},
                          Case{"no GetEngineObject", QStringLiteral(VELTRA_FAKE_OCR_ENGINE_NO_ENTRY), 0},
                          Case{"GetEngineObject fails", QStringLiteral(VELTRA_FAKE_OCR_ENGINE), 7}}) {
        SCOPED_TRACE(c.name);
        // Reset clears the recorded calls each round, so the check after the loop sees only the
        // last case's calls.
        fake().Reset();
        // Zero lets the fake hand out its engine; 7 makes GetEngineObject report failure after it
        // was called.
        fake().getEngineResult = c.getEngineResult;
        SetEngineLibraryPath(c.path);
        EXPECT_EQ(LoadEngine(), 0);
        EXPECT_FALSE(IsEngineLibraryLoaded());
        EXPECT_EQ(GetOcrEngine(), nullptr);
        EXPECT_EQ(GetEngineUserCount(), 0);
    }
    // The fake that answered 7 was asked, then shut down again.
    EXPECT_EQ(fake().calls, (std::vector<std::string>{"GetEngineObject", "DeinitializeEngine"}));
}

TEST_F(OcrEngineLoader, EngineThatRefusesToShutDownStaysLoadedWithoutItsObject)
{
    auto driver = std::make_unique<COcrDriver>();
    // A nonzero result makes DeinitializeEngine refuse; ReleaseEngine then answers 0 and keeps an
    // Information problem, yet the engine object is still dropped and the library kept.
    fake().deinitializeResult = 1;
    EXPECT_EQ(driver->ReleaseEngine(), 0);
    EXPECT_EQ(driver->TakeProblems(),
              (Problems{{QStringLiteral("Error while unloading Veltra OCR Engine"), PromptIcon::Information}}));
    EXPECT_TRUE(IsEngineLibraryLoaded());
    EXPECT_EQ(GetOcrEngine(), nullptr);
    EXPECT_EQ(fake().liveObjects, 0);
    // A later load takes a fresh engine object from the library still there.
    EXPECT_EQ(LoadEngine(), 1);
    EXPECT_NE(GetOcrEngine(), nullptr);
}

TEST_F(OcrEngineLoader, DriverWithoutEngineSaysSoAndReadsNothing)
{
    // Points the loader at a file that does not exist, so the driver's constructor fails to load
    // and records one problem.
    SetEngineLibraryPath(driveRoot() + QStringLiteral("/nowhere.so"));
    COcrDriver driver;
    EXPECT_EQ(driver.TakeProblems(),
              (Problems{{QStringLiteral("Error while loading Veltra OCR Engine"), PromptIcon::Information}}));
    EXPECT_EQ(driver.IsEngineLoaded(), 0);
    EXPECT_TRUE(driver.GetLanguages().isEmpty());
    EXPECT_TRUE(driver.GetImageFile().isEmpty());

    CLayout layout;
    CBlock* block = AddFrame2(layout, Rect(10, 10, 100, 40));
    block->SetText(QStringLiteral("kept"));
    auto page = WhitePage(driveRoot());
    // Without an engine neither the page nor the block is read, and the block keeps its text; the
    // load problem was taken above, so any problem found below would be new.
    EXPECT_EQ(driver.RecognizeLayout(&layout, page.get()), 0);
    driver.RecognizeBlock(block, page.get(), nullptr);
    EXPECT_EQ(block->GetText(), QStringLiteral("kept"));
    EXPECT_TRUE(driver.TakeProblems().empty());
}

class OcrDriverTest : public FakeEngineFixture {
protected:
    // The base fixture loads the fake and points the loader at it before the driver is made; the
    // calls of that load are cleared so each test sees only the calls of its own readings.
    void SetUp() override
    {
        FakeEngineFixture::SetUp();
        m_driver = std::make_unique<COcrDriver>();
        ASSERT_TRUE(m_driver->IsEngineLoaded());
        m_page = WhitePage(driveRoot(), 1600, 1200);
        fake().calls.clear();
    }
    // The driver goes first so it releases its engine while the fixture still holds the fake
    // library open.
    void TearDown() override
    {
        m_driver.reset();
        FakeEngineFixture::TearDown();
    }
    std::unique_ptr<COcrDriver> m_driver;
    std::unique_ptr<CPageImage> m_page;
};

TEST_F(OcrDriverTest, LargeAreaIsReadWholeWithTheLanguagesAndExportedAsText)
{
    // 40 by 60 layout units: 168 by 242 image pixels once widened, inside the page.
    EXPECT_EQ(COcrDriver::RecognitionRect(Rect(50, 30, 90, 90)), Rect(196, 119, 364, 361));
    CLayout layout;
    CBlock* block = AddFrame2(layout, Rect(50, 30, 150, 90));
    m_driver->RecognizeBlock(block, m_page.get(), nullptr);
    // The frame is 100 by 60 layout units: 100 x 4 + 8 = 408 wide and 60 x 4 + 2 = 242 high, above
    // both small-area limits, so the engine reads it whole.
    EXPECT_EQ(fake().imageWidth, 408);
    EXPECT_EQ(fake().imageHeight, 242);
    // A whole-area reading loads the cut image, creates a layout, recognizes with parameters
    // carrying the four languages, then exports the result as text, with page breaks off, into the
    // driver's text file.
    EXPECT_EQ(fake().calls,
              (std::vector<std::string>{"LoadImageFile ocr_tmp.TIF 0", "GetWidth", "GetHeight", "CreateLayout",
                                        "CreateRecognizerParams", "SetLanguages German,Czech,English,Italian",
                                        "Recognize params=set", "CreateExportParams", "SetPageBreaks 0",
                                        "ExportLayout ocr_tmp.TXT 5"}));
    EXPECT_EQ(block->GetText(), QStringLiteral("fake text\r\n"));
    EXPECT_EQ(fake().liveObjects, 1) << "every object but the engine released";
    // The exchange files are named absolutely, in a folder of the driver's own.
    EXPECT_TRUE(QFileInfo(m_driver->GetImageFile()).isAbsolute());
    EXPECT_EQ(QFileInfo(m_driver->GetTextFile()).fileName(), QStringLiteral("ocr_tmp.TXT"));
    EXPECT_TRUE(m_driver->TakeProblems().empty());
}

TEST_F(OcrDriverTest, AreasUpTo100HighOr300WideAreReadAsOneBlock)
{
    struct Case {
        Rect layoutRect;
        int width, height;
        bool small;
    };
    // Widths (r - l) x 4 + 8, heights (b - t) x 4 + 2.
    for (const Case& c : {Case{Rect(10, 10, 84, 35), 304, 102, false}, Case{Rect(10, 10, 83, 35), 300, 102, true},
                          Case{Rect(10, 10, 84, 34), 304, 98, true}}) {
        SCOPED_TRACE(c.width);
        fake().calls.clear();
        CLayout layout;
        m_driver->RecognizeBlock(AddFrame2(layout, c.layoutRect), m_page.get(), nullptr);
        // 74 units wide and 25 high give 304 by 102, which is read whole; 73 wide gives 300 and 24
        // high gives 98, and each alone makes the area small, read as one block.
        ASSERT_EQ(fake().imageWidth, c.width);
        ASSERT_EQ(fake().imageHeight, c.height);
        // The one block covers the whole cut image with inclusive corners, hence width and height
        // less one.
        const std::string rect = "AddRect 0 0 " + std::to_string(c.width - 1) + " " + std::to_string(c.height - 1);
        // A small area skips Recognize and instead builds one block and reads it with
        // RecognizeBlocks and no parameters.
        EXPECT_EQ(Count(fake().calls, "Recognize params=set"), c.small ? 0 : 1);
        EXPECT_EQ(Count(fake().calls, "CreateBlock 0"), c.small ? 1 : 0);
        EXPECT_EQ(Count(fake().calls, rect), c.small ? 1 : 0);
        EXPECT_EQ(Count(fake().calls, "RecognizeBlocks params=null"), c.small ? 1 : 0);
    }
}

TEST_F(OcrDriverTest, AreaAtThePageEdgeIsCutToThePage)
{
    CLayout layout;
    // Reaches 8 pixels past the right edge and starts above the top.
    m_driver->RecognizeBlock(AddFrame2(layout, Rect(300, 0, 401, 80)), m_page.get(), nullptr);
    // The page's last column bounds the cut (right edges are exclusive).
    EXPECT_EQ(fake().imageWidth, 1600 - 1 - 1196);
    // Left is 300 x 4 - 4 = 1196 and the right, 401 x 4 + 4 = 1608, is held to column 1599; the
    // top, 0 x 4 - 1 = -1, is cut to 0 while the bottom, 80 x 4 + 1 = 321, stays, so the height is
    // 321.
    EXPECT_EQ(fake().imageHeight, 321);
}

TEST_F(OcrDriverTest, EngineErrorIsShownAndTheBlockKeepsItsText)
{
    CLayout layout;
    // The first block is read successfully, so a text file from an earlier area exists when the
    // second reading fails.
    CBlock* first = AddFrame2(layout, Rect(10, 10, 200, 60));
    CBlock* second = AddFrame2(layout, Rect(10, 100, 200, 160));
    second->SetText(QStringLiteral("before"));
    m_driver->RecognizeBlock(first, m_page.get(), nullptr);
    ASSERT_EQ(first->GetText(), QStringLiteral("fake text\r\n"));
    fake().calls.clear();

    struct Case {
        std::string description;
        QString shown;
    };
    for (const Case& c : {Case{"Image has no text layer", QStringLiteral("Image has no text layer")},
                          Case{"", QStringLiteral("Unknown error 0x80004005")}}) {
        // The fake fails at Recognize; its text is changed so that an export, had one happened,
        // would show in the block.
        fake().failCall = "Recognize";
        fake().failDescription = c.description;
        fake().text = "never read\r\n";
        m_driver->RecognizeBlock(second, m_page.get(), nullptr);
        // The first area's text file is not taken for the second's.
        EXPECT_EQ(second->GetText(), QStringLiteral("before"));
        // An engine description is shown as it is; an empty one is replaced by a generic message
        // carrying an error code.
        EXPECT_EQ(m_driver->TakeProblems(), (Problems{{c.shown, PromptIcon::Information}}));
        EXPECT_EQ(fake().liveObjects, 1);
        EXPECT_EQ(Count(fake().calls, "CreateExportParams"), 0) << "the sequence stops at the failure";
        fake().calls.clear();
    }
}

// Cancel pressed while the engine reads an area (whole or as one block) stops the engine
// within it, at the first percentage it reports: the area keeps its text, nothing is
// exported or told, and the engine no longer asks once the reading is over.
TEST_F(OcrDriverTest, CancelWhileTheEngineReadsStopsItWithinTheArea)
{
    // Cancel becomes true once the driver has set the reading text, so it is never requested
    // before the engine starts reading.
    struct PressedWhileReading : ocrtest::RecordingProgress {
        bool CancelRequested() const override { return texts.contains(QStringLiteral("OCR: Reading...")); }
    };
    // One area is read whole and one is 300 pixels wide, read as a single block, so both engine
    // paths are checked.
    for (const Rect& area : {Rect(50, 30, 150, 90), Rect(10, 10, 83, 35)}) {
        SCOPED_TRACE(area.Width());
        fake().calls.clear();
        // -1 means the fake was never stopped; 0 below means it stopped at its first percentage.
        fake().stoppedAt = -1;
        CLayout layout;
        CBlock* block = AddFrame2(layout, area);
        block->SetText(QStringLiteral("before"));
        PressedWhileReading progress;
        m_driver->RecognizeBlock(block, m_page.get(), &progress);
        EXPECT_EQ(fake().stoppedAt, 0);
        EXPECT_EQ(block->GetText(), QStringLiteral("before"));
        EXPECT_EQ(Count(fake().calls, "CreateExportParams"), 0);
        EXPECT_TRUE(m_driver->TakeProblems().empty());
        // The driver takes its progress callback off the engine after the reading, even when
        // cancelled.
        EXPECT_FALSE(fake().progressCallbackSet);
        EXPECT_EQ(fake().liveObjects, 1);
    }
    // Not cancelled, the engine is asked through the whole reading and the text comes.
    fake().stoppedAt = -1;
    CLayout layout;
    CBlock* block = AddFrame2(layout, Rect(50, 30, 150, 90));
    ocrtest::RecordingProgress going;
    m_driver->RecognizeBlock(block, m_page.get(), &going);
    EXPECT_EQ(fake().stoppedAt, -1);
    EXPECT_EQ(block->GetText(), QStringLiteral("fake text\r\n"));
}

TEST_F(OcrDriverTest, TextFileMissingAfterTheEngineRanIsReported)
{
    CLayout layout;
    CBlock* block = AddFrame2(layout, Rect(10, 10, 200, 60));
    m_driver->RecognizeBlock(block, m_page.get(), nullptr);
    // The block's text is replaced after a successful reading, so a later failure can be seen
    // leaving it alone.
    block->SetText(QStringLiteral("before"));
    // An engine that reports success without writing: the earlier area's file is gone first.
    fake().writeExport = false;
    // With the first reading's file removed before the engine runs, a missing export is reported
    // with no icon and the block is left as it was.
    m_driver->RecognizeBlock(block, m_page.get(), nullptr);
    EXPECT_EQ(block->GetText(), QStringLiteral("before"));
    EXPECT_EQ(m_driver->TakeProblems(), (Problems{{QStringLiteral("An error occurred!"), PromptIcon::None}}));
}

TEST_F(OcrDriverTest, LabelFilter)
{
    struct Case {
        QStringList enabled;
        QStringList labels;
        int expected;
    };
    // With no labels enabled every block passes, as does a block without labels; otherwise one of
    // the block's labels must match an enabled one, and a match differing only in case does not
    // count.
    for (const Case& c : {Case{{}, {"title"}, 1}, Case{{"title"}, {}, 1}, Case{{"title"}, {"author", "title"}, 1},
                          Case{{"title"}, {"Title"}, 0}, Case{{"title", "date"}, {"author"}, 0}}) {
        SCOPED_TRACE(c.enabled.join(',').toStdString() + " / " + c.labels.join(',').toStdString());
        // Labels added to the driver accumulate, so each case starts from none.
        m_driver->ClearLabels();
        for (const ClassLabelName& label : StoredNames(c.enabled)) m_driver->AddLabel(label);
        CBlock block(0, 0, 0, 10, 10, kBlockText);
        block.SetLabels(c.labels);
        EXPECT_EQ(m_driver->IsBlockEnabled(&block), c.expected);
    }
}

TEST_F(OcrDriverTest, PageReadsTheEnabledAreasUnderOneProgressOfEightStepsEach)
{
    CLayout layout;
    std::vector<CBlock*> blocks;
    // Six blocks 30 units high, 40 apart; the one at index 2 is labelled footer and so is skipped
    // under the body filter.
    for (int i = 0; i < 6; ++i)
        blocks.push_back(AddFrame2(layout, Rect(10, 10 + 40 * i, 200, 40 + 40 * i),
                                   {i == 2 ? QStringLiteral("footer") : QStringLiteral("body")}));
    m_driver->AddLabel(StoredName("body"));
    std::unique_ptr<RecordingProgress> seen;
    m_driver->SetProgressFactory(KeepingWhatItSaw(seen));
    // Only the five enabled blocks count toward the range: 5 x 8 = 40; every step is taken and
    // none runs past the end.
    EXPECT_EQ(m_driver->RecognizeLayout(&layout, m_page.get()), 1);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->upper, 40);
    EXPECT_EQ(seen->steps, 40);
    EXPECT_EQ(seen->pastEnd, 0);
    EXPECT_EQ(seen->texts.first(), QStringLiteral("Recognize Block 0"));
    // The saving text appears once per block read, so the skipped block adds none.
    EXPECT_EQ(seen->texts.count(QStringLiteral("OCR: Saving results...")), 5);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(blocks[i]->GetText(), i == 2 ? QString() : QStringLiteral("fake text\r\n")) << i;
}

TEST_F(OcrDriverTest, OneBlockWithoutProgressGetsItsOwnThatEndsAtItsRange)
{
    std::unique_ptr<RecordingProgress> seen;
    m_driver->SetProgressFactory(KeepingWhatItSaw(seen));
    CLayout layout;
    // 20 by 10 units give 88 by 42 pixels, a small area, hence the small-block reading text.
    m_driver->RecognizeBlock(AddFrame2(layout, Rect(10, 10, 30, 20)), m_page.get(), nullptr);
    ASSERT_TRUE(seen);
    // With no caller progress the driver makes its own for this block, sets its range to one
    // block's 8 steps, shows it once and closes with an ending text.
    EXPECT_EQ(seen->upper, 8);
    EXPECT_EQ(seen->steps, 8);
    EXPECT_EQ(seen->pastEnd, 0);
    EXPECT_EQ(seen->shown, 1);
    EXPECT_TRUE(seen->texts.contains(QStringLiteral("OCR: Reading small block...")));
    EXPECT_EQ(seen->texts.last(), QStringLiteral("Ended OCR process"));
}

}  // namespace

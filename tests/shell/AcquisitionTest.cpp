// The acquisition object on a fake source manager: the order of the source-manager calls and
// the messages of an acquisition, the transfer's ends, the page handed to whoever started
// it, and the one-bit TIFF written for every depth a source delivers.
#include "tests/common/TestEnvironment.h"
#include "tests/shell/FakeScanSource.h"

#include "platform/PromptService.h"
#include "shell/Acquisition.h"

#include <QCoreApplication>
#include <QFile>
#include <QObject>
#include <gtest/gtest.h>
#include <tiffio.h>

namespace {

// Offers every event to an acquisition object of its own, as the program's filter does.
class SourceEventFilter : public QObject {
public:
    // Installed on the application object, so it sees the events sent to every object.
    SourceEventFilter() { QCoreApplication::instance()->installEventFilter(this); }
    ~SourceEventFilter() override { QCoreApplication::instance()->removeEventFilter(this); }
    // ProcessEvent returns false for an event it has consumed; the filter then returns true, which
    // stops Qt from delivering it further. Other events go on as usual.
    bool eventFilter(QObject*, QEvent* event) override { return !m_acquisition.ProcessEvent(event); }

private:
    // CAcquisition::HasDib and IsSourceEnabled are static, so the page and the enabled source
    // belong to the class, not to one object; that is why this object can handle the event of a
    // transfer another object started.
    CAcquisition m_acquisition;
};

// "caption|text" of every message shown.
QStringList Messages(const ScriptedPromptService& prompt)
{
    QStringList list;
    // Save prompts and other kinds are left out, so cases compare messages only.
    for (const auto& shown : prompt.shown())
        if (shown.kind == ScriptedPromptService::Kind::Message) list << shown.caption + "|" + shown.text;
    return list;
}

// Captions as they appear before the bar in Messages; each case adds its text after them.
const QString E = QStringLiteral("Veltra++ Error|");
const QString W = QStringLiteral("Veltra++ Warning|");

// The acquisition settings, put back after each test (they are the program's, not a test's).
class AcquisitionTest : public TestEnvironment::FreshInstall {
protected:
    void TearDown() override
    {
        // A test that stops with the source enabled or a page waiting would leave them for the
        // next test, since both outlive the objects.
        CAcquisition settings;
        if (CAcquisition::IsSourceEnabled()) settings.CloseAll();
        settings.FreeDib();
        // Back to black and white, forced 300 dpi and the driver interface shown.
        settings.SetPixelType(1);
        settings.SetForce300(1);
        settings.SetShowUI(1);
        FreshInstall::TearDown();
    }

    // Scans `page` through the fake and leaves it waiting to be saved.
    void Transfer(FakeScanSource& fake, std::unique_ptr<ScanImage> page)
    {
        // The fake hands out queued pages in order, one per transfer.
        fake.pages.push_back(std::move(page));
        // The receiver is the starter the page is handed to; the callback runs only while it
        // exists.
        QObject receiver;
        bool ready = false;
        CAcquisition acquisition(&receiver, [&] { ready = true; });
        // 1 means the source was enabled; the page arrives later through the event loop.
        ASSERT_EQ(acquisition.Acquire(), 1);
        ASSERT_TRUE(PumpUntil([&] { return ready; }));
        // The page outlives the local acquisition object and waits to be saved.
        ASSERT_TRUE(CAcquisition::HasDib());
    }

    SourceEventFilter m_filter;
};

TEST_F(AcquisitionTest, TiffHeaderHasItsExactBytes)
{
    // The spaces only line up the fields; fromHex skips them.
    const QByteArray expected = QByteArray::fromHex("49492a00080000000d00"
                                                    "ff000300010000000100 0000"
                                                    "000103000100 0000b1090000"
                                                    "010103000100 0000b40d0000"
                                                    "020103000100 000001000000"
                                                    "030103000100 000001000000"
                                                    "060103000100 000001000000"
                                                    "110104000100 0000b2000000"
                                                    "150103000100 000001000000"
                                                    "160104000100 0000b40d0000"
                                                    "170104000100 0000aca51000"
                                                    "1a0105000100 0000aa000000"
                                                    "1b0105000100 0000aa000000"
                                                    "280103000100 000002000000"
                                                    "00000000"
                                                    "2c01000001000000");
    // Guards the table itself before the comparison.
    ASSERT_EQ(expected.size(), 178);
    // Spaced hex shows a byte-by-byte difference when they do not match.
    EXPECT_EQ(ScanTiffHeader(2481, 3508).toHex(' '), expected.toHex(' '));
}

TEST_F(AcquisitionTest, SavedPageReadsBackWithLibtiff)
{
    FakeScanSource fake;
    // Ten pixels wide: the second byte of each row carries two pixels and six padding bits.
    Transfer(fake, MakeScanImage(1, {{1, 0, 1, 0, 1, 0, 1, 0, 1, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}}));
    const QString path = driveRoot() + "/page.tif";
    // Saving hands the page over: afterwards none waits.
    ASSERT_EQ(CAcquisition().SaveDibAsTiff(path), 1);
    EXPECT_FALSE(CAcquisition::HasDib());

    TIFF* tiff = TIFFOpen(path.toLocal8Bit().constData(), "r");
    ASSERT_NE(tiff, nullptr);
    std::uint32_t width = 0, height = 0;
    // Each field starts at a value its check rejects, so a tag libtiff cannot find fails the test
    // instead of passing by default.
    std::uint16_t bits = 0, samples = 0, photometric = 9, compression = 0, unit = 0;
    float xres = 0, yres = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression);
    TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &xres);
    TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &yres);
    TIFFGetField(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
    EXPECT_EQ(width, 10u);
    EXPECT_EQ(height, 2u);
    EXPECT_EQ(bits, 1);
    EXPECT_EQ(samples, 1);
    EXPECT_EQ(photometric, PHOTOMETRIC_MINISBLACK);
    EXPECT_EQ(compression, COMPRESSION_NONE);
    EXPECT_EQ(xres, 300.f);
    EXPECT_EQ(yres, 300.f);
    EXPECT_EQ(unit, RESUNIT_INCH);
    std::uint8_t row[2];
    ASSERT_EQ(TIFFReadScanline(tiff, row, 0), 1);
    // Pixels 1,0,1,0,1,0,1,0 give 0xAA; the last two, 1 and 0, followed by six white padding bits
    // give 1011 1111, 0xBF.
    EXPECT_EQ(row[0], 0xAA);
    EXPECT_EQ(row[1], 0xBF);
    ASSERT_EQ(TIFFReadScanline(tiff, row, 1), 1);
    // The second row is 0 for nine pixels and 1 for the tenth: 0x00, then 01 with six padding
    // ones, 0x7F.
    EXPECT_EQ(row[0], 0x00);
    EXPECT_EQ(row[1], 0x7F);
    TIFFClose(tiff);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file is the header for 10 by 2 followed by exactly the two 2-byte rows, with no gap and
    // no extra bytes.
    EXPECT_EQ(file.read(178), ScanTiffHeader(10, 2));
    EXPECT_EQ(file.readAll(), QByteArray::fromHex("aabf007f"));
}

// What each kind of scanned page becomes: the rows after the header, or a refusal, with the
// messages shown on the way.
TEST_F(AcquisitionTest, ConversionTable)
{
    // When result is not 1, rows is empty and no file is expected.
    struct Case {
        const char* what;
        std::function<std::unique_ptr<ScanImage>()> page;
        int result;
        QByteArray rows;  // hex of the rows after the header
        QStringList messages;
    };
    const QString converted = W + "Veltra++ has converted for you from\nRGB Color to Black&White. Next time\nyou "
                                  "should aquire directly Black&White!";
    // For the 2481-pixel case, 2481 = 310 * 8 + 1, so 310 zero bytes are followed by one byte
    // holding a black pixel and seven white padding bits, 0x7f.
    const Case cases[] = {
        {"one bit: rows as they are, padding white",
         [] {
             // The second row is all black: 0x00, then 00 with six padding ones, 0x3f.
             return MakeScanImage(1, {{1, 0, 1, 0, 1, 0, 1, 0, 1, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}});
         },
         1,
         "aabf003f",
         {}},
        {"eight bits: 128 and above is white",
         [] {
             // Threshold 128: 0,127,128,255,200,10,130,129 give 0011 1011, 0x3b; 126 gives 0
             // followed by seven white padding bits, 0x7f.
             return MakeScanImage(8, {{0, 127, 128, 255, 200, 10, 130, 129, 126}});
         },
         1,
         "3b7f",
         {}},
        {"24 bits: the blue byte decides, the warning after the packing",
         [] {
             // Three bytes per pixel and the first of each three is compared: 255, 0 and 128 give
             // 1, 0, 1, then padding, 0xbf.
             return MakeScanImage(24, {{255, 0, 0, 0, 255, 255, 128, 0, 0}});
         },
         1,
         "bf",
         {converted}},
        {"200 dpi: both warnings, still written",
         [] {
             // The third argument sets the resolution to 200; both axis warnings appear, but the
             // page is still saved.
             return MakeScanImage(8, {{255, 0}}, 200);
         },
         1,
         "bf",
         {W + "Not X Resolution 300 dpi!", W + "Not Y Resolution 300 dpi!"}},
        {"2481 pixels: 311-byte rows whose last byte has 7 white padding bits",
         [] { return MakeScanImage(1, {std::vector<int>(2481, 0)}); },
         1,
         QByteArray(310, '\0').toHex() + "7f",
         {}},
        {"sixteen bits refused",
         [] {
             auto image = MakeScanImage(8, {{0, 0}});
             // Only the depth changes, so the refusal comes from 16 bits alone.
             image->bitsPerPixel = 16;
             return image;
         },
         0,
         {},
         {E + "No Gray or Monochrome Image!"}},
        {"compressed refused",
         [] {
             auto image = MakeScanImage(8, {{0, 0}});
             // A nonzero compression is refused even at a depth that is otherwise accepted.
             image->compression = 1;
             return image;
         },
         0,
         {},
         {E + "Image Compressed!"}},
        {"32768 pixels wide refused before it is saved",
         [] { return MakeScanImage(1, {std::vector<int>(32768, 0)}); },
         0,
         {},
         {E + "The scanned page is 32768 by 1 pixels: pages of 32768 pixels or more in a direction cannot be "
              "opened, so it is not saved."}},
    };
    // One fake serves every case; each case queues its page right before its transfer.
    FakeScanSource fake;
    ScopedScriptedPrompt prompt;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Transfer(fake, c.page());
        // Cleared after the transfer, so only the messages of saving are compared.
        prompt.Clear();
        // A new file per case, so a refused case cannot find an earlier case's file.
        const QString path = driveRoot() + QStringLiteral("/case%1.tif").arg(++n);
        EXPECT_EQ(CAcquisition().SaveDibAsTiff(path), c.result);
        // Saved or refused, the page no longer waits.
        EXPECT_FALSE(CAcquisition::HasDib());
        EXPECT_EQ(Messages(prompt), c.messages);
        EXPECT_EQ(QFile::exists(path), c.result == 1);
        if (c.result != 1) continue;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Only the rows are compared here; the header has its own test.
        EXPECT_EQ(bytes.mid(178).toHex(), c.rows);
    }
}

TEST_F(AcquisitionTest, NothingToSaveAndAFileThatCannotBeWritten)
{
    ScopedScriptedPrompt prompt;
    // With no page waiting, saving fails without any message.
    EXPECT_EQ(CAcquisition().SaveDibAsTiff(driveRoot() + "/none.tif"), 0);
    EXPECT_TRUE(prompt.texts().isEmpty());

    FakeScanSource fake;
    Transfer(fake, MakeScanImage(8, {{0}}));
    // The folder does not exist, so the file cannot be created.
    const QString path = driveRoot() + "/missing folder/page.tif";
    EXPECT_EQ(CAcquisition().SaveDibAsTiff(path), 0);
    EXPECT_EQ(prompt.texts(), QStringList{"The file " + path + " could not be written."});
    // Even a failed write drops the page.
    EXPECT_FALSE(CAcquisition::HasDib());
}

TEST_F(AcquisitionTest, AcquireSequence)
{
    struct Case {
        const char* what;
        int pixelType, force300, showUI;
        QHash<QString, ScanCode> answers;
        int result;
        QStringList calls;
        QStringList messages;
    };
    const QString open = "OpenSource(fake:0)";
    const ScanCode F = ScanCode::Failure;
    // pixelType 1 asks for PixelType 0 (black and white), 2 for PixelType 1 (grey scale), and 0
    // sends no pixel type; force300 adds both resolution calls, and showUI becomes EnableSource's
    // argument. When opening fails, GetDefaultSource is asked again and the no-scanner hint is
    // added only if that fails too, before the manager is closed.
    const Case cases[] = {
        {"defaults: native, black and white, 300 dpi, driver interface",
         1,
         1,
         1,
         {},
         1,
         {"OpenManager", "GetDefaultSource", open, "SetCapability(XferMech,0)", "SetCapability(PixelType,0)",
          "SetCapability(XResolution,300)", "SetCapability(YResolution,300)", "EnableSource(1)"},
         {}},
        {"grey scale, no forced resolution, no driver interface",
         2,
         0,
         0,
         {},
         1,
         {"OpenManager", "GetDefaultSource", open, "SetCapability(XferMech,0)", "SetCapability(PixelType,1)",
          "EnableSource(0)"},
         {}},
        {"no depth forcing sends no pixel type",
         0,
         0,
         1,
         {},
         1,
         {"OpenManager", "GetDefaultSource", open, "SetCapability(XferMech,0)", "EnableSource(1)"},
         {}},
        {"refused capabilities only warn",
         1,
         1,
         1,
         {{"SetCapability(XferMech,0)", F},
          {"SetCapability(PixelType,0)", F},
          {"SetCapability(XResolution,300)", F},
          {"SetCapability(YResolution,300)", F}},
         1,
         {"OpenManager", "GetDefaultSource", open, "SetCapability(XferMech,0)", "SetCapability(PixelType,0)",
          "SetCapability(XResolution,300)", "SetCapability(YResolution,300)", "EnableSource(1)"},
         {W + "Failed to set XFerMech=native", W + "Failed to set Pixel Black & White",
          W + "Failed to set XResolution 300", W + "Failed to set YResolution 300"}},
        {"grey scale refused",
         2,
         0,
         1,
         {{"SetCapability(PixelType,1)", F}},
         1,
         {"OpenManager", "GetDefaultSource", open, "SetCapability(XferMech,0)", "SetCapability(PixelType,1)",
          "EnableSource(1)"},
         {W + "Failed to set Pixel GrayScale"}},
        {"no source manager",
         1,
         1,
         1,
         {{"OpenManager", F}},
         0,
         {"OpenManager"},
         {E + "Failed to open Data Source Manager"}},
        {"no source: the default is not checked, the open fails",
         1,
         1,
         1,
         {{"GetDefaultSource", F}, {"OpenSource()", F}},
         0,
         {"OpenManager", "GetDefaultSource", "OpenSource()", "GetDefaultSource", "CloseManager"},
         {E + "Failed to open Data Source\n\nNo scanner was found: connect one and check that SANE lists it "
              "(scanimage -L)."}},
        {"a scanner that will not open: the system's text alone",
         1,
         1,
         1,
         {{open, F}},
         0,
         {"OpenManager", "GetDefaultSource", open, "GetDefaultSource", "CloseManager"},
         {E + "Failed to open Data Source"}},
        {"enabling refused closes what was opened",
         0,
         0,
         1,
         {{"EnableSource(1)", F}},
         0,
         {"OpenManager", "GetDefaultSource", open, "SetCapability(XferMech,0)", "EnableSource(1)", "CloseSource",
          "CloseManager"},
         {E + "Failed to enable Source"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeScanSource fake;
        // Holding the event stops the transfer, so only the calls of Acquire itself are recorded.
        fake.holdEvent = true;
        // answers names the calls the fake should fail; the cases with no answers show that all
        // other calls succeed.
        fake.answers = c.answers;
        ScopedScriptedPrompt prompt;
        CAcquisition acquisition;
        acquisition.SetPixelType(c.pixelType);
        acquisition.SetForce300(c.force300);
        acquisition.SetShowUI(c.showUI);
        EXPECT_EQ(acquisition.Acquire(), c.result);
        EXPECT_EQ(fake.calls, c.calls);
        EXPECT_EQ(Messages(prompt), c.messages);
        // A result of 1 leaves the source enabled, and 0 leaves it closed.
        EXPECT_EQ(CAcquisition::IsSourceEnabled(), c.result == 1);
        // Closed here so the next case starts without an enabled source.
        if (CAcquisition::IsSourceEnabled()) acquisition.CloseAll();
    }
}

TEST_F(AcquisitionTest, MessagesCarryTheirIcons)
{
    FakeScanSource fake;
    fake.holdEvent = true;
    // A refused capability is a warning and a refused enable an error, so the two messages come in
    // that order.
    fake.answers = {{"SetCapability(XferMech,0)", ScanCode::Failure}, {"EnableSource(1)", ScanCode::Failure}};
    ScopedScriptedPrompt prompt;
    EXPECT_EQ(CAcquisition().Acquire(), 0);
    const auto shown = prompt.shown();
    ASSERT_EQ(shown.size(), 2u);
    // The warning carries the exclamation icon, and the error the stop icon.
    EXPECT_EQ(shown[0].icon, PromptIcon::Exclamation);
    EXPECT_EQ(shown[1].icon, PromptIcon::Stop);
}

// From the source's event to the page handed over: the calls after enabling, the messages,
// and whether the starter hears of a page.
TEST_F(AcquisitionTest, TransferEnds)
{
    struct Case {
        const char* what;
        ScanCode transfer;
        ScanMessage message;
        int pendingAfterFirst;
        QHash<QString, ScanCode> answers;
        QStringList calls;
        QStringList messages;
        bool delivered;
    };
    // The shutdown order after each transfer end in this table.
    const QStringList closing = {"DisableSource", "CloseSource", "CloseManager"};
    // ProcessEvent comes first: the source's event reaches the acquisition through the event
    // filter.
    const QStringList ended = QStringList{"ProcessEvent", "NativeTransfer", "EndTransfer"} + closing;
    // The message decides whether a transfer happens at all, and NativeTransfer's code decides
    // what follows: XferDone delivers, Cancel gives an info message, and Failure or any other code
    // gives an error and delivers nothing. A failing EndTransfer is reported, but the page is
    // still delivered.
    const Case cases[] = {
        {"a page", ScanCode::XferDone, ScanMessage::XferReady, 0, {}, ended, {}, true},
        {"cancelled",
         ScanCode::Cancel,
         ScanMessage::XferReady,
         0,
         {},
         ended,
         {"Veltra++ Info|File transfer CANCELLED by User"},
         false},
        {"failed", ScanCode::Failure, ScanMessage::XferReady, 0, {}, ended, {E + "Fallita Scansione"}, false},
        {"an unknown answer",
         ScanCode::Success,
         ScanMessage::XferReady,
         0,
         {},
         ended,
         {E + "Fallimento generale"},
         false},
        {"the end call fails",
         ScanCode::XferDone,
         ScanMessage::XferReady,
         0,
         {{"EndTransfer", ScanCode::Failure}},
         ended,
         {E + "Error PendingXFer"},
         true},
        {"a feeder with two more pages: one page per acquisition",
         ScanCode::XferDone,
         ScanMessage::XferReady,
         2,
         {},
         QStringList{"ProcessEvent", "NativeTransfer", "EndTransfer", "ResetTransfers"} + closing,
         {},
         true},
        {"the source asks to be closed",
         ScanCode::XferDone,
         ScanMessage::CloseDsReq,
         0,
         {},
         QStringList{"ProcessEvent"} + closing,
         {},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeScanSource fake;
        fake.transferCode = c.transfer;
        fake.message = c.message;
        fake.pendingAfterFirst = c.pendingAfterFirst;
        fake.answers = c.answers;
        // One page for the transfer plus one for each further page the feeder reports.
        for (int i = 0; i <= c.pendingAfterFirst; ++i) fake.pages.push_back(MakeScanImage(8, {{0, 255}}));
        ScopedScriptedPrompt prompt;
        QObject receiver;
        int delivered = 0;
        // By the time the starter hears of the page, the source is already disabled and the page
        // waits, so closing comes before delivery.
        CAcquisition acquisition(&receiver, [&] {
            ++delivered;
            EXPECT_TRUE(CAcquisition::HasDib());
            EXPECT_FALSE(CAcquisition::IsSourceEnabled());
        });
        acquisition.SetPixelType(0);
        acquisition.SetForce300(0);
        ASSERT_EQ(acquisition.Acquire(), 1);
        // The calls made during Acquire are dropped, so the list holds only what follows the
        // source's event.
        fake.calls.clear();
        ASSERT_TRUE(PumpUntil([] { return !CAcquisition::IsSourceEnabled(); }));
        Pump();
        EXPECT_EQ(fake.calls, c.calls);
        EXPECT_EQ(Messages(prompt), c.messages);
        EXPECT_EQ(delivered, c.delivered ? 1 : 0);
        // After a delivery the fake holds no page, so the feeder's further pages are not left
        // queued.
        EXPECT_TRUE(fake.pages.empty() || !c.delivered);
        // A delivered page is freed here, since nothing saves it.
        acquisition.FreeDib();
    }
}

// Where the source knows why it failed, the cause follows the message.
TEST_F(AcquisitionTest, FailuresNameTheirCauseAfterTheMessage)
{
    // problem is the cause the fake gives for its failure.
    const QString cause = "The scanner sent nothing for 120 seconds; its helper was stopped.";
    {
        FakeScanSource fake;
        fake.problem = cause;
        fake.answers = {{"OpenManager", ScanCode::Failure}};
        ScopedScriptedPrompt prompt;
        EXPECT_EQ(CAcquisition().Acquire(), 0);
        // The cause follows the message on a new line when the manager will not open...
        EXPECT_EQ(Messages(prompt), QStringList{E + "Failed to open Data Source Manager\n" + cause});
    }
    FakeScanSource fake;
    fake.problem = cause;
    fake.transferCode = ScanCode::Failure;
    ScopedScriptedPrompt prompt;
    CAcquisition acquisition;
    ASSERT_EQ(acquisition.Acquire(), 1);
    ASSERT_TRUE(PumpUntil([] { return !CAcquisition::IsSourceEnabled(); }));
    Pump();
    // ...and when the transfer fails.
    EXPECT_EQ(Messages(prompt), QStringList{E + "Fallita Scansione\n" + cause});
}

TEST_F(AcquisitionTest, OtherEventsPassAndAPageWhoseStarterIsGoneIsFreed)
{
    FakeScanSource fake;
    fake.holdEvent = true;
    fake.pages.push_back(MakeScanImage(8, {{0}}));
    // Held in a unique_ptr so it can be destroyed while the transfer is pending.
    auto receiver = std::make_unique<QObject>();
    int delivered = 0;
    CAcquisition acquisition(receiver.get(), [&] { ++delivered; });
    ASSERT_EQ(acquisition.Acquire(), 1);
    QEvent other(QEvent::User);
    // An event that is not the source's is passed on (true) and leaves the source enabled.
    EXPECT_TRUE(acquisition.ProcessEvent(&other));
    EXPECT_TRUE(CAcquisition::IsSourceEnabled());

    // Releases the held event so the transfer goes ahead.
    fake.PostEvent();
    receiver.reset();  // the dialog that started it closed meanwhile
    ASSERT_TRUE(PumpUntil([] { return !CAcquisition::IsSourceEnabled(); }));
    Pump();
    // With the starter gone, the callback is not run and the page is freed instead of left
    // waiting.
    EXPECT_EQ(delivered, 0);
    EXPECT_FALSE(CAcquisition::HasDib());
}

TEST_F(AcquisitionTest, SelectSource)
{
    struct Case {
        const char* what;
        QHash<QString, ScanCode> answers;
        int result;
        QStringList calls;
        QStringList messages;
    };
    // A cancelled choice returns 1 and shows nothing. After a failed choice GetDefaultSource is
    // asked, so the no-scanner hint is added only when there is no default source either.
    const Case cases[] = {
        {"chosen", {}, 1, {"OpenManager", "UserSelectSource", "CloseManager"}, {}},
        {"cancelled counts as success",
         {{"UserSelectSource", ScanCode::Cancel}},
         1,
         {"OpenManager", "UserSelectSource", "CloseManager"},
         {}},
        {"failed",
         {{"UserSelectSource", ScanCode::Failure}},
         0,
         {"OpenManager", "UserSelectSource", "GetDefaultSource", "CloseManager"},
         {E + "Failed to open UserSelect request"}},
        {"no scanner to choose from",
         {{"UserSelectSource", ScanCode::Failure}, {"GetDefaultSource", ScanCode::Failure}},
         0,
         {"OpenManager", "UserSelectSource", "GetDefaultSource", "CloseManager"},
         {E + "Failed to open UserSelect request\n\nNo scanner was found: connect one and check that SANE lists it "
              "(scanimage -L)."}},
        {"no source manager",
         {{"OpenManager", ScanCode::Failure}},
         0,
         {"OpenManager"},
         {E + "Failed to open Data Source Manager"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeScanSource fake;
        fake.answers = c.answers;
        ScopedScriptedPrompt prompt;
        // Each call opens and closes the manager itself.
        EXPECT_EQ(CAcquisition().SelectSource(), c.result);
        EXPECT_EQ(fake.calls, c.calls);
        EXPECT_EQ(Messages(prompt), c.messages);
    }
}

TEST_F(AcquisitionTest, WithoutASourceManagerEverythingFails)
{
    // The installed manager is kept and restored at the end; without that, later tests would run
    // with no manager.
    IScanSourceManager* installed = ScanSourceManager();
    SetScanSourceManager(nullptr);
    ScopedScriptedPrompt prompt;
    EXPECT_EQ(CAcquisition().Acquire(), 0);
    EXPECT_EQ(CAcquisition().SelectSource(), 0);
    // Acquire and SelectSource both fail at the first step with the manager message.
    EXPECT_EQ(prompt.texts(),
              (QStringList{"Failed to open Data Source Manager", "Failed to open Data Source Manager"}));
    SetScanSourceManager(installed);
}

}  // namespace

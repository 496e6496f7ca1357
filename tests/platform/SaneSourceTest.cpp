// The source manager over SANE, driven against SANE's virtual scanner through the scanner
// helper: the sources and the user's choice, the capabilities, the page in the image
// contract (one-bit pages with 1 for white), a scan's failures, and a scan stopped while it
// runs. A stand-in helper that stops answering shows that no call waits for it for ever.
#include "tests/common/SaneTestBackend.h"
#include "tests/common/TestEnvironment.h"

#include "platform/SaneSource.h"
#include "platform/Settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Keeps the last source event posted to the application.
class EventCatcher : public QObject {
public:
    // A filter on the application object sees events sent to every object, so source events are
    // caught whichever object the manager posts them to.
    EventCatcher() { QCoreApplication::instance()->installEventFilter(this); }
    // Removed when the catcher dies, so a later case's events are not swallowed by an old catcher.
    ~EventCatcher() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Events of any other type go on to their receivers by returning false.
        if (event->type() != ScanSourceEvent::EventType()) return false;
        const auto* e = static_cast<ScanSourceEvent*>(event);
        // A copy is kept because Qt deletes a posted event once it is delivered, and each catch
        // replaces the one before. Returning true keeps the event from its receiver, so the
        // manager sees it only when the test passes it to ProcessEvent.
        caught = std::make_unique<ScanSourceEvent>(e->message(), e->session());
        return true;
    }
    // Runs the event loop in slices of up to 20 ms until an event is caught or ms pass, so a
    // missing event shows as false rather than a hang.
    bool Wait(int ms = 20000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!caught && timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return caught != nullptr;
    }
    std::unique_ptr<ScanSourceEvent> caught;
};

// Settings lines for SANE's test backend: two devices, colour at 8 bits and 75 dpi, the named test
// picture, and a scan area ending 20 by 10 millimetres from the corner. Extra lines follow these.
QStringList Options(const QString& picture, const QStringList& more = {})
{
    return QStringList{
               "number_of_devices 2", "mode Color", "depth 8", "resolution 75.0", "test-picture \"" + picture + "\"",
               "br_x 20.0",           "br_y 10.0"} +
           more;
}

// The code starts as Failure, so a scan whose event never came reports failure.
struct Scanned {
    ScanCode code = ScanCode::Failure;
    std::unique_ptr<ScanImage> image;
};

// One acquisition on the default source with the capabilities set by `configure`.
Scanned ScanOnce(IScanSourceManager& manager, const std::function<void(IScanSourceManager&)>& configure)
{
    Scanned scanned;
    EventCatcher events;
    EXPECT_EQ(manager.OpenManager(), ScanCode::Success);
    ScanSourceIdentity source;
    EXPECT_EQ(manager.GetDefaultSource(source), ScanCode::Success);
    EXPECT_EQ(manager.OpenSource(source), ScanCode::Success);
    configure(manager);
    // EnableSource returns before the page exists. The page is announced later by a posted
    // ScanSourceEvent, which must be awaited before the transfer.
    EXPECT_EQ(manager.EnableSource(false), ScanCode::Success);
    EXPECT_TRUE(events.Wait());
    ScanMessage message = ScanMessage::Null;
    if (events.caught) {
        // The caught event must be taken as the source's and announce a ready transfer, while a
        // plain user event must be reported as not the source's.
        EXPECT_EQ(manager.ProcessEvent(*events.caught, message), ScanCode::DsEvent);
        EXPECT_EQ(message, ScanMessage::XferReady);
        const QEvent other(QEvent::User);
        EXPECT_EQ(manager.ProcessEvent(other, message), ScanCode::NotDsEvent);
        // NativeTransfer's code is what the caller checks. EndTransfer must then report no pages
        // pending, since one acquisition gives one page.
        scanned.code = manager.NativeTransfer(scanned.image);
        int pending = -1;
        EXPECT_EQ(manager.EndTransfer(pending), ScanCode::Success);
        EXPECT_EQ(pending, 0);
    }
    // Closing runs in the reverse order of opening, and also when no event came, so the same
    // manager can be opened again for the next case.
    EXPECT_EQ(manager.DisableSource(), ScanCode::Success);
    EXPECT_EQ(manager.CloseSource(source), ScanCode::Success);
    EXPECT_EQ(manager.CloseManager(), ScanCode::Success);
    return scanned;
}

// Native transfer, one bit per pixel and 300 dpi both ways, each setting expected to take.
void BlackWhite300(IScanSourceManager& manager)
{
    EXPECT_EQ(manager.SetCapability(ScanCapability::XferMech, ScanValue::XferNative), ScanCode::Success);
    EXPECT_EQ(manager.SetCapability(ScanCapability::PixelType, ScanValue::PixelBlackWhite), ScanCode::Success);
    EXPECT_EQ(manager.SetCapability(ScanCapability::XResolution, 300), ScanCode::Success);
    EXPECT_EQ(manager.SetCapability(ScanCapability::YResolution, 300), ScanCode::Success);
}

// Every pixel of the page equals `value` (per sample), padding ignored.
bool Uniform(const ScanImage& image, int value)
{
    // Rows lie RowBytes apart, which can be more than the pixel bytes, and only the pixel bits are
    // compared.
    const std::int64_t stride = ScanImage::RowBytes(image.bitsPerPixel, image.width);
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* row = image.bits.data() + stride * y;
        if (image.bitsPerPixel == 1) {
            // Bits are packed from the most significant end: pixel x is bit 7 - x%8 of byte x/8,
            // so pixel 9 is bit 6 of byte 1.
            for (int x = 0; x < image.width; ++x)
                if (((row[x / 8] >> (7 - x % 8)) & 1) != value) return false;
        } else {
            // Wider pixels are compared byte by byte over width*bitsPerPixel/8 bytes: a width of
            // 59 at 24 bits gives 177.
            for (int i = 0; i < image.width * image.bitsPerPixel / 8; ++i)
                if (row[i] != value) return false;
        }
    }
    return true;
}

class SaneSourceTest : public TestEnvironment::FreshInstall {};

TEST_F(SaneSourceTest, PagesComeInTheImageContract)
{
    struct Case {
        const char* what;
        QString picture;
        std::function<void(IScanSourceManager&)> configure;
        int bitsPerPixel;
        int value;  // every pixel; -1 not checked
        int pelsPerMeter;
    };
    // The one-bit cases expect 11811 pels per metre, which the checks below take as 300 dpi (300 /
    // 0.0254 ≈ 11811), while the others stay at the device's 75 dpi. Black is 0 and white 1 at one
    // bit, grey white is 255, and the colour pattern is not uniform, so its value goes unchecked.
    const Case cases[] = {
        {"black at one bit is 0", "Solid black", BlackWhite300, 1, 0, 11811},
        {"white at one bit is 1", "Solid white", BlackWhite300, 1, 1, 11811},
        {"grey scale", "Solid white",
         [](IScanSourceManager& m) {
             EXPECT_EQ(m.SetCapability(ScanCapability::PixelType, ScanValue::PixelGray), ScanCode::Success);
         },
         8, 255, ScanImage::PelsPerMeter(75)},
        {"colour as the device was set", "Color pattern", [](IScanSourceManager&) {}, 24, -1,
         ScanImage::PelsPerMeter(75)},
    };
    // One manager serves every case, and the backend is reconfigured before each scan, so each
    // reopening in ScanOnce must pick up the new settings.
    auto manager = CreateSaneSourceManager({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SaneTestBackend::Configure(Options(c.picture));
        const Scanned scanned = ScanOnce(*manager, c.configure);
        ASSERT_EQ(scanned.code, ScanCode::XferDone);
        ASSERT_TRUE(scanned.image);
        const ScanImage& image = *scanned.image;
        EXPECT_EQ(image.bitsPerPixel, c.bitsPerPixel);
        EXPECT_EQ(image.compression, 0);
        EXPECT_EQ(image.xPelsPerMeter, c.pelsPerMeter);
        EXPECT_EQ(image.yPelsPerMeter, c.pelsPerMeter);
        // 20 by 10 millimetres.
        const double dpi = c.pelsPerMeter == 11811 ? 300 : 75;
        EXPECT_NEAR(image.width, 20 / 25.4 * dpi, 2);
        EXPECT_NEAR(image.height, 10 / 25.4 * dpi, 2);
        // The buffer is exactly height rows of RowBytes each, with nothing before or after.
        EXPECT_EQ(image.bits.size(), std::size_t(ScanImage::RowBytes(image.bitsPerPixel, image.width) * image.height));
        if (c.value >= 0) {
            EXPECT_TRUE(Uniform(image, c.value));
        }
    }
}

TEST_F(SaneSourceTest, FailedAndCancelledScans)
{
    struct Case {
        const char* status;
        ScanCode code;
    };
    // read-status-code makes the backend's reads end with the named SANE status. A cancel must
    // become Cancel and the other errors Failure, and no image is returned in any case.
    const Case cases[] = {{"SANE_STATUS_CANCELLED", ScanCode::Cancel},
                          {"SANE_STATUS_IO_ERROR", ScanCode::Failure},
                          {"SANE_STATUS_JAMMED", ScanCode::Failure}};
    auto manager = CreateSaneSourceManager({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        SaneTestBackend::Configure(Options("Solid white", {QStringLiteral("read-status-code \"%1\"").arg(c.status)}));
        const Scanned scanned = ScanOnce(*manager, BlackWhite300);
        EXPECT_EQ(scanned.code, c.code);
        EXPECT_FALSE(scanned.image);
    }
}

TEST_F(SaneSourceTest, SourcesAndTheUsersChoice)
{
    SaneTestBackend::Configure(Options("Solid white"));
    int asked = 0;
    std::optional<int> answer = 1;
    int shownCurrent = -2;
    // The chooser counts its calls, records the index shown as current, and returns answer: an
    // index picks that source, and an empty optional cancels.
    auto manager = CreateSaneSourceManager([&](const QList<ScanSourceIdentity>& sources, int current) {
        ++asked;
        shownCurrent = current;
        EXPECT_EQ(sources.size(), 2);
        if (sources.size() == 2) {
            EXPECT_EQ(sources[0].name, "test:0");
            EXPECT_EQ(sources[1].name, "test:1");
            EXPECT_FALSE(sources[0].productName.isEmpty());
        }
        return answer;
    });
    ScanSourceIdentity source;
    // Nothing works before the source manager is open.
    EXPECT_EQ(manager->OpenSource(source), ScanCode::Failure);
    ASSERT_EQ(manager->OpenManager(), ScanCode::Success);
    EXPECT_EQ(manager->OpenManager(), ScanCode::Failure);
    // With no stored choice, the default source is the first device, test:0.
    EXPECT_EQ(manager->GetDefaultSource(source), ScanCode::Success);
    EXPECT_EQ(source.name, "test:0");
    // Nothing is stored yet, so the chooser shows -1 as current. Picking index 1 sets the source
    // and stores test:1 in the ScanSource setting, which GetDefaultSource then returns.
    EXPECT_EQ(manager->UserSelectSource(source), ScanCode::Success);
    EXPECT_EQ(shownCurrent, -1);
    EXPECT_EQ(source.name, "test:1");
    EXPECT_EQ(Settings::Text(SettingsKey::ScanSource), "test:1");
    source = {};
    EXPECT_EQ(manager->GetDefaultSource(source), ScanCode::Success);
    EXPECT_EQ(source.name, "test:1");
    // Cancelling shows index 1 as current, returns Cancel and leaves the source as it was.
    answer.reset();
    EXPECT_EQ(manager->UserSelectSource(source), ScanCode::Cancel);
    EXPECT_EQ(shownCurrent, 1);
    EXPECT_EQ(source.name, "test:1");
    EXPECT_EQ(asked, 2);

    // Capabilities a source cannot take are refused.
    ASSERT_EQ(manager->OpenSource(source), ScanCode::Success);
    // Values out of the test device's range are refused with Failure.
    EXPECT_EQ(manager->SetCapability(ScanCapability::XferMech, 1), ScanCode::Failure);
    EXPECT_EQ(manager->SetCapability(ScanCapability::XResolution, 5000), ScanCode::Failure);
    EXPECT_EQ(manager->SetCapability(ScanCapability::PixelType, 7), ScanCode::Failure);
    EXPECT_EQ(manager->CloseSource(source), ScanCode::Success);
    EXPECT_EQ(manager->CloseManager(), ScanCode::Success);

    // Without scanners there is no source to choose or open.
    SaneTestBackend::Configure({}, {});
    ASSERT_EQ(manager->OpenManager(), ScanCode::Success);
    source = {};
    EXPECT_EQ(manager->GetDefaultSource(source), ScanCode::Failure);
    EXPECT_EQ(manager->UserSelectSource(source), ScanCode::Failure);
    EXPECT_EQ(manager->OpenSource(source), ScanCode::Failure);
    EXPECT_EQ(manager->CloseManager(), ScanCode::Success);
}

TEST_F(SaneSourceTest, DisablingStopsAScanUnderWay)
{
    // A slow scanner: a quarter of a second for every block of data.
    SaneTestBackend::Configure(Options("Solid white", {"read-limit true", "read-limit-size 16", "read-delay true",
                                                       "read-delay-duration 250000", "br_x 200.0", "br_y 200.0"}));
    // A 16-byte read limit with 250 ms between reads, over a 200 by 200 mm area, keeps the scan
    // running long after DisableSource is called.
    auto manager = CreateSaneSourceManager({});
    // Stopped while the device starts, and while it reads.
    for (int waitMs : {0, 500}) {
        // With 0 ms the scan is stopped as the device starts, and with 500 ms after some blocks
        // have been read.
        SCOPED_TRACE(waitMs);
        EventCatcher events;
        ASSERT_EQ(manager->OpenManager(), ScanCode::Success);
        ScanSourceIdentity source;
        ASSERT_EQ(manager->OpenSource(source), ScanCode::Success);
        ASSERT_EQ(manager->EnableSource(false), ScanCode::Success);
        QThread::msleep(waitMs);
        EXPECT_EQ(manager->DisableSource(), ScanCode::Success);
        // The stopped scan's late event is not taken for a page.
        events.Wait(1000);
        // The wait may end with no event. If one came late, ProcessEvent must not take it for a
        // page, and NativeTransfer must fail because the scan was stopped.
        ScanMessage message = ScanMessage::Null;
        if (events.caught) {
            EXPECT_EQ(manager->ProcessEvent(*events.caught, message), ScanCode::NotDsEvent);
        }
        std::unique_ptr<ScanImage> image;
        EXPECT_EQ(manager->NativeTransfer(image), ScanCode::Failure);
        EXPECT_EQ(manager->CloseSource(source), ScanCode::Success);
        EXPECT_EQ(manager->CloseManager(), ScanCode::Success);
    }
}

// A stand-in for the scanner helper that answers like the real one until the request named
// `stuck`, and then answers nothing ever again. A scan sends `page` (nothing when empty).
QString StuckHelper(const QTemporaryDir& dir, const QByteArray& stuck, const QByteArray& page = {})
{
    // The script prints ready, then answers each request line by its first word, and sleeps 600 s
    // on the stuck word so that it never answers again. devices names one device, scan answers ok
    // and then the page line (the shell no-op : when page is empty), and anything else gets ok.
    // The stuck word is in the file name, so each case has its own script.
    const QString path = dir.filePath(QStringLiteral("stuck-") + QString::fromLatin1(stuck));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n"
               "echo ready\n"
               "while read word rest; do\n"
               "  [ \"$word\" = \"" + stuck + "\" ] && exec sleep 600\n"
               "  case \"$word\" in\n"
               "    devices) echo 'ok 1'; echo 'test:0 Stuck%20scanner' ;;\n"
               "    scan) echo ok; " + (page.isEmpty() ? QByteArray(":") : "echo '" + page + "'") + " ;;\n"
               "    *) echo ok ;;\n"
               "  esac\n"
               "done\n");
    file.close();
    // Owner read, write and execute, so the file can be started as the helper program.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// Whatever the helper stops answering to, the call returns: the helper is killed, the call or
// the scan fails with the cause, and the source and the manager still close.
TEST_F(SaneSourceTest, AHelperThatStopsAnsweringIsKilledAndTheCauseIsKept)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* stuck;
        const char* page;
        ScanCode open;
        ScanCode enable;
        const char* problem;
    };
    // Each case gives the request the helper hangs on, the page line it sends, the expected open
    // and enable codes, and a text Problem() must hold. The 1000 ms limits make the messages read
    // 1 seconds. nothing matches no request, so only the page never comes. For end, the helper
    // reports a failed page and then hangs on the ending.
    const Case cases[] = {
        {"open", "", ScanCode::Failure, ScanCode::Failure, "did not answer within 1 seconds"},
        {"scan", "", ScanCode::Success, ScanCode::Failure, "did not answer within 1 seconds"},
        // The scan started and nothing more came: the watchdog ends it.
        {"nothing", "", ScanCode::Success, ScanCode::Success, "sent nothing for 1 seconds"},
        // The scan failed, and the helper hangs ending it, as a SANE backend may.
        {"end", "page failed Error%20during%20device%20I/O", ScanCode::Success, ScanCode::Success,
         "Error during device I/O"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stuck);
        ScanHelperLimits limits;
        limits.program = StuckHelper(dir, c.stuck, c.page);
        limits.answer = std::chrono::milliseconds(1000);
        limits.silence = std::chrono::milliseconds(1000);
        limits.stop = std::chrono::milliseconds(1000);
        // A new manager for each case, since each case runs its own helper program.
        auto manager = CreateSaneSourceManager({}, limits);
        // The events of earlier cases' scans are not this one's.
        QCoreApplication::processEvents();
        // Made after the pending events are drained, so events of earlier cases are not caught as
        // this one's.
        EventCatcher events;
        ASSERT_EQ(manager->OpenManager(), ScanCode::Success);
        ScanSourceIdentity source;
        ASSERT_EQ(manager->GetDefaultSource(source), ScanCode::Success);
        EXPECT_EQ(source.productName, "Stuck scanner");
        ASSERT_EQ(manager->OpenSource(source), c.open);
        // When opening fails, Problem must hold the cause, and CloseManager must still succeed.
        if (c.open != ScanCode::Success) {
            EXPECT_TRUE(manager->Problem().contains(c.problem)) << manager->Problem().toStdString();
            EXPECT_EQ(manager->CloseManager(), ScanCode::Success);
            continue;
        }
        ASSERT_EQ(manager->EnableSource(false), c.enable);
        if (c.enable != ScanCode::Success) {
            EXPECT_TRUE(manager->Problem().contains(c.problem)) << manager->Problem().toStdString();
        } else {
            // Enabling worked, so the event comes and belongs to the source, but the transfer
            // fails with no image and Problem holds the cause. EndTransfer, DisableSource and the
            // closes must all still succeed.
            ASSERT_TRUE(events.Wait());
            ScanMessage message = ScanMessage::Null;
            EXPECT_EQ(manager->ProcessEvent(*events.caught, message), ScanCode::DsEvent);
            std::unique_ptr<ScanImage> image;
            EXPECT_EQ(manager->NativeTransfer(image), ScanCode::Failure);
            EXPECT_FALSE(image);
            EXPECT_TRUE(manager->Problem().contains(c.problem)) << manager->Problem().toStdString();
            int pending = -1;
            EXPECT_EQ(manager->EndTransfer(pending), ScanCode::Success);
            EXPECT_EQ(manager->DisableSource(), ScanCode::Success);
        }
        EXPECT_EQ(manager->CloseSource(source), ScanCode::Success);
        EXPECT_EQ(manager->CloseManager(), ScanCode::Success);
    }
}

// A helper stuck while a scan is being stopped does not keep the caller waiting either.
TEST_F(SaneSourceTest, AHelperStuckStoppingAScanIsKilled)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ScanHelperLimits limits;
    // Only the cancel request hangs, and scan sends no page. DisableSource is expected to return
    // Success within the stop limit, and the stopped scan gives no image.
    limits.program = StuckHelper(dir, "cancel");
    limits.stop = std::chrono::milliseconds(1000);
    auto manager = CreateSaneSourceManager({}, limits);
    ASSERT_EQ(manager->OpenManager(), ScanCode::Success);
    ScanSourceIdentity source;
    ASSERT_EQ(manager->OpenSource(source), ScanCode::Success);
    ASSERT_EQ(manager->EnableSource(false), ScanCode::Success);
    EXPECT_EQ(manager->DisableSource(), ScanCode::Success);
    std::unique_ptr<ScanImage> image;
    EXPECT_EQ(manager->NativeTransfer(image), ScanCode::Failure);
    EXPECT_EQ(manager->CloseSource(source), ScanCode::Success);
    EXPECT_EQ(manager->CloseManager(), ScanCode::Success);
}

}  // namespace

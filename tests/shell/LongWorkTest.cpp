// The one way long work runs: on a worker while the progress window reports it, the
// questions of the work put on the interface thread, no other command started meanwhile,
// and Cancel reaching the work and the waits deep inside it. Scanner discovery runs so, and
// the window's event loop goes on while the scanners are looked for.
#include "tests/shell/LongWork.h"
#include "tests/shell/ShellFixture.h"

#include "platform/SaneSource.h"
#include "shell/CommandIds.h"
#include "shell/CommandTable.h"

#include <QProgressBar>
#include <QThread>
#include <QTimer>
#include <stdexcept>

namespace {

bool OnWorker()
{
    return QThread::currentThread() != QCoreApplication::instance()->thread();
}

TEST(LongWork, RunsOnAWorkerWhileTheWindowShowsItsReportsAndNoOtherCommandStarts)
{
    CCommandTable table;
    int ran = 0;
    table.Add({1, "Other", {}, {}, [&] { ++ran; }});
    bool worker = false;
    QString shown;
    bool refused = false;
    const WorkEnd end = RunLongWork(QStringLiteral("Reading"), [&](IProgress& progress) {
        worker = OnWorker();
        shown = OnInterfaceThread([] { return longwork::Window() ? longwork::Window()->Text() : QString(); });
        progress.SetText(QStringLiteral("Second phase"));
        // Reports reach the window before a question asked after them.
        shown += QLatin1Char('|') + OnInterfaceThread([] { return longwork::Window()->Text(); });
        refused = !OnInterfaceThread([&] { return table.Run(1); });
        EXPECT_FALSE(progress.CancelRequested());
        EXPECT_FALSE(ThreadWorkCancelled());
    });
    EXPECT_EQ(end, WorkEnd::Done);
    EXPECT_TRUE(worker);
    EXPECT_EQ(shown, "Reading|Second phase");
    EXPECT_TRUE(refused);
    EXPECT_EQ(ran, 0);
    EXPECT_FALSE(IsLongOperationRunning());
    EXPECT_EQ(longwork::Window(), nullptr);
    EXPECT_TRUE(table.Run(1));
    EXPECT_EQ(ran, 1);
}

TEST(LongWork, CancelReachesTheWorkAndItsWaitsAndAWorkInsideItRunsAsPartOfIt)
{
    bool seen = false;
    bool deepSeen = false;
    bool innerOnSameThread = false;
    const WorkEnd end = RunLongWork(QStringLiteral("Outer"), [&](IProgress& progress) {
        const QThread* outer = QThread::currentThread();
        EXPECT_TRUE(longwork::PressCancel());
        seen = progress.CancelRequested();
        deepSeen = ThreadWorkCancelled();
        const WorkEnd inner = RunLongWork(QStringLiteral("Inner"), [&](IProgress& own) {
            innerOnSameThread = QThread::currentThread() == outer && own.CancelRequested();
        });
        EXPECT_EQ(inner, WorkEnd::Cancelled);
    });
    EXPECT_EQ(end, WorkEnd::Cancelled);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(deepSeen);
    EXPECT_TRUE(innerOnSameThread);
    EXPECT_FALSE(ThreadWorkCancelled()) << "the interface thread runs no work";
    EXPECT_FALSE(IsLongOperationRunning());
}

TEST(LongWork, AFailureOfTheWorkComesBackToTheCommand)
{
    EXPECT_THROW(RunLongWork(QStringLiteral("Failing"), [](IProgress&) { throw std::runtime_error("lost"); }),
                 std::runtime_error);
    EXPECT_FALSE(IsLongOperationRunning());
}

// Select Source and Acquire over the scanner manager with a helper that never answers, as a
// machine whose scanner search hangs: the window keeps handling its events (a timer fires),
// says what it is doing, and Cancel stops the search with a line in the status bar.
class ScannerDiscovery : public ShellFixture {};

TEST_F(ScannerDiscovery, KeepsTheWindowLiveSaysSoAndStopsOnCancel)
{
    ASSERT_TRUE(Start("user1", "pw1"));
    ScanHelperLimits limits;
    limits.program = QStringLiteral("/bin/cat");  // reads the requests and never answers
    std::unique_ptr<IScanSourceManager> manager = CreateSaneSourceManager(
        [](const QList<ScanSourceIdentity>&, int) -> std::optional<int> { return std::nullopt; }, limits);
    IScanSourceManager* previous = ScanSourceManager();
    SetScanSourceManager(manager.get());
    for (const int command : {int(Cmd::SelectSource), int(Cmd::Acquire)}) {
        SCOPED_TRACE(command);
        m_prompt.Clear();
        int ticks = 0;
        QString said;
        bool busy = false;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (++ticks == 3) {
                said = longwork::Window() ? longwork::Window()->Text() : QString();
                // The search reports no steps: its bar moves to and fro rather than sit empty.
                const QProgressBar* bar =
                    longwork::Window()
                        ? longwork::Window()->findChild<QProgressBar*>(QString::number(CProgressWindow::kIdBar))
                        : nullptr;
                busy = bar && bar->minimum() == 0 && bar->maximum() == 0;
                EXPECT_TRUE(longwork::PressCancel());
            }
        });
        timer.start(10);
        EXPECT_TRUE(Commands().Run(command));
        timer.stop();
        EXPECT_GE(ticks, 3);
        EXPECT_EQ(said, "Looking for scanners...");
        EXPECT_TRUE(busy);
        EXPECT_TRUE(m_prompt.texts().isEmpty()) << m_prompt.texts().join('|').toStdString();
        EXPECT_EQ(Frame().StatusMessage(),
                  command == int(Cmd::Acquire)
                      ? "Acquire cancelled while looking for scanners: nothing was scanned."
                      : "Select Source cancelled while looking for scanners: the scanner chosen before stays chosen.");
        EXPECT_FALSE(IsLongOperationRunning());
    }
    SetScanSourceManager(previous);
}

}  // namespace

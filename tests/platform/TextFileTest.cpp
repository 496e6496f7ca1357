/*
 * Tests the text-file helpers: reading lines from a device, reading and writing whole files,
 * appends that must land whole, removing and rewriting appended files, and FileReplace::WriteOver.
 * The append tests steer the code through named fault points. ScopedKillPoint makes the append
 * throw KilledAt at a named point. FaultPoint::SetHook installs a callback that runs at every
 * point, and each test must restore the previous hook. SecondAppend uses that hook to start a
 * competing append on its own thread at a chosen moment. It then waits until that append blocks at
 * "append:waiting" or has finished.
 */
#include "platform/TextFile.h"
#include "platform/Errors.h"
#include "platform/FileReplace.h"
#include "platform/PromptService.h"
#include "tests/common/FaultInjection.h"
#include "tests/common/TestEnvironment.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Calls ReadLine a fixed number of times, so a case can ask for more lines than the bytes hold and
// see what comes back once the input is used up. The buffer has no file name, so the name that
// picks the end-of-input rule is passed in.
QStringList ReadAll(const QByteArray& bytes, const QString& name, int calls)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QStringList lines;
    for (int i = 0; i < calls; ++i) lines << ReadLine(buffer, name);
    return lines;
}

}  // namespace

TEST(ReadLine, SplitsOnCrAndLfAndSkipsLeadingBlanksOnly)
{
    struct Case {
        QByteArray bytes;
        QString name;
        QStringList expected;
    };
    // Each case lists one result per call. Only leading spaces are dropped; a leading tab and
    // trailing blanks stay. CR and LF each end a line, so "one\r\ntwo\r\n" yields "one", "",
    // "two", "". Past the end, a ".lay" name answers "End Layout" on every call, even for empty
    // input, while any other name answers "".
    const Case cases[] = {
        {"  a b \tc  \nnext", "x.txt", {"a b \tc  ", "next", "", ""}},
        {"one\r\ntwo\r\n", "x.txt", {"one", "", "two", "", ""}},
        {"a\rb\n\nc", "x.txt", {"a", "b", "", "c", ""}},
        {"\tkept\n", "x.txt", {"\tkept", ""}},
        {"   \nz", "page.lay", {"", "z", "End Layout", "End Layout"}},
        {"", "page.lay", {"End Layout"}},
        {"last", "page.op", {"last", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadAll(c.bytes, c.name, c.expected.size()), c.expected) << c.bytes.constData();
}

// With no name argument, ReadLine takes the end-of-input rule from the QFile's own path, so the
// ".lay" suffix gives "End Layout" after the only line.
TEST(ReadLine, TakesTheLayRuleFromTheFilesOwnName)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("p.lay");
    WriteWholeFile(path, "x\n");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(ReadLine(file), "x");
    EXPECT_EQ(ReadLine(file), "End Layout");
}

TEST(SmallRoutines, NumbersAndSlashes)
{
    // INT_MIN is checked because its magnitude does not fit an int.
    EXPECT_EQ(IntToString(INT_MIN), "-2147483648");
    EXPECT_EQ(IntToString(0), "0");
    EXPECT_EQ(BackslashToSlash("C:\\Veltra\\Naxo"), "C:/Veltra/Naxo");
    EXPECT_EQ(BackslashToSlash("a/b"), "a/b");
}

TEST(WholeFiles, RoundTripStopsAtZeroAndMissingIsSilent)
{
    // The recorded prompts let the test show that a missing file is read as "" without any message
    // to the user.
    ScopedScriptedPrompt prompts;
    QTemporaryDir dir;
    EXPECT_EQ(ReadWholeFile(dir.filePath("missing")), "");
    // The bytes contain a zero at index 2, and reading stops there, so only "ab" comes back.
    WriteWholeFileBytes(dir.filePath("z"), QByteArray("ab\0cd", 5));
    EXPECT_EQ(ReadWholeFile(dir.filePath("z")), "ab");
    WriteWholeFile(dir.filePath("e"), "");
    EXPECT_EQ(QFile(dir.filePath("e")).size(), 0);
    EXPECT_TRUE(prompts.texts().isEmpty());
    // A path whose folder does not exist throws FileError rather than failing quietly.
    EXPECT_THROW(WriteWholeFile(dir.filePath("no/such/folder/f"), "x"), FileError);
}

TEST(WholeFiles, AnAppendAKillStoppedHalfWayIsCutBackBeforeTheNextOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("train.dat");
    // Reads the raw bytes, so the CR LF pairs and the partial tail are compared exactly.
    const auto contents = [&] { return TestEnvironment::ReadBytes(path, "(none)"); };
    AppendToFile(path, "head\r\n");
    {
        ScopedKillPoint kill("append:half-written");
        // The kill leaves the first bytes of the record in the file together with a note of the
        // append, as the next check shows.
        EXPECT_THROW(AppendToFile(path, "object('torn',[x(1)=.y]).\r\n"), KilledAt);
    }
    EXPECT_EQ(contents(), "head\r\nobject('torn'");  // what the kill left
    // Before writing, the next append cuts the file back to where the killed one began, so the
    // torn "object('torn'" disappears and the note is removed.
    AppendToFile(path, "object('next',[x(1)=.y]).\r\n");
    EXPECT_EQ(contents(), "head\r\nobject('next',[x(1)=.y]).\r\n");
    EXPECT_FALSE(QFileInfo::exists(AppendNoteOf(path)));

    // A reader cuts it back too; a note that does not fit the file leaves the file alone.
    {
        ScopedKillPoint kill("append:half-written");
        EXPECT_THROW(AppendToFile(path, "object('torn',[x(1)=.y]).\r\n"), KilledAt);
    }
    // A reader can do the same repair. It returns true when it cut something back, and false on
    // the second call because the note is gone.
    EXPECT_TRUE(RecoverInterruptedAppend(path));
    EXPECT_EQ(contents(), "head\r\nobject('next',[x(1)=.y]).\r\n");
    EXPECT_FALSE(RecoverInterruptedAppend(path));
    {
        ScopedKillPoint kill("append:half-written");
        EXPECT_THROW(AppendToFile(path, "object('torn',[x(1)=.y]).\r\n"), KilledAt);
    }
    // The file is replaced while the note still describes the old one. Recovery then refuses to
    // cut, keeps "replaced\r\n" intact and removes the note.
    WriteWholeFile(path, "replaced\r\n");  // a new file under the same name
    EXPECT_FALSE(RecoverInterruptedAppend(path));
    EXPECT_EQ(contents(), "replaced\r\n");
    EXPECT_FALSE(QFileInfo::exists(AppendNoteOf(path)));
}

namespace {

// Another writer's append of `bytes`, started by Start() (or at the fault point `startAt`)
// on a thread of its own; Start() returns once that append waits for the file or has ended.
// A test starts it in the middle of an operation, as a second window or a background pass
// would.
class SecondAppend {
public:
    // The hook replaces whatever hook was installed, and the destructor puts it back. The hook
    // runs for fault points on every thread, including the competing append's own thread.
    SecondAppend(QString path, QByteArray bytes, QByteArray head, std::string startAt = {})
        : m_path(std::move(path)), m_bytes(std::move(bytes)), m_head(std::move(head))
    {
        m_previous = FaultPoint::SetHook([this, startAt](const char* name) {
            // "append:waiting" means some append is blocked on the lock, so Start can return and
            // let the first append go on.
            if (std::string(name) == "append:waiting")
                Release();
            else if (name == startAt)
                Start();
        });
    }
    // The thread is joined before the previous hook is restored, because the thread uses this
    // object's members and its fault points still call this hook.
    ~SecondAppend()
    {
        if (m_thread.joinable()) m_thread.join();
        FaultPoint::SetHook(m_previous);
    }
    void Start()
    {
        // The competing append passes the same startAt point on its own thread. The exchange keeps
        // it from starting a third append there.
        if (m_started.exchange(true)) return;
        m_thread = std::thread([this] {
            try {
                AppendToFile(m_path, m_bytes, m_head);
            } catch (...) {
                m_failure = std::current_exception();
            }
            // Releasing after the append ends keeps Start from waiting forever when that append
            // never had to wait or threw.
            Release();
        });
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate covers a Release that happens before this wait begins.
        m_changed.wait(lock, [this] { return m_waitsOrEnded; });
    }
    // Waits for the append to end; true when it ended without an error.
    bool Succeeded()
    {
        // The join also makes m_failure, which the thread wrote, safe to read here.
        if (m_thread.joinable()) m_thread.join();
        return !m_failure;
    }

private:
    void Release()
    {
        const std::lock_guard<std::mutex> guard(m_mutex);
        m_waitsOrEnded = true;
        m_changed.notify_all();
    }

    QString m_path;
    QByteArray m_bytes, m_head;
    FaultPoint::Hook m_previous;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Set under m_mutex by Release and read by Start's wait.
    bool m_waitsOrEnded = false;
    std::atomic<bool> m_started{false};
    std::thread m_thread;
    std::exception_ptr m_failure;
};

}  // namespace

TEST(WholeFiles, AnAppendStartedDuringAnotherWaitsForItAndBothLandWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("train.dat");
    const QByteArray head = "head\r\n";
    const QByteArray large = "object('large',[" + QByteArray(100000, 'x') + "]).\r\n";
    const QByteArray small = "object('small',[a(1)=.b]).\r\n";
    {
        // The second append starts while the large one is half written. Start blocks inside the
        // first append until the second one waits for the lock.
        SecondAppend second(path, small, head, "append:half-written");
        EXPECT_NO_THROW(AppendToFile(path, large, head));
        EXPECT_TRUE(second.Succeeded());
    }
    // The head appears once, and the small record follows the whole large one, so the waiting
    // append did not write into the middle of the first.
    EXPECT_EQ(TestEnvironment::ReadBytes(path, "(none)"), head + large + small);
    EXPECT_FALSE(QFileInfo::exists(AppendNoteOf(path)));
    // The lock file is gone once both appends have ended.
    EXPECT_FALSE(QFileInfo::exists(AppendLockOf(path)));
}

TEST(WholeFiles, AnAppendDuringARewriteLandsAfterIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("train.dat");
    AppendToFile(path, "object('first').\r\n", "old head\r\n");
    {
        // This append is started by hand from inside the rewrite callback, not at a fault point.
        SecondAppend second(path, "object('second').\r\n", {});
        // The callback receives the file's current bytes, and what it returns replaces them. The
        // second append is started while the rewrite holds the file.
        RewriteAppendedFile(path, [&](const QByteArray& bytes) -> std::optional<QByteArray> {
            second.Start();
            QByteArray rewritten = bytes;
            return rewritten.replace("old head", "new head");
        });
        EXPECT_TRUE(second.Succeeded());
    }
    // "object('second')" comes after the rewritten head, so the append waited and was not lost to
    // the rewrite's replacement.
    EXPECT_EQ(TestEnvironment::ReadBytes(path, "(none)"), "new head\r\nobject('first').\r\nobject('second').\r\n");
    // A rewrite that answers nothing leaves the file as it is.
    RewriteAppendedFile(path, [](const QByteArray&) { return std::optional<QByteArray>(); });
    EXPECT_EQ(TestEnvironment::ReadBytes(path, "(none)"), "new head\r\nobject('first').\r\nobject('second').\r\n");
}

TEST(WholeFiles, ARemovalDuringAnAppendWaitsForItToEnd)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("train.dat");
    bool removed = false;
    {
        // The removal starts while the append is half-way, as the wizard deletes a task's old
        // file: the append that was told it succeeded is not written into a file already gone.
        std::thread removal;
        std::atomic<bool> waited{false};
        const FaultPoint::Hook previous = FaultPoint::SetHook([&](const char* name) {
            const std::string point(name);
            if (point == "append:waiting") waited = true;
            // Only the main append's half-written point starts a removal. The joinable check keeps
            // the removal's own fault points, and any repeat of the point, from starting another.
            if (point != "append:half-written" || removal.joinable()) return;
            removal = std::thread([&] {
                RemoveAppendedFile(path);
                removed = true;
            });
            // The removal has nothing to wait on but this append's lock.
            while (!waited && !removed) std::this_thread::yield();
        });
        AppendToFile(path, "object('x').\r\n", "head\r\n");
        // The file still exists when the append returns, so the removal did not delete it while
        // the append was under way.
        EXPECT_TRUE(QFileInfo::exists(path)) << "removed while its append was under way";
        removal.join();
        // The hook is restored only after the join, because the removal thread can still reach
        // fault points until then.
        FaultPoint::SetHook(previous);
    }
    EXPECT_TRUE(removed);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(QFileInfo::exists(AppendNoteOf(path)));
}

TEST(WholeFiles, RemovingAFileNeverMadeWaitsForNoAppend)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("rules.pl");
    // Another program holds the appends' lock but has made nothing yet.
    QLockFile held(AppendLockOf(path));
    // The lock is held although the file was never created.
    ASSERT_TRUE(held.tryLock());
    bool waited = false;
    const FaultPoint::Hook previous = FaultPoint::SetHook([&](const char* name) {
        if (std::string(name) == "append:waiting") waited = true;
    });
    // Removal returns without reaching "append:waiting", so a held lock on a file that does not
    // exist does not block it.
    EXPECT_NO_THROW(RemoveAppendedFile(path));
    FaultPoint::SetHook(previous);
    EXPECT_FALSE(waited);
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(WholeFiles, AppendsLandWholeOrNotAtAll)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("train.dat");
    AppendToFile(path, "head\r\n");
    AppendToFile(path, "object\r\n");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("head\r\nobject\r\n"));
    EXPECT_THROW(AppendToFile(dir.filePath("no/such/folder/f"), "x"), FileError);
    // A device that takes nothing: the write fails and is reported.
    if (QFileInfo::exists("/dev/full")) {
        // Writing to the full device fails, and the append reports it as FileError.
        EXPECT_THROW(AppendToFile("/dev/full", QByteArray(70000, 'x')), FileError);
    }
}

TEST(FileReplace, WriteOverReplacesTheWholeFileAndKeepsItsPermissions)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("page.dat");
    // WriteOver reports failure by returning false, not by throwing.
    ASSERT_TRUE(FileReplace::WriteOver(path, "first, longer content\n"));
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    // The new content is shorter and contains a zero byte, and all three bytes are written.
    ASSERT_TRUE(FileReplace::WriteOver(path, QByteArray("2\0x", 3)));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("2\0x", 3));
    EXPECT_EQ(QFile::permissions(path) & 0x7077,  // the owner, group and other bits
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    // Nothing but the file is left beside it, and a folder that is not there is a failure.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"page.dat"});
    EXPECT_FALSE(FileReplace::WriteOver(dir.filePath("no/such/folder/page.dat"), "x"));
}

TEST(FileReplace, WriteOverLeavesAFileThatHoldsTheBytesAndReplacesAnyOther)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("page.dat");
    // Returns the file's inode number, or 0 when stat fails, so a test can tell whether WriteOver
    // kept the same file or put a new one in its place.
    const auto inode = [&path] {
        struct stat status {};
        return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : ino_t{0};
    };
    ASSERT_TRUE(FileReplace::WriteOver(path, "1,2,3\n"));
    struct Case {
        QByteArray bytes;
        bool sameFile;
    };
    // The same bytes; the same length with one byte changed; a longer and a shorter content.
    for (const Case& c : {Case{"1,2,3\n", true}, Case{"1,2,4\n", false}, Case{"1,2,4\n7\n", false}, Case{"1\n", false},
                          Case{"1\n", true}}) {
        SCOPED_TRACE(c.bytes.toStdString());
        const ino_t before = inode();
        ASSERT_TRUE(FileReplace::WriteOver(path, c.bytes));
        // Unchanged bytes keep the inode. Any change of content, even one byte at the same length,
        // gives a new inode, so such a file is replaced rather than written in place. The last
        // case repeats "1\n" and keeps the inode.
        EXPECT_EQ(inode() == before, c.sameFile);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), c.bytes);
    }
}

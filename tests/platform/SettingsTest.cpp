/*
 * Checks that Settings reads its INI file afresh at each read, and that it neither reads nor
 * writes a file it finds unreadable. The first test edits the file by hand between reads and
 * covers changed, added and removed keys, a write by the program, and a deleted file. The second
 * writes a control character, a Latin-1 byte or NUL bytes, then checks that the drive root, the
 * install root and the database connection all fall back to their defaults.
 */
#include "platform/Database.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "tests/common/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using SettingsTest = TestEnvironment::FreshInstall;
using TestEnvironment::ScopedEnv;

// Truncate so a shorter text leaves no bytes of the last write. A failed ASSERT here ends only
// this helper, not the calling test.
void WriteText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(text), text.size());
}

}  // namespace

// Reads come from the file as it is at each read: an edit by hand between two reads is seen.
TEST_F(SettingsTest, AnEditOfTheFileIsSeenByTheNextRead)
{
    const QString path = QDir(driveRoot()).filePath(QStringLiteral("edited.ini"));
    Settings::SetFile(path);
    WriteText(path, "[Paths]\nDriveRoot=/first\n[Learning]\nMaxMemoryMB=512\n");
    // ChildMemoryMegabytes is read from MaxMemoryMB under Learning, and a key missing from the
    // file gives the default passed in.
    EXPECT_EQ(Settings::Text(SettingsKey::DriveRoot), "/first");
    EXPECT_EQ(Settings::Text(SettingsKey::DriveRoot), "/first");
    EXPECT_EQ(Settings::Value(SettingsKey::ChildMemoryMegabytes).toInt(), 512);
    EXPECT_EQ(Settings::Text(SettingsKey::OcrExecutable, QStringLiteral("absent")), "absent");

    WriteText(path, "[Paths]\nDriveRoot=/other/root\n[Learning]\nMaxMemoryMB=256\n");
    // Values reads the keys in the order given, and a missing key is an invalid QVariant rather
    // than an empty string.
    const QVariantList values = Settings::Values({SettingsKey::DriveRoot, SettingsKey::ChildMemoryMegabytes,
                                                  SettingsKey::OcrExecutable});
    ASSERT_EQ(values.size(), 3);
    EXPECT_EQ(values[0].toString(), "/other/root");
    EXPECT_EQ(values[1].toInt(), 256);
    EXPECT_FALSE(values[2].isValid());

    // A key the edit adds, one it removes, and the program's own write.
    WriteText(path, "[Paths]\nDriveRoot=/other\n[OcrSection]\nOcrExecutable=/bin/reader\n");
    EXPECT_EQ(Settings::Text(SettingsKey::OcrExecutable), "/bin/reader");
    // The edit dropped MaxMemoryMB, so the default 4096 comes back, not the old 256.
    EXPECT_EQ(Settings::Value(SettingsKey::ChildMemoryMegabytes, 4096).toInt(), 4096);
    ASSERT_TRUE(Settings::SetValue(SettingsKey::DriveRoot, QStringLiteral("/written")));
    EXPECT_EQ(Settings::Text(SettingsKey::DriveRoot), "/written");

    // Gone, the file gives no values.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(Settings::Text(SettingsKey::DriveRoot, QStringLiteral("none")), "none");
}

// A file the program calls unreadable is not read: the drive root and the database driver are
// the defaults, and nothing the program does writes to the file.
TEST_F(SettingsTest, AFileThatCannotBeReadGivesTheDefaultsAndIsLeftAsItIs)
{
    const QString defaultRoot = QDir(driveRoot()).filePath(QStringLiteral("default-root"));
    const QString brokenRoot = QDir(driveRoot()).filePath(QStringLiteral("broken-root"));
    ASSERT_TRUE(QDir().mkpath(defaultRoot + QStringLiteral("/Veltra")));
    ASSERT_TRUE(QDir().mkpath(brokenRoot));
    // The environment variable gives the default drive root, which must win over the DriveRoot
    // line of a file that is refused.
    const ScopedEnv environmentRoot("VELTRA_DRIVE_ROOT", QFile::encodeName(defaultRoot));
    const QByteArray head = "[Paths]\nDriveRoot=" + QFile::encodeName(brokenRoot) + "\n";
    const QByteArray tail = "[Database]\nDriver=QODBC\nDataSource=Elsewhere\n";
    const struct {
        const char* what;
        QByteArray line;
    } cases[] = {
        {"control character", QByteArray("; saved by \x1b[1mhand\n")},
        {"Latin-1", QByteArray("; caf\xe9 notes\n")},
        {"NUL line", QByteArray("\0\0\0\n", 4)},
    };
    const QString path = QDir(driveRoot()).filePath(QStringLiteral("broken.ini"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray bytes = head + c.line + tail;
        WriteText(path, bytes);
        Settings::SetFile(path);
        // SetFile must record a reason in ReadProblem for every case.
        ASSERT_FALSE(Settings::ReadProblem().isEmpty());

        EXPECT_EQ(Paths::DriveRoot().toStdString(), defaultRoot.toStdString());
        EXPECT_EQ(Paths::InstallRoot().toStdString(), (defaultRoot + QStringLiteral("/Veltra")).toStdString());
        EXPECT_FALSE(Settings::Contains(SettingsKey::DbDriver));
        for (const QVariant& value : Settings::Values({SettingsKey::DbDriver, SettingsKey::DriveRoot}))
            EXPECT_FALSE(value.isValid()) << value.toString().toStdString();
        // A throw from the connection becomes a test failure, so the later checks and cases still
        // run. The driver must be QSQLITE on the database file, though the refused file names
        // QODBC.
        try {
            const Db::Connection connection;
            EXPECT_EQ(connection.db().driverName().toStdString(), "QSQLITE");
            EXPECT_EQ(connection.db().databaseName().toStdString(), Paths::DatabaseFile().toStdString());
        } catch (const DbError& e) {
            ADD_FAILURE() << e.text().toStdString();
        }

        // A write to a refused file fails, and Remove must leave it alone: the bytes on disk are
        // compared with the bytes written.
        EXPECT_FALSE(Settings::SetValue(SettingsKey::DriveRoot, QStringLiteral("/written")));
        Settings::Remove(SettingsKey::DbDriver);
        EXPECT_EQ(TestEnvironment::ReadBytes(path), bytes);
    }
}

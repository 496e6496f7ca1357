// What the program says of the files it starts from when they cannot be used: a database
// file that is no database or cannot be written, a settings file that cannot be read.
#include "platform/Database.h"
#include "platform/Settings.h"
#include "tests/common/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Each test gets a fresh installation from FreshInstall and its own temporary folder, which is
// removed when the test ends.
class StartupFilesTest : public TestEnvironment::FreshInstall {
protected:
    // The text the first connection to the SQLite file fails with ("" when it opens).
    static QString OpeningError(const QString& file)
    {
        // Points the settings at the SQLite file. The connection exists only inside the try block,
        // so opening is the only thing tested.
        Settings::SetValue(SettingsKey::DbDriver, QStringLiteral("QSQLITE"));
        Settings::SetValue(SettingsKey::DbFile, file);
        try {
            Db::Connection connection;
        } catch (const DbError& e) {
            return e.text();
        }
        return QString();
    }
    static void Write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        // In a void helper, ASSERT returns from the helper, not from the test.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QTemporaryDir dir;
};

}  // namespace

TEST_F(StartupFilesTest, ADatabaseFileThatCannotBeUsedIsNamedWithWhatToDo)
{
    const QString text = dir.filePath("notes.txt");
    Write(text, QByteArray("These are my notes, not a database.\n").repeated(200));
    const QString notADatabase = OpeningError(text);
    // The message names the file, the settings file that set it, and the setup program to run.
    EXPECT_TRUE(notADatabase.contains(QDir::toNativeSeparators(text))) << notADatabase.toStdString();
    EXPECT_TRUE(notADatabase.contains("is not a database of this program")) << notADatabase.toStdString();
    EXPECT_TRUE(notADatabase.contains(QDir::toNativeSeparators(Settings::FilePath())));
    EXPECT_TRUE(notADatabase.contains("veltra-setup"));

    const QString nowhere = dir.filePath("gone/veltra.sqlite");
    const QString missing = OpeningError(nowhere);
    EXPECT_TRUE(missing.contains(QDir::toNativeSeparators(nowhere))) << missing.toStdString();
    // For a path whose folder is missing, the message names that folder as not existing.
    EXPECT_TRUE(missing.contains(QDir::toNativeSeparators(dir.filePath("gone")) + " does not exist"));

    // A folder this user cannot write (root writes everywhere, so only others can try).
    if (geteuid() != 0) {
        const QString locked = dir.filePath("locked");
        ASSERT_TRUE(QDir().mkpath(locked));
        // Read and execute only: no file can be created in this folder.
        ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        const QString readOnly = OpeningError(locked + "/veltra.sqlite");
        EXPECT_TRUE(readOnly.contains("read-only for this user")) << readOnly.toStdString();
        EXPECT_TRUE(readOnly.contains(QDir::toNativeSeparators(locked)));
        // Write is given back so the temporary folder can be removed at the end.
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // A writable folder with no file yet opens without error, giving the empty text.
    EXPECT_EQ(OpeningError(dir.filePath("veltra.sqlite")), "");
}

TEST_F(StartupFilesTest, ASettingsFileThatCannotBeReadIsNamedAndNeverWrittenOver)
{
    const QString previous = Settings::FilePath();
    const QString garbage = dir.filePath("garbage.ini");
    QByteArray bytes(4096, Qt::Uninitialized);
    // The fixed seed gives the same bytes on every run, so a failure repeats.
    QRandomGenerator generator(65);
    for (char& byte : bytes) byte = char(generator.bounded(256));
    Write(garbage, bytes);
    Settings::SetFile(garbage);
    const QString problem = Settings::ReadProblem();
    EXPECT_TRUE(problem.contains(QDir::toNativeSeparators(garbage))) << problem.toStdString();
    // The unreadable file is never rewritten. SetValue reports false, and after Remove as well the
    // bytes stay unchanged.
    EXPECT_FALSE(Settings::SetValue(SettingsKey::DbFile, "/elsewhere.sqlite"));
    Settings::Remove(SettingsKey::DbFile);
    EXPECT_EQ(TestEnvironment::ReadBytes(garbage), bytes);

    Settings::SetFile(dir.filePath("fresh.ini"));
    // A file that does not exist yet is no problem, and writing to it succeeds.
    EXPECT_EQ(Settings::ReadProblem(), "");  // none yet
    EXPECT_TRUE(Settings::SetValue(SettingsKey::DbFile, "/elsewhere.sqlite"));
    EXPECT_EQ(Settings::ReadProblem(), "");
    // Later code, including the fixture's teardown, uses the previous settings file again.
    Settings::SetFile(previous);
}

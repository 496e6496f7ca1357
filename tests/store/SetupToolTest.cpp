// The setup program as run.sh runs it: a new installation, then a second run.
#include "tests/common/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <gtest/gtest.h>

using SetupToolTest = TestEnvironment::FreshInstall;

namespace {
struct SetupRun {
    int exitCode = -1;
    QString out, err;
};

SetupRun RunSetup(const QString& home, const QStringList& args = {})
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("VELTRA_SETTINGS", home + "/settings.ini");
    env.insert("VELTRA_DRIVE_ROOT", home + "/drive");
    env.insert("VELTRA_BLOCK_DEFAULTS", home + "/blocks");
    env.insert("XDG_DATA_HOME", home + "/data");
    // Any executable will do for the desktop entry.
    env.insert("VELTRA_EXECUTABLE", QStringLiteral(VELTRA_SETUP_EXECUTABLE));
    for (const char* variable : {"VELTRA_DB_USER_NAME", "VELTRA_DB_PASSWORD", "VELTRA_ROOT_PASSWORD"})
        env.remove(variable);
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(VELTRA_SETUP_EXECUTABLE), args);
    EXPECT_TRUE(process.waitForFinished(30000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}
}  // namespace

TEST_F(SetupToolTest, SetsUpOnceWithTheDefaultsFileWarnsOfItsCredentialsAndNeverPrintsThem)
{
    // A home of its own: the fixture's settings file already names a drive root.
    const QString home = driveRoot() + "/home";
    ASSERT_TRUE(QDir().mkpath(home + "/blocks"));
    for (const char* name : {"/blocks/Names", "/blocks/Blocks.dtr"}) {
        QFile file(home + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const SetupRun first = RunSetup(home);
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(home + "/drive/Veltra/veltra.sqlite"));
    EXPECT_TRUE(QFileInfo(home + "/drive/Veltra/Users").isDir());
    EXPECT_TRUE(first.err.contains("warning:")) << first.err.toStdString();

    QSettings settings(home + "/settings.ini", QSettings::IniFormat);
    const QSettings defaults(QFileInfo(VELTRA_SETUP_EXECUTABLE).path() + "/veltra-setup-defaults.ini",
                             QSettings::IniFormat);
    const QString password = settings.value("Database/Password").toString();
    ASSERT_FALSE(password.isEmpty());
    EXPECT_EQ(password, defaults.value("Database/Password").toString());
    EXPECT_EQ(settings.value("Database/UserName").toString(), defaults.value("Database/UserName").toString());
    EXPECT_EQ(settings.value("Database/Driver").toString(), "QSQLITE");
    EXPECT_FALSE((first.out + first.err).contains(password));
    EXPECT_TRUE(QFileInfo::exists(home + "/data/applications/veltra.desktop"));
    EXPECT_TRUE(QFileInfo::exists(home + "/data/icons/hicolor/scalable/apps/veltra.svg"));
    // The recogniser the workbench starts.
    const QFileInfo recogniser(home + "/drive/Veltra/Naxo/recog");
    EXPECT_TRUE(recogniser.isFile() && recogniser.isExecutable());
    // The learner and the start file the workbench rewrites before every start.
    const QFileInfo learner(home + "/drive/Veltra/naxo/Naxo Application/naxo");
    EXPECT_TRUE(learner.isFile() && learner.isExecutable());
    EXPECT_TRUE(QFileInfo(home + "/drive/Veltra/naxo/Naxo Application/in_data.nxo").isFile());

    const SetupRun second = RunSetup(home);
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_TRUE(second.out.contains("Nothing to do")) << second.out.toStdString();
    EXPECT_TRUE(second.err.isEmpty()) << second.err.toStdString();

    EXPECT_EQ(RunSetup(home, {"--bogus"}).exitCode, 2);
}

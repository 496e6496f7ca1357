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

// What the setup runs with in a test: a home of the test's own (so nothing reaches the real
// one, whatever the setup does), a settings file and a drive root of their own.
QProcessEnvironment SetupEnvironment(const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/config");
    env.insert("XDG_DATA_HOME", home + "/data");
    env.insert("VELTRA_SETTINGS", home + "/settings.ini");
    env.insert("VELTRA_DRIVE_ROOT", home + "/drive");
    env.insert("VELTRA_BLOCK_DEFAULTS", home + "/blocks");
    // Any executable will do for the desktop entry.
    env.insert("VELTRA_EXECUTABLE", QStringLiteral(VELTRA_SETUP_EXECUTABLE));
    for (const char* variable : {"VELTRA_DB_USER_NAME", "VELTRA_DB_PASSWORD", "VELTRA_ROOT_PASSWORD"})
        env.remove(variable);
    return env;
}

SetupRun RunSetup(const QProcessEnvironment& env, const QStringList& args = {})
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(VELTRA_SETUP_EXECUTABLE), args);
    EXPECT_TRUE(process.waitForFinished(30000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

SetupRun RunSetup(const QString& home, const QStringList& args = {})
{
    return RunSetup(SetupEnvironment(home), args);
}

// A block defaults folder the setup takes as it is.
void MakeBlockDefaults(const QString& home)
{
    ASSERT_TRUE(QDir().mkpath(home + "/blocks"));
    for (const char* name : {"/blocks/Names", "/blocks/Blocks.dtr"}) {
        QFile file(home + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
}
}  // namespace

TEST_F(SetupToolTest, SetsUpOnceWithTheDefaultsFileWarnsOfItsCredentialsAndNeverPrintsThem)
{
    // A home of its own: the fixture's settings file already names a drive root.
    const QString home = driveRoot() + "/home";
    MakeBlockDefaults(home);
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
    // Only the root user's default password, still in use, is worth a warning again.
    EXPECT_EQ(second.err.trimmed().split('\n').size(), 1) << second.err.toStdString();
    EXPECT_TRUE(second.err.contains("password is still the installation's default")) << second.err.toStdString();

    EXPECT_EQ(RunSetup(home, {"--bogus"}).exitCode, 2);
}

namespace {
struct DesktopCase {
    const char* name;
    bool ownSettingsFile;   // no $VELTRA_SETTINGS
    bool otherDriveRoot;    // $VELTRA_DRIVE_ROOT away from home
    bool settingsNameRoot;  // the user's settings file names a drive root
    bool entry;
};

const DesktopCase kDesktopCases[] = {
    {"ASettingsFileOfItsOwn", false, false, false, false},
    {"AnotherDriveRoot", true, true, false, false},
    {"TheUsersInstallation", true, false, false, true},
    {"ADriveRootTheUsersSettingsName", true, true, true, true},
};

// The case's name stands for it in the test's name.
void PrintTo(const DesktopCase& c, std::ostream* os)
{
    *os << c.name;
}

// Each case runs the setup afresh, so the cases run side by side.
class SetupToolDesktopEntry : public TestEnvironment::FreshInstall,
                              public ::testing::WithParamInterface<DesktopCase> {};
}  // namespace

TEST_P(SetupToolDesktopEntry, IsWrittenOnlyForTheInstallationTheDesktopStartsTheWorkbenchOn)
{
    const DesktopCase& c = GetParam();
    const QString home = driveRoot() + "/home";
    MakeBlockDefaults(home);
    QProcessEnvironment env = SetupEnvironment(home);
    if (c.ownSettingsFile) env.remove("VELTRA_SETTINGS");
    if (!c.otherDriveRoot) env.remove("VELTRA_DRIVE_ROOT");
    if (c.settingsNameRoot) {
        QSettings own(home + "/config/KOLPA/Veltra++.ini", QSettings::IniFormat);
        own.setValue("Paths/DriveRoot", home + "/chosen");
    }
    const SetupRun run = RunSetup(env);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(QFileInfo::exists(home + "/data/applications/veltra.desktop"), c.entry) << run.out.toStdString();
    EXPECT_EQ(QFileInfo::exists(home + "/data/icons/hicolor/scalable/apps/veltra.svg"), c.entry);
    EXPECT_EQ(run.out.contains("note: No desktop entry"), !c.entry) << run.out.toStdString();
    // The home the setup ran with holds nothing of the desktop's but what it was asked for.
    EXPECT_FALSE(QFileInfo::exists(home + "/.local"));
}

INSTANTIATE_TEST_SUITE_P(Cases, SetupToolDesktopEntry, ::testing::ValuesIn(kDesktopCases));

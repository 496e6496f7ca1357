/*
 * Tests the installation routine that writes the database settings, creates the data folders and
 * the database with its schema, and reports what it created and what it warns about. Each test
 * starts from the FreshInstall fixture. Installation::Run calls a list of steps in order, and each
 * step adds lines to one shared Report. StandardSteps builds that list from the default
 * credentials. The tests check that new files are owner-only, that a second run keeps what exists,
 * that a failing step stops the later ones, and where the credentials come from.
 */
#include "store/Installation.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/TextFile.h"
#include "store/Schema.h"
#include "tests/common/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

using InstallationTest = TestEnvironment::FreshInstall;

namespace {
// Credentials handed to the standard steps; the first test checks that the secret never appears in
// any report line.
const Installation::Defaults kDefaults{QStringLiteral("setup-user"), QStringLiteral("setup-secret")};
}

TEST_F(InstallationTest, NewInstallationGetsSettingsFoldersAndSchemaAndWarnsOfDefaults)
{
    const Installation::Report report = Installation::Run(Installation::StandardSteps(kDefaults));

    EXPECT_EQ(Settings::Text(SettingsKey::DbDriver), "QSQLITE");
    EXPECT_EQ(Settings::Text(SettingsKey::DbDataSource), "VeltraDataBase");
    EXPECT_EQ(Settings::Text(SettingsKey::DbUserName), "setup-user");
    EXPECT_EQ(Settings::Text(SettingsKey::DbPassword), "setup-secret");
    // Every group and other bit; a nonzero AND with a file's permissions means someone besides the
    // owner may read, write or run it.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_FALSE(QFile::permissions(Settings::FilePath()) & others) << "the file holds the password";
    for (const QString& folder : {Paths::UsersDir(), Paths::BlocksDir(), Paths::RecogDir(), Paths::LearnerDir()})
        EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
    ASSERT_TRUE(QFileInfo::exists(Paths::DatabaseFile()));
    EXPECT_EQ(SchemaVersionOf(Db::ThreadConnection()), kSchemaVersion);

    // Exactly one warning, and it names the password key.
    ASSERT_EQ(report.warnings.size(), 1);
    EXPECT_TRUE(report.warnings[0].contains(SettingsKey::DbPassword));
    // Concatenating created and warnings searches both lists for the secret value.
    for (const QString& line : report.created + report.warnings)
        EXPECT_FALSE(line.contains("setup-secret")) << line.toStdString();
}

TEST_F(InstallationTest, SettingsDatabaseAndUsersAreOwnerOnlyFromTheStart)
{
    // Under umask 022 a file made with default modes would be readable by group and others, so
    // passing the checks below shows the owner-only modes come from the code; the old umask is put
    // back at the end.
    const mode_t umaskBefore = ::umask(022);
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // A settings file is owner-only from its first write, and stays so when rewritten.
    const QString settings = Settings::FilePath();
    // Points the settings at a file not yet written, so the first SetValue below creates it.
    Settings::SetFile(driveRoot() + "/new/settings.ini");
    ASSERT_TRUE(Settings::SetValue(SettingsKey::DbPassword, QStringLiteral("secret")));
    EXPECT_FALSE(QFile::permissions(Settings::FilePath()) & others);
    // This write rewrites an existing file, and its mode must stay owner-only.
    ASSERT_TRUE(Settings::SetValue(SettingsKey::DbUserName, QStringLiteral("user")));
    EXPECT_FALSE(QFile::permissions(Settings::FilePath()) & others);
    Settings::SetFile(settings);

    Installation::Report report;
    Installation::CreateFolders(report);
    EXPECT_FALSE(QFile::permissions(Paths::UsersDir()) & others);
    // The database file is checked only for SQLite; through the fallback argument, an unset driver
    // counts as SQLite.
    if (Settings::Text(SettingsKey::DbDriver, QStringLiteral("QSQLITE")) == QLatin1String("QSQLITE")) {
        ASSERT_FALSE(QFileInfo::exists(Paths::DatabaseFile()));
        Installation::CreateDatabase(report);
        // The -wal companion exists only when SQLite writes ahead, so each file is checked only if
        // present.
        for (const QString& file : {Paths::DatabaseFile(), Paths::DatabaseFile() + "-wal"}) {
            if (QFileInfo::exists(file)) {
                EXPECT_FALSE(QFile::permissions(file) & others) << file.toStdString();
            }
        }
    }
    ::umask(umaskBefore);
}

TEST_F(InstallationTest, SecondRunChangesNothingThatExists)
{
    // Stands for a value an admin chose before setup; the run must not replace it with kDefaults.
    Settings::SetValue(SettingsKey::DbPassword, QStringLiteral("chosen by the admin"));
    ASSERT_TRUE(QDir().mkpath(Paths::BlocksDir()));
    WriteWholeFile(Paths::NamesFile(), QStringLiteral("kept"));
    Installation::Run(Installation::StandardSteps(kDefaults));
    // A row written after the first run; the count of 1 below shows the second run neither
    // recreated nor emptied the table.
    Db::Exec(Db::ThreadConnection(), QStringLiteral("INSERT INTO \"Stopword\" (UTENTE, PAROLANONVALIDA) VALUES (?, ?)"),
             {QStringLiteral("anna"), QStringLiteral("il")});

    const Installation::Report again = Installation::Run(Installation::StandardSteps(kDefaults));
    // An empty created list means no step found anything missing; the join only formats the
    // failure message.
    EXPECT_TRUE(again.created.isEmpty()) << again.created.join(", ").toStdString();
    EXPECT_TRUE(again.warnings.isEmpty());
    EXPECT_EQ(Settings::Text(SettingsKey::DbPassword), "chosen by the admin");
    EXPECT_EQ(ReadWholeFile(Paths::NamesFile()), "kept");
    EXPECT_EQ(Db::Scalar(Db::ThreadConnection(), QStringLiteral("SELECT COUNT(*) FROM \"Stopword\""), {}).toInt(), 1);
}

TEST_F(InstallationTest, AFolderThatCannotBeMadeStopsTheSetup)
{
    // A plain file sits where the data root folder should be, so making the folders beneath it
    // fails.
    WriteWholeFile(driveRoot() + QStringLiteral("/Veltra"), QStringLiteral("a file where the root should be"));
    Installation::Report report;
    EXPECT_THROW(Installation::CreateFolders(report), FileError);
    bool laterStepRan = false;
    // The second step only records that it ran; Run must let the FileError of the first step out
    // and call nothing after it.
    const std::vector<Installation::Step> steps{Installation::CreateFolders,
                                                [&](Installation::Report&) { laterStepRan = true; }};
    EXPECT_THROW(Installation::Run(steps), FileError);
    EXPECT_FALSE(laterStepRan);
}

TEST_F(InstallationTest, DatabaseCredentialsComeFromTheDefaultsFileUnlessTheEnvironmentGivesThem)
{
    const QString file = driveRoot() + QStringLiteral("/defaults.ini");
    WriteWholeFile(file, QStringLiteral("[Database]\nUserName=file-user\nPassword=file-secret\n"));
    struct Case {
        QByteArray userVariable, passwordVariable;
        QString user, password;
    };
    // Each variable overrides only its own value, and an empty variable counts as not given: with
    // both empty, the file's pair is kept.
    const Case cases[] = {
        {{}, {}, "file-user", "file-secret"},
        {"env-user", {}, "env-user", "file-secret"},
        {"env-user", "env-secret", "env-user", "env-secret"},
    };
    for (const Case& c : cases) {
        qputenv(Installation::kDbUserNameVariable, c.userVariable);
        qputenv(Installation::kDbPasswordVariable, c.passwordVariable);
        const Installation::Defaults defaults = Installation::ReadDefaults(file);
        EXPECT_EQ(defaults.dbUserName, c.user);
        EXPECT_EQ(defaults.dbPassword, c.password);
    }
    // Unset rather than emptied, so reading a missing file sees no environment and later tests
    // start clean.
    qunsetenv(Installation::kDbUserNameVariable);
    qunsetenv(Installation::kDbPasswordVariable);
    const Installation::Defaults none = Installation::ReadDefaults(driveRoot() + QStringLiteral("/missing.ini"));
    EXPECT_TRUE(none.dbUserName.isEmpty());
    EXPECT_TRUE(none.dbPassword.isEmpty());
}

TEST_F(InstallationTest, NoDefaultCredentialsLeaveTheSettingsToALaterRun)
{
    Installation::Report report;
    // With empty defaults neither key is written and nothing is warned, so a later run with
    // credentials can still fill them in.
    Installation::WriteDefaultSettings({}, report);
    EXPECT_FALSE(Settings::Contains(SettingsKey::DbUserName));
    EXPECT_FALSE(Settings::Contains(SettingsKey::DbPassword));
    EXPECT_TRUE(report.warnings.isEmpty());

    Installation::WriteDefaultSettings(kDefaults, report);
    EXPECT_EQ(Settings::Text(SettingsKey::DbUserName), "setup-user");
    EXPECT_EQ(Settings::Text(SettingsKey::DbPassword), "setup-secret");
}

/*
 * Checks the setup steps that create the root user. RunSetup builds the standard installation
 * steps, then adds a block-defaults step and a root-user step, and runs them the way a fresh
 * machine would. Each test then looks at the login, settings, folders and report that result. The
 * fixture clears the root password variable before and after each test, so the environment chooses
 * the password only where a test sets it with qputenv. Several tests run the setup more than once
 * to check what a later run keeps, replaces or warns about.
 */
#include "store/RootUserSetup.h"
#include "platform/Paths.h"
#include "platform/PromptService.h"
#include "platform/Settings.h"
#include "platform/TextFile.h"
#include "store/Installation.h"
#include "store/PasswordHash.h"
#include "store/UserManager.h"
#include "store/UtenteSet.h"
#include "tests/common/LightPasswordHashes.h"
#include "tests/common/TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const Installation::Defaults kDatabaseDefaults{QStringLiteral("setup-user"), QStringLiteral("setup-secret")};
// Login first, then password. The tests log in with "kvat" as "root" and expect the setup to mark
// this password as one the first login must replace.
const Installation::RootUserDefaults kRootDefaults{QStringLiteral("root"), QStringLiteral("kvat")};

// A fresh machine: the standard setup, the block defaults from `blocks`, the root user.
Installation::Report RunSetup(const QString& blocks, const Installation::RootUserDefaults& root = kRootDefaults)
{
    std::vector<Installation::Step> steps = Installation::StandardSteps(kDatabaseDefaults);
    // Captured by value, so each step holds its own copy of the folder and of the root defaults.
    steps.push_back([blocks](Installation::Report& r) { Installation::InstallBlockDefaults(blocks, r); });
    steps.push_back([root](Installation::Report& r) { Installation::CreateRootUser(root, r); });
    // The report's created and warnings lists are what the tests inspect, besides the files and
    // settings left behind.
    return Installation::Run(steps);
}

// Each test starts from the fresh installation FreshInstall provides, with its own drive root.
class RootUserSetupTest : public TestEnvironment::FreshInstall {
protected:
    void SetUp() override
    {
        FreshInstall::SetUp();
        // A value left in the environment, by the caller or by an earlier test, would otherwise
        // choose the root password.
        qunsetenv(Installation::kRootPasswordVariable);
        m_blocks = driveRoot() + QStringLiteral("/defaults");
        // The folder exists even when a test writes nothing into it, so the setup finds it empty
        // and only warns that the defaults are missing.
        QDir().mkpath(m_blocks);
    }
    void TearDown() override
    {
        // Clears any password this test put with qputenv so it cannot reach the next test.
        qunsetenv(Installation::kRootPasswordVariable);
        FreshInstall::TearDown();
    }
    // Kept as a member so it lasts for the whole test.
    TestEnvironment::LightPasswordHashes m_lightHashes;
    QString m_blocks;
};

}  // namespace

TEST_F(RootUserSetupTest, AfterTheSetupTheRootUserLogsInWithTheRootPasswordAndHasItsFolder)
{
    // With both default files present, the setup copies Names to the names file and Blocks.dtr to
    // the root user's tree, as checked below.
    WriteWholeFile(m_blocks + "/Names", QStringLiteral("names"));
    WriteWholeFile(m_blocks + "/Blocks.dtr", QStringLiteral("tree"));
    const Installation::Report report = RunSetup(m_blocks);

    ScopedScriptedPrompt prompt;
    QString type;
    QString home;
    // CheckUser takes the password before the login. It returns 0 for a match and 1 for a wrong
    // password, and fills type and home through its out parameters.
    EXPECT_EQ(CUserManager(ShowProblem).CheckUser(QStringLiteral("kvat"), QStringLiteral("root"), type, home), 0);
    EXPECT_EQ(type, "A");
    EXPECT_EQ(home, CUserManager::kHomeDirectory);
    EXPECT_TRUE(QFileInfo(Paths::UserUnderDir("root")).isDir());
    EXPECT_TRUE(QFileInfo(Paths::UserDocDir("root")).isDir());
    EXPECT_EQ(ReadWholeFile(Paths::UserTreeFile("root")), "tree");
    EXPECT_EQ(ReadWholeFile(Paths::NamesFile()), "names");

    // The password is not kept in the clear, nor printed.
    EXPECT_EQ(Settings::Text(SettingsKey::RootLogin), "root");
    // The stored setting is a protected hash, and the plain password appears nowhere in the
    // settings file.
    EXPECT_TRUE(PasswordHash::IsProtected(Settings::Text(SettingsKey::RootPassword)));
    EXPECT_FALSE(ReadWholeFile(Settings::FilePath()).contains("kvat"));
    EXPECT_TRUE(report.warnings.join("\n").contains("chooses a new one")) << report.warnings.join("\n").toStdString();
    // Neither the created lines nor the warnings may mention the password.
    for (const QString& line : report.created + report.warnings) EXPECT_FALSE(line.contains("kvat"));
    // The defaults' password is known to anyone who read them: the first login must replace it.
    EXPECT_TRUE(CUserManager::MustChooseRootPassword("root"));
    // The mark applies to the root login only.
    EXPECT_FALSE(CUserManager::MustChooseRootPassword("user1"));

    // A second run keeps the user and its password, and still warns.
    const Installation::Report again = RunSetup(m_blocks, {QStringLiteral("root"), QStringLiteral("other")});
    // This run's defaults give "other", yet nothing is created and "kvat" still logs in below. An
    // existing root user's password is not taken from the defaults.
    EXPECT_TRUE(again.created.isEmpty()) << again.created.join(", ").toStdString();
    EXPECT_TRUE(again.warnings.join("\n").contains("still the installation's default"));
    EXPECT_EQ(CUserManager(ShowProblem).CheckUser(QStringLiteral("kvat"), QStringLiteral("root"), type, home), 0);
    EXPECT_TRUE(CUserManager::MustChooseRootPassword("root"));

    // Given a password, the setup replaces the default one; later runs leave it alone.
    qputenv(Installation::kRootPasswordVariable, "chosen");
    // One created line for the replaced password. There is no warning, because the password is no
    // longer the default.
    const Installation::Report given = RunSetup(m_blocks);
    EXPECT_EQ(given.created.size(), 1) << given.created.join(", ").toStdString();
    EXPECT_TRUE(given.warnings.isEmpty()) << given.warnings.join("\n").toStdString();
    // The old default now fails with 1, and the chosen password passes with 0.
    EXPECT_EQ(CUserManager(ShowProblem).CheckUser(QStringLiteral("kvat"), QStringLiteral("root"), type, home), 1);
    EXPECT_EQ(CUserManager(ShowProblem).CheckUser(QStringLiteral("chosen"), QStringLiteral("root"), type, home), 0);
    EXPECT_FALSE(CUserManager::MustChooseRootPassword("root"));
    EXPECT_TRUE(PasswordHash::Matches("chosen", Settings::Text(SettingsKey::RootPassword)));
    // A different value on a later run changes nothing: no created lines, and "chosen" still logs
    // in.
    qputenv(Installation::kRootPasswordVariable, "another");
    EXPECT_TRUE(RunSetup(m_blocks).created.isEmpty());
    EXPECT_EQ(CUserManager(ShowProblem).CheckUser(QStringLiteral("chosen"), QStringLiteral("root"), type, home), 0);
}

TEST_F(RootUserSetupTest, AnInstallationMadeBeforeTheMarkIsMarkedWhileItsRootHasTheDefaultPassword)
{
    RunSetup(m_blocks);
    // Removing the mark key imitates an installation made before the mark existed, so
    // MustChooseRootPassword reports false.
    Settings::Remove(CUserManager::kRootPasswordIsDefaultKey);
    ASSERT_FALSE(CUserManager::MustChooseRootPassword("root"));
    // The next run sees that the root password is still the default, warns, and sets the mark
    // again.
    EXPECT_TRUE(RunSetup(m_blocks).warnings.join("\n").contains("still the installation's default"));
    EXPECT_TRUE(CUserManager::MustChooseRootPassword("root"));
}

TEST_F(RootUserSetupTest, ThePasswordComesFromTheEnvironmentThenTheSettingAndMissingDefaultsOnlyWarn)
{
    // The login comes from the settings and the password from the environment. Below, "from-env"
    // logs in and "from-settings" is refused, so the environment wins over the setting.
    Settings::SetValue(SettingsKey::RootLogin, QStringLiteral("admin"));
    Settings::SetValue(SettingsKey::RootPassword, QStringLiteral("from-settings"));
    qputenv(Installation::kRootPasswordVariable, "from-env");
    const Installation::Report report = RunSetup(m_blocks);
    // A password given by the environment is not a default, so there is no warning to replace it
    // and no mark.
    EXPECT_FALSE(report.warnings.join("\n").contains("chooses a new one"));
    EXPECT_FALSE(CUserManager::MustChooseRootPassword("admin"));
    // The defaults folder is empty. The setup still completes, naming the missing Blocks.dtr in a
    // warning and giving admin no tree file.
    EXPECT_TRUE(report.warnings.join("\n").contains("Blocks.dtr"));
    EXPECT_FALSE(QFileInfo::exists(Paths::UserTreeFile("admin")));

    ScopedScriptedPrompt prompt;
    QString type;
    QString home;
    EXPECT_EQ(CUserManager(ShowProblem).CheckUser(QStringLiteral("from-env"), QStringLiteral("admin"), type, home), 0);
    EXPECT_EQ(CUserManager(ShowProblem).CheckUser(QStringLiteral("from-settings"), QStringLiteral("admin"), type, home),
              1);
    // The plain value this test put in the setting has been replaced by a protected hash.
    EXPECT_TRUE(PasswordHash::IsProtected(Settings::Text(SettingsKey::RootPassword)));
    // The setting's login replaced "root", so no folder exists under the default login.
    EXPECT_FALSE(QFileInfo::exists(Paths::UserDir("root")));

    // The default tree arrives later: the next run gives the root user its copy.
    WriteWholeFile(m_blocks + "/Blocks.dtr", QStringLiteral("tree"));
    // Once Blocks.dtr exists, a later run copies it to the user that already exists.
    RunSetup(m_blocks);
    EXPECT_EQ(ReadWholeFile(Paths::UserTreeFile("admin")), "tree");
}

TEST_F(RootUserSetupTest, WithoutAnyPasswordTheSetupStopsAndCreatesNoUser)
{
    // With an empty default password, no variable and no setting, the setup throws FileError.
    EXPECT_THROW(RunSetup(m_blocks, {QStringLiteral("root"), QString()}), FileError);
    QString password;
    QString type;
    QString home;
    // FindUser returns -1 for an absent login, and no user folder is left behind.
    EXPECT_EQ(CUtenteSet().FindUser(QStringLiteral("root"), password, type, home, true), -1);
    EXPECT_FALSE(QFileInfo::exists(Paths::UserDir("root")));
}

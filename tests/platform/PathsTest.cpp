#include "platform/Paths.h"
#include "platform/Settings.h"
#include "tests/common/TestEnvironment.h"

#include <gtest/gtest.h>

using PathsTest = TestEnvironment::FreshInstall;

TEST_F(PathsTest, InstallationTreeHangsFromTheDriveRoot)
{
    const QString root = driveRoot() + "/Veltra";
    EXPECT_EQ(Paths::InstallRoot(), root);
    EXPECT_EQ(Paths::UserUnderDir("anna"), root + "/Users/anna/Rules/Under");
    EXPECT_EQ(Paths::LearnerStartFile(), root + "/naxo/Naxo Application/in_data.nxo");
    Settings::SetValue(SettingsKey::InstallPath, driveRoot() + "/elsewhere/");
    EXPECT_EQ(Paths::NamesFile(), driveRoot() + "/elsewhere/Blocks/Names");
}

TEST_F(PathsTest, NamePartsThatCouldLeaveTheirFolderAreRefused)
{
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "it's", "say\"", "tab\there", "ROOT", "NULL"})
        EXPECT_FALSE(Paths::IsValidNamePart(QString::fromUtf8(bad))) << bad;
    for (const char* good : {"anna", "Root", "my doc", "fattura-2024", "a.b"})
        EXPECT_TRUE(Paths::IsValidNamePart(QString::fromUtf8(good))) << good;
    EXPECT_TRUE(Paths::IsValidNamePart("ROOT", false));
}

TEST_F(PathsTest, ClassAndLabelNamesMustAlsoBeAtomsOfTheLearnerFiles)
{
    for (const char* bad :
         {"my class", "tab\there", "a,b", "f(x)", "x)", "[a]", "a=b", "a.b", ".", "ROOT", "it's", "a/b"})
        EXPECT_FALSE(Paths::IsValidAtomName(QString::fromUtf8(bad))) << bad;
    for (const char* good : {"letter", "Fattura", "due_date", "fattura-2024", "città"})
        EXPECT_TRUE(Paths::IsValidAtomName(QString::fromUtf8(good))) << good;
}

TEST_F(PathsTest, AClassFolderNestsUnderItsSuperclassesWithTheirCaseKept)
{
    const QString under = Paths::UserUnderDir("anna");
    EXPECT_EQ(Paths::UserClassDir("anna", {"Letter", "Invoice"}), under + "/Letter/Invoice");
    EXPECT_EQ(Paths::UnderstandingTrainFile("anna", {"Letter", "Invoice"}),
              under + "/Letter/Invoice/InvoiceNaxoTrain.dat");
    EXPECT_EQ(Paths::UnderstandingRuleFile("anna", {"memo"}), under + "/memo/memoNaxo.rul");
    EXPECT_EQ(Paths::UserClassDir("anna", {}), "");
    EXPECT_EQ(Paths::UserClassDir("anna", {"Letter", ".."}), "");
    EXPECT_EQ(Paths::UnderstandingTestFile("anna", {"a/b"}), "");
}

TEST_F(PathsTest, OnlyPathsStrictlyInsideTheUsersFolderPass)
{
    const QString users = Paths::UsersDir();
    EXPECT_TRUE(Paths::IsStrictlyInsideUsersDir(users + "/anna"));
    EXPECT_FALSE(Paths::IsStrictlyInsideUsersDir(users));
    EXPECT_FALSE(Paths::IsStrictlyInsideUsersDir(users + "/"));
    EXPECT_FALSE(Paths::IsStrictlyInsideUsersDir(users + "/anna/../.."));
    EXPECT_FALSE(Paths::IsStrictlyInsideUsersDir(users + "/a/../../x"));
    EXPECT_FALSE(Paths::IsStrictlyInsideUsersDir(users + "Other/anna"));
}

/*
 * Checks how Paths builds and guards paths on a fresh install. It covers where the installation
 * tree and its files sit, under the drive root or under a configured install path, and which name
 * parts are refused. It also covers how class and task files are named under a user's Rules
 * folder, and when a path counts as strictly inside the users' folder, with symbolic links
 * followed. The extension test uses plain TEST with no fixture, since WithoutExtension and
 * WithExtension work on strings alone.
 */
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "tests/common/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using PathsTest = TestEnvironment::FreshInstall;

TEST_F(PathsTest, InstallationTreeHangsFromTheDriveRoot)
{
    // With no InstallPath setting, the install root is the drive root plus /Veltra, and the users'
    // folders and the learner's start file hang below it.
    const QString root = driveRoot() + "/Veltra";
    EXPECT_EQ(Paths::InstallRoot(), root);
    EXPECT_EQ(Paths::UserUnderDir("anna"), root + "/Users/anna/Rules/Under");
    EXPECT_EQ(Paths::LearnerStartFile(), root + "/naxo/Naxo Application/in_data.nxo");
    // The InstallPath setting replaces the drive-root default, and its trailing slash is not
    // doubled: NamesFile comes out as /elsewhere/Blocks/Names.
    Settings::SetValue(SettingsKey::InstallPath, driveRoot() + "/elsewhere/");
    EXPECT_EQ(Paths::NamesFile(), driveRoot() + "/elsewhere/Blocks/Names");
}

TEST_F(PathsTest, NamePartsThatCouldLeaveTheirFolderAreRefused)
{
    // Refused: empty names, the two dot names, either slash, either kind of quote, a tab, and ROOT
    // and NULL in capitals. The failing name is printed so the case can be found.
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "it's", "say\"", "tab\there", "ROOT", "NULL"})
        EXPECT_FALSE(Paths::IsValidNamePart(QString::fromUtf8(bad))) << bad;
    // The reserved-word match is case-sensitive, since Root passes, and a dot inside a name such
    // as a.b is allowed.
    for (const char* good : {"anna", "Root", "my doc", "fattura-2024", "a.b"})
        EXPECT_TRUE(Paths::IsValidNamePart(QString::fromUtf8(good))) << good;
    // With the second argument false, the reserved word ROOT is accepted.
    EXPECT_TRUE(Paths::IsValidNamePart("ROOT", false));

    // A lone surrogate has no UTF-8 form; a NUL ends the name early on disk.
    const QChar high(0xD834);
    // 0xD834 and 0xDD1E are a high and a low surrogate half.
    const QChar low(0xDD1E);
    // Each bad name holds a lone half, a low half before a high one, or an embedded NUL. The size
    // is printed instead of the unprintable text.
    for (const QString& bad : {QString(high), QString(low), QString("a") + high + "b", QString("a") + low + high,
                               QString("a") + QChar(0) + "b"})
        EXPECT_FALSE(Paths::IsValidNamePart(bad)) << bad.size();
    // The two halves in the right order make one whole character, so the name passes.
    EXPECT_TRUE(Paths::IsValidNamePart(QString("clef ") + high + low));
}

TEST_F(PathsTest, TheInsideCheckFollowsSymbolicLinks)
{
    const QString users = Paths::UsersDir();
    const QString outside = driveRoot() + "/outside";
    ASSERT_TRUE(QDir().mkpath(users + "/real/Doc"));
    ASSERT_TRUE(QDir().mkpath(outside));
    // anna points out of the users' folder, dangling points at a path that does not exist, and
    // alias points at a real folder inside.
    ASSERT_TRUE(QFile::link(outside, users + "/anna"));
    ASSERT_TRUE(QFile::link(driveRoot() + "/nowhere", users + "/dangling"));
    ASSERT_TRUE(QFile::link(users + "/real", users + "/alias"));
    // Links are resolved before the check, so anna and anything below it fail, even a file below
    // that is not there.
    EXPECT_FALSE(Paths::IsStrictlyInsideUsersDir(users + "/anna"));
    EXPECT_FALSE(Paths::IsStrictlyInsideUsersDir(users + "/anna/Rules/Blocks.dtr"));
    // A link to nothing counts as outside, not as a folder still to be made.
    EXPECT_FALSE(Paths::IsStrictlyInsideUsersDir(users + "/dangling/Doc"));
    EXPECT_TRUE(Paths::IsStrictlyInsideUsersDir(users + "/real/Doc/page.tif"));
    EXPECT_TRUE(Paths::IsStrictlyInsideUsersDir(users + "/alias/Doc"));  // a link that stays inside
    // A missing path with no link on its way counts as inside, so a folder can be checked before
    // it is created.
    EXPECT_TRUE(Paths::IsStrictlyInsideUsersDir(users + "/bob/Rules"));  // not made yet

    // The users' folder itself through a link: what lies below the link is inside.
    const QString moved = driveRoot() + "/moved";
    // The users' folder itself becomes a link to its new place. Paths given through the link and
    // paths given through its target must both pass, while anna, moved along with it, still points
    // outside and fails.
    ASSERT_TRUE(QDir().rename(users, moved));
    ASSERT_TRUE(QFile::link(moved, users));
    EXPECT_TRUE(Paths::IsStrictlyInsideUsersDir(users + "/real/Doc"));
    EXPECT_TRUE(Paths::IsStrictlyInsideUsersDir(moved + "/real/Doc"));
    EXPECT_FALSE(Paths::IsStrictlyInsideUsersDir(users + "/anna"));
}

TEST_F(PathsTest, AClassFolderNestsUnderItsSuperclassesWithTheirCaseKept)
{
    // Superclasses nest in the order given with their case kept. A task file is named from the
    // last class plus a suffix for the task and the file, as in InvoiceNaxoTrain.dat or
    // memoNaxo.rul.
    const QString under = Paths::UserUnderDir("anna");
    EXPECT_EQ(Paths::UserClassDir("anna", {"Letter", "Invoice"}), under + "/Letter/Invoice");
    EXPECT_EQ(Paths::TaskFilePath(LearningTask::Understanding(), TaskFile::Training, "anna", {"Letter", "Invoice"}),
              under + "/Letter/Invoice/InvoiceNaxoTrain.dat");
    EXPECT_EQ(Paths::TaskFilePath(LearningTask::Understanding(), TaskFile::Rules, "anna", {"memo"}),
              under + "/memo/memoNaxo.rul");
    // No classes, or a class part of .. or one holding a slash, gives an empty string rather than
    // part of a path.
    EXPECT_EQ(Paths::UserClassDir("anna", {}), "");
    EXPECT_EQ(Paths::UserClassDir("anna", {"Letter", ".."}), "");
    EXPECT_EQ(Paths::TaskFilePath(LearningTask::Understanding(), TaskFile::Test, "anna", {"a/b"}), "");
}

// Every file of every learning task, by the names the learner, the recogniser and the users'
// folders know them.
TEST_F(PathsTest, EachLearningTaskHasItsFilesInItsFolder)
{
    const LearningTask& classif = LearningTask::Classification();
    const LearningTask& under = LearningTask::Understanding();
    const LearningTask& layout = LearningTask::CorrectGlobalAnalysis();
    struct Case {
        const LearningTask& task;
        TaskFile file;
        const char* path;  // below Rules; "" when the task has no such file
    };
    // Classification files sit in Classif and ignore the classes, Understanding files nest the
    // classes and take the last one's name, and the layout task's files sit in Layout. The case of
    // each prefix is part of the name: classifNaxo.rul against ClassifNaxoTrain.dat, and
    // correctglobalNaxoDB.rul.
    const Case cases[] = {
        {classif, TaskFile::Training, "Classif/ClassifNaxoTrain.dat"},
        {classif, TaskFile::Test, "Classif/ClassifNaxoTest.dat"},
        {classif, TaskFile::TestReport, "Classif/ClassifNaxoTest.out"},
        {classif, TaskFile::Rules, "Classif/classifNaxo.rul"},
        {classif, TaskFile::RuleExport, "Classif/classifNaxoDB.rul"},
        {classif, TaskFile::RecogObject, ""},
        {under, TaskFile::Training, "Under/Letter/Memo/MemoNaxoTrain.dat"},
        {under, TaskFile::Test, "Under/Letter/Memo/MemoNaxoTest.dat"},
        {under, TaskFile::TestReport, "Under/Letter/Memo/MemoNaxoTest.out"},
        {under, TaskFile::Rules, "Under/Letter/Memo/MemoNaxo.rul"},
        {under, TaskFile::RuleExport, "Under/Letter/Memo/MemoNaxoDB.rul"},
        {under, TaskFile::PageExamples, ""},
        {layout, TaskFile::Training, "Layout/CorrectGlobalTrain.dat"},
        {layout, TaskFile::Test, "Layout/CorrectGlobalTest.dat"},
        {layout, TaskFile::TestReport, "Layout/CorrectGlobalTest.out"},
        {layout, TaskFile::Rules, "Layout/CorrectGlobalNaxo.rul"},
        {layout, TaskFile::RuleExport, "Layout/correctglobalNaxoDB.rul"},
        {layout, TaskFile::RecogObject, "Layout/CorrectGlobalTemp.dat"},
        {layout, TaskFile::RecogReport, "Layout/CorrectGlobalTemp.out"},
        {layout, TaskFile::PageExamples, "Layout/temp.dat"},
    };
    const QString rules = Paths::UserRulesDir("anna");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // An empty path in the table means TaskFilePath must return an empty QString.
        const QString expected = *c.path ? rules + "/" + c.path : QString();
        EXPECT_EQ(Paths::TaskFilePath(c.task, c.file, "anna", {"Letter", "Memo"}), expected);
    }
    // TaskFolder ignores classes for Classification and the layout task, but Understanding needs
    // at least one and gives an empty string without.
    EXPECT_EQ(Paths::TaskFolder(classif, "anna"), rules + "/Classif");
    EXPECT_EQ(Paths::TaskFolder(under, "anna", {"Letter"}), rules + "/Under/Letter");
    EXPECT_EQ(Paths::TaskFolder(layout, "anna", {"Letter"}), rules + "/Layout");
    EXPECT_EQ(Paths::TaskFolder(under, "anna"), "");
}

TEST_F(PathsTest, OnlyPathsStrictlyInsideTheUsersFolderPass)
{
    const QString users = Paths::UsersDir();
    EXPECT_TRUE(Paths::IsStrictlyInsideUsersDir(users + "/anna"));
    // The folder itself, with or without a trailing slash, is not strictly inside.
    EXPECT_FALSE(Paths::IsStrictlyInsideUsersDir(users));
    EXPECT_FALSE(Paths::IsStrictlyInsideUsersDir(users + "/"));
    // .. parts are resolved before the check: anna/../.. climbs above the users' folder.
    EXPECT_FALSE(Paths::IsStrictlyInsideUsersDir(users + "/anna/../.."));
    EXPECT_FALSE(Paths::IsStrictlyInsideUsersDir(users + "/a/../../x"));
    // A sibling whose name only starts with the users' folder's name is refused, so whole path
    // components are compared, not a string prefix.
    EXPECT_FALSE(Paths::IsStrictlyInsideUsersDir(users + "Other/anna"));
}

TEST(PathsExtension, TheLastPartsExtensionIsReplacedWhateverItsLength)
{
    // Only the last component's extension goes, whatever its length: archive.tar.gz keeps .tar,
    // and a dot in a folder name is no extension. With no extension the new one is appended, so an
    // empty path gives .dat.
    const struct {
        const char* path;
        const char* base;
        const char* dat;
    } cases[] = {
        {"/d/page.tif", "/d/page", "/d/page.dat"},
        {"/d/scan.tiff", "/d/scan", "/d/scan.dat"},
        {"/d/scan.jpeg", "/d/scan", "/d/scan.dat"},
        {"/d/a.b", "/d/a", "/d/a.dat"},
        {"/d/archive.tar.gz", "/d/archive.tar", "/d/archive.tar.dat"},
        {"/d/Doc/abc", "/d/Doc/abc", "/d/Doc/abc.dat"},  // no extension: the ending is added
        {"/d/a.b/page", "/d/a.b/page", "/d/a.b/page.dat"},
        {"", "", ".dat"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Paths::WithoutExtension(QString::fromLatin1(c.path)), QString::fromLatin1(c.base)) << c.path;
        EXPECT_EQ(Paths::WithExtension(QString::fromLatin1(c.path), ".dat"), QString::fromLatin1(c.dat)) << c.path;
    }
}

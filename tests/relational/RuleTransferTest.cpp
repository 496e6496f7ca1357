// Rule texts moved between the database and rule files.
#include "relational/RuleTransfer.h"
#include "tests/common/StoredNames.h"
#include "tests/relational/DescriptionFixtures.h"

#include "store/ClassLabelRecords.h"
#include "store/UtenteSet.h"

using namespace DescriptionFixtures;

namespace {

class RuleTransferTest : public DescriptionTest {
protected:
    // Every test needs the user kUser to exist, since rule paths and stored rules are looked up by
    // user.
    void SetUp() override
    {
        DescriptionTest::SetUp();
        CUtenteSet().AddUser(kUser, "pw", "U", "/Veltra/Users/anna");
    }

    // Writes the text into the user's rules folder and returns its full path; the bytes go as
    // given, so CRLF endings stay.
    QString File(const QString& name, const QByteArray& text)
    {
        const QString path = Paths::UserRulesDir(kUser) + "/" + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }
};

}  // namespace

TEST_F(RuleTransferTest, AnImportReplacesTheStoredTextAndAnExportWritesItBack)
{
    const QString first = File("a.rul", "r(1).\r\nr(2).\r\nr(3).\r\n");
    const QString second = File("b.rul", "s(1).\n");
    // The first file has CRLF endings, and the stored text comes back with LF only.
    ASSERT_TRUE(RuleTransfer::Import(LearningTask::CorrectGlobalAnalysis(), kUser, {}, first).ok());
    EXPECT_EQ(CUtenteSet().GetCorrectGlobalRules(kUser), "r(1).\nr(2).\nr(3).\n");
    // A second import replaces the stored text rather than adding to it.
    ASSERT_TRUE(RuleTransfer::Import(LearningTask::CorrectGlobalAnalysis(), kUser, {}, second).ok());
    EXPECT_EQ(CUtenteSet().GetCorrectGlobalRules(kUser), "s(1).\n");
    // Export writes the stored text back with CRLF endings into the user's layout folder, under a
    // fixed file name for this task.
    ASSERT_TRUE(RuleTransfer::Export(LearningTask::CorrectGlobalAnalysis(), kUser, {}).ok());
    EXPECT_EQ(ReadBytes(Paths::UserLayoutDir(kUser) + "/correctglobalNaxoDB.rul"), "s(1).\r\n");

    // Understanding rules live with their class, in the class's folder.
    ASSERT_TRUE(RuleTransfer::Import(LearningTask::Understanding(), kUser, StoredName("Invoice"), first).ok());
    // Understanding rules are stored per class, so the class name is part of both the import and
    // the lookup.
    EXPECT_EQ(CClassesSet().GetUnderRules(kUser, StoredName("Invoice")), "r(1).\nr(2).\nr(3).\n");
    ASSERT_TRUE(RuleTransfer::Export(LearningTask::Understanding(), kUser, StoredName("Invoice")).ok());
    // The exported file is named after the class and placed in the class folder.
    EXPECT_EQ(ReadBytes(Paths::UserClassDir(kUser, Chain("Invoice")) + "/InvoiceNaxoDB.rul"),
              "r(1).\r\nr(2).\r\nr(3).\r\n");
    // The class folder nests under its parent class; in this fixture Invoice sits under Letter.
    EXPECT_TRUE(Paths::UserClassDir(kUser, Chain("Invoice")).endsWith("/Letter/Invoice"));
}

TEST_F(RuleTransferTest, FailuresNameTheFileAndStoreNothing)
{
    // Stored rules are set first so the failing imports below can be shown to leave them
    // untouched.
    CUtenteSet().SetClassifRules(kUser, "kept.\n");
    struct Case {
        QString path;
        QString message;
    };
    const QString missing = Paths::UserRulesDir(kUser) + "/missing.rul";
    // Three paths that cannot be read: an empty one, a file that does not exist and a folder. Each
    // gives the path followed by " not found!" with the Stop icon, so the empty path yields only
    // the suffix.
    for (const Case& c : {Case{"", " not found!"}, Case{missing, missing + " not found!"},
                          Case{Paths::UserRulesDir(kUser), Paths::UserRulesDir(kUser) + " not found!"}}) {
        const Status status = RuleTransfer::Import(LearningTask::Classification(), kUser, {}, c.path);
        EXPECT_EQ(status.problem(), (Problem{c.message, PromptIcon::Stop}));
    }
    EXPECT_EQ(CUtenteSet().GetClassifRules(kUser), "kept.\n");

    // Nothing stored: the export file is named and an old one left alone.
    const QString exported = File("Classif/classifNaxoDB.rul", "old\r\n");
    CUtenteSet().SetClassifRules(kUser, "");
    // With nothing stored the export fails, naming the file it would have written.
    EXPECT_EQ(RuleTransfer::Export(LearningTask::Classification(), kUser, {}).text(), exported + " not found!");
    EXPECT_EQ(ReadBytes(exported), "old\r\n");

    // A class that is not the user's has no folder to read from or write to.
    EXPECT_FALSE(RuleTransfer::Export(LearningTask::Understanding(), kUser, StoredName("nosuch")).ok());
}

/*
 * Tests the user-selection rules and the select-user page built on them. UserSelection sorts
 * logins ignoring case and finds a row only by exact match. Its Next step refuses an empty choice
 * and leaves the user unchanged. The page lists users from the database seeded in SetUp. The tests
 * drive it both directly and modally through ModalScript, with prompts captured by
 * ScopedScriptedPrompt.
 */
#include "processes/dialogs/SelectUserDlg.h"
#include "processes/UserSelection.h"
#include "tests/common/TestDatabase.h"
#include "tests/store/ModalScript.h"

#include "platform/PromptService.h"
#include "store/UtenteSet.h"

#include <QListWidget>

namespace {

// Item texts of the list widget, top to bottom.
QStringList Lines(const QListWidget& list)
{
    QStringList lines;
    for (int i = 0; i < list.count(); ++i) lines.append(list.item(i)->text());
    return lines;
}

class SelectUser : public TestEnvironment::TestDatabase {
protected:
    void SetUp() override
    {
        // Five users with kinds A, U, a, u and U. The page test expects admin2, of kind a, to be
        // left out, and root, the logged-in login, to be shown.
        TestDatabase::SetUp();
        CUtenteSet users;
        users.AddUser("root", "pw", "A", "/Veltra/Users/root");
        users.AddUser("zeta", "pw", "U", "/Veltra/Users/zeta");
        users.AddUser("admin2", "pw", "a", "/Veltra/Users/admin2");
        users.AddUser("Anna", "pw", "u", "/Veltra/Users/Anna");
        users.AddUser("bob", "pw", "U", "/Veltra/Users/bob");
    }
    ScopedScriptedPrompt m_prompt;
};

}  // namespace

TEST(UserSelection, SortsWithoutCaseAndChecksTheChoice)
{
    // Logins that differ only by case keep their input order: anna before ANNA, Bob before bob.
    EXPECT_EQ(UserSelection::Sorted({"zeta", "Bob", "anna", "ANNA", "bob"}),
              (QStringList{"anna", "ANNA", "Bob", "bob", "zeta"}));
    const QStringList logins{"anna", "bob"};
    EXPECT_EQ(UserSelection::RowOf(logins, "bob"), 1);
    EXPECT_EQ(UserSelection::RowOf(logins, "Bob"), -1);
    EXPECT_EQ(UserSelection::RowOf(logins, ""), -1);

    QString user = "kept";
    // Row -1 means nothing is chosen. The refusal must leave user at its old value.
    const Status none = UserSelection::Next(logins, -1, user);
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.problem(), (Problem{"ERROR: You must specify a User name", PromptIcon::Stop}));
    EXPECT_EQ(user, "kept");
    EXPECT_TRUE(UserSelection::Next(logins, 1, user).ok());
    EXPECT_EQ(user, "bob");
}

TEST_F(SelectUser, ListsOrdinaryUsersAndTheLoggedInOneAndSelectsTheUserGiven)
{
    CSelectUserDlg page("root", QString());
    page.show();
    EXPECT_EQ(page.windowTitle(), "Veltra++ Select User");
    // The order ignores case, so Anna comes before bob.
    EXPECT_EQ(Lines(*page.List()), (QStringList{"Anna", "bob", "root", "zeta"}));
    EXPECT_TRUE(page.List()->selectedItems().isEmpty());

    // Next without a choice keeps the page open.
    page.OnNext();
    EXPECT_EQ(m_prompt.texts(), QStringList{"ERROR: You must specify a User name"});
    EXPECT_TRUE(page.isVisible());
    EXPECT_EQ(page.GetDirection(), 0);

    // Row 1 of the sorted list is bob.
    page.List()->item(1)->setSelected(true);
    page.OnNext();
    EXPECT_FALSE(page.isVisible());
    EXPECT_EQ(page.result(), QDialog::Accepted);
    EXPECT_EQ(page.GetUserName(), "bob");
    EXPECT_EQ(page.GetDirection(), 1);

    // Made again with the user chosen (a wizard going back), the page selects it.
    CSelectUserDlg again("root", "bob");
    ASSERT_EQ(again.List()->selectedItems().size(), 1);
    EXPECT_EQ(again.List()->selectedItems().first()->text(), "bob");

    // A user no longer listed is simply not selected.
    CSelectUserDlg gone("root", "gone");
    EXPECT_TRUE(gone.List()->selectedItems().isEmpty());
    // The login given to the page is returned even though no row matches it.
    EXPECT_EQ(gone.GetUserName(), "gone");
}

TEST_F(SelectUser, RunsModallyAndCancelLeavesNoDirection)
{
    CSelectUserDlg page("root", QString());
    ModalScript script;
    script.Then([](QDialog& d) {
        d.findChild<QListWidget*>(CSelectUserDlg::kIdList)->item(0)->setSelected(true);
        ModalScript::Click(d, CSelectUserDlg::kIdNext);
    });
    EXPECT_EQ(page.exec(), QDialog::Accepted);
    EXPECT_EQ(page.GetUserName(), "Anna");

    CSelectUserDlg other("root", QString());
    script.Then(ModalScript::Cancel);
    EXPECT_EQ(other.exec(), QDialog::Rejected);
    EXPECT_EQ(other.GetDirection(), 0);
    // The script saw the same dialog id once for each exec.
    EXPECT_EQ(script.seen(), (QStringList{"175", "175"}));
}

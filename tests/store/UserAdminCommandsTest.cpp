// The user administration commands run as the shell runs them: modal dialogs answered by a
// script, message boxes by the scripted prompt service.
#include "platform/Paths.h"
#include "platform/PromptService.h"
#include "platform/TextFile.h"
#include "store/ClassLabelHierarchy.h"
#include "store/SessionContext.h"
#include "store/StopWordSet.h"
#include "store/UserManager.h"
#include "store/UtenteSet.h"
#include "store/dialogs/ClassesAndLabelsDlg.h"
#include "store/dialogs/StopWordDlgs.h"
#include "store/dialogs/UserAdminDlgs.h"
#include "tests/common/StoredNames.h"
#include "tests/store/ModalScript.h"
#include "tests/store/StoreTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTreeWidget>

namespace {

// The home directory value every user added in these tests is stored with.
const QString kHome = CUserManager::kHomeDirectory;

using M = ModalScript;

// Picks the item whose text matches exactly, searching the whole tree, as a user's click on it
// would.
void SelectTreeItem(QDialog& dialog, const char* tree, const QString& text)
{
    auto* widget = dialog.findChild<QTreeWidget*>(QLatin1String(tree));
    widget->setCurrentItem(widget->findItems(text, Qt::MatchExactly | Qt::MatchRecursive).first());
}

// Type login, password and class, then OK.
M::Step FillUser(const QString& login, const QString& password, const char* classButton = CUpdateUsersDlg::kIdUser)
{
    // The returned step runs inside the dialog and types the password into both password fields,
    // so the two always agree.
    return [=](QDialog& d) {
        M::SetText(d, CUpdateUsersDlg::kIdLogin, login);
        M::SetText(d, CUpdateUsersDlg::kIdPassword, password);
        M::SetText(d, CUpdateUsersDlg::kIdPasswordAgain, password);
        M::Check(d, classButton);
        M::Ok(d);
    };
}

// Answers a login dialog, as the delete and modify commands open it, by typing the login and
// pressing OK.
M::Step TypeLogin(const QString& login)
{
    return [=](QDialog& d) {
        M::SetText(d, CUserLoginDlg::kIdLogin, login);
        M::Ok(d);
    };
}

class UserAdminCommandsTest : public StoreTest {
protected:
    // Each test starts as the administrator "root", with its user record and folder tree in place,
    // because the commands below check the session's administrator flag and the delete test
    // expects root's folder to exist.
    void SetUp() override
    {
        StoreTest::SetUp();
        m_session.login = QStringLiteral("root");
        m_session.administrator = 1;
        CUtenteSet().AddUser(QStringLiteral("root"), QStringLiteral("kvat"), QStringLiteral("A"), kHome);
        CUserManager manager;
        ASSERT_TRUE(manager.CreateUserDirectory(QStringLiteral("root")));
    }

    bool UserExists(const QString& login)
    {
        QString password;
        QString type;
        QString home;
        // FindUser gives 0 when the login is found; the found password, type and home are not used
        // here.
        return CUtenteSet().FindUser(login, password, type, home, true) == 0;
    }

    // The session the commands read: the logged-in login, the administrator flag and a count of
    // close requests.
    ScopedSession m_session;
};

}  // namespace

TEST_F(UserAdminCommandsTest, AddUserBuildsTheFolderTreeCopiesTheDefaultTreeAndStoresWordsAndClasses)
{
    // A default tree file is written so that AddUser has one to copy; the test checks the copy's
    // content at the end.
    QDir().mkpath(Paths::BlocksDir());
    WriteWholeFile(Paths::DefaultTreeFile(), QStringLiteral("tree"));
    // No answers are queued here, and in this run both questions below lead on to their dialogs.
    ScopedScriptedPrompt prompt;
    ModalScript script;
    // Each Then answers the next modal dialog in the order the dialogs open.
    script
        .Then([](QDialog& d) {
            EXPECT_EQ(d.findChild<QLineEdit*>(CUpdateUsersDlg::kIdHomeDirectory)->text(),
                      QDir::toNativeSeparators(Paths::UsersDir()));
            EXPECT_TRUE(d.findChild<QRadioButton*>(CUpdateUsersDlg::kIdUser)->isChecked()) << "User is chosen";
            FillUser("carla", "secret")(d);
        })
        .Then([](QDialog& d) {
            // Pressing Add opens the single stop word dialog modally, and the next step answers
            // it. OK on the stop word list runs only after that inner dialog has closed, which is
            // why the seen order lists CStopWordDlg between the two.
            M::Click(d, CUserStopWordsDlg::kIdAdd);
            M::Ok(d);
        })  // stop words: add one
        .Then([](QDialog& d) {
            M::SetText(d, CStopWordDlg::kIdWord, "the");
            M::Ok(d);
        })
        .Then([](QDialog& d) {  // classes: letter under ROOT
            SelectTreeItem(d, CClassesAndLabelsDlg::kIdClasses, "ROOT");
            // In the same way, Add Class opens the insert-class dialog, which the last step
            // answers before this dialog's OK runs.
            M::Click(d, CClassesAndLabelsDlg::kIdAddClass);
            M::Ok(d);
        })
        .Then([](QDialog& d) {
            M::SetText(d, CInsertClassDlg::kIdName, "letter");
            M::Ok(d);
        });
    CUserManager(ShowProblem).AddUser();

    EXPECT_EQ(script.seen(),
              (QStringList{CUpdateUsersDlg::kIdDialog, CUserStopWordsDlg::kIdDialog, CStopWordDlg::kIdDialog,
                           CClassesAndLabelsDlg::kIdDialog, CInsertClassDlg::kIdDialog}));
    // Counts dialogs that opened with no step left to answer them; any such dialog would show up
    // here.
    EXPECT_EQ(script.unexpected(), 0);
    EXPECT_EQ(prompt.texts(), (QStringList{"Do you want to add user's StopWords now?",
                                           "Do you want to add user's Classes and Labels now?"}));
    EXPECT_EQ(prompt.shown()[0].icon, PromptIcon::Question);
    EXPECT_EQ(prompt.shown()[0].buttons, PromptButtons::YesNo);

    // A fresh prompt scope, so that any message CheckUser shows is not mixed with the texts
    // checked above.
    ScopedScriptedPrompt check;
    QString type;
    QString home;
    // The password comes first, then the login. A result of 0 means the pair matched, and the
    // stored type is "U" because FillUser left the User class checked.
    EXPECT_EQ(CUserManager(ShowProblem).CheckUser("secret", "carla", type, home), 0);
    EXPECT_EQ(type, "U");
    EXPECT_EQ(home, kHome);
    // Besides the fixed folders, the new class "letter" is expected to get a folder of its own
    // under the user's folder.
    for (const QString& folder :
         {Paths::UserDocDir("carla"), Paths::UserClassifDir("carla"), Paths::UserLayoutDir("carla"),
          Paths::UserXmlHtmlDir("carla"), Paths::UserUnderDir("carla") + "/letter"})
        EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
    EXPECT_EQ(ReadWholeFile(Paths::UserTreeFile("carla")), "tree");
    QStringList words;
    CStopWordSet().ListWords("carla", words);
    EXPECT_EQ(words, QStringList{"the"});
    CClassLabelHierarchy classes;
    classes.LoadHierarchy("carla");
    ASSERT_EQ(classes.GetClassCount(), 1);
    // The one class added in the dialog gets a single label, stored as "undefined".
    EXPECT_EQ(ClassLabelName::StoredOf(classes.LabelNames(0)), QStringList{"undefined"});
}

TEST_F(UserAdminCommandsTest, AddUserKeepsAnExistingFolderAndGoesOnWithoutADefaultTree)
{
    ASSERT_TRUE(QDir().mkpath(Paths::UserDocDir("carla")));
    WriteWholeFile(Paths::UserDocDir("carla") + "/page.tif", QStringLiteral("page"));
    ScopedScriptedPrompt prompt;
    // The answers are used in order. Ok dismisses the message about the missing tree, and the two
    // No answers decline the stop word and class questions, so the update-users dialog is the only
    // dialog the script must answer.
    prompt.Queue(PromptAnswer::Ok);  // the missing tree
    prompt.Queue(PromptAnswer::No);
    prompt.Queue(PromptAnswer::No);
    ModalScript script;
    script.Then(FillUser("carla", "secret", CUpdateUsersDlg::kIdAdministrator));
    CUserManager(ShowProblem).AddUser();
    EXPECT_EQ(script.unexpected(), 0);
    EXPECT_EQ(prompt.texts(), (QStringList{"Decision Tree could not be copied to the user's directory 'carla'",
                                           "Do you want to add user's StopWords now?",
                                           "Do you want to add user's Classes and Labels now?"}));
    // The file already in the user's folder must be left untouched by the folder creation.
    EXPECT_EQ(ReadWholeFile(Paths::UserDocDir("carla") + "/page.tif"), "page");
    EXPECT_TRUE(QFileInfo(Paths::UserUnderDir("carla")).isDir());
    EXPECT_TRUE(UserExists("carla"));
}

TEST_F(UserAdminCommandsTest, OnlyAnAdministratorAdministersUsers)
{
    // With the flag cleared, each of the four commands is expected to show the same refusal and
    // open no dialog.
    m_session.administrator = 0;
    ScopedScriptedPrompt prompt;
    ModalScript script;
    CUserManager manager(ShowProblem);
    manager.AddUser();
    manager.DeleteUser();
    manager.ModifyUser();
    manager.ModifyUserClasses("root");
    EXPECT_TRUE(script.seen().isEmpty());
    EXPECT_EQ(prompt.texts(), QStringList(4, "Only an administrator can manage users."));
}

TEST_F(UserAdminCommandsTest, DeleteRefusesRootAndUnusableLoginsBeforeTouchingAnything)
{
    // Folders a careless path would reach: the users' folder itself and the installation.
    WriteWholeFile(Paths::UsersDir() + "/keep.txt", QStringLiteral("x"));
    // A stored user whose login would reach the parent of the users' folder, so the test can check
    // that deleting it touches neither the record nor any folder.
    CUtenteSet().AddUser("..", "pw", "U", kHome);
    // An upper-case twin of root's login, which the delete command is expected to refuse just as
    // it refuses "root".
    CUtenteSet().AddUser("ROOT", "other", "U", kHome);
    ScopedScriptedPrompt prompt;
    ModalScript script;
    const char* const logins[] = {"root", "ROOT", "..", "a/../../x", "nobody"};
    // One login-dialog step for each of the five DeleteUser calls below, consumed in the same
    // order.
    for (const char* login : logins) script.Then(TypeLogin(QLatin1String(login)));
    CUserManager manager(ShowProblem);
    for (size_t i = 0; i < std::size(logins); ++i) manager.DeleteUser();
    EXPECT_EQ(script.unexpected(), 0);
    // The messages keep their exact wording, trailing blanks included; only the last login reaches
    // the lookup and is not found.
    EXPECT_EQ(prompt.texts(), (QStringList{"Root user can't be deleted.", "Root user can't be deleted.",
                                           "The login '..' can't name a folder.",
                                           "The login 'a/../../x' can't name a folder.", "Login doesn't exist     "}));
    for (const auto& shown : prompt.shown()) EXPECT_EQ(shown.icon, PromptIcon::Stop);
    EXPECT_TRUE(UserExists("root"));
    EXPECT_TRUE(UserExists(".."));
    EXPECT_TRUE(QFileInfo(Paths::UserDocDir("root")).isDir());
    EXPECT_TRUE(QFileInfo::exists(Paths::UsersDir() + "/keep.txt"));
}

TEST_F(UserAdminCommandsTest, DeletingTheLoggedInUserAsksAndThenEndsTheProgram)
{
    CUtenteSet().AddUser("carla", "pw", "A", kHome);
    CUserManager manager(ShowProblem);
    ASSERT_TRUE(manager.CreateUserDirectory("carla"));
    m_session.login = "carla";
    ScopedScriptedPrompt prompt;
    ModalScript script;
    // Two DeleteUser calls, each opening one login dialog.
    script.Then(TypeLogin("carla")).Then(TypeLogin("carla"));

    // The first confirmation is declined, so the user, its data and the session must stay as they
    // were.
    prompt.Queue(PromptAnswer::No);
    manager.DeleteUser();
    EXPECT_TRUE(UserExists("carla"));
    EXPECT_EQ(m_session.closeRequests, 0);
    EXPECT_EQ(prompt.texts(), QStringList{"This operation will delete the user's data and terminate the application."
                                          "\nDo you want to continue?"});
    EXPECT_EQ(prompt.shown()[0].icon, PromptIcon::Stop);
    EXPECT_EQ(prompt.shown()[0].buttons, PromptButtons::YesNo);

    // This time the confirmation is accepted: the record and the whole user folder are removed,
    // and exactly one close request is made.
    prompt.Queue(PromptAnswer::Yes);
    manager.DeleteUser();
    EXPECT_EQ(script.unexpected(), 0);
    EXPECT_FALSE(UserExists("carla"));
    EXPECT_FALSE(QFileInfo::exists(Paths::UserDir("carla")));
    EXPECT_EQ(m_session.closeRequests, 1);
}

TEST_F(UserAdminCommandsTest, ModifyUserRenamesTheUserWithItsFolder)
{
    CUtenteSet().AddUser("anna", "pw", "A", kHome);
    CUserManager manager(ShowProblem);
    ASSERT_TRUE(manager.CreateUserDirectory("anna"));
    WriteWholeFile(Paths::UserDocDir("anna") + "/p.tif", QStringLiteral("page"));

    ScopedScriptedPrompt prompt;
    ModalScript script;
    // The three steps are used across the two ModifyUser calls. The first call gets "nobody" and
    // shows the two not-found messages. The second gets "anna" and then answers the update dialog.
    script.Then(TypeLogin("nobody")).Then(TypeLogin("anna")).Then([](QDialog& d) {
        EXPECT_EQ(d.findChild<QLineEdit*>(CUpdateUsersDlg::kIdLogin)->text(), "anna");
        EXPECT_TRUE(d.findChild<QLineEdit*>(CUpdateUsersDlg::kIdPassword)->text().isEmpty());
        // The dialog opens with anna's stored class, Administrator ("A"), and an empty password
        // field.
        EXPECT_TRUE(d.findChild<QRadioButton*>(CUpdateUsersDlg::kIdAdministrator)->isChecked());
        FillUser("anne", "new")(d);
    });
    manager.ModifyUser();
    EXPECT_EQ(prompt.texts(), (QStringList{"User not found. ERROR! \t   ", "Login doesn't exist.     "}));
    prompt.Clear();
    // Ok dismisses the password-changed message, and the two No answers skip the stop word and
    // class dialogs.
    prompt.Queue(PromptAnswer::Ok);
    prompt.Queue(PromptAnswer::No);
    prompt.Queue(PromptAnswer::No);
    manager.ModifyUser();
    EXPECT_EQ(script.unexpected(), 0);
    EXPECT_EQ(prompt.texts(),
              (QStringList{"The password of anne was changed.", "Do you want to modify user's StopWords?",
                           "Do you want to modify user's document classes?"}));
    // The renamed user's folder keeps its files under the new login.
    EXPECT_EQ(ReadWholeFile(Paths::UserDocDir("anne") + "/p.tif"), "page");
    EXPECT_FALSE(UserExists("anna"));
    QString type;
    QString home;
    EXPECT_EQ(manager.CheckUser("new", "anne", type, home), 0);
    EXPECT_EQ(type, "U");
}

TEST_F(UserAdminCommandsTest, ModifyingClassesKeepsTheFilesOfRemainingClasses)
{
    CUserManager manager(ShowProblem);
    CClassLabelHierarchy first;
    first.AppendClass(StoredName("ROOT"), StoredName("letter"));
    first.AppendClass(StoredName("ROOT"), StoredName("memo"));
    manager.SaveClassesAndLabels(first, "root");
    // Both class folders exist before the dialog runs, so the test can tell which of them is kept.
    manager.CreateClassDirectories(first, "root");
    WriteWholeFile(Paths::UserUnderDir("root") + "/letter/letter.rul", QStringLiteral("rules"));
    WriteWholeFile(Paths::UserUnderDir("root") + "/memo/memo.rul", QStringLiteral("rules"));

    ScopedScriptedPrompt prompt;
    ModalScript script;
    // Removing "memo" in the dialog and pressing OK must delete memo's folder. The folder of the
    // remaining class "letter", with its file, must stay.
    script.Then([](QDialog& d) {
        SelectTreeItem(d, CClassesAndLabelsDlg::kIdClasses, "memo");
        M::Click(d, CClassesAndLabelsDlg::kIdRemoveClass);
        M::Ok(d);
    });
    manager.ModifyUserClasses("root");
    EXPECT_EQ(script.unexpected(), 0);
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join("|").toStdString();
    EXPECT_EQ(ReadWholeFile(Paths::UserUnderDir("root") + "/letter/letter.rul"), "rules");
    EXPECT_FALSE(QFileInfo::exists(Paths::UserUnderDir("root") + "/memo"));
}

/*
 * Tests the user administration and class dialogs on their own, opened and driven directly rather
 * than through the user manager. SetUp stores three users; messages are captured by a
 * ScopedScriptedPrompt in each check. The update-users tests use PressOk, which opens the dialog
 * as the manager would, types the fields, presses OK once, and returns the messages shown. The
 * classes tests use ScriptedClassesDlg, a subclass that answers the new-class and new-label name
 * requests from a queue the test fills before each add. It also exposes the dialog's hierarchy as
 * "parent>name" strings, so both the stored order and the shown tree can be compared.
 */
#include "store/dialogs/UserAdminDlgs.h"
#include "platform/PromptService.h"
#include "platform/dialogs/OkCancel.h"
#include "store/ClassLabelRecords.h"
#include "store/SessionContext.h"
#include "store/UtenteSet.h"
#include "store/dialogs/ClassesAndLabelsDlg.h"
#include "tests/common/StoredNames.h"
#include "tests/store/StoreTestSupport.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <deque>

namespace {

// The home value stored in the user records; the dialogs below are given a home of their own.
const QString kHome = QStringLiteral(":\\Veltra\\Users");

QLineEdit* EditOf(QDialog& dialog, const char* id)
{
    return dialog.findChild<QLineEdit*>(QLatin1String(id));
}

// One OK press on the dialog with the fields typed; answers the messages it showed.
struct Typed {
    QString login;
    QString password;
    // The radio button is only set when the value is 0 or 1, so -1 keeps the class the dialog
    // opened with.
    int userClass;  // 0 Administrator, 1 User, -1 none
};

class UserAdminDlgsTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        CUtenteSet users;
        // "ROOT" is stored as a separate user from "root", so the tests can show which root checks
        // go by the exact login and which do not.
        users.AddUser(QStringLiteral("root"), QStringLiteral("kvat"), QStringLiteral("A"), kHome);
        users.AddUser(QStringLiteral("anna"), QStringLiteral("pw"), QStringLiteral("U"), kHome);
        users.AddUser(QStringLiteral("ROOT"), QStringLiteral("KVAT"), QStringLiteral("U"), kHome);
    }

    // Returns the stored password of the login, or an empty string when FindUser leaves it unset.
    QString Stored(const QString& login)
    {
        QString password;
        QString type;
        QString home;
        CUtenteSet().FindUser(login, password, type, home, true);
        return password;
    }

    // Opens the dialog as the user manager does, types the fields and presses OK.
    // `again`: the second typing of the password, the same as the first when not given.
    QStringList PressOk(const QString& mode, const QString& openedLogin, const Typed& typed, bool* accepted = nullptr,
                        const std::optional<QString>& again = std::nullopt)
    {
        // Each call gets its own prompt scope, so the returned texts are only the messages of this
        // one OK press.
        ScopedScriptedPrompt prompt;
        const bool modify = mode == QLatin1String("Modify");
        const QString home = QStringLiteral("/drive/Veltra/Users");
        // Modify opens with the given login, an empty password field, the Administrator class and
        // that login's stored password. Add opens with empty fields, the User class and no stored
        // password.
        CUpdateUsersDlg dialog(modify ? CUpdateUsersDlg::Mode::Modify : CUpdateUsersDlg::Mode::Add,
                               modify ? CUpdateUsersDlg::Fields{openedLogin, {}, CUpdateUsersDlg::Administrator, home}
                                      : CUpdateUsersDlg::Fields{{}, {}, CUpdateUsersDlg::User, home},
                               modify ? Stored(openedLogin) : QString());
        dialog.show();
        EXPECT_TRUE(EditOf(dialog, CUpdateUsersDlg::kIdPassword)->text().isEmpty()) << "the password field opens empty";
        EditOf(dialog, CUpdateUsersDlg::kIdLogin)->setText(typed.login);
        EditOf(dialog, CUpdateUsersDlg::kIdPassword)->setText(typed.password);
        // An empty `again`, unlike an absent one, types nothing into the second field.
        EditOf(dialog, CUpdateUsersDlg::kIdPasswordAgain)->setText(again ? *again : typed.password);
        if (typed.userClass >= 0)
            dialog
                .findChild<QRadioButton*>(typed.userClass == 0 ? CUpdateUsersDlg::kIdAdministrator
                                                               : CUpdateUsersDlg::kIdUser)
                ->setChecked(true);
        // A refusal shows a message and leaves the dialog open, so result() stays other than
        // Accepted.
        dialog.findChild<QPushButton*>(kOkButtonId)->click();
        if (accepted) *accepted = dialog.result() == QDialog::Accepted;
        for (const auto& shown : prompt.shown()) EXPECT_EQ(shown.icon, PromptIcon::Stop);
        return prompt.texts();
    }
};

// The classes and labels dialog with the new-class and new-label dialogs' answers scripted.
class ScriptedClassesDlg : public CClassesAndLabelsDlg {
public:
    using CClassesAndLabelsDlg::CClassesAndLabelsDlg;
    // Answers for AskClassName and AskLabelName, taken from the front one per request; nullopt
    // stands for a cancelled name dialog.
    std::deque<std::optional<QString>> names;

    QTreeWidget* Classes() { return findChild<QTreeWidget*>(kIdClasses); }
    QTreeWidget* Labels() { return findChild<QTreeWidget*>(kIdLabels); }
    // ASSERT_FALSE returns only from Select, so a missing item makes the test fail without
    // stopping the caller's loop.
    void Select(QTreeWidget* tree, const QString& text)
    {
        const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_FALSE(found.isEmpty()) << text.toStdString();
        tree->setCurrentItem(found.first());
    }
    // Adds the names, each typed into the new-class (new-label) dialog with `under` selected.
    void AddClasses(const QString& under, const QStringList& typed)
    {
        for (const QString& name : typed) {
            Select(Classes(), under);
            names = {name};
            OnAddClass();
        }
    }
    void AddLabels(const QString& under, const QStringList& typed)
    {
        for (const QString& name : typed) {
            Select(Labels(), under);
            names = {name};
            OnAddLabel();
        }
    }
    // True only when both label buttons are enabled.
    bool LabelButtonsEnabled()
    {
        return findChild<QPushButton*>(kIdAddLabel)->isEnabled() &&
               findChild<QPushButton*>(kIdRemoveLabel)->isEnabled();
    }
    // Lists the classes in the hierarchy's own order, each as "superclass>class" with stored
    // names.
    QStringList ClassNames() const
    {
        QStringList names;
        for (int i = 0; i < Hierarchy().GetClassCount(); ++i)
            names.append(Hierarchy().SuperClassName(i).Stored() + ">" + Hierarchy().ClassName(i).Stored());
        return names;
    }
    // Lists the labels of one class in hierarchy order, each as "parent>label".
    QStringList LabelNames(const QString& className) const
    {
        const int i = Hierarchy().FindClass(StoredName(className));
        QStringList names;
        for (int j = 0; j < Hierarchy().GetLabelCount(i); ++j)
            names.append(Hierarchy().ParentLabelName(i, j).Stored() + ">" + Hierarchy().LabelName(i, j).Stored());
        return names;
    }

protected:
    std::optional<QString> AskClassName() override { return Next(); }
    std::optional<QString> AskLabelName() override { return Next(); }

private:
    // Takes and removes the first queued answer.
    std::optional<QString> Next()
    {
        std::optional<QString> name = names.front();
        names.pop_front();
        return name;
    }
};

// The texts under an item, depth first, indented by level.
QStringList TreeText(QTreeWidget* tree)
{
    QStringList lines;
    // Each line is indented one blank per level, so a class D under A under ROOT comes out as "
    // D".
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
        lines.append(QString(depth, QLatin1Char(' ')) + item->text(0));
        for (int i = 0; i < item->childCount(); ++i) walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i) walk(tree->topLevelItem(i), 0);
    return lines;
}

}  // namespace

TEST_F(UserAdminDlgsTest, UpdateUsersAddChecksEmptyFieldsUsableAndExistingLogins)
{
    // It starts true, so each refusal must actively leave it false.
    bool accepted = true;
    // Every refusal keeps the dialog open; the messages and their order are the dialog's.
    const struct {
        Typed typed;
        QString message;
    } refusals[] = {
        {{"carla", "", 1}, "Please enter a value in empty fields."},
        {{"", "pw", 1}, "Please enter a value in empty fields."},
        {{"..", "pw", 1}, "The login '..' can't name a folder."},
        {{"a/b", "pw", 1}, "The login 'a/b' can't name a folder."},
        {{"anna", "pw", 1}, "Login already exists"},
        // Refused whole: cut to ten, two passwords differing only after the tenth would be one.
        {{"carla", "abcdefghijk1", 1}, "Please enter no more than 10 characters in the password."},
    };
    for (const auto& refusal : refusals) {
        // Each refusal must show exactly its one message and keep the dialog from being accepted.
        EXPECT_EQ(PressOk("Add", {}, refusal.typed, &accepted), QStringList{refusal.message});
        EXPECT_FALSE(accepted) << refusal.message.toStdString();
    }
    // A valid login, a password within the limit and the Administrator class pass with no message.
    EXPECT_TRUE(PressOk("Add", {}, {"carla", "pw", 0}, &accepted).isEmpty());
    EXPECT_TRUE(accepted);

    // Opened with default fields to check the fixed properties: the title, a 20-character login
    // limit, a masked password and a read-only home field.
    CUpdateUsersDlg dialog(CUpdateUsersDlg::Mode::Add, {});
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Veltra++ - Update Users");
    EXPECT_EQ(EditOf(dialog, CUpdateUsersDlg::kIdLogin)->maxLength(), 20);
    EXPECT_EQ(EditOf(dialog, CUpdateUsersDlg::kIdPassword)->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(EditOf(dialog, CUpdateUsersDlg::kIdHomeDirectory)->isReadOnly());
}

TEST_F(UserAdminDlgsTest, UpdateUsersModifyGuardsTheRootUserAndOtherLogins)
{
    bool accepted = true;
    // Root's password is checked before its login: "admin" typed with a changed password gets the
    // password message. For "ROOT", the password is guarded as well, but its login may be changed.
    // For anna, a new password is accepted, and only another user's existing login is refused.
    const struct {
        const char* opened;
        Typed typed;
        const char* message;  // "" when accepted
    } cases[] = {
        {"root", {"root", "other", 0}, "Root user's password can't be modified. "},
        {"root", {"admin", "other", 0}, "Root user's password can't be modified. "},
        {"root", {"admin", "kvat", 0}, "Root user's login can't be modified. "},
        {"root", {"root", "kvat", 1}, "Root user's class can't be modified  "},
        {"root", {"root", "kvat", 0}, ""},
        {"ROOT", {"ROOT", "other", 0}, "Root user's password can't be modified. "},
        {"ROOT", {"root2", "KVAT", 0}, ""},  // only the root login itself is fixed
        {"anna", {"root", "new", 1}, "Login already exists."},
        {"anna", {"anna", "new", 0}, ""},  // the own login exists, which is fine
        {"anna", {"anne", "new", 1}, ""},
        {"anna", {"anna", "", 1}, "Please enter a value in empty fields."},
    };
    for (const auto& c : cases) {
        const QStringList texts = PressOk("Modify", QLatin1String(c.opened), c.typed, &accepted);
        const QString expected = QLatin1String(c.message);
        EXPECT_EQ(texts, expected.isEmpty() ? QStringList{} : QStringList{expected})
            << c.opened << " -> " << c.typed.login.toStdString();
        EXPECT_EQ(accepted, expected.isEmpty()) << c.opened << " -> " << c.typed.login.toStdString();
    }
}

// Who is logged in decides whether root's password may change. With anna logged in it may not;
// with root logged in it may.
TEST_F(UserAdminDlgsTest, TheRootUserLoggedInChangesItsOwnPasswordAndNoOneElseDoes)
{
    ScopedSession session;
    bool accepted = false;
    session.login = "anna";
    EXPECT_EQ(PressOk("Modify", "root", {"root", "other", 0}, &accepted),
              QStringList{"Root user's password can't be modified. "});
    EXPECT_FALSE(accepted);
    session.login = "root";
    // A new password typed differently the second time is refused: a typo would lock the only
    // administrator out. The stored one typed again needs no second typing.
    EXPECT_EQ(PressOk("Modify", "root", {"root", "other", 0}, &accepted, QStringLiteral("otehr")),
              QStringList{"The two passwords differ: type the same password twice."});
    EXPECT_FALSE(accepted);
    // Leaving the second field empty does not count as the same password when the password is new.
    EXPECT_EQ(PressOk("Modify", "root", {"root", "other", 0}, &accepted, QString()),
              QStringList{"The two passwords differ: type the same password twice."});
    // The stored password "kvat" typed again is accepted with no second typing.
    EXPECT_TRUE(PressOk("Modify", "root", {"root", "kvat", 0}, &accepted, QString()).isEmpty());
    EXPECT_TRUE(accepted);
    EXPECT_TRUE(PressOk("Modify", "root", {"root", "other", 0}, &accepted).isEmpty());
    EXPECT_TRUE(accepted);
    // Its login and class stay guarded.
    EXPECT_EQ(PressOk("Modify", "root", {"admin", "other", 0}, &accepted),
              QStringList{"Root user's login can't be modified. "});
    EXPECT_EQ(PressOk("Modify", "root", {"root", "other", 1}, &accepted),
              QStringList{"Root user's class can't be modified  "});
}

// Per the cases below, the length check comes before the comparison of the two typings. The result
// must also differ from the second constructor argument, the default password "kvat".
TEST_F(UserAdminDlgsTest, NewPasswordDialogWantsTheSameNewPasswordTwice)
{
    const struct {
        const char* password;
        const char* again;
        const char* message;  // "" when accepted
    } cases[] = {
        {"", "", "Please enter a value in empty fields."},
        {"n3w", "n3W", "The two passwords differ: type the same password twice."},
        {"abcdefghijk1", "abcdefghijk2", "Please enter no more than 10 characters in the password."},
        {"abcdefghijk1", "abcdefghijk1", "Please enter no more than 10 characters in the password."},
        {"kvat", "kvat", "The new password must differ from the default one."},
        {"n3w", "n3w", ""},
    };
    for (const auto& c : cases) {
        ScopedScriptedPrompt prompt;
        // A fresh dialog per case, so no typing carries over from the previous one.
        CNewPasswordDlg dialog("root", "kvat");
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), "Veltra++ - New Password");
        EXPECT_EQ(EditOf(dialog, CNewPasswordDlg::kIdPassword)->echoMode(), QLineEdit::Password);
        EditOf(dialog, CNewPasswordDlg::kIdPassword)->setText(QLatin1String(c.password));
        EditOf(dialog, CNewPasswordDlg::kIdAgain)->setText(QLatin1String(c.again));
        dialog.findChild<QPushButton*>(kOkButtonId)->click();
        const QString expected = QLatin1String(c.message);
        EXPECT_EQ(prompt.texts(), expected.isEmpty() ? QStringList{} : QStringList{expected});
        EXPECT_EQ(dialog.result() == QDialog::Accepted, expected.isEmpty()) << c.password;
        if (expected.isEmpty()) {
            // Only the accepted case is checked here, and its password is "n3w".
            EXPECT_EQ(dialog.Password(), "n3w");
        }
    }
}

TEST_F(UserAdminDlgsTest, DeleteAndModifyUserAskForALogin)
{
    // Both dialogs share CUserLoginDlg; they are created with new and deleted at the end of each
    // pass.
    for (const auto& [dialog, caption] :
         {std::pair<CUserLoginDlg*, const char*>{new CDeleteUserDlg, "Veltra++ - Delete User"},
          std::pair<CUserLoginDlg*, const char*>{new CModifyUserDlg, "Veltra++ - Modify User"}}) {
        ScopedScriptedPrompt prompt;
        dialog->show();
        EXPECT_EQ(dialog->windowTitle(), QLatin1String(caption));
        EXPECT_EQ(EditOf(*dialog, CUserLoginDlg::kIdLogin)->maxLength(), 20);
        // An empty login shows a message and keeps the dialog open; the second press, with a login
        // typed, accepts.
        dialog->findChild<QPushButton*>(kOkButtonId)->click();
        EXPECT_EQ(prompt.texts(), QStringList{"Please enter a login."});
        EXPECT_TRUE(dialog->isVisible());
        EditOf(*dialog, CUserLoginDlg::kIdLogin)->setText("anna");
        dialog->findChild<QPushButton*>(kOkButtonId)->click();
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(dialog->GetLogin(), "anna");
        delete dialog;
    }
}

TEST_F(UserAdminDlgsTest, ClassesAreAddedBeforeTheirSiblingsAndRemovedWithTheirDescendants)
{
    ScopedScriptedPrompt prompt;
    ScriptedClassesDlg dialog("anna");
    dialog.show();
    // The dialog opens with only the ROOT item in the class tree and the label buttons disabled,
    // since no class is selected yet.
    EXPECT_EQ(dialog.windowTitle(), "Veltra++ User's Classes And Label");
    EXPECT_EQ(EditOf(dialog, CClassesAndLabelsDlg::kIdLogin)->text(), "anna");
    EXPECT_EQ(TreeText(dialog.Classes()), QStringList{"ROOT"});
    EXPECT_FALSE(dialog.LabelButtonsEnabled());

    // Nothing is selected yet, so removing gives the "No class has been selected" message.
    dialog.OnRemoveClass();
    // With no superclass selected the new class is a top class, under ROOT.
    dialog.Classes()->setCurrentItem(nullptr);
    dialog.names = {QStringLiteral("A")};
    dialog.OnAddClass();
    EXPECT_EQ(prompt.texts(), (QStringList{"No class has been selected to delete"}));
    // The queue is empty afterwards, so the dialog asked for a name exactly once.
    EXPECT_TRUE(dialog.names.empty());
    EXPECT_EQ(dialog.ClassNames(), QStringList{"ROOT>A"});

    prompt.Clear();
    const auto add = [&](const QString& superclass, const std::optional<QString>& name) {
        dialog.Select(dialog.Classes(), superclass);
        dialog.names = {name};
        dialog.OnAddClass();
    };
    // A superclass that already has children gets the new class at the front of them. A superclass
    // with no children simply gets its first child, which is why C is placed under A and then D
    // goes before it.
    add("ROOT", "B");  // before A: the first entry under ROOT
    add("A", "C");     // A has no subclass yet: at the end
    add("A", "D");     // before C
    add("C", "E");
    // Of these five adds, four show a message; the cancelled one, with nullopt, adds nothing and
    // shows nothing.
    add("ROOT", "ROOT");     // stands as a superclass: exists
    add("C", "A");           // exists
    add("B", "NULL");        // reserved
    add("B", "my class");    // the learner files could not carry it
    add("B", std::nullopt);  // cancelled
    EXPECT_EQ(dialog.ClassNames(), (QStringList{"ROOT>B", "ROOT>A", "A>D", "A>C", "C>E"}));
    EXPECT_EQ(prompt.texts(),
              (QStringList{"The introduced class already exists", "The introduced class already exists",
                           "A class name can't be ROOT or NULL, nor hold blanks, path separators, quotes, "
                           "control characters or any of , ( ) [ ] = .",
                           "A class name can't be ROOT or NULL, nor hold blanks, path separators, quotes, "
                           "control characters or any of , ( ) [ ] = ."}));
    EXPECT_EQ(TreeText(dialog.Classes()), (QStringList{"ROOT", " B", " A", "  D", "  C", "   E"}));

    prompt.Clear();
    dialog.Select(dialog.Classes(), "ROOT");
    // ROOT cannot be removed, and the dialog shows the same message as when nothing is selected.
    dialog.OnRemoveClass();
    EXPECT_EQ(prompt.texts(), QStringList{"No class has been selected to delete"});
    dialog.Select(dialog.Classes(), "A");
    // Removing A also removes its descendants D, C and E, leaving only B; the label tree is
    // emptied as well.
    dialog.OnRemoveClass();
    EXPECT_EQ(dialog.ClassNames(), QStringList{"ROOT>B"});
    EXPECT_EQ(TreeText(dialog.Classes()), (QStringList{"ROOT", " B"}));
    EXPECT_EQ(dialog.Labels()->topLevelItemCount(), 0);
}

TEST_F(UserAdminDlgsTest, NamesTheFirstPageXmlWouldHoldTwiceAreRefusedNamingTheClash)
{
    // A stored class "letter", so the label checks below have a class whose name is itself taken
    // in the page's XML.
    CGerarchiaClassiSet().AddClass("anna", StoredName("letter"), StoredName("ROOT"));
    ScopedScriptedPrompt prompt;
    ScriptedClassesDlg dialog("anna");
    dialog.show();
    dialog.Select(dialog.Classes(), "ROOT");
    // Refused because the page XML already uses this name for one of its own elements.
    dialog.names = {QStringLiteral("blocklevels")};
    dialog.OnAddClass();
    dialog.Select(dialog.Classes(), "letter");
    // Each label is added under the ROOT label of the selected class "letter".
    const auto add = [&](const QString& name) {
        dialog.Select(dialog.Labels(), "ROOT");
        dialog.names = {name};
        dialog.OnAddLabel();
    };
    add("a_b");
    add("image");   // an element of the page itself
    add("letter");  // the class's element
    add("a-b");     // written as a_b is
    add("Image");   // markup tells letter cases apart
    EXPECT_EQ(dialog.ClassNames(), QStringList{"ROOT>letter"});
    // "Image" is accepted because letter case keeps it apart from "image". As with classes, each
    // new label goes to the front, so "Image" comes before "a_b".
    EXPECT_EQ(dialog.LabelNames("letter"), (QStringList{"ROOT>Image", "ROOT>a_b"}));
    EXPECT_EQ(prompt.texts(),
              (QStringList{"The name \"blocklevels\" is written \"blocklevels\" in the page's XML, the name of one "
                           "of its own elements. Choose another name.",
                           "The name \"image\" is written \"image\" in the page's XML, the name of one of its own "
                           "elements. Choose another name.",
                           "The label \"letter\" is written \"letter\" in the page's XML, the name of its class. "
                           "Choose another name.",
                           "The label \"a-b\" is written \"a-b\" in the page's XML, like the label \"a_b\". "
                           "Choose another name."}));
}

TEST_F(UserAdminDlgsTest, NamesTheLearnerCannotKeepApartAreRefusedAndStoredOnesStillShow)
{
    // Names the creation check refuses, stored directly: a reserved word, a twin and an over-long name.
    const QString longName(200, u'L');  // over the rule's length, within every store's column
    CGerarchiaClassiSet classes;
    // "Letter" and "letter" are stored twins, and the 200-character name is over the limit that
    // applies when a name is created. All four are still expected to show in the tree in their
    // stored order.
    for (const QString& name : {QStringLiteral("Letter"), QStringLiteral("width"), QStringLiteral("letter"), longName})
        classes.AddClass("anna", StoredName(name), StoredName("ROOT"));
    CLabelSet labels;
    const qint64 root = labels.AddLabel("anna", StoredName("Letter"), StoredName("ROOT"));
    CGerarchiaLabelSet().AddLink(root, labels.AddLabel("anna", StoredName("Letter"), StoredName("Title")));

    ScopedScriptedPrompt prompt;
    ScriptedClassesDlg dialog("anna");
    dialog.show();
    EXPECT_EQ(TreeText(dialog.Classes()), (QStringList{"ROOT", " Letter", " width", " letter", " " + longName}));
    // In this list, "LETTER" clashes with the first stored twin it matches, "Letter". "Écrit" is
    // accepted and then refuses "ecrit", since accents and case are not told apart. Only "Écrit"
    // and "Memo" are added, and "Memo" ends up first.
    dialog.AddClasses("ROOT", {"LETTER", "Null", "Width", QString(5000, u'a'), QString::fromUtf8("\u00c9crit"), "ecrit",
                               "Memo"});
    dialog.Select(dialog.Classes(), "Letter");
    // "title" is refused as a twin of the stored label "Title", while "heading" is accepted and
    // placed before it.
    dialog.AddLabels("ROOT", {"title", "Undefined", "type_of", "heading"});
    EXPECT_EQ(dialog.ClassNames(), (QStringList{"ROOT>Memo", QString::fromUtf8("ROOT>\u00c9crit"), "ROOT>Letter",
                                                "ROOT>width", "ROOT>letter", "ROOT>" + longName}));
    EXPECT_EQ(dialog.LabelNames("Letter"), (QStringList{"ROOT>heading", "ROOT>Title"}));
    EXPECT_EQ(prompt.texts(),
              (QStringList{
                  "The class \"LETTER\" is the class \"Letter\" to the learner, which tells no capitals or accents "
                  "apart. Choose another name.",
                  "A class name can't be \"Null\": the learner's files give the word \"null\" a meaning of its own. "
                  "Choose another name.",
                  "A class name can't be \"Width\": the learner's files give the word \"width\" a meaning of its "
                  "own. Choose another name.",
                  "A class name can't be longer than 100 characters; this one has 5000.",
                  QString::fromUtf8("The class \"ecrit\" is the class \"\u00c9crit\" to the learner, which tells no "
                                    "capitals or accents apart. Choose another name."),
                  "The label \"title\" is the label \"Title\" to the learner, which tells no capitals or accents "
                  "apart. Choose another name.",
                  "A label name can't be \"Undefined\": the learner's files give the word \"undefined\" a meaning of "
                  "its own. Choose another name.",
                  "A label name can't be \"type_of\": the learner's files give the word \"type_of\" a meaning of its "
                  "own. Choose another name."}));
}

TEST_F(UserAdminDlgsTest, LabelsAreEditedPerClassAndOkGivesEveryClassUndefined)
{
    // Two stored classes: memo already has the label "Undefined", and letter has no labels.
    CGerarchiaClassiSet classes;
    classes.AddClass("anna", StoredName("letter"), StoredName("ROOT"));
    classes.AddClass("anna", StoredName("memo"), StoredName("ROOT"));
    CLabelSet labels;
    const qint64 root = labels.AddLabel("anna", StoredName("memo"), StoredName("ROOT"));
    CGerarchiaLabelSet().AddLink(root, labels.AddLabel("anna", StoredName("memo"), StoredName("Undefined")));

    ScopedScriptedPrompt prompt;
    ScriptedClassesDlg dialog("anna");
    dialog.show();
    dialog.Select(dialog.Classes(), "letter");
    // Once a class is selected, both label buttons are enabled and its label tree shows only ROOT.
    EXPECT_TRUE(dialog.LabelButtonsEnabled());
    EXPECT_EQ(TreeText(dialog.Labels()), QStringList{"ROOT"});

    // No label is selected in the label tree, so the add is refused with a message asking for a
    // superlabel.
    dialog.names = {QStringLiteral("x")};
    dialog.OnAddLabel();
    EXPECT_EQ(prompt.texts(), QStringList{"Select SuperLabel.\n If new label has not SuperLabel, the select ROOT"});
    prompt.Clear();
    const auto add = [&](const QString& parent, const QString& name) {
        dialog.Select(dialog.Labels(), parent);
        dialog.names = {name};
        dialog.OnAddLabel();
    };
    add("ROOT", "title");
    // As with classes, a parent with children gets the new label at the front of them: date before
    // title, and sub before author.
    add("ROOT", "date");  // before title
    add("title", "author");
    add("title", "sub");       // before author
    add("ROOT", "author");     // exists
    add("date", "ROOT");       // stands as a parent: exists
    add("date", "a\"b");       // a quote
    add("date", "f(x)");       // the learner files could not carry it
    add("date", "two words");  // a layout file would give two labels back
    add("date", "(x");         // and would end the block's labels there
    EXPECT_EQ(dialog.LabelNames("letter"), (QStringList{"ROOT>date", "ROOT>title", "title>sub", "title>author"}));
    const QString refusedLabel = "A label name can't be ROOT or NULL, nor hold blanks, path separators, quotes, "
                                 "control characters or any of , ( ) [ ] = .";
    // The messages are compared in the dialog's own spelling; the two "exists" refusals come
    // first, then the four rule refusals.
    EXPECT_EQ(prompt.texts(), (QStringList{"The introduced label alredy exists", "The introduced label alredy exists",
                                           refusedLabel, refusedLabel, refusedLabel, refusedLabel}));
    EXPECT_EQ(TreeText(dialog.Labels()), (QStringList{"ROOT", " date", " title", "  sub", "  author"}));

    // The same name in another class is another label.
    dialog.Select(dialog.Classes(), "memo");
    EXPECT_EQ(TreeText(dialog.Labels()), (QStringList{"ROOT", " Undefined"}));
    add("ROOT", "title");
    EXPECT_EQ(dialog.LabelNames("memo"), (QStringList{"ROOT>title", "ROOT>Undefined"}));

    prompt.Clear();
    dialog.Select(dialog.Classes(), "letter");
    dialog.Select(dialog.Labels(), "ROOT");
    // The ROOT label cannot be removed, and the dialog shows the same message as when nothing is
    // selected.
    dialog.OnRemoveLabel();
    EXPECT_EQ(prompt.texts(), QStringList{"No label has been selected to delete"});
    dialog.Select(dialog.Labels(), "title");
    // Removing "title" also removes its children "sub" and "author".
    dialog.OnRemoveLabel();
    EXPECT_EQ(dialog.LabelNames("letter"), QStringList{"ROOT>date"});

    // OK adds "undefined" at the front of letter's labels. Memo, which already holds "Undefined",
    // gets nothing added.
    dialog.findChild<QPushButton*>(kOkButtonId)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.LabelNames("letter"), (QStringList{"ROOT>undefined", "ROOT>date"}));
    EXPECT_EQ(dialog.LabelNames("memo"), (QStringList{"ROOT>title", "ROOT>Undefined"}));
}

TEST_F(UserAdminDlgsTest, NewNameDialogsRefuseAnEmptyName)
{
    // Both name dialogs share CInsertNameDlg but show different messages for an empty name; they
    // are created with new and deleted at the end of each pass.
    for (const auto& [dialog, message] :
         {std::pair<CInsertNameDlg*, const char*>{new CInsertClassDlg, "New Class has not been added"},
          std::pair<CInsertNameDlg*, const char*>{new CInsertLabelDlg, "Write the new label"}}) {
        ScopedScriptedPrompt prompt;
        dialog->show();
        dialog->findChild<QPushButton*>(kOkButtonId)->click();
        EXPECT_EQ(prompt.texts(), QStringList{QLatin1String(message)});
        EXPECT_TRUE(dialog->isVisible());
        // A name with a blank passes here; only the classes dialog applies the naming rules.
        dialog->SetText("x y");
        dialog->findChild<QPushButton*>(kOkButtonId)->click();
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(dialog->Name(), "x y");
        delete dialog;
    }
}

TEST_F(UserAdminDlgsTest, AClassTreeThatCannotBeReadIsShownAndTheDialogClosesBeforeItCanBeStored)
{
    // With the class table dropped, loading the hierarchy fails.
    Db::Exec(db(), QStringLiteral("DROP TABLE \"Gerarchia di Classe\""));
    ScopedScriptedPrompt prompt;
    CClassesAndLabelsDlg dialog("anna");
    // The constructor is expected to report the failure with exactly one Stop message and leave
    // IsLoaded false.
    EXPECT_FALSE(dialog.IsLoaded());
    ASSERT_EQ(prompt.shown().size(), 1u);
    EXPECT_EQ(prompt.shown()[0].icon, PromptIcon::Stop);
    dialog.show();
    // After the pending events run, the dialog is expected to be closed and rejected, so its OK,
    // and with it storing, is never reached.
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

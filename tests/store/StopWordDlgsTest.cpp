/*
 * Tests the stop-word list dialog and the single-word dialog on a StoreTest database.
 * ScriptedStopWordsDlg overrides AskWord with answers queued in a deque, so OnAddStopWord runs
 * without opening the word dialog. ScopedScriptedPrompt records the messages shown. ListBox and
 * RemoveEnabled read the dialog's controls by their ids. The tests call the handlers directly and
 * compare the list box, which shows the words sorted without regard to case, with Words(), which
 * keeps the order the words came in.
 */
#include "store/dialogs/StopWordDlgs.h"
#include "platform/PromptService.h"
#include "platform/dialogs/OkCancel.h"
#include "store/StopWordSet.h"
#include "tests/store/StoreTestSupport.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <deque>

namespace {

// The stop-word list dialog with the word dialog's answers scripted.
class ScriptedStopWordsDlg : public CUserStopWordsDlg {
public:
    using CUserStopWordsDlg::CUserStopWordsDlg;
    // Each AskWord call takes the front answer, so a test must queue one answer for every add.
    // nullopt stands for a cancelled word dialog.
    std::deque<std::optional<QString>> answers;

protected:
    std::optional<QString> AskWord() override
    {
        std::optional<QString> answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

QStringList ListBox(const QDialog& dialog)
{
    QStringList texts;
    const auto* list = dialog.findChild<QListWidget*>(CUserStopWordsDlg::kIdWords);
    for (int i = 0; i < list->count(); ++i) texts.append(list->item(i)->text());
    return texts;
}

bool RemoveEnabled(const QDialog& dialog)
{
    return dialog.findChild<QPushButton*>(CUserStopWordsDlg::kIdRemove)->isEnabled();
}

using StopWordDlgsTest = StoreTest;

}  // namespace

TEST_F(StopWordDlgsTest, OpensWithTheStoredWordsSortedAndEditsTheList)
{
    // Stored before the dialog is built, so the dialog loads them when it is constructed.
    CStopWordSet().AddWord(QStringLiteral("anna"), QStringLiteral("the"));
    CStopWordSet().AddWord(QStringLiteral("anna"), QStringLiteral("And"));
    ScopedScriptedPrompt prompt;
    ScriptedStopWordsDlg dialog(QStringLiteral("anna"));
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Veltra++ User's StopWords"));
    EXPECT_EQ(dialog.findChild<QLineEdit*>(CUserStopWordsDlg::kIdLogin)->text(), QStringLiteral("anna"));
    EXPECT_EQ(ListBox(dialog), (QStringList{QStringLiteral("And"), QStringLiteral("the")}));
    EXPECT_TRUE(RemoveEnabled(dialog));

    // "THE" matches the stored "the" regardless of case and is refused with a Stop prompt. The
    // next two calls add "th" and "b", one answer each.
    dialog.answers = {QStringLiteral("THE"), QStringLiteral("th"), QStringLiteral("b")};
    dialog.OnAddStopWord();
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("StopWord already exists")});
    EXPECT_EQ(prompt.shown().back().icon, PromptIcon::Stop);
    dialog.OnAddStopWord();
    dialog.OnAddStopWord();
    EXPECT_EQ(ListBox(dialog),
              (QStringList{QStringLiteral("And"), QStringLiteral("b"), QStringLiteral("th"), QStringLiteral("the")}));
    // Stored words first, then the added ones, in the order they arrived.
    EXPECT_EQ(dialog.Words(),
              (QStringList{QStringLiteral("the"), QStringLiteral("And"), QStringLiteral("th"), QStringLiteral("b")}));

    auto* list = dialog.findChild<QListWidget*>(CUserStopWordsDlg::kIdWords);
    // Removal goes by the list box's current row, so the sorted index applies, not the Words()
    // index.
    list->setCurrentRow(3);  // "the"
    dialog.OnRemoveStopWord();
    EXPECT_EQ(dialog.Words(), (QStringList{QStringLiteral("And"), QStringLiteral("th"), QStringLiteral("b")}));
    // Removing a selected word shows no further prompt.
    EXPECT_EQ(prompt.texts().size(), 1);
}

TEST_F(StopWordDlgsTest, RemoveNeedsASelectionAndFollowsTheListsContents)
{
    ScopedScriptedPrompt prompt;
    ScriptedStopWordsDlg dialog(QStringLiteral("nobody"));
    dialog.show();
    EXPECT_TRUE(ListBox(dialog).isEmpty());
    EXPECT_FALSE(RemoveEnabled(dialog));

    dialog.answers = {std::nullopt, QStringLiteral("il")};
    dialog.OnAddStopWord();  // cancelled: nothing added, yet Remove is enabled
    EXPECT_TRUE(dialog.Words().isEmpty());
    EXPECT_TRUE(RemoveEnabled(dialog));
    // Remove is enabled but nothing is selected, so a Stop prompt is shown instead of removing
    // anything.
    dialog.OnRemoveStopWord();
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("Select a stopword to delete")});
    EXPECT_EQ(prompt.shown().back().icon, PromptIcon::Stop);

    dialog.OnAddStopWord();
    // After "il" is added, the list has one row. Removing it empties the list and disables Remove
    // again.
    dialog.findChild<QListWidget*>(CUserStopWordsDlg::kIdWords)->setCurrentRow(0);
    dialog.OnRemoveStopWord();
    EXPECT_TRUE(dialog.Words().isEmpty());
    EXPECT_FALSE(RemoveEnabled(dialog));
}

TEST_F(StopWordDlgsTest, AWordDialogRefusesAnEmptyWord)
{
    ScopedScriptedPrompt prompt;
    CStopWordDlg dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("StopWord"));
    // OK with an empty edit keeps the dialog open and shows a Stop prompt.
    dialog.findChild<QPushButton*>(kOkButtonId)->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("Please enter a StopWord")});
    EXPECT_EQ(prompt.shown().back().icon, PromptIcon::Stop);

    auto* edit = dialog.findChild<QLineEdit*>(CStopWordDlg::kIdWord);
    edit->setText(QStringLiteral("  a very long stop word indeed"));
    EXPECT_EQ(dialog.Word(), QStringLiteral("  a very long stop w"));  // 20 characters, as typed
    dialog.findChild<QPushButton*>(kOkButtonId)->click();
    // Once the word is not empty, OK accepts and hides the dialog.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(StopWordDlgsTest, AReadErrorIsShownAndTheDialogCloses)
{
    // With the table dropped, loading fails in the constructor. IsLoaded is false and one Stop
    // prompt appears before show().
    Db::Exec(db(), QStringLiteral("DROP TABLE \"Stopword\""));
    ScopedScriptedPrompt prompt;
    CUserStopWordsDlg dialog(QStringLiteral("anna"));
    EXPECT_FALSE(dialog.IsLoaded());
    ASSERT_EQ(prompt.shown().size(), 1u);
    EXPECT_EQ(prompt.shown()[0].icon, PromptIcon::Stop);
    dialog.show();
    // The dialog is hidden and rejected only after pending events have been processed.
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

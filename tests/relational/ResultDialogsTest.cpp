// The dialogs that show and choose a page's class and a block's labels.
#include "relational/ClassTree.h"
#include "relational/ResultChoices.h"
#include "relational/dialogs/BlockUnderstandingDlg.h"
#include "relational/dialogs/ClassificationDlgs.h"
#include "tests/common/StoredNames.h"
#include "tests/relational/DescriptionFixtures.h"
#include "tests/store/ModalScript.h"

#include "platform/PromptService.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

using namespace DescriptionFixtures;

namespace {

// Collects each row's text from top to bottom, so a test can compare the whole list in one
// EXPECT_EQ; an empty widget gives an empty list.
QStringList Entries(const QListWidget* list)
{
    QStringList entries;
    for (int i = 0; i < list->count(); ++i) entries.append(list->item(i)->text());
    return entries;
}

// The tree as "parent>child" lines, depth first, with "+" after an opened item.
QStringList Shape(const QTreeWidget* tree)
{
    QStringList lines;
    // walk is a std::function rather than a plain lambda so it can call itself for each child; the
    // path it passes down holds the ancestors' texts joined by ">", as in "ROOT>Letter>Invoice".
    std::function<void(const QTreeWidgetItem*, const QString&)> walk = [&](const QTreeWidgetItem* item,
                                                                           const QString& path) {
        const QString here = path.isEmpty() ? item->text(0) : path + ">" + item->text(0);
        // The "+" records isExpanded, so the tests check which items the dialog opened as well as
        // where each item sits.
        lines.append(here + (item->isExpanded() ? "+" : ""));
        for (int i = 0; i < item->childCount(); ++i) walk(item->child(i), here);
    };
    // Each top-level item starts with an empty path, so its line begins with its own text and has
    // no leading ">".
    for (int i = 0; i < tree->topLevelItemCount(); ++i) walk(tree->topLevelItem(i), {});
    return lines;
}

QTreeWidgetItem* Find(const QTreeWidget* tree, const QString& text)
{
    // The match is exact and reaches every depth; when there are several matches the first one
    // findItems returns is used, and when there are none the result is nullptr, which the tests
    // pass on unchecked.
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

}  // namespace

// Each expected string is "entry:parent": the entry's index in names, then its parent entry's
// index, R for under the root or T for top level. The strings follow Place's output order, so the
// second case also checks that a parent is placed before its children even when it is read last.
TEST(ClassTree, PlacesEveryEntryAfterItsParentWhateverTheOrder)
{
    struct Case {
        QStringList names, parents;
        QStringList expected;  // entry:parent entry (R under root, T top level)
    };
    // In the third case "p" and "q" name each other as parent, so neither reaches ROOT.
    const Case cases[] = {
        {{"a", "b", "c"}, {"ROOT", "a", "b"}, {"0:R", "1:0", "2:1"}},
        // Subclasses read before their superclass still go beneath it.
        {{"c", "b", "a"}, {"b", "a", "ROOT"}, {"2:R", "1:2", "0:1"}},
        // An unknown parent and a cycle leave the entries at the top level.
        {{"x", "p", "q"}, {"nowhere", "q", "p"}, {"0:T", "1:T", "2:T"}},
        // A name given twice: its children go under the first one.
        {{"a", "a", "k"}, {"ROOT", "ROOT", "a"}, {"0:R", "1:R", "2:0"}},
    };
    for (const Case& c : cases) {
        QStringList got;
        for (const ClassTree::Placement& p : ClassTree::Place(c.names, c.parents))
            got.append(QString::number(p.entry) + ":" +
                       (p.parent == ClassTree::kUnderRoot  ? QString("R")
                        : p.parent == ClassTree::kTopLevel ? QString("T")
                                                           : QString::number(p.parent)));
        EXPECT_EQ(got, c.expected) << c.names.join(',').toStdString();
    }
}

// Adding "invoice" twice lists it once, in first-added order, and with two classes listed Accept
// refuses with kMultipleClasses and a Stop icon.
TEST(ClassChoice, NarrowsSeveralRecognisedClassesToOne)
{
    CClassChoice choice;
    choice.AddClass(StoredName("invoice"));
    choice.AddClass(StoredName("letter"));
    choice.AddClass(StoredName("invoice"));
    EXPECT_EQ(ClassLabelName::StoredOf(choice.Classes()), (QStringList{"invoice", "letter"}));
    EXPECT_EQ(choice.Accept().problem(), (Problem{CClassChoice::kMultipleClasses, PromptIcon::Stop}));

    // A name that begins a listed one is a class of its own.
    choice.Pick(StoredName("inv"));
    EXPECT_EQ(ClassLabelName::StoredOf(choice.Classes()), (QStringList{"invoice", "letter", "inv"}));
    // Shown is empty while more than one class is listed. The two Drop calls remove by index:
    // first "inv" at 2, then "invoice" at 0, which leaves "letter" shown and accepted.
    EXPECT_EQ(choice.Shown(), std::nullopt);
    choice.Drop(2);
    choice.Drop(0);
    EXPECT_EQ(choice.Shown(), StoredName("letter"));
    ASSERT_TRUE(choice.Accept().ok());
    EXPECT_EQ(choice.Chosen(), StoredName("letter"));

    choice.Drop(0);
    // Once the last class is dropped the list is empty and Accept refuses with this exact text,
    // leading space included.
    EXPECT_EQ(choice.Accept().problem(), (Problem{" Please select a class!", PromptIcon::Stop}));
    choice.Pick(StoredName("memo"));
    EXPECT_EQ(choice.Shown(), StoredName("memo"));
    EXPECT_TRUE(choice.Accept().ok());
    EXPECT_EQ(choice.Chosen(), StoredName("memo"));
}

// Pick returns true only when it adds the label, so a second Pick of "Sender" returns false and
// changes nothing.
TEST(LabelChoice, UndefinedBesideAnotherLabelIsRefused)
{
    CLabelChoice labels(StoredNames({"undefined"}));
    EXPECT_TRUE(labels.Accept().ok());
    EXPECT_TRUE(labels.Pick(StoredName("Sender")));
    EXPECT_FALSE(labels.Pick(StoredName("Sender")));
    const Status refused = labels.Accept();
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.text(), "ATTENTION! Invalid selection.\n'undefined' label is inconsistent with other labels");
    // Index 0 is "undefined"; with it dropped the remaining "Sender" is accepted.
    labels.Drop(0);
    EXPECT_TRUE(labels.Accept().ok());
    EXPECT_EQ(ClassLabelName::StoredOf(labels.Labels()), QStringList{"Sender"});

    // A label the block carried twice goes at once, and picked again it is listed once.
    CLabelChoice twice(StoredNames({"Date", "Date", "Sender"}));
    // Dropping index 0 removes both "Date" entries at once, and a later Pick appends "Date" after
    // "Sender" in Listed and in Labels.
    twice.Drop(0);
    EXPECT_EQ(ClassLabelName::StoredOf(twice.Listed()), QStringList{"Sender"});
    EXPECT_EQ(ClassLabelName::StoredOf(twice.Labels()), QStringList{"Sender"});
    EXPECT_TRUE(twice.Pick(StoredName("Date")));
    EXPECT_EQ(ClassLabelName::StoredOf(twice.Listed()), (QStringList{"Sender", "Date"}));
    EXPECT_EQ(ClassLabelName::StoredOf(twice.Labels()), (QStringList{"Sender", "Date"}));
}

class ResultDialogs : public DescriptionTest {
protected:
    // Records the text of each prompt the dialogs raise, so the tests read the messages back
    // through texts() instead of answering a prompt box.
    ScopedScriptedPrompt m_prompt;
};

TEST_F(ResultDialogs, ClassificationResultListsTheRecognisedClassesOverTheUsersTree)
{
    CClassificationResultDlg dialog(kUser);
    dialog.AddClass(StoredName("Letter"));
    dialog.AddClass(StoredName("memo"));
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Veltra++ - Classification result");
    EXPECT_EQ(Shape(dialog.Tree()),
              (QStringList{"ROOT+", "ROOT>reject", "ROOT>memo", "ROOT>Letter+", "ROOT>Letter>Invoice"}));
    EXPECT_EQ(Entries(dialog.List()), (QStringList{"Letter", "memo"}));
    EXPECT_EQ(dialog.ClassEdit()->text(), "");

    dialog.accept();
    // OK with two recognised classes raises the kMultipleClasses prompt and leaves the dialog
    // open.
    EXPECT_EQ(m_prompt.texts(), QStringList{CClassChoice::kMultipleClasses});
    EXPECT_TRUE(dialog.isVisible());

    // Double-clicking list entry 0 removes "Letter", which leaves "memo" as the one class shown.
    // The later double-click on ROOT adds nothing to the list.
    dialog.OnListDoubleClick(0);
    EXPECT_EQ(dialog.ClassEdit()->text(), "memo");
    dialog.OnTreeDoubleClick(Find(dialog.Tree(), "ROOT"));
    EXPECT_EQ(Entries(dialog.List()), QStringList{"memo"});
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetDocumentClass(), StoredName("memo"));

    // Opened on a page with its class, OK keeps that class.
    CClassificationResultDlg preset(kUser);
    // With a preset class, an OK pressed through ModalScript during exec returns Accepted and
    // keeps that class.
    preset.SetDocumentClass(StoredName("Invoice"));
    ModalScript script;
    script.Then(ModalScript::Ok);
    EXPECT_EQ(preset.exec(), QDialog::Accepted);
    EXPECT_EQ(preset.GetDocumentClass(), StoredName("Invoice"));
}

TEST_F(ResultDialogs, AClassSelectedInTheTreeIsTakenByOk)
{
    // A page without a class and no recognised ones: one click and OK choose.
    CClassificationResultDlg dialog(kUser);
    dialog.show();
    // A single click in the tree fills the edit. Selecting ROOT afterwards leaves "memo" in it,
    // and the click adds nothing to the list.
    dialog.Tree()->setCurrentItem(Find(dialog.Tree(), "memo"));
    EXPECT_EQ(dialog.ClassEdit()->text(), "memo");
    dialog.Tree()->setCurrentItem(Find(dialog.Tree(), "ROOT"));
    EXPECT_EQ(dialog.ClassEdit()->text(), "memo");
    dialog.accept();
    EXPECT_TRUE(m_prompt.texts().isEmpty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetDocumentClass(), StoredName("memo"));
    EXPECT_TRUE(Entries(dialog.List()).isEmpty());

    // Over a preset class and recognised ones, the class clicked last is the one taken.
    CClassificationResultDlg preset(kUser);
    preset.SetDocumentClass(StoredName("Invoice"));
    preset.AddClass(StoredName("Letter"));
    preset.AddClass(StoredName("memo"));
    preset.show();
    // A tree click on "reject" wins over both the preset class and the two recognised ones.
    preset.Tree()->setCurrentItem(Find(preset.Tree(), "reject"));
    preset.accept();
    EXPECT_EQ(preset.result(), QDialog::Accepted);
    EXPECT_EQ(preset.GetDocumentClass(), StoredName("reject"));
}

TEST_F(ResultDialogs, UnderstandingClassesWantsARealClass)
{
    CUnderstandingClassesDlg dialog(kUser);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Classes for understanding rules");
    EXPECT_EQ(Shape(dialog.Tree()).first(), "ROOT+");
    // OK is pressed twice, once with nothing selected and once with ROOT selected. Each press
    // raises the same error, giving two prompts, and the dialog stays shown until a real class is
    // selected.
    dialog.accept();
    dialog.Tree()->setCurrentItem(Find(dialog.Tree(), "ROOT"));
    dialog.accept();
    EXPECT_EQ(m_prompt.texts(), QStringList(2, "ERROR: You must specify a Document Class"));
    EXPECT_TRUE(dialog.isVisible());
    dialog.Tree()->setCurrentItem(Find(dialog.Tree(), "Invoice"));
    dialog.accept();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.GetClass(), StoredName("Invoice"));
}

// Empty label panes say why: the block is no frame2 area, or the page has no class yet.
TEST_F(ResultDialogs, BlockUnderstandingSaysWhyItsLabelPanesAreEmpty)
{
    struct Case {
        bool frame2;
        const char* documentClass;
        const char* hint;
    };
    // A case with no hint expects the hint label to be hidden; the text check then adds nothing,
    // since every text contains the empty string.
    for (const Case& c : {Case{false, "", "Labels belong to the frame2 areas"},
                          Case{true, "", "classify the page first"}, Case{true, "Letter", ""}}) {
        CBlockUnderstandingDlg::Block block;
        block.user = kUser;
        block.frame2 = c.frame2;
        block.documentClass = ClassLabelName::FromStoreIfAny(c.documentClass);
        CBlockUnderstandingDlg dialog(block);
        dialog.show();
        auto* hint = dialog.findChild<QLabel*>(CBlockUnderstandingDlg::kIdLabelHint);
        ASSERT_NE(hint, nullptr);
        EXPECT_EQ(hint->isVisible(), *c.hint != '\0') << c.hint;
        EXPECT_TRUE(hint->text().contains(QString::fromLatin1(c.hint))) << hint->text().toStdString();
    }
}

TEST_F(ResultDialogs, BlockUnderstandingEditsTypeTextAndLabels)
{
    CBlockUnderstandingDlg::Block block;
    block.user = kUser;
    block.frame2 = true;
    block.documentClass = StoredName("Letter");
    block.top = 40;
    block.left = 8;
    block.bottom = 120;
    block.right = 400;
    block.typeName = "Text";
    block.ocrText = "Dear Sir";
    block.labels = StoredNames({"undefined"});
    CBlockUnderstandingDlg dialog(block);
    dialog.show();
    // The block's edges appear as text in the line edits. The tree lists the labels offered for
    // the "Letter" class, and the list starts with the block's own labels.
    EXPECT_EQ(dialog.findChild<QLineEdit*>(CBlockUnderstandingDlg::kIdTop)->text(), "40");
    EXPECT_EQ(dialog.findChild<QLineEdit*>(CBlockUnderstandingDlg::kIdRight)->text(), "400");
    EXPECT_EQ(dialog.TypeCombo()->currentText(), "Text");
    EXPECT_EQ(Shape(dialog.Tree()), (QStringList{"ROOT+", "ROOT>undefined", "ROOT>Sender", "ROOT>Date"}));
    EXPECT_EQ(Entries(dialog.List()), QStringList{"undefined"});
    EXPECT_FALSE(dialog.RecognizeButton()->isEnabled());
    // No edit has been made yet, so the text-changed flag is 0.
    EXPECT_EQ(dialog.GetTextChanged(), 0);

    // Double-clicking "Sender" adds it next to "undefined", so OK is refused with the same message
    // that CLabelChoice gives.
    dialog.OnTreeDoubleClick(Find(dialog.Tree(), "Sender"));
    dialog.accept();
    EXPECT_EQ(m_prompt.texts(),
              QStringList{"ATTENTION! Invalid selection.\n'undefined' label is inconsistent with other labels"});
    // Double-clicking list entry 0 removes "undefined". Emitting activated(2) stands in for the
    // user picking a type, which sets the type-changed flag and index 2, and setPlainText sets the
    // text-changed flag.
    dialog.OnListDoubleClick(0);
    dialog.TypeCombo()->activated(2);
    dialog.TextEdit()->setPlainText("Dear Madam");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(ClassLabelName::StoredOf(dialog.GetLabels()), QStringList{"Sender"});
    EXPECT_EQ(dialog.GetTypeChanged(), 1);
    EXPECT_EQ(dialog.GetTypeIndex(), 2);
    EXPECT_EQ(dialog.GetTextChanged(), 1);
    EXPECT_EQ(dialog.GetOcrText(), "Dear Madam");

    // Every physical type is offered, mixed (code 6) the last.
    EXPECT_EQ(dialog.TypeCombo()->count(), 6);
    // The combo holds six types, and "Mixed" is at index 5, the last one.
    EXPECT_EQ(dialog.TypeCombo()->itemText(5), "Mixed");
}

// The block has no frame2 and no document class, so the tree stays empty.
TEST_F(ResultDialogs, RecognizeEndsTheDialogWhateverTheLabels)
{
    // A block below frame2: no tree, no list; a mixed block shows its type's name.
    CBlockUnderstandingDlg::Block block;
    block.user = kUser;
    block.typeName = "Mixed";
    block.recognitionAllowed = true;
    block.labels = StoredNames({"undefined", "Date"});
    CBlockUnderstandingDlg dialog(block);
    ModalScript script;
    script.Then([](QDialog& d) {
        auto& block = static_cast<CBlockUnderstandingDlg&>(d);
        EXPECT_EQ(block.Tree()->topLevelItemCount(), 0);
        EXPECT_EQ(block.TypeCombo()->currentText(), "Mixed");
        ModalScript::Click(d, CBlockUnderstandingDlg::kRecognize);
    });
    // exec returns the kRecognize code rather than Accepted. No prompt is raised even though
    // "undefined" sits beside "Date", a pair that OK would refuse, and the type is left unchanged.
    EXPECT_EQ(dialog.exec(), CBlockUnderstandingDlg::kRecognize);
    EXPECT_TRUE(m_prompt.texts().isEmpty());
    EXPECT_EQ(dialog.GetTypeChanged(), 0);
}

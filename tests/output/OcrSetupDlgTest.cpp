// The OCR Setup dialog: labels offered once, listed sorted and all selected; OK keeps the
// selected ones in list order, Cancel keeps what the caller gave.
#include "output/dialogs/OcrSetupDlg.h"
#include "tests/common/StoredNames.h"
#include "tests/common/TestEnvironment.h"
#include "tests/store/ModalScript.h"

#include <QListWidget>

namespace {

// Finds the label list by the dialog's object name and dereferences the result, so the dialog must
// have built that list.
QListWidget& List(QDialog& dialog)
{
    return *dialog.findChild<QListWidget*>(COcrSetupDlg::kIdLabels);
}

TEST(OcrSetupDlg, OkKeepsTheSelectedLabelsInListOrder)
{
    // The repeated "title" is dropped, and before the dialog runs GetLabels keeps the order the
    // labels were given in.
    COcrSetupDlg dialog(StoredNames({"title", "author", "title", "date"}), {});
    EXPECT_EQ(dialog.GetLabels(), StoredNames({"title", "author", "date"}));
    QStringList listed;
    int selected = 0;
    ModalScript script;
    // The script runs while exec shows the dialog modally, so the list can be read and changed
    // before OK.
    script.Then([&](QDialog& d) {
        QListWidget& list = List(d);
        for (int i = 0; i < list.count(); ++i) {
            listed.append(list.item(i)->text());
            selected += list.item(i)->isSelected();
        }
        list.item(1)->setSelected(false);  // "date"
        list.item(0)->setSelected(false);
        ModalScript::Click(d, COcrSetupDlg::kIdSelectAll);  // Select All brings both back
        list.item(1)->setSelected(false);
        ModalScript::Ok(d);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    // The list is sorted and starts with every label selected; after the clicks only "date" is
    // off, so OK keeps author and title in list order.
    EXPECT_EQ(listed, (QStringList{"author", "date", "title"}));
    EXPECT_EQ(selected, 3);
    EXPECT_EQ(dialog.GetLabels(), StoredNames({"author", "title"}));
}

TEST(OcrSetupDlg, CancelKeepsTheLabelsAndEmptyListOkKeepsNone)
{
    {
        COcrSetupDlg dialog(StoredNames({"title"}), QStringLiteral("/opt/ocr"));
        ModalScript script;
        script.Then([](QDialog& d) {
            // Cancel, even after the selection is cleared, keeps the labels and the executable
            // given.
            List(d).clearSelection();
            ModalScript::Cancel(d);
        });
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
        EXPECT_EQ(dialog.GetLabels(), StoredNames({"title"}));
        EXPECT_EQ(dialog.GetExecutable(), QStringLiteral("/opt/ocr"));
    }
    COcrSetupDlg dialog({}, {});
    ModalScript script;
    script.Then([](QDialog& d) { ModalScript::Ok(d); });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_TRUE(dialog.GetLabels().isEmpty());
}

}  // namespace

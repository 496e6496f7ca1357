// The OCR Setup dialog: labels offered once, listed sorted and all selected; OK keeps the
// selected ones in list order, Cancel keeps what the caller gave.
#include "output/dialogs/OcrSetupDlg.h"
#include "tests/common/TestEnvironment.h"
#include "tests/store/ModalScript.h"

#include <QListWidget>

namespace {

QListWidget& List(QDialog& dialog)
{
    return *dialog.findChild<QListWidget*>(COcrSetupDlg::kIdLabels);
}

TEST(OcrSetupDlg, OkKeepsTheSelectedLabelsInListOrder)
{
    COcrSetupDlg dialog;
    for (const char* label : {"title", "author", "title", "date"}) dialog.AddLabel(QString::fromLatin1(label));
    EXPECT_EQ(dialog.m_labelCount, 3);
    QStringList listed;
    int selected = 0;
    ModalScript script;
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
    EXPECT_EQ(listed, (QStringList{"author", "date", "title"}));
    EXPECT_EQ(selected, 3);
    EXPECT_EQ(dialog.m_labels, (QStringList{"author", "title"}));
}

TEST(OcrSetupDlg, CancelKeepsTheLabelsAndEmptyListOkKeepsNone)
{
    {
        COcrSetupDlg dialog;
        dialog.AddLabel(QStringLiteral("title"));
        dialog.m_executable = QStringLiteral("/opt/ocr");
        ModalScript script;
        script.Then([](QDialog& d) {
            List(d).clearSelection();
            ModalScript::Cancel(d);
        });
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
        EXPECT_EQ(dialog.m_labels, QStringList{"title"});
        EXPECT_EQ(dialog.m_executable, QStringLiteral("/opt/ocr"));
    }
    COcrSetupDlg dialog;
    ModalScript script;
    script.Then([](QDialog& d) { ModalScript::Ok(d); });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_TRUE(dialog.m_labels.isEmpty());
}

}  // namespace

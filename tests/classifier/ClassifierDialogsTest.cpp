/*
 * Drives the classifier's dialogs through widgets found by their id constants and checks what each
 * one shows and what it stores back. ScopedScriptedPrompt records every message box, so tests can
 * assert on its text and icon. It also queues the answers that file choosers take. Each test runs
 * in a fresh install whose drive root holds the files written with WriteFile. Widgets and prompts
 * are inspected only after show(), the point from which the tests expect a dialog's file to have
 * been read.
 */
#include "BlockFixtures.h"

#include "classifier/dialogs/DocumentDescriptionDlg.h"
#include "classifier/dialogs/SetupTrainingPropSht.h"
#include "classifier/dialogs/TrainOpenFileDlg.h"
#include "classifier/dialogs/TreeReportDlg.h"
#include "platform/PromptService.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>

using namespace blocktest;

namespace {

// Path joins driveRoot() and a name with a slash, so Path("page.dat") is driveRoot() +
// "/page.dat".
class ClassifierDialogsTest : public TestEnvironment::FreshInstall {
protected:
    QString Path(const QString& name) const { return driveRoot() + QLatin1Char('/') + name; }
};

// A null item yields an empty QString, so a cell never filled and a cell holding "" both compare
// equal to "".
QString Cell(QTableWidget* table, int row, int column)
{
    QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QString();
}

}  // namespace

TEST_F(ClassifierDialogsTest, DocumentDescriptionListsEveryLineWithItsTypeName)
{
    // Five lines of twelve comma-separated fields, each line closed by a period. The last field is
    // the type digit shown by name in column 12. The fifth line has no line end.
    WriteFile(Path("page.dat"), "10,40,400,4.000000,0.300000,4.000000,120,29,0.500000,1.250000,0.000000,5.\n"
                                "1,2,3,4,5,6,7,8,9,10,11,12.\n"
                                "1,2,3,4,5,6,7,8,9,10,11,0.\n"
                                "1,2,3,4,5,6,7,8,9,10,11,8.\n"
                                "1,2,3,4,5,6,7,8,9,10,11,1.");
    // Created before the dialog so that a message raised while loading would be captured; a
    // readable file must raise none.
    ScopedScriptedPrompt prompts;
    CDocumentDescriptionDlg dialog(Path("page.dat"));
    dialog.show();
    // The table found by id must be the very object List() hands out.
    QTableWidget* table = dialog.findChild<QTableWidget*>(CDocumentDescriptionDlg::kIdTable);
    ASSERT_EQ(table, dialog.List());
    EXPECT_EQ(dialog.windowTitle(), "Document Description - [" + Path("page.dat") + "]");
    // Column 0 holds the row index and column c shows field c-1 as written. In row 0, field 3
    // "4.000000" lands in column 4 and field 10 "0.000000" in column 11.
    ASSERT_EQ(table->columnCount(), 13);
    EXPECT_EQ(table->horizontalHeaderItem(6)->text(), "Mean Tr");
    EXPECT_EQ(table->columnWidth(12), 100);
    ASSERT_EQ(table->rowCount(), 5);
    EXPECT_EQ(Cell(table, 0, 0), "0");
    EXPECT_EQ(Cell(table, 2, 0), "2");
    EXPECT_EQ(Cell(table, 0, 4), "4.000000");
    EXPECT_EQ(Cell(table, 0, 11), "0.000000");
    // Row 0 ends in "5." and shows "Graphic". Row 1 ends in "12." and shows the name of 1. "0."
    // and "8." show nothing.
    EXPECT_EQ(Cell(table, 0, 12), "Graphic");
    EXPECT_EQ(Cell(table, 1, 12), "Text");  // 12: the name of its first digit
    EXPECT_EQ(Cell(table, 2, 12), "");
    EXPECT_EQ(Cell(table, 3, 12), "");  // a digit without a name
    EXPECT_EQ(Cell(table, 4, 11), "11");
    EXPECT_EQ(Cell(table, 4, 12), "");  // a last line without its line end has no type
    EXPECT_TRUE(prompts.texts().isEmpty());

    // The table fills the client area less a 10-pixel margin on each side: 700-20 = 680 wide and
    // 400-20 = 380 high.
    dialog.resize(700, 400);
    QApplication::processEvents();
    EXPECT_EQ(table->geometry(), QRect(10, 10, 680, 380));

    // An unreadable file gives exactly one prompt and an empty table that still keeps all 13
    // columns.
    CDocumentDescriptionDlg missing(Path("absent.dat"));
    missing.show();
    EXPECT_EQ(prompts.texts(), QStringList({"cannot open description file"}));
    EXPECT_EQ(missing.List()->rowCount(), 0);
    EXPECT_EQ(missing.List()->columnCount(), 13);
}

TEST_F(ClassifierDialogsTest, TreeReportShowsTheFieldsListsTheDataFileAndScrollsWithinItsLimits)
{
    // Each line ends with a newline, and the list must not gain an empty entry after the last one.
    WriteFile(Path("train.dat"), "1,2.\n3,4.\n5,6.\n");
    CTreeReport report;
    report.version = "TREVIK 3.5";
    report.accuracy = "Accuracy (before update): 75.00 (nOrmal)\n";
    report.trace = "..*.";
    report.dataFile = Path("train.dat");
    ScopedScriptedPrompt prompts;
    CTreeReportDlg dialog(report);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Trevik");
    EXPECT_EQ(dialog.findChild<QLabel*>(CTreeReportDlg::kIdVersion)->text(), "TREVIK 3.5");
    // The accuracy label shows the string unchanged, trailing newline included.
    EXPECT_EQ(dialog.findChild<QLabel*>(CTreeReportDlg::kIdAccuracy)->text(), report.accuracy);
    QListWidget* list = dialog.findChild<QListWidget*>(CTreeReportDlg::kIdTrace);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(2)->text(), "5,6.");
    EXPECT_TRUE(prompts.texts().isEmpty());

    // A positive limit means the content is larger than the view, so there is room to scroll.
    const int limit = dialog.ScrollLimit(Qt::Vertical);
    ASSERT_GT(limit, 0);
    for (int i = 0; i < limit; ++i) dialog.Scroll(Qt::Vertical, CTreeReportDlg::ScrollAction::LineTowardsEnd);
    // After as many line steps as the limit, the offset must have reached the limit but stayed
    // within 10 of it, so repeated steps stop near the end.
    EXPECT_GE(dialog.Offset(Qt::Vertical), limit);
    EXPECT_LT(dialog.Offset(Qt::Vertical), limit + 10);
    // Paging towards the start as many times must end at exactly 0 and never go below it.
    for (int i = 0; i < limit; ++i) dialog.Scroll(Qt::Vertical, CTreeReportDlg::ScrollAction::PageTowardsStart);
    EXPECT_EQ(dialog.Offset(Qt::Vertical), 0);
    // A thumb drag sets the offset to the given position exactly.
    dialog.Scroll(Qt::Horizontal, CTreeReportDlg::ScrollAction::Thumb, 30);
    EXPECT_EQ(dialog.Offset(Qt::Horizontal), 30);

    // The last line has no line end and must still be listed.
    WriteFile(Path("open.dat"), "1,2.\n3,4.");
    report.dataFile = Path("open.dat");
    CTreeReportDlg lastLine(report);
    lastLine.show();
    EXPECT_EQ(lastLine.DataList()->count(), 2);

    // A data file that cannot be opened gives one prompt naming its path and leaves the list
    // empty.
    report.dataFile = Path("absent.dat");
    CTreeReportDlg missing(report);
    missing.show();
    EXPECT_EQ(prompts.texts(), QStringList({"cannot description file: " + Path("absent.dat")}));
    EXPECT_EQ(missing.DataList()->count(), 0);
}

TEST_F(ClassifierDialogsTest, AdvancedPageFollowsTheLastClickAndAnEmptyPathIsReportedOnce)
{
    ScopedScriptedPrompt prompts;
    CSetupTrainingPropSht sheet("Setup Training");
    // Fields are set directly and LoadFields copies them into the widgets, so the pruning radio
    // starts checked.
    sheet.m_advancedDlg.m_pruning = 1;
    sheet.m_advancedDlg.m_statistics = 1;
    sheet.m_advancedDlg.LoadFields();
    sheet.show();
    EXPECT_TRUE(sheet.findChild<QRadioButton*>(CSetupTrainingAdvDlg::kIdPruning)->isChecked());
    // The radios act as one group, so this click clears pruning. The values read back on accept
    // are 0, 1 and 0.
    sheet.findChild<QRadioButton*>(CSetupTrainingAdvDlg::kIdUnpruning)->click();
    // No tree path was ever set, so accepting raises a single Stop prompt, yet the sheet still
    // ends Accepted.
    sheet.accept();
    EXPECT_EQ(sheet.m_advancedDlg.m_pruning, 0);
    EXPECT_EQ(sheet.m_advancedDlg.m_unpruning, 1);
    EXPECT_EQ(sheet.m_advancedDlg.m_none, 0);
    EXPECT_EQ(sheet.m_advancedDlg.m_statistics, 1);
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(prompts.texts(), QStringList({"Incorrect decision tree path"}));
    EXPECT_EQ(prompts.shown()[0].icon, PromptIcon::Stop);
}

TEST_F(ClassifierDialogsTest, BrowseTakesADtrFileInAnyLetterCase)
{
    WriteFile(Path("tree.DtR"), "x");
    WriteFile(Path("tree.txt"), "x");
    ScopedScriptedPrompt prompts;
    CSetupTrainingPropSht sheet("Setup Training");
    // LoadField puts the old path into the page's line edit before any browse.
    sheet.m_setupDlg.m_treePath = Path("old.dtr");
    sheet.m_setupDlg.LoadField();
    // The queued path is the answer the file chooser gives to the next OnBrowse.
    prompts.Queue(Path("tree.txt"));
    sheet.m_setupDlg.OnBrowse();
    // A file without the dtr extension is refused with a prompt and the stored path is kept.
    EXPECT_EQ(sheet.m_setupDlg.m_treePath, Path("old.dtr"));
    EXPECT_EQ(prompts.texts(), QStringList({"Decision Tree could not be opened"}));
    // The extension check ignores letter case, so "tree.DtR" is taken into both the field and the
    // line edit.
    prompts.Queue(Path("tree.DtR"));
    sheet.m_setupDlg.OnBrowse();
    EXPECT_EQ(sheet.m_setupDlg.m_treePath, Path("tree.DtR"));
    EXPECT_EQ(sheet.findChild<QLineEdit*>(CSetupTrainingDlg::kIdTreePath)->text(), Path("tree.DtR"));
    prompts.Queue(Path("absent.dtr"));  // a tree file that does not open leaves the path
    // No second prompt appears: the count of texts stays at the one from the .txt refusal.
    sheet.m_setupDlg.OnBrowse();
    EXPECT_EQ(sheet.m_setupDlg.m_treePath, Path("tree.DtR"));
    EXPECT_EQ(prompts.texts().size(), 1);
}

TEST_F(ClassifierDialogsTest, TrainingFileDialogSummariesAndItsOwnSetup)
{
    CTrainingSetup document;
    document.treeFilePath = Path("Blocks.dtr");
    document.namesFilePath = Path("Names");
    document.test = 1;
    // The filter string is split at "|" into description and pattern pairs, and "*.*" turns into
    // Qt's "*".
    CTrainOpenFileDlg dialog(true, "dat", "", "Data Files (*.dat)|*.dat|All Files (*.*)|*.*||");
    EXPECT_EQ(dialog.nameFilters(), QStringList({"Data Files (*.dat)", "All Files (*)"}));
    // Loading a setup fills the summaries and the tree-name edit. The dialog keeps its own copy.
    dialog.SetTrainingSetup(document);
    EXPECT_EQ(dialog.PruningSummary(), "");  // no pruning flag set
    EXPECT_EQ(dialog.TestSummary(), "Test enabled");
    EXPECT_EQ(dialog.findChild<QLineEdit*>(CTrainOpenFileDlg::kIdTreeName)->text(), Path("Blocks.dtr"));
    EXPECT_EQ(dialog.GetTrainingSetup().namesFilePath, "");  // not copied

    ScopedScriptedPrompt prompts;
    // The zero timer fires once the Setup button's modal sheet runs its event loop. It edits the
    // sheet and accepts it, which lets click() return. A failing ASSERT_NE here only leaves the
    // lambda.
    QTimer::singleShot(0, [] {
        auto* sheet = qobject_cast<CSetupTrainingPropSht*>(QApplication::activeModalWidget());
        ASSERT_NE(sheet, nullptr);
        sheet->findChild<QRadioButton*>(CSetupTrainingAdvDlg::kIdPruning)->click();
        sheet->findChild<QCheckBox*>(CSetupTrainingAdvDlg::kIdStatistics)->click();
        sheet->findChild<QLineEdit*>(CSetupTrainingDlg::kIdTreePath)->setText("/elsewhere/Other.dtr");
        sheet->accept();
    });
    dialog.findChild<QPushButton*>(CTrainOpenFileDlg::kIdSetup)->click();
    const CTrainingSetup run = dialog.GetTrainingSetup();
    // The tree path comes from the sheet's line edit, and the pruning flag from its radio.
    EXPECT_EQ(run.treeFilePath, "/elsewhere/Other.dtr");
    EXPECT_EQ(run.pruning, 1);
    // Test was 1 in the setup passed in and reads 0 after the sheet is accepted.
    EXPECT_EQ(run.test, 0);
    EXPECT_EQ(dialog.PruningSummary(), "Pruning");
    EXPECT_EQ(dialog.findChild<QLabel*>(CTrainOpenFileDlg::kIdTestSummary)->text(), "Test disabled");
    EXPECT_EQ(dialog.findChild<QLineEdit*>(CTrainOpenFileDlg::kIdTreeName)->text(), "/elsewhere/Other.dtr");
    EXPECT_EQ(document.treeFilePath, Path("Blocks.dtr"));  // the document's settings are the caller's
    EXPECT_TRUE(prompts.texts().isEmpty());
}

/*
 * Tests the process dialogs against the lists and table they show. A chooser offers the active or
 * terminated view. The active-runs list refreshes on a timer, and a double-click opens a run's
 * status file. The status view reloads a status file through a copy. The terminated-runs dialog
 * sits over the database table with Delete and Delete All. The last two cases check the read/write
 * guard: while that dialog is open it holds a read, and writers that record a run's end or rename
 * a user wait until it closes.
 */
#include "processes/dialogs/ProcessDialogs.h"
#include "processes/dialogs/TerminatedProcessesDlg.h"
#include "tests/processes/LearnerFixture.h"
#include "tests/store/ModalScript.h"

#include "platform/PromptService.h"
#include "store/Schema.h"

#include <QApplication>
#include <QFontMetrics>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

namespace {

// A press or double-click on a list's line, at its middle height.
void MouseOn(QTreeWidget& list, QEvent::Type type, int y)
{
    // The event sits in the viewport's coordinates, at mid width. y comes from RowY, or lies past
    // the last row.
    const QPointF at(list.viewport()->width() / 2.0, y);
    QMouseEvent event(type, at, list.viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &event);
}

// RowY: The centre of the row's rect is in viewport coordinates, the same ones MouseOn uses.
int RowY(QTreeWidget& list, int row)
{
    return list.visualItemRect(list.topLevelItem(row)).center().y();
}

QStringList Lines(const QListWidget& list)
{
    QStringList lines;
    for (int i = 0; i < list.count(); ++i) lines.append(list.item(i)->text());
    return lines;
}

TEST(DisplayProcessesDlg, NeitherChoiceIsMadeWhenItOpens)
{
    CDisplayProcessesDlg dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Veltra++");
    EXPECT_FALSE(dialog.findChild<QRadioButton*>(CDisplayProcessesDlg::kIdActive)->isChecked());
    EXPECT_FALSE(dialog.findChild<QRadioButton*>(CDisplayProcessesDlg::kIdTerminated)->isChecked());
    // Active and Terminated give 1 only for a checked button. Checking one clears the other, as
    // the last two checks show.
    EXPECT_EQ(dialog.Active(), 0);
    EXPECT_EQ(dialog.Terminated(), 0);
    dialog.findChild<QRadioButton*>(CDisplayProcessesDlg::kIdTerminated)->setChecked(true);
    EXPECT_EQ(dialog.Terminated(), 1);
    dialog.findChild<QRadioButton*>(CDisplayProcessesDlg::kIdActive)->setChecked(true);
    EXPECT_EQ(dialog.Active(), 1);
    EXPECT_EQ(dialog.Terminated(), 0);
}

CNaxoProcess* ListedRun(CActiveProcessList& list, const QString& training, const QString& state)
{
    // The run is put straight into the list, and the pointer is returned so a test can remove it
    // later.
    auto* run = new CNaxoProcess;
    run->SetUserName("root");
    run->SetProcessType("Classification Problem");
    run->SetTrainingSet(training);
    run->SetReportFile("/r.out");
    run->SetRuleFile("/r.rul");
    run->SetState(state);
    list.Add(run);
    return run;
}

TEST(ActiveProcessesDlg, ShowsTheRunsAndRefreshesWhenTheListChanges)
{
    std::recursive_mutex mutex;
    CActiveProcessList list(mutex);
    CNaxoProcess* first = ListedRun(list, "/u/Rules/Classif/ClassifNaxoTrain.dat", "ACTIVE");
    ListedRun(list, "/u/Rules/Layout/CorrectGlobalTrain.dat", "ACTIVE");
    CActiveProcessesDlg dialog(list);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Veltra++ Active Processes");
    CProcessListCtrl& ctrl = *dialog.List();
    EXPECT_EQ(ctrl.objectName(), CActiveProcessesDlg::kIdList);
    ASSERT_EQ(ctrl.columnCount(), 5);
    QStringList titles;
    for (int i = 0; i < 5; ++i) titles.append(ctrl.headerItem()->text(i));
    EXPECT_EQ(titles, QStringList({"UserName", "ProcessType", "Trainingset File", "Report File", "Rule File"}));
    EXPECT_EQ(ctrl.columnWidth(0), 80);
    EXPECT_EQ(ctrl.columnWidth(4), 100);
    ASSERT_EQ(ctrl.topLevelItemCount(), 2);
    EXPECT_EQ(ctrl.topLevelItem(0)->text(2), "/u/Rules/Classif/ClassifNaxoTrain.dat");
    EXPECT_EQ(ctrl.topLevelItem(0)->text(4), "/r.rul");
    // The dialog refreshes itself every two seconds until it closes.
    EXPECT_TRUE(dialog.RefreshTimer().isActive());
    EXPECT_EQ(dialog.RefreshTimer().interval(), 2000);
    // NeedsRefresh is true when the list changed after the last Refresh.
    EXPECT_FALSE(dialog.NeedsRefresh());

    // A run that ended leaves the list: the next pass drops its row.
    list.Remove(first);
    EXPECT_TRUE(dialog.NeedsRefresh());
    dialog.Refresh();
    ASSERT_EQ(ctrl.topLevelItemCount(), 1);
    EXPECT_FALSE(dialog.NeedsRefresh());
    // A run that has not reached its learner yet keeps asking for a refresh.
    ListedRun(list, "/u/x.dat", "STILL_ACTIVE");
    // A run still in STILL_ACTIVE has not reached its learner, so the dialog keeps asking for
    // another refresh even right after one.
    dialog.Refresh();
    EXPECT_TRUE(dialog.NeedsRefresh());

    dialog.reject();
    // Closing the dialog stops the timer.
    EXPECT_FALSE(dialog.RefreshTimer().isActive());
}

TEST(ActiveProcessesDlg, ADoubleClickOnARunShowsItsStatusFile)
{
    std::recursive_mutex mutex;
    CActiveProcessList list(mutex);
    ListedRun(list, "/u/Rules/Classif/ClassifNaxoTrain.dat", "ACTIVE");
    CActiveProcessesDlg dialog(list);
    dialog.show();
    CProcessListCtrl& ctrl = *dialog.List();
    QStringList shown;
    // The hook is replaced so a double-click records the file instead of opening a status dialog.
    // The file is the training path's .psm.
    ctrl.showStatus = [&](const QString& file) { shown.append(file); };
    MouseOn(ctrl, QEvent::MouseButtonDblClick, RowY(ctrl, 0));
    EXPECT_EQ(shown, QStringList({"/u/Rules/Classif/ClassifNaxoTrain.psm"}));
    // Below the last row nothing opens.
    MouseOn(ctrl, QEvent::MouseButtonDblClick, ctrl.viewport()->height() - 2);
    EXPECT_EQ(shown.size(), 1);
}

class ProcessStatusDlgTest : public TestEnvironment::FreshInstall {};

TEST_F(ProcessStatusDlgTest, ShowsTheStatusLinesFromACopyAndFollowsTheFile)
{
    const QString status = driveRoot() + "/ClassifNaxoTrain.psm";
    // The copy that gets read sits beside the status file as temp.psm.
    EXPECT_EQ(CProcessStatusDlg::CopyPathOf(status), driveRoot() + "/temp.psm");
    CProcessStatusDlg dialog(status);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Process Status Message");
    auto& list = *dialog.findChild<QListWidget*>(CProcessStatusDlg::kIdMessages);
    EXPECT_EQ(list.count(), 0);  // no status file yet
    EXPECT_TRUE(dialog.ReloadTimer().isActive());
    // The status file is reread every seven seconds.
    EXPECT_EQ(dialog.ReloadTimer().interval(), 7000);

    WriteWholeFile(status, "objects read\r\nconcept a\r\nclause 1\r\n");
    dialog.Reload();
    // CRLF endings are split off, so each line becomes one item.
    EXPECT_EQ(Lines(list), QStringList({"objects read", "concept a", "clause 1"}));
    // The copy is deleted once it has been read.
    EXPECT_FALSE(QFile::exists(driveRoot() + "/temp.psm"));

    // The list stays scrolled where the user left it while lines arrive.
    QString many;
    for (int i = 0; i < 200; ++i) many += QString("line %1\n").arg(i);
    WriteWholeFile(status, many);
    dialog.Reload();
    list.verticalScrollBar()->setValue(50);
    AppendToFile(status, "line 200\n");
    dialog.Reload();
    EXPECT_EQ(list.count(), 201);
    EXPECT_EQ(list.item(200)->text(), "line 200");
    EXPECT_EQ(list.verticalScrollBar()->value(), 50);

    QFile::remove(status);
    dialog.Reload();
    // A missing status file empties the list.
    EXPECT_EQ(list.count(), 0);

    dialog.findChild<QPushButton*>(CProcessStatusDlg::kIdExit)->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.ReloadTimer().isActive());
}

class TerminatedProcessesTest : public TestEnvironment::FreshInstall {
protected:
    void SetUp() override
    {
        FreshInstall::SetUp();
        ASSERT_TRUE(QDir().mkpath(Paths::InstallRoot()));
        // The process table needs the install folder and the schema on this thread's database
        // connection.
        EnsureSchema(Db::ThreadConnection());
    }
    void AddRows(int n)
    {
        // AddRows: Row i starts i minutes after the base time, so user1 is the oldest even though
        // it is stored last.
        const QDateTime start(QDate(2026, 3, 1), QTime(10, 0, 0));
        // Stored newest first, so the dialog's order is the dates' and not the table's.
        for (int i = n; i >= 1; --i)
            CProcessTable().AddRow(QString("user%1").arg(i), start.addSecs(i * 60), "TERMINATED",
                                   "Classification Problem", "LEARNING");
    }
    QStringList StoredUsers()
    {
        QStringList users;
        for (const CProcessTable::Row& row : CProcessTable().Rows()) users.append(row.userName);
        return users;
    }
    static QStringList ShownUsers(CTerminatedProcessesDlg& dialog)
    {
        QStringList users;
        for (int i = 0; i < dialog.List()->topLevelItemCount(); ++i)
            users.append(dialog.List()->topLevelItem(i)->text(0));
        return users;
    }
    static bool Enabled(QDialog& dialog, const char* id) { return dialog.findChild<QPushButton*>(id)->isEnabled(); }
};

TEST_F(TerminatedProcessesTest, AnEmptyTableSaysSoAndDisablesTheDeletes)
{
    ScopedScriptedPrompt prompt;
    CProcessTable table;
    CTerminatedProcessesDlg dialog(table);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Veltra++ Terminated Processes");
    // An empty table is announced once, with no icon, when the dialog opens.
    EXPECT_EQ(prompt.texts(), QStringList({"No terminated processes stored"}));
    EXPECT_EQ(prompt.shown()[0].icon, PromptIcon::None);
    EXPECT_FALSE(Enabled(dialog, CTerminatedProcessesDlg::kIdDelete));
    EXPECT_FALSE(Enabled(dialog, CTerminatedProcessesDlg::kIdDeleteAll));
    // Without rows the titles are still whole.
    const CFullRowListCtrl& list = *dialog.List();
    const QFontMetrics metrics(list.font());
    for (int i = 0; i < list.columnCount(); ++i)
        EXPECT_GE(list.columnWidth(i), metrics.horizontalAdvance(list.headerItem()->text(i))) << i;
}

TEST_F(TerminatedProcessesTest, DeleteRemovesThePressedRowAndDeleteAllAsksFirst)
{
    ScopedScriptedPrompt prompt;
    AddRows(5);
    CProcessTable table;
    CTerminatedProcessesDlg dialog(table);
    dialog.show();
    CFullRowListCtrl& list = *dialog.List();
    QStringList titles;
    for (int i = 0; i < list.columnCount(); ++i) titles.append(list.headerItem()->text(i));
    EXPECT_EQ(titles, QStringList({"USERNAME", "PROCESSDATE", "PROCESSSTATE", "PROCESSTYPE", "PROCESSPROBLEM"}));
    // Each column at least 110 pixels, and as wide as its title and cells: nothing is cut.
    const QFontMetrics metrics(list.font());
    for (int i = 0; i < list.columnCount(); ++i) {
        EXPECT_GE(list.columnWidth(i), 110) << i;
        EXPECT_GE(list.columnWidth(i), metrics.horizontalAdvance(titles[i])) << i;
        EXPECT_GE(list.columnWidth(i), metrics.horizontalAdvance(list.topLevelItem(0)->text(i))) << i;
    }
    // Rows are shown oldest first, whatever the storage order. User1's time is one minute after
    // the base.
    EXPECT_EQ(ShownUsers(dialog), QStringList({"user1", "user2", "user3", "user4", "user5"}));
    EXPECT_EQ(list.topLevelItem(0)->text(1), "2026-03-01 10:01:00");
    EXPECT_TRUE(Enabled(dialog, CTerminatedProcessesDlg::kIdDelete));
    // No row is remembered until one is pressed.
    EXPECT_EQ(list.RememberedRow(), -1);

    // Nothing pressed: Delete deletes nothing.
    dialog.findChild<QPushButton*>(CTerminatedProcessesDlg::kIdDelete)->click();
    // Delete with no row remembered deletes nothing.
    EXPECT_EQ(StoredUsers().size(), 5);

    // The third row, twice: each time exactly the row shown third goes.
    for (const QStringList& left :
         {QStringList{"user1", "user2", "user4", "user5"}, QStringList{"user1", "user2", "user5"}}) {
        MouseOn(list, QEvent::MouseButtonPress, RowY(list, 2));
        // The press remembers the third row. Delete removes it from both the table and the list,
        // then forgets it.
        EXPECT_EQ(list.RememberedRow(), 2);
        dialog.findChild<QPushButton*>(CTerminatedProcessesDlg::kIdDelete)->click();
        EXPECT_EQ(StoredUsers(), left);
        EXPECT_EQ(ShownUsers(dialog), left);
        EXPECT_EQ(list.RememberedRow(), -1);
    }
    // A press below the rows forgets the row.
    MouseOn(list, QEvent::MouseButtonPress, RowY(list, 0));
    // A press below the rows forgets the row pressed before, so the next Delete deletes nothing.
    MouseOn(list, QEvent::MouseButtonPress, list.viewport()->height() - 2);
    EXPECT_EQ(list.RememberedRow(), -1);
    dialog.findChild<QPushButton*>(CTerminatedProcessesDlg::kIdDelete)->click();
    EXPECT_EQ(StoredUsers().size(), 3);

    // Delete All asks a Yes/No question first. No keeps every row; Yes empties the table and
    // disables both delete buttons.
    prompt.Queue(PromptAnswer::No);
    dialog.findChild<QPushButton*>(CTerminatedProcessesDlg::kIdDeleteAll)->click();
    EXPECT_EQ(prompt.texts().back(), "Delete all data?");
    EXPECT_EQ(prompt.shown().back().buttons, PromptButtons::YesNo);
    EXPECT_EQ(StoredUsers().size(), 3);
    EXPECT_EQ(ShownUsers(dialog).size(), 3);
    prompt.Queue(PromptAnswer::Yes);
    dialog.findChild<QPushButton*>(CTerminatedProcessesDlg::kIdDeleteAll)->click();
    EXPECT_TRUE(StoredUsers().isEmpty());
    EXPECT_TRUE(ShownUsers(dialog).isEmpty());
    EXPECT_FALSE(Enabled(dialog, CTerminatedProcessesDlg::kIdDelete));
    EXPECT_FALSE(Enabled(dialog, CTerminatedProcessesDlg::kIdDeleteAll));
}

TEST_F(TerminatedProcessesTest, ARunEndingWhileTheDialogIsOpenStoresItsRowAfterItCloses)
{
    ScopedScriptedPrompt prompt;
    AddRows(2);
    FakeHost host;
    // The guard's rows go to the database, so StoredUsers sees the row the run's end writes.
    host.ProcessTableGuard().SetRowStore(StoreProcessRowInDatabase);
    auto* run = new CNaxoProcess;
    run->SetUserName("late");
    run->SetProcessType("Understanding Problem");
    run->SetProblem("LEARNING");
    run->SetState("TERMINATED");
    host.ActiveProcesses().Add(run);

    std::thread worker;
    QStringList shownWhileOpen;
    int storedWhileOpen = -1;
    ModalScript script;
    script.Then([&](QDialog& dialog) {
        // The worker holds the application's mutex and waits for the write lock.
        worker = std::thread([&] { host.RecordProcessEnd(run); });
        EXPECT_TRUE(WaitUntil([&] { return host.ProcessTableGuard().WaitingWriterCount() == 1; }));
        // The try_lock from this thread succeeds only if no other thread holds the mutex. It is
        // undone at once so the worker is not held up by it.
        const bool mutexFree = host.ProcessMutex().try_lock();
        if (mutexFree) host.ProcessMutex().unlock();
        EXPECT_FALSE(mutexFree);
        // While the dialog is open the new row is neither stored nor shown.
        storedWhileOpen = static_cast<int>(StoredUsers().size());
        shownWhileOpen = ShownUsers(static_cast<CTerminatedProcessesDlg&>(dialog));
        ModalScript::Ok(dialog);
    });
    host.ProcessTableGuard().ShowTerminatedProcesses();
    worker.join();
    EXPECT_EQ(script.seen(), QStringList({CTerminatedProcessesDlg::kIdDialog}));
    EXPECT_EQ(storedWhileOpen, 2);
    EXPECT_EQ(shownWhileOpen, QStringList({"user1", "user2"}));
    // After the dialog closes, the waiting write stores the row and the run leaves the active
    // list.
    EXPECT_EQ(StoredUsers(), QStringList({"user1", "user2", "late"}));
    EXPECT_EQ(host.ActiveProcesses().GetCount(), 0);
}

TEST_F(TerminatedProcessesTest, RenamingAUserWaitsForTheDialogToClose)
{
    AddRows(1);
    CProcessTableGuard guard;
    SetProcessTableWriteLock(&guard);
    // The read taken here stands in for an open dialog and holds back the rename's write scope.
    guard.BeginRead();
    std::atomic<bool> renamed{false};
    std::thread admin([&] {
        ProcessTableWriteScope scope;
        CProcessTable().RenameUser("renamed", "user1");
        renamed = true;
    });
    EXPECT_TRUE(WaitUntil([&] { return guard.WaitingWriterCount() == 1; }));
    EXPECT_FALSE(renamed);
    // Ending the read releases the waiting writer, so the rename completes.
    guard.EndRead();
    admin.join();
    // The write lock is cleared, so later tests do not find this guard.
    SetProcessTableWriteLock(nullptr);
    EXPECT_EQ(StoredUsers(), QStringList({"renamed"}));
}

}  // namespace

// The dialogs of Display Processes: the choice between running and ended runs, the
// running learner runs refreshed while open and a run's status messages.
#pragma once

#include <QDialog>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

class CActiveProcessList;
class QListWidget;
class QPushButton;
class QRadioButton;

// Active Processes or Terminated Processes; neither is chosen when it opens.
class CDisplayProcessesDlg : public QDialog {
    Q_OBJECT
public:
    // Object names of the dialog and its controls, which tests and scripts find them by.
    static constexpr char kIdDialog[] = "171";
    static constexpr char kIdActive[] = "1012";
    static constexpr char kIdTerminated[] = "1013";
    explicit CDisplayProcessesDlg(QWidget* parent = nullptr);
    int Active() const { return m_active; }
    int Terminated() const { return m_terminated; }

private:
    int m_active = 0;
    int m_terminated = 0;
};

// The list of running runs: a double-click on a row opens the status messages of its run.
class CProcessListCtrl : public QTreeWidget {
    Q_OBJECT
public:
    explicit CProcessListCtrl(QWidget* parent = nullptr);
    // The status file of the run whose row lies at the vertical position (viewport
    // coordinates) of a press anywhere on its line; "" below the last row.
    QString StatusFileAt(int y) const;
    // How a status file is shown; by default the Process Status Message dialog, modally.
    std::function<void(const QString& statusFile)> showStatus;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// The running learner runs, refreshed every 2 s while a run was added or
// removed or has not reached "ACTIVE". The refresh runs on the interface thread.
class CActiveProcessesDlg : public QDialog {
    Q_OBJECT
public:
    // Object names of the dialog and its controls, which tests and scripts find them by.
    static constexpr char kIdDialog[] = "174";
    static constexpr char kIdList[] = "1002";
    static constexpr char kIdClose[] = "1";
    static constexpr int kRefreshMs = 2000;

    explicit CActiveProcessesDlg(CActiveProcessList& list, QWidget* parent = nullptr);

    // The list's count differs from the rows shown, or a listed run is not "ACTIVE".
    bool NeedsRefresh() const;
    // Copies the runs under the process mutex, then rebuilds the rows without it.
    void Refresh();
    CProcessListCtrl* List() const { return m_list; }
    const QTimer& RefreshTimer() const { return m_timer; }

private:
    void OnTimer();

    CActiveProcessList& m_processes;
    CProcessListCtrl* m_list;
    QTimer m_timer;
    int m_shownCount = 0;
};

// The lines of a run's status file, read again every 7 s from a copy
// ("temp.psm" beside it), so the learner's own file is never held open.
class CProcessStatusDlg : public QDialog {
    Q_OBJECT
public:
    // Object names of the dialog and its controls, which tests and scripts find them by.
    static constexpr char kIdDialog[] = "186";
    static constexpr char kIdMessages[] = "1107";
    static constexpr char kIdExit[] = "1108";
    static constexpr int kReloadMs = 7000;

    // The dialog following the run's `statusFile`.
    explicit CProcessStatusDlg(const QString& statusFile, QWidget* parent = nullptr);
    // The copy's path: the status file's folder, then "temp.psm".
    static QString CopyPathOf(const QString& statusFile);
    void Reload();
    const QTimer& ReloadTimer() const { return m_timer; }

private:
    const QString m_statusFile;
    QListWidget* m_list;
    QTimer m_timer;
};

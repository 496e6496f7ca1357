/*
 * Builds the Display Processes dialogs. CDisplayProcessesDlg records in two flags which radio
 * button was turned on. CActiveProcessesDlg fills a CProcessListCtrl with one row per run of the
 * shared CActiveProcessList, and on each timer tick rebuilds the rows when NeedsRefresh reports a
 * change. A double-click on a row derives the run's status file from its training-set column and
 * opens CProcessStatusDlg, which reads that file again on its own timer through a temporary copy.
 * Both timers stop when their dialog finishes, and every read of the process list holds the list's
 * mutex.
 */
#include "processes/dialogs/ProcessDialogs.h"

#include "platform/dialogs/DialogUnits.h"
#include "platform/dialogs/OkCancel.h"
#include "processes/ActiveProcessList.h"
#include "processes/NaxoProcess.h"

#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextStream>
#include <QVBoxLayout>

namespace {

// The columns of the running runs, with their widths in pixels.
struct Column {
    const char* title;
    int width;
};
// The order here sets the order of the headers and of the five texts Refresh gives each row, so
// kTrainingSetColumn must keep indexing the training-set title.
constexpr Column kColumns[] = {
    {"UserName", 80}, {"ProcessType", 100}, {"Trainingset File", 100}, {"Report File", 100}, {"Rule File", 100}};
constexpr int kTrainingSetColumn = 2;

// Makes a default button that closes its dialog through accept.
QPushButton* CloseButton(QDialog* dialog, const QString& text, const char* id)
{
    auto* button = new QPushButton(text, dialog);
    button->setObjectName(QLatin1String(id));
    button->setDefault(true);
    QObject::connect(button, &QPushButton::clicked, dialog, &QDialog::accept);
    return button;
}

}  // namespace

// ---- CDisplayProcessesDlg ----

CDisplayProcessesDlg::CDisplayProcessesDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QLatin1String(kIdDialog));
    setWindowTitle(QStringLiteral("Veltra++"));
    auto* group = new QGroupBox(QStringLiteral("Processes"), this);
    auto* active = new QRadioButton(QStringLiteral("Active Processes"), group);
    active->setObjectName(QLatin1String(kIdActive));
    auto* terminated = new QRadioButton(QStringLiteral("Terminated Processes"), group);
    terminated->setObjectName(QLatin1String(kIdTerminated));
    // Turning one button on clears the other's flag, and the off half of each toggle is ignored.
    // The pair therefore reads 0/0 before a choice and 1/0 or 0/1 after one.
    connect(active, &QRadioButton::toggled, this, [this](bool on) {
        if (!on) return;
        m_active = 1;
        m_terminated = 0;
    });
    connect(terminated, &QRadioButton::toggled, this, [this](bool on) {
        if (!on) return;
        m_active = 0;
        m_terminated = 1;
    });
    auto* inner = new QVBoxLayout(group);
    inner->addWidget(active);
    inner->addWidget(terminated);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(OkCancelRow(this));
    // The width of the design; the height of the few rows, without empty bands around them.
    resize(DialogUnitsToPixels(*this, 186, 95).width(), sizeHint().height());
}

// ---- the list of running runs ----

CProcessListCtrl::CProcessListCtrl(QWidget* parent) : QTreeWidget(parent)
{
    // Sets up a flat single-selection table: no tree decoration or expansion, and whole rows are
    // selected.
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    QStringList titles;
    for (const Column& c : kColumns) titles.append(QLatin1String(c.title));
    setHeaderLabels(titles);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // With stretching off, the last column keeps its 100 pixels, and text too long for a column is
    // elided at the right.
    header()->setStretchLastSection(false);
    for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i) setColumnWidth(i, kColumns[i].width);
    // This is the default handler; showStatus is a public field, so a caller can replace it with
    // another function.
    showStatus = [this](const QString& statusFile) {
        CProcessStatusDlg dialog(statusFile, this);
        dialog.exec();
    };
}

QString CProcessListCtrl::StatusFileAt(int y) const
{
    // The x coordinate is fixed at 2, so only the row matters: a press anywhere along a line finds
    // that line's item.
    const QTreeWidgetItem* item = itemAt(QPoint(2, y));
    if (!item) return QString();
    return CNaxoProcess::StatusFileOf(item->text(kTrainingSetColumn));
}

void CProcessListCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    // When no row lies under the press, the status file is empty and nothing opens. The base
    // handler runs in every case.
    const QString statusFile = StatusFileAt(event->position().toPoint().y());
    if (!statusFile.isEmpty() && showStatus) showStatus(statusFile);
    QTreeWidget::mouseDoubleClickEvent(event);
}

// ---- CActiveProcessesDlg ----

CActiveProcessesDlg::CActiveProcessesDlg(CActiveProcessList& list, QWidget* parent) : QDialog(parent), m_processes(list)
{
    setObjectName(QLatin1String(kIdDialog));
    setWindowTitle(QStringLiteral("Veltra++ Active Processes"));
    m_list = new CProcessListCtrl(this);
    m_list->setObjectName(QLatin1String(kIdList));
    QPushButton* close = CloseButton(this, QStringLiteral("&Close"), kIdClose);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(close);
    layout->addLayout(row);
    resize(DialogUnitsToPixels(*this, 350, 160));

    // The timer is created here but not started until after the first fill.
    m_timer.setInterval(kRefreshMs);
    connect(&m_timer, &QTimer::timeout, this, &CActiveProcessesDlg::OnTimer);
    // Closing by Close, Esc or the close box stops the refresh with the dialog.
    connect(this, &QDialog::finished, &m_timer, &QTimer::stop);
    // The first fill happens before the timer starts, so existing runs show at once rather than
    // after the first interval.
    Refresh();
    m_timer.start();
}

bool CActiveProcessesDlg::NeedsRefresh() const
{
    // The count and the runs' states are read under one lock, so they describe the same moment.
    std::lock_guard lock(m_processes.Mutex());
    // For example, with 2 rows shown and 1 run listed, the counts differ and a refresh follows.
    // With equal counts, each tick refreshes while any run reports a state other than ACTIVE.
    if (m_processes.GetCount() != m_shownCount) return true;
    for (const CNaxoProcess* run : m_processes.Snapshot())
        if (run->GetState() != QLatin1String("ACTIVE")) return true;
    return false;
}

void CActiveProcessesDlg::Refresh()
{
    std::vector<QStringList> rows;
    {
        std::lock_guard lock(m_processes.Mutex());
        // m_shownCount is taken under the same lock as the rows, so NeedsRefresh compares against
        // exactly what gets shown.
        m_shownCount = m_processes.GetCount();
        for (const CNaxoProcess* run : m_processes.Snapshot())
            rows.push_back({run->GetUserName(), run->GetProcessType(), run->GetTrainingSet(), run->GetReportFile(),
                            run->GetRuleFile()});
    }
    // Clearing drops the current selection; the rows return in snapshot order.
    m_list->clear();
    for (const QStringList& row : rows) m_list->addTopLevelItem(new QTreeWidgetItem(row));
}

void CActiveProcessesDlg::OnTimer()
{
    if (NeedsRefresh()) Refresh();
}

// Opens the dialog modally with no parent and returns when it closes.
void CActiveProcessList::ShowActiveProcesses()
{
    CActiveProcessesDlg dialog(*this);
    dialog.exec();
}

// ---- CProcessStatusDlg ----

CProcessStatusDlg::CProcessStatusDlg(const QString& statusFile, QWidget* parent)
    : QDialog(parent),
      m_statusFile(statusFile)
{
    setObjectName(QLatin1String(kIdDialog));
    setWindowTitle(QStringLiteral("Process Status Message"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QLatin1String(kIdMessages));
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    // Both scroll bars stay visible, so long or many status lines never change the list's size.
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The list never keeps the focus: it stays on Exit.
    m_list->setFocusPolicy(Qt::NoFocus);
    auto* exit = new QPushButton(QStringLiteral("Exit"), this);
    exit->setObjectName(QLatin1String(kIdExit));
    exit->setDefault(true);
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(exit);
    layout->addLayout(row);
    resize(DialogUnitsToPixels(*this, 300, 180));

    m_timer.setInterval(kReloadMs);
    connect(&m_timer, &QTimer::timeout, this, &CProcessStatusDlg::Reload);
    connect(this, &QDialog::finished, &m_timer, &QTimer::stop);
    // The first read happens before the timer starts, so the lines show at once rather than after
    // the first 7 s.
    Reload();
    m_timer.start();
}

QString CProcessStatusDlg::CopyPathOf(const QString& statusFile)
{
    // For example, "d/s.txt" gives "d/temp.psm". A path without a slash gives "temp.psm", which is
    // relative to the working directory.
    return statusFile.left(statusFile.lastIndexOf(QLatin1Char('/')) + 1) + QStringLiteral("temp.psm");
}

void CProcessStatusDlg::Reload()
{
    const QString copy = CopyPathOf(m_statusFile);
    // QFile::copy does not overwrite an existing file, so a copy left from an earlier read is
    // removed first.
    QFile::remove(copy);
    if (!QFile::copy(m_statusFile, copy)) {
        // The learner has not made its file yet, or it was removed at the run's end.
        m_list->clear();
        return;
    }
    QFile file(copy);
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QStringList lines;
        QTextStream in(&file);
        QString line;
        while (in.readLineInto(&line)) lines.append(line);
        // The lines are replaced where they stand, so the list stays scrolled where the
        // user left it.
        const int across = m_list->horizontalScrollBar()->value();
        const int down = m_list->verticalScrollBar()->value();
        while (m_list->count() > lines.size()) delete m_list->takeItem(m_list->count() - 1);
        for (int i = 0; i < lines.size(); ++i) {
            if (i < m_list->count()) {
                m_list->item(i)->setText(lines[i]);
            } else {
                m_list->addItem(lines[i]);
            }
        }
        // Layout is done now so the scroll ranges fit the new lines before the old positions are
        // restored. A position past the new range is clamped by the scroll bar.
        m_list->doItemsLayout();
        m_list->horizontalScrollBar()->setValue(across);
        m_list->verticalScrollBar()->setValue(down);
    } else {
        // A copy that cannot be opened replaces the whole list with one message line.
        m_list->clear();
        m_list->addItem(QStringLiteral("Unable to open Process Status Messages File"));
    }
    file.close();
    // Whenever a copy was made, it is removed here, leaving only the learner's own file.
    QFile::remove(copy);
}

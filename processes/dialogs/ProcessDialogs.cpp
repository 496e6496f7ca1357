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
constexpr Column kColumns[] = {
    {"UserName", 80}, {"ProcessType", 100}, {"Trainingset File", 100}, {"Report File", 100}, {"Rule File", 100}};
constexpr int kTrainingSetColumn = 2;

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
    connect(active, &QRadioButton::toggled, this, [this](bool on) {
        if (!on) return;
        active_ = 1;
        terminated_ = 0;
    });
    connect(terminated, &QRadioButton::toggled, this, [this](bool on) {
        if (!on) return;
        active_ = 0;
        terminated_ = 1;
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
    header()->setStretchLastSection(false);
    for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i) setColumnWidth(i, kColumns[i].width);
    showStatus = [this](const QString& statusFile) {
        CProcessStatusDlg dialog(statusFile, this);
        dialog.exec();
    };
}

QString CProcessListCtrl::StatusFileAt(int y) const
{
    const QTreeWidgetItem* item = itemAt(QPoint(2, y));
    if (!item) return QString();
    return CNaxoProcess::StatusFileOf(item->text(kTrainingSetColumn));
}

void CProcessListCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QString statusFile = StatusFileAt(event->position().toPoint().y());
    if (!statusFile.isEmpty() && showStatus) showStatus(statusFile);
    QTreeWidget::mouseDoubleClickEvent(event);
}

// ---- CActiveProcessesDlg ----

CActiveProcessesDlg::CActiveProcessesDlg(CActiveProcessList& list, QWidget* parent) : QDialog(parent), processes_(list)
{
    setObjectName(QLatin1String(kIdDialog));
    setWindowTitle(QStringLiteral("Veltra++ Active Processes"));
    list_ = new CProcessListCtrl(this);
    list_->setObjectName(QLatin1String(kIdList));
    QPushButton* close = CloseButton(this, QStringLiteral("&Close"), kIdClose);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(close);
    layout->addLayout(row);
    resize(DialogUnitsToPixels(*this, 350, 160));

    timer_.setInterval(kRefreshMs);
    connect(&timer_, &QTimer::timeout, this, &CActiveProcessesDlg::OnTimer);
    // Closing by Close, Esc or the close box stops the refresh with the dialog.
    connect(this, &QDialog::finished, &timer_, &QTimer::stop);
    Refresh();
    timer_.start();
}

bool CActiveProcessesDlg::NeedsRefresh() const
{
    std::lock_guard lock(processes_.Mutex());
    if (processes_.GetCount() != shownCount_) return true;
    for (const CNaxoProcess* run : processes_.Snapshot())
        if (run->GetState() != QLatin1String("ACTIVE")) return true;
    return false;
}

void CActiveProcessesDlg::Refresh()
{
    std::vector<QStringList> rows;
    {
        std::lock_guard lock(processes_.Mutex());
        shownCount_ = processes_.GetCount();
        for (const CNaxoProcess* run : processes_.Snapshot())
            rows.push_back({run->GetUserName(), run->GetProcessType(), run->GetTrainingSet(), run->GetReportFile(),
                            run->GetRuleFile()});
    }
    list_->clear();
    for (const QStringList& row : rows) list_->addTopLevelItem(new QTreeWidgetItem(row));
}

void CActiveProcessesDlg::OnTimer()
{
    if (NeedsRefresh()) Refresh();
}

void CActiveProcessList::ShowActiveProcesses()
{
    CActiveProcessesDlg dialog(*this);
    dialog.exec();
}

// ---- CProcessStatusDlg ----

CProcessStatusDlg::CProcessStatusDlg(const QString& statusFile, QWidget* parent)
    : QDialog(parent),
      statusFile_(statusFile)
{
    setObjectName(QLatin1String(kIdDialog));
    setWindowTitle(QStringLiteral("Process Status Message"));
    list_ = new QListWidget(this);
    list_->setObjectName(QLatin1String(kIdMessages));
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The list never keeps the focus: it stays on Exit.
    list_->setFocusPolicy(Qt::NoFocus);
    auto* exit = new QPushButton(QStringLiteral("Exit"), this);
    exit->setObjectName(QLatin1String(kIdExit));
    exit->setDefault(true);
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(exit);
    layout->addLayout(row);
    resize(DialogUnitsToPixels(*this, 300, 180));

    timer_.setInterval(kReloadMs);
    connect(&timer_, &QTimer::timeout, this, &CProcessStatusDlg::Reload);
    connect(this, &QDialog::finished, &timer_, &QTimer::stop);
    Reload();
    timer_.start();
}

QString CProcessStatusDlg::CopyPathOf(const QString& statusFile)
{
    return statusFile.left(statusFile.lastIndexOf(QLatin1Char('/')) + 1) + QStringLiteral("temp.psm");
}

void CProcessStatusDlg::Reload()
{
    const QString copy = CopyPathOf(statusFile_);
    QFile::remove(copy);
    if (!QFile::copy(statusFile_, copy)) {
        // The learner has not made its file yet, or it was removed at the run's end.
        list_->clear();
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
        const int across = list_->horizontalScrollBar()->value();
        const int down = list_->verticalScrollBar()->value();
        while (list_->count() > lines.size()) delete list_->takeItem(list_->count() - 1);
        for (int i = 0; i < lines.size(); ++i) {
            if (i < list_->count()) {
                list_->item(i)->setText(lines[i]);
            } else {
                list_->addItem(lines[i]);
            }
        }
        list_->doItemsLayout();
        list_->horizontalScrollBar()->setValue(across);
        list_->verticalScrollBar()->setValue(down);
    } else {
        list_->clear();
        list_->addItem(QStringLiteral("Unable to open Process Status Messages File"));
    }
    file.close();
    QFile::remove(copy);
}

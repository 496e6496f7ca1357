#include "processes/dialogs/TerminatedProcessesDlg.h"

#include "platform/Database.h"
#include "platform/PromptService.h"
#include "platform/dialogs/DialogUnits.h"
#include "processes/ProcessTableGuard.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kColumnWidth = 110;

QPushButton* Button(const QString& text, const char* id, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(id));
    return button;
}

}  // namespace

// ---- the list ----

CFullRowListCtrl::CFullRowListCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setWordWrap(false);
}

void CFullRowListCtrl::mousePressEvent(QMouseEvent* event)
{
    QTreeWidget::mousePressEvent(event);
    QTreeWidgetItem* item = itemAt(QPoint(2, event->position().toPoint().y()));
    if (!item) {
        clearSelection();
        remembered_ = -1;
        return;
    }
    setCurrentItem(item);
    item->setSelected(true);
    remembered_ = indexOfTopLevelItem(item);
}

// ---- CTerminatedProcessesDlg ----

CTerminatedProcessesDlg::CTerminatedProcessesDlg(CProcessTable& table, QWidget* parent) : QDialog(parent), table_(table)
{
    setObjectName(QLatin1String(kIdDialog));
    setWindowTitle(QStringLiteral("Veltra++ Terminated Processes"));
    list_ = new CFullRowListCtrl(this);
    list_->setObjectName(QLatin1String(kIdList));
    close_ = Button(QStringLiteral("&Close"), kIdClose, this);
    close_->setDefault(true);
    delete_ = Button(QStringLiteral("Delete"), kIdDelete, this);
    deleteAll_ = Button(QStringLiteral("Delete All"), kIdDeleteAll, this);
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
    connect(delete_, &QPushButton::clicked, this, &CTerminatedProcessesDlg::OnDelete);
    connect(deleteAll_, &QPushButton::clicked, this, &CTerminatedProcessesDlg::OnDeleteAll);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    auto* row = new QHBoxLayout;
    row->addWidget(delete_);
    row->addWidget(deleteAll_);
    row->addStretch();
    row->addWidget(close_);
    layout->addLayout(row);
    resize(DialogUnitsToPixels(*this, 400, 180));

    const QStringList names = CProcessTable::ColumnNames();
    list_->setColumnCount(static_cast<int>(names.size()));
    list_->setHeaderLabels(names);
    list_->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    list_->header()->setStretchLastSection(false);
    for (int i = 0; i < names.size(); ++i) list_->setColumnWidth(i, kColumnWidth);
    // Laid out first, so the list's frame is known when the columns widen the dialog.
    layout->activate();
    Fill();
    list_->setFocus();
    list_->ForgetRow();
}

QString CTerminatedProcessesDlg::CellText(const QString& value)
{
    return value.isNull() ? QStringLiteral("<NULL>") : value;
}

QString CTerminatedProcessesDlg::CellText(const QDateTime& value)
{
    return value.isValid() ? value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QStringLiteral("<NULL>");
}

bool CTerminatedProcessesDlg::Requery()
{
    try {
        rows_ = table_.Rows(true);
        return true;
    } catch (const DbError& error) {
        rows_.clear();
        ShowMessage(error.text(), PromptIcon::Stop);
        return false;
    }
}

void CTerminatedProcessesDlg::EnableDeletes(bool enabled)
{
    delete_->setEnabled(enabled);
    deleteAll_->setEnabled(enabled);
}

void CTerminatedProcessesDlg::Fill()
{
    list_->clear();
    const bool read = Requery();
    if (rows_.isEmpty()) {
        EnableDeletes(false);
        if (read) ShowMessage(QStringLiteral("No terminated processes stored"), PromptIcon::None);
        return;
    }
    EnableDeletes(true);
    for (const CProcessTable::Row& row : rows_)
        list_->addTopLevelItem(
            new QTreeWidgetItem({CellText(row.userName), CellText(row.processDate), CellText(row.processState),
                                 CellText(row.processType), CellText(row.processProblem)}));
    // No column name or cell is cut: each column is at least as wide as its widest text.
    int total = 0;
    for (int i = 0; i < list_->columnCount(); ++i) {
        list_->resizeColumnToContents(i);
        list_->setColumnWidth(i, std::max(kColumnWidth, list_->columnWidth(i) + 8));
        total += list_->columnWidth(i);
    }
    const int frame = width() - list_->viewport()->width();
    if (total + frame > width()) resize(std::min(total + frame + 4, 1200), height());
}

void CTerminatedProcessesDlg::OnDelete()
{
    const int row = list_->RememberedRow();
    if (row >= 0 && row < rows_.size()) {
        try {
            table_.DeleteRow(rows_[row].key);
        } catch (const DbError& error) {
            ShowMessage(error.text(), PromptIcon::Stop);
            return;
        }
        Requery();
        delete list_->takeTopLevelItem(row);
        list_->ForgetRow();
    }
    if (rows_.isEmpty()) {
        EnableDeletes(false);
        close_->setFocus();
    }
}

void CTerminatedProcessesDlg::OnDeleteAll()
{
    if (Prompt().MessageBox(QStringLiteral("Delete all data?"), kAppCaption, PromptIcon::Question,
                            PromptButtons::YesNo) != PromptAnswer::Yes)
        return;
    list_->clear();
    list_->ForgetRow();
    try {
        table_.DeleteAll();
    } catch (const DbError& error) {
        // Nothing was deleted: the rows come back.
        ShowMessage(error.text(), PromptIcon::Stop);
        Fill();
        return;
    }
    Requery();
    EnableDeletes(false);
    close_->setFocus();
}

void CProcessTableGuard::ShowTerminatedProcesses()
{
    // Held while the dialog is open: its deletions need no other lock, and a run that ends
    // meanwhile stores its row once the dialog has closed.
    ProcessTableReadLock lock(*this);
    CProcessTable table;
    CTerminatedProcessesDlg dialog(table, QApplication::activeWindow());
    dialog.exec();
}

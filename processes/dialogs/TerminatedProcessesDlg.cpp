/*
 * Shows the stored rows of ended runs from an open process table in a one-row-selection list, and
 * lets the user delete one row or all of them. The constructor builds the list and buttons, then
 * Fill reads the rows through Requery and adds one list item per row in the same order, so list
 * index i is also index i of m_rows. WidenColumns then fits the columns and widens the dialog.
 * Each deletion goes to the table first; the cached rows are then read again and the list is
 * adjusted. CProcessTableGuard::ShowTerminatedProcesses opens the table and runs the dialog
 * modally while holding the table's read lock.
 */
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

// Smallest width of every column, in pixels, and the width each column starts with before
// WidenColumns fits it to its text.
constexpr int kColumnWidth = 110;

// Gives the button an object name, so the button can be found by that name.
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

// The base class handles the press first. The row is then looked up at x = 2, which is inside the
// first column, and at the press's y, so a press in any column, or right of the last column's
// text, picks the whole row. A press below the last row clears the selection and sets the
// remembered row to -1, which OnDelete treats as nothing to delete.
void CFullRowListCtrl::mousePressEvent(QMouseEvent* event)
{
    QTreeWidget::mousePressEvent(event);
    QTreeWidgetItem* item = itemAt(QPoint(2, event->position().toPoint().y()));
    if (!item) {
        clearSelection();
        m_remembered = -1;
        return;
    }
    setCurrentItem(item);
    item->setSelected(true);
    // This is the top-level position, which is also the index into the dialog's m_rows because
    // Fill adds the items in row order.
    m_remembered = indexOfTopLevelItem(item);
}

// ---- CTerminatedProcessesDlg ----

CTerminatedProcessesDlg::CTerminatedProcessesDlg(CProcessTable& table, QWidget* parent)
    : QDialog(parent),
      m_table(table)
{
    setObjectName(QLatin1String(kIdDialog));
    setWindowTitle(QStringLiteral("Veltra++ Terminated Processes"));
    m_list = new CFullRowListCtrl(this);
    m_list->setObjectName(QLatin1String(kIdList));
    m_close = Button(QStringLiteral("&Close"), kIdClose, this);
    // Close is the default button, so Enter closes the dialog.
    m_close->setDefault(true);
    m_delete = Button(QStringLiteral("Delete"), kIdDelete, this);
    m_deleteAll = Button(QStringLiteral("Delete All"), kIdDeleteAll, this);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_delete, &QPushButton::clicked, this, &CTerminatedProcessesDlg::OnDelete);
    connect(m_deleteAll, &QPushButton::clicked, this, &CTerminatedProcessesDlg::OnDeleteAll);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    auto* row = new QHBoxLayout;
    row->addWidget(m_delete);
    row->addWidget(m_deleteAll);
    row->addStretch();
    row->addWidget(m_close);
    layout->addLayout(row);
    resize(DialogUnitsToPixels(*this, 400, 180));

    const QStringList names = CProcessTable::ColumnNames();
    m_list->setColumnCount(static_cast<int>(names.size()));
    m_list->setHeaderLabels(names);
    m_list->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The last column keeps its own width instead of filling the rest of the view, so the widths
    // WidenColumns sums are the widths shown.
    m_list->header()->setStretchLastSection(false);
    for (int i = 0; i < names.size(); ++i) m_list->setColumnWidth(i, kColumnWidth);
    // Laid out first, so the list's frame is known when the columns widen the dialog.
    layout->activate();
    Fill();
    m_list->setFocus();
    // No row counts as chosen until the user presses one, so Delete right after opening removes
    // nothing.
    m_list->ForgetRow();
}

QString CTerminatedProcessesDlg::CellText(const QString& value)
{
    // Only a null string becomes "<NULL>"; an empty but non-null value stays an empty cell.
    return value.isNull() ? QStringLiteral("<NULL>") : value;
}

QString CTerminatedProcessesDlg::CellText(const QDateTime& value)
{
    // An invalid date-time, such as a default-constructed one, becomes "<NULL>"; a valid one is
    // shown to the second.
    return value.isValid() ? value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QStringLiteral("<NULL>");
}

bool CTerminatedProcessesDlg::Requery()
{
    // A failed read empties the cache, so m_rows never keeps rows from an earlier read. The error
    // is shown with a stop icon.
    try {
        m_rows = m_table.Rows(true);
        return true;
    } catch (const DbError& error) {
        m_rows.clear();
        ShowMessage(error.text(), PromptIcon::Stop);
        return false;
    }
}

void CTerminatedProcessesDlg::EnableDeletes(bool enabled)
{
    m_delete->setEnabled(enabled);
    m_deleteAll->setEnabled(enabled);
}

void CTerminatedProcessesDlg::Fill()
{
    // The list is cleared before the read, so after a failed read it is left empty.
    m_list->clear();
    const bool read = Requery();
    if (m_rows.isEmpty()) {
        EnableDeletes(false);
        WidenColumns();
        // The message is shown only after a read that succeeded; after a failed read Requery has
        // already shown the error.
        if (read) ShowMessage(QStringLiteral("No terminated processes stored"), PromptIcon::None);
        return;
    }
    EnableDeletes(true);
    // One top-level item with five cells is added per row, in m_rows order.
    for (const CProcessTable::Row& row : m_rows)
        m_list->addTopLevelItem(
            new QTreeWidgetItem({CellText(row.userName), CellText(row.processDate), CellText(row.processState),
                                 CellText(row.processType), CellText(row.processProblem)}));
    WidenColumns();
}

void CTerminatedProcessesDlg::WidenColumns()
{
    // No column name or cell is cut: each column is at least as wide as its widest text.
    int total = 0;
    for (int i = 0; i < m_list->columnCount(); ++i) {
        m_list->resizeColumnToContents(i);
        // Each column gets its text width plus 8, and at least kColumnWidth: a text width of 150
        // gives 158, and a text width of 60 gives 110.
        m_list->setColumnWidth(i, std::max(kColumnWidth, m_list->columnWidth(i) + 8));
        total += m_list->columnWidth(i);
    }
    // The frame is the dialog width the viewport does not use (margins, frame, scroll bar); the
    // constructor activates the layout first so this difference is real. The dialog only grows, up
    // to 1200: with columns totalling 600, a frame of 40 and a width of 500, it is resized to 644.
    const int frame = width() - m_list->viewport()->width();
    if (total + frame > width()) resize(std::min(total + frame + 4, 1200), height());
}

void CTerminatedProcessesDlg::OnDelete()
{
    const int row = m_list->RememberedRow();
    // The bounds check covers both -1 and an index with no cached row.
    if (row >= 0 && row < m_rows.size()) {
        try {
            // The table is changed first; if it fails, the error is shown and the list and m_rows
            // stay as they were.
            m_table.DeleteRow(m_rows[row].key);
        } catch (const DbError& error) {
            ShowMessage(error.text(), PromptIcon::Stop);
            return;
        }
        Requery();
        // Only the deleted item is removed. The items left match the reread rows as long as the
        // table returns the other rows in the same order.
        delete m_list->takeTopLevelItem(row);
        // Forgetting the row keeps a second Delete press from removing the row that moved up into
        // the same index.
        m_list->ForgetRow();
    }
    // This runs even when no row was chosen. With no rows left, focus moves to Close because
    // Delete is disabled.
    if (m_rows.isEmpty()) {
        EnableDeletes(false);
        m_close->setFocus();
    }
}

void CTerminatedProcessesDlg::OnDeleteAll()
{
    // Any answer but Yes leaves the table and the list untouched.
    if (Prompt().MessageBox(QStringLiteral("Delete all data?"), kAppCaption, PromptIcon::Question,
                            PromptButtons::YesNo) != PromptAnswer::Yes)
        return;
    m_list->clear();
    m_list->ForgetRow();
    try {
        m_table.DeleteAll();
    } catch (const DbError& error) {
        // Nothing was deleted: the rows come back.
        ShowMessage(error.text(), PromptIcon::Stop);
        // The list was cleared before the delete, so Fill rebuilds it from the table as it still
        // is.
        Fill();
        return;
    }
    // This brings m_rows in line with the emptied table, so a later OnDelete finds no row to
    // index.
    Requery();
    EnableDeletes(false);
    m_close->setFocus();
}

void CProcessTableGuard::ShowTerminatedProcesses()
{
    // Held while the dialog is open: its deletions need no other lock, and a run that ends
    // meanwhile stores its row once the dialog has closed.
    ProcessTableReadLock lock(*this);
    // The table and the dialog are made after the lock and destroyed before it, so both live
    // wholly under the lock.
    CProcessTable table;
    CTerminatedProcessesDlg dialog(table, QApplication::activeWindow());
    dialog.exec();
}

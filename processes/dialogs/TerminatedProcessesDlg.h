// The stored rows of ended runs, where the user deletes one row or all of them.
// It works on the process table the caller opened under the table's read lock.
#pragma once

#include "store/ProcessTable.h"

#include <QDialog>
#include <QList>
#include <QTreeWidget>

class QPushButton;

// A list whose rows are pressed anywhere on their line; it remembers the row last pressed,
// -1 after a press below the last row.
class CFullRowListCtrl : public QTreeWidget {
    Q_OBJECT
public:
    explicit CFullRowListCtrl(QWidget* parent = nullptr);
    int RememberedRow() const { return m_remembered; }
    void ForgetRow() { m_remembered = -1; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    int m_remembered = -1;
};

class CTerminatedProcessesDlg : public QDialog {
    Q_OBJECT
public:
    // Object names of the dialog and its controls, which tests and scripts find them by.
    static constexpr char kIdDialog[] = "129";
    static constexpr char kIdList[] = "1002";
    static constexpr char kIdClose[] = "1";
    static constexpr char kIdDelete[] = "1008";
    static constexpr char kIdDeleteAll[] = "1010";
    // The dialog over the open process `table`, which outlives it.
    explicit CTerminatedProcessesDlg(CProcessTable& table, QWidget* parent = nullptr);

    // Rebuilds the rows from the table, oldest first.
    void Fill();
    void OnDelete();
    void OnDeleteAll();

    CFullRowListCtrl* List() const { return m_list; }

    // A cell's text: "<NULL>" for a field without a value.
    static QString CellText(const QString& value);
    static QString CellText(const QDateTime& value);

private:
    // Reads the rows again; false after showing a database error.
    bool Requery();
    void EnableDeletes(bool enabled);
    // Each column as wide as its title and cells, the dialog widened to show them all.
    void WidenColumns();

    CProcessTable& m_table;
    QList<CProcessTable::Row> m_rows;
    CFullRowListCtrl* m_list;
    QPushButton* m_close;
    QPushButton* m_delete;
    QPushButton* m_deleteAll;
};

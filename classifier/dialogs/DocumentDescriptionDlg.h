// A page's block description file as a table: one row per block with its eleven features
// as written in the file and its physical type by name.
#pragma once

#include <QDialog>
#include <QString>

class QTableWidget;

class CDocumentDescriptionDlg : public QDialog {
    Q_OBJECT
public:
    // Object names of the dialog and its controls, which tests and scripts find them by.
    static constexpr char kIdDialog[] = "135";
    static constexpr char kIdTable[] = "1009";
    // The table of the description file at `path`; a message when it cannot be opened.
    explicit CDocumentDescriptionDlg(const QString& path, QWidget* parent = nullptr);

    QTableWidget* List() const { return m_list; }
    // The name of a type digit; empty for 0 and for a digit the table has no name for.
    static QString TypeName(char digit);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void FillTable();
    void SetCell(int row, int column, const QString& text);

    QTableWidget* m_list = nullptr;
    QString m_path;
};

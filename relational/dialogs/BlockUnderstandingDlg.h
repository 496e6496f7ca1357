// One block of the page as the layout view's double click shows it: its coordinates, its
// physical type, its OCR text and, for a frame2 block, its logical labels, chosen from the
// label tree of the page's document class. The user may change the type, edit the text and
// pick or drop labels; Recognize ends the dialog so that the caller reads the block's text
// with the OCR engine. The caller copies the results back into the block.
#pragma once

#include "relational/ResultChoices.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CBlockUnderstandingDlg : public QDialog {
    Q_OBJECT
public:
    // The end code of Recognize, beside QDialog::Accepted (OK) and Rejected (Cancel).
    static constexpr int kRecognize = 1029;
    // Object names of the dialog and its coordinate edits; Recognize is named by its end code.
    static constexpr char kIdDialog[] = "133";
    static constexpr char kIdTop[] = "1000";
    static constexpr char kIdLeft[] = "1001";
    static constexpr char kIdBottom[] = "1002";
    static constexpr char kIdRight[] = "1003";
    // The type combo's items; an item's index + 1 is the physical type code.
    static const QStringList& TypeNames();

    explicit CBlockUnderstandingDlg(QWidget* parent = nullptr);

    // Set by the caller before the dialog is shown.
    int m_recognitionAllowed = 0;  // 0 disables Recognize
    int m_bottom = 0, m_left = 0, m_right = 0, m_top = 0;
    QString m_typeName;
    QString m_ocrText;  // after OK or Recognize: the text as edited
    QString m_user;
    // The page's class; empty for blocks that are not frame2 blocks (no label tree then).
    QString m_documentClass;
    // Read after the dialog: the combo's index after a change, and the two change flags.
    int m_typeIndex = 0;
    int m_typeChanged = 0;
    int m_textChanged = 0;

    QString GetUser() const { return m_user; }
    // The block's labels, before the dialog and as edited after it.
    void SetLabels(const QStringList& labels) { m_labels = CLabelChoice(labels); }
    QStringList GetLabels() const { return m_labels.Labels(); }

    QTreeWidget* Tree() const { return m_tree; }
    QListWidget* List() const { return m_list; }
    QComboBox* TypeCombo() const { return m_type; }
    QPlainTextEdit* TextEdit() const { return m_text; }
    QPushButton* RecognizeButton() const { return m_recognize; }

    void OnInitDialog();
    void OnTreeDoubleClick(QTreeWidgetItem* item);
    void OnListDoubleClick(int row);
    void OnRecognize();

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowLabels();

    CLabelChoice m_labels;
    QLineEdit* m_coordinates[4];  // top, left, bottom, right
    QComboBox* m_type;
    QTreeWidget* m_tree;
    QListWidget* m_list;
    QPlainTextEdit* m_text;
    QPushButton* m_recognize;
    bool m_initialised = false;
};

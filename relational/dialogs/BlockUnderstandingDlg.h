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
class QLabel;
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

    // What the dialog shows of a block.
    struct Block {
        int top = 0, left = 0, bottom = 0, right = 0;
        QString typeName;
        QString ocrText;
        QString user;
        // The page's class; empty for blocks that are not frame2 blocks (no label tree then).
        std::optional<ClassLabelName> documentClass;
        QList<ClassLabelName> labels;
        bool recognitionAllowed = false;  // false disables Recognize
        bool frame2 = false;              // a frame2 area: the only blocks that carry labels
    };
    // The object name of the line under the label panes that says why they are empty.
    static constexpr char kIdLabelHint[] = "BlockUnderstandingLabelHint";

    explicit CBlockUnderstandingDlg(const Block& block, QWidget* parent = nullptr);

    // Read after the dialog: the text as edited (after OK or Recognize), the combo's index
    // after a change, the two change flags and the labels as edited.
    QString GetOcrText() const { return m_ocrText; }
    int GetTypeIndex() const { return m_typeIndex; }
    int GetTypeChanged() const { return m_typeChanged; }
    int GetTextChanged() const { return m_textChanged; }
    const QList<ClassLabelName>& GetLabels() const { return m_labels.Labels(); }

    QTreeWidget* Tree() const { return m_tree; }
    QListWidget* List() const { return m_list; }
    QComboBox* TypeCombo() const { return m_type; }
    QPlainTextEdit* TextEdit() const { return m_text; }
    QPushButton* RecognizeButton() const { return m_recognize; }

    void OnTreeDoubleClick(QTreeWidgetItem* item);
    void OnListDoubleClick(int row);
    void OnRecognize();

public slots:
    void accept() override;

private:
    void ShowBlock(const Block& block);
    void ShowLabels();

    QString m_ocrText;
    int m_typeIndex = 0;
    int m_typeChanged = 0;
    int m_textChanged = 0;

    CLabelChoice m_labels;
    QLineEdit* m_coordinates[4];  // top, left, bottom, right
    QComboBox* m_type;
    QTreeWidget* m_tree;
    QLabel* m_labelHint = nullptr;
    QListWidget* m_list;
    QPlainTextEdit* m_text;
    QPushButton* m_recognize;
    bool m_initialised = false;
};

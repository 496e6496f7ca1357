// Read-only viewers of the learner's and the recogniser's text files, one list entry a line:
// the recogniser's output (report or test file), a rule file or page description, the
// background-knowledge clauses of a file, and a training file without its learner
// parameters. The caller gives the file (and the title) and shows the dialog modally;
// nothing is written.
#pragma once

#include <QDialog>
#include <QString>

class QListWidget;
class QPushButton;

// The list filling a resizable dialog with a margin of 10 pixels, for the recogniser output and text file viewers.
class CFileListDlg : public QDialog {
    Q_OBJECT
public:
    QListWidget* List() const { return m_list; }

protected:
    CFileListDlg(QWidget* parent, const QString& listId);
    // Fills the list from the file, one entry a line; shows openError when it cannot be read.
    void FillList(const QString& path, bool tabsToBlanks, const QString& openError);
    void resizeEvent(QResizeEvent* event) override;

    QString m_selected;  // the list's current line
    QListWidget* m_list = nullptr;
};

// The "Recognizer output" dialog: the report or the test file of a recognition run.
class CRecognizerOutputDlg : public CFileListDlg {
    Q_OBJECT
public:
    // Object names of the dialog and its controls, which tests and scripts find them by.
    static constexpr char kIdDialog[] = "205";
    static constexpr char kIdList[] = "1129";
    explicit CRecognizerOutputDlg(const QString& path, QWidget* parent = nullptr);
};

// A rule file or a page's description under the caller's title; tabs show as
// blanks.
class CDescriptionFileDlg : public CFileListDlg {
    Q_OBJECT
public:
    CDescriptionFileDlg(const QString& path, const QString& title, QWidget* parent = nullptr);
};

// A fixed-size viewer with a caption line, a list that never keeps the focus and Close.
class CFilteredFileDlg : public QDialog {
    Q_OBJECT
public:
    // Object names of the dialog and its controls, which tests and scripts find them by.
    static constexpr char kIdClose[] = "1";
    QListWidget* List() const { return m_list; }
    QPushButton* CloseButton() const { return m_close; }

protected:
    CFilteredFileDlg(const QString& path, QWidget* parent, const QString& caption, const QString& text,
                     const QString& listId);
    // The file's lines without their line ends; false (the message shown) when it cannot be
    // opened.
    bool ReadLines(QStringList& lines);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void OnSetFocusList();

    QString m_path;
    QListWidget* m_list;
    QPushButton* m_close;
};

// The lines of a file that hold "bk".
class CViewBackgroundKnowledgeDlg : public CFilteredFileDlg {
    Q_OBJECT
public:
    explicit CViewBackgroundKnowledgeDlg(const QString& path, QWidget* parent = nullptr);

private:
    void FillList();
};

// A training file without its concept list and learner parameters, runs of empty
// lines shown as one.
class CViewTrainingDataDlg : public CFilteredFileDlg {
    Q_OBJECT
public:
    static constexpr char kIdDialog[] = "184";
    static constexpr char kIdList[] = "1095";

    explicit CViewTrainingDataDlg(const QString& path, QWidget* parent = nullptr);

private:
    void FillList();
};

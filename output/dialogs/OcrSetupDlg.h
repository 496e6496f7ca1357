// "OCR Setup": which block labels the OCR reads. Every label offered is listed (sorted) and
// selected when the dialog opens; OK keeps the selected ones. The OCR executable edit and its
// Browse button are kept hidden: the engine is a library, no program is started.
#pragma once

#include "platform/ClassLabelName.h"

#include <QDialog>
#include <QStringList>

class QListWidget;
class QLineEdit;
class QPushButton;

class COcrSetupDlg : public QDialog {
    Q_OBJECT
public:
    // Object names of the dialog and its controls, which tests and scripts find them by.
    static constexpr char kIdDialog[] = "152";
    static constexpr char kIdLabels[] = "1023";
    static constexpr char kIdExecutable[] = "1025";
    static constexpr char kIdSelectAll[] = "1026";
    static constexpr char kIdBrowse[] = "1073";
    // The dialog offering `labels` (each once, the first of repeats kept) and showing the
    // `executable` path.
    COcrSetupDlg(const QList<ClassLabelName>& labels, const QString& executable, QWidget* parent = nullptr);

    // Before OK the labels offered and the path given; after OK the labels kept selected, in
    // list order, and the edited path. Cancel leaves both as they were.
    const QList<ClassLabelName>& GetLabels() const { return m_labels; }
    QString GetExecutable() const { return m_executable; }

    void OnSelectAll();
    void OnBrowse();

protected:
    void accept() override;

private:
    QList<ClassLabelName> m_labels;
    QString m_executable;
    QListWidget* m_list;
    QLineEdit* m_executableEdit;
    QPushButton* m_browse;
};

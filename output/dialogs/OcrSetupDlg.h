// "OCR Setup": which block labels the OCR reads. Every label offered is listed (sorted) and
// selected when the dialog opens; OK keeps the selected ones. The OCR executable edit and its
// Browse button are kept hidden: the engine is a library, no program is started.
#pragma once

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
    explicit COcrSetupDlg(QWidget* parent = nullptr);

    // Adds the label unless it is offered already.
    void AddLabel(const QString& label);

    // Before opening: the labels offered and the executable path. After OK: the labels kept
    // selected, in list order, and the edited path. Cancel leaves both as they were.
    QStringList m_labels;
    QString m_executable;
    int m_labelCount = 0;

    void OnSelectAll();
    void OnBrowse();

protected:
    void showEvent(QShowEvent* event) override;
    void accept() override;

private:
    void FillList();

    QListWidget* m_list;
    QLineEdit* m_executableEdit;
    QPushButton* m_browse;
    bool m_filled = false;
};

// The "Setup Training" property sheet: the decision tree path page and the advanced page
// (pruning, unpruning or neither, and statistics). The caller sets the pages' fields before
// the modal run and reads them back after OK.
#pragma once

#include <QDialog>
#include <QString>
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

class CSetupTrainingDlg : public QWidget {
    Q_OBJECT
public:
    // Object names of the dialog and its controls, which tests and scripts find them by.
    static constexpr char kIdTreePath[] = "1070";
    static constexpr char kIdBrowse[] = "1073";
    explicit CSetupTrainingDlg(QWidget* parent = nullptr);

    QString m_treePath;

    // Browse: a ".dtr" file in any letter case that opens becomes the path.
    void OnBrowse();
    // Takes the edit's text; an empty path is reported and accepted all the same.
    void OnApply();
    // Shows the field in the edit.
    void LoadField();

private:
    QLineEdit* m_edit;
    QPushButton* m_browse;
    int m_busy = 0;
};

class CSetupTrainingAdvDlg : public QWidget {
    Q_OBJECT
public:
    // Object names of the dialog and its controls, which tests and scripts find them by.
    static constexpr char kIdPruning[] = "1071";
    static constexpr char kIdUnpruning[] = "1080";
    static constexpr char kIdNone[] = "1081";
    static constexpr char kIdStatistics[] = "1065";
    explicit CSetupTrainingAdvDlg(QWidget* parent = nullptr);

    int m_pruning = 0;
    int m_unpruning = 0;
    int m_none = 0;
    int m_statistics = 0;

    // Sets the buttons from the fields.
    void LoadFields();

private:
    QRadioButton* m_pruningButton;
    QRadioButton* m_unpruningButton;
    QRadioButton* m_noneButton;
    QCheckBox* m_statisticsBox;
};

class CSetupTrainingPropSht : public QDialog {
    Q_OBJECT
public:
    CSetupTrainingPropSht(const QString& caption, QWidget* parent = nullptr, int firstPage = 0);

    CSetupTrainingDlg m_setupDlg;
    CSetupTrainingAdvDlg m_advancedDlg;

    int exec() override;
    void accept() override;

private:
    QTabWidget* m_tabs;
};

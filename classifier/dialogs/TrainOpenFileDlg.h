// The open-file dialog of the Incremental, Error Correction and Test commands: a file
// dialog with a child area (template 163) that names the decision tree and sums up the
// settings, and a Setup button that edits a copy of the settings for this one run.
#pragma once

#include "classifier/TrainingSetup.h"

#include <QFileDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class CSetupTrainingPropSht;

class CTrainOpenFileDlg : public QFileDialog {
    Q_OBJECT
public:
    // Object names of the dialog and its controls, which tests and scripts find them by.
    static constexpr char kIdTreeName[] = "1070";
    static constexpr char kIdSetup[] = "1067";
    static constexpr char kIdPruningSummary[] = "1071";
    static constexpr char kIdTestSummary[] = "1084";
    // `filter` in the Windows form "Name (*.ext)|*.ext|...||".
    CTrainOpenFileDlg(bool openFileDialog, const QString& defaultExtension, const QString& fileName,
                      const QString& filter, QWidget* parent = nullptr);

    void SetTrainingSetup(CTrainingSetup settings);
    CTrainingSetup GetTrainingSetup() const { return m_settings; }

    // Setup: the "Setup Training" sheet on the dialog's settings.
    void OnSetupTraining();

    QString PruningSummary() const { return m_pruningSummary; }
    QString TestSummary() const { return m_testSummary; }

    // A filter of the Windows form as Qt's name filters.
    static QStringList NameFilters(const QString& filter);

private:
    void RefreshSummaries();
    void ShowFields();

    QPushButton* m_setup;
    QLineEdit* m_treeNameEdit;
    QLabel* m_pruningLabel;
    QLabel* m_testLabel;
    QString m_treeName;
    QString m_pruningSummary;
    QString m_testSummary;
    CTrainingSetup m_settings;
};

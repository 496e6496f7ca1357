// "Choise Rules": the kind of rules (classification, correct global analysis, understanding)
// whose text moves between the database and a rule file for one user. The caller gives the
// login and the operation word, "Import" or "Export"; OK closes the dialog and carries the
// operation out (import asks for the file, and for understanding rules first for the class).
#pragma once

#include "platform/ClassLabelName.h"
#include "platform/LearningTask.h"

#include <QDialog>
#include <QString>
#include <optional>

class CChoiseRulesDlg : public QDialog {
    Q_OBJECT
public:
    // Object names of the dialog and its three choices, which tests and scripts find them by.
    static constexpr char kIdDialog[] = "227";
    static constexpr char kIdClassificationRules[] = "1201";
    static constexpr char kIdCorrectGlobalRules[] = "1202";
    static constexpr char kIdUnderstandingRules[] = "1203";

    explicit CChoiseRulesDlg(QWidget* parent = nullptr);

    void SetUser(const QString& login) { m_user = login; }
    QString GetUser() const { return m_user; }
    void SetOperation(const QString& operation) { m_operation = operation; }
    // The task whose rules move; nullptr until a kind is clicked.
    const LearningTask* GetKind() const { return m_task; }

    void OnClassificationRules() { m_task = &LearningTask::Classification(); }
    void OnCorrectGlobalRules() { m_task = &LearningTask::CorrectGlobalAnalysis(); }
    void OnUnderstandingRules() { m_task = &LearningTask::Understanding(); }
    // What OK did, for the status bar: "" when nothing was imported or exported.
    QString Outcome() const { return m_outcome; }

public slots:
    void accept() override;

private:
    // The class the user picks; nothing when the choice is cancelled.
    std::optional<ClassLabelName> ChooseClass();

    QString m_user;
    const LearningTask* m_task = nullptr;
    QString m_operation;
    QString m_outcome;
};

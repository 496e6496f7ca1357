// The analysis chain's correction of a new layout's sections and columns by the user's
// correct-global-analysis rules, which the external recogniser applies pass by pass
// (relational/CorrectionByRules). When a run has not ended within a wait the user is asked
// "RecogOutput.dat not generated!" to wait again or to stop it.
#pragma once

#include "pipeline/PageAnalysis.h"

#include <QSet>
#include <QString>
#include <functional>

class CRecogniserCorrection : public PageAnalysis::ICorrectionByRules {
public:
    // The rules of the user `login` names at each run.
    explicit CRecogniserCorrection(std::function<QString()> login);
    explicit CRecogniserCorrection(const QString& login);
    // The messages of the recogniser's runs; the layout keeps the operations applied. A user
    // who has never learnt such rules is told "Correct Global Analysis Rules not found into
    // Data Base" at the first run only: every page of theirs would otherwise stop on it,
    // though nothing is wrong with the page.
    Problems Correct(CLayout& layout, const QString& objectName) override;

private:
    std::function<QString()> m_login;
    QSet<QString> m_toldWithoutRules;
};

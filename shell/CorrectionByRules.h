// The analysis chain's correction of a new layout's sections and columns by the user's
// correct-global-analysis rules, which the external recogniser applies pass by pass
// (relational/CorrectionByRules). When a run has not ended within a wait the user is asked
// "RecogOutput.dat not generated!" to wait again or to stop it.
#pragma once

#include "pipeline/PageAnalysis.h"

#include <QString>

class CRecogniserCorrection : public PageAnalysis::ICorrectionByRules {
public:
    explicit CRecogniserCorrection(QString login);
    // "Correct Global Analysis Rules not found into Data Base" for a user without rules,
    // else the messages of the recogniser's runs; the layout keeps the operations applied.
    Problems Correct(CLayout& layout, const QString& objectName) override;

private:
    QString m_login;
};

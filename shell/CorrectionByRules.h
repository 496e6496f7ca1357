// The analysis chain's correction of a new layout's sections and columns by the user's
// correct-global-analysis rules, which the external recogniser applies. Until the
// recogniser's runs are part of the program, a user with rules is told so and the layout
// stays as analysed, as it does when the recogniser answers nothing.
#pragma once

#include "pipeline/PageAnalysis.h"

#include <QString>

class CRecogniserCorrection : public PageAnalysis::ICorrectionByRules {
public:
    explicit CRecogniserCorrection(QString login);
    // "Correct Global Analysis Rules not found into Data Base" for a user without rules,
    // else the recogniser's absence; a rule file an earlier run left is removed.
    Problems Correct(CLayout& layout, const QString& objectName) override;

private:
    QString m_login;
};

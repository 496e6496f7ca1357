// Correction of a new layout's sections and columns by the user's correct-global-analysis
// rules. The rules are applied by the external recogniser; until the recogniser runs are
// part of the program, a user with rules is told so and the layout stays as analysed, as
// it does when the recogniser answers nothing.
#include "layout/Layout.h"
#include "platform/Database.h"
#include "platform/Paths.h"
#include "platform/PromptService.h"
#include "shell/VeltraManager.h"
#include "store/UtenteSet.h"

#include <QFile>

void CVeltraManager::CorrectGlobalAnalysisByRules(CLayout&, const QString&)
{
    QString rules;
    try {
        rules = CUtenteSet().GetCorrectGlobalRules(m_login);
    } catch (const DbError& error) {
        ShowMessage(error.text(), PromptIcon::Stop);
    }
    if (rules.isEmpty())
        ShowMessage(QStringLiteral("Correct Global Analysis Rules not found into Data Base"), PromptIcon::Stop);
    else
        ShowMessage(QStringLiteral("The recogniser is not available: the correct global analysis rules are not "
                                   "applied."),
                    PromptIcon::Exclamation);
    // A rule file left by an earlier run is never read again.
    const QString ruleFile = Paths::UserLayoutDir(m_login) + QStringLiteral("/CorrectGlobalNaxo.rul");
    if (QFile::exists(ruleFile)) QFile::remove(ruleFile);
}

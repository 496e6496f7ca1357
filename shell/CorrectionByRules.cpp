#include "shell/CorrectionByRules.h"

#include "platform/Database.h"
#include "platform/Paths.h"
#include "store/UtenteSet.h"

#include <QFile>
#include <utility>

CRecogniserCorrection::CRecogniserCorrection(QString login) : m_login(std::move(login)) {}

Problems CRecogniserCorrection::Correct(CLayout&, const QString&)
{
    Problems problems;
    QString rules;
    try {
        rules = CUtenteSet().GetCorrectGlobalRules(m_login);
    } catch (const DbError& error) {
        problems.push_back(Problem{error.text(), PromptIcon::Stop});
    }
    if (rules.isEmpty())
        problems.push_back(
            Problem{QStringLiteral("Correct Global Analysis Rules not found into Data Base"), PromptIcon::Stop});
    else
        problems.push_back(Problem{QStringLiteral("The recogniser is not available: the correct global analysis "
                                                  "rules are not applied."),
                                   PromptIcon::Exclamation});
    // A rule file left by an earlier run is never read again.
    const QString ruleFile = Paths::UserLayoutDir(m_login) + QStringLiteral("/CorrectGlobalNaxo.rul");
    if (QFile::exists(ruleFile)) QFile::remove(ruleFile);
    return problems;
}

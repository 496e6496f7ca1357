/*
 * Runs the recogniser's rule correction under the login named at each call, and drops the repeated
 * no-rules message by remembering, per login, who has been told.
 */
#include "shell/CorrectionByRules.h"

#include "platform/PromptService.h"
#include "relational/CorrectionByRules.h"

#include <algorithm>
#include <utility>

CRecogniserCorrection::CRecogniserCorrection(std::function<QString()> login) : m_login(std::move(login)) {}

CRecogniserCorrection::CRecogniserCorrection(const QString& login) : m_login([login] { return login; }) {}

Problems CRecogniserCorrection::Correct(CLayout& layout, const QString& objectName)
{
    // Read once, so the run and the remembered set use the same login.
    const QString login = m_login();
    Problems problems = CorrectionByRules::Correct(login, objectName, layout, [] {
        // Retry answers true, to wait again; Cancel stops the run.
        return Prompt().MessageBox(QStringLiteral("RecogOutput.dat not generated!"), kAppCaption, PromptIcon::None,
                                   PromptButtons::RetryCancel) == PromptAnswer::Retry;
    });
    const auto noRules = std::find_if(problems.begin(), problems.end(), [](const Problem& problem) {
        return problem.text == CorrectionByRules::NoRulesText();
    });
    if (noRules != problems.end()) {
        // Only the first such message is erased.
        if (m_toldWithoutRules.contains(login))
            problems.erase(noRules);
        else
            m_toldWithoutRules.insert(login);
    } else {
        // Rules stored later, and removed again, are worth telling about once more.
        m_toldWithoutRules.remove(login);
    }
    return problems;
}

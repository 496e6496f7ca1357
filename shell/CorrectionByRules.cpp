#include "shell/CorrectionByRules.h"

#include "platform/PromptService.h"
#include "relational/CorrectionByRules.h"

#include <utility>

CRecogniserCorrection::CRecogniserCorrection(QString login) : m_login(std::move(login)) {}

Problems CRecogniserCorrection::Correct(CLayout& layout, const QString& objectName)
{
    return CorrectionByRules::Correct(m_login, objectName, layout, [] {
        return Prompt().MessageBox(QStringLiteral("RecogOutput.dat not generated!"), kAppCaption, PromptIcon::None,
                                   PromptButtons::RetryCancel) == PromptAnswer::Retry;
    });
}

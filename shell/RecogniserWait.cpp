#include "shell/RecogniserWait.h"

#include "platform/PromptService.h"

bool AskToKeepWaitingForRecogniser()
{
    return Prompt().MessageBox(QStringLiteral("RecogOutput.dat not generated!"), kAppCaption, PromptIcon::None,
                               PromptButtons::RetryCancel) == PromptAnswer::Retry;
}

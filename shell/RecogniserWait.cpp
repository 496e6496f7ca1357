/*
 * Asks the user whether to keep waiting for the recogniser; once the running work was cancelled it
 * answers false without asking.
 */
#include "shell/RecogniserWait.h"

#include "platform/Progress.h"
#include "platform/PromptService.h"
#include "shell/InterfaceThread.h"

bool AskToKeepWaitingForRecogniser()
{
    if (ThreadWorkCancelled()) return false;
    return OnInterfaceThread([] {
        return Prompt().MessageBox(QStringLiteral("RecogOutput.dat not generated!"), kAppCaption, PromptIcon::None,
                                   PromptButtons::RetryCancel) == PromptAnswer::Retry;
    });
}

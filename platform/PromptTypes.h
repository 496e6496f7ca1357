// The kinds of message box the prompt service shows: what model code names when it hands a
// message back to the shell, without depending on the service itself.
#pragma once

enum class PromptIcon {
    None,
    Information,
    Exclamation,
    Question,
    Stop
};
enum class PromptButtons {
    Ok,
    OkCancel,
    YesNo,
    YesNoCancel,
    RetryCancel,
    AbortRetryIgnore
};
enum class PromptAnswer {
    Ok,
    Cancel,
    Yes,
    No,
    Retry,
    Abort,
    Ignore
};

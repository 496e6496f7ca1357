// A run of the recogniser program: started as an executable, with its folder as its working
// folder (never through a shell; the program's own current folder stays as it is), and
// waited for until it ends, in bounded waits between which the caller decides to go on
// waiting or to stop it. Never prompts: the messages are returned for the caller to show.
#pragma once

#include <QString>
#include <functional>

namespace RecogniserProcess {

// Asked when the recogniser has not ended within one wait: true waits again (Retry), false
// stops it (Cancel). The shell asks the user "RecogOutput.dat not generated!".
using KeepWaiting = std::function<bool()>;

// One wait: as long as the hundred tries of 200 ms the user is used to.
inline constexpr int kWaitMs = 20000;

// Checks the recogniser's folder and program, removes the previous answer file, starts the
// program and waits for its end. Returns "" when it ran (whether it answered shows in its
// answer file, which it writes whole or not at all) or was stopped through keepWaiting, else
// the message for the user (stop icon): the folder + " not found!", the program +
// " not found!", or that the program could not be started. `started`, when given, is called
// as soon as the program runs, before the wait.
QString Run(const KeepWaiting& keepWaiting, int waitMs = kWaitMs, const std::function<void()>& started = {});

// The answer file's text; false with the message (the file + " not found!") when it cannot be
// opened.
bool ReadAnswer(QString& answer, QString& error);

}  // namespace RecogniserProcess

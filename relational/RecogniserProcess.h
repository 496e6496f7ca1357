// A run of the recogniser program: started as an executable, with the run's own folder as its
// working folder (never through a shell; the program's own current folder stays as it is),
// and waited for until it ends, in bounded waits between which the caller decides to go on
// waiting or to stop it. Never prompts: the messages are returned for the caller to show.
#pragma once

#include "platform/Problem.h"

#include <QString>
#include <functional>
#include <memory>

class QTemporaryDir;

namespace RecogniserProcess {

// Asked when the recogniser has not ended within one wait: true waits again (Retry), false
// stops it (Cancel). The shell asks the user "RecogOutput.dat not generated!".
using KeepWaiting = std::function<bool()>;

// One wait: as long as the hundred tries of 200 ms the user is used to.
inline constexpr int kWaitMs = 20000;

// The files one user's run exchanges with the recogniser (RecogInput.dat, RecogOutput.dat,
// the run's rule file), in a folder of the run's own below the recogniser's folder: runs of
// other users, or other runs of the same user, at the same time never read or remove them.
// The folder is made by Open and removed, with what is in it, with the object.
class Exchange {
public:
    Exchange();
    ~Exchange();
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    // Makes the folder unless it is made already. Fails (stop icon) with the recogniser's
    // folder + " not found!", or why the folder could not be made.
    Status Open(const QString& login);
    // The run's folder and files; "" before a successful Open.
    QString Folder() const;
    QString InputFile() const;
    QString OutputFile() const;
    QString RuleFile() const;

    // Why the last run gave no answer, for the user after the system's own text: the
    // program's exit status and the end of what it wrote on its standard error. "" when it
    // ended well or the caller stopped it.
    QString FailureCause() const { return m_cause; }
    // text, then the failure cause on a line of its own when there is one.
    QString WithCause(const QString& text) const;

private:
    friend Status Run(Exchange&, const KeepWaiting&, int, const std::function<void()>&);
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_cause;
};

// Checks the recogniser's folder and program, removes the previous answer file of the
// exchange, starts the program in the exchange's folder and waits for its end. Ok when it
// ran (whether it answered shows in its answer file, which it writes whole or not at all; a
// failure leaves its cause in the exchange) or was stopped through keepWaiting; else fails
// (stop icon) with the folder + " not found!", the program + " not found!", or that the
// program could not be started. `started`, when given, is called as soon as the program runs,
// before the wait. The exchange must be open.
Status Run(Exchange& exchange, const KeepWaiting& keepWaiting, int waitMs = kWaitMs,
           const std::function<void()>& started = {});

// The answer file's text into `answer`; fails (stop icon) with the file + " not found!", then
// the cause of the run's failure, when it cannot be opened.
Status ReadAnswer(const Exchange& exchange, QString& answer);

}  // namespace RecogniserProcess

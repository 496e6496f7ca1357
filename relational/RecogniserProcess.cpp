/*
 * Runs the external recogniser in a temporary folder per login that an Exchange owns, and reads
 * its answer back. Open must come first: until it has made the folder, Folder and the file paths
 * are empty and Run refuses. Run starts the program with a memory bound and its error output in
 * recog.err, waits in short slices that check for cancellation and ask keepWaiting every waitMs,
 * and after an abnormal end stores the reason and the error file's tail as the exchange's cause.
 * Run still returns Ok then; the cause appears only when ReadAnswer cannot open the answer file.
 */
#include "relational/RecogniserProcess.h"

#include "platform/ChildProcess.h"
#include "platform/Paths.h"
#include "platform/Progress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>

namespace RecogniserProcess {

namespace {

// What a failing run wrote last is what says why; the rest is cut.
constexpr qint64 kErrorTailBytes = 4096;

QString ErrorFile(const Exchange& exchange)
{
    return QDir(exchange.Folder()).filePath(QStringLiteral("recog.err"));
}

QString ErrorTail(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QString();
    const qint64 size = file.size();
    // A 10000-byte error file is read from offset 5904, so only its last 4096 bytes are kept.
    if (size > kErrorTailBytes) file.seek(size - kErrorTailBytes);
    return QString::fromUtf8(file.readAll()).trimmed();
}

Status Stop(const QString& text)
{
    return Status::Failed(text, PromptIcon::Stop);
}

}  // namespace

Exchange::Exchange() = default;
Exchange::~Exchange() = default;

Status Exchange::Open(const QString& login)
{
    // A second Open keeps the folder made first, along with its files.
    if (m_dir) return Status::Ok();
    const QString folder = Paths::RecogDir();
    if (!QFileInfo(folder).isDir()) return Stop(folder + QStringLiteral(" not found!"));
    // QTemporaryDir deletes the folder and its contents when destroyed, so the folder lives as
    // long as this Exchange.
    auto dir = std::make_unique<QTemporaryDir>(Paths::RecogRunDirTemplate(login));
    if (!dir->isValid()) return Stop(QStringLiteral("Cannot make a folder in %1: %2").arg(folder, dir->errorString()));
    m_dir = std::move(dir);
    return Status::Ok();
}

QString Exchange::Folder() const
{
    return m_dir ? m_dir->path() : QString();
}

QString Exchange::InputFile() const
{
    return m_dir ? Paths::RecogInputFile(m_dir->path()) : QString();
}

QString Exchange::OutputFile() const
{
    return m_dir ? Paths::RecogOutputFile(m_dir->path()) : QString();
}

QString Exchange::RuleFile() const
{
    return m_dir ? Paths::RecogRunRuleFile(m_dir->path()) : QString();
}

QString Exchange::WithCause(const QString& text) const
{
    return m_cause.isEmpty() ? text : text + QLatin1Char('\n') + m_cause;
}

Status Run(Exchange& exchange, const KeepWaiting& keepWaiting, int waitMs, const std::function<void()>& started)
{
    // Cleared first, even on the early failures below, so a cause from an earlier run never joins
    // a later read error.
    exchange.m_cause.clear();
    const QString folder = Paths::RecogDir();
    if (!QFileInfo(folder).isDir()) return Stop(folder + QStringLiteral(" not found!"));
    const QString program = Paths::RecogExecutable();
    if (!QFileInfo(program).isFile()) return Stop(program + QStringLiteral(" not found!"));
    if (exchange.Folder().isEmpty()) return Stop(QStringLiteral("No folder was made for the recogniser's files."));
    // A work the user has cancelled starts no recogniser.
    if (ThreadWorkCancelled())
        return Status::Failed(QStringLiteral("The recogniser's run was cancelled."), PromptIcon::None);
    // The recogniser removes an old answer too; a failure here is its to report.
    QFile::remove(exchange.OutputFile());

    QProcess process;
    process.setProgram(program);
    // Its memory is bounded; its time has the program's own default.
    process.setArguments({QStringLiteral("--max-memory"), QString::number(ChildProcess::ChildMemoryMegabytes())});
    process.setWorkingDirectory(exchange.Folder());
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(ErrorFile(exchange));
    // NotOpen opens no channel to this process, since all three streams are redirected to files.
    process.start(QIODevice::NotOpen);
    if (!process.waitForStarted())
        return Stop(program + QStringLiteral(" could not be started: ") + process.errorString());
    if (started) started();
    bool stopped = false;
    // Waited for in short slices, so a Cancel of the work this run belongs to stops it at once.
    constexpr int kSliceMs = 50;
    int waited = 0;
    // The slice is never longer than waitMs: with a waitMs of 200 there are four 50 ms slices
    // before keepWaiting is asked, and a true answer starts another 200 ms.
    while (!process.waitForFinished(std::min(kSliceMs, waitMs))) {
        // waitForFinished also returns false when the process is no longer running, which would
        // otherwise loop forever.
        if (process.state() == QProcess::NotRunning) break;
        waited += std::min(kSliceMs, waitMs);
        const bool cancelled = ThreadWorkCancelled();
        if (!cancelled && waited < waitMs) continue;
        waited = 0;
        // A killed run sets no cause, so its output file is judged only by whether it exists.
        if (cancelled || !keepWaiting()) {
            stopped = true;
            process.kill();
            process.waitForFinished();
            break;
        }
    }
    if (!stopped) {
        QString ending;
        // A crash is tested first because the exit code only means something after a normal exit.
        if (process.exitStatus() == QProcess::CrashExit)
            ending = QStringLiteral("%1 ended abnormally.").arg(program);
        else if (process.exitCode() != 0)
            ending = QStringLiteral("%1 ended with exit status %2.").arg(program).arg(process.exitCode());
        if (!ending.isEmpty()) {
            const QString said = ErrorTail(ErrorFile(exchange));
            exchange.m_cause = said.isEmpty() ? ending : ending + QLatin1Char('\n') + said;
        }
    }
    // The error file is removed after every started run; its tail already lives in m_cause.
    QFile::remove(ErrorFile(exchange));
    return Status::Ok();
}

Status ReadAnswer(const Exchange& exchange, QString& answer)
{
    QFile file(exchange.OutputFile());
    // The path is empty when Open never succeeded; the message then still carries the last run's
    // cause.
    if (exchange.OutputFile().isEmpty() || !file.open(QIODevice::ReadOnly))
        return Stop(exchange.WithCause(exchange.OutputFile() + QStringLiteral(" not found!")));
    answer = QString::fromUtf8(file.readAll());
    return Status::Ok();
}

}  // namespace RecogniserProcess

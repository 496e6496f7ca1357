#include "processes/NaxoProcess.h"

#include "platform/ChildProcess.h"
#include "platform/Errors.h"
#include "platform/FileReplace.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "processes/ActiveProcessList.h"
#include "processes/LearnerWorkers.h"
#include "processes/LearningTasks.h"
#include "processes/ProcessHost.h"
#include "processes/ProcessTableGuard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/stat.h>

namespace {

const QString kActive = QStringLiteral("ACTIVE");
const QString kKilled = QStringLiteral("KILLED");
const QString kTerminated = QStringLiteral("TERMINATED");
const QString kInterrupted = QStringLiteral("INTERRUPTED");

// Beside the start file, who started the run: the workbench (its process id and start
// time, so a recycled id is not taken for it), the user, the process type and the problem.
const QString kRunNote = QStringLiteral("run.note");

// The start time of a process in clock ticks since boot; "" when there is no such process.
QByteArray ProcessStartTime(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return {};
    const QByteArray text = stat.readAll();
    // The fields after the command name, which ends with the last ")".
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 19 ? fields[19] : QByteArray();
}

// The learner ends its report with "error: " and the cause when it stops without rules; ""
// when the report says nothing of it.
QString FailureInReport(const QString& path)
{
    QFile report(path);
    if (!report.open(QIODevice::ReadOnly)) return {};
    const QByteArray mark = "error: ";
    QString cause;
    while (!report.atEnd()) {
        const QByteArray line = report.readLine().trimmed();
        if (line.startsWith(mark)) cause = QString::fromUtf8(line.mid(mark.size()));
    }
    return cause;
}

Problem StartProblem()
{
    return Problem{QStringLiteral("Problem encuntred during process start"), PromptIcon::None};
}

// A file counts as there unless it is missing or its path leads nowhere; one that cannot be
// read for another reason is the learner's to report.
bool IsThere(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

// The start file carries the path as a quoted atom: a quote would end it early and a line
// break would split the line, so such a path is refused rather than handed over altered.
bool CanQuote(const QString& path)
{
    for (const QChar c : path)
        if (c == QLatin1Char('\'') || c.category() == QChar::Other_Control) return false;
    return true;
}

// What identifies one version of a file: a rewrite changes its time, a replacement its node.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t node = 0;
    timespec modified{};
    off_t size = 0;

    static FileStamp Of(const QString& path)
    {
        FileStamp stamp;
        struct stat info {};
        if (::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode)) {
            stamp.exists = true;
            stamp.device = info.st_dev;
            stamp.node = info.st_ino;
            stamp.modified = info.st_mtim;
            stamp.size = info.st_size;
        }
        return stamp;
    }
    bool SameVersionAs(const FileStamp& o) const
    {
        return exists == o.exists && device == o.device && node == o.node && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

}  // namespace

QString CNaxoProcess::LearnerFileOf(const QString& trainingSet, const QString& extension)
{
    const QFileInfo info(trainingSet);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + extension;
}

QString CNaxoProcess::StatusFileOf(const QString& trainingSet)
{
    return trainingSet.left(std::max<qsizetype>(0, trainingSet.size() - 3)) + QStringLiteral("psm");
}

QByteArray CNaxoProcess::StartFileLine(const QString& trainingSet)
{
    return BackslashToSlash(QLatin1Char('\'') + trainingSet + QStringLiteral("'. \r\n")).toUtf8();
}

bool CNaxoProcess::ThreadPriorityOf(const QString& word, QThread::Priority& priority)
{
    if (word == QLatin1String("low")) {
        priority = QThread::LowestPriority;
    } else if (word == QLatin1String("normal")) {
        priority = QThread::NormalPriority;
    } else if (word == QLatin1String("high")) {
        priority = QThread::HighestPriority;
    } else {
        return false;
    }
    return true;
}

int CNaxoProcess::CheckLearnerFiles(Problems& problems) const
{
    for (const QString& file : {Paths::LearnerExecutable(), Paths::LearnerStartFile()}) {
        if (!IsThere(file)) {
            problems.push_back({QStringLiteral("ERROR: ") + file + QStringLiteral(" not found"), PromptIcon::Stop});
            return 0;
        }
    }
    return 1;
}

int CNaxoProcess::Start(Problems& problems)
{
    IProcessHost* host = ProcessHost();
    QThread::Priority priority = QThread::NormalPriority;
    if (!CheckLearnerFiles(problems)) {
        problems.push_back(StartProblem());
        return 0;
    }
    if (!CanQuote(m_trainingSet)) {
        problems.push_back({QStringLiteral("ERROR: ") + m_trainingSet +
                                QStringLiteral(" cannot be named in the learner's start file: a quote or a "
                                               "control character is part of the name"),
                            PromptIcon::Stop});
        problems.push_back(StartProblem());
        return 0;
    }
    // Nothing is written for a run that could not be started.
    if (!host || !ThreadPriorityOf(m_priority, priority)) {
        problems.push_back(StartProblem());
        return 0;
    }
    auto folder = std::make_shared<QTemporaryDir>(Paths::LearnerRunDirTemplate(m_user));
    if (!folder->isValid()) {
        problems.push_back({QStringLiteral("Cannot make a folder in %1: %2").arg(Paths::LearnerDir(), folder->errorString()),
                            PromptIcon::Stop});
        problems.push_back(StartProblem());
        return 0;
    }
    try {
        WriteWholeFileBytes(Paths::LearnerStartFile(folder->path()), StartFileLine(m_trainingSet));
    } catch (const VeltraError& error) {
        problems.push_back({error.text(), PromptIcon::Stop});
        problems.push_back(StartProblem());
        return 0;
    }
    try {
        const qint64 self = QCoreApplication::applicationPid();
        WriteWholeFile(QDir(folder->path()).filePath(kRunNote),
                       QStringList{QString::number(self), QString::fromLatin1(ProcessStartTime(self)), m_user,
                                   m_processType, m_problem}
                           .join(QLatin1Char('\n')));
    } catch (const VeltraError& error) {
        problems.push_back({error.text(), PromptIcon::Stop});
        problems.push_back(StartProblem());
        return 0;
    }
    m_runFolder = std::move(folder);
    host->LearnerWorkers().Launch([this] { Run(this); }, priority);
    return 1;
}

int CNaxoProcess::Run(CNaxoProcess* process)
{
    IProcessHost* host = ProcessHost();
    std::recursive_mutex& mutex = host->ProcessMutex();
    // Written before the start only, so read without the lock.
    const QString statusFile = StatusFileOf(process->m_trainingSet);
    const QString ruleFile = process->m_ruleFile;
    const QString reportFile = process->m_reportFile;
    // The learner names its results after the training file; a run that asked for other
    // names gets them moved there.
    const QString learnerRules = LearnerFileOf(process->m_trainingSet, QStringLiteral(".rul"));
    const QString learnerReport = LearnerFileOf(process->m_trainingSet, QStringLiteral(".out"));
    const bool moveRules = LearningTasks::OneSpelling(learnerRules) != LearningTasks::OneSpelling(ruleFile);
    const bool moveReport =
        !reportFile.isEmpty() && LearningTasks::OneSpelling(learnerReport) != LearningTasks::OneSpelling(reportFile);
    QFile::remove(statusFile);

    const QString program = Paths::LearnerExecutable();
    const std::shared_ptr<QTemporaryDir> runFolder = process->m_runFolder;
    const QString folder = runFolder ? runFolder->path() : Paths::LearnerDir();
    const QStringList arguments{QStringLiteral("--max-memory"), QString::number(ChildProcess::ChildMemoryMegabytes())};
    qint64 pid = 0;
    FileStamp rulesBefore, learnerRulesBefore, learnerReportBefore;
    {
        std::lock_guard lock(mutex);
        if (!process->m_killed) {
            process->m_state = kActive;
            rulesBefore = FileStamp::Of(ruleFile);
            learnerRulesBefore = FileStamp::Of(learnerRules);
            learnerReportBefore = FileStamp::Of(learnerReport);
            pid = ChildProcess::Spawn(program, folder, nullptr, {}, arguments, true);
            process->m_pid = pid;
        }
        process->m_phase = pid > 0 ? Phase::Running : Phase::Ended;
    }
    if (pid > 0) {
        // The learner stays unreaped until it is marked ended, so Kill never signals an id
        // that another process may have been given meanwhile.
        const bool reapable = ChildProcess::WaitEnded(pid);
        {
            std::lock_guard lock(mutex);
            process->m_phase = Phase::Ended;
            process->m_pid = 0;
        }
        if (reapable) ChildProcess::Reap(pid);
    }

    host->Beep();
    {
        std::lock_guard lock(mutex);
        process->m_state = kTerminated;
    }
    QFile::remove(statusFile);
    QString reportOfRun;
    if (pid > 0) {
        const FileStamp report = FileStamp::Of(learnerReport);
        if (report.exists && !report.SameVersionAs(learnerReportBefore)) reportOfRun = learnerReport;
        if (moveReport && !reportOfRun.isEmpty() && FileReplace::RenameOver(learnerReport, reportFile))
            reportOfRun = reportFile;
        const FileStamp rules = FileStamp::Of(learnerRules);
        if (moveRules && rules.exists && !rules.SameVersionAs(learnerRulesBefore))
            FileReplace::RenameOver(learnerRules, ruleFile);
    }
    // Rules count only when this run's learner wrote them: a file left by an earlier run, or
    // a learner killed at exit, makes the run interrupted.
    const FileStamp rulesAfter = FileStamp::Of(ruleFile);
    bool learnerStopped = false;
    {
        std::lock_guard lock(mutex);
        if (process->m_killed || pid == 0 || !rulesAfter.exists || rulesAfter.SameVersionAs(rulesBefore)) {
            process->m_state = kInterrupted;
            learnerStopped = !process->m_killed;
        }
    }
    if (learnerStopped && !reportOfRun.isEmpty()) process->m_endCause = FailureInReport(reportOfRun);
    host->RecordProcessEnd(process);
    return 0;
}

int CNaxoProcess::Kill()
{
    if (m_phase == Phase::Ended) return 1;
    m_killed = true;
    m_state = kKilled;
    if (m_phase == Phase::Running) return ChildProcess::KillGroup(m_pid) ? 1 : 0;
    return 1;
}

int StartAndListRun(std::unique_ptr<CNaxoProcess>& run, Problems& problems)
{
    IProcessHost* host = ProcessHost();
    if (!host) {
        problems.push_back(StartProblem());
        return 0;
    }
    std::lock_guard lock(host->ProcessMutex());
    if (!run->Start(problems)) return 0;
    host->ActiveProcesses().Add(run.release());
    return 1;
}

int RecordAbandonedRuns()
{
    IProcessHost* host = ProcessHost();
    if (!host) return 0;
    int recorded = 0;
    const QDir learner(Paths::LearnerDir());
    for (const QString& name : learner.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QDir folder(learner.filePath(name));
        QFile noteFile(folder.filePath(kRunNote));
        if (!noteFile.open(QIODevice::ReadOnly)) continue;
        const QStringList note = QString::fromUtf8(noteFile.readAll()).split(QLatin1Char('\n'));
        noteFile.close();
        if (note.size() != 5) continue;
        bool ok = false;
        const qint64 owner = note[0].toLongLong(&ok);
        if (!ok) continue;
        const QByteArray started = ProcessStartTime(owner);
        // Its workbench still runs (compared by start time too when the note has it).
        if (!started.isEmpty() && (note[1].isEmpty() || started == note[1].toLatin1())) continue;
        bool stored = false;
        try {
            std::lock_guard lock(host->ProcessMutex());
            stored = host->ProcessTableGuard().AddProcessRow(note[2], note[3], kInterrupted, note[4]);
        } catch (const VeltraError&) {
            stored = false;  // tried again at the next start
        }
        if (!stored) continue;
        folder.removeRecursively();
        ++recorded;
    }
    return recorded;
}

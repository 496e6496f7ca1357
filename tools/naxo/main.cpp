// naxo: the learner. Reads the training file's path from "in_data.nxo" in its folder (the
// current folder; a path given as argument takes its place), learns the rules of every
// concept of the training file's concept list and writes, beside the training file, the
// rule file (its name with ".rul"), the report (".out") and, while it runs, status lines
// into the status file (the path with its last three characters replaced by "psm"). The
// rule file is written last, under a temporary name renamed into place, so a rule file that
// exists is complete; on an error there is none, the report and the standard error say what
// went wrong, and the exit status is 1. The time limit counts from the start, reading
// included; so does the memory limit.
#include "tools/common/RunLimits.h"
#include "tools/common/RunReport.h"
#include "tools/naxo/Learner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <memory>
#include <new>

namespace {

const char kUsage[] = "usage: naxo [--max-seconds S] [--max-memory MB] [training-file]\n"
                      "Learns rules from the training file that in_data.nxo in the current folder names (or\n"
                      "the one given) and writes <training>.rul, the report <training>.out and status lines\n"
                      "into the training file's path with its last three characters replaced by psm.\n"
                      "The limits bound the wall time of the whole run (default 600 seconds) and its\n"
                      "resident memory, the RAM it holds (no bound unless given).\n";

// The start file holds one quoted path followed by ".": 'X:/dir/ClassifNaxoTrain.dat'.
Status TrainingPathOf(const QString& startFile, QString& path)
{
    std::vector<Description::Term> clauses;
    if (Status read = Description::ReadClauses(startFile, clauses); !read) return read;
    if (clauses.size() != 1 ||
        (clauses[0].kind != Description::Term::Kind::Quoted && clauses[0].kind != Description::Term::Kind::Atom) ||
        clauses[0].text.isEmpty())
        return Status::Failed(QStringLiteral("%1 must hold one quoted path of a training file").arg(startFile));
    path = clauses[0].text;
    return Status::Ok();
}

// Status lines reach the disk as they are written, so a reader sees how far the run got.
class StatusFile {
public:
    explicit StatusFile(const QString& path) : m_file(path)
    {
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::fprintf(stderr, "naxo: cannot create the status file %s\n", qPrintable(path));
    }
    void Write(const QString& line)
    {
        if (!m_file.isOpen()) return;
        m_file.write(line.toUtf8() + "\r\n");
        m_file.flush();
    }

private:
    QFile m_file;
};

}  // namespace

int main(int argc, char* argv[])
{
    Naxo::Limits limits;
    RunLimits::CommandLine line;
    line.seconds = limits.maxSeconds;
    if (const auto exitStatus = RunLimits::StartFromCommandLine("naxo", argc, argv, {}, kUsage, line)) return *exitStatus;
    limits.maxSeconds = int(line.seconds);
    // What the search keeps for later searches stays well inside the memory bound.
    if (line.megabytes > 0) limits.cacheBytes = (std::size_t(line.megabytes) << 20) / 4;

    QString training, rulePath;
    RunReport::Report report;
    std::unique_ptr<StatusFile> status;
    // The run ends at its first failure: said on the standard error, in the status file and,
    // once the training file is known, at the end of the report; no rule file is left.
    const auto failed = [&](const Status& failure) {
        const auto finishing = RunLimits::HoldWhileFinishing();
        if (status) status->Write(QStringLiteral("error: ") + failure.text());
        if (!rulePath.isEmpty()) QFile::remove(rulePath);
        return RunReport::EndOnFailure("naxo", failure, report);
    };
    try {
        const QDir here = QDir::current();
        QString named = line.operand;
        if (named.isEmpty()) {
            if (Status read = TrainingPathOf(here.absoluteFilePath(QStringLiteral("in_data.nxo")), named); !read)
                return failed(read);
        }
        training = QDir::cleanPath(here.absoluteFilePath(named));
        const QFileInfo info(training);
        if (info.fileName().size() < 4)
            return failed(
                Status::Failed(QStringLiteral("the training file's name %1 is too short to name the files beside it")
                                   .arg(info.fileName())));
        const QString stem = info.path() + QLatin1Char('/') + info.completeBaseName();
        const QString statusPath = training.left(training.size() - 3) + QStringLiteral("psm");
        for (const QString& derived : {stem + QStringLiteral(".rul"), stem + QStringLiteral(".out"), statusPath})
            if (derived == training)
                return failed(
                    Status::Failed(QStringLiteral("the training file %1 cannot also be the rule, report or status file")
                                       .arg(training)));
        rulePath = stem + QStringLiteral(".rul");
        report.path = stem + QStringLiteral(".out");
        status = std::make_unique<StatusFile>(statusPath);
        // A rule file of an earlier run must not pass for this run's.
        if (QFile::exists(rulePath) && !QFile::remove(rulePath))
            return failed(Status::Failed(QStringLiteral("cannot remove the old rule file %1").arg(rulePath)));
        report.lines << QStringLiteral("training file: ") + training << QStringLiteral("rule file: ") + rulePath;
        status->Write(QStringLiteral("reading ") + training);
        RunLimits::SetLastWords([statusPath, report](const QString& message) {
            QFile status(statusPath);
            if (status.open(QIODevice::WriteOnly | QIODevice::Append))
                status.write((QStringLiteral("error: ") + message).toUtf8() + "\r\n");
            (void)report.WriteClosedBy(message);
        });

        // The training file is read twice so its objects, the bulk of a large description, are
        // never held whole as terms: once for what comes with them, once for the objects.
        Description::File file;
        if (Status read = Description::ReadFile(training, file, [](Description::Object&&) {}); !read)
            return failed(read);
        Naxo::Result result;
        const Status learnt = Naxo::Learn(
            file,
            [&](const Naxo::ObjectVisitor& visit) {
                Description::ParseFile(training, [&](Description::Object&& object) { visit(object); });
            },
            limits, [&](const QString& line) { status->Write(line); }, result);
        if (!learnt) return failed(learnt);
        report.lines += result.report;
        const auto finishing = RunLimits::HoldWhileFinishing();
        if (Status written = report.Write(); !written) return failed(written);
        if (Status written = Description::SaveText(rulePath, result.ruleText); !written) return failed(written);
        status->Write(QStringLiteral("finished: %1 rules in %2").arg(result.rules).arg(rulePath));
        return 0;
    } catch (const std::bad_alloc&) {
        RunLimits::OutOfMemory();
    }
}

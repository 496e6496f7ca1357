// recog: the recogniser. Reads "RecogInput.dat" in its folder (the rule file's and the test
// file's paths), applies the rules to every object of the test file and writes the answers
// to "RecogOutput.dat" in its folder and a report beside the test file (its name with ".out"
// for its extension). Both are written under a temporary name and renamed, so a file that exists is
// complete. On an error there is no answer file, the report (when the test file is known)
// and the standard error say what went wrong, and the exit status is 1. The time limit
// counts from the start, reading included; so does the memory limit.
#include "relational/language/RecogniserFiles.h"
#include "tools/common/RunLimits.h"
#include "tools/common/RunReport.h"
#include "tools/recog/Recogniser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>
#include <limits>
#include <new>

namespace {

const char kUsage[] = "usage: recog [--max-steps N] [--max-seconds S] [--max-memory MB] [folder]\n"
                      "Reads RecogInput.dat in the folder (default: the current folder), applies the rule\n"
                      "file it names to the test file it names, and writes RecogOutput.dat in the folder and\n"
                      "the report beside the test file. The limits bound the facts tried for one rule and\n"
                      "one candidate, the wall time of the whole run (default 30 seconds) and its resident\n"
                      "memory, the RAM it holds (no bound unless given).\n";

}  // namespace

int main(int argc, char* argv[])
{
    Recog::Limits limits;
    RunLimits::CommandLine line;
    line.seconds = limits.maxSeconds;
    long long maxSteps = limits.maxSteps;
    if (const auto exitStatus = RunLimits::StartFromCommandLine(
            "recog", argc, argv, {{"--max-steps", 1, std::numeric_limits<long long>::max(), &maxSteps}}, kUsage, line))
        return *exitStatus;
    limits.maxSeconds = int(line.seconds);
    limits.maxSteps = maxSteps;

    const QDir folder(line.operand.isEmpty() ? QDir::currentPath() : line.operand);
    const QString answerPath = folder.absoluteFilePath(QStringLiteral("RecogOutput.dat"));
    RunReport::Report report;
    // The run ends at its first failure: said on the standard error and, once the test file
    // is known, at the end of the report.
    const auto failed = [&](const Status& failure) { return RunReport::EndOnFailure("recog", failure, report); };
    try {
        // An answer left by an earlier run must not pass for this run's.
        if (QFile::exists(answerPath) && !QFile::remove(answerPath))
            return failed(Status::Failed(QStringLiteral("cannot remove the old %1").arg(answerPath)));

        Description::RecogniserInput input;
        if (Status read =
                Description::ReadRecogniserInput(folder.absoluteFilePath(QStringLiteral("RecogInput.dat")), input);
            !read)
            return failed(read);
        const QString ruleFile = folder.absoluteFilePath(input.ruleFile);
        const QString testFile = folder.absoluteFilePath(input.testFile);
        report.path = RecogniserFiles::ReportOf(testFile);
        report.lines << QStringLiteral("rule file: ") + ruleFile << QStringLiteral("test file: ") + testFile;
        RunLimits::SetLastWords([report](const QString& message) { (void)report.WriteClosedBy(message); });

        Description::File rules;
        if (Status read = Description::ReadFile(ruleFile, rules); !read) return failed(read);
        // The test file is read twice so its objects, the bulk of a large description, are
        // held one at a time: once for what comes with them and how many there are, once for
        // the objects themselves.
        size_t objectCount = 0;
        Description::File test;
        if (Status read = Description::ReadFile(testFile, test, [&](Description::Object&&) { ++objectCount; }); !read)
            return failed(read);
        Recog::Result result;
        const Status ran = Recog::Recognise(
            rules, test, objectCount,
            [&](const Recog::ObjectVisitor& visit) {
                Description::ParseFile(testFile, [&](Description::Object&& object) { visit(object); });
            },
            limits, result);
        if (!ran) return failed(ran);
        report.lines += result.report;
        const auto finishing = RunLimits::HoldWhileFinishing();
        if (Status written = RunReport::WriteLines(answerPath, result.answers); !written) return failed(written);
        if (Status written = report.Write(); !written) {
            QFile::remove(answerPath);
            return failed(written);
        }
        return 0;
    } catch (const std::bad_alloc&) {
        RunLimits::OutOfMemory();
    }
}

/*
 * Carries out one recognition run. Run checks the recogniser folder and the task, builds the
 * correct global test set when the task is not per page, writes the recogniser's input and rule
 * files through a RecogniserProcess::Exchange, removes earlier reports, then starts the recogniser
 * and waits for it. Once the recogniser has ended, Run checks that the test file and the report
 * exist, puts the user's rule file name into the report and copies the report to the name the user
 * chose. Messages from the pages read while the set is built collect in m_problems until
 * TakeProblems takes them.
 */
#include "processes/RecognitionRun.h"

#include "layout/model/Layout.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/FileReplace.h"
#include "platform/Paths.h"
#include "platform/Progress.h"
#include "platform/TextFile.h"
#include "processes/LearningTasks.h"
#include "processes/NaxoProcess.h"
#include "processes/ProcessHost.h"
#include "relational/DescriptionTexts.h"
#include "relational/LearnerFiles.h"
#include "relational/NaxoInterface.h"
#include "relational/language/RecogniserFiles.h"
#include "store/UtenteSet.h"

#include <QFile>
#include <QFileInfo>

namespace DL = DescriptionTexts;

namespace {

Status Stop(QString text)
{
    // Every failure that stops the run shows the stop icon; cancellations use no icon instead.
    return Status::Failed(std::move(text), PromptIcon::Stop);
}

Status FromWrite(const WriteResult& result)
{
    // A successful write becomes Ok; a failed one carries its error text as a stop message.
    return result ? Status::Ok() : Stop(result.error());
}

// Writes `shown` where the report names the rule file `ruleFile` the recogniser read.
Status NameTheRules(const QString& report, const QString& ruleFile, const QString& shown)
{
    QFile file(report);
    if (!file.open(QIODevice::ReadOnly)) return Stop(report + QStringLiteral(" cannot be read!"));
    QByteArray text = file.readAll();
    file.close();
    const QByteArray named = QByteArray("rule file: ") + ruleFile.toUtf8();
    // A report that does not name the run's rule file is left untouched, and that is not an error.
    if (!text.contains(named)) return Status::Ok();
    // QByteArray::replace changes every occurrence in the report, not only the first.
    text.replace(named, QByteArray("rule file: ") + shown.toUtf8());
    if (!FileReplace::WriteOver(report, text)) return Stop(report + QStringLiteral(" cannot be written!"));
    return Status::Ok();
}

}  // namespace

CRecognitionRun::CRecognitionRun(IPrepareStore& store, WorkDocumentFactory makeDocument)
    : m_store(store),
      m_makeDocument(std::move(makeDocument))
{
}

Status CRecognitionRun::BuildCorrectGlobalTestSet(const RecognitionRequest& request, IProgress& progress)
{
    CNaxoInterface recogniser;
    recogniser.SetUser(request.user);
    // The test set holds this run's objects only.
    if (auto started = recogniser.StartCorrectGlobalTest(); !started) return FromWrite(started);
    if (auto removed = LearnerFiles::Remove(request.reportFile); !removed) return FromWrite(removed);

    const QString list = Paths::RecogDocumentList();
    if (!QFileInfo::exists(list)) return Stop(list + QStringLiteral(" not found!"));
    QStringList documents;
    if (auto read = LearnerFiles::ReadLines(list, documents); !read) return FromWrite(read);
    // Blank lines in the list name no document. They are dropped before the range is set, so the
    // progress steps match the documents.
    documents.removeAll(QString());

    std::unique_ptr<IPrepareWorkDocument> document = m_makeDocument(request.user);
    // One progress step for each document, not for each page.
    progress.SetRange(0, static_cast<int>(documents.size()), 1);
    for (const QString& name : documents) {
        // Cancelling takes effect only between documents; the messages gathered so far stay in
        // m_problems.
        if (progress.CancelRequested())
            return Status::Failed(QStringLiteral("The test set was not finished."), PromptIcon::None);
        progress.SetText(QStringLiteral("Test set: ") + name);
        const int pageCount = m_store.GetPageCount(request.user, name);
        for (int page = 1; page <= pageCount; ++page) {
            // One work document serves every page, so its pages are reset before each new layout
            // is set.
            document->ResetPages();
            std::unique_ptr<CLayout> layout = m_store.LoadLayout(request.user, name, page, pageCount);
            // A page whose layout cannot be loaded is skipped without a message.
            if (!layout) continue;
            document->SetCurrentLayout(std::move(layout));
            // Messages are appended, so they pile up across runs until TakeProblems empties the
            // list.
            for (Problem& problem :
                 document->WriteCorrectionTestExamples(CPreparePass::ExampleName(name, page, pageCount)))
                m_problems.push_back(std::move(problem));
        }
        progress.StepIt();
    }
    return Status::Ok();
}

Status CRecognitionRun::Run(const RecognitionRequest& request, const RecogniserProcess::KeepWaiting& keepWaiting,
                            IProgress* progress, int waitMs)
{
    NullProgress noProgress;
    // A null progress is replaced by a NullProgress, so the steps below always have one to call.
    IProgress& shown = progress ? *progress : noProgress;
    // Cancelled before it began: the files of the last run stay as they are.
    if (shown.CancelRequested())
        return Status::Failed(QStringLiteral("The recognition was cancelled."), PromptIcon::None);
    const QString folder = Paths::RecogDir();
    if (!QFileInfo(folder).isDir()) return Stop(folder + QStringLiteral(" not found!"));

    const LearningTask* task = request.task;
    if (!task) return Stop(QStringLiteral("No learning task was chosen."));
    // Per-page tasks use the test file as it is; only correct global analysis builds the set here.
    if (!task->perPage) {
        if (Status built = BuildCorrectGlobalTestSet(request, shown); !built) return built;
    }

    RecogniserProcess::Exchange exchange;
    // The exchange opened for the user supplies the names of the run's input file and rule file
    // used below.
    if (Status opened = exchange.Open(request.user); !opened) return opened;
    const QString ruleFile = exchange.RuleFile();
    // The test file name goes into the input text quoted; a name that cannot be quoted is refused
    // before anything is written.
    if (!DL::CanBeQuoted(request.testFile)) return Stop(DL::QuotedRefused(request.testFile));
    if (auto written = LearnerFiles::WriteFile(exchange.InputFile(), DL::RecogInputText(ruleFile, request.testFile));
        !written)
        return FromWrite(written);

    // The rule file the user chose, when it exists (the learning wizard's rules of the task by
    // default); else the rules imported into the database.
    QString rules;
    // isFile, not exists: a folder with the rule file's name counts as no file, and the database
    // rules are used.
    const bool chosenFile = QFileInfo(request.ruleFile).isFile();
    if (chosenFile) {
        Problems unread;
        rules = ReadWholeFile(request.ruleFile, &unread);
        // Only the first read problem is shown.
        if (!unread.empty()) return Stop(unread.front().text);
        // A file that holds only blanks is refused, so the recogniser never starts without rules.
        if (rules.trimmed().isEmpty()) return Stop(request.ruleFile + QStringLiteral(" holds no rules."));
    } else {
        try {
            // The rules are read on the calling thread's database connection; a VeltraError
            // becomes a stop message.
            rules = StoredRules(*task, request.user, request.className, Db::ThreadConnection());
        } catch (const VeltraError& error) {
            return Stop(error.text());
        }
        // An empty result means the task has no imported rules, and the task words the message.
        if (rules.isEmpty()) return Stop(task->MissingRules());
    }
    if (auto written = LearnerFiles::WriteFile(ruleFile, rules); !written) return FromWrite(written);

    // The report of an earlier run must not pass for this one's.
    const QString report = RecogniserFiles::ReportOf(request.testFile);
    // Both the recogniser's report and the user's report name are cleared. If a removal fails, the
    // rule file just written is removed again before returning.
    for (const QString& old : {report, request.reportFile}) {
        if (auto removed = LearnerFiles::Remove(old); !removed) {
            (void)LearnerFiles::Remove(ruleFile);
            return FromWrite(removed);
        }
    }

    shown.SetText(QStringLiteral("Recognition: ") + request.testFile);
    // The row is written as soon as the recogniser runs, not when it ends.
    const auto record = [&request, task] {
        CNaxoProcess run;
        run.SetState(QStringLiteral("TERMINATED"));
        run.SetUserName(request.user);
        run.SetProcessType(task->RecognitionProcessType());
        run.SetProblem(QStringLiteral("RECOGNITION"));
        if (IProcessHost* host = ProcessHost()) host->RecordProcessEnd(&run);
    };
    const Status ran = RecogniserProcess::Run(exchange, keepWaiting, waitMs, record);
    (void)LearnerFiles::Remove(ruleFile);
    if (!ran) return ran;

    // Failures found after the run carry the recogniser's cause through WithCause.
    if (!QFileInfo::exists(request.testFile))
        return Stop(exchange.WithCause(request.testFile + QStringLiteral(" not found!")));
    // The check is on the recogniser's own report path, while the message names the report file
    // the user chose.
    if (!QFileInfo::exists(report))
        return Stop(exchange.WithCause(request.reportFile + QStringLiteral(" not generated!")));
    // The report names the rules the user chose, not the run's own copy of them.
    if (Status named = NameTheRules(report, ruleFile,
                                    chosenFile ? request.ruleFile
                                               : QStringLiteral("the %1 rules of the database").arg(task->Name()));
        !named)
        return named;
    // A report chosen under another name gets the recogniser's.
    if (LearningTasks::OneSpelling(report) != LearningTasks::OneSpelling(request.reportFile) &&
        !FileReplace::CopyOver(report, request.reportFile))
        return Stop(request.reportFile + QStringLiteral(" cannot be written!"));
    // Reached only when the report exists, names the user's rules and, under another name, has
    // been copied.
    return Status::Ok();
}

/*
 * Runs the external recogniser for a page or for correct global analysis, and applies or gathers
 * its answers. Recognize checks the task, the page's class, the rule file and the recogniser
 * folder, then writes the description, which also opens m_exchange. It then runs the process on
 * that exchange, reads the answer and applies it as block labels (understanding) or as the
 * document class (classification). The correct-global path starts a run's test set at counter 1
 * and writes one object per pass. AppendCorrectGlobalTest copies the temporary object, and in mode
 * "Recog" the report, into the test files until the next counter-1 run clears them.
 */
#include "layout/model/Layout.h"
#include "platform/ClassLabelName.h"
#include "platform/Paths.h"
#include "relational/DescriptionTexts.h"
#include "relational/LearnerFiles.h"
#include "relational/NaxoInterface.h"
#include "relational/PageDescription.h"
#include "relational/RecogniserAnswers.h"

#include <QFileInfo>

namespace DL = DescriptionTexts;

namespace {

// The recogniser's folder must be there before anything is written for it.
QString MissingRecogniserFolder()
{
    const QString folder = Paths::RecogDir();
    // An empty string means the folder is there; callers test for emptiness, not for a flag.
    return QFileInfo(folder).isDir() ? QString() : folder + QStringLiteral(" not found!");
}

// Lines of a file from the first that holds "object"; a missing file gives none.
WriteResult LinesFromObject(const QString& path, QString& text, bool skipToObject)
{
    // A missing file leaves `text` untouched and is not a failure; callers read an empty result as
    // nothing to add.
    if (!QFileInfo::exists(path)) return WriteResult::Ok();
    QStringList lines;
    if (auto read = LearnerFiles::ReadLines(path, lines); !read) return read;
    qsizetype first = 0;
    if (skipToObject) {
        while (first < lines.size() && !lines[first].contains(QLatin1String("object"))) ++first;
    }
    // Lines are appended with "\n" to whatever `text` already holds; LearnerFiles converts the
    // line ends when the text is written.
    for (qsizetype i = first; i < lines.size(); ++i) text += lines[i] + QLatin1Char('\n');
    return WriteResult::Ok();
}

QString CorrectionFile(const QString& login, TaskFile file)
{
    return Paths::TaskFilePath(LearningTask::CorrectGlobalAnalysis(), file, login);
}

}  // namespace

RecognitionResult CNaxoInterface::Recognize(QString name, CLayout& layout, const LearningTask& task, int pageNumber,
                                            int pageCount, const RecogniserProcess::KeepWaiting& keepWaiting)
{
    RecognitionResult result;
    // The task is checked first, so a non-page task touches no file.
    if (!task.perPage) {
        result.error = PageDescription::NotAPageTask(task);
        return result;
    }
    const LearningTask* taskOfPage = &task;
    const bool understanding = taskOfPage->perClass;
    QStringList chain;
    // The class is read once, before the run, and used again afterwards to map the answered
    // labels.
    const std::optional<ClassLabelName> documentClass = ClassLabelName::FromStoreIfAny(layout.GetDocumentClass());
    if (understanding) {
        if (!documentClass) {
            result.error = PageDescription::NoDocumentClass();
            return result;
        }
        // Only understanding needs the chain; for classification it stays empty and the task's
        // rule file is found without it.
        if (auto found = LearnerFiles::ClassChain(m_user, *documentClass, chain); !found) {
            result.error = found.error();
            return result;
        }
    }
    const QString ruleFile = Paths::TaskFilePath(*taskOfPage, TaskFile::Rules, m_user, chain);
    // The rule file must exist before anything is written, so a missing one leaves the test file
    // and RecogInput.dat as they were.
    if (!QFileInfo::exists(ruleFile)) {
        result.error = ruleFile + QStringLiteral(" not found!");
        return result;
    }
    if (result.error = MissingRecogniserFolder(); !result.error.isEmpty()) return result;
    // WriteTestDescription repeats the task and class checks, opens m_exchange and leaves frame2
    // sorted by block number.
    if (auto written = WriteTestDescription(name, layout, task, pageNumber, pageCount); !written) {
        result.error = written.error();
        return result;
    }
    // Run uses the exchange that WriteTestDescription just opened and wrote RecogInput.dat into.
    if (Status ran = RecogniserProcess::Run(m_exchange, keepWaiting); !ran) {
        result.error = ran.text();
        return result;
    }

    QString answer;
    if (Status read = ReadAnswer(answer); !read) {
        result.error = read.text();
        return result;
    }

    if (understanding) {
        // The recogniser answers with the labels' atoms; blocks carry the class's own names.
        QList<ClassLabelName> storedLabels;
        // The stored labels are read before ResetLabels, so this failure, like every earlier one,
        // keeps the blocks' old labels.
        if (auto read = LearnerFiles::ClassLabels(m_user, *documentClass, storedLabels); !read) {
            result.error = read.error();
            return result;
        }
        CLevelLay* level = layout.GetLevel(kLevelFrame2);
        level->ResetLabels();
        // The answer's positions index frame2 in its current order, which WriteTestDescription
        // left sorted by block number, the order the description was written in.
        for (const RecogniserAnswers::Label& label : RecogniserAnswers::Labels(answer, level->GetCount())) {
            const std::optional<ClassLabelName> stored = ClassLabelName::Answered(label.label, storedLabels);
            // An answered label that matches no stored label, or that is the undefined label, adds
            // nothing, so its block keeps only what ResetLabels left.
            if (!stored || stored->IsUndefined()) continue;
            level->GetAt(label.position)->MergeLabel(stored->Stored());
        }
        return result;
    }

    QList<ClassLabelName> storedClasses;
    if (auto read = LearnerFiles::UserClasses(m_user, storedClasses); !read) {
        result.error = read.error();
        return result;
    }
    // Answered names are mapped back to the stored names, skipping names the user lacks and
    // keeping the first of any repeat; for example, an answer a, b, a gives [a, b].
    for (const QString& answered : RecogniserAnswers::Classes(answer)) {
        const std::optional<ClassLabelName> storedName = ClassLabelName::Answered(answered, storedClasses);
        if (storedName && !result.classes.contains(*storedName)) result.classes.append(*storedName);
    }
    // Example: no recognised class sets "reject"; [a] sets a; [a, b] leaves the layout's class,
    // and the caller lets the user choose.
    if (result.classes.isEmpty()) {
        layout.SetDocumentClass(ClassLabelName::Reject().Stored());
    } else if (result.classes.size() == 1) {
        layout.SetDocumentClass(result.classes.first().Stored());
    }
    return result;
}

WriteResult CNaxoInterface::RecognizeCorrectGlobal(QString name, const CLayout& layout, int counter,
                                                   const RecogniserProcess::KeepWaiting& keepWaiting)
{
    if (const QString missing = MissingRecogniserFolder(); !missing.isEmpty()) return WriteResult::Failed(missing);
    // Counter 1 clears the test file and its report, so the run's test set starts empty.
    if (counter == 1) {
        if (auto started = StartCorrectGlobalTest(); !started) return started;
    }
    // An empty operation makes every candidate unknown in mode "Recog"; in any other mode every
    // candidate is false and the name gets no counter.
    if (auto written = WriteCorrectGlobalDescription(name, layout, counter, QString()); !written) return written;
    if (Status ran = RecogniserProcess::Run(m_exchange, keepWaiting); !ran) return WriteResult::Failed(ran.text());
    // A successful run does not prove an answer was written, so the output file is checked before
    // the caller reads it.
    if (!QFileInfo::exists(m_exchange.OutputFile()))
        return WriteResult::Failed(m_exchange.WithCause(m_exchange.OutputFile() + QStringLiteral(" not found!")));
    return WriteResult::Ok();
}

Status CNaxoInterface::ReadAnswer(QString& answer) const
{
    return RecogniserProcess::ReadAnswer(m_exchange, answer);
}

WriteResult CNaxoInterface::StartCorrectGlobalTest()
{
    // The test file is removed first; if that fails the report is left as it was.
    if (auto removed = LearnerFiles::Remove(CorrectionFile(m_user, TaskFile::Test)); !removed) return removed;
    return LearnerFiles::Remove(CorrectionFile(m_user, TaskFile::TestReport));
}

WriteResult CNaxoInterface::AppendCorrectGlobalTest()
{
    QString object;
    // Skipping to the first "object" line drops the concept list that
    // WriteCorrectGlobalDescription puts in front of the object, since AppendOrCreate gives the
    // test file its own once.
    if (auto read = LinesFromObject(CorrectionFile(m_user, TaskFile::RecogObject), object, true); !read) return read;
    if (!object.isEmpty()) {
        if (auto appended = LearnerFiles::AppendOrCreate(CorrectionFile(m_user, TaskFile::Test),
                                                         DL::CorrectGlobalConceptList(), object);
            !appended)
            return appended;
    }
    // Outside mode "Recog" only the object is copied; no report is kept.
    if (m_mode != DL::kModeRecog) return WriteResult::Ok();
    QString report;
    // The report is copied whole, not from an "object" line.
    if (auto read = LinesFromObject(CorrectionFile(m_user, TaskFile::RecogReport), report, false); !read) return read;
    if (report.isEmpty()) return WriteResult::Ok();
    return LearnerFiles::Append(CorrectionFile(m_user, TaskFile::TestReport), report);
}

/*
 * Writes a user's learner example files. WriteExample appends a page object to the task's training
 * file, adding the header only when the file is new. For correct global analysis,
 * WriteCorrectGlobalObject first appends one object per layout state, with its operations, to the
 * examples file. WriteCorrectGlobalExample then numbers those objects, adds the final state with
 * no operations, writes them under the correct-global header to the training file and removes the
 * examples file.
 */
#include "relational/LearnExampleWriter.h"

#include "layout/model/Layout.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "relational/AreaDescription.h"
#include "relational/DescriptionTexts.h"
#include "relational/LearnerFiles.h"
#include "relational/PageDescription.h"

#include <QFileInfo>

namespace DL = DescriptionTexts;

WriteResult CLearnExampleWriter::WriteExample(QString name, CLayout& layout, const LearningTask& task, int pageNumber,
                                              int pageCount)
{
    PageDescription::PageObject page;
    // Object names are lower-cased, here and in the correct-global objects.
    page.name = name.toLower();
    QStringList chain;
    if (auto made = LearnerFiles::PageObjectOf(m_user, layout, task, pageNumber, pageCount, page, chain); !made)
        return made;
    const bool understanding = page.task->perClass;
    const QString trainFile = Paths::TaskFilePath(*page.task, TaskFile::Training, m_user, chain);
    // Whether the file exists is decided before CheckPageNames, which receives the answer.
    const bool newFile = !QFileInfo::exists(trainFile);
    QList<ClassLabelName> classes;
    if (auto checked = LearnerFiles::CheckPageNames(m_user, layout, page, newFile, classes); !checked) return checked;

    const QString object = PageDescription::ObjectText(layout, page);
    if (!newFile) return LearnerFiles::Append(trainFile, object);
    // Another writer may make the file meanwhile: the header goes only into an empty file.
    const QString header = PageDescription::TrainingHeader(*page.task, understanding ? page.classLabels : classes);
    return LearnerFiles::AppendOrCreate(trainFile, header, object);
}

QString CLearnExampleWriter::CorrectGlobalObjectText(const QString& name, const CLayout& layout,
                                                     const QStringList& operations)
{
    return DL::ObjectTerm(name.toLower(), AreaDescription::KnownTargets(layout, operations),
                          AreaDescription::DescriptionList(layout, AreaDescription::Vocabulary::Training));
}

WriteResult CLearnExampleWriter::WriteCorrectGlobalObject(QString name, const CLayout& layout,
                                                          const QStringList& operations)
{
    if (!DL::CanBeQuoted(name)) return WriteResult::Failed(DL::QuotedRefused(name));
    // The name and the operations are checked before anything is appended, so a refused object
    // leaves the file unchanged.
    if (auto checked = AreaDescription::CheckOperations(operations); !checked) return checked;
    return LearnerFiles::Append(
        Paths::TaskFilePath(LearningTask::CorrectGlobalAnalysis(), TaskFile::PageExamples, m_user),
        CorrectGlobalObjectText(name, layout, operations));
}

WriteResult CLearnExampleWriter::WriteCorrectGlobalExample(QString name, const CLayout& layout)
{
    if (!DL::CanBeQuoted(name)) return WriteResult::Failed(DL::QuotedRefused(name));
    const QString trainFile = Paths::TaskFilePath(LearningTask::CorrectGlobalAnalysis(), TaskFile::Training, m_user);
    const QString tempFile = Paths::TaskFilePath(LearningTask::CorrectGlobalAnalysis(), TaskFile::PageExamples, m_user);

    // The objects of the layout states, numbered in front of their names.
    QString gathered;
    // Without an examples file, only the final object is written.
    if (QFileInfo::exists(tempFile)) {
        QStringList lines;
        if (auto read = LearnerFiles::ReadLines(tempFile, lines); !read) return read;
        const QString opening = QStringLiteral("object('");
        int counter = 0;
        for (const QString& line : lines) {
            // Example: the second object line, object('p1',..., becomes object('2p1',...; every
            // other line passes through unchanged.
            if (line.startsWith(opening))
                gathered += opening + IntToString(++counter) + line.mid(opening.size());
            else
                gathered += line;
            gathered += QLatin1Char('\n');
        }
    }
    // With no operations, KnownTargets marks every group candidate false and every area nosplit.
    const QString final = CorrectGlobalObjectText(name, layout, {});
    const QString header = DL::CorrectGlobalConceptList() + DL::CorrectGlobalDescriptors() +
                           DL::CorrectGlobalLearnerParameters();
    if (auto written = LearnerFiles::AppendOrCreate(trainFile, header, gathered + final); !written) return written;
    // The examples file is removed only after the training file was written; a failed write leaves
    // it in place.
    return LearnerFiles::Remove(tempFile);
}

/*
 * Writes the input the recogniser reads for one run: a page object for classification or
 * understanding, or a sections-and-columns object for correct global analysis. Each writer first
 * checks the names it will write, then rewrites RecogInput.dat in this object's exchange folder
 * with the rule and object paths, and only then writes the object file. The exchange is opened
 * there with the user's login, and the runs in NaxoInterfaceRuns.cpp rely on it.
 */
#include "layout/model/Layout.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "relational/AreaDescription.h"
#include "relational/DescriptionTexts.h"
#include "relational/LearnerFiles.h"
#include "relational/NaxoInterface.h"
#include "relational/PageDescription.h"

#include <QFileInfo>

namespace DL = DescriptionTexts;

namespace {

WriteResult WriteRecogInput(RecogniserProcess::Exchange& exchange, const QString& login, const QString& rulePath,
                            const QString& objectPath)
{
    // Both paths must be quotable, because the input file names them quoted; they are checked
    // before the exchange is opened, so a refused path leaves the folder and the old input file
    // alone.
    for (const QString& path : {rulePath, objectPath}) {
        if (!DL::CanBeQuoted(path)) return WriteResult::Failed(DL::QuotedRefused(path));
    }
    // Opening the exchange gives the InputFile path used below, and its Status text becomes the
    // failure.
    if (Status opened = exchange.Open(login); !opened) return WriteResult::Failed(opened.text());
    return LearnerFiles::WriteFile(exchange.InputFile(), DL::RecogInputText(rulePath, objectPath));
}

}  // namespace

WriteResult CNaxoInterface::WriteTestDescription(QString name, CLayout& layout, const LearningTask& task,
                                                 int pageNumber, int pageCount)
{
    PageDescription::PageObject page;
    page.name = name;
    // Only the exact mode text "Recog" leaves the targets unknown; any other mode writes the
    // page's own labels and class.
    page.unknownTargets = m_mode == DL::kModeRecog;
    QStringList chain;
    // PageObjectOf fails for a non-page task, or for an understanding of an unclassified page or
    // of a class the user lacks; for classification `chain` stays empty.
    if (auto made = LearnerFiles::PageObjectOf(m_user, layout, task, pageNumber, pageCount, page, chain); !made)
        return made;
    const bool understanding = page.task->perClass;
    const QString testFile = Paths::TaskFilePath(*page.task, TaskFile::Test, m_user, chain);
    const QString ruleFile = Paths::TaskFilePath(*page.task, TaskFile::Rules, m_user, chain);
    // Example: with appendFlag 1 and an existing test file, no header is written and the object is
    // only appended; with appendFlag 1 and no file, or appendFlag 0, the header is written.
    const bool writeHeader = m_appendFlag == 0 || !QFileInfo::exists(testFile);
    QList<ClassLabelName> classes;
    // Every name is checked before RecogInput.dat or the test file is touched, so a refused name
    // leaves both as they were.
    if (auto checked = LearnerFiles::CheckPageNames(m_user, layout, page, writeHeader, classes); !checked)
        return checked;

    if (auto written = WriteRecogInput(m_exchange, m_user, ruleFile, testFile); !written) return written;
    // ObjectText re-sorts frame2 while describing it and leaves it sorted by block number.
    const QString object = PageDescription::ObjectText(layout, page);
    if (!writeHeader) return LearnerFiles::Append(testFile, object);
    // An understanding header lists the class's labels; a classification header lists the user's
    // classes that CheckPageNames read.
    const QString header = PageDescription::TestHeader(*page.task, understanding ? page.classLabels : classes);
    // AppendOrCreate still puts the header first if the file is empty or has not appeared since
    // the check above.
    if (m_appendFlag != 0) return LearnerFiles::AppendOrCreate(testFile, header, object);
    // appendFlag 0 replaces the test file, leaving this single object under its header.
    return LearnerFiles::WriteFile(testFile, header + object);
}

WriteResult CNaxoInterface::WriteCorrectGlobalDescription(QString name, const CLayout& layout, int counter,
                                                          QString operation)
{
    const bool recog = m_mode == DL::kModeRecog;
    // At most one operation is the true target; an empty text means none.
    const QStringList operations = operation.isEmpty() ? QStringList() : QStringList{operation};
    if (!recog) {
        // Operations are checked only when they will be written as known targets.
        if (auto checked = AreaDescription::CheckOperations(operations); !checked) return checked;
        // Example: counter 3, name "p1" and a non-empty operation give the object name "3p1".
        if (!operation.isEmpty()) name = IntToString(counter) + name;
    }
    // The name is checked after the counter has been added, since that is the text written.
    if (!DL::CanBeQuoted(name)) return WriteResult::Failed(DL::QuotedRefused(name));

    const LearningTask& correction = LearningTask::CorrectGlobalAnalysis();
    const QString objectFile = Paths::TaskFilePath(correction, TaskFile::RecogObject, m_user);
    const QString ruleFile = Paths::TaskFilePath(correction, TaskFile::Rules, m_user);
    if (auto written = WriteRecogInput(m_exchange, m_user, ruleFile, objectFile); !written) return written;
    const QString targets =
        recog ? AreaDescription::UnknownTargets(layout) : AreaDescription::KnownTargets(layout, operations);
    const QString object = DL::ObjectTerm(
        name, targets, AreaDescription::DescriptionList(layout, AreaDescription::Vocabulary::Recognition));
    // WriteFile replaces the object file, so after each call it holds the concept list and just
    // this one object.
    return LearnerFiles::WriteFile(objectFile, DL::CorrectGlobalConceptList() + object);
}

/*
 * Turns one stored page into learner examples by handing it to CLearnExampleWriter or
 * CNaxoInterface, each set to the user's login, and gathers every failed write as a Problem with a
 * stop icon instead of prompting. Classification, understanding and the recognition test object
 * are a single write each, and understanding first requires every frame2 block to be labelled.
 * Correct global analysis runs a CCorrectionOrderSearch over the page and writes the states it
 * finds, then its target layout. Correction tests replay the stored operations on a copy and write
 * a description before each one.
 */
#include "relational/PageExamples.h"

#include "layout/correction/CorrectionOrderSearch.h"
#include "layout/model/Layout.h"
#include "platform/ClassLabelName.h"
#include "platform/Paths.h"
#include "relational/DescriptionTexts.h"
#include "relational/LearnExampleWriter.h"
#include "relational/LearnerFiles.h"
#include "relational/NaxoInterface.h"

namespace PageExamples {

namespace {

// Adds a failed write's message; true when the write went well.
bool Written(const WriteResult& result, Problems& problems)
{
    if (result) return true;
    problems.push_back({result.error(), PromptIcon::Stop});
    return false;
}

// `from` is taken by value, so its problems are moved to the end of `problems` in their order.
void Take(Problems from, Problems& problems)
{
    for (Problem& problem : from) problems.push_back(std::move(problem));
}

// Whether every frame2 block carries a label; else the message that says so.
bool AllFramesLabelled(const CLayout& layout, Problems& problems)
{
    // A layout without a frame2 level has no block to lack a label, so the loop never runs and the
    // page counts as labelled.
    const CLevelLay* frames = layout.GetLevel(kLevelFrame2);
    for (int i = 0; frames && i < frames->GetCount(); ++i) {
        if (frames->GetAt(i)->GetLabelList().isEmpty()) {
            // One message for the whole page: the loop stops at the first unlabelled block.
            problems.push_back({QStringLiteral("ERROR!\nSome blocks are not labelled."), PromptIcon::Stop});
            return false;
        }
    }
    return true;
}

}  // namespace

Problems WriteClassificationExample(const QString& login, const QString& name, CLayout& layout, int pageNumber,
                                    int pageCount)
{
    Problems problems;
    CLearnExampleWriter writer;
    writer.SetUser(login);
    Written(writer.WriteExample(name, layout, LearningTask::Classification(), pageNumber, pageCount), problems);
    return problems;
}

Problems WriteUnderstandingExamples(const QString& login, const QString& name, CLayout& layout, int pageCount,
                                    int pageNumber)
{
    Problems problems;
    // The check comes before the writer is made, so an unlabelled page leaves the file untouched.
    if (!AllFramesLabelled(layout, problems)) return problems;
    CLearnExampleWriter writer;
    writer.SetUser(login);
    Written(writer.WriteExample(name, layout, LearningTask::Understanding(), pageNumber, pageCount), problems);
    return problems;
}

Problems WriteCorrectGlobalAnalysisExample(const QString& login, const QString& name, const CLayout& layout)
{
    Problems problems;
    // A page stored with the reject class returns no problems and writes nothing, which the caller
    // sees as success.
    if (layout.GetDocumentClass() == ClassLabelName::Reject().Stored()) return problems;
    CLearnExampleWriter writer;
    writer.SetUser(login);
    // The states gather in a temporary file; what an earlier page left there is not this page's.
    if (!Written(LearnerFiles::Remove(
                     Paths::TaskFilePath(LearningTask::CorrectGlobalAnalysis(), TaskFile::PageExamples, login)),
                 problems))
        return problems;
    CCorrectionOrderSearch search;
    search.SetName(login);
    // A search result of 0 writes the page's own layout as the only object; any other result keeps
    // the search's messages and writes each state, operations included.
    if (search.Search(layout) == 0) {
        Written(writer.WriteCorrectGlobalExample(name, layout), problems);
        return problems;
    }
    Take(search.TakeProblems(), problems);
    for (const CCorrectionState& state : search.GetStates()) {
        // At the first failed state the temporary file is removed again so this page's partial
        // states are not left for later; the removal's own result is ignored.
        if (!Written(writer.WriteCorrectGlobalObject(name, *state.layout, state.operations), problems)) {
            (void)LearnerFiles::Remove(
                Paths::TaskFilePath(LearningTask::CorrectGlobalAnalysis(), TaskFile::PageExamples, login));
            return problems;
        }
    }
    Written(writer.WriteCorrectGlobalExample(name, *search.GetTarget()), problems);
    return problems;
}

Problems WriteCorrectionTestExamples(const QString& login, const QString& name, const CLayout& layout)
{
    Problems problems;
    CNaxoInterface naxo;
    naxo.SetUser(login);
    naxo.SetMode(QStringLiteral("Testing"));
    // The operations are replayed on a copy, which starts from the stored regions.
    CLayout work;
    // The copy keeps `layout` const while the operations are applied to `work` one by one.
    work.CopyFrom(layout);
    // Numbers the objects: with two stored operations, objects 1 and 2 describe the layout before
    // each operation and 3 the corrected layout.
    int counter = 1;
    for (const QString& operation : layout.GetCorrections()) {
        if (!Written(naxo.WriteCorrectGlobalDescription(name, work, counter, operation), problems)) return problems;
        // The description is written before its operation is applied, so it shows the layout the
        // operation starts from; problems from applying are kept but do not end the loop.
        Take(work.ApplyCorrection(1, operation, work.GetRegionRows(), work.GetRegionCols()), problems);
        if (!Written(naxo.AppendCorrectGlobalTest(), problems)) return problems;
        ++counter;
    }
    // The last object has no operation to expect, so an empty operation text is passed.
    if (Written(naxo.WriteCorrectGlobalDescription(name, work, counter, QString()), problems))
        Written(naxo.AppendCorrectGlobalTest(), problems);
    return problems;
}

Problems WriteTestExample(const QString& login, const QString& name, CLayout& layout, bool classification,
                          int pageNumber, int pageCount)
{
    Problems problems;
    if (!classification && !AllFramesLabelled(layout, problems)) return problems;
    CNaxoInterface writer;
    writer.SetUser(login);
    writer.SetAppendFlag(1);
    writer.SetMode(QStringLiteral("Testing"));
    Written(writer.WriteTestDescription(name, layout,
                                        classification ? LearningTask::Classification()
                                                       : LearningTask::Understanding(),
                                        pageNumber, pageCount),
            problems);
    return problems;
}

}  // namespace PageExamples

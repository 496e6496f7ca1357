/*
 * Holds the three learning tasks as one constant table, in the order classification,
 * understanding, correct global analysis, and hands out references to its rows. Because every
 * accessor returns a row of that one static table, references stay valid for the whole program,
 * and equality compares the task names.
 */
#include "platform/LearningTask.h"

namespace {

using Concepts = LearningTask::Concepts;

// Indexed as TaskFile: Training, Test, TestReport, Rules, RuleExport, RecogObject,
// RecogReport, PageExamples.
constexpr std::array<LearningTask, 3> kTasks{{
    {"Classification",
     "Classification Problem",
     "ClassificationProblem",
     "Classif Rules not found into Data Base",
     false,
     true,
     "Classif",
     {"ClassifNaxoTrain.dat", "ClassifNaxoTest.dat", "ClassifNaxoTest.out", "classifNaxo.rul", "classifNaxoDB.rul",
      nullptr, nullptr, nullptr},
     Concepts::ClassValues,
     "CLASSIFRULES"},
    {"Understanding",
     "Understanding Problem",
     "UnderstandingProblem",
     "Under Rules not found into Data Base!",
     true,
     true,
     "Under",
     {"NaxoTrain.dat", "NaxoTest.dat", "NaxoTest.out", "Naxo.rul", "NaxoDB.rul", nullptr, nullptr, nullptr},
     Concepts::LabelsTrue,
     "UNDERRULES"},
    {"Correct Global Analysis",
     "CorrectGlobalAnalysis Problem",
     "Correct Global AnalysisProblem",
     "Correct Global Analysis Rules not found into Data Base",
     false,
     false,
     "Layout",
     {"CorrectGlobalTrain.dat", "CorrectGlobalTest.dat", "CorrectGlobalTest.out", "CorrectGlobalNaxo.rul",
      "correctglobalNaxoDB.rul", "CorrectGlobalTemp.dat", "CorrectGlobalTemp.out", "temp.dat"},
     Concepts::CorrectionOperations,
     "CORRECTGLOBALRULES"},
}};

}  // namespace

// The enum value indexes files directly. Classification and understanding hold nullptr for the
// last three entries, which comes back as an empty string.
QString LearningTask::FileName(TaskFile file) const
{
    const char* name = files[static_cast<std::size_t>(file)];
    return name ? QLatin1String(name) : QString();
}

const LearningTask& LearningTask::Classification()
{
    return kTasks[0];
}
const LearningTask& LearningTask::Understanding()
{
    return kTasks[1];
}
const LearningTask& LearningTask::CorrectGlobalAnalysis()
{
    return kTasks[2];
}

// Built once on the first call, in the table's order, from the addresses of the static rows.
const std::array<const LearningTask*, 3>& LearningTask::All()
{
    static const std::array<const LearningTask*, 3> all{&kTasks[0], &kTasks[1], &kTasks[2]};
    return all;
}

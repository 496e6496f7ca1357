#include "relational/CorrectionByRules.h"

#include "layout/Layout.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "relational/LearnerFiles.h"
#include "relational/NaxoInterface.h"
#include "relational/RecogniserAnswers.h"
#include "store/UtenteSet.h"

namespace CorrectionByRules {

namespace {

// One pass: the first operation of the answer that applies, applied; false when none did.
bool ApplyFirst(const QString& answer, CLayout& layout, Problems& problems)
{
    for (const QString& operation : RecogniserAnswers::Corrections(answer)) {
        if (!layout.CanApplyCorrection(operation)) continue;
        layout.AddCorrection(operation);
        for (Problem& problem : layout.ApplyCorrection(1, operation, layout.GetRegionRows(), layout.GetRegionCols()))
            problems.push_back(std::move(problem));
        return true;
    }
    return false;
}

}  // namespace

Problems Correct(const QString& login, const QString& objectName, CLayout& layout,
                 const RecogniserProcess::KeepWaiting& keepWaiting, int maxPasses)
{
    Problems problems;
    const QString ruleFile = Paths::CorrectGlobalRuleFile(login);
    QString rules;
    try {
        rules = CUtenteSet().GetCorrectGlobalRules(login);
    } catch (const VeltraError& error) {
        problems.push_back({error.text(), PromptIcon::Stop});
    }
    if (rules.isEmpty()) {
        problems.push_back(
            {QStringLiteral("Correct Global Analysis Rules not found into Data Base"), PromptIcon::Stop});
        // A rule file an earlier run left is never read again.
        (void)LearnerFiles::Remove(ruleFile);
        return problems;
    }
    rules.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (auto written = LearnerFiles::WriteFile(ruleFile, rules); !written) {
        problems.push_back({written.error(), PromptIcon::Stop});
        return problems;
    }

    CNaxoInterface naxo;
    naxo.SetUser(login);
    naxo.SetMode(QStringLiteral("Recog"));
    for (int pass = 1; pass <= maxPasses; ++pass) {
        if (auto run = naxo.RecognizeCorrectGlobal(objectName, layout, pass, keepWaiting); !run) {
            problems.push_back({run.error(), PromptIcon::Stop});
            break;
        }
        if (auto appended = naxo.AppendCorrectGlobalTest(); !appended) problems.push_back({appended.error()});
        QString answer;
        QString error;
        if (!RecogniserProcess::ReadAnswer(answer, error)) {
            problems.push_back({error, PromptIcon::Stop});
            break;
        }
        if (!ApplyFirst(answer, layout, problems)) break;
    }
    if (auto removed = LearnerFiles::Remove(ruleFile); !removed) problems.push_back({removed.error()});
    return problems;
}

}  // namespace CorrectionByRules

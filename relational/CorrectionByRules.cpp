/*
 * Runs the correct-global-analysis rules against a layout. Correct writes the user's rules to the
 * rule file, wraps CNaxoInterface in a per-pass answer callback and hands it to RunPasses.
 * RunPasses applies one operation per pass and stops when no operation applies, a pass fails, a
 * region state repeats or the pass limit is reached. CRecogniserCorrection wraps Correct for the
 * analysis chain and remembers, per login, whether rules were found, so the missing-rules message
 * survives only after an earlier run found rules.
 */
#include "relational/CorrectionByRules.h"

#include "layout/model/Layout.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "relational/LearnerFiles.h"
#include "relational/NaxoInterface.h"
#include "relational/RecogniserAnswers.h"
#include "store/UtenteSet.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace CorrectionByRules {

namespace {

// The layout's regions by name and enclosing name, in a fixed order: two layouts with the
// same state give the same list.
QStringList RegionState(const CLayout& layout)
{
    // The c/s prefix and the '<' keep apart a column and a section of the same name, and the same
    // region under different parents.
    QStringList state;
    for (const auto& column : layout.GetColumns())
        state.append(QStringLiteral("c") + column->GetName() + QLatin1Char('<') + column->GetParentName());
    for (const auto& section : layout.GetSections())
        state.append(QStringLiteral("s") + section->GetName() + QLatin1Char('<') + section->GetParentName());
    state.sort();
    return state;
}

// One pass: the first operation of the answer that applies, applied; false when none did.
bool ApplyFirst(const QString& answer, CLayout& layout, Problems& problems)
{
    for (const QString& operation : RecogniserAnswers::Corrections(answer)) {
        // Operations the layout refuses are skipped, so a later line of the same answer can still
        // be the one applied.
        if (!layout.CanApplyCorrection(operation)) continue;
        // The operation joins the layout's list before ApplyCorrection runs, so the list RunPasses
        // trims on a repeated state already holds it.
        layout.AddCorrection(operation);
        for (Problem& problem : layout.ApplyCorrection(1, operation, layout.GetRegionRows(), layout.GetRegionCols()))
            problems.push_back(std::move(problem));
        return true;
    }
    return false;
}

}  // namespace

QString NoRulesText()
{
    return LearningTask::CorrectGlobalAnalysis().MissingRules();
}

QString RepeatedStateText()
{
    return QStringLiteral("Correct Global Analysis stopped: the rules brought the layout back to a state it had "
                          "before.");
}

QString PassLimitText(int maxPasses)
{
    return QStringLiteral("Correct Global Analysis stopped after %1 passes.").arg(maxPasses);
}

Problems RunPasses(CLayout& layout, const PassAnswer& answer, int maxPasses)
{
    Problems problems;
    // Every state met, with the number of operations the layout had then.
    struct Seen {
        QStringList state;
        qsizetype operations;
    };
    // The starting state is recorded too, so rules that lead straight back to it undo every
    // operation of this run.
    std::vector<Seen> seen{{RegionState(layout), layout.GetCorrections().size()}};
    for (int pass = 1; pass <= maxPasses; ++pass) {
        QString text;
        // A failed pass has already added its message to problems; a pass that applies nothing
        // ends the run without any message.
        if (!answer(layout, pass, text, problems)) return problems;
        if (!ApplyFirst(text, layout, problems)) return problems;
        QStringList state = RegionState(layout);
        // Every earlier state is compared, at most maxPasses plus one of them.
        for (const Seen& earlier : seen) {
            if (earlier.state != state) continue;
            // The operations of the round trip would only be undone on every replay.
            layout.GetCorrections().resize(earlier.operations);
            problems.push_back({RepeatedStateText()});
            return problems;
        }
        seen.push_back({std::move(state), layout.GetCorrections().size()});
    }
    // Reached only when every one of the maxPasses passes applied an operation.
    problems.push_back({PassLimitText(maxPasses)});
    return problems;
}

QString StoredRules(const QString& login)
{
    return CUtenteSet().GetCorrectGlobalRules(login);
}

Problems Correct(const QString& login, const QString& objectName, CLayout& layout,
                 const RecogniserProcess::KeepWaiting& keepWaiting, int maxPasses, const RulesSource& rulesSource)
{
    Problems problems;
    const QString ruleFile = Paths::TaskFilePath(LearningTask::CorrectGlobalAnalysis(), TaskFile::Rules, login);
    QString rules;
    try {
        // A throwing source is reported and leaves rules empty, so the no-rules message is added
        // after it as well.
        rules = rulesSource ? rulesSource(login) : StoredRules(login);
    } catch (const VeltraError& error) {
        problems.push_back({error.text(), PromptIcon::Stop});
    }
    if (rules.isEmpty()) {
        problems.push_back({NoRulesText(), PromptIcon::Stop});
        // A rule file an earlier run left is never read again.
        (void)LearnerFiles::Remove(ruleFile);
        return problems;
    }
    // CR LF line ends are reduced to LF before the text is written.
    rules.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (auto written = LearnerFiles::WriteFile(ruleFile, rules); !written) {
        problems.push_back({written.error(), PromptIcon::Stop});
        return problems;
    }

    CNaxoInterface naxo;
    naxo.SetUser(login);
    naxo.SetMode(QStringLiteral("Recog"));
    // A failure of AppendCorrectGlobalTest is reported without the stop icon and does not end the
    // pass; a failed run or answer read does.
    const auto recognise = [&](const CLayout& current, int pass, QString& answer, Problems& passProblems) {
        if (auto run = naxo.RecognizeCorrectGlobal(objectName, current, pass, keepWaiting); !run) {
            passProblems.push_back({run.error(), PromptIcon::Stop});
            return false;
        }
        if (auto appended = naxo.AppendCorrectGlobalTest(); !appended) passProblems.push_back({appended.error()});
        if (Status read = naxo.ReadAnswer(answer); !read) {
            passProblems.push_back(read.problem());
            return false;
        }
        return true;
    };
    for (Problem& problem : RunPasses(layout, recognise, maxPasses)) problems.push_back(std::move(problem));
    // The rule file is removed after every run that wrote it, including one that ended on a failed
    // pass.
    if (auto removed = LearnerFiles::Remove(ruleFile); !removed) problems.push_back({removed.error()});
    return problems;
}

}  // namespace CorrectionByRules

CRecogniserCorrection::CRecogniserCorrection(std::function<QString()> login, RecogniserProcess::KeepWaiting keepWaiting,
                                             CorrectionByRules::RulesSource rules)
    : m_login(std::move(login)),
      m_keepWaiting(std::move(keepWaiting)),
      m_rules(std::move(rules))
{
}

// The fixed login is captured in a lambda, so both constructors share the per-run login lookup.
CRecogniserCorrection::CRecogniserCorrection(const QString& login, RecogniserProcess::KeepWaiting keepWaiting,
                                             CorrectionByRules::RulesSource rules)
    : CRecogniserCorrection([login] { return login; }, std::move(keepWaiting), std::move(rules))
{
}

Problems CRecogniserCorrection::Correct(CLayout& layout, const QString& objectName)
{
    // The login is read once per run; the same value chooses the rules and keys m_hadRules.
    const QString login = m_login();
    Problems problems =
        CorrectionByRules::Correct(login, objectName, layout, m_keepWaiting, CorrectionByRules::kMaxPasses, m_rules);
    // The missing-rules case is found by its text. With rules the login is remembered; without
    // them the message stays only if remove finds the login, which also forgets it, so the message
    // shows once after rules vanish and is erased on later runs.
    const auto noRules = std::find_if(problems.begin(), problems.end(), [](const Problem& problem) {
        return problem.text == CorrectionByRules::NoRulesText();
    });
    // A user who never learnt such rules is in a normal state, not a failure: only rules that
    // were there at an earlier run and are gone now are news.
    if (noRules == problems.end())
        m_hadRules.insert(login);
    else if (!m_hadRules.remove(login))
        problems.erase(noRules);
    return problems;
}

// Correction of a new layout's sections and columns by the user's correct-global-analysis
// rules, between the global and the local analysis: the rules go to the rule file, and pass
// after pass the recogniser is run on the layout's description and the first operation of
// its answer that applies is applied, until an answer brings none. The rule file is removed
// again. Never prompts: the messages are handed back, and whether to wait longer for a slow
// recogniser is asked of the caller's KeepWaiting.
//
// CRecogniserCorrection is this correction as the analysis chain runs it: Analyze Layout,
// the stage benchmark and the tests all hand the same object to the pipeline; the shell only
// supplies the question that keeps waiting.
#pragma once

#include "pipeline/PageAnalysis.h"
#include "platform/Problem.h"
#include "relational/RecogniserProcess.h"

#include <QSet>
#include <QString>
#include <functional>

class CLayout;

namespace CorrectionByRules {

// Rules that keep answering applicable operations would never end: a run stops when the
// layout comes back to a state it had before (a split and a group undoing each other), and
// in any case after this many passes.
inline constexpr int kMaxPasses = 200;

// The message for a user who has no correct-global-analysis rules stored.
QString NoRulesText();
// The message of a run the layout's repeated state stopped.
QString RepeatedStateText();
// The message of a run the pass limit stopped.
QString PassLimitText(int maxPasses);

// One pass of the recognition over the layout as it stands (pass counts from 1): the answer
// text, or false when the run failed, its message added to `problems`.
using PassAnswer = std::function<bool(const CLayout& layout, int pass, QString& answer, Problems& problems)>;

// The passes. Each reads the answer's lines by their grammar (RecogniserAnswers::Corrections;
// lines that do not follow it are skipped) and applies the first operation the layout accepts,
// with re-analysis, adding it to the layout's operations. The run ends when an answer brings
// no applicable operation or a pass fails; when an operation brings the layout back to a state
// it had before, the operations since that state are dropped again and the run ends with
// RepeatedStateText(); after maxPasses passes that applied something it ends with
// PassLimitText(maxPasses).
Problems RunPasses(CLayout& layout, const PassAnswer& answer, int maxPasses = kMaxPasses);

// Where a run's rules come from: the text of the user's correct-global-analysis rules, ""
// when there are none. May throw VeltraError, whose text is reported.
using RulesSource = std::function<QString(const QString& login)>;
// The rules stored for the user in the database.
QString StoredRules(const QString& login);

// Corrects the layout by the user's rules (those of `rules`, else the stored ones) through
// the recogniser (RunPasses). NoRulesText() (stop icon) for a user without rules; a recogniser
// run that fails is reported and ends the correction; the layout keeps the operations applied
// so far.
Problems Correct(const QString& login, const QString& objectName, CLayout& layout,
                 const RecogniserProcess::KeepWaiting& keepWaiting, int maxPasses = kMaxPasses,
                 const RulesSource& rules = {});

}  // namespace CorrectionByRules

// The analysis chain's correction by rules, one object for as long as its user works.
class CRecogniserCorrection : public PageAnalysis::ICorrectionByRules {
public:
    // The rules of the user `login` names at each run, read from `rules` (null: the stored
    // ones); `keepWaiting` is asked whenever the recogniser has not ended within a wait.
    CRecogniserCorrection(std::function<QString()> login, RecogniserProcess::KeepWaiting keepWaiting,
                          CorrectionByRules::RulesSource rules = {});
    CRecogniserCorrection(const QString& login, RecogniserProcess::KeepWaiting keepWaiting,
                          CorrectionByRules::RulesSource rules = {});
    // The messages of the recogniser's runs; the layout keeps the operations applied. The
    // analysis corrects by rules without being asked to, so a user without such rules is
    // told "Correct Global Analysis Rules not found into Data Base" only when an earlier run
    // of this object found rules.
    Problems Correct(CLayout& layout, const QString& objectName) override;

private:
    std::function<QString()> m_login;
    RecogniserProcess::KeepWaiting m_keepWaiting;
    CorrectionByRules::RulesSource m_rules;
    QSet<QString> m_hadRules;
};

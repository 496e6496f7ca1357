// Correction of a new layout's sections and columns by the user's correct-global-analysis
// rules, between the global and the local analysis: the rules go to the rule file, and pass
// after pass the recogniser is run on the layout's description and the first operation of
// its answer that applies is applied, until an answer brings none. The rule file is removed
// again. Never prompts: the messages are handed back.
#pragma once

#include "platform/Problem.h"
#include "relational/RecogniserProcess.h"

#include <QString>

class CLayout;

namespace CorrectionByRules {

// Rules that keep answering applicable operations (a split and a group undoing each other)
// would never end; a run stops after this many passes.
inline constexpr int kMaxPasses = 200;

// Corrects the layout by the user's rules. "Correct Global Analysis Rules not found into Data
// Base" (stop icon) for a user without rules; a recogniser run that fails is reported and
// ends the correction; the layout keeps the operations applied so far.
Problems Correct(const QString& login, const QString& objectName, CLayout& layout,
                 const RecogniserProcess::KeepWaiting& keepWaiting, int maxPasses = kMaxPasses);

}  // namespace CorrectionByRules

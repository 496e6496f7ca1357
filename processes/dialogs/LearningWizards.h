// The two wizards of the Learning menu, each a chain of modal pages shown one at a time:
// the page that ends decides, with its direction, which page comes next
// (LearningTasks::NextLearningPage, NextRecognitionPage). Each page is made for its showing
// with the choices made before, which the wizard keeps while the user goes back and forth.
#pragma once

#include "processes/dialogs/WizardContext.h"

#include <QString>
#include <functional>

// The user page: true with the chosen login for "Next >", false for Cancel. `user` comes in
// as chosen before.
using UserPage = std::function<bool(QString& user)>;

// The user page over the wizard's parent, listing the ordinary users and the logged-in login.
UserPage DefaultUserPage(const WizardContext& context);

// Start Learning Process: collects a learner run, rewrites the head of its training file and
// starts it. True when a run was started and listed; every failure has been shown.
bool RunLearningWizard(const WizardContext& context, const UserPage& userPage);

// Start Recognition Process: collects a recognition task; its summary page runs the
// recogniser as often as the user starts it. Ends when the user cancels a page.
void RunRecognitionWizard(const WizardContext& context, const UserPage& userPage);

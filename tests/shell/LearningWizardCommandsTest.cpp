// The Learning menu's two wizards start from the program with the user page, for an
// administrator only.
#include "shell/CommandIds.h"
#include "tests/shell/ShellFixture.h"
#include "tests/store/ModalScript.h"

#include <QAction>

namespace {

using LearningWizardCommandsTest = ShellFixture;

TEST_F(LearningWizardCommandsTest, BothWizardsOpenOnTheUserPageForAnAdministrator)
{
    ASSERT_TRUE(Start("root", "s3cret"));
    for (const int command : {Cmd::StartLearningProcess, Cmd::StartRecognitionProcess}) {
        ASSERT_TRUE(Enabled(command));
        ModalScript script;
        // Rejecting the first dialog ends that wizard at once, so the loop can go on to the next
        // command.
        script.Then([](QDialog& d) { d.reject(); });
        Commands().Action(command)->trigger();
        // The same single entry for both commands shows that each wizard opens the same first
        // dialog.
        EXPECT_EQ(script.seen(), QStringList{"175"}) << command;
        EXPECT_EQ(script.unexpected(), 0);
    }
}

TEST_F(LearningWizardCommandsTest, AnOrdinaryUserGetsNoWizard)
{
    ASSERT_TRUE(Start("user1", "pw1"));
    EXPECT_FALSE(Enabled(Cmd::StartLearningProcess));
    ModalScript script;
    // The handlers are called directly, past the disabled action, so the test shows they refuse an
    // ordinary user on their own.
    m_app->OnStartLearningProcess();
    m_app->OnStartRecognitionProcess();
    EXPECT_TRUE(script.seen().isEmpty());
}

}  // namespace

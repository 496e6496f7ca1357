// The analysis chain's correction by rules, as the document hands it to the pipeline.
#include "shell/CorrectionByRules.h"
#include "pipeline/PageAnalysis.h"
#include "platform/PromptService.h"
#include "store/UtenteSet.h"
#include "tests/relational/DescriptionFixtures.h"

using namespace DescriptionFixtures;

using RecogniserCorrection = DescriptionTest;

TEST_F(RecogniserCorrection, TheChainsCorrectionRunsTheUsersRulesThroughTheRecogniser)
{
    // Records every prompt shown, so the expected messages can be checked.
    ScopedScriptedPrompt prompt;
    // The recogniser must sit at the path Paths gives before any correction runs.
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELTRA_RECOG_EXECUTABLE), Paths::RecogExecutable()));
    CUtenteSet().AddUser(kUser, QStringLiteral("pw"), QStringLiteral("U"), QStringLiteral(":\\Veltra\\Users"));
    CRecogniserCorrection correction(kUser);
    // The correction is driven only through the pipeline's interface, as the analysis chain calls
    // it.
    PageAnalysis::ICorrectionByRules& rules = correction;

    // A user without rules is told once, not at every page.
    const auto layout = ColumnOfTwoSections();
    // Without stored rules, the first call reports a Stop problem.
    EXPECT_EQ(rules.Correct(*layout, QStringLiteral("page1")),
              (Problems{{"Correct Global Analysis Rules not found into Data Base", PromptIcon::Stop}}));
    // A second call on the same page reports nothing.
    EXPECT_EQ(rules.Correct(*layout, QStringLiteral("page1")), Problems{});
    EXPECT_TRUE(layout->GetCorrections().isEmpty());

    CUtenteSet().SetCorrectGlobalRules(kUser, QStringLiteral("rule(1,[group(X,Y)=.true],[s_on_top_s(X,Y)=.true,"
                                                             "part_of(Z,X)=.true,part_of(Z,Y)=.true]).\r\n"));
    EXPECT_EQ(rules.Correct(*layout, QStringLiteral("page1")), Problems{});
    // Through the recogniser, the stored rule yields one group correction joining the two
    // sections, named by their rectangles.
    EXPECT_EQ(layout->GetCorrections(), QStringList{"group(s_0_0_600_100,s_0_120_600_800) =. true"});
    EXPECT_TRUE(prompt.texts().isEmpty());
}

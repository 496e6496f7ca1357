// The analysis chain's correction by rules, the one object Analyze Layout, the stage
// benchmark and the tests hand to the pipeline.
#include "platform/Errors.h"
#include "relational/CorrectionByRules.h"
#include "store/UtenteSet.h"
#include "tests/relational/DescriptionFixtures.h"

using namespace DescriptionFixtures;

namespace {

const QString kGroupStacked = QStringLiteral("rule(1,[group(X,Y)=.true],[s_on_top_s(X,Y)=.true,"
                                             "part_of(Z,X)=.true,part_of(Z,Y)=.true]).\r\n");

class RecogniserCorrection : public DescriptionTest {
protected:
    void SetUp() override
    {
        DescriptionTest::SetUp();
        ASSERT_TRUE(QFile::copy(QStringLiteral(VELTRA_RECOG_EXECUTABLE), Paths::RecogExecutable()));
    }
    // Counts the questions a slow recogniser would bring; these runs end within a wait.
    RecogniserProcess::KeepWaiting CountedWait()
    {
        return [this] {
            ++m_waits;
            return false;
        };
    }
    int m_waits = 0;
};

}  // namespace

TEST_F(RecogniserCorrection, TheChainsCorrectionRunsTheUsersStoredRulesThroughTheRecogniser)
{
    CUtenteSet().AddUser(kUser, QStringLiteral("pw"), QStringLiteral("U"), QStringLiteral(":\\Veltra\\Users"));
    CRecogniserCorrection correction(kUser, CountedWait());
    PageAnalysis::ICorrectionByRules& rules = correction;

    // A user who never had rules is in a normal state: nothing to tell.
    const auto layout = ColumnOfTwoSections();
    EXPECT_EQ(rules.Correct(*layout, QStringLiteral("page1")), Problems{});
    EXPECT_EQ(rules.Correct(*layout, QStringLiteral("page1")), Problems{});
    EXPECT_TRUE(layout->GetCorrections().isEmpty());

    CUtenteSet().SetCorrectGlobalRules(kUser, kGroupStacked);
    EXPECT_EQ(rules.Correct(*layout, QStringLiteral("page1")), Problems{});
    EXPECT_EQ(layout->GetCorrections(), QStringList{"group(s_0_0_600_100,s_0_120_600_800) =. true"});
    EXPECT_EQ(m_waits, 0);
    EXPECT_FALSE(QFile::exists(Paths::TaskFilePath(LearningTask::CorrectGlobalAnalysis(), TaskFile::Rules, kUser)));

    // Rules that were there and are gone are news, told once.
    CUtenteSet().SetCorrectGlobalRules(kUser, QString());
    const auto next = ColumnOfTwoSections();
    EXPECT_EQ(rules.Correct(*next, QStringLiteral("page1")),
              (Problems{{"Correct Global Analysis Rules not found into Data Base", PromptIcon::Stop}}));
    EXPECT_EQ(rules.Correct(*next, QStringLiteral("page1")), Problems{});
}

TEST_F(RecogniserCorrection, RulesGivenByTheCallerNeedNoStoredUser)
{
    // No user row and no database read: the rules come from the caller, as the stage
    // benchmark's --rules gives them.
    int reads = 0;
    QString given;
    CRecogniserCorrection correction(kUser, CountedWait(), [&](const QString& login) {
        ++reads;
        EXPECT_EQ(login, kUser);
        return given;
    });

    const auto untouched = ColumnOfTwoSections();
    EXPECT_EQ(correction.Correct(*untouched, QStringLiteral("page1")), Problems{});
    EXPECT_TRUE(untouched->GetCorrections().isEmpty());

    given = kGroupStacked;
    const auto layout = ColumnOfTwoSections();
    EXPECT_EQ(correction.Correct(*layout, QStringLiteral("page1")), Problems{});
    EXPECT_EQ(layout->GetCorrections(), QStringList{"group(s_0_0_600_100,s_0_120_600_800) =. true"});
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(m_waits, 0);
}

TEST_F(RecogniserCorrection, ARulesSourceThatFailsIsReportedAndNothingIsApplied)
{
    CRecogniserCorrection correction(kUser, CountedWait(), [](const QString&) -> QString {
        throw VeltraError(QStringLiteral("the rules could not be read"));
    });
    const auto layout = ColumnOfTwoSections();
    // The failure is told; that there are no rules then is no news.
    EXPECT_EQ(correction.Correct(*layout, QStringLiteral("page1")),
              (Problems{{"the rules could not be read", PromptIcon::Stop}}));
    EXPECT_TRUE(layout->GetCorrections().isEmpty());
}

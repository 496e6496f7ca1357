// The correction by rules pass by pass, with a scripted recogniser: which answer a pass
// applies, and the two ways a run that would not end is stopped.
#include "DescriptionFixtures.h"
#include "relational/CorrectionByRules.h"

using namespace DescriptionFixtures;

namespace {

const QString kGroup = QStringLiteral("group(s_0_0_600_100,s_0_120_600_800) =. true");

// Answers pass after pass from a script, recording how each pass found the layout.
struct ScriptedRecogniser {
    std::function<QString(const CLayout&, int pass)> script;
    std::vector<size_t> sections;  // the layout's section count at each pass

    CorrectionByRules::PassAnswer Answer()
    {
        return [this](const CLayout& layout, int pass, QString& answer, Problems&) {
            sections.push_back(layout.GetSections().size());
            answer = script(layout, pass);
            return true;
        };
    }
};

}  // namespace

TEST(CorrectionPasses, EachPassAppliesTheFirstAnswerThatApplies)
{
    const auto layout = ColumnOfTwoSections();
    ScriptedRecogniser recogniser;
    recogniser.script = [](const CLayout&, int pass) -> QString {
        if (pass > 1) return "\r\n";
        return "split(s_9_9_99_99)=.vertical\r\n"               // names no area of the page
               "group(s_0_0_600_100,s_0_120_600_800)=.tru\r\n"  // cut short
               "group(s_0_0_600_100,s_0_120_600_800)=.true\r\n"
               "split(c_0_0_600_800)=.horizontal\r\n";  // applies too, but a pass applies one
    };
    EXPECT_EQ(CorrectionByRules::RunPasses(*layout, recogniser.Answer()), Problems{});
    EXPECT_EQ(layout->GetCorrections(), QStringList{kGroup});
    EXPECT_EQ(recogniser.sections, (std::vector<size_t>{2, 1})) << "the second pass sees the grouped page";

    // An answer whose first line is empty ends the run at once.
    const auto untouched = ColumnOfTwoSections();
    ScriptedRecogniser silent;
    silent.script = [](const CLayout&, int) {
        return QStringLiteral("\r\ngroup(s_0_0_600_100,s_0_120_600_800)=.true");
    };
    EXPECT_EQ(CorrectionByRules::RunPasses(*untouched, silent.Answer()), Problems{});
    EXPECT_TRUE(untouched->GetCorrections().isEmpty());
    EXPECT_EQ(silent.sections.size(), 1u);

    // A failed pass ends the run with its message; the layout keeps what was applied.
    const auto failing = ColumnOfTwoSections();
    const auto answer = [](const CLayout&, int pass, QString& text, Problems& problems) {
        if (pass == 1) {
            text = "group(s_0_0_600_100,s_0_120_600_800)=.true\n";
            return true;
        }
        problems.push_back({"run failed", PromptIcon::Stop});
        return false;
    };
    EXPECT_EQ(CorrectionByRules::RunPasses(*failing, answer), (Problems{{"run failed", PromptIcon::Stop}}));
    EXPECT_EQ(failing->GetCorrections(), QStringList{kGroup});
}

TEST(CorrectionPasses, ALayoutBackInAStateItHadBeforeEndsTheRun)
{
    // Rules that group two sections and split one section: the page goes round in a circle.
    const auto layout = ColumnOfTwoSections();
    ScriptedRecogniser recogniser;
    recogniser.script = [](const CLayout& page, int) -> QString {
        const auto& sections = page.GetSections();
        if (sections.size() == 1) return QStringLiteral("split(s%1)=.horizontal\n").arg(sections[0]->GetName());
        return QStringLiteral("group(s%1,s%2)=.true\n").arg(sections[0]->GetName(), sections[1]->GetName());
    };
    const Problems problems = CorrectionByRules::RunPasses(*layout, recogniser.Answer());
    EXPECT_EQ(problems, Problems{{CorrectionByRules::RepeatedStateText()}});
    EXPECT_LE(recogniser.sections.size(), 3u);
    // The round trip's operations are dropped: the page keeps the one grouping that led to it.
    EXPECT_EQ(layout->GetCorrections(), QStringList{kGroup});
    ASSERT_EQ(layout->GetSections().size(), 1u);
    EXPECT_EQ(layout->GetSections()[0]->GetName(), "_0_0_600_800");
}

TEST(CorrectionPasses, RulesThatKeepFindingWorkStopAtThePassLimit)
{
    // Every pass cuts the page further, so no state comes back.
    const auto layout = ColumnOfTwoSections();
    ScriptedRecogniser recogniser;
    recogniser.script = [](const CLayout& page, int) -> QString {
        QString answer;
        for (const auto& column : page.GetColumns())
            answer += QStringLiteral("split(c%1)=.horizontal\n").arg(column->GetName());
        for (const auto& section : page.GetSections())
            answer += QStringLiteral("split(s%1)=.horizontal\n").arg(section->GetName());
        return answer;
    };
    const Problems problems = CorrectionByRules::RunPasses(*layout, recogniser.Answer(), 2);
    EXPECT_EQ(problems, Problems{{CorrectionByRules::PassLimitText(2)}});
    EXPECT_EQ(problems[0].text, "Correct Global Analysis stopped after 2 passes.");
    EXPECT_EQ(recogniser.sections.size(), 2u);
    EXPECT_EQ(layout->GetCorrections().size(), 2);
}

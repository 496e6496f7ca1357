// Recognition of pages through the real recogniser, from the description to the applied
// answer, and runs whose recogniser fails.
#include "relational/CorrectionByRules.h"
#include "relational/NaxoInterface.h"
#include "relational/RecogniserAnswers.h"
#include "tests/relational/DescriptionFixtures.h"

#include "store/UtenteSet.h"

#include <QElapsedTimer>

using namespace DescriptionFixtures;

namespace {

// Writes the bytes to the path, replacing any file there. A failed open records a fatal failure
// but returns only from this helper, so the calling test goes on.
void WriteText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(text);
}

// Before each test this fixture copies the built recogniser to the path the interface runs, then
// sets the user and the "Recog" mode that every run here uses.
class RecognitionRun : public DescriptionTest {
protected:
    void SetUp() override
    {
        DescriptionTest::SetUp();
        // If the base fixture failed, nothing is copied.
        if (HasFatalFailure()) return;
        // QFile::copy does not overwrite, so this also checks that nothing was left at the
        // program's path.
        ASSERT_TRUE(QFile::copy(QStringLiteral(VELTRA_RECOG_EXECUTABLE), Paths::RecogExecutable()));
        m_naxo.SetUser(kUser);
        m_naxo.SetMode(QStringLiteral("Recog"));
    }

    // A stand-in recogniser: a script with the given body.
    static void InstallFake(const QByteArray& body)
    {
        // The copied real program is removed first, so the script takes its place.
        QFile::remove(Paths::RecogExecutable());
        WriteText(Paths::RecogExecutable(), "#!/bin/sh\n" + body + "\n");
        // Owner execute permission is needed for the shell to run the script as the program.
        QFile::setPermissions(Paths::RecogExecutable(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    RecognitionResult Recognize(CLayout& layout, const LearningTask& task)
    {
        // Every run is page 1 of 1, named "page1", with a callback that returns false.
        return m_naxo.Recognize(QStringLiteral("page1"), layout, task, 1, 1, [] { return false; });
    }

    static QStringList Labels(const CLayout& layout)
    {
        // Each frame2 block gives one entry, in level order, its labels joined by '+', so
        // "Sender+Date" is one block with two labels.
        QStringList labels;
        const CLevelLay* level = layout.GetLevel(kLevelFrame2);
        for (int i = 0; i < level->GetCount(); ++i) labels.append(level->GetAt(i)->GetLabelList().join('+'));
        return labels;
    }

    CNaxoInterface m_naxo;
};

}  // namespace

TEST_F(RecognitionRun, ClassifiesAPageAndMapsTheAnswerToTheStoredClass)
{
    const auto layout = FourBlockPage(QStringLiteral("memo"));
    // The rule's answer is the lower-case "invoice"; the result and the layout carry the stored
    // spelling "Invoice".
    WriteText(Paths::TaskFilePath(LearningTask::Classification(), TaskFile::Rules, kUser),
              "rule(1,[class(X)=.invoice],[part_of(X,Y)=.true,type_of(Y)=.image,width(Y)=.[50..150]]).\r\n");
    RecognitionResult result = Recognize(*layout, LearningTask::Classification());
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(ClassLabelName::StoredOf(result.classes), QStringList{"Invoice"});
    EXPECT_EQ(layout->GetDocumentClass(), "Invoice");

    // No rule holds: the page is rejected.
    WriteText(Paths::TaskFilePath(LearningTask::Classification(), TaskFile::Rules, kUser),
              "rule(1,[class(X)=.letter],[width(X)=.[1..5]]).\r\n");
    result = Recognize(*layout, LearningTask::Classification());
    EXPECT_EQ(result.error, "");
    EXPECT_TRUE(result.classes.isEmpty());
    // A run with no answer sets the class to "reject" rather than leaving "memo".
    EXPECT_EQ(layout->GetDocumentClass(), "reject");

    // Several classes (a class the user does not have is no answer): the caller chooses.
    InstallFake("printf 'class(1)=.letter\\r\\nclass(1)=.nosuch\\r\\nclass(1)=.memo\\r\\n' > RecogOutput.dat");
    // "nosuch" is dropped and two classes stay. Since several answers set no class, the layout
    // keeps the "reject" of the run before.
    result = Recognize(*layout, LearningTask::Classification());
    EXPECT_EQ(ClassLabelName::StoredOf(result.classes), (QStringList{"Letter", "memo"}));
    EXPECT_EQ(layout->GetDocumentClass(), "reject");
}

TEST_F(RecognitionRun, UnderstandingLabelsTheFrame2BlocksTheAnswerNames)
{
    const auto layout = FourBlockPage(QStringLiteral("Letter"));
    // Understanding rules live in the folder of the page's class chain. Rule 2 holds for a block
    // with another block on top of it, and rule 3 for an image on the first page.
    WriteText(Paths::TaskFilePath(LearningTask::Understanding(), TaskFile::Rules, kUser, Chain("Letter")),
              "rule(1,[sender(X)=.true],[type_of(X)=.image]).\r\n"
              "rule(2,[date(X)=.true],[on_top(Y,X)=.true]).\r\n"
              "rule(3,[date(X)=.true],[at_page(X)=.first,type_of(X)=.image]).\r\n");
    const RecognitionResult result = Recognize(*layout, LearningTask::Understanding());
    EXPECT_EQ(result.error, "");
    // Block 1 lies below block 0; block 2 is the image (page 1 of 1 is the first page).
    EXPECT_EQ(Labels(*layout), (QStringList{"undefined", "Date", "Sender+Date", "undefined"}));

    // A run that gives no answer keeps the labels the blocks had.
    InstallFake("exit 1");
    const RecognitionResult failed = Recognize(*layout, LearningTask::Understanding());
    // The system's text, then why the recogniser gave no answer.
    EXPECT_EQ(failed.error, m_naxo.Exchange().OutputFile() + " not found!\n" + Paths::RecogExecutable() +
                                " ended with exit status 1.");
    // The labels equal those the first run gave, so the failed run changed none.
    EXPECT_EQ(Labels(*layout), (QStringList{"undefined", "Date", "Sender+Date", "undefined"}));
}

TEST_F(RecognitionRun, NothingRunsWithoutTheRuleFileTheFolderOrTheProgram)
{
    const auto layout = FourBlockPage(QStringLiteral("Letter"));
    const QString rules = Paths::TaskFilePath(LearningTask::Classification(), TaskFile::Rules, kUser);
    // With no rule file the run stops before anything is written, and the error names the rule
    // file's path.
    EXPECT_EQ(Recognize(*layout, LearningTask::Classification()).error, rules + " not found!");
    EXPECT_EQ(m_naxo.Exchange().Folder(), "");  // nothing written for the recogniser

    WriteText(rules, "rule(1,[class(X)=.letter],[]).\r\n");
    // Each step takes away one more thing the run needs; the error names what is missing.
    ASSERT_TRUE(QFile::remove(Paths::RecogExecutable()));
    EXPECT_EQ(Recognize(*layout, LearningTask::Classification()).error, Paths::RecogExecutable() + " not found!");
    // The failed run left the class "Letter" that the page was built with.
    EXPECT_EQ(layout->GetDocumentClass(), "Letter");

    ASSERT_TRUE(QDir(Paths::RecogDir()).removeRecursively());
    // The folder's absence is the error reported.
    EXPECT_EQ(Recognize(*layout, LearningTask::Classification()).error, Paths::RecogDir() + " not found!");
}

TEST_F(RecognitionRun, ACancelledWaitStopsAHangingRecogniser)
{
    const auto layout = FourBlockPage(QStringLiteral("Letter"));
    WriteText(Paths::TaskFilePath(LearningTask::Classification(), TaskFile::Rules, kUser),
              "rule(1,[class(X)=.letter],[]).\r\n");
    // This fake would keep the run waiting for 30 seconds.
    InstallFake("sleep 30");
    // The default wait is long; the caller that cancels is asked once it has passed, so this
    // test takes one wait.
    int asked = 0;
    QElapsedTimer clock;
    clock.start();
    const RecognitionResult result =
        m_naxo.Recognize(QStringLiteral("page1"), *layout, LearningTask::Classification(), 1, 1, [&] {
            ++asked;
            return false;
        });
    EXPECT_EQ(asked, 1);
    // Under 29 s shows the sleeping script was not waited out.
    EXPECT_LT(clock.elapsed(), 29000);
    // The error has no exit status line, since the stopped script never ended on its own.
    EXPECT_EQ(result.error, m_naxo.Exchange().OutputFile() + " not found!");
    EXPECT_EQ(layout->GetDocumentClass(), "Letter");
}

TEST_F(RecognitionRun, CorrectGlobalPassesGatherTheirTestSetAnewForEachRun)
{
    const auto layout = ColumnOfTwoSections();
    // A rule learnt on the training vocabulary.
    WriteText(Paths::TaskFilePath(LearningTask::CorrectGlobalAnalysis(), TaskFile::Rules, kUser),
              "rule(1,[group(X,Y)=.true],[s_on_top_s(X,Y)=.true,height_s(X)=.[0..150],"
              "part_of(Z,X)=.true,part_of(Z,Y)=.true]).\r\n");
    // One pass runs correction over the page with the given counter, reads the answer, expects the
    // single grouping correction, and appends the page to the test set.
    const auto pass = [&](int counter) {
        const WriteResult run =
            m_naxo.RecognizeCorrectGlobal(QStringLiteral("page1"), *layout, counter, [] { return false; });
        EXPECT_TRUE(run.ok()) << run.error().toStdString();
        QString answer;
        const Status read = m_naxo.ReadAnswer(answer);
        EXPECT_TRUE(read.ok()) << read.text().toStdString();
        EXPECT_EQ(RecogniserAnswers::Corrections(answer), QStringList{"group(s_0_0_600_100,s_0_120_600_800) =. true"});
        EXPECT_TRUE(m_naxo.AppendCorrectGlobalTest().ok());
    };
    const auto objects = [] {
        // Counts the page's objects in the correction test file.
        return ReadBytes(Paths::TaskFilePath(LearningTask::CorrectGlobalAnalysis(), TaskFile::Test, kUser))
            .count("object('page1',[");
    };
    pass(1);
    pass(2);
    const QByteArray test =
        ReadBytes(Paths::TaskFilePath(LearningTask::CorrectGlobalAnalysis(), TaskFile::Test, kUser));
    EXPECT_TRUE(test.startsWith("concept_list([group(_,_)=.true,split(_)=.vertical,split(_)=.horizontal]).\r\n\r\n"
                                "object('page1',[\r\ngroup(s_0_0_600_100,s_0_120_600_800)=.null,"))
        << test.toStdString();
    // Counters 1 and 2 add to one test file: two objects under a single concept_list header, and a
    // report with two "answers: 1" entries.
    EXPECT_EQ(objects(), 2);
    EXPECT_EQ(test.count("concept_list"), 1);
    EXPECT_EQ(ReadBytes(Paths::TaskFilePath(LearningTask::CorrectGlobalAnalysis(), TaskFile::TestReport, kUser))
                  .count("answers: 1"),
              2);

    // Counter 1 starts the test set and its report again, so each holds one page.
    pass(1);  // a new run
    EXPECT_EQ(objects(), 1);
    EXPECT_EQ(ReadBytes(Paths::TaskFilePath(LearningTask::CorrectGlobalAnalysis(), TaskFile::TestReport, kUser))
                  .count("answers: 1"),
              1);

    // A rule file that does not parse: the recogniser answers nothing.
    WriteText(Paths::TaskFilePath(LearningTask::CorrectGlobalAnalysis(), TaskFile::Rules, kUser),
              "rule(1,[group(X,Y)=.true],[broken\r\n");
    const WriteResult broken = m_naxo.RecognizeCorrectGlobal(QStringLiteral("page1"), *layout, 2, [] { return false; });
    // After the two system lines the error goes on with "recog: " and the recogniser's own
    // message.
    EXPECT_TRUE(broken.error().startsWith(m_naxo.Exchange().OutputFile() + " not found!\n" + Paths::RecogExecutable() +
                                          " ended with exit status 1.\nrecog: "))
        << broken.error().toStdString();
}

TEST_F(RecognitionRun, CorrectionByRulesAppliesTheFirstApplicableAnswerPassByPass)
{
    // Correction reads the user's rules from the store, so the user must exist there.
    CUtenteSet().AddUser(kUser, QStringLiteral("pw"), QStringLiteral("U"), QStringLiteral(":\\Veltra\\Users"));
    const auto layout = ColumnOfTwoSections();
    const auto correct = [&](int maxPasses = CorrectionByRules::kMaxPasses) {
        return CorrectionByRules::Correct(
            kUser, QStringLiteral("page1"), *layout, [] { return false; }, maxPasses);
    };
    // With no rules stored the correction stops at once with a Stop prompt.
    EXPECT_EQ(correct(), (Problems{{"Correct Global Analysis Rules not found into Data Base", PromptIcon::Stop}}));

    // Pass 1 groups the two sections of the column; pass 2 finds one section, which no rule
    // groups, and the correction ends. The rule file is gone afterwards.
    CUtenteSet().SetCorrectGlobalRules(kUser, QStringLiteral("rule(1,[group(X,Y)=.true],[s_on_top_s(X,Y)=.true,"
                                                             "part_of(Z,X)=.true,part_of(Z,Y)=.true]).\r\n"));
    EXPECT_EQ(correct(), Problems{});
    EXPECT_EQ(layout->GetCorrections(), QStringList{"group(s_0_0_600_100,s_0_120_600_800) =. true"});
    EXPECT_EQ(layout->GetSections().size(), 1u);
    EXPECT_FALSE(QFile::exists(Paths::TaskFilePath(LearningTask::CorrectGlobalAnalysis(), TaskFile::Rules, kUser)));
    // Each of the two passes appended one object to the test set.
    EXPECT_EQ(ReadBytes(Paths::TaskFilePath(LearningTask::CorrectGlobalAnalysis(), TaskFile::Test, kUser))
                  .count("object('page1',["),
              2);

    // Rules that always find something to do stop at the pass limit, and say so.
    const auto looping = ColumnOfTwoSections();
    // Each rule always applies to a column, so every pass finds a split to make.
    CUtenteSet().SetCorrectGlobalRules(kUser, QStringLiteral("rule(1,[split(X)=.horizontal],[type(X)=.column]).\n"
                                                             "rule(2,[split(X)=.vertical],[type(X)=.column]).\n"));
    const Problems problems = CorrectionByRules::Correct(
        kUser, QStringLiteral("page1"), *looping, [] { return false; }, 3);
    EXPECT_EQ(problems, Problems{{CorrectionByRules::PassLimitText(3)}});
    EXPECT_EQ(looping->GetCorrections().size(), 3);
    EXPECT_FALSE(QFile::exists(Paths::TaskFilePath(LearningTask::CorrectGlobalAnalysis(), TaskFile::Rules, kUser)));

    // A recogniser that fails ends the correction with its message.
    InstallFake("exit 1");
    const auto untouched = ColumnOfTwoSections();
    // A fresh page, so any correction made would show in its list.
    const Problems failed = CorrectionByRules::Correct(kUser, QStringLiteral("page1"), *untouched, [] { return false; });
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].icon, PromptIcon::Stop);
    // The output file lies in a run folder under the recogniser's folder; the pattern allows any
    // folder name after the prefix.
    const QRegularExpression message("^" + QRegularExpression::escape(Paths::RecogDir()) + "/anna-[^/]+/RecogOutput.dat not found!\n" +
                                     QRegularExpression::escape(Paths::RecogExecutable()) + " ended with exit status 1.$");
    EXPECT_TRUE(failed[0].text.contains(message)) << failed[0].text.toStdString();
    EXPECT_TRUE(untouched->GetCorrections().isEmpty());
}

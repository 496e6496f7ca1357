// The learner examples of one stored page: the training examples of the three tasks and
// the correct-global test objects, written from a page as the store gives it.
#include "relational/PageExamples.h"
#include "DescriptionFixtures.h"
#include "platform/Paths.h"

#include <QFileInfo>

using namespace DescriptionFixtures;

namespace {

const QString kGroup = QStringLiteral("group(s_0_0_600_100,s_0_120_600_800) =. true");

using PageExamplesTest = DescriptionTest;

QString Text(const QString& path)
{
    return QString::fromUtf8(ReadBytes(path));
}

// The object of the file that begins with `opening`, up to the next object.
QString ObjectOf(const QString& text, const QString& opening)
{
    const qsizetype from = text.indexOf(opening);
    if (from < 0) return QString();
    const qsizetype next = text.indexOf(QStringLiteral("object('"), from + 1);
    return text.mid(from, next < 0 ? -1 : next - from);
}

// The targets of an object: its text up to the end of its first list.
QString Targets(const QString& object)
{
    return object.left(object.indexOf(QStringLiteral("],\r\n[")));
}

}  // namespace

TEST_F(PageExamplesTest, CorrectGlobalTrainingExamplesReplayTheStoredOperations)
{
    // A page stored with its regions and one grouping: the state before the group expects
    // it, the grouped page expects nothing.
    const auto page = ColumnOfTwoSections();
    page->AddCorrection(kGroup);
    EXPECT_EQ(PageExamples::WriteCorrectGlobalAnalysisExample(kUser, "Page1", *page), Problems{});
    const QString text = Text(Paths::TaskFilePath(LearningTask::CorrectGlobalAnalysis(), TaskFile::Training, kUser));
    EXPECT_EQ(text.count("object('"), 2) << text.toStdString();
    const QString before = ObjectOf(text, "object('1page1',[");
    EXPECT_TRUE(before.contains("group(s_0_0_600_100,s_0_120_600_800)=.true")) << text.toStdString();
    const QString after = ObjectOf(text, "object('page1',[");
    EXPECT_TRUE(after.contains("width_s(s_0_0_600_800)=.600")) << text.toStdString();
    EXPECT_FALSE(Targets(after).contains("=.true")) << "the corrected page expects no operation";
    EXPECT_EQ(page->GetSections().size(), 2u) << "the page is only read";
    EXPECT_FALSE(
        QFileInfo::exists(Paths::TaskFilePath(LearningTask::CorrectGlobalAnalysis(), TaskFile::PageExamples, kUser)));

    // A page without operations gives the one object of its own layout; a rejected page
    // gives none; and what an earlier failed page left in the temporary file is not taken in.
    ASSERT_TRUE(QFile(Paths::TaskFilePath(LearningTask::CorrectGlobalAnalysis(), TaskFile::PageExamples, kUser))
                    .open(QIODevice::WriteOnly));
    const auto plain = ColumnOfTwoSections();
    EXPECT_EQ(PageExamples::WriteCorrectGlobalAnalysisExample(kUser, "Page2", *plain), Problems{});
    plain->SetDocumentClass("reject");
    EXPECT_EQ(PageExamples::WriteCorrectGlobalAnalysisExample(kUser, "Page3", *plain), Problems{});
    const QString added =
        Text(Paths::TaskFilePath(LearningTask::CorrectGlobalAnalysis(), TaskFile::Training, kUser)).mid(text.size());
    EXPECT_EQ(added.count("object('"), 1) << added.toStdString();
    EXPECT_TRUE(added.startsWith("object('page2',[")) << added.toStdString();

    // A name the learner file cannot hold is refused, and nothing is appended.
    const Problems refused = PageExamples::WriteCorrectGlobalAnalysisExample(kUser, "it's", *page);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].icon, PromptIcon::Stop);
    EXPECT_TRUE(refused[0].text.contains("cannot be written to a learner file")) << refused[0].text.toStdString();
    EXPECT_EQ(Text(Paths::TaskFilePath(LearningTask::CorrectGlobalAnalysis(), TaskFile::Training, kUser)).size(),
              text.size() + added.size());
    EXPECT_FALSE(
        QFileInfo::exists(Paths::TaskFilePath(LearningTask::CorrectGlobalAnalysis(), TaskFile::PageExamples, kUser)));
}

TEST_F(PageExamplesTest, CorrectionTestObjectsOnePerOperationAndOneForTheCorrectedPage)
{
    const auto page = ColumnOfTwoSections();
    const QString cut = QStringLiteral("split(c_0_0_600_800) =. horizontal");
    page->AddCorrection(kGroup);
    page->AddCorrection(cut);
    EXPECT_EQ(PageExamples::WriteCorrectionTestExamples(kUser, "Page1", *page), Problems{});
    const QString text = Text(Paths::TaskFilePath(LearningTask::CorrectGlobalAnalysis(), TaskFile::Test, kUser));
    EXPECT_TRUE(text.startsWith("concept_list([")) << text.toStdString();
    EXPECT_EQ(text.count("concept_list"), 1);
    EXPECT_EQ(text.count("object('"), 3) << text.toStdString();
    // Each object describes the page as it stood before its operation.
    // Test objects keep the name as given.
    const QString first = ObjectOf(text, "object('1Page1',[");
    EXPECT_TRUE(first.contains("group(s_0_0_600_100,s_0_120_600_800)=.true")) << text.toStdString();
    EXPECT_TRUE(first.contains("type(s_0_120_600_800)=.section"));
    const QString second = ObjectOf(text, "object('2Page1',[");
    EXPECT_TRUE(second.contains("split(c_0_0_600_800)=.horizontal")) << text.toStdString();
    EXPECT_TRUE(second.contains("type(s_0_0_600_800)=.section"));
    EXPECT_FALSE(second.contains("s_0_120_600_800"));
    const QString last = ObjectOf(text, "object('Page1',[");
    EXPECT_FALSE(last.isEmpty()) << text.toStdString();
    EXPECT_FALSE(Targets(last).contains("=.true")) << last.toStdString();
    EXPECT_EQ(page->GetSections().size(), 2u) << "the page is only read";

    // Without operations: one object, appended after the others.
    EXPECT_EQ(PageExamples::WriteCorrectionTestExamples(kUser, "Page2", *ColumnOfTwoSections()), Problems{});
    EXPECT_EQ(Text(Paths::TaskFilePath(LearningTask::CorrectGlobalAnalysis(), TaskFile::Test, kUser))
                  .mid(text.size())
                  .count("object('Page2',["),
              1);
}

TEST_F(PageExamplesTest, ClassificationAndUnderstandingExamples)
{
    const auto page = FourBlockPage("Letter");
    EXPECT_EQ(PageExamples::WriteClassificationExample(kUser, "Letter1", *page, 1, 1), Problems{});
    EXPECT_TRUE(Text(Paths::TaskFilePath(LearningTask::Classification(), TaskFile::Training, kUser))
                    .contains("object('letter1',[class(1)=.letter]"));

    // Every frame2 block must be labelled before the page can teach its labels.
    const QString understanding =
        Paths::TaskFilePath(LearningTask::Understanding(), TaskFile::Training, kUser, Chain("Letter"));
    page->GetBlock(kLevelFrame2, 2)->SetLabels({});
    EXPECT_EQ(PageExamples::WriteUnderstandingExamples(kUser, "Letter1", *page, 2, 1),
              (Problems{{"ERROR!\nSome blocks are not labelled.", PromptIcon::Stop}}));
    EXPECT_FALSE(QFileInfo::exists(understanding));
    page->GetBlock(kLevelFrame2, 2)->SetLabels({"undefined"});
    EXPECT_EQ(PageExamples::WriteUnderstandingExamples(kUser, "Letter1", *page, 2, 1), Problems{});
    const QString text = Text(understanding);
    EXPECT_TRUE(text.contains("object('letter1',[")) << text.toStdString();
    EXPECT_TRUE(text.contains("page(1)=.first")) << text.toStdString();

    // A class the user does not have: the writer's message, nothing written.
    page->SetDocumentClass("Unknown");
    const Problems unknown = PageExamples::WriteUnderstandingExamples(kUser, "Letter2", *page, 1, 1);
    ASSERT_EQ(unknown.size(), 1u);
    EXPECT_EQ(unknown[0].icon, PromptIcon::Stop);
}

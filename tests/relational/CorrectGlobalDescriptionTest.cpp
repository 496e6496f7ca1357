// Descriptions of sections and columns for correct global analysis: the recogniser's and
// the test files' vocabulary, and the training examples with their own vocabulary.
#include "DescriptionFixtures.h"
#include "platform/Paths.h"
#include "relational/AreaDescription.h"
#include "relational/LearnExampleWriter.h"
#include "relational/NaxoInterface.h"

#include <QFileInfo>

using namespace DescriptionFixtures;

using CorrectGlobalDescriptionTest = DescriptionTest;

// In Recog mode the description is written to the recognition object file, and the exchange input
// file names the rules file and then that object file. In Testing mode a given operation marks its
// own target in the object file.
TEST_F(CorrectGlobalDescriptionTest, RecognitionAndTestObjectsOfAColumnCutIntoTwoSections)
{
    auto page = ColumnOfTwoSections();
    CNaxoInterface naxo;
    naxo.SetUser(kUser);
    naxo.SetMode("Recog");
    WriteResult written = naxo.WriteCorrectGlobalDescription("page1", *page, 1, "");
    ASSERT_TRUE(written.ok()) << written.error().toStdString();
    ExpectFile(Paths::TaskFilePath(LearningTask::CorrectGlobalAnalysis(), TaskFile::RecogObject, kUser),
               "CorrectGlobalRecog.dat");
    // Each path is quoted and ends with a period and CR LF, the rules file first. The whole text
    // is compared as UTF-8 bytes, so a missing line end or a different order fails the test.
    EXPECT_EQ(ReadBytes(naxo.Exchange().InputFile()),
              ("'" + Paths::TaskFilePath(LearningTask::CorrectGlobalAnalysis(), TaskFile::Rules, kUser) + "'.\r\n'" +
               Paths::TaskFilePath(LearningTask::CorrectGlobalAnalysis(), TaskFile::RecogObject, kUser) + "'.\r\n")
                  .toUtf8());

    naxo.SetMode("Testing");
    // The operation is passed with spaces around "=."; the expected file shows how it lands among
    // the targets. The object file is rewritten, so CorrectGlobalTesting.dat must match the whole
    // file, not an appended part.
    written = naxo.WriteCorrectGlobalDescription("page1", *page, 2, "split(c_0_0_600_800) =. horizontal");
    ASSERT_TRUE(written.ok()) << written.error().toStdString();
    ExpectFile(Paths::TaskFilePath(LearningTask::CorrectGlobalAnalysis(), TaskFile::RecogObject, kUser),
               "CorrectGlobalTesting.dat");

    // No operation: no counter, no true target, everything false or nosplit.
    ASSERT_TRUE(naxo.WriteCorrectGlobalDescription("page1", *page, 3, "").ok());
    const QString text = QString::fromUtf8(
        ReadBytes(Paths::TaskFilePath(LearningTask::CorrectGlobalAnalysis(), TaskFile::RecogObject, kUser)));
    // The object opens with the quoted page name, and the first target follows a CR LF. With no
    // operation, the group candidate of the two sections is written as false.
    EXPECT_TRUE(text.contains("object('page1',[\r\ngroup(s_0_0_600_100,s_0_120_600_800)=.false,"))
        << text.toStdString();
    // The split target of the column is the last target here, so the list closes with "]," and CR
    // LF before the next bracketed list.
    EXPECT_TRUE(text.contains("split(c_0_0_600_800)=.nosplit],\r\n["));
}

// Each WriteCorrectGlobalObject call adds a state to the page examples file.
// WriteCorrectGlobalExample then writes the training file and deletes the page examples file, as
// the check after ExpectFile shows.
TEST_F(CorrectGlobalDescriptionTest, TrainingExamplesNumberTheStatesAndEndWithTheCorrectedPage)
{
    auto page = ColumnOfTwoSections();
    CLearnExampleWriter writer;
    writer.SetUser(kUser);
    WriteResult written =
        writer.WriteCorrectGlobalObject("Page1", *page, {"group(s_0_0_600_100,s_0_120_600_800) =. true"});
    ASSERT_TRUE(written.ok()) << written.error().toStdString();
    written = writer.WriteCorrectGlobalObject(
        "Page1", *page, {"split(c_0_0_600_800) =. vertical", "split(s_0_0_600_100) =. horizontal"});
    ASSERT_TRUE(written.ok()) << written.error().toStdString();
    EXPECT_TRUE(
        QFileInfo::exists(Paths::TaskFilePath(LearningTask::CorrectGlobalAnalysis(), TaskFile::PageExamples, kUser)));
    written = writer.WriteCorrectGlobalExample("Page1", *page);
    ASSERT_TRUE(written.ok()) << written.error().toStdString();
    ExpectFile(Paths::TaskFilePath(LearningTask::CorrectGlobalAnalysis(), TaskFile::Training, kUser),
               "CorrectGlobalTrain.dat");
    EXPECT_FALSE(
        QFileInfo::exists(Paths::TaskFilePath(LearningTask::CorrectGlobalAnalysis(), TaskFile::PageExamples, kUser)));

    // The next page is appended without a header and numbered from 1 again.
    const QByteArray first =
        ReadBytes(Paths::TaskFilePath(LearningTask::CorrectGlobalAnalysis(), TaskFile::Training, kUser));
    // The second page is written through the same writer after the training file already exists.
    // Only the bytes after the first page's length are examined.
    ASSERT_TRUE(writer.WriteCorrectGlobalObject("Page2", *page, {"split(s_0_0_600_100) =. vertical"}).ok());
    ASSERT_TRUE(writer.WriteCorrectGlobalExample("Page2", *page).ok());
    const QString added = QString::fromUtf8(
        ReadBytes(Paths::TaskFilePath(LearningTask::CorrectGlobalAnalysis(), TaskFile::Training, kUser))
            .mid(first.size()));
    // The page name comes out in lower case, and its single state is prefixed with 1. The first
    // page's numbering does not carry over.
    EXPECT_TRUE(added.startsWith("object('1page2',[split(s_0_0_600_100)=.vertical,\r\n")) << added.toStdString();
    // Two objects are added: the numbered state and the final object named 'page2' without a
    // number.
    EXPECT_EQ(added.count("object("), 2);
    EXPECT_TRUE(added.contains("\r\nobject('page2',["));
}

TEST_F(CorrectGlobalDescriptionTest, AreaFactsAndCandidates)
{
    // Three columns side by side: the outer two are no neighbours while the middle one
    // stands between them; without it they are, naming the left one first.
    CLayout layout;
    const auto column = [&](const Rect& r, const QString& parent) {
        auto area = std::make_unique<CColumn>(r);
        area->MakeName();
        area->SetParentName(parent);
        layout.GetColumns().push_back(std::move(area));
    };
    column(Rect(0, 0, 100, 500), "_0_0_500_500");
    column(Rect(200, 0, 300, 500), "_0_0_500_500");
    column(Rect(400, 0, 500, 500), "_0_0_500_500");
    QString facts = AreaDescription::DescriptionList(layout, AreaDescription::Vocabulary::Training);
    EXPECT_TRUE(facts.contains("c_to_right_c(c_0_0_100_500,c_200_0_300_500)=.true"));
    EXPECT_TRUE(facts.contains("c_to_right_c(c_200_0_300_500,c_400_0_500_500)=.true"));
    EXPECT_FALSE(facts.contains("c_to_right_c(c_0_0_100_500,c_400_0_500_500)"));
    // The last column's text share is the last fact. With no blocks its value is 0, not a division
    // by zero.
    EXPECT_TRUE(facts.endsWith("per_text_c(c_400_0_500_500)=.0")) << "no blocks: share 0, no comma at the end";
    EXPECT_FALSE(facts.contains("type(") || facts.contains("image_"));
    // The enclosing rectangle of the outer pair meets the middle column: no group candidate.
    EXPECT_EQ(AreaDescription::UnknownTargets(layout).count("group("), 4);
    // Removing the middle column leaves the outer two adjacent in the list. The Recognition
    // vocabulary then states their neighbourhood as to_right rather than c_to_right_c.
    layout.GetColumns().erase(layout.GetColumns().begin() + 1);
    facts = AreaDescription::DescriptionList(layout, AreaDescription::Vocabulary::Recognition);
    EXPECT_TRUE(facts.contains("to_right(c_0_0_100_500,c_400_0_500_500)=.true"));
    EXPECT_EQ(AreaDescription::UnknownTargets(layout).count("group("), 2);

    // Text shares: 3 of 4, 1 of 3, 2 of 3, and 1 of 8 rounded half to even as printf does.
    const struct {
        int text, all;
        const char* share;
    } shares[] = {{3, 4, "75"}, {1, 3, "33"}, {2, 3, "67"}, {1, 8, "12"}, {0, 0, "0"}};
    for (const auto& share : shares) {
        CLayout one;
        auto area = std::make_unique<CSection>(Rect(0, 0, 10, 10));
        area->MakeName();
        CBlockList blocks;
        // The first share.text blocks are text and the rest are images. Each is a strip one unit
        // high at row k, so the blocks never overlap.
        for (int k = 0; k < share.all; ++k)
            blocks.push_back(
                AddBlock(one, kLevelBasicBlocks, {0, k, 5, k + 1}, k < share.text ? kBlockText : kBlockImage));
        area->SetBlocks(blocks);
        one.GetSections().push_back(std::move(area));
        EXPECT_TRUE(AreaDescription::DescriptionList(one, AreaDescription::Vocabulary::Training)
                        .endsWith(QString("per_text_s(s_0_0_10_10)=.") + share.share))
            << share.text << "/" << share.all;
    }

    // A section whose column is gone has no part_of fact; an empty layout has no facts.
    auto page = ColumnOfTwoSections();
    // Clearing the columns leaves both sections with a parent name that matches no column.
    page->GetColumns().clear();
    EXPECT_FALSE(AreaDescription::DescriptionList(*page, AreaDescription::Vocabulary::Training).contains("part_of"));
    // An empty layout yields an empty string, with no stray separator.
    EXPECT_EQ(AreaDescription::DescriptionList(CLayout(), AreaDescription::Vocabulary::Training), "");
}

TEST_F(CorrectGlobalDescriptionTest, NoDanglingCommaAndMalformedOperationsAreRefused)
{
    // The only area split: its own target, nothing after it.
    CLayout layout;
    auto column = std::make_unique<CColumn>(Rect(0, 0, 600, 800));
    column->MakeName();
    layout.GetColumns().push_back(std::move(column));
    // The spaces around "=." are dropped in the known target. As the only target it has no
    // trailing comma.
    EXPECT_EQ(AreaDescription::KnownTargets(layout, {"split(c_0_0_600_800) =. vertical"}),
              "split(c_0_0_600_800)=.vertical");

    CLearnExampleWriter writer;
    writer.SetUser(kUser);
    // An operation without "=." and a value is refused. The failure must leave no page examples
    // file behind.
    const WriteResult written = writer.WriteCorrectGlobalObject("p", layout, {"split(c_0_0_600_800)"});
    EXPECT_FALSE(written.ok());
    EXPECT_FALSE(
        QFileInfo::exists(Paths::TaskFilePath(LearningTask::CorrectGlobalAnalysis(), TaskFile::PageExamples, kUser)));
    CNaxoInterface naxo;
    naxo.SetUser(kUser);
    naxo.SetMode("Testing");
    // In Testing mode an operation with nothing after "=." is refused as well.
    EXPECT_FALSE(naxo.WriteCorrectGlobalDescription("p", layout, 1, "group(c_1) =.").ok());
}

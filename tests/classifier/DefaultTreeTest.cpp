/*
 * Runs the installation step that learns the default decision tree, then uses that tree to
 * classify the blocks of an unseen synthetic page and checks the types against the ones drawn. A
 * second learning run must create nothing. The blocks are copied with their features and a type of
 * 0 into a CLayout, and CBlockClassifier must fill in every type. A separate test runs the
 * block-data program as a process and checks its help output, its exit codes and that it writes no
 * file.
 */
#include "BlockFixtures.h"

#include "SyntheticPage.h"
#include "classifier/DefaultTree.h"
#include "layout/model/LevelLay.h"
#include "platform/Paths.h"
#include "platform/PromptService.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <map>

using namespace blocktest;

namespace {

class DefaultTreeTest : public TestEnvironment::FreshInstall {};

}  // namespace

TEST_F(DefaultTreeTest, SetupLearnsTheDefaultTreeOnceWithTheBatchRun)
{
    Installation::Report report;
    // The report lists what was created. Its last entry names the tree file, which appears after
    // the names and rules files.
    Installation::LearnDefaultTree(TestEnvironment::SourceDir() + "/data/blocks", report);
    ASSERT_TRUE(QFileInfo::exists(Paths::DefaultTreeFile())) << report.created.join("\n").toStdString();
    EXPECT_TRUE(QFileInfo::exists(Paths::NamesFile()));
    EXPECT_TRUE(QFileInfo::exists(Paths::BlocksDir() + "/Blocks.rul"));
    EXPECT_TRUE(report.created.last().startsWith("file " + Paths::DefaultTreeFile()));

    Installation::Report again;
    // With the tree already in place, a second run must create nothing.
    Installation::LearnDefaultTree(TestEnvironment::SourceDir() + "/data/blocks", again);
    EXPECT_TRUE(again.created.isEmpty());

    // A page the tree has never seen: its basic blocks get the types that were drawn.
    const SyntheticPage page = MakeSyntheticPage(90001);
    SegmentedPage segmented = BlocksWithFeatures(page.page);
    CLayout layout;
    std::vector<int> drawn;
    CLevelLay& blocks = *segmented.blocks;
    for (int i = 0; i < blocks.GetCount(); ++i) {
        const CBlock* block = blocks.GetAt(i);
        auto copy = std::make_unique<CBlock>(*block);
        copy->SetBlackPix(block->GetBlackPix());
        copy->SetWBTrans(block->GetWBTrans());
        copy->SetF1(block->GetF1());
        copy->SetF2(block->GetF2());
        copy->SetF3(block->GetF3());
        // The type is reset to 0 so that only the classifier can set it. The features are copied
        // explicitly alongside the block.
        copy->SetType(0);
        layout.SetBlock(0, i, std::move(copy));
        // A drawn type of 0 marks a block that no item labels, and the scoring loop skips it.
        drawn.push_back(TypeFromItems(page.page, block->GetRect(), page.items));
    }
    layout.SetBlockCount(0, blocks.GetCount());
    ASSERT_GT(blocks.GetCount(), 10);

    ScopedScriptedPrompt prompts;
    CTrainingSetup settings;
    settings.treeFilePath = Paths::DefaultTreeFile();
    CBlockClassifier classifier(driveRoot() + "/page.tif", Paths::NamesFile());
    // Classify returns 1 on success; on failure the joined prompts explain why.
    ASSERT_EQ(classifier.Classify(layout, settings), 1) << prompts.texts().join("|").toStdString();

    std::map<int, std::pair<int, int>> byType;  // drawn type -> (right, all)
    int right = 0, labelled = 0;
    for (int i = 0; i < blocks.GetCount(); ++i) {
        const int found = layout.GetBlock(0, i)->GetType();
        EXPECT_GE(found, 1);
        EXPECT_LE(found, 6);
        const int truth = drawn[static_cast<size_t>(i)];
        if (!truth) continue;
        ++labelled;
        right += found == truth;
        ++byType[truth].second;
        byType[truth].first += found == truth;
    }
    ASSERT_GT(labelled, 10);
    // At least 80% of the labelled blocks must be right, for instance 32 of 40. Text blocks need
    // 90%.
    EXPECT_GE(right * 100, labelled * 80) << right << " of " << labelled;
    ASSERT_GT(byType[kBlockText].second, 0);
    EXPECT_GE(byType[kBlockText].first * 100, byType[kBlockText].second * 90);
}

TEST(BlockDataProgram, HelpPrintsTheUsageAndWritesNoFile)
{
    QTemporaryDir dir;
    // Both spellings of help must exit 0, print a usage that mentions OUT.dat, and leave the
    // working directory empty.
    for (const QString& ask : {QStringLiteral("--help"), QStringLiteral("-h")}) {
        QProcess program;
        program.setWorkingDirectory(dir.path());
        program.start(VELTRA_BLOCKDATA_EXECUTABLE, {ask});
        ASSERT_TRUE(program.waitForFinished(-1));
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
        EXPECT_TRUE(program.readAllStandardOutput().contains("OUT.dat"));
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty()) << ask.toStdString();
    }
    // An option it does not know is an error, not a file name.
    QProcess program;
    program.setWorkingDirectory(dir.path());
    // "--pgaes" is not an option the program knows. It must exit with code 2 and not treat out.dat
    // as a file to write.
    program.start(VELTRA_BLOCKDATA_EXECUTABLE, {"--pgaes", "3", "out.dat"});
    ASSERT_TRUE(program.waitForFinished(-1));
    EXPECT_EQ(program.exitCode(), 2);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

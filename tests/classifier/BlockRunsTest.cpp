/*
 * Runs each way of using CBlockClassifier (batch learning, classifying a layout, updating the tree
 * from a layout, error correction, incremental learning and testing) against files under the fresh
 * install's drive root, and checks the files, messages, progress texts and tree reports each run
 * leaves. The fixture keeps every classifier it makes, so Shown() can collect their problems in
 * the order the runs were made. It also records every progress call and every report sent to the
 * tree report viewer. Later tests cover the shared tree cache (CachedTree, PreloadTree,
 * ForgetCachedTrees and the compact ".dtc" file), recovery of a missing tree, runs killed at fault
 * points, and runs cancelled through the progress object.
 */
#include "BlockFixtures.h"

#include "classifier/TreeCache.h"
#include "platform/PromptService.h"
#include "tests/common/FaultInjection.h"

#include <QFileInfo>
#include <QThreadPool>
#include <clocale>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>

using namespace blocktest;

namespace {

// Each test starts on a fresh install, and every tree report a run sends is appended to `reports`,
// so tests can count reports and read their fields.
class BlockRunsTest : public TestEnvironment::FreshInstall {
protected:
    void SetUp() override
    {
        FreshInstall::SetUp();
        // The lambda captures `this`, so the viewer has to be cleared again in TearDown before the
        // fixture and its vector go away.
        SetTreeReportViewer([this](const CTreeReport& report) { reports.push_back(report); });
    }
    void TearDown() override
    {
        // Cleared before the base teardown, so no report sent during teardown writes into a
        // destroyed fixture.
        SetTreeReportViewer(nullptr);
        FreshInstall::TearDown();
    }

    QString Path(const QString& name) const { return driveRoot() + QLatin1Char('/') + name; }
    // A classifier on the file, kept until the test ends so Shown() can read its messages.
    CBlockClassifier* On(const QString& name)
    {
        // Every run shares the fixture's `progress`, so ranges, steps and texts from several runs
        // in one test add up in the same recorder.
        m_runs.push_back(std::make_unique<CBlockClassifier>(Path(name), InstalledNamesFile(), &progress));
        return m_runs.back().get();
    }
    // The messages of the runs since the last call, in the order the runs were made.
    QStringList Shown()
    {
        QStringList texts;
        // TakeProblems empties each run's list, so a second call returns only newer messages; a
        // bare Shown() call is how the tests drop earlier ones.
        for (const auto& run : m_runs)
            for (const Problem& problem : run->TakeProblems()) texts << problem.text;
        return texts;
    }
    // Learns "<name>.dtr" from `count` description lines; the tree decides by F2.
    QString LearnTree(const QString& name, int count = 60)
    {
        // Description(count) cycles types 1, 2, 3 with F2 near the type, and the batch run writes
        // "<name>.dtr" beside the ".dat" file, which is the path returned.
        WriteFile(Path(name + ".dat"), Description(count));
        CBlockClassifier learner(Path(name + ".dat"), InstalledNamesFile());
        EXPECT_EQ(learner.LearnBatch({}), 1);
        EXPECT_TRUE(learner.TakeProblems().empty());
        // The learning run's report is dropped, so the checks in each test see only the reports of
        // the runs under test.
        reports.clear();
        return Path(name + ".dtr");
    }
    CTrainingSetup Settings(const QString& tree, int test = 0)
    {
        CTrainingSetup s;
        s.treeFilePath = tree;
        // `test` chooses whether a report carries accuracy, depth and node figures: with 0,
        // TestInstances leaves them empty.
        s.none = 1;
        s.test = test;
        return s;
    }
    static std::unique_ptr<CLayout> ThreeBlocks()
    {
        // The F2 values 1, 2 and 3 make a tree learnt by LearnTree answer types 1, 2 and 3, while
        // each block starts at type 0, so any change proves Classify set it. The first block spans
        // 40 by 10, which is the "10,40,400" at the start of its description line.
        return LayoutOf({{Rect(5, 20, 45, 30), 120, 29, 0, 1.0f},
                         {Rect(0, 40, 250, 41), 250, 1, 0, 2.0f},
                         {Rect(10, 50, 160, 200), 16000, 800, 0, 3.0f}});
    }

    RecordingProgress progress;
    std::vector<CTreeReport> reports;

private:
    // Owned here until the test ends, so the pointers On() returns stay valid and their problems
    // can still be taken.
    std::vector<std::unique_ptr<CBlockClassifier>> m_runs;
};

// Spoils the version of the tree file at `path`, its size and modification time kept.
void SpoilVersionKeepingStamp(const QString& path)
{
    // The access and modification times are kept, so they can be put back after the write.
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    {
        // The file is closed at the end of this scope, before the times are restored, so the close
        // cannot leave a newer modification time. ReadWrite does not truncate, so writing four
        // 0x7f bytes at offset 0 overwrites the start of the file and leaves its size as it was.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.write(QByteArray(4, '\x7f')) == 4);
    }
    // utimensat takes the access time first and the modification time second.
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

}  // namespace

// The batch run names its tree, listing and report after the description file and ignores the
// settings' tree path, which is why "elsewhere.dtr" must not appear.
TEST_F(BlockRunsTest, BatchWritesTreeAndListingBesideTheDescriptionFile)
{
    WriteFile(Path("train.dat"), Description(30));
    CTrainingSetup settings = Settings(Path("elsewhere.dtr"), 1);
    // With pruning on, the report carries the pruning line checked below.
    settings.pruning = 1;
    ASSERT_EQ(On("train.dat")->LearnBatch(settings), 1) << Shown().join("|").toStdString();
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(Path("train.dtr")));
    EXPECT_FALSE(QFileInfo::exists(Path("elsewhere.dtr")));
    const QByteArray listing = TestEnvironment::ReadBytes(Path("train.rul"));
    EXPECT_TRUE(listing.contains("F2 < ")) << listing.constData();
    // The listing ends its lines with CR LF, ends with an empty line, and must never double the
    // CR, as a second newline translation would.
    EXPECT_TRUE(listing.endsWith("\r\n\r\n"));
    EXPECT_FALSE(listing.contains("\r\r"));
    EXPECT_EQ(progress.texts, QStringList({"Load instances", "Instances loaded", "Built decision tree in batch mode",
                                           "Decision tree builted", "Save decision tree", "Decision tree saved"}));
    ASSERT_EQ(progress.ranges.size(), 1u);
    // One range is set, and its upper bound of 6 matches the six progress texts above. The window
    // is hidden again when the run ends.
    EXPECT_EQ(progress.ranges[0].upper, 6);
    EXPECT_FALSE(progress.shown);

    ASSERT_EQ(reports.size(), 1u);
    const CTreeReport& r = reports[0];
    EXPECT_EQ(r.version, "TREVIK 3.5");
    // The names file gives 11 variable names, and "Instances: 30.0" below matches the 30 lines of
    // Description(30).
    EXPECT_EQ(r.variableNames, "Variable names... 11 loaded from " + InstalledNamesFile());
    EXPECT_EQ(r.treeFile, Path("train.dtr"));
    EXPECT_EQ(r.pruning, "Pruning tree and turning on virtual pruning");
    EXPECT_EQ(r.accuracy, "Accuracy (before update): 100.00 (nOrmal)\n");
    EXPECT_TRUE(r.nodes.startsWith("Nodes: ")) << r.nodes.toStdString();
    EXPECT_TRUE(r.nodes.endsWith("Instances: 30.0")) << r.nodes.toStdString();
    EXPECT_EQ(r.dataSet, "Data set... 30 loaded from " + Path("train"));
    EXPECT_EQ(r.dataFile, Path("train.dat"));
    EXPECT_FALSE(r.savedTree.isEmpty());
}

TEST_F(BlockRunsTest, RefusedBatchRunsWriteNothing)
{
    // A file holding only CR LF has no instances, a space inside a line is refused with its row,
    // and a file that does not exist cannot be opened. None of the three leaves a tree behind.
    WriteFile(Path("empty.dat"), "\r\n");
    WriteFile(Path("blank.dat"), "1,2 ,3.\n");
    EXPECT_EQ(On("empty.dat")->LearnBatch({}), 0);
    EXPECT_EQ(On("blank.dat")->LearnBatch({}), 0);
    EXPECT_EQ(On("absent.dat")->LearnBatch({}), 0);
    EXPECT_EQ(Shown(), QStringList({"There are not training instances",
                                    ".dat file is not in Trevik format\nRow 1: the character ' ' is not allowed",
                                    ".dat file could not be opened"}));
    EXPECT_FALSE(QFileInfo::exists(Path("empty.dtr")));
    EXPECT_FALSE(QFileInfo::exists(Path("blank.dtr")));
    EXPECT_FALSE(progress.shown);

    // A tree file that cannot be replaced: the message, and what stood there stays.
    Shown();
    // A folder standing at "locked.dtr" makes the save fail, so the run answers 0, the folder
    // stays, and no report is sent.
    WriteFile(Path("locked.dat"), Description(9));
    ASSERT_TRUE(QDir().mkdir(Path("locked.dtr")));
    EXPECT_EQ(On("locked.dat")->LearnBatch({}), 0);
    EXPECT_EQ(Shown(), QStringList({"Decision tree file is not saved"}));
    EXPECT_TRUE(QFileInfo(Path("locked.dtr")).isDir());
    EXPECT_TRUE(reports.empty());
}

// Classify takes its tree from the settings and writes the page's description as "page.dat" beside
// the image path.
TEST_F(BlockRunsTest, ClassifySetsEveryBasicBlockTypeAndWritesTheDescription)
{
    const QString tree = LearnTree("train");
    auto layout = ThreeBlocks();
    auto classifier = On("page.tif");
    ASSERT_EQ(classifier->Classify(*layout, Settings(tree)), 1) << Shown().join("|").toStdString();
    EXPECT_EQ(layout->GetBlock(0, 0)->GetType(), 1);
    EXPECT_EQ(layout->GetBlock(0, 1)->GetType(), 2);
    EXPECT_EQ(layout->GetBlock(0, 2)->GetType(), 3);
    // Splitting on '\n' after the last line's newline gives one empty part, hence 4 parts for 3
    // blocks.
    const QList<QByteArray> lines = TestEnvironment::ReadBytes(Path("page.dat")).split('\n');
    ASSERT_EQ(lines.size(), 4);  // blocks 0 to 2, then the end
    // Height 10, length 40 and area 400 come from the rectangle 5..45 by 20..30, followed by 120
    // black pixels and 29 transitions. The final "1." is the type Classify assigned, since the
    // block started as 0.
    EXPECT_EQ(lines[0], "10,40,400,4.000000,0.300000,4.000000,120,29,0.000000,1.000000,0.000000,1.");
    EXPECT_TRUE(lines[1].endsWith(",2."));
    EXPECT_TRUE(lines[2].endsWith(",3."));
    // Classify sets no progress text of its own.
    EXPECT_TRUE(progress.texts.isEmpty());  // the caller shows its own step
    EXPECT_TRUE(reports.empty());
}

TEST_F(BlockRunsTest, WriteDescriptionUsesTheCLocaleUnderAnItalianLocale)
{
    const QString tree = LearnTree("train");
    // The result of setlocale is copied into a string, because the next setlocale call may
    // overwrite the buffer it points to.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "it_IT.UTF-8");
    // A default-constructed QLocale holds the current default, so it can be restored after the
    // run.
    const QLocale qtBefore;
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    auto layout = ThreeBlocks();
    // The result is kept and both locales are restored before any assertion, so a failing ASSERT
    // cannot leave the Italian locale in place for later tests.
    const int ok = On("page.tif")->Classify(*layout, Settings(tree));
    QLocale::setDefault(qtBefore);
    std::setlocale(LC_ALL, before.c_str());
    ASSERT_EQ(ok, 1);
    // The Italian locale uses a comma as its decimal separator, yet the description must keep
    // periods, such as "4.000000".
    EXPECT_TRUE(TestEnvironment::ReadBytes(Path("page.dat")).startsWith("10,40,400,4.000000,0.300000,4.000000,"));
}

TEST_F(BlockRunsTest, ClassifyRefusals)
{
    const QString tree = LearnTree("train");
    // These four bytes are a file the tree reader refuses with the old or incorrect version
    // message.
    WriteFile(Path("old.dtr"), QByteArray("\x03\x00\x04\x00", 4));
    CLayout empty;
    auto layout = ThreeBlocks();
    // The runs refuse, in order, an empty layout, a tree file that does not exist and a refused
    // tree file. No block type changes and no description is written.
    EXPECT_EQ(On("page.tif")->Classify(empty, Settings(tree)), 0);
    EXPECT_EQ(On("page.tif")->Classify(*layout, Settings(Path("absent.dtr"))), 0);
    EXPECT_EQ(On("page.tif")->Classify(*layout, Settings(Path("old.dtr"))), 0);
    EXPECT_EQ(Shown(), QStringList({"There are not testing instances", "Decision tree file could not be opened",
                                    "Old/Incorrect version of the decision tree"}));
    EXPECT_EQ(layout->GetBlock(0, 0)->GetType(), 0);
    EXPECT_FALSE(QFileInfo::exists(Path("page.dat")));
}

TEST_F(BlockRunsTest, ClassifyKeepsTheTreeUntilItsFileChanges)
{
    const QString tree = LearnTree("train");
    QString refusal;
    // CachedTree returns a shared pointer, or null with `refusal` set. The same pointer on a
    // second call shows the tree was kept rather than read again.
    const auto first = CachedTree(tree, refusal);
    ASSERT_TRUE(first) << refusal.toStdString();
    EXPECT_EQ(CachedTree(tree, refusal), first);

    for (int run = 0; run < 2; ++run) {
        auto layout = ThreeBlocks();
        ASSERT_EQ(On("page.tif")->Classify(*layout, Settings(tree)), 1) << Shown().join("|").toStdString();
        EXPECT_EQ(layout->GetBlock(0, 2)->GetType(), 3);
    }
    EXPECT_EQ(CachedTree(tree, refusal), first);

    // Another tree put in its place (a tree that knows only text) is read anew.
    std::mt19937 random(3);
    QByteArray textOnly;
    // Thirty lines, all of type 1, give a tree that answers 1 for every block.
    for (int i = 0; i < 30; ++i) textOnly += DescriptionLine(1, random);
    WriteFile(Path("text.dat"), textOnly);
    ASSERT_EQ(CBlockClassifier(Path("text.dat"), InstalledNamesFile()).LearnBatch({}), 1);
    // The old file is removed first, because QFile::rename does not overwrite an existing file.
    ASSERT_TRUE(QFile::remove(tree));
    ASSERT_TRUE(QFile::rename(Path("text.dtr"), tree));
    auto layout = ThreeBlocks();
    ASSERT_EQ(On("page.tif")->Classify(*layout, Settings(tree)), 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(layout->GetBlock(0, i)->GetType(), 1) << "block " << i;
    const auto second = CachedTree(tree, refusal);
    // The replaced file yields a new object, so the cache noticed that the file changed.
    EXPECT_NE(second, first);

    // A damaged or vanished file is refused, and no tree of it stays kept.
    WriteFile(tree, QByteArray("\x03\x00\x04\x00", 4));
    // A refused or vanished file gives null and its own refusal text, and an empty path gives null
    // as well.
    EXPECT_FALSE(CachedTree(tree, refusal));
    EXPECT_EQ(refusal, "Old/Incorrect version of the decision tree");
    ASSERT_TRUE(QFile::remove(tree));
    EXPECT_FALSE(CachedTree(tree, refusal));
    EXPECT_EQ(refusal, "Decision tree file could not be opened");
    EXPECT_FALSE(CachedTree(QString(), refusal));
}

TEST_F(BlockRunsTest, APreloadedTreeIsTheOneTheRunsFind)
{
    const QString tree = LearnTree("train");
    // The cache is emptied first, so the preload does the read itself.
    ForgetCachedTrees();
    // Runs that start while the preload reads wait for its tree instead of reading their own.
    PreloadTree(tree);
    std::shared_ptr<const CCompactTree> found[2];
    std::thread other([&] {
        QString refusal;
        found[1] = CachedTree(tree, refusal);
    });
    QString refusal;
    found[0] = CachedTree(tree, refusal);
    other.join();
    // Waiting for the pool lets the preload finish before the results are checked.
    QThreadPool::globalInstance()->waitForDone();
    ASSERT_TRUE(found[0]) << refusal.toStdString();
    EXPECT_EQ(found[1], found[0]);
    EXPECT_EQ(CachedTree(tree, refusal), found[0]);

    // Read once at the preload: the bytes are damaged afterwards, the file's state kept, and
    // the first run still classifies with the tree read before.
    ForgetCachedTrees();
    // After the preload the version bytes are spoiled while the size and times stay the same, so
    // the cache keeps the tree read before and the run still classifies.
    PreloadTree(tree);
    QThreadPool::globalInstance()->waitForDone();
    // The helper's ASSERTs only return from the helper, so ASSERT_NO_FATAL_FAILURE is needed to
    // stop the test when it fails.
    ASSERT_NO_FATAL_FAILURE(SpoilVersionKeepingStamp(tree));
    auto layout = ThreeBlocks();
    ASSERT_EQ(On("page.tif")->Classify(*layout, Settings(tree)), 1) << Shown().join("|").toStdString();
    EXPECT_EQ(layout->GetBlock(0, 2)->GetType(), 3);

    // A preload of a file that cannot be read leaves it to the run to report.
    Shown();
    // A preload of a file that does not exist keeps nothing, and the run itself then reports that
    // the file could not be opened.
    ForgetCachedTrees();
    PreloadTree(Path("absent.dtr"));
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(On("page.tif")->Classify(*layout, Settings(Path("absent.dtr"))), 0);
    EXPECT_EQ(Shown(), QStringList({"Decision tree file could not be opened"}));
}

TEST_F(BlockRunsTest, ClassifyReadsTheCompactFileOfTheTreeFileAsItIsAndElseTheTreeFile)
{
    const QString tree = LearnTree("train");
    // CompactTreeFilePath maps "train.dtr" to "train.dtc". A run reads that file when its recorded
    // stamp matches the tree file, and otherwise reads the tree file and writes the compact file
    // again.
    const QString compactFile = CompactTreeFilePath(tree);
    ASSERT_EQ(compactFile, Path("train.dtc"));
    const auto types = [&] {
        // Forgetting the cache on each call makes every call to `types` read from disk.
        ForgetCachedTrees();
        auto layout = ThreeBlocks();
        EXPECT_EQ(On("page.tif")->Classify(*layout, Settings(tree)), 1) << Shown().join("|").toStdString();
        return std::vector<int>{layout->GetBlock(0, 0)->GetType(), layout->GetBlock(0, 1)->GetType(),
                                layout->GetBlock(0, 2)->GetType()};
    };
    // The tree decides by F2; learnt again into the same file, it knows only text.
    EXPECT_EQ(types(), std::vector<int>({1, 2, 3}));
    // The compact form of the tree that decides by F2 is kept to feed back in later as a stale
    // file.
    const QByteArray byF2 = TestEnvironment::ReadBytes(compactFile);
    ASSERT_FALSE(byF2.isEmpty());
    std::mt19937 random(3);
    QByteArray textOnly;
    for (int i = 0; i < 30; ++i) textOnly += DescriptionLine(1, random);
    WriteFile(Path("train.dat"), textOnly);
    ASSERT_EQ(CBlockClassifier(Path("train.dat"), InstalledNamesFile()).LearnBatch({}), 1);
    const QByteArray textTree = TestEnvironment::ReadBytes(tree);
    // The tree and compact file as they stand after relearning are the reference every later case
    // must come back to.
    const QByteArray textCompact = TestEnvironment::ReadBytes(compactFile);
    const std::vector<int> textTypes{1, 1, 1};
    EXPECT_EQ(types(), textTypes);

    // A compact file made from another state of the tree file, or damaged, gives way to the
    // tree file, which makes it again.
    QByteArray restamped = byF2;
    // Bytes 8 to 31 are copied from the current compact file into the F2 one, so the stamp matches
    // the tree file while the rest does not. The run must still refuse it.
    restamped.replace(8, 24, textCompact.mid(8, 24));  // the tree file's size and time, the check left
    const struct {
        const char* what;
        QByteArray bytes;
    } faults[] = {
        {"another state", byF2},
        {"a stamp not its own", restamped},
        {"cut short", textCompact.left(textCompact.size() - 1)},
        {"empty", QByteArray()},
    };
    // For each bad compact file, the run classifies from the tree file (types 1, 1, 1) and writes
    // the compact file to the expected bytes again.
    for (const auto& fault : faults) {
        WriteFile(compactFile, fault.bytes);
        EXPECT_EQ(types(), textTypes) << fault.what;
        EXPECT_EQ(TestEnvironment::ReadBytes(compactFile), textCompact) << fault.what;
    }
    ASSERT_TRUE(QFile::remove(compactFile));
    EXPECT_EQ(types(), textTypes);
    EXPECT_EQ(TestEnvironment::ReadBytes(compactFile), textCompact);
    EXPECT_EQ(TestEnvironment::ReadBytes(tree), textTree);
    // A tree file named as a compact file has none.
    ASSERT_TRUE(QFile::copy(tree, Path("named.dtc")));
    EXPECT_EQ(CompactTreeFilePath(Path("named.dtc")), QString());
    ForgetCachedTrees();
    auto named = ThreeBlocks();
    EXPECT_EQ(On("page.tif")->Classify(*named, Settings(Path("named.dtc"))), 1) << Shown().join("|").toStdString();
    EXPECT_EQ(TestEnvironment::ReadBytes(Path("named.dtc")), textTree);

    // With the compact file of the tree file as it is, the tree file is not read: a version
    // spoilt under the same size and time goes unseen.
    ASSERT_NO_FATAL_FAILURE(SpoilVersionKeepingStamp(tree));
    EXPECT_EQ(types(), textTypes);
    ASSERT_TRUE(QFile::remove(compactFile));
    ForgetCachedTrees();
    auto layout = ThreeBlocks();
    EXPECT_EQ(On("page.tif")->Classify(*layout, Settings(tree)), 0);
    EXPECT_EQ(Shown(), QStringList({"Old/Incorrect version of the decision tree"}));
}

TEST_F(BlockRunsTest, UpdateKeepsThePreviousTreeAsOld)
{
    const QString tree = LearnTree("train");
    const QByteArray before = TestEnvironment::ReadBytes(tree);
    // An existing ".old" file is replaced by the tree as it was before the update.
    WriteFile(Path("train.old"), "an older tree");
    // The blocks' current types teach the tree something new: a wide flat block is text.
    auto layout = LayoutOf({{Rect(0, 0, 333, 1), 333, 1, 1, 2.0f}, {Rect(0, 5, 40, 15), 120, 29, 1, 1.0f}});
    CTrainingSetup settings = Settings(tree, 1);
    ASSERT_EQ(On("page.tif")->UpdateClassifier(*layout, settings), 1) << Shown().join("|").toStdString();
    EXPECT_EQ(TestEnvironment::ReadBytes(Path("train.old")), before);
    EXPECT_NE(TestEnvironment::ReadBytes(tree), before);
    // No "trainUpd.dtr" may remain once the update is in place, and the listing is written beside
    // the tree.
    EXPECT_FALSE(QFileInfo::exists(Path("trainUpd.dtr")));
    EXPECT_TRUE(QFileInfo::exists(Path("train.rul")));
    EXPECT_EQ(progress.texts,
              QStringList({"Load decision tree", "Set instances", "Update tree in error correction mode", ".", ".*",
                           ".*.", "Decision tree updated", "Save decision tree"}));
    // The progress texts grow the error correction trace (".", ".*", ".*."), and the final trace
    // is the one reported.
    EXPECT_EQ(progress.steps, 6);
    // The description file records the blocks' own types.
    EXPECT_TRUE(
        TestEnvironment::ReadBytes(Path("page.dat")).startsWith("1,333,333,333.000000,1.000000,166.500000,333,1,"));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].treeFile, tree);
    EXPECT_EQ(reports[0].trace, ".*.");
    EXPECT_TRUE(reports[0].accuracy.startsWith("Accuracy (before update): 50.00"));

    // The updated tree now calls such a block text.
    auto again = LayoutOf({{Rect(0, 0, 333, 1), 333, 1, 0, 2.0f}});
    ASSERT_EQ(On("other.tif")->Classify(*again, Settings(tree)), 1);
    EXPECT_EQ(again->GetBlock(0, 0)->GetType(), 1);
}

TEST_F(BlockRunsTest, UpdateWhoseRenameFailsIsReportedAndKeepsTheTree)
{
    const QString tree = LearnTree("train");
    const QByteArray before = TestEnvironment::ReadBytes(tree);
    // ".old" cannot be removed: a folder with something in it stands there.
    ASSERT_TRUE(QDir().mkpath(Path("train.old/inside")));
    auto layout = ThreeBlocks();
    EXPECT_EQ(On("page.tif")->UpdateClassifier(*layout, Settings(tree)), 0);
    EXPECT_EQ(Shown().last(), "Blocks file could not be saved");
    EXPECT_EQ(TestEnvironment::ReadBytes(tree), before);
    EXPECT_TRUE(reports.empty());
    EXPECT_FALSE(progress.shown);
}

TEST_F(BlockRunsTest, AnUpdateKilledAtAnyStepLeavesAWholeTree)
{
    const QString tree = LearnTree("train");
    const QByteArray before = TestEnvironment::ReadBytes(tree);
    auto layout = LayoutOf({{Rect(0, 0, 333, 1), 333, 1, 1, 2.0f}, {Rect(0, 5, 40, 15), 120, 29, 1, 1.0f}});
    // ScopedKillPoint makes the named point throw KilledAt. At each point the tree file must still
    // hold the whole previous tree.
    for (const char* point : {"copy-over:written", "tree-update:old-kept"}) {
        ScopedKillPoint kill(point);
        EXPECT_THROW(On("page.tif")->UpdateClassifier(*layout, Settings(tree)), KilledAt) << point;
        EXPECT_EQ(TestEnvironment::ReadBytes(tree), before) << point;
    }
    // The ".old" copy was whole before the new tree went into place.
    EXPECT_EQ(TestEnvironment::ReadBytes(Path("train.old")), before);
    // After the killed attempts, a normal update still succeeds, and ".old" keeps the tree from
    // before the update.
    ASSERT_EQ(On("page.tif")->UpdateClassifier(*layout, Settings(tree)), 1) << Shown().join("|").toStdString();
    EXPECT_NE(TestEnvironment::ReadBytes(tree), before);
    EXPECT_EQ(TestEnvironment::ReadBytes(Path("train.old")), before);
}

TEST_F(BlockRunsTest, AMissingTreeComesBackFromItsUpdateOrOldFileWithAMessage)
{
    const QString tree = LearnTree("train");
    const QByteArray learnt = TestEnvironment::ReadBytes(tree);
    auto layout = ThreeBlocks();
    const QString recovered = "The decision tree file " + tree + " was missing: it has been restored from ";

    // Killed between the two renames of an earlier version: the update lies beside the path.
    ASSERT_TRUE(QFile::rename(tree, Path("trainUpd.dtr")));
    WriteFile(Path("train.old"), "half a tree");
    Shown();
    {
        CBlockClassifier* run = On("page.tif");
        ASSERT_EQ(run->Classify(*layout, Settings(tree)), 1);
        const Problems problems = run->TakeProblems();
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].text, recovered + Path("trainUpd.dtr") + ".");
        EXPECT_EQ(problems[0].icon, PromptIcon::Information);
        // The message has the Information icon, and the restored tree holds the learnt bytes.
        EXPECT_EQ(TestEnvironment::ReadBytes(tree), learnt);
    }
    // An update that does not read whole is passed over for the ".old" file.
    ASSERT_TRUE(QFile::remove(tree));
    // An update file of half the tree is not whole, so the restore falls back to the whole ".old"
    // file. LearnIncremental recovers the same way Classify does.
    WriteFile(Path("trainUpd.dtr"), learnt.left(learnt.size() / 2));
    WriteFile(Path("train.old"), learnt);
    WriteFile(Path("more.dat"), Description(10));
    ASSERT_EQ(On("more.dat")->LearnIncremental(Settings(tree)), 1);
    EXPECT_EQ(Shown(), QStringList({recovered + Path("train.old") + "."}));

    // Nothing whole beside it: the run refuses as before.
    ASSERT_TRUE(QFile::remove(tree));
    ASSERT_TRUE(QFile::remove(Path("train.old")));
    // With neither file beside the tree path, the run refuses as usual.
    EXPECT_EQ(On("page.tif")->Classify(*layout, Settings(tree)), 0);
    EXPECT_EQ(Shown(), QStringList({"Decision tree file could not be opened"}));
}

TEST_F(BlockRunsTest, ErrorCorrectionOnATreeThatKnowsEveryInstanceMakesOnePass)
{
    // The tree was learnt from the same 30 lines, so error correction gets each one right in a
    // single pass and the trace is 30 dots.
    const QString tree = LearnTree("train", 30);
    ASSERT_TRUE(QFile::copy(Path("train.dat"), Path("again.dat")));
    ASSERT_EQ(On("again.dat")->LearnErrorCorrection(Settings(tree)), 1) << Shown().join("|").toStdString();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].trace, QString(30, QLatin1Char('.')));
    EXPECT_EQ(reports[0].treeFile, tree);
    // Error correction sets a range of 7 and saves to the settings' tree path, not beside
    // "again.dat".
    EXPECT_EQ(progress.ranges[0].upper, 7);
    EXPECT_EQ(progress.texts.first(), "Load decision tree");
    EXPECT_EQ(progress.texts.last(), "Decision tree saved");
    EXPECT_TRUE(progress.texts.contains("Update decision tree in error correction mode"));
    EXPECT_TRUE(progress.texts.contains("Decision tree updated"));
    EXPECT_TRUE(QFileInfo::exists(Path("train.rul")));
    EXPECT_FALSE(QFileInfo::exists(Path("again.dtr")));

    WriteFile(Path("blank.dat"), "1, 2.\n");
    // Error correction and incremental runs name the Quinlan format in their refusal, where batch
    // runs name the Trevik format.
    EXPECT_EQ(On("blank.dat")->LearnErrorCorrection(Settings(tree)), 0);
    EXPECT_EQ(On("blank.dat")->LearnIncremental(Settings(tree)), 0);
    const QString refused = ".dat file is not in Quinlan format\nRow 1: the character ' ' is not allowed";
    EXPECT_EQ(Shown(), QStringList({refused, refused}));
}

TEST_F(BlockRunsTest, ErrorCorrectionEndsWhenAlikeBlocksCarryDifferentTypes)
{
    // No tree can tell such blocks apart: each pass moves the blocks it gets wrong into the
    // tree, so the passes end once the list holds only blocks the tree gets right.
    const QString tree = LearnTree("train", 30);
    // The first three blocks have the same features but types 1, 5 and 2, so the tree must get
    // some of them wrong and the trace holds a '*'.
    auto layout = LayoutOf({{Rect(5, 20, 45, 30), 120, 29, 1, 1.0f},
                            {Rect(5, 20, 45, 30), 120, 29, 5, 1.0f},
                            {Rect(5, 20, 45, 30), 120, 29, 2, 1.0f},
                            {Rect(0, 40, 250, 41), 250, 1, 2, 2.0f}});
    ASSERT_EQ(On("page.tif")->UpdateClassifier(*layout, Settings(tree)), 1) << Shown().join("|").toStdString();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].trace.contains('*'));

    QByteArray twins;
    for (const QByteArray& line : Description(12).split('\n')) {
        if (line.isEmpty()) continue;
        twins += line + '\n';
        // Everything up to the last comma is kept, and the type is swapped (1 becomes 2, anything
        // else becomes 1), so each description line has a twin with a different type.
        QByteArray other = line.left(line.lastIndexOf(',') + 1) + (line.endsWith(",1.") ? "2." : "1.");
        twins += other + '\n';
    }
    WriteFile(Path("twins.dat"), twins);
    CTrainingSetup pruned = Settings(tree);
    pruned.pruning = 1;
    ASSERT_EQ(On("twins.dat")->LearnErrorCorrection(pruned), 1) << Shown().join("|").toStdString();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_TRUE(reports[1].trace.contains('*'));
}

TEST_F(BlockRunsTest, IncrementalRunShowsCountsEveryHundredInstances)
{
    // The tree is learnt from 6 lines, then 250 more lines from seed 11 are learnt one by one.
    const QString tree = LearnTree("train", 6);
    WriteFile(Path("more.dat"), Description(250, 11));
    ASSERT_EQ(On("more.dat")->LearnIncremental(Settings(tree)), 1) << Shown().join("|").toStdString();
    ASSERT_EQ(progress.ranges.size(), 2u);
    EXPECT_EQ(progress.ranges[0].upper, 5);
    EXPECT_EQ(progress.ranges[1].upper, 259);
    // Instance k sets text first+k: the last hundred reached, then one dot per instance since. For
    // example, k=0 gives "0.", k=99 gives "100" alone, k=100 gives "100.", and k=249 gives "200"
    // followed by 50 dots.
    const int first = static_cast<int>(progress.texts.indexOf("Update decision tree in incremental mode")) + 1;
    ASSERT_GT(first, 0);
    EXPECT_EQ(progress.texts[first], "0.");
    EXPECT_EQ(progress.texts[first + 98], "0" + QString(99, QLatin1Char('.')));
    EXPECT_EQ(progress.texts[first + 99], "100");
    EXPECT_EQ(progress.texts[first + 100], "100.");
    EXPECT_EQ(progress.texts[first + 199], "200");
    EXPECT_EQ(progress.texts[first + 249], "200" + QString(50, QLatin1Char('.')));
    // The three closing texts come right after the 250 instance texts.
    EXPECT_EQ(progress.texts.mid(first + 250),
              QStringList({"Decision tree updated", "Save decision tree", "Decision tree saved"}));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].trace, QString(250, QLatin1Char('.')));
}

TEST_F(BlockRunsTest, TestRunMeasuresAndWritesNothing)
{
    const QString tree = LearnTree("train");
    const QByteArray before = TestEnvironment::ReadBytes(tree);
    WriteFile(Path("held.dat"), Description(40, 99));
    // A test run must leave both the list of files and the tree bytes unchanged.
    const QStringList filesBefore = QDir(driveRoot()).entryList(QDir::Files);
    ASSERT_EQ(On("held.dat")->TestInstances(Settings(tree, 1)), 1) << Shown().join("|").toStdString();
    EXPECT_EQ(QDir(driveRoot()).entryList(QDir::Files), filesBefore);
    EXPECT_EQ(TestEnvironment::ReadBytes(tree), before);
    EXPECT_EQ(progress.texts, QStringList({"Open decision tree file", "Load decision tree", "Load instances",
                                           "Test the instances set by decision tree"}));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].accuracy, "Accuracy (before update): 100.00 (nOrmal)\n");

    // Without the test flag the report leaves the figures out.
    reports.clear();
    ASSERT_EQ(On("held.dat")->TestInstances(Settings(tree, 0)), 1);
    EXPECT_TRUE(reports[0].accuracy.isEmpty());
    EXPECT_TRUE(reports[0].depthAndLeaves.isEmpty());
    EXPECT_TRUE(reports[0].nodes.isEmpty());

    EXPECT_EQ(On("held.dat")->TestInstances(Settings(Path("absent.dtr"))), 0);
    EXPECT_EQ(Shown(), QStringList({"Decision tree file could not be opened"}));
}

// Cancel pressed at a step or an instance of each run: the run answers 0 without a word or a
// report, and every file beside it (tree, listing, descriptions, no temporary) is as it was.
TEST_F(BlockRunsTest, ACancelledRunKeepsEveryFileAsItWas)
{
    const QString tree = LearnTree("train", 30);
    WriteFile(Path("more.dat"), Description(40, 11));
    // "page.dat" has known contents, so an update that rewrote the description before stopping
    // would show in the snapshot.
    WriteFile(Path("page.dat"), "the page's description\n");
    // Blocks the tree gets wrong, so the update has instances to learn.
    const auto updated = [] {
        return LayoutOf({{Rect(0, 0, 333, 1), 333, 1, 1, 2.0f}, {Rect(0, 5, 40, 15), 120, 29, 1, 1.0f}});
    };
    // The snapshot includes hidden files, so a temporary left behind is caught, and it compares
    // contents as base64 of each file's bytes.
    const auto files = [this] {
        QStringList all;
        for (const QString& name : QDir(driveRoot()).entryList(QDir::Files | QDir::Hidden, QDir::Name))
            all << name + QLatin1Char('=') + QString::fromLatin1(TestEnvironment::ReadBytes(Path(name)).toBase64());
        return all;
    };
    class PressedAt : public RecordingProgress {
    public:
        explicit PressedAt(QString text) : m_text(std::move(text)) {}
        void SetText(const QString& text) override
        {
            RecordingProgress::SetText(text);
            // Once the chosen text is set, the cancel stays pressed for the rest of the run.
            m_pressed = m_pressed || text == m_text;
        }
        bool CancelRequested() const override { return m_pressed; }

    private:
        QString m_text;
        bool m_pressed = false;
    };
    enum Run { Update, Batch, ErrorCorrection, Incremental, Test };
    const struct {
        Run run;
        const char* pressedAt;
    } cases[] = {
        {Update, "Set instances"},
        {Update, "."},  // the first block of the error correction
        {Batch, "Built decision tree in batch mode"},
        {Batch, "Decision tree builted"},
        {ErrorCorrection, "Update decision tree in error correction mode"},
        {Incremental, "0."},  // the first instance
        {Incremental, "Decision tree updated"},
        {Test, "Test the instances set by decision tree"},
    };
    const QStringList before = files();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.run << " at " << c.pressedAt);
        PressedAt pressed{QString::fromLatin1(c.pressedAt)};
        // Only the update works on a page layout; every other run reads "more.dat". A layout is
        // made for every case anyway.
        const bool onPage = c.run == Update;
        CBlockClassifier classifier(Path(onPage ? "page.tif" : "more.dat"), InstalledNamesFile(), &pressed);
        std::unique_ptr<CLayout> layout = updated();
        // Starting at -1 makes a case that called no run fail the check for 0.
        int answer = -1;
        switch (c.run) {
        case Update: answer = classifier.UpdateClassifier(*layout, Settings(tree, 1)); break;
        case Batch: answer = classifier.LearnBatch(Settings(tree)); break;
        case ErrorCorrection: answer = classifier.LearnErrorCorrection(Settings(tree)); break;
        case Incremental: answer = classifier.LearnIncremental(Settings(tree)); break;
        case Test: answer = classifier.TestInstances(Settings(tree, 1)); break;
        }
        EXPECT_EQ(answer, 0);
        // The text must have been reached, so the case really cancelled at that step and did not
        // simply fail.
        EXPECT_TRUE(pressed.texts.contains(QString::fromLatin1(c.pressedAt))) << pressed.texts.join('|').toStdString();
        EXPECT_TRUE(classifier.TakeProblems().empty());
        EXPECT_TRUE(reports.empty());
        EXPECT_FALSE(pressed.shown);
        // Neither the tree, nor the listing, nor the descriptions, nor any temporary file may
        // differ from before the runs.
        EXPECT_EQ(files(), before);
    }
    // Not cancelled, the update writes them.
    std::unique_ptr<CLayout> layout = updated();
    ASSERT_EQ(On("page.tif")->UpdateClassifier(*layout, Settings(tree)), 1) << Shown().join("|").toStdString();
    // The same update without a cancel changes the snapshot, which shows the comparison above can
    // see such writes.
    EXPECT_NE(files(), before);
}

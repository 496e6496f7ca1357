// Layouts users have stored, with their correction operations, load and replay as they were
// stored, whatever the analysis of new pages does: levels are read as written, regions are
// cut from the stored basic blocks, and every stored operation still finds its regions.
#include "layout/model/Layout.h"
#include "layout/stored/LayoutFiles.h"
#include "layout/stored/LayoutRules.h"
#include "tests/common/TestEnvironment.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString kStored = QStringLiteral("/layout/stored/8087_054");

// The levels of a layout file: everything from the line of the level count on.
QByteArray Levels(const QByteArray& file)
{
    return file.mid(file.indexOf("frameLevel"));
}

QStringList RegionNames(const CLayout& layout)
{
    QStringList names;
    for (const auto& column : layout.GetColumns()) names << "c" + column->GetName();
    for (const auto& section : layout.GetSections()) names << "s" + section->GetName();
    return names;
}

// The names listed under `# heading` in the regions file.
QStringList ExpectedRegions(const QString& heading)
{
    QFile file(TestEnvironment::TestDataDir() + kStored + ".regions");
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    QStringList names;
    bool inside = false;
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)) {
        if (line.startsWith('#'))
            inside = line == "# " + heading;
        else if (inside)
            names << line;
    }
    return names;
}

// The stored layout `name` of the stored folder read back with its corrections, and the
// levels its file holds.
::testing::AssertionResult ReadStored(const QString& name, CLayout& layout, QByteArray& levels)
{
    const QString base = TestEnvironment::TestDataDir() + QStringLiteral("/layout/stored/") + name;
    QFile lay(base + ".lay");
    if (!lay.open(QIODevice::ReadOnly)) return ::testing::AssertionFailure() << "missing fixture " << qPrintable(base);
    levels = Levels(lay.readAll());
    if (ReadLayFile(layout, base + ".lay") != 1 || ReadOpFile(layout, base + ".op") != 1)
        return ::testing::AssertionFailure() << "unreadable fixture " << qPrintable(base);
    return ::testing::AssertionSuccess();
}

// Replays the layout's corrections with a new local analysis, as loading a document does;
// each must still name regions the layout has.
void ReplayCorrections(CLayout& layout)
{
    for (const QString& operation : layout.GetCorrections()) {
        ASSERT_EQ(layout.CanApplyCorrection(operation), 1) << qPrintable(operation);
        EXPECT_TRUE(layout.ApplyCorrection(1, operation, layout.GetRegionRows(), layout.GetRegionCols()).empty());
    }
}

}  // namespace

TEST(StoredLayout, LoadsAndReplaysItsCorrectionsAsStored)
{
    const QString base = TestEnvironment::TestDataDir() + kStored;
    QFile lay(base + ".lay");
    ASSERT_TRUE(lay.open(QIODevice::ReadOnly)) << "missing fixture " << qPrintable(base);
    const QByteArray stored = lay.readAll();

    CLayout layout;
    ASSERT_EQ(ReadLayFile(layout, base + ".lay"), 1);
    EXPECT_EQ(Levels(FormatLayoutFile(layout, 1)), Levels(stored));  // every level as written
    EXPECT_EQ(RegionNames(layout), ExpectedRegions("loaded"));

    ASSERT_EQ(ReadOpFile(layout, base + ".op"), 1);
    const QStringList operations = layout.GetCorrections();
    ASSERT_EQ(operations.size(), 2);
    for (const QString& operation : operations) {
        EXPECT_EQ(layout.CanApplyCorrection(operation), 1) << qPrintable(operation);
        EXPECT_TRUE(layout.ApplyCorrection(0, operation, layout.GetRegionRows(), layout.GetRegionCols()).empty());
    }
    EXPECT_EQ(RegionNames(layout), ExpectedRegions("replayed"));
    EXPECT_EQ(Levels(FormatLayoutFile(layout, 1)), Levels(stored));  // replaying without analysis keeps them

    // Replayed with a new local analysis, as a correction made by hand: the regions are the
    // same and every frame1 area belongs to exactly one frame2 area.
    CLayout again;
    ASSERT_EQ(ReadLayFile(again, base + ".lay"), 1);
    for (const QString& operation : operations)
        EXPECT_TRUE(again.ApplyCorrection(1, operation, again.GetRegionRows(), again.GetRegionCols()).empty());
    EXPECT_EQ(RegionNames(again), ExpectedRegions("replayed"));
    std::vector<int> owners(static_cast<size_t>(again.GetBlockCount(kLevelFrame1)), 0);
    for (int i = 0; i < again.GetBlockCount(kLevelFrame2); ++i)
        for (int member : again.GetBlock(kLevelFrame2, i)->GetSubBlocks()) {
            ASSERT_GE(member, 0);
            ASSERT_LT(member, static_cast<int>(owners.size()));
            ++owners[static_cast<size_t>(member)];
        }
    for (int n : owners) EXPECT_EQ(n, 1);
}

// A layout analysed afresh carries the cuts it was made with into its file, and a file
// without that mark reads as cut by the plain cuts.
TEST(StoredLayout, LayoutFilesKeepTheCutsTheirRegionsWereMadeWith)
{
    const QString base = TestEnvironment::TestDataDir() + kStored;
    CLayout stored;
    ASSERT_EQ(ReadLayFile(stored, base + ".lay"), 1);
    EXPECT_EQ(stored.GetRegionCuts(), kCutsPlain);
    EXPECT_FALSE(FormatLayoutFile(stored, 1).contains("regionCuts"));

    EXPECT_EQ(CLayout().GetRegionCuts(), StoredRules::NewestMark());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto writeAndRead = [&dir](const QString& text) {
        const QString path = dir.filePath(QStringLiteral("fresh.lay"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
        file.close();
        auto read = std::make_unique<CLayout>();
        EXPECT_EQ(ReadLayFile(*read, path), 1);
        return read;
    };
    for (const StoredRulesVersion& version : StoredRules::Versions()) {
        if (version.mark == kCutsPlain) continue;
        CLayout fresh;
        fresh.CopyFrom(stored);
        fresh.SetRegionCuts(version.mark);
        const QString text = FormatLayoutFile(fresh, 1);
        const auto read = writeAndRead(text);
        EXPECT_EQ(read->GetRegionCuts(), version.mark);
        EXPECT_EQ(Levels(FormatLayoutFile(*read, 1)), Levels(FormatLayoutFile(stored, 1)));

        EXPECT_TRUE(text.contains(QStringLiteral("regionCuts %1").arg(version.mark)));
    }
}

// A layout analysed under an earlier mark (bebel 0168 under the mark before text blocks: its
// first footnote parted at a paragraph's indented line) with a correction: replayed with a new
// local analysis, as loading a document with corrections does, it keeps the levels it was
// stored with. The newest mark's rules would join that footnote's paragraphs.
TEST(StoredLayout, ALayoutOfAnEarlierMarkReplaysWithThatMarksRules)
{
    CLayout layout;
    QByteArray stored;
    ASSERT_TRUE(ReadStored(QStringLiteral("bebel_0168"), layout, stored));
    EXPECT_EQ(layout.GetRegionCuts(), kCutsJoiningTouchingRows);
    ASSERT_EQ(layout.GetCorrections().size(), 1);
    CLayout newest;
    newest.CopyFrom(layout);
    newest.SetRegionCuts(StoredRules::NewestMark());
    for (CLayout* replayed : {&layout, &newest}) ASSERT_NO_FATAL_FAILURE(ReplayCorrections(*replayed));
    EXPECT_EQ(Levels(FormatLayoutFile(layout, 1)), stored);
    EXPECT_LT(newest.GetBlockCount(kLevelFrame2), layout.GetBlockCount(kLevelFrame2));
}

// Layouts of real pages analysed under the marks that change what a correction names, each
// with two corrections a user made, replay to the levels they were stored with; under the mark before
// they give other levels, so a change to what a mark's rules cut shows here.
TEST(StoredLayout, LayoutsOfTheNewerMarksReplayTheirCorrectionsAsStored)
{
    struct Case {
        const char* name;
        int mark;
    };
    for (const Case& c :
         {Case{"bebel_0168_mark8", kCutsTextBlocks}, Case{"aepinus_0006_mark17", kCutsMarginInkLeftOut},
          Case{"pageseg3_mark18", kCutsCaptionsBesidePictures}, Case{"herder_0007_mark30", kCutsSingleRowsBySpacing}}) {
        SCOPED_TRACE(c.name);
        CLayout layout;
        QByteArray stored;
        ASSERT_TRUE(ReadStored(QString::fromLatin1(c.name), layout, stored));
        EXPECT_EQ(layout.GetRegionCuts(), c.mark);
        EXPECT_EQ(layout.GetCorrections().size(), 2);
        CLayout before;
        before.CopyFrom(layout);
        before.SetRegionCuts(c.mark - 1);
        for (CLayout* replayed : {&layout, &before}) ASSERT_NO_FATAL_FAILURE(ReplayCorrections(*replayed));
        EXPECT_EQ(Levels(FormatLayoutFile(layout, 1)), stored);
        EXPECT_NE(Levels(FormatLayoutFile(before, 1)), stored);
    }
}

/*
 * Tests block features, names-file checks and instance parsing in CBlockClassifier. The fixture
 * writes a Names file under the fresh install's drive root and builds a classifier that reads it
 * at construction. The names cases cover the count of names, their length, comment lines, a
 * truncated file, re-reading after a change and a missing file. The description cases feed
 * ReadInstances text and check the result, the instance count, the per-row error text and the
 * order of the linked instance and value lists.
 */
#include "BlockFixtures.h"

#include "platform/PromptService.h"

#include <fcntl.h>
#include <sys/stat.h>

using namespace blocktest;

namespace {

// Each run over a refused names file records this problem once.
const QString kNamesNotOk = QStringLiteral("Names file could not be opened or the features are not correct");

class BlockClassifierTest : public TestEnvironment::FreshInstall {
protected:
    QString Path(const QString& name) const { return driveRoot() + QLatin1Char('/') + name; }
    // A names file of `text`; the classifier reads it at construction.
    std::unique_ptr<CBlockClassifier> WithNames(const QByteArray& text)
    {
        WriteFile(Path("Names"), text);
        return std::make_unique<CBlockClassifier>(Path("page.tif"), Path("Names"));
    }
};

QByteArray NamesText(const QList<QByteArray>& names)
{
    // The first line lists the classes 1 to 6; each name then becomes a continuous variable line.
    QByteArray text = "1, 2, 3, 4, 5, 6.\n";
    for (const QByteArray& name : names) text += name + ": continuous.\n";
    return text;
}

QList<QByteArray> ElevenNames()
{
    // Eleven names; the two with spaces come back with underscores, so "Black  Pix" with two
    // spaces becomes "Black_Pix".
    return {"Height", "Length", "Area", "Eccen", "PBlack", "Mean Tr", "Black  Pix", "WB Trans", "F1", "F2", "F3"};
}

}  // namespace

TEST(FeaturesTest, BlockGivesItsElevenFeaturesAndDescriptionLine)
{
    CBlock block(0, 5, 20, 45, 30, 1);
    block.SetBlackPix(120);
    block.SetWBTrans(29);
    block.SetF1(0.5f);
    block.SetF2(1.25f);
    CFeatures f;
    f.SetFromBlock(block);
    EXPECT_EQ(f.GetHeight(), 10);
    EXPECT_EQ(f.GetLength(), 40);
    EXPECT_EQ(f.GetArea(), 400);
    // Area 400 is 10 times 40, eccentricity 4.0 is 40 over 10, and the black share 0.3 is 120 over
    // 400.
    EXPECT_DOUBLE_EQ(f.GetEccen(), 4.0);
    EXPECT_DOUBLE_EQ(f.GetPBlack(), 0.3);
    EXPECT_DOUBLE_EQ(f.GetMeanTr(), 4.0);
    // Eleven values separated by commas, reals with six decimals, then the class 1 and a full
    // stop.
    EXPECT_EQ(f.DescriptionLine(), "10,40,400,4.000000,0.300000,4.000000,120,29,0.500000,1.250000,0.000000,1.\n");

    CBlock flat(0, 0, 7, 40, 7, 0);  // zero height: no ratio to take
    flat.SetBlackPix(9);
    CFeatures g;
    g.SetFromBlock(flat);
    // Height 0 gives area 0 and zero ratios, and the class is 0.
    EXPECT_EQ(g.DescriptionLine(), "0,40,0,0.000000,0.000000,9.000000,9,0,0.000000,0.000000,0.000000,0.\n");
    EXPECT_DOUBLE_EQ(g.GetMeanTr(), 9.0);  // no transitions: the black pixel count
    EXPECT_EQ(g.GetClass(), 0);
}

TEST_F(BlockClassifierTest, NamesFileNeedsExactlyElevenNamesOfAtMost99Characters)
{
    auto ok = WithNames(NamesText(ElevenNames()));
    // ASSERT, because the lines below index into the names.
    ASSERT_EQ(ok->NamesOk(), 1);
    EXPECT_STREQ(ok->GetVariableNames()[5], "Mean_Tr");
    EXPECT_STREQ(ok->GetVariableNames()[6], "Black_Pix");

    QList<QByteArray> ten = ElevenNames();
    ten.removeLast();
    QList<QByteArray> twelve = ElevenNames();
    twelve << "F4";
    QList<QByteArray> longName = ElevenNames();
    // 100 characters is refused, while the 99 set just below is accepted.
    longName[0] = QByteArray(100, 'h');
    QList<QByteArray> longestName = ElevenNames();
    longestName[0] = QByteArray(99, 'h');
    QByteArray commented = NamesText(ElevenNames());
    // A line starting with '|' is a comment; it is inserted just before the Area line.
    commented.insert(commented.indexOf("Area"), "| a comment: on its own line.\n");
    QByteArray unfinished = NamesText(ten) + "F3";  // the end of the file leaves F3 without its colon

    EXPECT_EQ(WithNames(NamesText(ten))->NamesOk(), 0);
    EXPECT_EQ(WithNames(NamesText(twelve))->NamesOk(), 0);
    EXPECT_EQ(WithNames(NamesText(longName))->NamesOk(), 0);
    EXPECT_EQ(WithNames(NamesText(longestName))->NamesOk(), 1);
    EXPECT_EQ(WithNames(commented)->NamesOk(), 1);
    EXPECT_EQ(WithNames(unfinished)->NamesOk(), 0);
    EXPECT_EQ(CBlockClassifier(Path("page.tif"), Path("absent")).NamesOk(), 0);
    // The installed names file passes the same checks.
    EXPECT_EQ(CBlockClassifier(Path("page.tif"), InstalledNamesFile()).NamesOk(), 1);

    // The file is read again once it changed, though its size stays (the last name loses
    // its colon), and not found once it is gone.
    ASSERT_EQ(WithNames(NamesText(ElevenNames()))->NamesOk(), 1);
    QByteArray colonLost = NamesText(ElevenNames());
    // Swapping the last colon for a space keeps the file's size, so only its content and time
    // differ.
    colonLost[colonLost.lastIndexOf(':')] = ' ';
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(Path("Names")).constData(), &before), 0);
    WriteFile(Path("Names"), colonLost);
    // The modification time moves one second past the old one, with the access time kept, so the
    // change shows even on a coarse clock.
    const timespec later[2] = {before.st_atim, {before.st_mtim.tv_sec + 1, before.st_mtim.tv_nsec}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(Path("Names")).constData(), later, 0), 0);
    EXPECT_EQ(CBlockClassifier(Path("page.tif"), Path("Names")).NamesOk(), 0);
    ASSERT_TRUE(QFile::remove(Path("Names")));
    EXPECT_EQ(CBlockClassifier(Path("page.tif"), Path("Names")).NamesOk(), 0);

    // Every run checks the names first.
    auto bad = WithNames(NamesText(ten));
    // Two refused runs leave two identical problems.
    EXPECT_EQ(bad->LearnBatch({}), 0);
    EXPECT_EQ(bad->TestInstances({}), 0);
    const Problem refusal{kNamesNotOk, PromptIcon::Stop};
    EXPECT_EQ(bad->TakeProblems(), (Problems{refusal, refusal}));
}

TEST_F(BlockClassifierTest, DescriptionFileReader)
{
    struct Case {
        const char* text;
        int ok;
        int count;
    };
    // Twelve values before the class: one more than the eleven variables.
    const QByteArray twelve = "1,2,3,4,5,6,7,8,9,10,11,12,1.\n";
    // A 100-digit token is refused.
    const QByteArray longToken = QByteArray(100, '1') + ",1.\n";
    const Case cases[] = {
        {"1,2,3,4,5,6,7,8,9,10,11,1.\n2,2,2,2,2,2,2,2,2,2,2,2.\n", 1, 2},
        {"1,-2,1.\n", 0, 0},
        {"1, 2,1.\n", 0, 0},
        {"1,x,1.\n", 0, 0},
        {twelve.constData(), 0, 0},
        {",1.\n", 0, 0},   // an empty token is no number
        {"1,2.\n", 1, 1},  // fewer values than variables
        {"1,2,3.", 1, 1},  // no line end after the last full stop
        {"1,2,3.\r\n\r\n4,5,6.\r\n", 1, 2},
        {"1,2,3.\n4,5", 0, 0},  // a row cut off before its class
        {longToken.constData(), 0, 0},
        {"", 1, 0},
        {"1,14.,3,6.\n", 1, 1},              // "14." is one number: it swallows nothing
        {"1,14.,3,6.\n1,2.5.3,6.\n", 0, 0},  // two full stops make no number
        {"1,2,3\r\n4,5,6\r\n", 1, 2},        // CR LF rows without their full stops
        {"1,2,3.\n1,2,35", 0, 0},            // the end of the text cuts the class short
        {"1,2,7.\n", 0, 0},                  // a class the names file does not list
        {"1,2,3.\n1,2,.\n", 0, 0},           // no class
    };
    // WithNames writes the Names file that every reader below loads.
    auto classifier = WithNames(NamesText(ElevenNames()));
    for (const Case& c : cases) {
        CBlockClassifier reader(Path("page.tif"), Path("Names"));
        // The result, the count and the list length must all agree.
        EXPECT_EQ(reader.ReadInstances(QByteArray(c.text)), c.ok) << c.text;
        EXPECT_EQ(reader.GetInstanceCount(), c.count) << c.text;
        EXPECT_EQ(Instance_List_Length(reader.GetInstances()), c.count) << c.text;
    }

    {
        CBlockClassifier reader(Path("page.tif"), Path("Names"));
        ASSERT_EQ(reader.ReadInstances(QByteArray("1,14.,3,6.\n")), 1);
        EXPECT_EQ(Instance_List_Length(reader.GetInstances()), 1);
        // "14." is the single value 14, so the list holds 1, 14 and 3, and the class is 6; the
        // first node is the last value, 3.
        EXPECT_DOUBLE_EQ(reader.GetInstances()->values->number, 3.0);
        EXPECT_STREQ(reader.GetInstances()->label, "6");
        ASSERT_EQ(reader.ReadInstances(QByteArray("1,2,3\r\n")), 1);
        // Without a full stop, the last token of a CR LF row is its class.
        EXPECT_STREQ(reader.GetInstances()->label, "3");
    }
    // Every refusal names its row.
    const struct {
        // Row numbers count blank lines too: the cut class in the first case sits on row 3.
        const char* text;
        const char* error;
    } refusals[] = {
        {"1,2,3.\n\n1,2,35", "Row 3: the file ends before the class"},
        {"1,2,3.\r\n1,2,7.\r\n", "Row 2: the class '7' is not listed in the Names file"},
        {"1,2,3.\n1,2.5.3,6.\n", "Row 2: '2.5.3' is not one number"},
        {"1,x,3.\n", "Row 1: the character 'x' is not allowed"},
        {"1,2,3,4,5,6,7,8,9,10,11,12,1.\n", "Row 1: more values than the 11 variables"},
    };
    for (const auto& r : refusals) {
        CBlockClassifier reader(Path("page.tif"), Path("Names"));
        EXPECT_EQ(reader.ReadInstances(QByteArray(r.text)), 0) << r.text;
        EXPECT_EQ(reader.GetReadError(), QString::fromLatin1(r.error)) << r.text;
    }

    CBlockClassifier reader(Path("page.tif"), Path("Names"));
    // Class names come from the first line of the Names file, in order.
    EXPECT_EQ(reader.GetClassNames(), (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
    ASSERT_EQ(reader.ReadInstances(QByteArray("1.5,2,3.\n7,8,6.\n")), 1);
    // Last line first, each value list last value first.
    const Instance_Node* last = reader.GetInstances();
    EXPECT_STREQ(last->label, "6");
    const Instance_Node* first = last->next;
    EXPECT_STREQ(first->label, "3");
    ASSERT_NE(first->values, nullptr);
    EXPECT_DOUBLE_EQ(first->values->number, 2.0);
    // Each value carries its column's variable name: 2 in the second column is Length, and 1.5 in
    // the first is Height.
    EXPECT_STREQ(first->values->name, "Length");
    EXPECT_DOUBLE_EQ(first->values->next->number, 1.5);
    EXPECT_STREQ(first->values->next->name, "Height");
    // Only the two values are nodes; the class is kept in the label.
    EXPECT_EQ(first->values->next->next, nullptr);
}

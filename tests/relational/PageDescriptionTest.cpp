// Test and training descriptions of pages for classification and understanding, compared
// byte for byte with expected files written from the file format.
#include "relational/PageDescription.h"
#include "DescriptionFixtures.h"
#include "layout/model/Layout.h"
#include "platform/Paths.h"
#include "relational/DescriptionTexts.h"
#include "relational/LearnExampleWriter.h"
#include "relational/NaxoInterface.h"
#include "relational/language/DescriptionLanguage.h"
#include "store/ClassLabelRecords.h"
#include "tests/common/StoredNames.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

using namespace DescriptionFixtures;

namespace {

QList<int> Numbers(const CLayout& layout)
{
    // Block numbers of frame2 in level order, used to see the order the writer leaves.
    QList<int> numbers;
    const CLevelLay* level = layout.GetLevel(kLevelFrame2);
    for (int i = 0; i < level->GetCount(); ++i) numbers.append(level->GetAt(i)->GetNumber());
    return numbers;
}

int Count(const QString& text, const QString& pattern)
{
    // Counts the regular expression's matches; the cast narrows QString's qsizetype count.
    return static_cast<int>(text.count(QRegularExpression(pattern)));
}

}  // namespace

using PageDescriptionTest = DescriptionTest;

TEST_F(PageDescriptionTest, ClassificationTestFileGetsOneHeaderAndAnObjectPerCall)
{
    auto page = FourBlockPage("Letter");
    CNaxoInterface naxo;
    naxo.SetUser(kUser);
    naxo.SetMode("Testing");
    // Append flag 1: the second call adds an object to the file the first call wrote.
    naxo.SetAppendFlag(1);
    for (const char* name : {"Letter1", "Letter2"}) {
        const WriteResult written = naxo.WriteTestDescription(name, *page, LearningTask::Classification(), 1, 1);
        ASSERT_TRUE(written.ok()) << written.error().toStdString();
    }
    ExpectFile(Paths::TaskFilePath(LearningTask::Classification(), TaskFile::Test, kUser), "ClassifNaxoTest.dat");
    // Writing the description sorts frame2 by block number.
    EXPECT_EQ(Numbers(*page), (QList<int>{0, 1, 2, 3})) << "frame2 ends sorted by block number";
    // The recogniser's input file names the rule file and then the test file, each quoted and
    // ending in ".\r\n".
    EXPECT_EQ(ReadBytes(naxo.Exchange().InputFile()),
              ("'" + Paths::TaskFilePath(LearningTask::Classification(), TaskFile::Rules, kUser) + "'.\r\n'" +
               Paths::TaskFilePath(LearningTask::Classification(), TaskFile::Test, kUser) + "'.\r\n")
                  .toUtf8());

    // Append flag 0 writes the file anew: one header, one object.
    naxo.SetAppendFlag(0);
    ASSERT_TRUE(naxo.WriteTestDescription("Letter1", *page, LearningTask::Classification(), 1, 1).ok());
    const QString text =
        QString::fromUtf8(ReadBytes(Paths::TaskFilePath(LearningTask::Classification(), TaskFile::Test, kUser)));
    EXPECT_EQ(text.count("concept_list("), 1);
    EXPECT_EQ(text.count("object("), 1);
}

TEST_F(PageDescriptionTest, RecognitionOfANestedClassWritesUnknownLabelsInTheClassFolder)
{
    auto page = FourBlockPage("Invoice");
    CNaxoInterface naxo;
    naxo.SetUser(kUser);
    naxo.SetMode("Recog");
    // Invoice is nested under Letter, so its files go in the folder Letter/Invoice.
    ASSERT_EQ(Chain("Invoice"), (QStringList{"Letter", "Invoice"}));
    const QString folder = Paths::UserUnderDir(kUser) + "/Letter/Invoice";
    EXPECT_EQ(Paths::UserClassDir(kUser, Chain("Invoice")), folder);
    // The same description is written twice, and the expected file is what two Recog writes leave
    // behind.
    for (int run = 0; run < 2; ++run) {
        const WriteResult written = naxo.WriteTestDescription("Inv1", *page, LearningTask::Understanding(), 1, 1);
        ASSERT_TRUE(written.ok()) << written.error().toStdString();
    }
    ExpectFile(folder + "/InvoiceNaxoTest.dat", "InvoiceNaxoTest.dat");
    EXPECT_EQ(ReadBytes(naxo.Exchange().InputFile()),
              ("'" + folder + "/InvoiceNaxo.rul'.\r\n'" + folder + "/InvoiceNaxoTest.dat'.\r\n").toUtf8());
    EXPECT_EQ(page->GetBlock(kLevelFrame2, 3)->GetLabelList(), (QStringList{"Date", "Sender"}))
        << "labels are only read";
}

TEST_F(PageDescriptionTest, TrainingFilesCarryTheLearnersHeaderAndTheValidatedTargets)
{
    auto page = FourBlockPage("Letter");
    CLearnExampleWriter writer;
    writer.SetUser(kUser);
    // Page 1 of 1, classification: the file is compared byte for byte with its expected copy.
    WriteResult written = writer.WriteExample("Letter1", *page, LearningTask::Classification(), 1, 1);
    ASSERT_TRUE(written.ok()) << written.error().toStdString();
    ExpectFile(Paths::TaskFilePath(LearningTask::Classification(), TaskFile::Training, kUser), "ClassifNaxoTrain.dat");

    // Understanding writes to the class's own training file; page 2 of 3 sets that page's
    // position.
    written = writer.WriteExample("Letter1", *page, LearningTask::Understanding(), 2, 3);
    ASSERT_TRUE(written.ok()) << written.error().toStdString();
    const QString trainFile = Paths::UserUnderDir(kUser) + "/Letter/LetterNaxoTrain.dat";
    ExpectFile(trainFile, "LetterNaxoTrain.dat");

    // A second example is appended without a header; its name is lower-cased.
    const QByteArray first = ReadBytes(trainFile);
    ASSERT_TRUE(writer.WriteExample("LETTER1", *page, LearningTask::Understanding(), 0, 0).ok());
    const QByteArray both = ReadBytes(trainFile);
    ASSERT_TRUE(both.startsWith(first));
    const QString added = QString::fromUtf8(both.mid(first.size()));
    // The appended object starts straight after the previous text, with the name lower-cased and
    // the class as its first target.
    EXPECT_TRUE(added.startsWith("object('letter1',[class(1)=.letter,\r\n")) << added.toStdString();
    EXPECT_FALSE(added.contains("page(1)")) << "page count 0 writes no page position";
    // No descriptor header is repeated in the appended text.
    EXPECT_FALSE(added.contains("descriptor("));
}

TEST_F(PageDescriptionTest, PagePositionsAndEmptyPages)
{
    CNaxoInterface naxo;
    naxo.SetUser(kUser);
    naxo.SetMode("Testing");
    const QString testFile = Paths::TaskFilePath(LearningTask::Understanding(), TaskFile::Test, kUser, Chain("memo"));
    const QString clauses =
        QString::fromUtf8(ExpectedOnDisk("InvoiceNaxoTest.dat")).section("\r\n\r\n\r\n", 1).section("object(", 0, 0);
    ASSERT_TRUE(clauses.startsWith("bk(1, "));
    const struct {
        int number, count;
        const char* fact;
    } positions[] = {{2, 2, "page(1)=.last,"},
                     {2, 3, "page(1)=.last_but_one,"},
                     {2, 4, "page(1)=.intermediate,"},
                     {1, 1, "page(1)=.first,"},
                     {3, 0, nullptr}};
    for (const auto& position : positions) {
        // A new empty layout for each case, so only the position fact changes.
        CLayout empty;
        empty.SetDocumentClass("memo");
        ASSERT_TRUE(naxo.WriteTestDescription("m", empty, LearningTask::Understanding(), position.number, position.count).ok());
        const QString text = QString::fromUtf8(ReadBytes(testFile));
        // memo has no label but "undefined": no concept, no label target, no dangling comma.
        const QString object = QStringLiteral("object('m',[class(1)=.memo],\r\n[") +
                               (position.fact ? QString(position.fact) + "\r\n" : QString()) +
                               "part_of(1,2)=.true]).\r\n\r\n";
        // The whole file holds exactly one object, so each write here replaces the file rather
        // than appending to it.
        EXPECT_EQ(text, "concept_list([]).\r\n\r\n\r\n" + clauses + object) << position.number << "/" << position.count;
    }
}

TEST_F(PageDescriptionTest, AnAreasTypeIsItsRowsAgainstThePagesBodyType)
{
    // A paragraph of five rows 10 units high, 15 from top to top; a note of three rows 7 high,
    // 11 apart; a rule one unit high and a picture holding no line. The page's body type is the
    // median line height, the rule left out (10), its pitch the median distance of the areas'
    // rows (15): the note's rows are 0.7 of the body's type and 11/15 of its pitch. A rule
    // holds no type, nor one row a pitch.
    CLayout page;
    page.SetDocumentClass("Book");
    AddBlock(page, kLevelFrame2, {20, 20, 420, 100}, kBlockText);
    AddBlock(page, kLevelFrame2, {20, 120, 420, 160}, kBlockText);
    AddBlock(page, kLevelFrame2, {20, 110, 420, 112}, kBlockHorizontalLine);
    AddBlock(page, kLevelFrame2, {20, 200, 420, 400}, kBlockImage);
    AddBlock(page, kLevelFrame2, {20, 420, 420, 440}, kBlockText);
    // Paragraph rows: tops 22, 37, …, 82, each 10 high, 15 apart.
    for (int row = 0; row < 5; ++row) AddBlock(page, kLevelLines, {22, 22 + 15 * row, 418, 32 + 15 * row}, kBlockText);
    // Note rows: tops 122, 133, 144, each 7 high, 11 apart.
    for (int row = 0; row < 3; ++row) AddBlock(page, kLevelLines, {22, 122 + 11 * row, 418, 129 + 11 * row}, kBlockText);
    AddBlock(page, kLevelLines, {20, 110, 420, 111}, kBlockHorizontalLine);
    // A single mixed row 12 high in the last text area (object 6).
    AddBlock(page, kLevelLines, {22, 422, 418, 434}, kBlockMixed);
    PageDescription::PageObject object;
    object.name = "p";
    object.task = &LearningTask::Understanding();
    object.documentClass = ClassLabelName::FromStore("Book");
    const QString understood = PageDescription::ObjectText(page, object);
    // Values are per mille of the body: heights 7,7,7,10×5,12 (the rule left out) have median 10,
    // so the note's 7 gives 700 and the row of 12 gives 1200. Pitch 11/15 gives 733. ObjectText
    // ends each fact with a bare newline.
    EXPECT_TRUE(understood.contains("type_height(2)=.1000,\ntype_height(3)=.700,\ntype_height(6)=.1200,\n"
                                    "line_pitch(2)=.1000,\nline_pitch(3)=.733,\n"))
        << understood.toStdString();
    // The rule (object 4) and the picture (object 5) have no type; object 6 has one row and so no
    // pitch.
    for (const char* none : {"type_height(4)", "type_height(5)", "line_pitch(4)", "line_pitch(5)", "line_pitch(6)"})
        EXPECT_FALSE(understood.contains(none)) << none;
    object.task = &LearningTask::Classification();
    // Classification descriptions carry no type or pitch facts.
    EXPECT_FALSE(PageDescription::ObjectText(page, object).contains("type_height"));
    // A page analysed into frame2 areas alone (no lines) describes none.
    CLayout areasOnly;
    AddBlock(areasOnly, kLevelFrame2, {20, 20, 420, 100}, kBlockText);
    object.task = &LearningTask::Understanding();
    EXPECT_FALSE(PageDescription::ObjectText(areasOnly, object).contains("type_height"));
}

TEST_F(PageDescriptionTest, AnAreasPitchHoldsWhereTheAnalysisLeftOutOneOfItsRows)
{
    // The page of the test above, its note's third row of four missing from the lines (as when
    // the analysis joins it to a rule or leaves it out): the distance over the gap is two
    // pitches, never half of one, so the note is still set 11/15 of the body's pitch.
    CLayout page;
    page.SetDocumentClass("Book");
    AddBlock(page, kLevelFrame2, {20, 20, 420, 100}, kBlockText);
    AddBlock(page, kLevelFrame2, {20, 120, 420, 170}, kBlockText);
    for (int row = 0; row < 5; ++row) AddBlock(page, kLevelLines, {22, 22 + 15 * row, 418, 32 + 15 * row}, kBlockText);
    // Note rows 0, 1 and 3: the gaps are 11 and 22. The 22 counts as two pitches, so the pitch
    // stays 11.
    for (int row : {0, 1, 3}) AddBlock(page, kLevelLines, {22, 122 + 11 * row, 418, 129 + 11 * row}, kBlockText);
    PageDescription::PageObject object;
    object.name = "p";
    object.task = &LearningTask::Understanding();
    object.documentClass = ClassLabelName::FromStore("Book");
    const QString understood = PageDescription::ObjectText(page, object);
    EXPECT_TRUE(understood.contains("line_pitch(2)=.1000,\nline_pitch(3)=.733,\n")) << understood.toStdString();
}

TEST_F(PageDescriptionTest, LevelsOfMoreThan140BlocksAreDescribedWhole)
{
    // 15 rows of 10 blocks, numbered row by row: block k is object k + 2.
    CLayout page;
    page.SetDocumentClass("Letter");
    for (int row = 0; row < 15; ++row)
        for (int col = 0; col < 10; ++col)
            AddBlock(page, kLevelFrame2, {10 + col * 60, 10 + row * 40, 50 + col * 60, 30 + row * 40}, kBlockText);
    CNaxoInterface naxo;
    naxo.SetUser(kUser);
    naxo.SetMode("Recog");
    ASSERT_TRUE(naxo.WriteTestDescription("big", page, LearningTask::Classification(), 1, 1).ok());
    const QString text =
        QString::fromUtf8(ReadBytes(Paths::TaskFilePath(LearningTask::Classification(), TaskFile::Test, kUser)));
    // 150 part_of facts. The one right after "[" has no newline before it, so 149 match.
    EXPECT_EQ(Count(text, R"(\npart_of\(1,\d+\)=\.true)"), 149);  // the first follows "[" directly
    EXPECT_TRUE(text.contains("[part_of(1,2)=.true,\r\npart_of(1,3)=.true,"));
    EXPECT_TRUE(text.contains("\r\npart_of(1,151)=.true,\r\n"));
    // Block 149 is row 14: top 10+14·40=570, bottom 590, centre 580.
    EXPECT_TRUE(text.contains("\r\ny_pos_centre(151)=.580,\r\n"));
    // Below each other in every column; right of the next two in every row.
    EXPECT_EQ(Count(text, R"(on_top\(\d+,\d+\))"), 14 * 10);
    EXPECT_TRUE(text.contains("\r\non_top(141,151)=.true,\r\n"));
    // Each block is related to the next one and the one after it in its row: 9+8 pairs per row,
    // times 15 rows. Object 149 is two to the left of 151.
    EXPECT_EQ(Count(text, R"(to_right\(\d+,\d+\))"), 15 * (9 + 8));
    EXPECT_TRUE(text.contains("\r\nto_right(149,151)=.true,\r\n"));
    // Three alignment facts for each pair of column neighbours, and three for each adjacent pair
    // in a row.
    EXPECT_EQ(Count(text, R"(alignment\(\d+,\d+\)=\.only_\w+_col)"), 14 * 10 * 3);
    EXPECT_EQ(Count(text, R"(alignment\(\d+,\d+\)=\.only_\w+_row)"), 15 * 9 * 3);
    EXPECT_TRUE(text.contains("\r\nalignment(150,151)=.only_middle_row,\r\n"));
    EXPECT_FALSE(
        QString::fromLatin1(ReadBytes(Paths::TaskFilePath(LearningTask::Classification(), TaskFile::Test, kUser)))
            .contains(QRegularExpression("[^\r]\n")))
        << "every line end is CR LF";
}

TEST_F(PageDescriptionTest, NamesTheLanguageCannotCarryAreRefusedAndNothingIsWritten)
{
    // Stored before the check at creation existed.
    CLabelSet labels;
    CGerarchiaLabelSet().AddLink(labels.GetLabelId(kUser, StoredName("Letter"), StoredName("ROOT")),
                                 labels.AddLabel(kUser, StoredName("Letter"), StoredName("due date")));
    auto page = FourBlockPage("Letter");
    CLearnExampleWriter writer;
    writer.SetUser(kUser);
    const QString trainFile =
        Paths::TaskFilePath(LearningTask::Understanding(), TaskFile::Training, kUser, Chain("Letter"));
    // The stored label "due date" holds a space, so the write is refused, the error quotes the
    // name, and no training file is made.
    WriteResult written = writer.WriteExample("Letter1", *page, LearningTask::Understanding(), 1, 1);
    EXPECT_FALSE(written.ok());
    EXPECT_TRUE(written.error().contains("\"due date\"")) << written.error().toStdString();
    EXPECT_FALSE(QFileInfo::exists(trainFile));

    CNaxoInterface naxo;
    naxo.SetUser(kUser);
    naxo.SetMode("Testing");
    // The example name holds a quote, so it is refused and nothing is written.
    written = naxo.WriteTestDescription("it's", *page, LearningTask::Classification(), 1, 1);
    EXPECT_FALSE(written.ok());
    EXPECT_FALSE(QFileInfo::exists(Paths::TaskFilePath(LearningTask::Classification(), TaskFile::Test, kUser)));
    EXPECT_EQ(naxo.Exchange().Folder(), "");  // nothing written for the recogniser

    // A label holding a comma is refused by name.
    page->GetBlock(kLevelFrame2, 0)->SetLabels({"a,b"});
    page->SetDocumentClass("memo");
    written = writer.WriteExample("m", *page, LearningTask::Understanding(), 1, 1);
    EXPECT_FALSE(written.ok());
    EXPECT_TRUE(written.error().contains("\"a,b\""));

    page->SetDocumentClass("Unknown");
    written = writer.WriteExample("m", *page, LearningTask::Understanding(), 1, 1);
    // A class the user lacks is reported with the user's name.
    EXPECT_EQ(written.error().toStdString(), "The document class \"Unknown\" is not a class of the user anna.");

    // A task of no page writes nothing rather than a file of another task.
    page->SetDocumentClass("Letter");
    const LearningTask& correction = LearningTask::CorrectGlobalAnalysis();
    EXPECT_EQ(writer.WriteExample("m", *page, correction, 1, 1).error(),
              "\"Correct Global Analysis\" is no learning task of a page.");
    EXPECT_EQ(naxo.WriteTestDescription("m", *page, correction, 1, 1).error(),
              "\"Correct Global Analysis\" is no learning task of a page.");
    // A refused task creates neither classification file.
    EXPECT_FALSE(QFileInfo::exists(Paths::TaskFilePath(LearningTask::Classification(), TaskFile::Training, kUser)));
    EXPECT_FALSE(QFileInfo::exists(Paths::TaskFilePath(LearningTask::Classification(), TaskFile::Test, kUser)));
}

TEST_F(PageDescriptionTest, StoredNamesTheLearnerWouldMisreadAreNamedAndNothingIsWritten)
{
    // Names the creation check refuses, stored directly: a label that is a predicate of the page's facts,
    // a label beside its twin, a class beside its twin.
    CLabelSet labels;
    // "width" is a predicate name of the page's facts. "sender" stands beside the twin "Sender"
    // that Invoice already has.
    for (const auto& [className, label] : {std::pair{"Letter", "width"}, std::pair{"Invoice", "sender"}})
        CGerarchiaLabelSet().AddLink(labels.GetLabelId(kUser, StoredName(className), StoredName("ROOT")),
                                     labels.AddLabel(kUser, StoredName(className), StoredName(label)));
    // "MEMO" stands beside the stored class "memo".
    CGerarchiaClassiSet().AddClass(kUser, StoredName("MEMO"), StoredName("ROOT"));
    const struct {
        const char* pageClass;
        const LearningTask& task;
        QStringList named;
    } cases[] = {
        {"Letter", LearningTask::Understanding(), {"\"width\""}},
        {"Invoice", LearningTask::Understanding(), {"\"Sender\"", "\"sender\""}},
        {"memo", LearningTask::Classification(), {"\"memo\"", "\"MEMO\""}},
    };
    for (const auto& c : cases) {
        auto page = FourBlockPage(c.pageClass);
        CLearnExampleWriter writer;
        writer.SetUser(kUser);
        const WriteResult written = writer.WriteExample("p", *page, c.task, 1, 1);
        EXPECT_FALSE(written.ok()) << c.pageClass;
        // The error quotes each name involved, both twins where there are two.
        for (const QString& name : c.named) EXPECT_TRUE(written.error().contains(name)) << written.error().toStdString();
        EXPECT_FALSE(QFileInfo::exists(Paths::TaskFilePath(c.task, TaskFile::Training, kUser, Chain(c.pageClass))));
    }
}

// Every predicate and keyword the writers put in a file, and the values of their own, is a
// word no class or label may be.
TEST(DescriptionTexts, NoNameIsAWordTheWritersWrite)
{
    namespace DL = DescriptionTexts;
    // All header texts the writers produce, joined so every predicate can be collected.
    const QString headers = DL::UnderstandingDescriptors() + DL::ClassificationDescriptors() + DL::PageDescriptor() +
                            DL::CorrectGlobalDescriptors() + DL::PageBackgroundClauses() +
                            DL::PageLearnerParameters() + DL::CorrectGlobalLearnerParameters() +
                            DL::CorrectGlobalConceptList();
    // The value keywords the writers use, which appear without a following "(".
    QSet<QString> words{"true", "false", "null", "reject", "undefined"};
    // Each lower-case word directly before "(" is a predicate or keyword.
    for (const QRegularExpressionMatch& m : QRegularExpression("([a-z_]+)\\(").globalMatch(headers))
        words.insert(m.captured(1));
    // Checks that words from several of the headers were collected.
    ASSERT_TRUE(words.contains("x_pos_centre_s") && words.contains("verbosity") && words.contains("at_page"));
    for (const QString& word : words) {
        // The upper-case form is refused too, so the check on names ignores case.
        EXPECT_FALSE(ClassLabelName::IsValid(word)) << word.toStdString();
        EXPECT_FALSE(ClassLabelName::IsValid(word.toUpper())) << word.toStdString();
    }
}

TEST_F(PageDescriptionTest, FailedWritesAreReportedAndAppendsAreWhole)
{
    auto page = FourBlockPage("Letter");
    CLearnExampleWriter writer;
    writer.SetUser(kUser);
    ASSERT_TRUE(QDir().mkpath(Paths::TaskFilePath(LearningTask::Classification(), TaskFile::Training,
                                                  kUser)));  // a folder where the file should be
    const WriteResult written = writer.WriteExample("Letter1", *page, LearningTask::Classification(), 1, 1);
    EXPECT_FALSE(written.ok());
    // The error names the file that could not be written.
    EXPECT_TRUE(written.error().contains("ClassifNaxoTrain.dat")) << written.error().toStdString();

    // The recogniser's folder is missing: the description says so.
    ASSERT_TRUE(QDir(Paths::RecogDir()).removeRecursively());
    CNaxoInterface naxo;
    naxo.SetUser(kUser);
    // The write stops at the missing folder, and the error names it.
    EXPECT_EQ(naxo.WriteTestDescription("Letter1", *page, LearningTask::Classification(), 1, 1).error(),
              Paths::RecogDir() + " not found!");
}

TEST_F(PageDescriptionTest, WhatTheWritersWriteTheReaderReads)
{
    const QStringList expected = QDir(TestEnvironment::TestDataDir() + "/relational/expected").entryList(QDir::Files);
    // The seven expected files are the ones the other tests compare against.
    ASSERT_EQ(expected.size(), 7);
    for (const QString& name : expected) {
        try {
            // Parse throws a SyntaxError on text it cannot read; the catch below turns that into a
            // failure for the file.
            const Description::File file = Description::Parse(QString::fromUtf8(ExpectedOnDisk(name)));
            EXPECT_TRUE(file.hasConceptList) << name.toStdString();
            EXPECT_FALSE(file.objects.empty()) << name.toStdString();
            const QString text = QString::fromUtf8(ExpectedOnDisk(name));
            for (const Description::Object& object : file.objects) {
                EXPECT_FALSE(object.targets.empty());
                // Each fact read, written back, is the text the file holds: one writer of facts.
                for (const Description::Literal& fact : object.facts)
                    EXPECT_TRUE(text.contains(fact.ToText())) << name.toStdString() << ": " << fact.ToText().toStdString();
            }
        } catch (const Description::SyntaxError& e) {
            ADD_FAILURE() << name.toStdString() << ": " << e.text().toStdString();
        }
    }

    // A page of a type the vocabulary lacks, a label in two blocks, the position facts.
    auto page = FourBlockPage("Letter");
    // Type 9 is not in the vocabulary.
    page->GetBlock(kLevelFrame2, 2)->SetType(9);
    CLearnExampleWriter writer;
    writer.SetUser(kUser);
    // Page 1 of 2 makes the position "first".
    ASSERT_TRUE(writer.WriteExample("Letter1", *page, LearningTask::Understanding(), 1, 2).ok());
    const Description::File file = Description::ParseFile(
        Paths::TaskFilePath(LearningTask::Understanding(), TaskFile::Training, kUser, Chain("Letter")));
    ASSERT_EQ(file.objects.size(), 1u);
    // The file read back has four background clauses and two concepts.
    EXPECT_EQ(file.background.size(), 4u);
    EXPECT_EQ(file.concepts.size(), 2u);
    const Description::Object& object = file.objects.front();
    EXPECT_EQ(object.name, "letter1");
    EXPECT_EQ(object.targets.size(), 1u + 4 * 2);  // the class, then each label once per block
    EXPECT_EQ(object.facts.front().ToText(), "page(1)=.first");
    int blankTypes = 0;
    for (const Description::Literal& fact : object.facts) {
        if (fact.predicate == "type_of" && fact.value.text == " ") ++blankTypes;
    }
    // Blank types are written as a single space and read back as such.
    EXPECT_EQ(blankTypes, 2) << "type 0 and the unknown type 9 read as unclassified";
}

TEST_F(PageDescriptionTest, UndefinedInAnyCaseIsNeverAConceptNorATarget)
{
    CLabelSet labels;
    // Stores the label "Undefined" for memo, spelled with a capital.
    CGerarchiaLabelSet().AddLink(labels.GetLabelId(kUser, StoredName("memo"), StoredName("ROOT")),
                                 labels.AddLabel(kUser, StoredName("memo"), StoredName("Undefined")));
    CLayout page;
    page.SetDocumentClass("memo");
    AddBlock(page, kLevelFrame2, {0, 0, 10, 10}, kBlockText, {"Undefined"});
    CNaxoInterface naxo;
    naxo.SetUser(kUser);
    naxo.SetMode("Testing");
    // Page 0 of 0, so no page position comes before part_of.
    ASSERT_TRUE(naxo.WriteTestDescription("m", page, LearningTask::Understanding(), 0, 0).ok());
    const QString text = QString::fromUtf8(
        ReadBytes(Paths::TaskFilePath(LearningTask::Understanding(), TaskFile::Test, kUser, Chain("memo"))));
    EXPECT_TRUE(text.startsWith("concept_list([]).")) << text.toStdString();
    // The only target is the class; the block labelled "Undefined" adds none.
    EXPECT_TRUE(text.contains("object('m',[class(1)=.memo],\r\n[part_of(1,2)=.true,")) << text.toStdString();
}

// The learner as the workbench runs it: training files that the example writers make, the
// start file naming one of them, rules that the recogniser then applies to held-out pages;
// and the engine on small hand-written files.
#include "tools/naxo/Learner.h"
#include "DescriptionFixtures.h"
#include "layout/model/Layout.h"
#include "platform/Paths.h"
#include "relational/LearnExampleWriter.h"
#include "relational/NaxoInterface.h"
#include "relational/language/DescriptionLanguage.h"
#include "tests/common/FaultInjection.h"
#include "tests/common/StoredNames.h"
#include "tests/common/TestEnvironment.h"
#include "tools/recog/Recogniser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <map>
#include <sys/stat.h>
#include <tuple>

using namespace DescriptionFixtures;

namespace {

struct ProgramRun {
    int exitCode = -1;
    QString err;
};

ProgramRun RunProgram(const QString& program, const QString& folder, const QStringList& args = {})
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(program, args);
    EXPECT_TRUE(process.waitForFinished(120000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardError())};
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

QString Stem(const QString& path)
{
    return path.left(path.size() - 4);
}

// Starts the learner as the workbench does: the start file in its folder names the training
// file, the program runs there without arguments.
ProgramRun Learn(const QString& training)
{
    EXPECT_TRUE(QDir().mkpath(Paths::LearnerDir()));
    WriteBytes(Paths::LearnerStartFile(), ("'" + training + "'. \r\n").toUtf8());
    return RunProgram(QStringLiteral(VELTRA_NAXO_EXECUTABLE), Paths::LearnerDir());
}

// The learnt rules become the task's rule file (as an import and a recognition would write
// them), then the recogniser runs on the RecogInput.dat the description writer left.
QByteArray Recognise(const QString& learnt, const QString& ruleFile, const CNaxoInterface& writer)
{
    QFile::remove(ruleFile);
    EXPECT_TRUE(QFile::copy(learnt, ruleFile));
    const ProgramRun run = RunProgram(QStringLiteral(VELTRA_RECOG_EXECUTABLE), writer.Exchange().Folder());
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    return ReadBytes(writer.Exchange().OutputFile());
}

struct BlockSpec {
    Rect rect;
    int type;
    QStringList labels;
};

std::unique_ptr<CLayout> Page(const QString& documentClass, const std::vector<BlockSpec>& blocks)
{
    auto layout = std::make_unique<CLayout>();
    layout->SetDocumentClass(documentClass);
    layout->SetImageLength(3300);
    layout->SetImageWidth(2400);
    for (const BlockSpec& block : blocks) AddBlock(*layout, kLevelFrame2, block.rect, block.type, block.labels);
    return layout;
}

// A letter: the sender's block at the top left, the date at the right below it, a body of
// text and a signature. Page i moves and resizes them a little.
std::unique_ptr<CLayout> LetterPage(int i)
{
    return Page("Letter", {{{20 + i * 3, 10, 260 + i * 4, 40 + i}, kBlockText, {"Sender"}},
                           {{400 - i * 2, 60 + i, 560, 80 + i}, kBlockText, {"Date"}},
                           {{20, 120 + i * 5, 560, 600 - i * 4}, kBlockText, {"undefined"}},
                           {{20 + i, 650, 200 + i * 3, 680}, kBlockText, {"undefined"}}});
}

// An invoice: a logo and a title beside it, a table and the total below it.
std::unique_ptr<CLayout> InvoicePage(int i)
{
    return Page("Invoice", {{{20, 10 + i * 2, 120 + i, 70}, kBlockImage, {"undefined"}},
                            {{150, 20, 560 - i * 3, 50}, kBlockText, {"undefined"}},
                            {{20, 200, 560, 500 + i * 10}, kBlockGraphic, {"undefined"}},
                            {{400, 520 + i * 10, 560, 540 + i * 10}, kBlockText, {"Total"}}});
}

// One column cut into a heading section and a section of two text columns side by side;
// `split` cuts that section into its two halves, as the user's correction does.
std::unique_ptr<CLayout> TwoColumnPage(int i, bool split)
{
    auto layout = std::make_unique<CLayout>();
    layout->SetImageLength(3200);
    layout->SetImageWidth(2400);
    layout->SetResolution(300);
    const int top = 120 + i * 10;
    CBlock* heading = AddBlock(*layout, kLevelBasicBlocks, {10, 10, 590, 90}, kBlockText);
    CBlock* left = AddBlock(*layout, kLevelBasicBlocks, {10, top + 10, 280 - i, 790}, kBlockText);
    CBlock* right = AddBlock(*layout, kLevelBasicBlocks, {320 + i, top + 10, 590, 790}, kBlockText);
    const Rect page(0, 0, 600, 800);
    auto column = std::make_unique<CColumn>(page);
    column->SetNumber(1);
    column->MakeName();
    column->SetParentName(RegionName(page));
    column->SetBlocks({heading, left, right});
    const auto section = [&](const Rect& r, CBlockList blocks) { AddSection(*layout, *column, r, std::move(blocks)); };
    section(Rect(0, 0, 600, 100), {heading});
    if (split) {
        section(Rect(0, top, 300, 800), {left});
        section(Rect(300, top, 600, 800), {right});
    } else {
        section(Rect(0, top, 600, 800), {left, right});
    }
    layout->GetColumns().push_back(std::move(column));
    return layout;
}

class LearnerTest : public DescriptionTest {
protected:
    void WriteExample(const QString& name, CLayout& page, const LearningTask& task)
    {
        CLearnExampleWriter writer;
        writer.SetUser(kUser);
        const WriteResult written = writer.WriteExample(name, page, task, 1, 1);
        ASSERT_TRUE(written.ok()) << written.error().toStdString();
    }
    void WriteRecognition(const QString& name, CLayout& page, const LearningTask& task, int append)
    {
        m_recogniser.SetUser(kUser);
        m_recogniser.SetMode("Recog");
        m_recogniser.SetAppendFlag(append);
        const WriteResult written = m_recogniser.WriteTestDescription(name, page, task, 1, 1);
        ASSERT_TRUE(written.ok()) << written.error().toStdString();
    }
    CNaxoInterface m_recogniser;
    // The recogniser's first label of each frame2 area of a page ("undefined" for an area it
    // gives none), with the rules learnt from the Book class's training file.
    QStringList FirstLabels(CLayout& page)
    {
        const QString training =
            Paths::TaskFilePath(LearningTask::Understanding(), TaskFile::Training, kUser, Chain("Book"));
        WriteRecognition("Held", page, LearningTask::Understanding(), 0);
        const QStringList answers =
            QString::fromUtf8(
                Recognise(Stem(training) + ".rul",
                          Paths::TaskFilePath(LearningTask::Understanding(), TaskFile::Rules, kUser, Chain("Book")),
                          m_recogniser))
                .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QStringList labels;
        for (int i = 0; i < page.GetBlockCount(kLevelFrame2); ++i) {
            const QString area = QStringLiteral("(%1)=.true").arg(i + 2);
            const auto first = std::find_if(answers.begin(), answers.end(),
                                            [&](const QString& answer) { return answer.endsWith(area); });
            labels << (first == answers.end() ? QStringLiteral("undefined") : first->chopped(area.size()));
        }
        return labels;
    }
    void ExpectLearnt(const QString& training)
    {
        const ProgramRun run = Learn(training);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QString status = QString::fromUtf8(ReadBytes(Stem(training) + ".psm"));
        EXPECT_TRUE(status.startsWith("reading " + training + "\r\n")) << status.toStdString();
        EXPECT_TRUE(status.contains("\r\nfinished: ")) << status.toStdString();
        const QString report = QString::fromUtf8(ReadBytes(Stem(training) + ".out"));
        EXPECT_TRUE(report.contains("\r\nrules: ")) << report.toStdString();
        EXPECT_FALSE(report.contains("error")) << report.toStdString();
        // The rule file reads back and holds nothing the recogniser would refuse.
        EXPECT_NO_THROW(Description::ParseFile(Stem(training) + ".rul"));
    }
};

}  // namespace

TEST_F(LearnerTest, ClassRulesLearntFromTheWritersTrainingFileClassifyHeldOutPages)
{
    for (int i = 0; i < 4; ++i) {
        WriteExample(QStringLiteral("Letter%1").arg(i), *LetterPage(i), LearningTask::Classification());
        WriteExample(QStringLiteral("Invoice%1").arg(i), *InvoicePage(i), LearningTask::Classification());
    }
    const QString training = Paths::TaskFilePath(LearningTask::Classification(), TaskFile::Training, kUser);
    ExpectLearnt(training);
    const QString rules = QString::fromUtf8(ReadBytes(Stem(training) + ".rul"));
    // The concepts in the order of the user's classes, the rules in the order of the concepts.
    EXPECT_TRUE(rules.startsWith("concept_list([class(_)=.invoice,class(_)=.memo,class(_)=.letter]).\r\n"))
        << rules.toStdString();
    EXPECT_TRUE(rules.contains("rule(1,[class(X)=.invoice],")) << rules.toStdString();
    EXPECT_TRUE(rules.contains("[class(X)=.letter],")) << rules.toStdString();
    const QString report = QString::fromUtf8(ReadBytes(Stem(training) + ".out"));
    EXPECT_TRUE(report.contains("concept class(_)=.letter: 4 positive, 4 negative examples")) << report.toStdString();
    EXPECT_TRUE(report.contains("concept class(_)=.memo: 0 positive, 8 negative examples\r\n  no positive example"));

    WriteRecognition("Held1", *LetterPage(5), LearningTask::Classification(), 0);
    WriteRecognition("Held2", *InvoicePage(5), LearningTask::Classification(), 1);
    WriteRecognition("Held3", *InvoicePage(-1), LearningTask::Classification(), 1);
    WriteRecognition("Held4", *LetterPage(-1), LearningTask::Classification(), 1);
    EXPECT_EQ(Recognise(Stem(training) + ".rul",
                        Paths::TaskFilePath(LearningTask::Classification(), TaskFile::Rules, kUser), m_recogniser),
              "class(1)=.letter\r\nclass(1)=.invoice\r\nclass(1)=.invoice\r\nclass(1)=.letter\r\n");

    // The same training file gives the same rules.
    const QByteArray first = ReadBytes(Stem(training) + ".rul");
    ASSERT_EQ(Learn(training).exitCode, 0);
    EXPECT_EQ(ReadBytes(Stem(training) + ".rul"), first);
}

TEST_F(LearnerTest, AnExampleWriterKilledHalfWayLeavesATrainingFileTheLearnerReads)
{
    WriteExample(QStringLiteral("Letter0"), *LetterPage(0), LearningTask::Classification());
    WriteExample(QStringLiteral("Invoice0"), *InvoicePage(0), LearningTask::Classification());
    {
        ScopedKillPoint kill("append:half-written");
        CLearnExampleWriter writer;
        writer.SetUser(kUser);
        EXPECT_THROW(
            (void)writer.WriteExample(QStringLiteral("Letter1"), *LetterPage(1), LearningTask::Classification(), 1, 1),
            KilledAt);
    }
    for (int i = 2; i < 4; ++i) {
        WriteExample(QStringLiteral("Letter%1").arg(i), *LetterPage(i), LearningTask::Classification());
        WriteExample(QStringLiteral("Invoice%1").arg(i), *InvoicePage(i), LearningTask::Classification());
    }
    const QString training = Paths::TaskFilePath(LearningTask::Classification(), TaskFile::Training, kUser);
    ExpectLearnt(training);
    const QByteArray text = ReadBytes(training);
    EXPECT_EQ(text.count("object('"), 6);
    EXPECT_FALSE(text.contains("'letter1'"));
}

TEST_F(LearnerTest, LabelRulesLearntFromTheWritersTrainingFileLabelHeldOutBlocks)
{
    for (int i = 0; i < 5; ++i)
        WriteExample(QStringLiteral("Letter%1").arg(i), *LetterPage(i), LearningTask::Understanding());
    const QString training =
        Paths::TaskFilePath(LearningTask::Understanding(), TaskFile::Training, kUser, Chain("Letter"));
    ExpectLearnt(training);
    const QString rules = QString::fromUtf8(ReadBytes(Stem(training) + ".rul"));
    EXPECT_TRUE(rules.startsWith("concept_list([sender(_)=.true,date(_)=.true]).\r\n")) << rules.toStdString();

    WriteRecognition("Held1", *LetterPage(6), LearningTask::Understanding(), 0);
    WriteRecognition("Held2", *LetterPage(-2), LearningTask::Understanding(), 1);
    EXPECT_EQ(Recognise(Stem(training) + ".rul",
                        Paths::TaskFilePath(LearningTask::Understanding(), TaskFile::Rules, kUser, Chain("Letter")),
                        m_recogniser),
              "sender(2)=.true\r\ndate(3)=.true\r\nsender(2)=.true\r\ndate(3)=.true\r\n");
}

// A page of data/structure-gt as the workbench would hold it after labelling: each ground-truth
// region of a role the class has a label for becomes a frame2 text block with that label, in
// layout units (a quarter of a pixel). With noRole, the areas a user leaves without a label
// are there too: each separator (a rule line, typed graphic as our analysis mostly types
// them) and a speck of type text in the lower margin, 6 by 2 units.
std::unique_ptr<CLayout> BookPage(const QString& name, int widthPixels, int heightPixels, bool noRole = false)
{
    static const QHash<QString, QString> labels{{"Text:page-number", "PageNumber"},
                                                {"Text:header", "RunningHead"},
                                                {"Text:paragraph", "Body"},
                                                {"Text:footnote", "Footnote"},
                                                {"Text:signature-mark", "SignatureMark"}};
    auto layout = std::make_unique<CLayout>();
    layout->SetDocumentClass("Book");
    layout->SetImageWidth(short(widthPixels));
    layout->SetImageLength(short(heightPixels));
    const std::vector<TestEnvironment::ZoneRegion> zones =
        TestEnvironment::ReadZones(TestEnvironment::SourceDir() + "/data/structure-gt/" + name + ".zones");
    EXPECT_FALSE(zones.empty()) << name.toStdString();
    for (const TestEnvironment::ZoneRegion& z : zones) {
        const bool separator = noRole && z.kind == QLatin1String("Separator");
        if (!labels.contains(z.kind) && !separator) continue;
        AddBlock(*layout, kLevelFrame2, Rect(z.left / 4, z.top / 4, (z.left + z.width) / 4, (z.top + z.height) / 4 + 1),
                 separator ? kBlockGraphic : kBlockText, separator ? QStringList() : QStringList{labels.value(z.kind)});
    }
    if (noRole) {
        const int x = widthPixels / 4 * 6 / 10, y = heightPixels / 4 * 97 / 100;
        AddBlock(*layout, kLevelFrame2, Rect(x, y, x + 6, y + 2), kBlockText, {});
    }
    return layout;
}

TEST_F(LearnerTest, LabelsLearntFromOneBooksPagesLabelAPageOfAnother)
{
    CClassLabelHierarchy classes;
    CUserManager::GetClasses(kUser, classes);
    classes.AppendClass(StoredName("ROOT"), StoredName("Book"), StoredNames({"ROOT", "ROOT", "ROOT", "ROOT", "ROOT"}),
                        StoredNames({"undefined", "PageNumber", "Body", "Footnote", "SignatureMark"}));
    CUserManager manager;
    manager.SaveClassesAndLabels(classes, kUser);
    manager.CreateClassDirectories(classes, kUser);

    // A novel's pages (one scan, 834 by 1497 pixels): a page number on top, paragraphs, footnotes.
    for (const char* page : {"0023", "0031", "0038", "0040", "0041", "0043", "0050", "0122", "0146"}) {
        const QString name = QStringLiteral("clauren_mimil_1815_") + page;
        WriteExample(name, *BookPage(name, 834, 1497), LearningTask::Understanding());
    }
    const QString training =
        Paths::TaskFilePath(LearningTask::Understanding(), TaskFile::Training, kUser, Chain("Book"));
    ExpectLearnt(training);

    // The pages of another book, larger and in other type; their regions' roles are the
    // answer. A page's first answer for an area is its label.
    int right = 0, areas = 0, pageNumbers = 0;
    for (const char* page : {"0146", "0168", "0176", "0186"}) {
        const auto held = BookPage(QStringLiteral("bebel_frau_1879_") + page, 1534, 2330);
        const QStringList given = FirstLabels(*held);
        for (int i = 0; i < held->GetBlockCount(kLevelFrame2); ++i) {
            QStringList labels;
            held->GetBlock(kLevelFrame2, i)->GetLabels(labels);
            const QString truth = labels.value(0).toLower();
            const bool correct = given[i] == truth;
            ++areas;
            right += correct ? 1 : 0;
            pageNumbers += correct && truth == QLatin1String("pagenumber") ? 1 : 0;
        }
    }
    // 20 areas: 4 page numbers, 10 paragraphs, 6 footnotes. Rules in layout units of the
    // smaller book label 15 of them right (the body's lower paragraphs lie where that book's
    // footnotes start); its shares of the page carry over better.
    EXPECT_EQ(areas, 20);
    EXPECT_EQ(pageNumbers, 4);
    EXPECT_GE(right, 17);
}

// The development pages of data/structure-gt with their sizes in pixels (the README's table).
std::vector<std::tuple<QString, int, int>> DevelopmentPages()
{
    std::vector<std::tuple<QString, int, int>> pages;
    QFile readme(TestEnvironment::SourceDir() + "/data/structure-gt/README.md");
    EXPECT_TRUE(readme.open(QIODevice::ReadOnly | QIODevice::Text));
    static const QRegularExpression row(R"(^\| (\S+) \|.*\| (\d+)x(\d+) \|$)");
    for (const QString& line : QString::fromUtf8(readme.readAll()).split('\n')) {
        const QRegularExpressionMatch m = row.match(line.trimmed());
        if (m.hasMatch()) pages.emplace_back(m.captured(1), m.captured(2).toInt(), m.captured(3).toInt());
    }
    return pages;
}

// Every development page of the other books taught as a user labels them, the rule lines and
// specks left without a label; a page of the book left out is labelled through the recogniser.
TEST_F(LearnerTest, AreasLeftWithoutALabelStayWithoutOnAnotherBooksPage)
{
    CClassLabelHierarchy classes;
    CUserManager::GetClasses(kUser, classes);
    classes.AppendClass(StoredName("ROOT"), StoredName("Book"),
                        StoredNames({"ROOT", "ROOT", "ROOT", "ROOT", "ROOT", "ROOT"}),
                        StoredNames({"undefined", "PageNumber", "RunningHead", "Body", "Footnote", "SignatureMark"}));
    CUserManager manager;
    manager.SaveClassesAndLabels(classes, kUser);
    manager.CreateClassDirectories(classes, kUser);
    const auto pages = DevelopmentPages();
    ASSERT_EQ(pages.size(), 32u);

    // A page with notes under a rule, and one with a running head beside the page number and
    // rules between its columns.
    std::map<QString, int> right, all;
    for (const QString& held :
         {QStringLiteral("bebel_frau_1879_0176"), QStringLiteral("ruempler_gartenbau_1882_0014")}) {
        const QString book = held.section('_', 0, -2);
        const QString training =
            Paths::TaskFilePath(LearningTask::Understanding(), TaskFile::Training, kUser, Chain("Book"));
        QFile::remove(training);
        for (const auto& [name, width, height] : pages)
            if (!name.startsWith(book + '_'))
                WriteExample(name, *BookPage(name, width, height, true), LearningTask::Understanding());
        ExpectLearnt(training);
        const auto it = std::find_if(pages.begin(), pages.end(), [&](const auto& p) { return std::get<0>(p) == held; });
        const auto page = BookPage(held, std::get<1>(*it), std::get<2>(*it), true);
        const QStringList answers = FirstLabels(*page);
        for (int i = 0; i < page->GetBlockCount(kLevelFrame2); ++i) {
            QStringList labels;
            page->GetBlock(kLevelFrame2, i)->GetLabels(labels);
            const QString truth = labels.isEmpty() ? QStringLiteral("undefined") : labels[0].toLower();
            const QString& given = answers[i];
            EXPECT_TRUE(truth != QLatin1String("undefined") || given == truth)
                << held.toStdString() << " area " << i + 2 << " of no role is labelled " << given.toStdString();
            ++all[truth];
            right[truth] += given == truth ? 1 : 0;
        }
    }
    // Three rule lines and two specks, all left undefined; two page numbers, one running
    // head, three notes and fifteen paragraphs. The paragraphs get their label (one of
    // ruempler's narrow ones at the foot of a column is taken for a note); the page numbers,
    // the running head and the notes of a book the rules never saw are not found yet: the
    // rules that tell them apart on the taught books test where they lie and how tall they
    // are, which the held-out books do otherwise.
    EXPECT_EQ(all, (std::map<QString, int>{
                       {"undefined", 5}, {"pagenumber", 2}, {"runninghead", 1}, {"footnote", 3}, {"body", 15}}));
    EXPECT_EQ(right["undefined"], 5);
    EXPECT_GE(right["body"], 14);
}

TEST_F(LearnerTest, CorrectionRulesLearntFromTheWritersExamplesProposeTheSplitOfAHeldOutPage)
{
    CLearnExampleWriter writer;
    writer.SetUser(kUser);
    for (int i = 0; i < 4; ++i) {
        const QString name = QStringLiteral("Page%1").arg(i);
        const QString section = QStringLiteral("split(s_0_%1_600_800) =. vertical").arg(120 + i * 10);
        ASSERT_TRUE(writer.WriteCorrectGlobalObject(name, *TwoColumnPage(i, false), {section}).ok());
        ASSERT_TRUE(writer.WriteCorrectGlobalExample(name, *TwoColumnPage(i, true)).ok());
    }
    const QString training = Paths::TaskFilePath(LearningTask::CorrectGlobalAnalysis(), TaskFile::Training, kUser);
    ExpectLearnt(training);
    const QString rules = QString::fromUtf8(ReadBytes(Stem(training) + ".rul"));
    EXPECT_TRUE(rules.contains("[split(X)=.vertical],")) << rules.toStdString();
    EXPECT_FALSE(rules.contains("[group(X,Y)=.true]")) << "no group was ever right";

    CNaxoInterface naxo;
    naxo.SetUser(kUser);
    naxo.SetMode("Recog");
    ASSERT_TRUE(naxo.WriteCorrectGlobalDescription("page9", *TwoColumnPage(3, false), 1, "").ok());
    EXPECT_EQ(Recognise(Stem(training) + ".rul",
                        Paths::TaskFilePath(LearningTask::CorrectGlobalAnalysis(), TaskFile::Rules, kUser), naxo),
              "split(s_0_150_600_800)=.vertical\r\n");
}

TEST_F(LearnerTest, ABrokenTrainingFileGivesAnErrorAndNoRuleFile)
{
    const QString folder = Paths::UserClassifDir(kUser);
    const QString training = folder + "/Broken.dat";
    WriteBytes(training, "concept_list([class(_)=.letter]).\r\n\r\nobject('a',[class(1)=.letter],\r\n[width(2)=.4,\r\n"
                         "height(2)=.(]).\r\n");
    WriteBytes(folder + "/Broken.rul", "rule(1,[class(X)=.letter],[]).\r\n");  // an earlier run's
    ProgramRun run = Learn(training);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("line 5")) << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder + "/Broken.rul"));
    EXPECT_TRUE(ReadBytes(folder + "/Broken.out").contains("\r\nerror: ")) << ReadBytes(folder + "/Broken.out").data();
    EXPECT_TRUE(ReadBytes(folder + "/Broken.psm").contains("\r\nerror: "));

    // A file that reads but cannot be learnt from, and a start file naming nothing.
    WriteBytes(training, "object('a',[class(1)=.letter],\r\n[width(2)=.4]).\r\n");
    run = Learn(training);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("no concept_list")) << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder + "/Broken.rul"));
    WriteBytes(Paths::LearnerStartFile(), "");
    EXPECT_EQ(RunProgram(QStringLiteral(VELTRA_NAXO_EXECUTABLE), Paths::LearnerDir()).exitCode, 1);
    EXPECT_EQ(RunProgram(QStringLiteral(VELTRA_NAXO_EXECUTABLE), Paths::LearnerDir(), {"--bogus"}).exitCode, 2);

    // A training file named as its own rule file is refused and left as it is.
    const QString named = folder + "/Own.rul";
    WriteBytes(named, "concept_list([class(_)=.letter]).\r\n");
    run = Learn(named);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("cannot also be the rule, report or status file")) << run.err.toStdString();
    EXPECT_EQ(ReadBytes(named), "concept_list([class(_)=.letter]).\r\n");
}

TEST_F(LearnerTest, TimeLimitsCountFromTheStartReadingIncluded)
{
    // A file that never ends: reading it waits for a writer that never comes.
    const QString folder = Paths::UserClassifDir(kUser);
    const QString endless = folder + "/Endless.dat";
    ASSERT_EQ(mkfifo(QFile::encodeName(endless).constData(), 0600), 0);
    const QString rules = folder + "/Some.rul";
    WriteBytes(rules, "rule(1,[class(X)=.letter],[]).\r\n");
    WriteBytes(Paths::RecogDir() + "/RecogInput.dat", ("'" + rules + "'.\r\n'" + endless + "'.\r\n").toUtf8());

    const ProgramRun recognised =
        RunProgram(QStringLiteral(VELTRA_RECOG_EXECUTABLE), Paths::RecogDir(), {"--max-seconds", "1"});
    EXPECT_EQ(recognised.exitCode, 1);
    EXPECT_EQ(recognised.err, "recog: time limit of 1 seconds exceeded\n");
    EXPECT_FALSE(QFileInfo::exists(Paths::RecogDir() + "/RecogOutput.dat"));
    EXPECT_TRUE(ReadBytes(folder + "/Endless.out").endsWith("\r\nerror: time limit of 1 seconds exceeded\r\n"))
        << ReadBytes(folder + "/Endless.out").data();

    const ProgramRun learnt =
        RunProgram(QStringLiteral(VELTRA_NAXO_EXECUTABLE), folder, {"--max-seconds", "1", endless});
    EXPECT_EQ(learnt.exitCode, 1);
    EXPECT_EQ(learnt.err, "naxo: time limit of 1 seconds exceeded\n");
    EXPECT_FALSE(QFileInfo::exists(folder + "/Endless.rul"));
    EXPECT_TRUE(ReadBytes(folder + "/Endless.psm").endsWith("\r\nerror: time limit of 1 seconds exceeded\r\n"))
        << ReadBytes(folder + "/Endless.psm").data();
}

TEST_F(LearnerTest, MemoryIsBoundedByTheCallersLimit)
{
    // Many facts: a file of some 30 MB, whose text alone, read, holds about twice the limit.
    const QString folder = Paths::UserClassifDir(kUser);
    const QString training = folder + "/Large.dat";
    QByteArray facts;
    for (int fact = 0; fact < 5000; ++fact)
        facts += "width(" + QByteArray::number(fact + 2) + ")=." + QByteArray::number(fact) + ",\r\n";
    QByteArray text = "concept_list([class(_)=.letter]).\r\n";
    for (int object = 0; object < 320; ++object)
        text +=
            "object('o" + QByteArray::number(object) + "',[class(1)=.letter],[" + facts + "part_of(1,2)=.true]).\r\n";
    WriteBytes(training, text);
    for (const auto& [program, arguments] :
         {std::pair{QStringLiteral(VELTRA_NAXO_EXECUTABLE), QStringList{"--max-memory", "48", training}},
          std::pair{QStringLiteral(VELTRA_RECOG_EXECUTABLE), QStringList{"--max-memory", "48"}}}) {
        WriteBytes(Paths::RecogDir() + "/RecogInput.dat",
                   ("'" + folder + "/None.rul'.\r\n'" + training + "'.\r\n").toUtf8());
        WriteBytes(folder + "/None.rul", "rule(1,[class(X)=.letter],[width(X)=.1]).\r\n");
        const ProgramRun run = RunProgram(program, Paths::RecogDir(), arguments);
        EXPECT_EQ(run.exitCode, 1) << program.toStdString();
        EXPECT_TRUE(run.err.endsWith(": memory limit of 48 MB exceeded\n")) << run.err.toStdString();
    }
    // A limit below what any run needs is refused.
    EXPECT_EQ(RunProgram(QStringLiteral(VELTRA_RECOG_EXECUTABLE), Paths::RecogDir(), {"--max-memory", "8"}).exitCode,
              2);
}

namespace {

// The rules learnt from the text; a run that fails is a failure of the test.
Naxo::Result LearnText(const QString& text)
{
    Naxo::Result result;
    const Status learnt = Naxo::Learn(Description::Parse(text), Naxo::Limits(), {}, result);
    EXPECT_TRUE(learnt.ok()) << learnt.text().toStdString();
    return result;
}

// The answers =.true the rules give the areas of the page, and the recogniser's report (a
// failed run is a failure of the test).
std::pair<QStringList, std::string> TrueLabels(const Description::File& rules, const Description::File& page)
{
    Recog::Result answers;
    EXPECT_TRUE(Recog::Recognise(rules, page, Recog::Limits(), answers).ok());
    QStringList labels;
    for (const QString& answer : answers.answers)
        if (answer.endsWith("=.true")) labels << answer;
    return {labels, answers.report.join('\n').toStdString()};
}

// Two blocks on every page, an image and a text of the same sizes; on the pages of class a
// the text lies on top of the image, on those of class b beside it. Only the relation tells.
QString StackedOrBeside()
{
    QString text = "concept_list([class(_)=.a]).\n";
    for (int i = 0; i < 6; ++i) {
        const bool stacked = i % 2 == 0;
        text += QStringLiteral("object('p%1',[class(1)=.%2],\n[part_of(1,2)=.true,\npart_of(1,3)=.true,\n"
                               "width(2)=.%3,\nwidth(3)=.%4,\ntype_of(2)=.text,\ntype_of(3)=.image,\n%5]).\n")
                    .arg(i)
                    .arg(stacked ? "a" : "b")
                    .arg(100 + i * 7)
                    .arg(140 - i * 5)
                    .arg(stacked ? "on_top(2,3)=.true" : "to_right(2,3)=.true");
    }
    return text;
}

}  // namespace

TEST(LearnerEngine, LearnsARelationBetweenAreasThatNoSingleAreaShows)
{
    const Naxo::Result result = LearnText(StackedOrBeside());
    EXPECT_EQ(result.rules, 1);
    EXPECT_TRUE(result.ruleText.contains(QRegularExpression(R"(rule\(1,\[class\(X\)=\.a\],\[.*on_top\()")))
        << result.ruleText.toStdString();
    EXPECT_EQ(LearnText(StackedOrBeside()).ruleText, result.ruleText);
}

// One area per page: wide areas are of class a, narrow ones are not; one narrow area is of
// class a and one wide area is not, as a mislabelled or odd area on real pages.
// With `kinds`, every page also has a kind, x or y, that its area's height tells without fault.
QString WideWithTwoOddOnes(const QString& settings, bool kinds = false)
{
    QString text = QStringLiteral("concept_list([class(_)=.a%1]).\n").arg(kinds ? ",kind(_)=.x" : "") + settings;
    const auto page = [&](int i, int width, bool a) {
        text += QStringLiteral("object('p%1',[class(1)=.%2%3],[part_of(1,2)=.true,\nwidth(2)=.%4%5]).\n")
                    .arg(i)
                    .arg(a ? "a" : "b")
                    .arg(kinds ? QStringLiteral(",kind(1)=.%1").arg(i % 2 ? "x" : "y") : QString())
                    .arg(width)
                    .arg(kinds ? QStringLiteral(",\nheight(2)=.%1").arg(i % 2 ? 80 : 20) : QString());
    };
    for (int i = 0; i < 20; ++i) page(i, 300 + 10 * i, true);
    for (int i = 0; i < 20; ++i) page(20 + i, 100 + 10 * i, false);
    page(40, 405, false);
    page(41, 155, true);
    return text;
}

TEST(LearnerEngine, AFewOddExamplesAreToleratedNotMemorised)
{
    // One clause for the 20 wide areas, the threshold halfway between the narrowest of them
    // (300) and the widest narrow one (290), 295, half a unit towards the wide ones (an area
    // 295 wide is as near the one side as the other); it covers the odd wide area (1 of 21
    // covered).
    // The odd narrow one stays uncovered: a clause for it alone would memorise it.
    const Naxo::Result tolerant = LearnText(WideWithTwoOddOnes(QString()));
    EXPECT_EQ(tolerant.rules, 1) << tolerant.ruleText.toStdString();
    EXPECT_TRUE(tolerant.ruleText.contains("width(Y)=.[295.5..")) << tolerant.ruleText.toStdString();
    EXPECT_TRUE(tolerant.report.join("\n").contains("no clause covers 4 or more of the 1 positive examples left"))
        << tolerant.report.join("\n").toStdString();

    // Without tolerance every clause must exclude the odd wide area and the odd narrow one
    // gets a clause of its own, a window between its neighbours 150 and 160.
    const Naxo::Result strict = LearnText(WideWithTwoOddOnes("noise(0).\nmin_pos(1).\n"));
    EXPECT_GE(strict.rules, 3) << strict.ruleText.toStdString();
    EXPECT_TRUE(strict.ruleText.contains("152.5") && strict.ruleText.contains("157.5"))
        << strict.ruleText.toStdString();
    const QString strictReport = strict.report.join("\n");
    EXPECT_TRUE(strictReport.contains(", 0 negative;")) << strictReport.toStdString();
    EXPECT_FALSE(strictReport.contains(QRegularExpression(", [1-9][0-9]* negative;"))) << strictReport.toStdString();

    // The rule that covers no negative comes first, though its concept is listed second.
    const Naxo::Result ordered = LearnText(WideWithTwoOddOnes(QString(), true));
    EXPECT_TRUE(ordered.ruleText.contains("rule(1,[kind(X)=.x],[part_of(X,Y)=.true,height(Y)=.[50.5.."))
        << ordered.ruleText.toStdString();
    EXPECT_TRUE(ordered.ruleText.contains("rule(2,[class(X)=.a],[part_of(X,Y)=.true,width(Y)=.[295.5.."))
        << ordered.ruleText.toStdString();
}

TEST(LearnerEngine, AreasNoLabelRuleAnswersGetTheLabelOfMostAreas)
{
    // Three labels: 5 areas of body, 2 of note, 1 of head; the kind alone tells them apart.
    QString labels = "concept_list([head(_)=.true,note(_)=.true,body(_)=.true]).\n";
    const char* kinds[] = {"body", "body", "note", "body", "head", "body", "note", "body"};
    for (int i = 0; i < 8; ++i) {
        QString targets;
        for (const char* label : {"head", "note", "body"})
            targets += QStringLiteral("%1%2(2)=.%3")
                           .arg(targets.isEmpty() ? "" : ",", label,
                                QLatin1String(label) == QLatin1String(kinds[i]) ? "true" : "false");
        labels +=
            QStringLiteral("object('p%1',[%2],[part_of(1,2)=.true,\nkind(2)=.k%3]).\n").arg(i).arg(targets, kinds[i]);
    }
    const Naxo::Result withDefault = LearnText(labels);
    EXPECT_TRUE(
        withDefault.ruleText.endsWith(QStringLiteral("default(%1,[body(X)=.true]).\n").arg(withDefault.rules + 1)))
        << withDefault.ruleText.toStdString();
    EXPECT_TRUE(withDefault.report.join("\n").contains("body(_)=.true, the label of most areas (5 of 8)"));
    // Read back, the default is a clause of its own, not a rule.
    const Description::File read = Description::Parse(withDefault.ruleText);
    ASSERT_EQ(read.defaults.size(), 1u);
    EXPECT_EQ(read.defaults[0].head[0].ToText(), "body(X)=.true");
    EXPECT_EQ(int(read.rules.size()), withDefault.rules);

    EXPECT_FALSE(LearnText(labels + "default_label(off).\n").ruleText.contains("default("));
    // Areas of none of the labels outnumber those of the most frequent label: no default.
    QString fewLabelled = labels;
    for (int i = 8; i < 14; ++i)
        fewLabelled += QStringLiteral("object('p%1',[head(2)=.false,note(2)=.false,body(2)=.false],"
                                      "[part_of(1,2)=.true,\nkind(2)=.kother]).\n")
                           .arg(i);
    EXPECT_FALSE(LearnText(fewLabelled).ruleText.contains("default(")) << LearnText(fewLabelled).ruleText.toStdString();
    // Classes and a single label have no default: a page no rule classifies is rejected.
    EXPECT_FALSE(LearnText(StackedOrBeside()).ruleText.contains("default("));
    EXPECT_FALSE(LearnText(QString(labels).replace("head(_)=.true,note(_)=.true,", "")).ruleText.contains("default("));
}

// One area per page, labelled body, note, mark or picture (or none): bodies are wide text
// areas, notes low text areas, one of body width, pictures narrow image areas, and one mark a
// narrow text area, the only one of a kind; the other areas are narrow text.
QString CompetingLabels()
{
    QString text = "concept_list([body(_)=.true,note(_)=.true,mark(_)=.true,picture(_)=.true]).\n";
    int page = 0;
    const auto area = [&](const char* label, int width, int height, const char* type, const char* kind) {
        QString targets;
        for (const char* l : {"body", "note", "mark", "picture"})
            targets += QStringLiteral("%1%2(2)=.%3")
                           .arg(targets.isEmpty() ? "" : ",", l, qstrcmp(l, label) == 0 ? "true" : "false");
        text += QStringLiteral("object('p%1',[%2],[part_of(1,2)=.true,\nwidth(2)=.%3,\nheight(2)=.%4,\n"
                               "type_of(2)=.%5%6]).\n")
                    .arg(page++)
                    .arg(targets)
                    .arg(width)
                    .arg(height)
                    .arg(type, *kind ? QStringLiteral(",\nkind(2)=.%1").arg(kind) : QString());
    };
    for (int i = 0; i < 20; ++i) area("body", 300 + 10 * i, 50 + i, "text", "");
    area("note", 350, 30, "text", "");
    area("note", 200, 12, "text", "");
    area("picture", 120, 80, "image", "");
    area("picture", 130, 90, "image", "");
    area("mark", 150, 50, "text", "m");
    for (int i = 0; i < 10; ++i) area("none", 100 + 10 * i, 50, "text", "");
    return text;
}

TEST(LearnerEngine, WhereRulesCompeteTheBestSupportedComesFirst)
{
    const Naxo::Result result = LearnText(CompetingLabels());
    const Description::File rules = Description::Parse(result.ruleText);
    QStringList heads, bodies, ahead, after;
    for (const Description::Clause& rule : rules.rules) {
        QStringList body;
        for (const Description::Literal& literal : rule.body) body << literal.ToText();
        if (rule.head[0].value.text == QLatin1String("false")) {
            (heads.isEmpty() ? ahead : after) << rule.head[0].predicate + QLatin1Char(':') + body.join(',');
            continue;
        }
        EXPECT_TRUE(after.isEmpty()) << result.ruleText.toStdString();
        heads << rule.head[0].predicate;
        bodies << body.join(',');
    }
    ASSERT_EQ(heads.size(), 4) << result.ruleText.toStdString();
    // Ahead of the label rules: each text label's answer false for pictures, a kind none of
    // its areas is; and the body's for areas as narrow as the ten of no label (100 to 190
    // wide against bodies of 300 and more: halfway, 245, taken in by the areas of no label),
    // a clause of what the area is that holds for no body. The mark (150 wide) and the
    // picture (120, 130) keep their rules.
    EXPECT_EQ(ahead, QStringList({"body:type_of(X)=.image", "note:type_of(X)=.image", "mark:type_of(X)=.image",
                                  "body:width(X)=.[0..245.5]"}))
        << result.ruleText.toStdString();
    // After them, for the default alone: no area narrower than half the narrowest body (50
    // high) is one.
    EXPECT_EQ(after, QStringList({"body:width(X)=.[0..25]", "body:height(X)=.[0..25]"}))
        << result.ruleText.toStdString();
    // The body rule (width alone) takes the wide note too: 20 of 21, 21/23 corrected, above
    // the notes' 2 of 2 (3/4); but on the area both hold the note rule is right, so it goes
    // first.
    EXPECT_LT(heads.indexOf("note"), heads.indexOf("body")) << result.ruleText.toStdString();
    EXPECT_TRUE(bodies[heads.indexOf("body")].contains("width(X)=.[")) << result.ruleText.toStdString();
    // The mark's rule of one area (2/3 corrected) comes after the body's, with which it
    // competes for no area.
    EXPECT_LT(heads.indexOf("body"), heads.indexOf("mark")) << result.ruleText.toStdString();
    // Every text label's rule holds for text areas only: some negative area of each is a
    // picture, so a picture of another page where a body would lie is no body.
    for (const char* label : {"body", "note", "mark"})
        EXPECT_TRUE(bodies[heads.indexOf(label)].contains("type_of(X)=.text")) << result.ruleText.toStdString();
    EXPECT_TRUE(bodies[heads.indexOf("picture")].contains("type_of(X)=.image")) << result.ruleText.toStdString();
}

// One area per page: wide bodies, and narrow areas of two kinds no fact tells apart, notes
// and areas the user left without a label, their widths and heights interleaved.
QString NotesLikeSpecks()
{
    QString text = "concept_list([body(_)=.true,note(_)=.true]).\n";
    const auto area = [&text](int page, const char* label, int width, int height) {
        text += QStringLiteral("object('p%1',[body(2)=.%2,note(2)=.%3],[part_of(1,2)=.true,\nwidth(2)=.%4,\n"
                               "height(2)=.%5,\ntype_of(2)=.text]).\n")
                    .arg(page)
                    .arg(qstrcmp(label, "body") == 0 ? "true" : "false", qstrcmp(label, "note") == 0 ? "true" : "false")
                    .arg(width)
                    .arg(height);
    };
    for (int i = 0; i < 20; ++i) area(i, "body", 300 + 10 * i, 50 + i);
    for (int i = 0; i < 10; ++i) area(20 + 2 * i, "note", 100 + 10 * i, 10 + i % 5);
    for (int i = 0; i < 10; ++i) area(21 + 2 * i, "none", 105 + 10 * i, 10 + (i + 2) % 5);
    return text;
}

TEST(LearnerEngine, AreasLikeThoseOfNoLabelGetNoDefaultWhateverOtherLabelsLookLike)
{
    // The areas of no label are learnt against the default label's areas, not against the
    // notes they are mixed with: they are small, a body is not. Learnt against the notes as
    // well, no clause would set them apart and the default would make every small area a body.
    const Naxo::Result learnt = LearnText(NotesLikeSpecks());
    EXPECT_TRUE(
        learnt.ruleText.contains(QRegularExpression(R"(\[body\(X\)=\.false\],\[(width|height)\(X\)=\.\[0\.\.)")))
        << learnt.ruleText.toStdString();
    EXPECT_TRUE(learnt.ruleText.contains("default(")) << learnt.ruleText.toStdString();
    Recog::Result answers;
    ASSERT_TRUE(
        Recog::Recognise(Description::Parse(learnt.ruleText),
                         Description::Parse(QStringLiteral("concept_list([body(_)=.true,note(_)=.true]).\n"
                                                           "object('q',[body(2)=.false,note(2)=.false,body(3)=.false,"
                                                           "note(3)=.false],[part_of(1,2)=.true,\npart_of(1,3)=.true,\n"
                                                           "width(2)=.150,\nheight(2)=.12,\ntype_of(2)=.text,\n"
                                                           "width(3)=.350,\nheight(3)=.60,\ntype_of(3)=.text]).\n")),
                         Recog::Limits(), answers)
            .ok());
    EXPECT_FALSE(answers.answers.contains("body(2)=.true")) << answers.answers.join(' ').toStdString();
    EXPECT_TRUE(answers.answers.contains("body(3)=.true")) << answers.answers.join(' ').toStdString();
}

// Pages of two bodies, a picture (typed graphic) and an area of no label: a bar typed graphic
// on even pages, a speck of text on odd ones. Each area is "label width height type", then
// any other facts of it as "predicate=value"; the labels are those of `labels`.
QString AreasOfSizes(const QList<QStringList>& pages, const QStringList& labels = {"body", "picture"})
{
    QString text = "concept_list([" + labels.join("(_)=.true,") + "(_)=.true]).\n";
    for (int p = 0; p < pages.size(); ++p) {
        QStringList targets, facts;
        for (int i = 0; i < pages[p].size(); ++i) {
            const QStringList area = pages[p][i].split(' ');
            const int id = i + 2;
            for (const QString& label : labels)
                targets << QStringLiteral("%1(%2)=.%3").arg(label).arg(id).arg(area[0] == label ? "true" : "false");
            facts << QStringLiteral("part_of(1,%1)=.true").arg(id)
                  << QStringLiteral("width(%1)=.%2").arg(id).arg(area[1])
                  << QStringLiteral("height(%1)=.%2").arg(id).arg(area[2])
                  << QStringLiteral("type_of(%1)=.%2").arg(id).arg(area[3]);
            for (const QString& fact : area.mid(4))
                facts << QStringLiteral("%1(%2)=.%3").arg(fact.section('=', 0, 0)).arg(id).arg(fact.section('=', 1));
        }
        text += QStringLiteral("object('p%1',[%2],[%3]).\n").arg(p).arg(targets.join(','), facts.join(",\n"));
    }
    return text;
}

// The labels the rules give the areas of the page.
QStringList LabelsOfAreas(const Naxo::Result& learnt, const QString& page)
{
    Recog::Result answers;
    EXPECT_TRUE(
        Recog::Recognise(Description::Parse(learnt.ruleText), Description::Parse(page), Recog::Limits(), answers).ok());
    QStringList labelled;
    for (const QString& answer : answers.answers)
        if (answer.endsWith("=.true")) labelled << answer;
    return labelled;
}

TEST(LearnerEngine, ALabelGoesToNoAreaMuchNarrowerThanTheAreasItWasLearntFrom)
{
    QList<QStringList> pages;
    for (int i = 0; i < 8; ++i)
        pages << QStringList{QStringLiteral("body %1 %2 text").arg(300 + 10 * i).arg(50 + i),
                             QStringLiteral("body %1 %2 text").arg(320 + 10 * i).arg(80 + i),
                             QStringLiteral("picture %1 %1 graphic").arg(100 + 5 * i),
                             i % 2 ? QStringLiteral("none 6 2 text") : QStringLiteral("none 200 2 graphic")};
    const Naxo::Result learnt = LearnText(AreasOfSizes(pages));
    // Another page: a body, a picture, a bar as tall as a picture but 4 wide, and a speck of
    // text. The pictures taught are 100 to 135 wide: the bar is narrower than half of that;
    // the bodies at least 50 high: the speck is no body, and gets no default.
    const QString page =
        AreasOfSizes({{"none 330 55 text", "none 80 120 graphic", "none 4 500 graphic", "none 9 3 text"}});
    EXPECT_EQ(LabelsOfAreas(learnt, page), QStringList({"body(2)=.true", "picture(3)=.true"}))
        << learnt.ruleText.toStdString();
}

TEST(LearnerEngine, ALabelOfSingleRowsGoesToNoAreaMuchLargerThanTheRowsItWasLearntFrom)
{
    // Marks are single rows 8 to 10 wide and 5 to 6 high, notes rows of text 150 to 185 wide
    // and 20 to 34 high, pictures 100 to 135 square; bodies 300 wide and more.
    const QStringList labels{"body", "picture", "mark", "note"};
    QList<QStringList> pages;
    for (int i = 0; i < 8; ++i)
        pages << QStringList{QStringLiteral("body %1 %2 text line_pitch=100").arg(300 + 10 * i).arg(50 + i),
                             QStringLiteral("picture %1 %1 graphic").arg(100 + 5 * i),
                             QStringLiteral("mark %1 %2 text").arg(8 + i % 3).arg(5 + i % 2),
                             QStringLiteral("note %1 %2 text line_pitch=80").arg(150 + 5 * i).arg(20 + 2 * i),
                             QStringLiteral("none 6 2 text")};
    const Naxo::Result learnt = LearnText(AreasOfSizes(pages, labels));
    // Another page: a mark as small as those taught; a row of text 25 wide (more than twice
    // the widest mark), no mark; a picture four times as wide as the widest taught and a note
    // of twice as many rows as the highest, both still what they are.
    const QString page = AreasOfSizes(
        {{"none 9 5 text", "none 25 6 text", "none 540 400 graphic", "none 170 70 text line_pitch=80"}}, labels);
    EXPECT_EQ(LabelsOfAreas(learnt, page), QStringList({"mark(2)=.true", "picture(4)=.true", "note(5)=.true"}))
        << learnt.ruleText.toStdString();
}

TEST(LearnerEngine, AnAreaHalfwayBetweenWhatALabelWasAndWhatItWasNotGetsNoLabel)
{
    // Marks and specks of the same size, told apart by their type alone: the marks' rows are
    // 875 thousandths of the body type, the specks' 375; halfway between lies 625.
    const QStringList labels{"body", "mark"};
    QList<QStringList> pages;
    for (int i = 0; i < 8; ++i)
        pages << QStringList{QStringLiteral("body %1 %2 text type_height=1000").arg(300 + 10 * i).arg(50 + i),
                             QStringLiteral("body %1 %2 text type_height=1000").arg(320 + 10 * i).arg(80 + i),
                             QStringLiteral("mark %1 6 text type_height=875").arg(10 + i % 3),
                             QStringLiteral("none %1 6 text type_height=375").arg(10 + (i + 1) % 3)};
    const Naxo::Result learnt = LearnText(AreasOfSizes(pages, labels));
    // Another page: areas of the marks' size with rows of 625 (as far from the marks as from
    // the specks), 700 and 550; only the one nearer the marks is a mark.
    const QString page = AreasOfSizes(
        {{"none 11 6 text type_height=625", "none 11 6 text type_height=700", "none 11 6 text type_height=550"}},
        labels);
    EXPECT_EQ(LabelsOfAreas(learnt, page), QStringList({"mark(3)=.true"})) << learnt.ruleText.toStdString();
}

TEST(LearnerEngine, ALabelAndTheDefaultGoToNoAreaSetInTypeMuchSmallerThanTheirAreas)
{
    // Bodies 300 wide and more in the page's body type (1000), notes 28 wide of one row or a
    // few in type of 700 to 770, and on three pages a row 60 wide of tiny type (300): the
    // lettering of a figure. The widths alone tell the three apart.
    const QStringList labels{"body", "note"};
    QList<QStringList> pages;
    for (int i = 0; i < 8; ++i) {
        pages << QStringList{QStringLiteral("body %1 %2 text type_height=1000").arg(300 + 10 * i).arg(50 + i),
                             QStringLiteral("note 28 %1 text type_height=%2").arg(i % 2 ? 7 : 30 + i).arg(700 + 10 * i)};
        if (i < 3) pages.back() << QStringLiteral("none 60 7 text type_height=300");
    }
    const Naxo::Result learnt = LearnText(AreasOfSizes(pages, labels));
    // Another page: a body and a note as taught; a row of a note's size in type of 450, less
    // than the notes' but more than half of it, still a note; the same row in type of 300, no
    // note; a block 100 wide, which only the default labels: a body in the body type, none in
    // type of 300.
    const QString page = AreasOfSizes({{"none 320 60 text type_height=1000", "none 28 30 text type_height=750",
                                        "none 28 7 text type_height=450", "none 28 7 text type_height=300",
                                        "none 100 40 text type_height=300", "none 100 40 text type_height=1000"}},
                                      labels);
    EXPECT_EQ(LabelsOfAreas(learnt, page),
              QStringList({"body(2)=.true", "note(3)=.true", "note(4)=.true", "body(7)=.true"}))
        << learnt.ruleText.toStdString();
}

// Pages of a running head and a page number in the top band, the head wide and the number
// narrow, over a body. With `bothOnOne`, the last page's head holds its page number and the
// user gave that area both labels.
QString HeadsAndNumbers(bool bothOnOne)
{
    QString text = "concept_list([header(_)=.true,page_number(_)=.true,body(_)=.true]).\n";
    const int pages = 8;
    for (int i = 0; i < pages; ++i) {
        const bool both = bothOnOne && i == pages - 1;
        text += QStringLiteral("object('p%1',[header(2)=.true,page_number(2)=.%2,body(2)=.false,"
                               "header(3)=.false,page_number(3)=.true,body(3)=.false,"
                               "header(4)=.false,page_number(4)=.false,body(4)=.true],\n"
                               "[part_of(1,2)=.true,\npart_of(1,3)=.true,\npart_of(1,4)=.true,\n"
                               "band(2)=.top,\nband(3)=.top,\nband(4)=.middle,\n"
                               "width(2)=.%3,\nwidth(3)=.%4,\nwidth(4)=.%5,\n"
                               "height(2)=.10,\nheight(3)=.10,\nheight(4)=.%6]).\n")
                    .arg(i)
                    .arg(both ? "true" : "false")
                    .arg(300 + 5 * i)
                    .arg(20 + i)
                    .arg(310 + 3 * i)
                    .arg(400 + 10 * i);
    }
    return text;
}

TEST(LearnerEngine, LabelsLearnFromEachOthersAreasAndAnAreaGetsTheOneLabelTaught)
{
    // Every area is an example of every label: the page numbers lie in the running heads'
    // band as negatives of the head, so the head's rule tells them apart by width.
    const Naxo::Result result = LearnText(HeadsAndNumbers(false));
    const QString report = result.report.join('\n');
    EXPECT_TRUE(report.contains("concept header(_)=.true: 8 positive, 16 negative examples")) << report.toStdString();
    const Description::File rules = Description::Parse(result.ruleText);
    bool headRule = false;
    for (const Description::Clause& rule : rules.rules) {
        if (rule.head[0].predicate != QLatin1String("header") || rule.head[0].value.text != QLatin1String("true"))
            continue;
        headRule = true;
        QStringList body;
        for (const Description::Literal& literal : rule.body) body << literal.ToText();
        EXPECT_TRUE(body.join(',').contains("width(X)=.[")) << result.ruleText.toStdString();
    }
    EXPECT_TRUE(headRule) << result.ruleText.toStdString();
    // No training area has two labels: the rule file says the labels exclude each other.
    ASSERT_EQ(rules.exclusive.size(), 1u) << result.ruleText.toStdString();
    EXPECT_EQ(Description::ListText(rules.exclusive[0]), "[header(_)=.true,page_number(_)=.true,body(_)=.true]");
    EXPECT_TRUE(result.ruleText.startsWith("concept_list([header(_)=.true,page_number(_)=.true,body(_)=.true]).\n\n"
                                           "exclusive([header(_)=.true,page_number(_)=.true,body(_)=.true]).\n"))
        << result.ruleText.toStdString();

    // A page of other widths: each area gets one label, its own.
    const Description::File held = Description::Parse(QStringLiteral(
        "object('q',[header(2)=.false,page_number(2)=.false,body(2)=.false,header(3)=.false,page_number(3)=.false,"
        "body(3)=.false,header(4)=.false,page_number(4)=.false,body(4)=.false],\n"
        "[part_of(1,2)=.true,\npart_of(1,3)=.true,\npart_of(1,4)=.true,\nband(2)=.top,\nband(3)=.top,\n"
        "band(4)=.middle,\nwidth(2)=.280,\nwidth(3)=.40,\nwidth(4)=.290,\nheight(2)=.12,\nheight(3)=.12,\n"
        "height(4)=.380]).\n"));
    const auto [labels, recognised] = TrueLabels(rules, held);
    EXPECT_EQ(labels, QStringList({"header(2)=.true", "page_number(3)=.true", "body(4)=.true"})) << recognised;

    // Where the user gave an area two labels, an area may get two: no such clause.
    EXPECT_TRUE(Description::Parse(LearnText(HeadsAndNumbers(true)).ruleText).exclusive.empty());
}

// Pages of two areas of one size, a head above a text, of one book's size (scale 1) or of
// another's three times as large. A test of where the head lies in layout units, halfway
// between the lowest head (35) and the highest text (60) of the smaller pages, misses every
// head of the larger.
QString HeadsAbove(int pages, int scale)
{
    QString text = "concept_list([head(_)=.true]).\n";
    for (int i = 0; i < pages; ++i)
        text += QStringLiteral("object('p%1',[head(2)=.true,head(3)=.false],[part_of(1,2)=.true,\npart_of(1,3)=.true,\n"
                               "width(2)=.%2,\nheight(2)=.%3,\nx_pos_centre(2)=.%4,\ny_pos_centre(2)=.%5,\n"
                               "width(3)=.%2,\nheight(3)=.%3,\nx_pos_centre(3)=.%4,\ny_pos_centre(3)=.%6]).\n")
                    .arg(i)
                    .arg(400 * scale)
                    .arg(10 * scale)
                    .arg(250 * scale)
                    .arg((20 + 3 * i) * scale)
                    .arg((60 + 5 * i) * scale);
    return text;
}

// Pages of one book of two paragraphs and two notes of one width, the notes set in smaller type
// (`type_height`, thousandths of the page's body type; left out, as descriptions written
// without it have it, when `typeHeights` is false). Where the notes lie and how tall they are
// change from page to page: on even pages they stand above the paragraphs.
QString NotesInSmallerType(int pages, bool typeHeights, int firstPage = 0)
{
    QString text = firstPage == 0 ? "concept_list([note(_)=.true,body(_)=.true]).\n" : "";
    for (int i = firstPage; i < firstPage + pages; ++i) {
        const bool notesFirst = i % 2 == 0;
        QString facts = "part_of(1,2)=.true,\npart_of(1,3)=.true,\npart_of(1,4)=.true,\npart_of(1,5)=.true";
        for (int area = 2; area <= 5; ++area) {
            const bool note = area >= 4;
            const int slot = notesFirst ? area % 4 : area - 2;
            facts += QStringLiteral(",\nwidth(%1)=.400,\nheight(%1)=.%2,\nx_pos_centre(%1)=.300,\ny_pos_centre(%1)=.%3,"
                                    "\ntype_of(%1)=.text")
                         .arg(area)
                         .arg(40 + 13 * ((i + area) % 5))
                         .arg(100 + 150 * slot);
            if (typeHeights)
                facts += QStringLiteral(",\ntype_height(%1)=.%2").arg(area).arg(note ? 720 + 10 * i : 980 + 15 * i);
        }
        text += QStringLiteral("object('p%1',[note(2)=.false,body(2)=.true,note(3)=.false,body(3)=.true,"
                               "note(4)=.true,body(4)=.false,note(5)=.true,body(5)=.false],\n[%2]).\n")
                    .arg(i)
                    .arg(facts);
    }
    return text;
}

TEST(LearnerEngine, NotesSetInSmallerTypeThanTheBodyAreToldInAnyBook)
{
    const Naxo::Result learnt = LearnText(NotesInSmallerType(8, true));
    EXPECT_TRUE(
        learnt.ruleText.contains(QRegularExpression(R"(rule\(\d+,\[note\(X\)=\.true\],\[[^\n]*type_height\(X\))")))
        << learnt.ruleText.toStdString();
    // A page of another book, twice the size, a note at the top and one at the foot.
    const Description::File page = Description::Parse(QStringLiteral(
        "concept_list([note(_)=.true,body(_)=.true]).\n"
        "object('other',[note(2)=.null,body(2)=.null,note(3)=.null,body(3)=.null,note(4)=.null,body(4)=.null],\n"
        "[part_of(1,2)=.true,\npart_of(1,3)=.true,\npart_of(1,4)=.true,\nwidth(2)=.800,\nheight(2)=.60,\n"
        "x_pos_centre(2)=.600,\ny_pos_centre(2)=.100,\ntype_of(2)=.text,\ntype_height(2)=.780,\nwidth(3)=.800,\n"
        "height(3)=.900,\nx_pos_centre(3)=.600,\ny_pos_centre(3)=.700,\ntype_of(3)=.text,\ntype_height(3)=.1000,\n"
        "width(4)=.800,\nheight(4)=.150,\nx_pos_centre(4)=.600,\ny_pos_centre(4)=.1300,\ntype_of(4)=.text,\n"
        "type_height(4)=.760]).\n"));
    const auto [labels, report] = TrueLabels(Description::Parse(learnt.ruleText), page);
    EXPECT_EQ(labels, QStringList({"note(2)=.true", "body(3)=.true", "note(4)=.true"})) << report;

    // A training file written without the fact reads and learns, and so does one whose later
    // examples carry it (LearnText fails the test on a failed run).
    LearnText(NotesInSmallerType(8, false));
    const Naxo::Result mixed = LearnText(NotesInSmallerType(8, false) + NotesInSmallerType(8, true, 8));
    EXPECT_TRUE(mixed.ruleText.contains("type_height(X)")) << mixed.ruleText.toStdString();
}

namespace {

// Adds a text area of notes or body to a page's targets and facts: its size, its centre (300
// across, y down) and its line pitch (none where 0).
void AddNoteOrBody(QString& targets, QString& facts, int area, bool note, int width, int height, int y, int pitch)
{
    facts += QStringLiteral(",\nwidth(%1)=.%2,\nheight(%1)=.%3,\nx_pos_centre(%1)=.300,\ny_pos_centre(%1)=.%4,"
                            "\ntype_of(%1)=.text")
                 .arg(area)
                 .arg(width)
                 .arg(height)
                 .arg(y);
    if (pitch > 0) facts += QStringLiteral(",\nline_pitch(%1)=.%2").arg(area).arg(pitch);
    targets += QStringLiteral("%1note(%2)=.%3,body(%2)=.%4")
                   .arg(targets.isEmpty() ? "" : ",")
                   .arg(area)
                   .arg(note ? "true" : "false", note ? "false" : "true");
}

// Pages of one book: three paragraphs of body and two notes each, in shuffled places. The
// body's column is 157 to 170 units wide, the notes 150 to 155 (one book's measures, 2 units
// apart); the body is set at a line pitch of 960 or more, the notes at 830 or less. One
// paragraph of the first page is a single row, with no pitch.
QString BodyAndNotesOfOneMeasure()
{
    QString text = "concept_list([note(_)=.true,body(_)=.true]).\n";
    for (int i = 0; i < 8; ++i) {
        QString targets, facts = "part_of(1,2)=.true,\npart_of(1,3)=.true,\npart_of(1,4)=.true,\n"
                                 "part_of(1,5)=.true,\npart_of(1,6)=.true";
        for (int area = 2; area <= 6; ++area) {
            const bool note = area >= 5;
            AddNoteOrBody(targets, facts, area, note, note ? 150 + (i + area) % 6 : 157 + (3 * i + area) % 14,
                          40 + 13 * ((i + area) % 5), 100 + 150 * ((area + i) % 5),
                          i == 0 && area == 2 ? 0
                          : note              ? 780 + 7 * i
                                              : 960 + 11 * i);
        }
        text += QStringLiteral("object('p%1',[%2],\n[%3]).\n").arg(i).arg(targets, facts);
    }
    return text;
}

}  // namespace

TEST(LearnerEngine, TheBodyIsToldByWhatHoldsInAnyBookNotByOneBooksMeasure)
{
    const Naxo::Result learnt = LearnText(BodyAndNotesOfOneMeasure());
    EXPECT_TRUE(
        learnt.ruleText.contains(QRegularExpression(R"(rule\(\d+,\[body\(X\)=\.true\],\[[^\n]*line_pitch\(X\))")))
        << learnt.ruleText.toStdString();
    // A page of a book of twice the measure: its body and its notes 320 units wide.
    const Description::File page = Description::Parse(QStringLiteral(
        "concept_list([note(_)=.true,body(_)=.true]).\n"
        "object('other',[note(2)=.null,body(2)=.null,note(3)=.null,body(3)=.null],\n"
        "[part_of(1,2)=.true,\npart_of(1,3)=.true,\nwidth(2)=.320,\nheight(2)=.500,\nx_pos_centre(2)=.300,\n"
        "y_pos_centre(2)=.400,\ntype_of(2)=.text,\nline_pitch(2)=.1000,\nwidth(3)=.320,\nheight(3)=.90,\n"
        "x_pos_centre(3)=.300,\ny_pos_centre(3)=.800,\ntype_of(3)=.text,\nline_pitch(3)=.800]).\n"));
    const auto [labels, report] = TrueLabels(Description::Parse(learnt.ruleText), page);
    EXPECT_EQ(labels, QStringList({"body(2)=.true", "note(3)=.true"})) << report;
}

namespace {

// Pages of one book, all areas of one height: two to four paragraphs of body, set at a line
// pitch of 960 or more, from 300 to at most 1170 units down, and one to three notes under
// them, at a pitch of 830 or less, from 1210 down. The first note of three pages is a single
// row, with no pitch, so only where the notes lie holds for all of them, and that by the one
// book's margin of 40 units.
QString NotesBelowTheBodyOfOneBook()
{
    QString text = "concept_list([note(_)=.true,body(_)=.true]).\n";
    for (int i = 0; i < 8; ++i) {
        const int paragraphs = 2 + i % 3, notes = 1 + (i + 1) % 3;
        QString targets, facts = "image_lenght(1)=.1400,\nimage_width(1)=.1000";
        for (int k = 0; k < paragraphs + notes; ++k) {
            const int area = k + 2;
            const bool note = k >= paragraphs;
            facts += QStringLiteral(",\npart_of(1,%1)=.true").arg(area);
            AddNoteOrBody(targets, facts, area, note, 300 + 5 * ((i + k) % 4), 80,
                          note ? 1330 - 60 * (paragraphs + notes - 1 - k)
                               : 300 + (850 + 5 * (i % 5)) * k / (paragraphs - 1),
                          k == paragraphs && i < 3 ? 0
                          : note                   ? 780 + 7 * i
                                                   : 960 + 11 * i);
        }
        text += QStringLiteral("object('p%1',[%2],\n[%3]).\n").arg(i).arg(targets, facts);
    }
    return text;
}

}  // namespace

TEST(LearnerEngine, NotesAreToldByTheirTypeRatherThanByOneBooksMargin)
{
    const Naxo::Result learnt = LearnText(NotesBelowTheBodyOfOneBook());
    EXPECT_TRUE(
        learnt.ruleText.contains(QRegularExpression(R"(rule\(\d+,\[note\(X\)=\.true\],\[[^\n]*line_pitch\(X\))")))
        << learnt.ruleText.toStdString();
    // A page of another book in two columns: the left one's note ends above the foot of the
    // right one's body, higher than the notes of the book learnt from.
    const Description::File page = Description::Parse(QStringLiteral(
        "concept_list([note(_)=.true,body(_)=.true]).\n"
        "object('other',[note(2)=.null,body(2)=.null,note(3)=.null,body(3)=.null,note(4)=.null,body(4)=.null],\n"
        "[image_lenght(1)=.1800,\nimage_width(1)=.1000,\npart_of(1,2)=.true,\npart_of(1,3)=.true,\npart_of(1,4)=.true,"
        "\n"
        "width(2)=.300,\nheight(2)=.900,\nx_pos_centre(2)=.300,\ny_pos_centre(2)=.750,\ntype_of(2)=.text,\n"
        "line_pitch(2)=.1000,\nwidth(3)=.300,\nheight(3)=.80,\nx_pos_centre(3)=.300,\ny_pos_centre(3)=.1400,\n"
        "type_of(3)=.text,\nline_pitch(3)=.800,\nwidth(4)=.300,\nheight(4)=.1400,\nx_pos_centre(4)=.700,\n"
        "y_pos_centre(4)=.1000,\ntype_of(4)=.text,\nline_pitch(4)=.1000]).\n"));
    const auto [labels, report] = TrueLabels(Description::Parse(learnt.ruleText), page);
    EXPECT_EQ(labels, QStringList({"body(2)=.true", "note(3)=.true", "body(4)=.true"})) << report;
}

TEST(LearnerEngine, PageRulesTestSharesOfThePageNotLayoutUnits)
{
    // Where a head lies tells it; the rule says so in shares or ranks of the page.
    const Naxo::Result relative = LearnText(HeadsAbove(6, 1));
    EXPECT_EQ(relative.rules, 1) << relative.ruleText.toStdString();
    for (const char* position : {"x_pos_centre(", "y_pos_centre("})
        EXPECT_FALSE(relative.ruleText.contains(position)) << relative.ruleText.toStdString();
    EXPECT_TRUE(relative.report.join("\n").contains("page_measures relative"));
    // Learnt on one size, the rule finds the heads of the larger pages.
    Recog::Result answers;
    ASSERT_TRUE(Recog::Recognise(Description::Parse(relative.ruleText), Description::Parse(HeadsAbove(3, 3)),
                                 Recog::Limits(), answers)
                    .ok());
    EXPECT_EQ(answers.answers.join(' '), "head(2)=.true head(2)=.true head(2)=.true");
    // With page_measures(all) the measures may be tested, and ties still go to the shares.
    const Naxo::Result all = LearnText(HeadsAbove(6, 1) + "page_measures(all).\n");
    EXPECT_TRUE(all.report.join("\n").contains("page_measures all"));
    EXPECT_EQ(all.ruleText, relative.ruleText);
}

// Pages of one column: a wide body and a page number above it, and under the body a rule
// the user left without a label. The classifier types the blocks of text "text" on some
// pages and "mixed" on others; `bodyType` types the bodies.
QString BodiesOfTwoTypes(int pages, const char* bodyType)
{
    QString text = "concept_list([body(_)=.true,folio(_)=.true]).\n";
    for (int i = 0; i < pages; ++i) {
        const char* textType = i % 2 ? "mixed" : "text";
        text += QStringLiteral("object('p%1',[body(2)=.true,folio(2)=.false,body(3)=.false,folio(3)=.true,"
                               "body(4)=.false,folio(4)=.false],\n"
                               "[part_of(1,2)=.true,\npart_of(1,3)=.true,\npart_of(1,4)=.true,\n"
                               "width(2)=.%2,\nheight(2)=.%3,\ntype_of(2)=.%4,\nx_pos_centre(2)=.300,\n"
                               "y_pos_centre(2)=.400,\nwidth(3)=.20,\nheight(3)=.10,\ntype_of(3)=.%5,\n"
                               "x_pos_centre(3)=.300,\ny_pos_centre(3)=.60,\nwidth(4)=.%2,\nheight(4)=.2,\n"
                               "type_of(4)=.hor_line,\nx_pos_centre(4)=.300,\ny_pos_centre(4)=.700]).\n")
                    .arg(i)
                    .arg(400 + 10 * i)
                    .arg(500 + 10 * i)
                    .arg(bodyType ? bodyType : textType, textType);
    }
    return text;
}

TEST(LearnerEngine, TextAndMixedAreOneKindAndAKindNoTrainingAreaHadGetsNoLabel)
{
    const Naxo::Result result = LearnText(BodiesOfTwoTypes(8, nullptr));
    // The labels keep to the kinds of their areas, not to the types: no rule asks for text.
    EXPECT_FALSE(result.ruleText.contains("type_of(X)=.text")) << result.ruleText.toStdString();
    EXPECT_FALSE(result.ruleText.contains("],[type_of(X)=.")) << result.ruleText.toStdString();
    // The labels went to text-like areas only; the pictures and the vertical rules no training
    // page had get neither label, and no default.
    for (const char* label : {"body", "folio"})
        for (const char* kind : {"image", "ver_line", "graphic"})
            EXPECT_TRUE(result.ruleText.contains(QStringLiteral("[%1(X)=.false],[kind_of(X)=.%2]").arg(label, kind)))
                << label << " " << kind << "\n"
                << result.ruleText.toStdString();
    // A page whose bodies are all typed "mixed" has its body labelled all the same, and a
    // vertical rule where a body would lie stays without a label.
    QString test = BodiesOfTwoTypes(1, "mixed");
    test.replace("type_of(4)=.hor_line", "type_of(4)=.ver_line").replace("height(4)=.2", "height(4)=.500");
    Recog::Result answers;
    ASSERT_TRUE(
        Recog::Recognise(Description::Parse(result.ruleText), Description::Parse(test), Recog::Limits(), answers).ok());
    EXPECT_TRUE(answers.answers.contains("body(2)=.true")) << answers.answers.join(' ').toStdString();
    EXPECT_TRUE(answers.answers.contains("folio(3)=.true")) << answers.answers.join(' ').toStdString();
    for (const QString& answer : answers.answers)
        EXPECT_FALSE(answer.startsWith("body(4)=.true") || answer.startsWith("folio(4)=.true"))
            << answers.answers.join(' ').toStdString();
}

// Pages of two volumes of a book family: one column of three blocks on 600 by 800 pages, two
// columns of four blocks each on 700 by 900, each page a little different; scaled by
// `scale`, and each block of the one column cut into `pieces` above each other, as another
// analysis may cut it.
QString OneOrTwoColumns(bool training, double scale, int pieces = 1)
{
    QString text = "concept_list([class(_)=.one,class(_)=.two]).\n";
    const auto n = [scale](double v) { return QString::number(qRound(v * scale)); };
    for (int i = 0; i < 4; ++i)
        for (const char* kind : {"one", "two"}) {
            const bool one = qstrcmp(kind, "one") == 0;
            QString facts =
                QStringLiteral("image_lenght(1)=.%1,\nimage_width(1)=.%2").arg(n(one ? 800 : 900), n(one ? 600 : 700));
            const int blocks = one ? 3 * pieces : 8;
            for (int b = 0; b < blocks; ++b) {
                const double height = one ? (180.0 + 3 * i) / pieces : 150;
                const double x = one ? 300 : (b % 2 ? 500 : 200);
                const double y =
                    one ? 60 + 220 * (b / pieces) + 5 * i + height * (b % pieces + 0.5) : 150 + 180 * (b / 2);
                facts +=
                    QStringLiteral(",\npart_of(1,%1)=.true,\nwidth(%1)=.%2,\nheight(%1)=.%3,\nx_pos_centre(%1)=.%4,"
                                   "\ny_pos_centre(%1)=.%5")
                        .arg(b + 2)
                        .arg(n(one ? 480 : 260), n(height), n(x), n(y));
            }
            text += QStringLiteral("object('%1%2',[class(1)=.%3],[%4]).\n")
                        .arg(kind)
                        .arg(i)
                        .arg(training ? kind : "null", facts);
        }
    return text;
}

TEST(LearnerEngine, ClassesByThePagesLayoutCarryToAVolumeScannedLargerOrCutFiner)
{
    // Told to test shares of the page, not the page's size.
    const Naxo::Result learnt = LearnText(OneOrTwoColumns(true, 1) + "page_measures(relative).\n");
    EXPECT_FALSE(learnt.ruleText.contains("image_")) << learnt.ruleText.toStdString();
    // Scanned 1.25 times as large, the one-column pages are larger than the two-column
    // pages taught: a rule of the page's size would class them two.
    Recog::Result answers;
    ASSERT_TRUE(Recog::Recognise(Description::Parse(learnt.ruleText), Description::Parse(OneOrTwoColumns(false, 1.25)),
                                 Recog::Limits(), answers)
                    .ok());
    EXPECT_EQ(answers.answers.join(' ').count("class(1)=.one"), 4) << answers.answers.join(' ').toStdString();
    EXPECT_EQ(answers.answers.join(' ').count("class(1)=.two"), 4) << answers.answers.join(' ').toStdString();
    // The one-column pages have fewer blocks than the two-column pages taught, and a rule of
    // that count would class them two once their column is cut into more blocks.
    Recog::Result cut;
    ASSERT_TRUE(Recog::Recognise(Description::Parse(learnt.ruleText),
                                 Description::Parse(OneOrTwoColumns(false, 1.25, 3)), Recog::Limits(), cut)
                    .ok());
    EXPECT_EQ(cut.answers.join(' '), answers.answers.join(' ')) << learnt.ruleText.toStdString();
}

// Pages of two formats, 2400 by 3200 image pixels (600 by 800 layout units) and 3000 by 4000,
// each with one block of text covering the share `shares[i]` of the page each way: the shares
// are alike in both formats and the blocks' sizes overlap, so only the page's size tells them.
QString TwoFormats(bool training, const std::vector<double>& shares)
{
    QString text = "concept_list([class(_)=.octavo,class(_)=.quarto]).\n";
    for (size_t i = 0; i < shares.size(); ++i)
        for (const char* kind : {"octavo", "quarto"}) {
            const bool small = qstrcmp(kind, "octavo") == 0;
            const int width = small ? 600 : 750, length = small ? 800 : 1000;
            text += QStringLiteral("object('%1%2',[class(1)=.%3],[image_lenght(1)=.%4,\nimage_width(1)=.%5,\n"
                                   "part_of(1,2)=.true,\nwidth(2)=.%6,\nheight(2)=.%7,\nx_pos_centre(2)=.%8,\n"
                                   "y_pos_centre(2)=.%9,\ntype_of(2)=.text]).\n")
                        .arg(kind)
                        .arg(i)
                        .arg(training ? kind : "null")
                        .arg(length * 4)
                        .arg(width * 4)
                        .arg(qRound(width * shares[i]))
                        .arg(qRound(length * shares[i]))
                        .arg(width / 2)
                        .arg(length / 2);
        }
    return text;
}

TEST(LearnerEngine, ClassesOfAFileWithoutPageMeasuresAreToldByThePagesSize)
{
    const Naxo::Result learnt = LearnText(TwoFormats(true, {0.5, 0.9, 0.6, 0.8, 0.7, 0.55, 0.85, 0.65}));
    EXPECT_TRUE(learnt.report.join("\n").contains("page_measures all")) << learnt.report.join("\n").toStdString();
    EXPECT_TRUE(learnt.ruleText.contains(QRegularExpression(R"(class\(X\)=\.\w+\],\[image_(lenght|width)\(X\))")))
        << learnt.ruleText.toStdString();
    Recog::Result answers;
    ASSERT_TRUE(Recog::Recognise(Description::Parse(learnt.ruleText),
                                 Description::Parse(TwoFormats(false, {0.52, 0.88, 0.75})), Recog::Limits(), answers)
                    .ok());
    EXPECT_EQ(answers.answers.join(' '),
              "class(1)=.octavo class(1)=.quarto class(1)=.octavo class(1)=.quarto class(1)=.octavo class(1)=.quarto")
        << learnt.ruleText.toStdString();
}

TEST(LearnerEngine, WhatSearchesKeepForLaterOnesChangesNoRule)
{
    // The benchmark's training sets learnt keeping all the search made for later searches, and
    // keeping none of it: the same rules and the same report.
    for (const char* name : {"classif-train.dat", "under-train.dat"}) {
        const Description::File training =
            Description::ParseFile(TestEnvironment::TestDataDir() + "/rules/inputs/" + name);
        Naxo::Limits keepNothing;
        keepNothing.cacheBytes = 0;
        Naxo::Result kept, none;
        ASSERT_TRUE(Naxo::Learn(training, Naxo::Limits(), {}, kept).ok()) << name;
        ASSERT_TRUE(Naxo::Learn(training, keepNothing, {}, none).ok()) << name;
        EXPECT_GT(kept.rules, 0) << name;
        EXPECT_EQ(none.ruleText, kept.ruleText) << name;
        EXPECT_EQ(none.report, kept.report) << name;
    }
}

TEST(LearnerEngine, ParametersAndBackgroundClauses)
{
    // The background clause the rule relies on travels with it; the unused one does not.
    const Naxo::Result withBackground =
        LearnText("concept_list([title(_)=.true]).\n"
                  "bk(1, [at_page(X)=.first], [part_of(Y,X)=.true, page(Y)=.first]).\n"
                  "bk(2, [unused(X)=.true], [nothing(X)=.true]).\n"
                  "object('p1',[title(2)=.true],\n[page(1)=.first,\npart_of(1,2)=.true]).\n"
                  "object('p2',[title(2)=.false],\n[page(1)=.last,\npart_of(1,2)=.true]).\n");
    EXPECT_EQ(withBackground.ruleText.count("bk("), 1) << withBackground.ruleText.toStdString();
    EXPECT_TRUE(withBackground.ruleText.contains("bk(1,[at_page(X)=.first],[part_of(Y,X)=.true,page(Y)=.first]).\n"));

    // max_ps(0) allows only an empty body, which here covers a negative: no rule, said so.
    const Naxo::Result none = LearnText("concept_list([class(_)=.a]).\nmax_ps(0).\n"
                                        "object('p',[class(1)=.a],[w(1)=.1]).\nobject('q',[class(1)=.b],[w(1)=.2]).\n");
    EXPECT_EQ(none.rules, 0);
    EXPECT_TRUE(none.report.join("\n").contains("no consistent clause covers the 1 positive examples left"));

    const struct {
        const char* text;
        const char* error;
    } refused[] = {
        {"concept_list([]).\nobject('p',[class(1)=.a],[w(1)=.1]).\n", "names no concept"},
        {"concept_list([class(_)=.a]).\n", "holds no object"},
        {"concept_list([class(_)=.a]).\nbest_lef([[speed,max,0.0]]).\nobject('p',[class(1)=.a],[]).\n",
         "line 2: unknown criterion speed"},
        {"concept_list([class(_)=.a]).\nmaxstar(many).\nobject('p',[class(1)=.a],[]).\n", "line 2: maxstar needs"},
        {"concept_list([class(_)=.a]).\nverbosity(on,off).\nobject('p',[class(1)=.a],[]).\n", "line 2: verbosity"},
        {"concept_list([class(_)=.a]).\nnoise(0.8).\nobject('p',[class(1)=.a],[]).\n", "line 2: noise needs"},
        {"concept_list([class(_)=.a]).\nmin_pos(few).\nobject('p',[class(1)=.a],[]).\n", "line 2: min_pos needs"},
        {"concept_list([class(_)=.a]).\ndefault_label(yes).\nobject('p',[class(1)=.a],[]).\n",
         "line 2: default_label needs"},
        {"concept_list([class(_)=.a]).\npage_measures(some).\nobject('p',[class(1)=.a],[]).\n",
         "line 2: page_measures needs"},
        {"concept_list([class(_)=.a]).\nbk(1,[p(X)=.true],[q(Y)=.true]).\nobject('p',[class(1)=.a],[]).\n",
         "the variable X of the head"},
        {"concept_list([class(1)=.a]).\nobject('p',[class(1)=.a],[]).\n", "must be \"_\""},
        // A value that is no number where the descriptor gives a numeric range.
        {"concept_list([class(_)=.a]).\ndescriptor(height(block)=.height,real(1,875),0).\n"
         "object('p',[class(1)=.a],\n[height(2)=.4]).\nobject('q',[class(1)=.b],\n[height(2)=.nan]).\n",
         "line 6: the value of height(2)=.nan is not a number"},
    };
    for (const auto& c : refused) {
        Naxo::Result result;
        const Status learnt = Naxo::Learn(Description::Parse(QString::fromUtf8(c.text)), Naxo::Limits(), {}, result);
        EXPECT_FALSE(learnt.ok()) << "accepted: " << c.text;
        EXPECT_TRUE(learnt.text().contains(c.error)) << learnt.text().toStdString();
    }
}

namespace {

// Pages of two bodies, a running head 200 to 235 wide, a page number 50 to 53 wide beside an
// ornament (a picture) 55 to 57 wide, and a speck of text at the foot; all but the bodies 10
// high.
QString HeadsNumbersAndOrnaments()
{
    QList<QStringList> pages;
    for (int i = 0; i < 8; ++i)
        pages << QStringList{QStringLiteral("body %1 %2 text y_rel_centre=500").arg(300 + 10 * i).arg(50 + i),
                             QStringLiteral("body %1 %2 text y_rel_centre=700").arg(320 + 10 * i).arg(80 + i),
                             QStringLiteral("head %1 10 text y_rel_centre=20").arg(200 + 5 * i),
                             QStringLiteral("pagenumber %1 10 text y_rel_centre=20").arg(50 + i % 4),
                             QStringLiteral("none %1 10 graphic y_rel_centre=20").arg(55 + i % 3),
                             QStringLiteral("none %1 10 text y_rel_centre=950").arg(8 + i % 3)};
    return AreasOfSizes(pages, {"body", "pagenumber", "head"});
}

}  // namespace

// Another book's page of the areas given, as "width y_rel_centre type", all 10 high.
QString PageOfHeadsAndNumbers(const QStringList& areas)
{
    QStringList page;
    for (const QString& area : areas)
        page << QStringLiteral("none %1 10 %3 y_rel_centre=%2").arg(area.section(' ', 0, 0), area.section(' ', 1, 1),
                                                                    area.section(' ', 2, 2));
    return AreasOfSizes({page}, {"body", "pagenumber", "head"});
}

TEST(LearnerEngine, ASizeLearntFromAFewAreasLeavesRoomBeyondTheWidestTaught)
{
    const Naxo::Result learnt = LearnText(HeadsNumbersAndOrnaments());
    // Page numbers 56 and 58 wide, a digit more than the widest taught (53), where the nearest
    // text area of another label is a head of 200: still page numbers. Not so an ornament as
    // wide, nor an area 110 wide, as near the heads as the numbers.
    const QString page =
        PageOfHeadsAndNumbers({"56 20 text", "58 20 text", "56 20 graphic", "110 20 text", "9 950 text"});
    EXPECT_EQ(LabelsOfAreas(learnt, page), QStringList({"pagenumber(2)=.true", "pagenumber(3)=.true"}))
        << learnt.ruleText.toStdString();
}

TEST(LearnerEngine, ANoRoleClauseKeepsNoAreaFromALabelWhoseAreasItMerelyFailedToReach)
{
    // The areas of no role are at most 57 wide, the bodies 300 and more, the heads 200 and
    // more: a clause of no role learnt against the bodies reaches halfway to them (178.5),
    // past what tells a speck from a head. A head 150 wide is nearer the heads taught than
    // the specks and is a head; one 100 wide is nearer the specks and no head.
    const Naxo::Result learnt = LearnText(HeadsNumbersAndOrnaments());
    const QString page = PageOfHeadsAndNumbers({"150 20 text", "100 20 text"});
    EXPECT_EQ(LabelsOfAreas(learnt, page), QStringList({"head(2)=.true"})) << learnt.ruleText.toStdString();
}

// The recogniser program as the workbench runs it: files in, files out, exit status.
#include "tests/common/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString Fixture(const char* name)
{
    return TestEnvironment::TestDataDir() + QStringLiteral("/relational/") + QLatin1String(name);
}

void Write(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(text);
}

class Recogniser : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return m_dir.filePath(name); }

    // Writes the input naming the rule text (as rules.rul) and the test file, runs the
    // recogniser in the folder and returns its exit status.
    int Run(const QByteArray& rules, const QString& testFile, const QStringList& options = {})
    {
        Write(Path(QStringLiteral("rules.rul")), rules);
        return RunWithInput("'" + Path(QStringLiteral("rules.rul")).toUtf8() + "'.\r\n'" + testFile.toUtf8() + "'.\r\n",
                            options);
    }

    int RunWithInput(const QByteArray& input, const QStringList& options = {})
    {
        Write(Path(QStringLiteral("RecogInput.dat")), input);
        QProcess process;
        process.setWorkingDirectory(m_dir.path());
        process.start(QStringLiteral(VELTRA_RECOG_EXECUTABLE), options);
        EXPECT_TRUE(process.waitForFinished(60000));
        m_stderr = process.readAllStandardError();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    QByteArray Answer() const { return TestEnvironment::ReadBytes(Path(QStringLiteral("RecogOutput.dat"))); }

    // A copy of a fixture in the run's folder, so its report lands there.
    QString Copy(const char* fixture)
    {
        const QString target = Path(QLatin1String(fixture));
        QFile::copy(Fixture(fixture), target);
        return target;
    }

    QTemporaryDir m_dir;
    QByteArray m_stderr;
};

}  // namespace

TEST_F(Recogniser, ClassifiesWithTheFirstRuleThatHolds)
{
    const QString test = Copy("ClassifNaxoTest.dat");
    ASSERT_EQ(Run(TestEnvironment::ReadBytes(Fixture("classifNaxo.rul")), test), 0) << m_stderr.toStdString();
    // Block 3 is an image 120 wide: rule 1 holds, and rule 2 (block 2 is 500 wide) is not asked.
    EXPECT_EQ(Answer(), "class(1)=.invoice\r\n");
    const QByteArray report = TestEnvironment::ReadBytes(Path(QStringLiteral("ClassifNaxoTest.out")));
    EXPECT_TRUE(report.contains("rules: 2, background clauses: 0, objects: 1")) << report.toStdString();
    EXPECT_TRUE(report.contains("class(1)=.invoice (rule 1)")) << report.toStdString();

    // Without an image block of that width the letter rule answers.
    ASSERT_EQ(Run("rule(1,[class(X)=.invoice],[part_of(X,Y)=.true,type_of(Y)=.image,width(Y)=.[200..250]]).\n"
                  "rule(2,[class(X)=.letter],[part_of(X,Y)=.true,width(Y)=.[400..1000]]).\n"
                  "rule(3,[class(X)=.memo],[]).\n",
                  test),
              0);
    EXPECT_EQ(Answer(), "class(1)=.letter\r\n");
}

TEST_F(Recogniser, UnderstandsWithBackgroundClausesAnAreasLabelsInRuleOrder)
{
    const QString test = Copy("invoiceNaxoTest.dat");
    // page(1)=.last and the bk clauses of the test file give at_page(2) and at_page(3).
    ASSERT_EQ(Run("rule(1,[title(X)=.true],[at_page(X)=.last,on_top(X,Y)=.true,width(X)=.[400..600]]).\n"
                  "rule(2,[sender(X)=.true],[width(X)=.[100..130]]).\n"
                  "rule(3,[title(X)=.true],[width(X)=.[100..130],type_of(X)=.text]).\n"
                  "rule(4,[sender(X)=.true],[at_page(X)=.first]).\n",
                  test),
              0)
        << m_stderr.toStdString();
    // Block 3 is a sender by rule 2 and a title by rule 3: the earlier rule's label first.
    EXPECT_EQ(Answer(), "title(2)=.true\r\nsender(3)=.true\r\ntitle(3)=.true\r\n");
    // Two by the bk clauses, ten shares and ranks (the centre within the print's extent too), a
    // thickness and a kind for each of the two blocks, and the page's count of blocks, extent's
    // proportions, blocks side by side, columns and print above and below its body.
    EXPECT_TRUE(
        TestEnvironment::ReadBytes(Path(QStringLiteral("invoiceNaxoTest.out"))).contains(": 14 facts, 32 derived"));

    // Labels that exclude each other: block 3 gets the earlier rule's alone, the report names
    // the one left out; a rule answering false, and labels outside the clause, stay.
    ASSERT_EQ(Run("concept_list([title(_)=.true,sender(_)=.true]).\n"
                  "exclusive([title(_)=.true,sender(_)=.true]).\n"
                  "rule(1,[title(X)=.true],[width(X)=.[400..600]]).\n"
                  "rule(2,[sender(X)=.true],[width(X)=.[100..130]]).\n"
                  "rule(3,[title(X)=.true],[width(X)=.[100..130],type_of(X)=.text]).\n"
                  "rule(4,[sender(X)=.false],[width(X)=.[400..600]]).\n",
                  test),
              0)
        << m_stderr.toStdString();
    EXPECT_EQ(Answer(), "title(2)=.true\r\nsender(2)=.false\r\nsender(3)=.true\r\n");
    EXPECT_TRUE(TestEnvironment::ReadBytes(Path(QStringLiteral("invoiceNaxoTest.out")))
                    .contains("  left out: title(3)=.true (rule 3), exclusive of sender(3)=.true (rule 2)"))
        << TestEnvironment::ReadBytes(Path(QStringLiteral("invoiceNaxoTest.out"))).toStdString();

    // Background clauses of the rule file apply too, chained to a fixed point.
    ASSERT_EQ(Run("bk(1,[above(X,Y)=.true],[on_top(X,Y)=.true]).\n"
                  "bk(2,[above(X,Z)=.true],[above(X,Y)=.true,above(Y,Z)=.true]).\n"
                  "bk(3,[top(X)=.true],[above(X,Y)=.true]).\n"
                  "rule(1,[sender(X)=.true],[top(X)=.true]).\n",
                  test),
              0)
        << m_stderr.toStdString();
    EXPECT_EQ(Answer(), "sender(2)=.true\r\n");
}

TEST_F(Recogniser, RulesTestWhereABlockLiesWithinThePagesBlocks)
{
    // A running head (x 100..500, y 15..25), a body (100..500, 50..750) and a page number
    // (290..310, 785..795): the blocks span 400 by 780 units. A second page holds one block.
    Write(Path(QStringLiteral("page.dat")),
          "concept_list([]).\n\n\n"
          "object('p',[head(2)=.false,body(2)=.false,folio(2)=.false,head(3)=.false,body(3)=.false,"
          "folio(3)=.false,head(4)=.false,body(4)=.false,folio(4)=.false],\n"
          "[part_of(1,2)=.true,\npart_of(1,3)=.true,\npart_of(1,4)=.true,\n"
          "width(2)=.400,\nwidth(3)=.400,\nwidth(4)=.20,\nheight(2)=.10,\nheight(3)=.700,\nheight(4)=.10,\n"
          "x_pos_centre(2)=.300,\nx_pos_centre(3)=.300,\nx_pos_centre(4)=.300,\n"
          "y_pos_centre(2)=.20,\ny_pos_centre(3)=.400,\ny_pos_centre(4)=.790]).\n\n"
          "object('q',[alone(2)=.false],\n"
          "[part_of(1,2)=.true,\nwidth(2)=.50,\nheight(2)=.30,\nx_pos_centre(2)=.400,\ny_pos_centre(2)=.90]).\n\n");
    // Centres and sizes in thousandths of the span (20 - 15 of 780 is 6.4, rounded to 6),
    // ranks by top and by bottom edge counted from 1.
    ASSERT_EQ(Run("rule(1,[head(X)=.true],[x_rel_centre(X)=.[500..500],y_rel_centre(X)=.[6..6],"
                  "rel_width(X)=.[1000..1000],rel_height(X)=.[13..13],top_rank(X)=.[1..1],bottom_rank(X)=.[3..3]]).\n"
                  "rule(2,[body(X)=.true],[y_rel_centre(X)=.[494..494],rel_height(X)=.[897..897],"
                  "top_rank(X)=.[2..2],bottom_rank(X)=.[2..2]]).\n"
                  "rule(3,[folio(X)=.true],[y_rel_centre(X)=.[994..994],rel_width(X)=.[50..50],"
                  "top_rank(X)=.[3..3],bottom_rank(X)=.[1..1]]).\n"
                  "rule(4,[alone(X)=.true],[x_rel_centre(X)=.[500..500],y_rel_centre(X)=.[500..500],"
                  "rel_width(X)=.[1000..1000],rel_height(X)=.[1000..1000],top_rank(X)=.[1..1],"
                  "bottom_rank(X)=.[1..1]]).\n",
                  Path(QStringLiteral("page.dat"))),
              0)
        << m_stderr.toStdString();
    EXPECT_EQ(Answer(), "head(2)=.true\r\nbody(3)=.true\r\nfolio(4)=.true\r\nalone(2)=.true\r\n");
}

TEST_F(Recogniser, PrintRanksAndThicknessTellSpecksAndRulesFromPrint)
{
    // A speck (2 by 1) above the running head (400 by 10), a body (400 by 700) and a rule
    // (300 by 1) under it above the page number (20 by 10). The median of the narrower sides
    // 1, 1, 10, 10, 400 is 10, so print reaches 5 and the speck and the rule are none: the
    // running head is second from the top but first of the print.
    Write(Path(QStringLiteral("speck.dat")),
          "concept_list([]).\n\n\n"
          "object('p',[head(2)=.false,head(3)=.false,head(4)=.false,head(5)=.false,head(6)=.false,"
          "folio(2)=.false,folio(3)=.false,folio(4)=.false,folio(5)=.false,folio(6)=.false,"
          "thin(2)=.false,thin(3)=.false,thin(4)=.false,thin(5)=.false,thin(6)=.false,"
          "line(2)=.false,line(3)=.false,line(4)=.false,line(5)=.false,line(6)=.false],\n"
          "[part_of(1,2)=.true,\npart_of(1,3)=.true,\npart_of(1,4)=.true,\npart_of(1,5)=.true,\npart_of(1,6)=.true,\n"
          "width(2)=.2,\nwidth(3)=.400,\nwidth(4)=.400,\nwidth(5)=.300,\nwidth(6)=.20,\n"
          "height(2)=.1,\nheight(3)=.10,\nheight(4)=.700,\nheight(5)=.1,\nheight(6)=.10,\n"
          "x_pos_centre(2)=.300,\nx_pos_centre(3)=.300,\nx_pos_centre(4)=.300,\nx_pos_centre(5)=.300,\n"
          "x_pos_centre(6)=.300,\ny_pos_centre(2)=.5,\ny_pos_centre(3)=.20,\ny_pos_centre(4)=.400,\n"
          "y_pos_centre(5)=.770,\ny_pos_centre(6)=.790]).\n\n");
    ASSERT_EQ(
        Run("rule(1,[head(X)=.true],[top_rank(X)=.[2..2],print_top_rank(X)=.[1..1],print_bottom_rank(X)=.[3..3]]).\n"
            "rule(2,[folio(X)=.true],[bottom_rank(X)=.[1..1],print_top_rank(X)=.[3..3],"
            "print_bottom_rank(X)=.[1..1]]).\n"
            // Thickness: the narrower side in thousandths of that median, 10.
            "rule(3,[thin(X)=.true],[thickness(X)=.[100..100]]).\n"
            "rule(4,[line(X)=.true],[thickness(X)=.[1000..1000]]).\n",
            Path(QStringLiteral("speck.dat"))),
        0)
        << m_stderr.toStdString();
    EXPECT_EQ(Answer(), "head(3)=.true\r\nfolio(6)=.true\r\nthin(2)=.true\r\nthin(5)=.true\r\nline(3)=.true\r\n"
                        "line(6)=.true\r\n");
}

// A page of 2400 by 3200 pixels (600 by 800 layout units), `scale` times as large: a running
// head 400 by 40, two columns of body 190 wide (460 and 360 high) under it, a rule 200 by 2
// under the columns and notes 400 by 80 under the rule.
QString TwoColumnsAndNotes(double scale)
{
    const auto n = [scale](int v) { return QString::number(qRound(v * scale)); };
    const int blocks[][5] = {{400, 40, 300, 100, 1},
                             {190, 460, 195, 370, 1},
                             {190, 360, 405, 320, 1},
                             {200, 2, 200, 611, 2},
                             {400, 80, 300, 660, 1}};
    QString facts = QStringLiteral("image_lenght(1)=.%1,\nimage_width(1)=.%2").arg(n(3200), n(2400));
    for (int b = 0; b < 5; ++b)
        facts += QStringLiteral(",\npart_of(1,%1)=.true,\nwidth(%1)=.%2,\nheight(%1)=.%3,\nx_pos_centre(%1)=.%4,"
                                "\ny_pos_centre(%1)=.%5,\ntype_of(%1)=.%6")
                     .arg(b + 2)
                     .arg(n(blocks[b][0]), n(blocks[b][1]), n(blocks[b][2]), n(blocks[b][3]),
                          blocks[b][4] == 1 ? "text" : "hor_line");
    return "concept_list([class(_)=.notes]).\n\n\nobject('p',[class(1)=.null],[" + facts + "]).\n\n";
}

TEST_F(Recogniser, APagesLayoutIsTheSameScannedAtAnotherSize)
{
    // Narrower sides 40, 190, 190, 2, 80: median 80, so print reaches 40 and the rule is none.
    // The print spans 100 to 500 across and 80 to 700 down: 400 of the page's 600 units
    // (667 thousandths) and 620 of its 800 (775). The body, the larger column, runs from 140
    // to 600: 60 of the print's 620 above it (97), 100 below it (161). A line through the
    // larger column's centre meets both columns.
    for (const double scale : {1.0, 1.25}) {
        SCOPED_TRACE(scale);
        Write(Path(QStringLiteral("page.dat")), TwoColumnsAndNotes(scale).toUtf8());
        ASSERT_EQ(Run("rule(1,[class(X)=.notes],[print_width(X)=.[667..667],print_height(X)=.[775..775],"
                      "above_body(X)=.[97..97],below_body(X)=.[161..161],columns(X)=.[2..2]]).\n",
                      Path(QStringLiteral("page.dat"))),
                  0)
            << m_stderr.toStdString();
        EXPECT_EQ(Answer(), "class(1)=.notes\r\n");
    }
}

TEST_F(Recogniser, ADefaultLabelsOnlyTheAreasNoRuleLabels)
{
    const QString test = Copy("invoiceNaxoTest.dat");
    // Block 2 is a title by rule 1; block 3 has no label but the default's.
    ASSERT_EQ(Run("rule(1,[title(X)=.true],[width(X)=.[400..600]]).\n"
                  "default(2,[sender(X)=.true]).\n",
                  test),
              0)
        << m_stderr.toStdString();
    EXPECT_EQ(Answer(), "title(2)=.true\r\nsender(3)=.true\r\n");
    const QByteArray report = TestEnvironment::ReadBytes(Path(QStringLiteral("invoiceNaxoTest.out")));
    EXPECT_TRUE(report.contains("rules: 1, defaults: 1,")) << report.toStdString();
    EXPECT_TRUE(report.contains("sender(3)=.true (default 2)")) << report.toStdString();
}

TEST_F(Recogniser, CorrectGlobalRulesOfTheTrainingVocabularyApply)
{
    const QString test = Copy("CorrectGlobalTemp.dat");
    ASSERT_EQ(Run("rule(1,[group(X,Y)=.true],[s_on_top_s(X,Y)=.true,height_s(X)=.[0..150],"
                  "part_of(Z,X)=.true,part_of(Z,Y)=.true]).\n"
                  "rule(2,[split(X)=.horizontal],[per_text_c(X)=.[70..80],no_blocks_c(X)=.4]).\n"
                  "rule(3,[split(X)=.vertical],[width_s(X)=.600,per_text_s(X)=.67]).\n"
                  "rule(4,[split(X)=.vertical],[c_on_top_c(X,Y)=.true]).\n",
                  test),
              0)
        << m_stderr.toStdString();
    EXPECT_EQ(Answer(), "group(s_0_0_600_100,s_0_120_600_800)=.true\r\n"
                        "split(s_0_120_600_800)=.vertical\r\n"
                        "split(c_0_0_600_800)=.horizontal\r\n");
    EXPECT_TRUE(TestEnvironment::ReadBytes(Path(QStringLiteral("CorrectGlobalTemp.out"))).contains("object 'page1'"));

    // The recognition vocabulary itself serves as well.
    ASSERT_EQ(Run("rule(1,[split(X)=.vertical],[type(X)=.column,width(X)=.[500..700]]).\n", test), 0);
    EXPECT_EQ(Answer(), "split(c_0_0_600_800)=.vertical\r\n");
}

TEST_F(Recogniser, ARuleThatWouldRunForeverIsStoppedByItsLimit)
{
    QByteArray objects = "object('p',[class(1)=.null],\n[";
    for (int i = 1; i <= 40; ++i) objects += "n(" + QByteArray::number(i) + ")=.true,\n";
    objects += "w(1)=.3]).\n";
    Write(Path(QStringLiteral("slow.dat")), objects);
    const QByteArray rules = "rule(1,[class(X)=.slow],[n(A)=.true,n(B)=.true,n(C)=.true,n(D)=.true,n(E)=.true,"
                             "n(F)=.true,n(G)=.true,missing(X)=.true]).\n"
                             "rule(2,[class(X)=.fast],[w(X)=.[1..5]]).\n";
    ASSERT_EQ(Run(rules, Path(QStringLiteral("slow.dat")), {QStringLiteral("--max-steps"), QStringLiteral("100000")}),
              0);
    EXPECT_EQ(Answer(), "class(1)=.fast\r\n");
    const QByteArray report = TestEnvironment::ReadBytes(Path(QStringLiteral("slow.out")));
    EXPECT_TRUE(report.contains("warning: rule 1 (line 1) abandoned for class(1)=.null: more than 100000 steps"))
        << report.toStdString();

    // Past the run's time limit there is no answer at all.
    EXPECT_EQ(Run(rules, Path(QStringLiteral("slow.dat")),
                  {QStringLiteral("--max-steps"), QStringLiteral("1000000000000"), QStringLiteral("--max-seconds"),
                   QStringLiteral("1")}),
              1);
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("RecogOutput.dat"))));
    EXPECT_TRUE(TestEnvironment::ReadBytes(Path(QStringLiteral("slow.out")))
                    .contains("error: time limit of 1 seconds exceeded"));
}

TEST_F(Recogniser, ErrorsLeaveNoAnswerAReportAndAFailingExit)
{
    const QString test = Copy("ClassifNaxoTest.dat");
    const QString report = Path(QStringLiteral("ClassifNaxoTest.out"));
    const struct {
        QByteArray rules;  // empty: the rule file is missing
        const char* error;
    } cases[] = {
        {QByteArray(), "error: cannot open "},
        {"rule(1,[class(X)=.a],\r\n[w(X)=.1)).\r\n", "rules.rul, line 2: expected \"]\", found \")\""},
        {"bk(1,[big(X)=.true],[w(Y)=.1]).\n", "error: bk 1 (line 1): the variable X of the head does not occur"},
        {"rule(1,[class(X)=.[1..2]],[]).\n", "error: rule 1 (line 1): an interval cannot be the value of a head"},
    };
    for (const auto& c : cases) {
        Write(Path(QStringLiteral("RecogOutput.dat")), "class(1)=.stale\r\n");  // an earlier run's answer
        QFile::remove(report);
        int status = 0;
        if (c.rules.isEmpty()) {
            status = RunWithInput("'" + Path(QStringLiteral("none.rul")).toUtf8() + "'.\n'" + test.toUtf8() + "'.\n");
        } else {
            status = Run(c.rules, test);
        }
        EXPECT_EQ(status, 1) << c.error;
        EXPECT_FALSE(QFile::exists(Path(QStringLiteral("RecogOutput.dat")))) << c.error;
        EXPECT_TRUE(TestEnvironment::ReadBytes(report).contains(c.error))
            << TestEnvironment::ReadBytes(report).toStdString();
        EXPECT_FALSE(m_stderr.isEmpty());
    }

    // An input file that does not follow its grammar: no answer, the error on standard error.
    EXPECT_EQ(RunWithInput("rules.rul\n"), 1);
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("RecogOutput.dat"))));
    EXPECT_TRUE(m_stderr.contains("line 1: expected a quoted path")) << m_stderr.toStdString();
}

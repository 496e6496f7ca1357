/*
 * Tests CConceptChooser and TrainingFileRewrite, and the concepts page built on the chooser. The
 * chooser loads a learning task, a class hierarchy and, for the label task, one class. It keeps an
 * offered tree and a chosen tree, moves concepts between them and writes the concept_list line.
 * TrainingFileRewrite replaces the settings head of a training file, puts in background clauses
 * and keeps the objects. The file tests use a fresh install and check that any failure leaves the
 * file on disk unchanged.
 */
#include "platform/PromptService.h"
#include "platform/TextFile.h"
#include "processes/ConceptChooser.h"
#include "processes/TrainingFileRewrite.h"
#include "processes/dialogs/WizardPages.h"
#include "relational/language/DescriptionLanguage.h"
#include "store/ClassLabelHierarchy.h"
#include "tests/common/StoredNames.h"
#include "tests/common/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Classes A (top) with B below it, and C (top).
CClassLabelHierarchy Classes()
{
    CClassLabelHierarchy h;
    h.AppendClass(StoredName("ROOT"), StoredName("A"));
    // Parents and names pair up by position, so C's labels are Title under ROOT, Date under ROOT
    // and Subtitle under Title.
    h.AppendClass(StoredName("ROOT"), StoredName("C"), StoredNames({"ROOT", "ROOT", "Title"}),
                  StoredNames({"Title", "Date", "Subtitle"}));
    h.AppendClass(StoredName("A"), StoredName("B"));
    return h;
}

std::string Entries(const ConceptEntries& e)
{
    QStringList parts;
    // Parents and names are parallel lists. Each entry becomes "parent>name" and the entries are
    // joined by spaces, so order is part of every comparison.
    for (int i = 0; i < e.Count(); ++i) parts << e.parents[i] + ">" + e.names[i];
    return parts.join(' ').toStdString();
}

TEST(ConceptChooser, AChosenLeafTakesItsAncestorAlongAndLeavesTheOfferedTree)
{
    CConceptChooser chooser;
    chooser.Load(&LearningTask::Classification(), Classes(), {});
    // Choosing B brings its ancestor A into the chosen tree only as a carrier. A stays offered and
    // IsChosen("A") is false.
    ASSERT_TRUE(chooser.Add("B"));
    EXPECT_EQ(Entries(chooser.ChosenTree()), "ROOT>A A>B");
    EXPECT_EQ(Entries(chooser.Offered()), "ROOT>A ROOT>C");
    EXPECT_FALSE(chooser.IsChosen("A"));

    // Given back, B returns under A and the A that only carried it leaves the chosen side.
    ASSERT_TRUE(chooser.Remove("**B**"));
    EXPECT_EQ(Entries(chooser.ChosenTree()), "");
    EXPECT_EQ(Entries(chooser.Offered()), "ROOT>A A>B ROOT>C");
    EXPECT_TRUE(chooser.Concepts().isEmpty());
}

TEST(ConceptChooser, AChosenParentWithoutChildrenLeftGoesAndComesBackWithTheChild)
{
    CConceptChooser chooser;
    chooser.Load(&LearningTask::Classification(), Classes(), {});
    ASSERT_TRUE(chooser.Add("B"));
    ASSERT_TRUE(chooser.Add("A"));
    EXPECT_EQ(Entries(chooser.Offered()), "ROOT>C");
    EXPECT_EQ(chooser.Concepts(), QStringList({"B", "A"}));

    // A plain name is also accepted. B goes back to the offered side and brings A back with it,
    // appended as "ROOT>A ... A>B", while A stays chosen.
    ASSERT_TRUE(chooser.Remove("B"));
    EXPECT_EQ(Entries(chooser.Offered()), "ROOT>A ROOT>C A>B");
    EXPECT_EQ(Entries(chooser.ChosenTree()), "ROOT>A");
    EXPECT_EQ(chooser.Concepts(), QStringList({"A"}));
}

TEST(ConceptChooser, RefusedMovesChangeNothing)
{
    CConceptChooser chooser;
    chooser.Load(&LearningTask::Classification(), Classes(), {});
    ASSERT_TRUE(chooser.Add("C"));
    for (const QString& name : {QString(), QStringLiteral("ROOT"), QStringLiteral("C"), QStringLiteral("Z")})
        EXPECT_FALSE(chooser.Add(name)) << name.toStdString();
    for (const QString& name : {QString(), QStringLiteral("**ROOT**"), QStringLiteral("A")})
        EXPECT_FALSE(chooser.Remove(name)) << name.toStdString();
    EXPECT_EQ(chooser.Concepts(), QStringList({"C"}));
}

TEST(ConceptChooser, OnlyConceptsThatCanHaveExamplesAreOffered)
{
    // The store gives every class its "undefined" label first; "reject" is a class like any
    // other in the hierarchy. Neither ever has an example, in whatever case it is spelt.
    CClassLabelHierarchy h;
    h.AppendClass(StoredName("ROOT"), StoredName("Reject"));
    h.AppendClass(StoredName("ROOT"), StoredName("Letter"), StoredNames({"ROOT", "ROOT", "Title"}),
                  StoredNames({"undefined", "Title", "Note"}));
    h.AppendClass(StoredName("ROOT"), StoredName("UNDEFINED"));
    h.AppendClass(StoredName("UNDEFINED"), StoredName("Memo"));

    CConceptChooser classes;
    classes.Load(&LearningTask::Classification(), h, {});
    // A never-learnt name that heads others stays as their parent, yet cannot be chosen.
    EXPECT_EQ(Entries(classes.Offered()), "ROOT>Letter ROOT>UNDEFINED UNDEFINED>Memo");
    EXPECT_FALSE(classes.Add("Reject"));
    EXPECT_FALSE(classes.Add("UNDEFINED"));
    ASSERT_TRUE(classes.Add("Memo"));
    ASSERT_TRUE(classes.Add("Letter"));
    // The names are lowercased and listed in the order they were chosen, each as class(_)=.name.
    EXPECT_EQ(classes.ConceptListLine(), "concept_list([class(_)=.memo,class(_)=.letter]). \n");

    CConceptChooser labels;
    labels.Load(&LearningTask::Understanding(), h, StoredName("Letter"));
    // With Letter as the class, its undefined label is left out, and Note stays under Title.
    EXPECT_EQ(Entries(labels.Offered()), "ROOT>Title Title>Note");
    EXPECT_FALSE(labels.Add("undefined"));
}

TEST(ConceptChooser, ConceptListLinesOfTheThreeTasks)
{
    CConceptChooser classes;
    classes.Load(&LearningTask::Classification(), Classes(), {});
    ASSERT_TRUE(classes.Add("C"));
    // The classification task writes each chosen class as class(_)=.name.
    EXPECT_EQ(classes.ConceptListLine(), "concept_list([class(_)=.c]). \n");

    CConceptChooser labels;
    labels.Load(&LearningTask::Understanding(), Classes(), StoredName("C"));
    EXPECT_EQ(Entries(labels.Offered()), "ROOT>Title ROOT>Date Title>Subtitle");
    ASSERT_TRUE(labels.Add("Subtitle"));
    ASSERT_TRUE(labels.Add("Date"));
    // The label task writes each label as label(_)=.true, lowercased, in the order chosen.
    EXPECT_EQ(labels.ConceptListLine(), "concept_list([subtitle(_)=.true,date(_)=.true]). \n");

    CConceptChooser corrections;
    // The correction task is loaded with no hierarchy and no class. It offers vertical split,
    // horizontal split and group. Vertical split is written as split(_)=.vertical, and group as
    // group(_,_)=.true.
    corrections.Load(&LearningTask::CorrectGlobalAnalysis(), {}, {});
    ASSERT_TRUE(corrections.Add("vertical split"));
    ASSERT_TRUE(corrections.Add("group"));
    EXPECT_EQ(corrections.ConceptListLine(), "concept_list([split(_)=.vertical,group(_,_)=.true]). \n");
    // The latest move on top, and gone from the offered side.
    EXPECT_EQ(Entries(corrections.ChosenTree()), "ROOT>group ROOT>vertical split");
    EXPECT_EQ(Entries(corrections.Offered()), "ROOT>horizontal split");
    ASSERT_TRUE(corrections.Remove("**group**"));
    // Group goes back to the offered side ahead of horizontal split.
    EXPECT_EQ(Entries(corrections.Offered()), "ROOT>group ROOT>horizontal split");
}

TrainingHead Head()
{
    // The third entry is empty, and the expected outputs show no line for it.
    return {"concept_list([class(_)=.memo]). \n",
            "best_lef([[poscov,max,0.0]]). \n",
            "",
            "maxstar(20).\n",
            "consistent(50).\n",
            "max_ps(10).\n",
            "verbosity(on,off,on,on,on).\n",
            "default_label(off).\n",
            "page_measures(all).\n"};
}

TEST(TrainingHeadRewrite, TheHeadIsReplacedAndTheObjectsKept)
{
    const QStringList training{"concept_list([class(_)=.invoice,class(_)=.memo]).",
                               "",
                               "",
                               "bk(1, [at_page(X)=.first], [part_of(Y,X)=.true, page(Y)=.first]).",
                               "descriptor(width(block)=.width,real(1,640),0).",
                               "descriptor(class(doc)=.doc_type,nominal,0).",
                               "",
                               "maxstar(15).",
                               "consistent(50).",
                               "default_label(on).",
                               "page_measures(relative).",
                               "% kept comment",
                               "",
                               "",
                               "object('bk_memo',[class(1)=.memo],",
                               "[width(2)=.30,",
                               "part_of(1,2)=.true]).",
                               "maxstar(15).",
                               "",
                               "",
                               "",
                               "object('p2',[class(1)=.invoice],",
                               "[part_of(1,2)=.true]).",
                               ""};
    const QStringList background{"% page clauses", "bk(7, [big(X)=.true], [width(X)=.[300..640]]).",
                                 "  bk(8, [small(X)=.true], [width(X)=.[1..20]])."};
    const QString expected = "concept_list([class(_)=.memo]). \n"
                             "\n"
                             "descriptor(width(block)=.width,real(1,640),0).\n"
                             "descriptor(class(doc)=.doc_type,nominal,0).\n"
                             "\n"
                             "bk(7, [big(X)=.true], [width(X)=.[300..640]]).\n"
                             "bk(8, [small(X)=.true], [width(X)=.[1..20]]).\n"
                             "\n"
                             "best_lef([[poscov,max,0.0]]). \n"
                             "\n"
                             "maxstar(20).\n"
                             "consistent(50).\n"
                             "max_ps(10).\n"
                             "verbosity(on,off,on,on,on).\n"
                             "default_label(off).\n"
                             "page_measures(all).\n"
                             "\n"
                             "% kept comment\n"
                             "\n"
                             "object('bk_memo',[class(1)=.memo],\n"
                             "[width(2)=.30,\n"
                             "part_of(1,2)=.true]).\n"
                             "maxstar(15).\n"
                             "\n"
                             "object('p2',[class(1)=.invoice],\n"
                             "[part_of(1,2)=.true]).\n"
                             "\n";
    // In the expected text, the old concept_list and settings give way to the head's lines. The
    // training file's own bk clause is dropped, and the background clauses take its place with
    // their leading blanks trimmed. Descriptors, the comment and the objects are kept, including a
    // maxstar after an object. Runs of blank lines become one blank line.
    EXPECT_EQ(TrainingFileRewrite::Rewrite(training, background, Head()), expected);
}

TEST(TrainingHeadRewrite, ClausesWrittenOverSeveralLinesMoveWhole)
{
    // Clauses continue over lines until their closing ".". "maxstar(15). consistent(50)." holds
    // two clauses on one line, and both are dropped as head settings.
    const QStringList training{"concept_list([class(_)=.memo]).",
                               "descriptor(width(block)=.width,",
                               "           real(1,640),0).",
                               "bk(1, [at_page(X)=.first],",
                               "      [part_of(Y,X)=.true, page(Y)=.first]).",
                               "maxstar(15). consistent(50).",
                               "object('o1',[class(1)=.memo],",
                               "[width(2)=.30]).",
                               ""};
    const QStringList background{"bk(7, [big(X)=.true],", "       [width(X)=.[300..640]]).", "bk(8, [small(X)=.true],",
                                 "       [width(X)=.[1..20]])."};
    const QString expected = "concept_list([class(_)=.memo]). \n"
                             "\n"
                             "descriptor(width(block)=.width,\n"
                             "           real(1,640),0).\n"
                             "\n"
                             "bk(7, [big(X)=.true],\n"
                             "       [width(X)=.[300..640]]).\n"
                             "bk(8, [small(X)=.true],\n"
                             "       [width(X)=.[1..20]]).\n"
                             "\n"
                             "best_lef([[poscov,max,0.0]]). \n"
                             "\n"
                             "maxstar(20).\n"
                             "consistent(50).\n"
                             "max_ps(10).\n"
                             "verbosity(on,off,on,on,on).\n"
                             "default_label(off).\n"
                             "page_measures(all).\n"
                             "\n"
                             "object('o1',[class(1)=.memo],\n"
                             "[width(2)=.30]).\n"
                             "\n";
    const QString rewritten = TrainingFileRewrite::Rewrite(training, background, Head());
    EXPECT_EQ(rewritten, expected);
    // What the learner reads parses, with both background clauses.
    EXPECT_EQ(Description::Parse(rewritten).background.size(), 2u);
}

class TrainingHeadFile : public TestEnvironment::FreshInstall {};

TEST_F(TrainingHeadFile, TheTrainingFileMayBeItsOwnBackgroundKnowledge)
{
    const QString path = QDir(driveRoot()).filePath("Train.dat");
    WriteWholeFile(path, "concept_list([class(_)=.a]).\r\n"
                         "bk(1, [p(X)=.true], [q(X)=.true]).\r\n"
                         "descriptor(q(block)=.boolean,nominal,0).\r\n"
                         "\r\n"
                         "object('o1',[class(1)=.a],\r\n[q(2)=.true]).\r\n");
    // Passing the training file as its own background moves its bk clause after the descriptor.
    // The file keeps its CR LF line ends.
    ASSERT_TRUE(TrainingFileRewrite::RewriteFile(path, path, Head()).ok());
    const QString text = ReadWholeFile(path);
    EXPECT_TRUE(text.startsWith("concept_list([class(_)=.memo]). \r\n\r\n"
                                "descriptor(q(block)=.boolean,nominal,0).\r\n\r\n"
                                "bk(1, [p(X)=.true], [q(X)=.true]).\r\n\r\n"))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith("object('o1',[class(1)=.a],\r\n[q(2)=.true]).\r\n")) << text.toStdString();
    EXPECT_FALSE(text.contains("class(_)=.a]"));
}

TEST_F(TrainingHeadFile, AClauseWithoutItsEndIsNamedAndTheFileKept)
{
    const QString path = QDir(driveRoot()).filePath("Train.dat");
    const QString background = QDir(driveRoot()).filePath("Back.dat");
    WriteWholeFile(path, "concept_list([class(_)=.a]).\r\nobject('o1',[class(1)=.a],\r\n[q(2)=.true]).\r\n");
    WriteWholeFile(background, "bk(1, [p(X)=.true],\r\n[q(X)=.true])\r\n");
    const Status failed = TrainingFileRewrite::RewriteFile(path, background, Head());
    // The message names the background file and the line where the clause without a final "."
    // begins.
    EXPECT_EQ(failed.text(), background + ", line 1: the clause that starts here has no \".\" at its end");
    EXPECT_EQ(ReadWholeFile(path), "concept_list([class(_)=.a]).\r\nobject('o1',[class(1)=.a],\r\n[q(2)=.true]).\r\n");
}

TEST_F(TrainingHeadFile, AMissingFileLeavesEverythingAsItWas)
{
    const QString path = QDir(driveRoot()).filePath("Train.dat");
    WriteWholeFile(path, "object('o1',[class(1)=.a],\r\n[q(2)=.true]).\r\n");
    const Status missingBackground = TrainingFileRewrite::RewriteFile(path, path + ".none", Head());
    EXPECT_FALSE(missingBackground.ok());
    EXPECT_EQ(ReadWholeFile(path), "object('o1',[class(1)=.a],\r\n[q(2)=.true]).\r\n");
    // A missing training file fails, and no file is created under that name.
    EXPECT_FALSE(TrainingFileRewrite::RewriteFile(path + ".none", {}, Head()).ok());
    EXPECT_FALSE(QFile::exists(path + ".none"));
}

// The concepts page offers ">>" only while a concept that can be chosen is selected and "<<"
// only for a chosen one, so a click beside the names ends in no error; a double click moves.
TEST(ConceptsToLearnDlg, TheArrowsAreOfferedOnlyForAConceptTheyCanMove)
{
    ScopedScriptedPrompt prompt;
    CConceptChooser chooser;
    chooser.Load(&LearningTask::Classification(), Classes(), {});
    CConceptsToLearnDlg page(chooser);
    auto* add = page.findChild<QPushButton*>(CConceptsToLearnDlg::kIdAdd);
    auto* remove = page.findChild<QPushButton*>(CConceptsToLearnDlg::kIdRemove);
    // With nothing selected, both arrows are disabled, and clicking the disabled ">>" shows no
    // prompt.
    EXPECT_FALSE(add->isEnabled());
    EXPECT_FALSE(remove->isEnabled());
    add->click();
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join('|').toStdString();

    QTreeWidget* offered = page.Offered();
    // ROOT is offered only as a parent and cannot be chosen, so ">>" stays disabled.
    offered->setCurrentItem(offered->findItems("ROOT", Qt::MatchExactly | Qt::MatchRecursive).first());
    EXPECT_FALSE(add->isEnabled());
    QTreeWidgetItem* c = offered->findItems("C", Qt::MatchExactly | Qt::MatchRecursive).first();
    offered->setCurrentItem(c);
    EXPECT_TRUE(add->isEnabled());
    // A double click on an offered concept chooses it, like ">>".
    emit offered->itemDoubleClicked(c, 0);
    EXPECT_EQ(page.Chooser().Concepts(), QStringList{"C"});

    QTreeWidget* chosen = page.Chosen();
    // In the chosen tree, the concept appears wrapped in "**".
    chosen->setCurrentItem(chosen->findItems("**C**", Qt::MatchExactly | Qt::MatchRecursive).first());
    EXPECT_TRUE(remove->isEnabled());
    remove->click();
    EXPECT_TRUE(page.Chooser().Concepts().isEmpty());
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join('|').toStdString();
}

}  // namespace

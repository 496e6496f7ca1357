// Learning and recognition as a user goes through them: stored documents become a training
// set through the learning wizard, the real learner learns classification rules in the
// background, the rules are imported, and the recognition wizard runs the real recogniser
// over held-out documents whose classes are then read.
#include "platform/Paths.h"
#include "platform/PromptService.h"
#include "platform/TextFile.h"
#include "processes/dialogs/LearningWizards.h"
#include "processes/dialogs/PrepareProcessDlg.h"
#include "processes/dialogs/RecognitionSummaryDlg.h"
#include "processes/dialogs/WizardPages.h"
#include "relational/RecogniserAnswers.h"
#include "store/DocumentRecords.h"
#include "store/LayoutDatabase.h"
#include "store/UtenteSet.h"
#include "tests/processes/LearnerFixture.h"
#include "tests/processes/PrepareFixtures.h"
#include "tests/relational/DescriptionFixtures.h"
#include "tests/store/ModalScript.h"

#include <QAbstractButton>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <deque>

using namespace DescriptionFixtures;

namespace {

// Looks up a button by its object name and clicks it. A missing button fails through ASSERT_NE,
// which only returns from this helper, so the calling step goes on.
void Press(QDialog& dialog, const char* id)
{
    QAbstractButton* button = dialog.findChild<QAbstractButton*>(QLatin1String(id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

// Wraps a page's actions so that the dialog's "scripted" property is set to false once they have
// run. The step is copied into the returned closure, so a temporary lambda passed in stays alive
// for as long as the script holds the step.
ModalScript::Step Page(std::function<void(QDialog&)> step)
{
    return [step](QDialog& d) {
        step(d);
        d.setProperty("scripted", false);
    };
}

// The search is exact and reaches every level of the tree. Exactly one match is required, so a
// name that is missing or appears twice fails the assertion and selects nothing.
void Pick(QDialog& dialog, const char* treeId, const QString& text)
{
    auto* tree = dialog.findChild<QTreeWidget*>(QLatin1String(treeId));
    const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    tree->setCurrentItem(found.first());
}

// Copies the real learner and recogniser executables into their install paths and adds the test
// user. It makes a FakeHost so that the wizards' runs are listed and recorded as in the
// application. Documents the wizards ask for are answered from m_choices, front first.
class LearningEndToEnd : public DescriptionTest {
protected:
    void SetUp() override
    {
        DescriptionTest::SetUp();
        // If the base setup failed fatally, stopping here keeps the rest from running against a
        // database that is not there.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(QDir().mkpath(Paths::LearnerDir()));
        ASSERT_TRUE(QFile::copy(QStringLiteral(VELTRA_NAXO_EXECUTABLE), Paths::LearnerExecutable()));
        // An empty start file is enough for the learner to be started.
        WriteWholeFile(Paths::LearnerStartFile(), QString());
        ASSERT_TRUE(QFile::copy(QStringLiteral(VELTRA_RECOG_EXECUTABLE), Paths::RecogExecutable()));
        CUtenteSet(db()).AddUser(kUser, "secret", "U", ":\\Veltra\\Users");
        m_host = std::make_unique<FakeHost>();
        // The wizards list their runs in the host's active list, so a test can wait for its count
        // to fall to zero.
        m_context.processes = &m_host->ActiveProcesses();
        // Each request takes the next name from m_choices, and the queue gives nullopt once it is
        // empty. The class argument is ignored, so the order of m_choices alone decides which
        // documents are included.
        m_context.chooseDocument = [this](const QString& login,
                                          const std::optional<ClassLabelName>&) -> std::optional<QString> {
            EXPECT_EQ(login, kUser);
            if (m_choices.empty()) return std::nullopt;
            QString next = m_choices.front();
            m_choices.pop_front();
            return next;
        };
    }
    void TearDown() override
    {
        // The host goes first. Its destructor kills the listed runs and joins the learner workers
        // before the base teardown removes the database they write to.
        m_host.reset();
        DescriptionTest::TearDown();
    }

    // A stored one-page document: letters carry a picture among their text blocks, memos
    // only text.
    void Store(const QString& name, const QString& documentClass, int variant)
    {
        const QString image = "/scans/" + name + ".tif";
        CDocumentoSet(db()).AddDocument(kUser, name, 1);
        const qint64 pageId = CPaginaSet(db()).AddPage(kUser, name, image, 1);
        CImmaginePaginaSet(db()).AddImage("/absent/" + name + ".tif", 2400, 3300, 300, "tif", image);
        CLayout layout;
        layout.SetUserName(kUser);
        layout.SetDocumentName(name);
        layout.SetPageNumber(1);
        layout.SetFileName(image);
        layout.SetImageWidth(2400);
        layout.SetImageLength(3300);
        layout.SetDocumentClass(documentClass);
        // The variant moves the framed blocks so that documents of one class differ in geometry
        // but keep their labels. For variant 2, shift is 20: Sender spans x 30..130, Date spans y
        // 60..80 and a letter's picture spans y 30..150.
        const int shift = 10 * variant;
        AddBlock(layout, kLevelBasicBlocks, {10, 10, 110, 30}, kBlockText);
        AddBlock(layout, kLevelFrame2, {10 + shift, 10, 110 + shift, 30}, kBlockText, {"Sender"});
        AddBlock(layout, kLevelFrame2, {10, 40 + shift, 110, 60 + shift}, kBlockText, {"Date"});
        if (documentClass == "Letter")
            AddBlock(layout, kLevelFrame2, {150, 10 + shift, 250, 130 + shift}, kBlockImage, {"undefined"});
        // Save is expected to answer 1 for the one layout stored.
        ASSERT_EQ(CLayoutStore(db()).Save(layout, pageId), 1);
    }

    ScopedScriptedPrompt m_prompt;
    WizardContext m_context;
    std::deque<QString> m_choices;
    std::unique_ptr<FakeHost> m_host;
};

TEST_F(LearningEndToEnd, StoredDocumentsToLearntRulesToRecognisedClasses)
{
    // Variants 0 and 1 of each class feed the learning, and variant 2 of each is held out for
    // recognition.
    for (int i = 0; i < 3; ++i) {
        Store(QString("letter%1").arg(i), "Letter", i);
        Store(QString("memo%1").arg(i), "memo", i);
    }
    // Answers the login question with kUser and accepts.
    const auto user = [](QString& login) {
        login = kUser;
        return true;
    };

    // Learning: a classification training set of four documents, the two classes as concepts.
    m_choices = {"letter0", "memo0", "letter1", "memo1"};
    {
        ModalScript learning;
        learning
            .Then(Page([](QDialog& d) {
                Press(d, CSelectProcessTypeDlg::kIdClassification);
            }))  // Classification: the prepare dialog opens
            .Then(Page([](QDialog& d) {
                // One Include press per name in m_choices: each press takes the next document from
                // chooseDocument, so the four presses use up the queue.
                for (int i = 0; i < 4; ++i) Press(d, CPrepareProcessDlg::kIdInclude);
                Press(d, CPrepareProcessDlg::kIdOk);
            }))
            .Then(Page([](QDialog& d) { Press(d, CWizardPage::kIdNext); }))
            .Then(Page([](QDialog& d) { Press(d, CWizardPage::kIdNext); }))
            .Then(Page([](QDialog& d) { Press(d, CWizardPage::kIdNext); }))
            .Then(Page([](QDialog& d) { Press(d, CWizardPage::kIdNext); }))
            .Then(Page([](QDialog& d) {
                Pick(d, CConceptsToLearnDlg::kIdOffered, "Letter");
                Press(d, CConceptsToLearnDlg::kIdAdd);
                Pick(d, CConceptsToLearnDlg::kIdOffered, "memo");
                Press(d, CConceptsToLearnDlg::kIdAdd);
                Press(d, CWizardPage::kIdNext);
            }))
            .Then(Page([](QDialog& d) { Press(d, CLearningSummaryDlg::kIdStart); }));
        ASSERT_TRUE(RunLearningWizard(m_context, user));
        // The dialogs met, in order: one entry per scripted step, eight in all, and nothing
        // unscripted.
        EXPECT_EQ(learning.seen().join(',').toStdString(), "176,201,177,178,179,180,181,183");
        EXPECT_EQ(learning.unexpected(), 0);
    }

    // The run is watched while it is listed, and recorded when the learner ends.
    ASSERT_TRUE(WaitUntil([&] { return m_host->ActiveProcesses().GetCount() == 0; }, 60));
    // The count reaches zero inside RecordProcessEnd, so joining the workers also waits for the
    // thread that recorded the end to finish.
    m_host->LearnerWorkers().JoinAll();
    // Only the learning run has ended so far, so there is a single row.
    ASSERT_EQ(m_host->Rows().size(), 1u);
    EXPECT_EQ(m_host->Rows()[0].state, "TERMINATED");
    EXPECT_EQ(m_host->Rows()[0].type, "Classification Problem");
    const QString training =
        ReadWholeFile(Paths::TaskFilePath(LearningTask::Classification(), TaskFile::Training, kUser));
    // The concept list names both classes, with the stored "Letter" written as ".letter".
    EXPECT_TRUE(training.startsWith("concept_list([class(_)=.letter,class(_)=.memo]). \r\n")) << training.toStdString();
    const QString rules = ReadWholeFile(Paths::UserClassifDir(kUser) + "/ClassifNaxoTrain.rul");
    // The learner must have written at least one rule, or recognition below has nothing to apply.
    ASSERT_TRUE(rules.contains("rule(")) << rules.toStdString();

    // The rules are imported, and the held-out documents recognised.
    CUtenteSet(db()).SetClassifRules(kUser, rules);
    // Refilled for recognition: the two held-out documents, in the order the Include presses will
    // take them.
    m_choices = {"letter2", "memo2"};
    QStringList summary;
    bool cancelRuns = false;
    int runs = 0;
    // Counts every long job the wizard starts and runs it through WorkRun::Run. cancelRuns is
    // captured by reference, so flipping it inside the summary page decides whether the next run
    // is cancelled.
    m_context.runLong = [&](const QString&, const std::function<void(IProgress&)>& work) {
        ++runs;
        return WorkRun::Run(cancelRuns, work);
    };
    ModalScript recognition;
    recognition.Then(Page([](QDialog& d) { Press(d, CSelectTaskTypeDlg::kIdClassification); }))
        .Then(Page([](QDialog& d) {
            Press(d, CPrepareProcessDlg::kIdInclude);
            Press(d, CPrepareProcessDlg::kIdInclude);
            Press(d, CPrepareProcessDlg::kIdOk);
        }))
        .Then(Page([](QDialog& d) { Press(d, CWizardPage::kIdNext); }))
        .Then(Page([](QDialog& d) { Press(d, CWizardPage::kIdNext); }))
        .Then(Page([](QDialog& d) { Press(d, CWizardPage::kIdNext); }))
        .Then(Page([&](QDialog& d) {
            // A run the user cancels adds nothing, tells nothing and may be started again.
            auto* list = d.findChild<QListWidget*>(CRecognitionSummaryDlg::kIdList);
            // The list and the prompts are taken before the cancelled start, so the checks after
            // it can show that nothing was added or told.
            const int lines = list->count();
            const QStringList told = m_prompt.texts();
            cancelRuns = true;
            Press(d, CRecognitionSummaryDlg::kIdStart);
            EXPECT_EQ(list->count(), lines);
            EXPECT_EQ(m_prompt.texts(), told);
            EXPECT_TRUE(d.findChild<QPushButton*>(CRecognitionSummaryDlg::kIdStart)->isEnabled());
            cancelRuns = false;
            Press(d, CRecognitionSummaryDlg::kIdStart);
            for (int i = 0; i < list->count(); ++i) summary << list->item(i)->text();
            // Once the run is over the page offers Close, and no second start.
            EXPECT_FALSE(d.findChild<QPushButton*>(CRecognitionSummaryDlg::kIdStart)->isEnabled());
            // The button named "2" is the one relabelled Close once the run is over.
            EXPECT_EQ(d.findChild<QPushButton*>("2")->text(), "Close");
            // Rejecting closes the wizard, which lets RunRecognitionWizard return.
            d.reject();
        }));
    RunRecognitionWizard(m_context, user);
    EXPECT_EQ(runs, 3);  // the writing of the test file, the cancelled run, the run
    EXPECT_EQ(recognition.seen().join(',').toStdString(), "203,201,178,180,179,204");
    EXPECT_TRUE(summary.contains("              END OF RECOGNITION PROCESS!!!"))
        << m_prompt.texts().join('|').toStdString();
    // The rows are the learning run, then the recognition run. The recognition type has no space
    // before "Problem".
    ASSERT_EQ(m_host->Rows().size(), 2u);
    EXPECT_EQ(m_host->Rows()[1].type, "ClassificationProblem");
    EXPECT_EQ(m_host->Rows()[1].problem, "RECOGNITION");

    // The letter is recognised as a letter; nothing in the rules makes the memo a letter.
    const QString report = ReadWholeFile(Paths::UserClassifDir(kUser) + "/ClassifNaxoTest.out");
    // The line naming letter2 must be followed on the next line by "  class(1)=.letter". The
    // pattern accepts a CRLF or LF ending.
    EXPECT_TRUE(report.contains(QRegularExpression("object 'letter2'[^\r\n]*\r?\n  class\\(1\\)=\\.letter")))
        << report.toStdString();
    // The slice runs from memo2's entry to the end of the report, so any "=.letter" after it fails
    // the check, not only one in memo2's own entry.
    const QString memo = report.mid(report.indexOf("object 'memo2'"));
    EXPECT_FALSE(memo.isEmpty() || memo.contains("=.letter")) << report.toStdString();
}

// The class page empties the chosen class's own file, in the class's folder below its
// superclass, and has it rebuilt from pages of that class; shown again it keeps the class.
TEST_F(LearningEndToEnd, TheClassPageRebuildsTheChosenClasssFile)
{
    // This class's file lies in Letter/Invoice and is named after the last class. It is filled
    // first so that the prepare callback's check that it is gone shows the page removed it before
    // rebuilding.
    const QString file = Paths::UserClassDir(kUser, {"Letter", "Invoice"}) + "/InvoiceNaxoTrain.dat";
    WriteWholeFile(file, "an earlier training set\n");
    std::vector<PrepareRequest> requests;
    // Records each prepare request and reports success. The file must no longer exist by the time
    // the request is made.
    m_context.prepare = [&](const PrepareRequest& request) {
        EXPECT_FALSE(QFile::exists(request.taskFile));
        requests.push_back(request);
        return true;
    };
    CSpecifyDocumentClassDlg page(m_context, kUser, 1);
    ModalScript script;
    script
        .Then(Page([](QDialog& d) {
            // The first showing opens every branch too: no class is hidden under a closed one.
            for (const QString& name : {"ROOT", "Letter"}) {
                auto* tree = d.findChild<QTreeWidget*>(CSpecifyDocumentClassDlg::kIdTree);
                const QList<QTreeWidgetItem*> found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
                ASSERT_EQ(found.size(), 1) << name.toStdString();
                EXPECT_TRUE(found.first()->isExpanded()) << name.toStdString();
            }
            // Next with ROOT chosen is refused with the first expected prompt. Choosing Invoice
            // and pressing Next then accepts the page.
            Pick(d, CSpecifyDocumentClassDlg::kIdTree, "ROOT");
            Press(d, CWizardPage::kIdNext);
            Pick(d, CSpecifyDocumentClassDlg::kIdTree, "Invoice");
            Press(d, CWizardPage::kIdNext);
        }))
        .Then(Page([](QDialog& d) {
            // This second step meets the page made again below, not the first one.
            auto* tree = d.findChild<QTreeWidget*>(CSpecifyDocumentClassDlg::kIdTree);
            ASSERT_NE(tree->currentItem(), nullptr);
            EXPECT_EQ(tree->currentItem()->text(0), "Invoice");
            EXPECT_TRUE(tree->currentItem()->parent()->isExpanded());
            d.reject();
        }));
    EXPECT_EQ(page.exec(), QDialog::Accepted);
    // Made again with the class chosen (a wizard coming back), the page selects it.
    CSpecifyDocumentClassDlg again(m_context, kUser, 1, page.GetDocumentClass(), page.GetClassChain());
    // Rejected by the second scripted step, and the page still holds the chain it was given.
    EXPECT_EQ(again.exec(), QDialog::Rejected);
    EXPECT_EQ(again.GetClassChain(), QStringList({"Letter", "Invoice"}));
    EXPECT_EQ(m_prompt.texts(),
              QStringList({"ERROR: You must specify a Document Class", "Please select some files for training!"}));
    // Only the accepted showing asked for a training set; the rejected one asked for none.
    ASSERT_EQ(requests.size(), 1u);
    // The class page prepares an Understanding set, and the request names the chosen class.
    EXPECT_EQ(requests[0].task, &LearningTask::Understanding());
    EXPECT_EQ(requests[0].className, ClassLabelName::FromStore("Invoice"));
    EXPECT_EQ(requests[0].taskFile, file);
    EXPECT_EQ(page.GetClassChain(), QStringList({"Letter", "Invoice"}));
}

}  // namespace

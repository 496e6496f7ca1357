// The two wizards driven as a user drives them, page by page, with the prepare-process dialog
// and the learner replaced by stand-ins; and the prepare-process dialog itself.
#include "platform/Paths.h"
#include "platform/PromptService.h"
#include "platform/TextFile.h"
#include "processes/dialogs/LearnParametersDlg.h"
#include "processes/dialogs/LearningWizards.h"
#include "processes/dialogs/PrepareProcessDlg.h"
#include "processes/dialogs/RecognitionSummaryDlg.h"
#include "processes/dialogs/WizardPages.h"
#include "relational/dialogs/TextFileDlgs.h"
#include "tests/processes/LearnerFixture.h"
#include "tests/processes/PrepareFixtures.h"
#include "tests/store/ModalScript.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>
#include <deque>

namespace {

// Clicks the button with the given object name. The ASSERT returns only from this helper, and the
// test goes on after it.
void Press(QDialog& dialog, const char* id)
{
    QAbstractButton* button = dialog.findChild<QAbstractButton*>(QLatin1String(id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

// Makes current the single tree item whose text matches exactly at any depth.
void Pick(QDialog& dialog, const char* treeId, const QString& text)
{
    auto* tree = dialog.findChild<QTreeWidget*>(QLatin1String(treeId));
    const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    tree->setCurrentItem(found.first());
}

// Wizard pages are shown again and again: a step leaves its page ready to be answered anew.
ModalScript::Step Page(std::function<void(QDialog&)> step)
{
    return [step](QDialog& d) {
        step(d);
        // The property is reset only after the step, so a step that shows nested dialogs runs
        // first.
        d.setProperty("scripted", false);
    };
}

// Comma-joined text, so lists compare and print as one string in failure messages.
std::string Joined(const QStringList& list)
{
    return list.join(',').toStdString();
}

// Reads a line edit by object name. There is no null check, so a wrong id crashes the test.
QString Edit(QDialog& dialog, const char* id)
{
    return dialog.findChild<QLineEdit*>(QLatin1String(id))->text();
}

class WizardsTest : public LearnerTest {
protected:
    void SetUp() override
    {
        LearnerTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(Paths::UserLayoutDir("root")));
        // The summary page checks the host's active processes, so a listed running learner can
        // block a new run.
        m_context.processes = &m_host->ActiveProcesses();
        // The prepare dialog's stand-in writes a training or test file of two objects.
        m_context.prepare = [this](const PrepareRequest& request) {
            // Each request is kept so tests can count prepare calls and check their task, mode and
            // file.
            m_requests.push_back(request);
            WriteWholeFile(request.taskFile, "concept_list([group(_,_)=.true]).\r\n"
                                             "descriptor(split(block)=.split,nominal,0).\r\n"
                                             "maxstar(15).\r\n\r\n"
                                             "object('a',[group(2,3)=.true],\r\n[width_s(2)=.10]).\r\n");
            return true;
        };
    }

    // A user step that fills in the given login and returns true without showing the select-user
    // page.
    UserPage User(const QString& login)
    {
        return [login](QString& user) {
            user = login;
            return true;
        };
    }

    ScopedScriptedPrompt m_prompt;
    WizardContext m_context;
    std::vector<PrepareRequest> m_requests;
};

TEST_F(WizardsTest, ALearningRunIsCollectedPageByPageAndStartedOnItsRewrittenTrainingFile)
{
    InstallLearner("exit 0");
    const QString training = Paths::TaskFilePath(LearningTask::CorrectGlobalAnalysis(), TaskFile::Training, "root");
    ModalScript script;
    script
        .Then(Page([](QDialog& d) {
            Press(d, CSelectProcessTypeDlg::kIdCorrectGlobalAnalysis);
        }))  // the type page goes on once the file is prepared
        .Then(Page([&](QDialog& d) {
            // Choosing the task prepared the training file at the task's default path, and this
            // page offers that path.
            EXPECT_EQ(Edit(d, CSelectTrainingSetDlg::kIdPath), training);
            Press(d, CSelectTrainingSetDlg::kIdView);  // the viewer shows the prepared file without its parameter lines
            Press(d, CWizardPage::kIdBack);            // back to the type page: no class page for this task
        }))
        .Then([](QDialog& viewer) {
            auto* list = viewer.findChild<QListWidget*>(CViewTrainingDataDlg::kIdList);
            ASSERT_NE(list, nullptr);
            QStringList shown;
            for (int row = 0; row < list->count(); ++row) shown << list->item(row)->text();
            // The viewer keeps the descriptor and object lines and two empty lines, and none of
            // the concept_list or maxstar text is shown.
            EXPECT_EQ(Joined(shown), ",descriptor(split(block)=.split,nominal,0).,,"
                                     "object('a',[group(2,3)=.true],,[width_s(2)=.10]).");
            Press(viewer, CFilteredFileDlg::kIdClose);
        })
        .Then(Page([](QDialog& d) { Press(d, CWizardPage::kIdNext); }))
        .Then(Page([](QDialog& d) { Press(d, CWizardPage::kIdNext); }))
        .Then(Page([](QDialog& d) { Press(d, CWizardPage::kIdNext); }))
        .Then(Page([&](QDialog& d) {
            // The report file defaults to a name from the task's layout folder.
            EXPECT_EQ(Edit(d, CSelectReportFileDlg::kIdPath), Paths::UserLayoutDir("root") + "/CorrectGlobalTrain.out");
            Press(d, CWizardPage::kIdNext);
        }))
        .Then(Page([&](QDialog& d) {
            EXPECT_EQ(Edit(d, CSelectRuleFileDlg::kIdPath), Paths::UserLayoutDir("root") + "/CorrectGlobalTrain.rul");
            Press(d, CWizardPage::kIdNext);
        }))
        .Then(Page([](QDialog& d) {
            // The first Next is refused with an error because no concept has been added yet.
            Press(d, CWizardPage::kIdNext);  // nothing chosen yet: refused
            Pick(d, CConceptsToLearnDlg::kIdOffered, "vertical split");
            Press(d, CConceptsToLearnDlg::kIdAdd);
            Pick(d, CConceptsToLearnDlg::kIdOffered, "group");
            Press(d, CConceptsToLearnDlg::kIdAdd);
            Press(d, CWizardPage::kIdNext);
        }))
        .Then(Page([](QDialog& d) {
            auto* list = d.findChild<QListWidget*>(CLearningSummaryDlg::kIdList);
            // The summary's last line lists the concepts in the order they were added.
            EXPECT_EQ(list->item(list->count() - 1)->text(), "Concepts to be learned: vertical split, group. ");
            Press(d, CLearningSummaryDlg::kIdStart);
        }));
    EXPECT_TRUE(RunLearningWizard(m_context, User("root")));
    // Each dialog id the script saw, in order. The type and training-set pages appear twice
    // because of the Back step, and the viewer appears in between.
    EXPECT_EQ(Joined(script.seen()), "176,177,184,176,177,178,179,180,181,183");
    EXPECT_EQ(script.unexpected(), 0);
    EXPECT_EQ(m_prompt.texts(),
              QStringList({"Please select some files for training!", "ERROR: You must select concepts to learn"}));
    // Only one prepare request is made, although the type page was answered twice.
    ASSERT_EQ(m_requests.size(), 1u);
    EXPECT_EQ(m_requests[0].task, &LearningTask::CorrectGlobalAnalysis());
    EXPECT_TRUE(m_requests[0].training);

    // The training file's head is rewritten: concept_list now holds the chosen concepts in the
    // order added, and the descriptor line follows.
    EXPECT_TRUE(ReadWholeFile(training).startsWith("concept_list([split(_)=.vertical,group(_,_)=.true]). \r\n\r\n"
                                                   "descriptor(split(block)=.split,nominal,0).\r\n"));
    // The run says what it learns with, as Learn Parameters showed it.
    EXPECT_TRUE(ReadWholeFile(training).contains("default_label(on).\r\npage_measures(relative).\r\n"));
    // The learner script exits at once, and its row is read once AllEnded holds.
    ASSERT_TRUE(AllEnded());
    ASSERT_EQ(m_host->Rows().size(), 1u);
    // Learning rows put a space before Problem; the recognition row in the other test has none.
    EXPECT_EQ(m_host->Rows()[0].type, "CorrectGlobalAnalysis Problem");
    EXPECT_EQ(m_host->Rows()[0].problem, "LEARNING");
}

TEST_F(WizardsTest, ABackgroundKnowledgeFileThatIsNotThereIsRefusedOnThePage)
{
    const QString folder = Paths::UserClassifDir("root");
    const QString missing = folder + "/Missing.bk";
    const QString present = folder + "/Shapes.bk";
    WriteWholeFile(present, "shape(a).\r\n");
    CSelectBackgroundKnowledgeDlg page(folder, QString());
    page.show();
    // Each Browse takes its answer from the prompt queue. A file that is not there is refused and
    // leaves the path empty.
    m_prompt.Queue(missing);
    Press(page, CSelectBackgroundKnowledgeDlg::kIdBrowse);
    EXPECT_EQ(Edit(page, CSelectBackgroundKnowledgeDlg::kIdPath), "");
    m_prompt.Queue(present);
    Press(page, CSelectBackgroundKnowledgeDlg::kIdBrowse);
    EXPECT_EQ(page.GetBackgroundFile(), present);
    // Gone before Next: the page stays.
    ASSERT_TRUE(QFile::remove(present));
    Press(page, CWizardPage::kIdNext);
    EXPECT_TRUE(page.isVisible());
    const QString refusal = "ERROR: The background knowledge file %1 does not exist";
    EXPECT_EQ(m_prompt.texts(), QStringList({refusal.arg(missing), refusal.arg(present)}));
    WriteWholeFile(present, "shape(a).\r\n");
    Press(page, CWizardPage::kIdNext);
    EXPECT_FALSE(page.isVisible());
    EXPECT_EQ(page.GetDirection(), 1);
}

TEST_F(WizardsTest, AFileARunningLearnerUsesIsNeitherEmptiedNorStartedAgain)
{
    auto running = NewRun();
    // The path goes through a ../ step, and the test expects it to be taken as the same file as
    // the task's training path.
    running->SetTrainingSet(Paths::UserClassifDir("root") + "/../Classif/ClassifNaxoTrain.dat");
    CNaxoProcess* listed = running.get();
    m_host->ActiveProcesses().Add(running.release());
    WriteWholeFile(Paths::TaskFilePath(LearningTask::Classification(), TaskFile::Training, "root"), "kept\n");

    ModalScript script;
    script.Then(Page([](QDialog& d) {
        Press(d, CSelectProcessTypeDlg::kIdClassification);
        d.reject();
    }));
    // Choosing the task is refused before any preparing, so the training file keeps its content
    // and no request is made.
    EXPECT_FALSE(RunLearningWizard(m_context, User("root")));
    EXPECT_EQ(m_prompt.texts(), QStringList({"ERROR: This Training set is already in use"}));
    EXPECT_EQ(ReadWholeFile(Paths::TaskFilePath(LearningTask::Classification(), TaskFile::Training, "root")), "kept\n");
    EXPECT_TRUE(m_requests.empty());

    LearningChoices choices;
    choices.trainingSet = Paths::TaskFilePath(LearningTask::Classification(), TaskFile::Training, "root");
    choices.reportFile = Paths::UserClassifDir("root") + "/ClassifNaxoTrain.out";
    CLearningSummaryDlg summary(choices, m_context.processes);
    WriteWholeFile(choices.reportFile, "report of the running learner\n");
    // The summary refuses too: the dialog is not accepted and the running learner's report is not
    // deleted.
    summary.OnStartProcess();
    EXPECT_EQ(m_prompt.texts().last(), "ERROR: This Training set is already in use");
    EXPECT_EQ(summary.result(), 0);
    EXPECT_TRUE(QFile::exists(choices.reportFile));
    // The run is taken off the active list before the fixture tears down.
    m_host->ActiveProcesses().Remove(listed);
}

// The default label is one switch of the run's parameters: the summary page of a labels run
// offers it beside Learn Parameters, and each shows what the other set.
TEST_F(WizardsTest, TheSummaryOfALabelsRunOffersTheDefaultLabelThatLearnParametersSetsToo)
{
    LearningChoices choices;
    choices.task = &LearningTask::Understanding();
    CLearningSummaryDlg summary(choices, m_context.processes);
    auto* box = summary.findChild<QCheckBox*>(QLatin1String(CLearnParametersDlg::kIdDefaultLabel));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Default label");
    // A labels run starts with the default label on, so one click turns it off.
    EXPECT_TRUE(box->isChecked());
    box->click();
    EXPECT_EQ(CLearningSummaryDlg::HeadLines(summary.Parameters(), QString(), false).defaultLabelLine,
              "default_label(off).\n");

    ModalScript script;
    script.Then([](QDialog& parameters) {
        auto* shown = parameters.findChild<QCheckBox*>(QLatin1String(CLearnParametersDlg::kIdDefaultLabel));
        ASSERT_NE(shown, nullptr);
        // Learn Parameters opens with the value the summary set, and its OK carries the new value
        // back to the summary's box.
        EXPECT_FALSE(shown->isChecked());
        shown->click();
        ModalScript::Ok(parameters);
    });
    Press(summary, CLearningSummaryDlg::kIdLearnParameters);
    EXPECT_EQ(Joined(script.seen()), CLearnParametersDlg::kIdDialog);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(CLearningSummaryDlg::HeadLines(summary.Parameters(), QString(), false).defaultLabelLine,
              "default_label(on).\n");

    // Classes and corrections learn no labels: nothing to offer.
    for (const LearningTask* task : {&LearningTask::Classification(), &LearningTask::CorrectGlobalAnalysis()}) {
        choices.task = task;
        CLearningSummaryDlg other(choices, m_context.processes);
        // Classification and correction runs show no default-label box.
        EXPECT_EQ(other.findChild<QCheckBox*>(QLatin1String(CLearnParametersDlg::kIdDefaultLabel)), nullptr);
    }
}

// Learn Parameters shows the page measures the run's task learns with, classes the page's
// own facts and labels shares of the page, and the head says what it showed.
TEST_F(WizardsTest, LearnParametersOffersThePageMeasuresTheTaskLearnsWith)
{
    const struct {
        const LearningTask* task;
        bool shown;
        const char* afterClick;
    } cases[] = {{&LearningTask::Classification(), true, "page_measures(relative).\n"},
                 {&LearningTask::Understanding(), false, "page_measures(all).\n"}};
    for (const auto& c : cases) {
        LearningChoices choices;
        choices.task = c.task;
        CLearningSummaryDlg summary(choices, m_context.processes);
        const bool classes = c.task == &LearningTask::Classification();
        // The last argument tells HeadLines whether the task is classification. The starting line
        // is all for classification and relative for understanding, and a click in Learn
        // Parameters flips it.
        EXPECT_EQ(CLearningSummaryDlg::HeadLines(summary.Parameters(), QString(), classes).pageMeasuresLine,
                  c.shown ? "page_measures(all).\n" : "page_measures(relative).\n");
        ModalScript script;
        script.Then([&c](QDialog& parameters) {
            auto* box = parameters.findChild<QCheckBox*>(QLatin1String(CLearnParametersDlg::kIdPageMeasures));
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->isChecked(), c.shown);
            box->click();
            ModalScript::Ok(parameters);
        });
        Press(summary, CLearningSummaryDlg::kIdLearnParameters);
        EXPECT_EQ(CLearningSummaryDlg::HeadLines(summary.Parameters(), QString(), classes).pageMeasuresLine,
                  c.afterClick);
    }
}

TEST_F(WizardsTest, TheRecognitionWizardOffersTheTasksDefaultsAndGoesBackFromItsSummary)
{
    ModalScript script;
    script.Then(Page([](QDialog& d) { Press(d, CSelectTaskTypeDlg::kIdClassification); }))
        .Then(Page([](QDialog& d) { Press(d, CWizardPage::kIdNext); }))
        .Then(Page([](QDialog& d) {
            // In this wizard the rule page comes before the report page, the reverse of the
            // learning wizard.
            EXPECT_EQ(Edit(d, CSelectRuleFileDlg::kIdPath), Paths::UserClassifDir("root") + "/ClassifNaxoTrain.rul");
            Press(d, CWizardPage::kIdNext);
        }))
        .Then(Page([](QDialog& d) {
            EXPECT_EQ(Edit(d, CSelectReportFileDlg::kIdPath), Paths::UserClassifDir("root") + "/ClassifNaxoTest.out");
            Press(d, CWizardPage::kIdNext);
        }))
        .Then(Page([](QDialog& d) {
            auto* list = d.findChild<QListWidget*>(CRecognitionSummaryDlg::kIdList);
            QStringList lines;
            for (int i = 0; i < list->count(); ++i)
                if (!list->item(i)->text().isEmpty()) lines << list->item(i)->text();
            EXPECT_EQ(lines,
                      QStringList(
                          {"User: root", "Task Type: Classification",
                           "Test File: " + Paths::TaskFilePath(LearningTask::Classification(), TaskFile::Test, "root"),
                           "BK File: None", "Report File: " + Paths::UserClassifDir("root") + "/ClassifNaxoTest.out",
                           "Rule File: " + Paths::UserClassifDir("root") + "/ClassifNaxoTrain.rul"}));
            // Back from the summary returns to the report page, whose id is seen again last.
            Press(d, CRecognitionSummaryDlg::kIdBack);
        }))
        .Then(Page([](QDialog& d) { d.reject(); }));
    RunRecognitionWizard(m_context, User("root"));
    EXPECT_EQ(Joined(script.seen()), "203,178,180,179,204,179");
    ASSERT_EQ(m_requests.size(), 1u);
    EXPECT_EQ(m_requests[0].task, &LearningTask::Classification());
    // A recognition run prepares the test file, not a training file.
    EXPECT_FALSE(m_requests[0].training);
    EXPECT_EQ(m_requests[0].taskFile, Paths::TaskFilePath(LearningTask::Classification(), TaskFile::Test, "root"));
}

// The page after the type page follows the type chosen on it: understanding asks for a class.
TEST_F(WizardsTest, ChoosingUnderstandingLeadsBothWizardsToTheClassPage)
{
    {
        ModalScript learning;
        learning
            .Then(Page([](QDialog& d) {
                Press(d, CSelectProcessTypeDlg::kIdUnderstanding);
                Press(d, CWizardPage::kIdNext);
            }))
            .Then(Page([](QDialog& d) { d.reject(); }));
        EXPECT_FALSE(RunLearningWizard(m_context, User("root")));
        // Both wizards go from the type page to the class page and are cancelled there, so no file
        // is prepared.
        EXPECT_EQ(Joined(learning.seen()), "176,182");
    }
    ModalScript recognition;
    recognition
        .Then(Page([](QDialog& d) {
            Press(d, CSelectTaskTypeDlg::kIdUnderstanding);
            Press(d, CWizardPage::kIdNext);
        }))
        .Then(Page([](QDialog& d) { d.reject(); }));
    RunRecognitionWizard(m_context, User("root"));
    EXPECT_EQ(Joined(recognition.seen()), "203,182");
    EXPECT_TRUE(m_requests.empty());
}

TEST_F(WizardsTest, ThePrepareDialogIncludesEachDocumentOnceAndAsksAgainWhenNoneIsClassified)
{
    auto store = std::make_shared<FakeStore>();
    store->documents["draft"] = {{true, ""}};
    store->documents["memo"] = {{true, "note"}};
    const QString file = Paths::TaskFilePath(LearningTask::Classification(), TaskFile::Training, "root");
    std::deque<QString> choices{"draft", "draft", "memo"};
    QStringList calls;
    // Each call gets a new copy of the shared store, so every use of the dialog starts from the
    // same documents.
    m_context.store = [store] { return std::unique_ptr<IPrepareStore>(std::make_unique<FakeStore>(*store)); };
    m_context.workDocument = [&](const QString&) {
        return std::unique_ptr<IPrepareWorkDocument>(std::make_unique<FakeWorkDocument>(file, &calls));
    };
    m_context.chooseDocument = [&](const QString& login,
                                   const std::optional<ClassLabelName>& documentClass) -> std::optional<QString> {
        EXPECT_EQ(login, "root");
        EXPECT_FALSE(documentClass) << "classification offers documents of every class";
        // An empty queue stands for the user closing the chooser.
        if (choices.empty()) return std::nullopt;
        QString next = choices.front();
        choices.pop_front();
        return next;
    };
    CPrepareProcessDlg dialog(m_context, {&LearningTask::Classification(), "root", true, {}, file});
    ModalScript script;
    script.Then(Page([](QDialog& d) {
        // Trace: OK with no document is refused, Delete with nothing selected is refused, Include
        // adds draft, and the second Include of draft is refused as a duplicate.
        Press(d, CPrepareProcessDlg::kIdOk);
        Press(d, CPrepareProcessDlg::kIdDelete);
        Press(d, CPrepareProcessDlg::kIdInclude);
        Press(d, CPrepareProcessDlg::kIdInclude);
        Press(d, CPrepareProcessDlg::kIdOk);  // draft is not classified: memo is chosen next and written alone
    }));
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    // draft stays in the list but is not written; only memo reaches the work document.
    EXPECT_EQ(dialog.Documents(), QStringList({"draft", "memo"}));
    EXPECT_EQ(calls, QStringList({"classification memo"}));
    EXPECT_EQ(m_prompt.texts(),
              QStringList({"ERROR! You must specify one or more files.", "You haven't selected document to delete!",
                           "You have selected one or more documents that are duplicated:\nthey will not be included!",
                           "ERROR!\nAll selected files cannot be used for training\nsince they are not classified,so "
                           "try again for selection!"}));
}

TEST_F(WizardsTest, ACancelledPreparationWritesNoPageAndTheDialogStaysForAnotherTry)
{
    auto store = std::make_shared<FakeStore>();
    store->documents["memo"] = {{true, "note"}};
    const QString file = Paths::TaskFilePath(LearningTask::Classification(), TaskFile::Training, "root");
    QStringList calls;
    m_context.store = [store] { return std::unique_ptr<IPrepareStore>(std::make_unique<FakeStore>(*store)); };
    m_context.workDocument = [&](const QString&) {
        return std::unique_ptr<IPrepareWorkDocument>(std::make_unique<FakeWorkDocument>(file, &calls));
    };
    m_context.chooseDocument = [](const QString&, const std::optional<ClassLabelName>&) -> std::optional<QString> {
        return QStringLiteral("memo");
    };
    // The first long run reports a cancel and the second runs to the end.
    std::deque<bool> cancels{true, false};
    QStringList said;
    m_context.runLong = [&](const QString& text, const std::function<void(IProgress&)>& work) {
        said.append(text);
        const bool cancelled = cancels.front();
        cancels.pop_front();
        return WorkRun::Run(cancelled, work);
    };
    CPrepareProcessDlg dialog(m_context, {&LearningTask::Classification(), "root", true, {}, file});
    bool openAfterCancel = false;
    ModalScript script;
    script.Then(Page([&](QDialog& d) {
        Press(d, CPrepareProcessDlg::kIdInclude);
        Press(d, CPrepareProcessDlg::kIdOk);
        // After the cancelled OK the dialog is still open, and no work document or training file
        // has been written.
        openAfterCancel = d.isVisible() && calls.isEmpty() && !QFile::exists(file);
        Press(d, CPrepareProcessDlg::kIdOk);
    }));
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_TRUE(openAfterCancel);
    EXPECT_EQ(said, QStringList({"Writing the examples of " + file, "Writing the examples of " + file}));
    EXPECT_EQ(calls, QStringList({"classification memo"}));
    // A cancel shows no prompt.
    EXPECT_TRUE(m_prompt.texts().isEmpty()) << Joined(m_prompt.texts());
}

}  // namespace

/*
 * Registers and runs the block classifier commands. Each handler sets the tree path for the user
 * and gathers a confirmation or a file through the replaceable Dialogs. It then hands the run to
 * the Runner. By default the Runner builds a CBlockClassifier on a worker under the progress
 * window and routes its tree reports to a dialog on the interface thread. The document's
 * CTrainingSetup is shared by reference: Set Up Training rewrites it, while the learning commands
 * reset only its tree path and then run on a copy.
 */
#include "shell/BlockClassifierCommands.h"

#include "classifier/BlockClassifier.h"
#include "classifier/dialogs/SetupTrainingPropSht.h"
#include "classifier/dialogs/TrainOpenFileDlg.h"
#include "classifier/dialogs/TreeReportDlg.h"
#include "platform/Paths.h"
#include "platform/PromptService.h"
#include "shell/CommandIds.h"
#include "shell/CommandRules.h"
#include "shell/CommandTable.h"
#include "shell/DocumentFile.h"
#include "shell/DocumentUser.h"
#include "shell/InterfaceThread.h"
#include "shell/ProgressWindow.h"

#include <QApplication>
#include <QFileInfo>
#include <memory>

// Passed as is to trainOpen; DefaultDialogs converts it to name filters for the plain open-file
// dialog.
const QString CBlockClassifierCommands::kFilter = QStringLiteral("Data Files (*.dat)|*.dat|All Files (*.*)|*.*||");

CBlockClassifierCommands::CBlockClassifierCommands(CPageState& page, const CDocumentUser& user,
                                                   CTrainingSetup& training, IDocumentFile& file,
                                                   const IDocumentEvents& events)
    : m_page(page),
      m_user(user),
      m_training(training),
      m_file(file),
      m_events(events),
      m_runner(DefaultRunner()),
      m_dialogs(DefaultDialogs())
{
}

void CBlockClassifierCommands::Register(CCommandTable& table)
{
    using CommandRules::Keys;
    table.Add({Cmd::BlockClassifierUpdate, "Update Block &Classifier", Keys("Alt+E"), "Update the block classifier",
               [this] { OnBlockClassifierUpdate(); },
               [this] {
                   // Update needs a layout whose features are computed, in a view other than skew,
                   // block editing or global-analysis correction.
                   const ViewMode mode = m_events.GetViewMode();
                   return CommandRules::HasLayout(m_page) && m_page.FeaturesComputed() && mode != ViewMode::Skew &&
                          mode != ViewMode::EditBasicBlocks && mode != ViewMode::CorrectGlobalAnalysis;
               }});
    table.Add({Cmd::SetUpTraining, "Set Up &Training", Keys("Alt+F4"), "Decision-tree settings",
               [this] { OnSetUpTraining(); }});
    // Learning from a description file: an administrator's, with no page open.
    auto blockLearning = [this] { return !CommandRules::HasImage(m_page) && m_user.IsAdministrator(); };
    const struct {
        int id;
        const char* text;
        const char* keys;
        const char* prompt;
        void (CBlockClassifierCommands::*run)();
    } learning[] = {
        {Cmd::BlocksLearningBatch, "&1: Batch", "Alt+1", "Learn the decision tree in batch",
         &CBlockClassifierCommands::OnBlocksLearningBatch},
        {Cmd::BlocksLearningIncremental, "&2: Incremental", "Alt+2", "Learn the decision tree incrementally",
         &CBlockClassifierCommands::OnBlocksLearningIncremental},
        {Cmd::BlocksLearningErrorCorrection, "&3: Error Correction", "Alt+3",
         "Learn the decision tree by error correction", &CBlockClassifierCommands::OnBlocksLearningErrorCorrection},
        {Cmd::BlocksLearningTest, "&4: Test", "Alt+4", "Test the decision tree",
         &CBlockClassifierCommands::OnBlocksLearningTest},
    };
    // Each member-function pointer is copied into its own lambda, so each entry calls its own
    // handler on this object.
    for (const auto& command : learning) {
        const auto run = command.run;
        table.Add({command.id,
                   QString::fromLatin1(command.text),
                   Keys(command.keys),
                   QString::fromLatin1(command.prompt),
                   [this, run] { (this->*run)(); },
                   blockLearning,
                   {},
                   true});
    }
}

QString CBlockClassifierCommands::RulesFolder(const QString& login)
{
    return Paths::UserRulesDir(login);
}

bool CBlockClassifierCommands::IsDataFile(const QString& path)
{
    // Compares the upper-cased suffix. "a.Dat" and "a.DAT" pass, while "a.dat.txt" (suffix "txt")
    // and a name with no suffix fail.
    return QFileInfo(path).suffix().toUpper() == QStringLiteral("DAT");
}

void CBlockClassifierCommands::OnBlockClassifierUpdate()
{
    CLayout* layout = m_page.Layout();
    if (!layout) return;
    // Any answer but Yes leaves the tree untouched.
    if (ShowMessage(kSubstituteTreeQuestion, PromptIcon::Question, PromptButtons::YesNo) != PromptAnswer::Yes) return;
    const CTrainingSetup settings = m_training;
    // Update runs on the page's work path and gets the live layout of the page.
    m_runner(ClassifierRun::Update, m_file.GetPageWorkPath(), settings.namesFilePath, settings, layout);
}

void CBlockClassifierCommands::OnSetUpTraining()
{
    // With neither layout nor image loaded, the session login is used; otherwise the document's
    // login is used.
    const bool nothingLoaded = !m_page.Layout() && !m_page.Image();
    const QString login = nothingLoaded ? m_user.SessionLogin() : m_user.Login();
    // The path always starts from the user's own tree, whatever was chosen before; Cancel
    // keeps that path and the flags as they were.
    CTrainingSetup settings = m_training;
    settings.treeFilePath = Paths::UserTreeFile(login);
    m_training = settings;
    const std::optional<CTrainingSetup> edited = m_dialogs.setupTraining(settings);
    if (!edited) return;
    // Only the five fields the sheet edits are copied back; every other field keeps the document's
    // value.
    settings.treeFilePath = edited->treeFilePath;
    settings.pruning = edited->pruning;
    settings.unpruning = edited->unpruning;
    settings.none = edited->none;
    settings.test = edited->test;
    m_training = settings;
}

void CBlockClassifierCommands::OnBlocksLearningBatch()
{
    const QString login = m_user.Login();
    // Batch resets the tree path to the user's tree and runs with the document's settings
    // unchanged, since it opens no settings dialog.
    m_training.treeFilePath = m_training.TreeFileFor(login);
    const CTrainingSetup settings = m_training;
    const std::optional<QString> chosen =
        m_dialogs.openFile(QStringLiteral("Batch Train - Open"), RulesFolder(login), kFilter);
    if (!chosen) return;
    if (!IsDataFile(*chosen)) {
        ShowMessage(QStringLiteral("this is not .dat file"), PromptIcon::Exclamation);
        return;
    }
    // No layout is passed, so the run works from the chosen description file.
    m_runner(ClassifierRun::Batch, *chosen, settings.namesFilePath, settings, nullptr);
}

void CBlockClassifierCommands::OnBlocksLearningIncremental()
{
    LearnFromFile(ClassifierRun::Incremental, QStringLiteral("Incremental Train - Open"));
}

void CBlockClassifierCommands::OnBlocksLearningErrorCorrection()
{
    LearnFromFile(ClassifierRun::ErrorCorrection, QStringLiteral("Error Correction Train - Open"));
}

void CBlockClassifierCommands::OnBlocksLearningTest()
{
    LearnFromFile(ClassifierRun::Test, QStringLiteral("Test - Open"));
}

// The settings edited in the dialog serve this run only.
void CBlockClassifierCommands::LearnFromFile(ClassifierRun run, const QString& title)
{
    const QString login = m_user.Login();
    m_training.treeFilePath = m_training.TreeFileFor(login);
    const CTrainingSetup settings = m_training;
    const std::optional<Dialogs::Chosen> chosen = m_dialogs.trainOpen(title, RulesFolder(login), kFilter, settings);
    if (!chosen) return;
    if (!IsDataFile(chosen->path)) {
        ShowMessage(QStringLiteral("this is not .dat file"), PromptIcon::Exclamation);
        return;
    }
    CTrainingSetup runSettings = chosen->settings;
    // The settings come from the dialog, where the tree path can be emptied; an empty path refuses
    // the run.
    if (runSettings.treeFilePath.isEmpty()) {
        ShowMessage(QStringLiteral("The decision tree path not exist"), PromptIcon::Stop);
        return;
    }
    // The names file is always the document's, whatever the dialog returned.
    runSettings.namesFilePath = settings.namesFilePath;
    m_runner(run, chosen->path, settings.namesFilePath, runSettings, nullptr);
}

CBlockClassifierCommands::Runner CBlockClassifierCommands::DefaultRunner()
{
    return [](ClassifierRun run, const QString& path, const QString& namesFilePath, const CTrainingSetup& settings,
              CLayout* layout) {
        // The run's report shows in the report dialog, opened on the interface thread.
        TreeReportViewer before = SetTreeReportViewer(nullptr);
        InstallTreeReportDialog();
        TreeReportViewer dialog = SetTreeReportViewer(nullptr);
        // Reports raised on the worker reach the dialog through OnInterfaceThread.
        SetTreeReportViewer([dialog](const CTreeReport& report) { OnInterfaceThread([&] { dialog(report); }); });
        int answer = 0;
        Problems problems;
        // The run stops at its next step or instance once Cancel is pressed, its files as they
        // were; a Cancel pressed once it has begun writing them comes too late, and it ends.
        const WorkEnd end = RunLongWork(QStringLiteral("Decision tree"), [&](IProgress& progress) {
            // The classifier gets the progress object, through which it sees a Cancel.
            CBlockClassifier classifier(path, namesFilePath, &progress);
            switch (run) {
            // Update with no layout answers 0 without running the classifier.
            case ClassifierRun::Update: answer = layout ? classifier.UpdateClassifier(*layout, settings) : 0; break;
            case ClassifierRun::Batch: answer = classifier.LearnBatch(settings); break;
            case ClassifierRun::Incremental: answer = classifier.LearnIncremental(settings); break;
            case ClassifierRun::ErrorCorrection: answer = classifier.LearnErrorCorrection(settings); break;
            case ClassifierRun::Test: answer = classifier.TestInstances(settings); break;
            }
            // Problems are moved out on the worker and shown once the work has ended.
            problems = classifier.TakeProblems();
        });
        // The previous viewer is restored on every outcome, before any message is shown.
        SetTreeReportViewer(std::move(before));
        // A cancelled run shows nothing and answers 0. If the classifier had already answered 1,
        // the run still shows its problems and answers 1.
        if (end == WorkEnd::Cancelled && answer != 1) return 0;
        ShowProblems(problems);
        return answer;
    };
}

CBlockClassifierCommands::Dialogs CBlockClassifierCommands::DefaultDialogs()
{
    Dialogs dialogs;
    dialogs.setupTraining = [](const CTrainingSetup& settings) -> std::optional<CTrainingSetup> {
        // The sheet is filled from the settings; test maps to the advanced page's statistics
        // option.
        CSetupTrainingPropSht sheet(QStringLiteral("Setup Training"), QApplication::activeWindow(), 0);
        sheet.m_setupDlg.m_treePath = settings.treeFilePath;
        sheet.m_advancedDlg.m_pruning = settings.pruning;
        sheet.m_advancedDlg.m_unpruning = settings.unpruning;
        sheet.m_advancedDlg.m_none = settings.none;
        sheet.m_advancedDlg.m_statistics = settings.test;
        // Any result but Accepted counts as Cancel.
        if (sheet.exec() != QDialog::Accepted) return std::nullopt;
        CTrainingSetup edited = settings;
        edited.treeFilePath = sheet.m_setupDlg.m_treePath;
        edited.pruning = sheet.m_advancedDlg.m_pruning;
        edited.unpruning = sheet.m_advancedDlg.m_unpruning;
        edited.none = sheet.m_advancedDlg.m_none;
        edited.test = sheet.m_advancedDlg.m_statistics;
        return edited;
    };
    dialogs.openFile = [](const QString& title, const QString& folder, const QString& filter) {
        // The filter in Windows form becomes Qt name filters joined by ";;".
        return Prompt().OpenFileName(title, folder, CTrainOpenFileDlg::NameFilters(filter).join(QStringLiteral(";;")));
    };
    dialogs.trainOpen = [](const QString& title, const QString& folder, const QString& filter,
                           const CTrainingSetup& settings) -> std::optional<Dialogs::Chosen> {
        CTrainOpenFileDlg dialog(true, QString(), QString(), filter, QApplication::activeWindow());
        dialog.setWindowTitle(title);
        dialog.setDirectory(folder);
        dialog.SetTrainingSetup(settings);
        // Accepted with no file selected also counts as Cancel.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        // The first selected file is used, with the settings as the dialog left them.
        return Dialogs::Chosen{dialog.selectedFiles().first(), dialog.GetTrainingSetup()};
    };
    return dialogs;
}

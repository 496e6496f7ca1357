// How long a user waits for each page command, from the trigger (the command chosen, or the
// OK of its dialog) to its result on screen (the view painted, or the dialog that shows the
// result opened), beside the command's own work timed alone on the same page in the same
// run. The aim is the work plus a tenth of a second. Beside them, the longest stretch in
// which the window's event loop did not run while the command did; for scanner discovery
// (Select Source) that stretch is the figure.
//
// Usage: bench_command_latency [--page PATH] [--rounds R] [--shots FOLDER]
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM names another (xvfb-run for X).
#include "bench/SyntheticLayout.h"
#include "classifier/BlockClassifier.h"
#include "classifier/DefaultTree.h"
#include "classifier/TrainingSetup.h"
#include "layout/dialogs/SpreadFactorDlg.h"
#include "layout/image/PageImage.h"
#include "layout/image/ReducedBitmap.h"
#include "layout/model/Layout.h"
#include "layout/model/LevelLay.h"
#include "output/HtmlXmlGenerator.h"
#include "output/OcrDriver.h"
#include "output/OcrEngineLoader.h"
#include "pipeline/PageAnalysis.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/FaultPoint.h"
#include "platform/LearningTask.h"
#include "platform/Paths.h"
#include "platform/PromptService.h"
#include "platform/Settings.h"
#include "platform/TextFile.h"
#include "relational/CorrectionByRules.h"
#include "relational/LearnerFiles.h"
#include "relational/NaxoInterface.h"
#include "relational/RuleTransfer.h"
#include "shell/CommandIds.h"
#include "shell/CommandTable.h"
#include "shell/DocumentDialogs.h"
#include "shell/MainFrame.h"
#include "shell/PageState.h"
#include "shell/VeltraApp.h"
#include "shell/VeltraManager.h"
#include "shell/XmlCommands.h"
#include "store/ClassLabelHierarchy.h"
#include "store/ClassLabelRecords.h"
#include "store/DocumentRecords.h"
#include "store/Installation.h"
#include "store/LayoutDatabase.h"
#include "store/LayoutExport.h"
#include "store/Schema.h"
#include "store/UserManager.h"
#include "store/UtenteSet.h"
#include "store/dialogs/CreateModifyDocumentDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <map>
#include <vector>

namespace {

using namespace bench;

// Every record the bench makes (the user, its folders, the stored document and the rules) is filed
// under this login.
const QString kUser = QStringLiteral("reader");
// The stored document's name. The open dialog hands it back, and Generate XML, Export Layout and
// the work-alone steps look it up again by this name.
const QString kDoc = QStringLiteral("scan");
// The single class of the user's hierarchy. Understand's rules and the style sheet are stored
// under it, and the layout is set to it before Understand runs.
const QString kClass = QStringLiteral("Article");
// The pages of the document Create & Modify Document makes.
constexpr int kNewDocumentPages = 5;
// The rule count of the file Import Rules and Export Rules time alone. With 2000 numbered rules
// plus the concept list, the file runs to a few hundred kilobytes, which stresses the transfer
// more than a learner's own file would.
constexpr int kRulesInFile = 2000;

// Every page is one class, and every frame2 area a body: the rules fire on any page.
const QString kClassifRules = QStringLiteral("rule(1,[class(X)=.article],[width(X)=.[0..100000]]).\n");
// Stored per class for Understand, so it depends on the document class being set to kClass before
// that command runs.
const QString kUnderRules = QStringLiteral("rule(1,[body(X)=.true],[width(X)=.[0..100000]]).\n");

// Records when message boxes are asked; answers as the scripted service does.
class TimedPrompt : public ScriptedPromptService {
public:
    // Called for each message box the program raises. The time and the text are taken before the
    // scripted answer is given, so they record when the box was asked and not when it was
    // answered.
    PromptAnswer MessageBox(const QString& text, const QString& caption, PromptIcon icon,
                            PromptButtons buttons) override
    {
        // Uses the same clock as every other figure here, so it can be set against the trigger and
        // done times.
        lastAt = WallMs();
        lastText = text;
        return ScriptedPromptService::MessageBox(text, caption, icon, buttons);
    }
    double lastAt = 0;
    QString lastText;
};

// Watches the main window: when its page view last painted, when a dialog opened (and
// answers it), and the longest stretch without any event handled.
class Watcher : public QObject {
public:
    using Answer = std::function<void(QDialog&)>;

    // Installed on the whole application, so every event to every object passes through here. The
    // gap since the previous event is the only measure of a blocked loop. With the 10 ms tick
    // running, a gap much above 10 ms means the loop did not turn for that long.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const double now = WallMs();
        // Example: events at 1000 and then 1380 raise longestStill to 380, unless it already holds
        // more. The run lambda resets both fields at each trigger, so the figure covers one
        // command only.
        if (now - lastEvent > longestStill) longestStill = now - lastEvent;
        lastEvent = now;
        auto* widget = qobject_cast<QWidget*>(watched);
        // A paint of the view or of any widget inside it counts as the page being shown. Paints
        // elsewhere, such as a progress window, leave lastPaint alone.
        if (event->type() == QEvent::Paint && widget && view && (widget == view || view->isAncestorOf(widget)))
            lastPaint = now;
        // A dialog is on screen once it has painted; it is answered then.
        if (event->type() == QEvent::Paint && widget && widget->isWindow()) {
            // Only top-level windows that are QDialogs qualify. Message boxes go through the
            // prompt service instead.
            auto* dialog = qobject_cast<QDialog*>(widget);
            // The answered list holds each dialog once, so its later repaints neither answer it
            // again nor move its shown time. QPointer entries turn null once a dialog is deleted,
            // so a new dialog at a reused address still counts as new.
            if (dialog && !answered.contains(dialog)) {
                answered.append(dialog);
                // Keyed by object name, so a second dialog of the same name overwrites the time.
                // This is why the map is cleared before a command whose dialog time matters.
                dialogShown[dialog->objectName()] = now;
                auto it = answers.find(dialog->objectName());
                // A dialog with no registered answer is rejected, so an unexpected dialog cannot
                // stall the run.
                Answer answer = it != answers.end() ? it->second : Answer([](QDialog& d) { d.reject(); });
                // The answer runs from a zero timer, after the current paint has finished. The
                // guard skips it when the dialog has been destroyed in between.
                QPointer<QDialog> target = dialog;
                QTimer::singleShot(0, dialog, [target, answer] {
                    if (target) answer(*target);
                });
            }
        }
        // Always false: the filter only watches and never swallows an event.
        return false;
    }
    // Set by run and by the Rotate step before each command, because the frame's document view may
    // differ after a command. While it is null no paint counts.
    QWidget* view = nullptr;
    double lastPaint = 0;
    double lastEvent = 0;
    double longestStill = 0;
    std::map<QString, double> dialogShown;
    std::map<QString, Answer> answers;
    // Grows over the whole run and across rounds. Only dialogs that were answered are in it.
    QList<QPointer<QDialog>> answered;
};

// A step of the work alone that must succeed for its time to mean anything.
void Must(const Status& status)
{
    // Throwing a DbError ends the whole bench through the catch in main, so no round reports a
    // time for work that failed.
    if (!status) throw DbError(status.text());
}

void ClickOk(QDialog& dialog)
{
    // Clicks the child push button whose object name is "1". A dialog without one is left open.
    if (auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("1"))) ok->click();
}

// Runs the event loop until `done` and then until the view has not painted for a while;
// answers when the view last painted (or `done` happened, if later).
double SettleAfter(Watcher& watcher, const bool& done, const double& doneAt)
{
    while (!done) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    // The view must stay unpainted for 250 ms before the wait ends. Repaints that follow the
    // command, such as a second paint after a resize, are then included in the result time.
    const double quietFor = 250;
    // The quiet window restarts at each new paint seen. Example: done at 1000, paints at 1040 and
    // 1180, none after; the loop ends near 1430 and returns 1180.
    double settleStart = WallMs();
    double paintSeen = watcher.lastPaint;
    // Uses AllEvents with a 5 ms limit so the check of lastPaint runs even when no event arrives.
    // In the wait for done above, WaitForMoreEvents blocks until something happens.
    while (WallMs() - settleStart < quietFor) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        if (watcher.lastPaint != paintSeen) {
            paintSeen = watcher.lastPaint;
            settleStart = WallMs();
        }
    }
    // When the command painted nothing new, lastPaint is older than doneAt, so the command's end
    // is returned instead.
    return std::max(doneAt, watcher.lastPaint);
}

// The whole screen, `afterMs` from now, into `folder` (nothing without a folder).
void ShotAfter(const QString& folder, const QString& name, int afterMs)
{
    // Without a folder no timer is set, so none of the screenshot calls can change the timing.
    if (folder.isEmpty()) return;
    // The grab happens on a timer, so it only fires if the event loop turns at that moment. A
    // command that blocks the loop delays the shot to its end.
    QTimer::singleShot(afterMs, [folder, name] {
        // Window id 0 grabs the whole screen, so dialogs and progress windows other than the main
        // frame appear in the shot.
        if (QScreen* screen = QGuiApplication::primaryScreen()) screen->grabWindow(0).save(QDir(folder).filePath(name));
    });
}

// One line of the report. Each vector gets one entry per round, and the printout reduces each to
// its median with min and max.
struct Row {
    // The command's name as printed in the table.
    const char* name;
    // The event the latency is timed to, as printed in the "until" column.
    const char* until;
    // From trigger, or from the OK of the command's dialog, to its result on screen.
    std::vector<double> latency = {};
    // The same work done directly on the same page, with no window involved.
    std::vector<double> work = {};
    std::vector<double> still = {};  // the longest the window did not answer while the command ran
};

// Builds a complete installation inside the temporary folder, so that each round's program starts
// on a stored user with one stored, analysed page. Every failure throws a DbError so main stops
// before any timing.
void Install(const QTemporaryDir& dir, const QString& page)
{
    // The settings file and the drive root both point into the temporary folder, so paths derived
    // from Paths resolve there.
    Settings::SetFile(dir.filePath(QStringLiteral("settings.ini")));
    Settings::SetValue(SettingsKey::DriveRoot, dir.path());
    Settings::SetValue(SettingsKey::DbDriver, QStringLiteral("QSQLITE"));
    QDir().mkpath(Paths::InstallRoot());
    // The schema has to exist before any of the record sets below are used on this thread's
    // connection.
    EnsureSchema(Db::ThreadConnection());
    Installation::Report report;
    // The tree is learned from the block files of the build. The check that follows throws if the
    // tree file is missing, and its message carries the installer's warnings.
    Installation::LearnDefaultTree(QStringLiteral(VELTRA_BLOCKS_DIR), report);
    if (!QFileInfo::exists(Paths::DefaultTreeFile()))
        throw DbError(QStringLiteral("no default tree: ") + report.warnings.join(QStringLiteral("; ")));
    // Problems the user manager reports go to stderr only. The steps that follow check their own
    // results where it matters.
    CUserManager users([](const Problem& problem) { std::fprintf(stderr, "%s\n", qPrintable(problem.text)); });
    users.StoreUser(QStringLiteral("pw"), kUser, QStringLiteral("A"), QStringLiteral(":\\Veltra\\Users"));
    if (!users.CreateUserDirectory(kUser)) throw DbError(QStringLiteral("no user folders"));
    // The user's tree file is what the decision-tree typer below reads through
    // Paths::UserTreeFile.
    users.CopyDefaultTree(kUser);
    CClassLabelHierarchy classes;
    // One class under the root, carrying a single label "body". The understanding rules above
    // label body areas, so they can fire on this class.
    classes.AppendClass(CClassLabelHierarchy::kRoot, ClassLabelName::FromStore(kClass), {CClassLabelHierarchy::kRoot},
                        {ClassLabelName::FromStore(QStringLiteral("body"))});
    users.SaveClassesAndLabels(classes, kUser);
    users.CreateClassDirectories(classes, kUser);
    // Classification rules are stored for the user, and understanding rules for the class. These
    // are the texts the recognise step later writes to files itself.
    CUtenteSet().SetClassifRules(kUser, kClassifRules);
    CClassesSet().SetUnderRules(kUser, ClassLabelName::FromStore(kClass), kUnderRules);
    QDir().mkpath(Paths::RecogDir());
    QDir().mkpath(Paths::UserClassifDir(kUser));
    QDir().mkpath(Paths::UserLayoutDir(kUser));
    // QFile::copy fails when the target exists. This works because each run installs into a fresh
    // temporary folder.
    if (!QFile::copy(QStringLiteral(VELTRA_RECOG_EXECUTABLE), Paths::RecogExecutable()))
        throw DbError(QStringLiteral("cannot install the recogniser"));
    SetEngineLibraryPath(QStringLiteral(VELTRA_OCR_ENGINE));

    // The stored document: the page, and a layout of it from the headless chain.
    const QString copy = Paths::UserDocDir(kUser) + QStringLiteral("/page1.tif");
    // The page is copied into the user's document folder, and every later step, the commands' work
    // included, reads this copy.
    if (!QFile::copy(page, copy)) throw DbError(QStringLiteral("cannot copy ") + page);
    const QSqlDatabase db = Db::ThreadConnection();
    CDocumentoSet(db).AddDocument(kUser, kDoc, 1);
    // The page record's id is kept to file the layout under it at the end.
    const qint64 id = CPaginaSet(db).AddPage(kUser, kDoc, copy, 1);
    // 300 is passed as the image's resolution, beside the copy's path and its tif type.
    CImmaginePaginaSet(db).AddImage(copy, 0, 0, 300, QStringLiteral("tif"), copy);
    CPageImage image;
    if (!image.Load(copy)) throw DbError(QStringLiteral("cannot read ") + copy);
    CLayout layout;
    layout.SetUserName(kUser);
    layout.SetDocumentName(kDoc);
    layout.SetPageNumber(1);
    layout.SetPageCount(1);
    layout.SetDocumentClass(kClass);
    layout.SetFileName(copy);
    // none = 1 and the user's tree are the settings the typer uses for this one analysis. The
    // Analyze work alone uses the same pair.
    CTrainingSetup settings;
    settings.treeFilePath = Paths::UserTreeFile(kUser);
    settings.none = 1;
    PageAnalysis::CDecisionTreeTyper typer(dir.filePath(QStringLiteral("desc")), Paths::NamesFile(), settings);
    // The lambda returning false is passed as the stop check, so the correction never gets a stop
    // request.
    CRecogniserCorrection rules(kUser, [] { return false; });
    PageAnalysis::PageAnalysisResult result;
    Problems problems;
    // Runs the headless analysis chain. A failed status throws with every problem the chain
    // gathered, so the cause shows on stderr.
    const Status analysed = PageAnalysis::AnalyzePage(image, layout, typer, rules, result, problems);
    if (!analysed) {
        QStringList told{analysed.text()};
        for (const Problem& problem : problems) told << problem.text;
        throw DbError(QStringLiteral("the page was not analysed: ") + told.join(QStringLiteral("; ")));
    }
    // Save returning anything but 1 counts as failure.
    if (CLayoutStore(db).Save(layout, id) != 1) throw DbError(QStringLiteral("the layout was not stored"));
}

}  // namespace

// Installs once, then for each round starts the program, runs every command through its command
// table and times the same work alone. The table printed at the end holds each figure's median and
// range.
int main(int argc, char** argv)
{
    // Offscreen is only the default: a QT_QPA_PLATFORM already set (for example by xvfb-run) is
    // kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The default page comes from the build's page folder and is replaced by --page.
    QString page = QStringLiteral(VELTRA_DEFAULT_PAGES "/unlv/8087_054.3B.tif");
    int rounds = 3;
    QString shots;  // a folder for screenshots of the waits, taken in the first round
    // Each option needs a following value. An unknown option, or an option given last with nothing
    // after it, prints the usage and exits with 2.
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        const bool hasValue = i + 1 < argc;
        // hasValue is checked before ++i, so argv is never read past argc.
        if (arg == QLatin1String("--page") && hasValue)
            page = QString::fromLocal8Bit(argv[++i]);
        else if (arg == QLatin1String("--shots") && hasValue)
            shots = QString::fromLocal8Bit(argv[++i]);
        else if (arg == QLatin1String("--rounds") && hasValue)
            rounds = std::max(1, atoi(argv[++i]));
        else {
            // Exit code 2 is for usage errors. Failures of the bench itself return 1 from the
            // catch below.
            std::fprintf(stderr, "usage: %s [--page PATH] [--rounds R] [--shots FOLDER]\n", argv[0]);
            return 2;
        }
    }

    // Holds the settings, the database, the user's folders and the scratch files, all removed with
    // it when main returns.
    QTemporaryDir dir;
    // Set before Install, so any message box raised during installation is answered by script too.
    TimedPrompt prompt;
    SetPromptService(&prompt);
    // The second field is the "until" column of the report, naming the event each latency is timed
    // to.
    Row open{"Open Document", "view painted"};
    Row save{"Save Layout", "ended"};
    Row skew{"Evaluate Skew", "skew info painted"};
    Row rotate{"Rotate", "view painted"};
    Row thresholds{"thresholds dialog", "dialog painted"};
    Row analyze{"Analyze Layout", "view painted"};
    Row classify{"Classify", "view painted"};
    Row understand{"Understand", "view painted"};
    Row ocr{"OCR", "done, view painted"};
    Row saveImage{"Save Image", "ended"};
    Row xml{"Generate XML", "ended"};
    Row exportLayout{"Export Layout", "ended"};
    Row importLayout{"Import Layout", "ended"};
    Row newDocument{"Create & Modify", "ended"};
    // These three rows get work times only. They are printed in a short table of their own with no
    // latency.
    Row importRules{"Import Rules", "work alone"};
    Row exportRules{"Export Rules", "work alone"};
    Row writeCss{"Set Up Xml", "work alone"};
    // Select Source gets no Row: its total time and its longest stall are kept and printed on a
    // line of their own.
    std::vector<double> scannerStill, scannerTotal;
    // Any VeltraError thrown from here on, DbError included, ends every round and is reported with
    // what the prompts were told.
    try {
        // Installation happens once. Each round then reuses the stored user and document, with the
        // layout its own earlier rounds saved.
        Install(dir, page);
        const QString pagePath = Paths::UserDocDir(kUser) + QStringLiteral("/page1.tif");
        Watcher watcher;
        // The watcher is installed on the whole application and outlives every round's program.
        // The `view` pointer is updated before each command.
        app.installEventFilter(&watcher);

        // Each round starts a new program, so state does not carry from one round's windows to the
        // next. Records and files written by earlier rounds remain.
        for (int round = 0; round < rounds; ++round) {
            auto program = std::make_unique<CVeltraApp>();
            CVeltraApp::StartupHooks hooks;
            // The hooks skip the splash and answer the login with the installed user and password,
            // so start-up needs no input.
            hooks.showSplash = [] {};
            hooks.askLogin = []() -> std::optional<CVeltraApp::LoginAnswer> {
                return CVeltraApp::LoginAnswer{kUser, QStringLiteral("pw")};
            };
            hooks.checkUser = [](const QString&, const QString&, QString& type, QString& home) {
                type = QStringLiteral("A");
                home = QStringLiteral(":\\Veltra\\Users");
                // Zero is returned after filling in the user's type and home, the same values
                // Install stored.
                return 0;
            };
            program->SetStartupHooks(hooks);
            // The limit is set to 2000, passed as is.
            program->SetExitWaitLimit(2000);
            // An empty argument list is passed. A false return aborts the bench.
            if (!program->InitInstance({})) throw DbError(QStringLiteral("the program did not start"));
            CMainFrame& frame = *program->GetMainFrame();
            CVeltraManager& doc = *program->GetDocument();
            // A fixed window size keeps paint work the same from run to run.
            frame.resize(1600, 1000);
            frame.show();
            DocumentDialogs dialogs = doc.GetDocumentDialogs();
            // Replaces the open dialog, so Open Document gets the stored document and its one page
            // without a file chooser.
            dialogs.openOwn = [&](const QString&) -> std::optional<ChosenDocument> {
                return ChosenDocument{kDoc, kUser, {pagePath}, false};
            };
            dialogs.selectAny = dialogs.openOwn;
            doc.SetDocumentDialogs(dialogs);
            CCommandTable& commands = frame.Commands();
            // Lets the window show and paint once before the first trigger, so the start-up paints
            // are not charged to Open Document.
            QApplication::processEvents();

            // Filled after OCR and read after the program is gone, so OCR's work alone runs on the
            // layout the command had.
            CLayout ocrLayout;
            // Runs the command from the event loop as a menu does; `trigger` and the result.
            bool done = false;
            double doneAt = 0, triggeredAt = 0;
            // A window that answers turns its event loop at every tick.
            QTimer tick;
            // The 10 ms tick keeps events arriving. A gap between events far above 10 ms therefore
            // shows the loop was held, not merely idle.
            tick.start(10);
            double lastStill = 0;
            // Triggers the command from a zero timer, so it runs inside the event loop as a menu
            // would. The filter's still counters restart at that moment, and the result is
            // SettleAfter's time.
            auto run = [&](int id) {
                done = false;
                // triggeredAt is taken inside the timer, when the command starts, and not when it
                // is scheduled.
                QTimer::singleShot(0, &frame, [&, id] {
                    triggeredAt = WallMs();
                    watcher.longestStill = 0;
                    watcher.lastEvent = triggeredAt;
                    // Run returns only when the command has finished. Dialogs it opens run their
                    // own loop, where the watcher answers them.
                    commands.Run(id);
                    doneAt = WallMs();
                    done = true;
                });
                // Set after scheduling, which is still before the event loop runs the trigger.
                watcher.view = frame.DocumentView();
                const double end = SettleAfter(watcher, done, doneAt);
                // Copied before the next run resets the watcher's counter.
                lastStill = watcher.longestStill;
                return end;
            };

            // For a screenshot of a command's progress window, in the first round: the command
            // run once more before it is timed, held a while at a point of its work.
            auto heldShot = [&](const char* point, const QString& shot, int id) {
                // Only in the first round with a shots folder. The extra run otherwise never
                // happens and adds nothing to any timing.
                if (round != 0 || shots.isEmpty()) return;
                // The hook sleeps 1.5 s at the one named fault point, so the progress window stays
                // up long enough for the 700 ms shot. The previous hook is put back afterwards.
                const FaultPoint::Hook before = FaultPoint::SetHook([point](const char* name) {
                    if (QByteArray(name) == point) QThread::msleep(1500);
                });
                ShotAfter(shots, shot, 700);
                run(id);
                FaultPoint::SetHook(before);
            };

            // The page's layout as stored.
            auto storedLayout = [] {
                // Loads a fresh copy of page 1's layout by user, document and page number from the
                // store. The bench's own steps use it, independent of the program's open document.
                auto layout = std::make_unique<CLayout>();
                layout->SetUserName(kUser);
                layout->SetDocumentName(kDoc);
                layout->SetPageNumber(1);
                // Load's result is not checked here. Open's work alone counts only the time it
                // takes.
                CLayoutStore(Db::ThreadConnection()).Load(*layout);
                return layout;
            };

            // Open Document.
            double end = run(Cmd::FileOpen);
            // Without a layout on the open page, every later command would have nothing to work
            // on.
            if (!doc.Page().Layout()) throw DbError(QStringLiteral("the stored page was not opened"));
            open.latency.push_back(end - triggeredAt);
            open.still.push_back(lastStill);
            {
                // The work alone is reading the image file and loading the stored layout, the two
                // reads the command needs.
                const double start = WallMs();
                CPageImage image;
                Must(image.Load(pagePath));
                storedLayout();
                open.work.push_back(WallMs() - start);
            }

            // Save Image: the page as opened, marked changed and written over its file.
            doc.SetModifiedFlag(true);
            // A 20 ms delay, since this command's progress window is short-lived.
            if (round == 0 && !shots.isEmpty()) ShotAfter(shots, QStringLiteral("save-image-progress.png"), 20);
            // The modified flag set just before is what gives Save Image something to write. The
            // check below proves the save happened.
            end = run(Cmd::FileSave);
            saveImage.latency.push_back(end - triggeredAt);
            saveImage.still.push_back(lastStill);
            // A save that worked clears the flag, so a flag still set means the command did not
            // save and its time means nothing.
            if (doc.IsModified()) throw DbError(QStringLiteral("Save Image did not save"));
            {
                CPageImage image;
                // Loading happens before the clock starts, so only the TIFF write is timed. It
                // writes to a separate file, so the user's page is untouched.
                Must(image.Load(pagePath));
                const double start = WallMs();
                Must(image.SaveTiff(dir.filePath(QStringLiteral("alone.tif"))));
                saveImage.work.push_back(WallMs() - start);
            }

            // Save Layout: the stored layout written again, until the command has ended.
            doc.SetLayoutModified(true);
            // The held shot in round one saves the layout and clears the flag, so the flag is set
            // again before the timed run.
            heldShot("layout-save:levels", QStringLiteral("save-layout-progress.png"), Cmd::SaveLayout);
            doc.SetLayoutModified(true);
            end = run(Cmd::SaveLayout);
            save.latency.push_back(end - triggeredAt);
            save.still.push_back(lastStill);
            // The same check as for the image: a layout still marked changed was not saved.
            if (doc.Page().LayoutModified()) throw DbError(QStringLiteral("Save Layout did not save"));
            {
                CLayout copy;
                // Resave works on a copy, so the open document's layout is not touched by the work
                // alone.
                copy.CopyFrom(*doc.Page().Layout());
                const double start = WallMs();
                Must(CLayoutStore(Db::ThreadConnection()).Resave(copy));
                save.work.push_back(WallMs() - start);
            }

            // Evaluate Skew: until the skew information opens.
            watcher.answers[QStringLiteral("159")] = ClickOk;
            // Cleared before the held run and again before the timed run, so the time read is from
            // the timed run's dialog.
            watcher.dialogShown.clear();
            heldShot("evaluate-skew:estimated", QStringLiteral("evaluate-skew-progress.png"), Cmd::EvaluateSkew);
            watcher.dialogShown.clear();
            run(Cmd::EvaluateSkew);
            // The latency ends at the dialog's first paint, not at the command's end, since the
            // dialog is the result shown.
            skew.latency.push_back(watcher.dialogShown[QStringLiteral("159")] - triggeredAt);
            skew.still.push_back(lastStill);
            {
                CPageImage image;
                Must(image.Load(pagePath));
                const double start = WallMs();
                PageAnalysis::SkewEstimate estimate;
                // Estimation and the spread measure together make the work alone. A failed
                // estimate aborts.
                Must(PageAnalysis::EstimateSkew(image, estimate));
                PageAnalysis::MeasureSpread(image);
                skew.work.push_back(WallMs() - start);
            }

            // Rotate: from the OK of the angle to the page shown turned.
            {
                // Rotate runs outside `run`: its latency starts at the OK of the angle dialog and
                // not at the trigger, so it needs its own flags and timer.
                bool rdone = false;
                double rdoneAt = 0;
                double okAt = 0;
                // The angle is typed into the dialog's edit named "1023" before OK, so the command
                // and the work alone turn by the same amount.
                watcher.answers[QStringLiteral("148")] = [&](QDialog& d) {
                    if (auto* edit = d.findChild<QLineEdit*>(QStringLiteral("1023")))
                        edit->setText(QStringLiteral("0.5"));
                    // okAt is taken just before the click, so the dialog's own time on screen is
                    // not counted.
                    okAt = WallMs();
                    ClickOk(d);
                };
                watcher.view = frame.DocumentView();
                QTimer::singleShot(0, &frame, [&] {
                    commands.Run(Cmd::Rotate);
                    rdoneAt = WallMs();
                    rdone = true;
                });
                // No still figure is kept for Rotate, so its report column shows "-".
                end = SettleAfter(watcher, rdone, rdoneAt);
                rotate.latency.push_back(end - okAt);
                CPageImage image;
                Must(image.Load(pagePath));
                const double start = WallMs();
                // 0.5 × 1.5708 / 90 is about 0.00873, the turn applied for the 0.5 typed into the
                // dialog.
                image.Rotate(0.5 * 1.5708 / 90);
                PageAnalysis::MeasureSpread(image);
                rotate.work.push_back(WallMs() - start);
            }

            // Analyze Layout: the thresholds dialog, then from its OK to the layout shown.
            {
                double okAt = 0;
                // Cleared so the time read for the dialog named "131" belongs to this round's run.
                watcher.dialogShown.clear();
                watcher.answers[QStringLiteral("131")] = [&](QDialog& d) {
                    okAt = WallMs();
                    // The OK button is found by the object name CSpreadFactorDlg gives it, and
                    // okAt is taken before the click.
                    if (auto* ok = d.findChild<QPushButton*>(QString::number(CSpreadFactorDlg::kIdOk))) ok->click();
                };
                end = run(Cmd::AnalyzeLayout);
                // The first figure runs from trigger to the thresholds dialog's first paint, the
                // second from its OK to the new layout painted.
                thresholds.latency.push_back(watcher.dialogShown[QStringLiteral("131")] - triggeredAt);
                analyze.latency.push_back(end - okAt);
                analyze.still.push_back(lastStill);
                if (!doc.Page().Layout()) throw DbError(QStringLiteral("Analyze Layout made no layout"));
                // In round one only, the page size and two block counts of the new layout are
                // printed above the table.
                if (round == 0)
                    std::printf("page %d x %d pixels: %d basic blocks, %d frame2 areas\n",
                                doc.Page().Layout()->GetImageWidth(), doc.Page().Layout()->GetImageLength(),
                                doc.Page().Layout()->GetBlockCount(0), doc.Page().Layout()->GetBlockCount(4));

                // The same work alone on the turned page.
                CPageImage image;
                // The page is turned the same way Rotate turned it, so the work alone sees the
                // image the command analysed.
                Must(image.Load(pagePath));
                image.Rotate(0.5 * 1.5708 / 90);
                // The first clock covers what comes before the thresholds dialog: the spread, the
                // reduced page, its borders and the proposal.
                double start = WallMs();
                const double spread = PageAnalysis::MeasureSpread(image);
                std::unique_ptr<CReducedBitmap> reduced;
                Must(PageAnalysis::ReducePage(image, reduced));
                long long border = 0;
                Must(PageAnalysis::ClearPageBorders(*reduced, border));
                const PageAnalysis::ThresholdProposal proposal =
                    PageAnalysis::ProposeThresholds(image, *reduced, spread);
                thresholds.work.push_back(WallMs() - start);
                // The second clock covers segmenting with the proposed thresholds and building the
                // layout, the part after the dialog's OK.
                start = WallMs();
                std::unique_ptr<CLevelLay> blocks;
                Must(PageAnalysis::SegmentBasicBlocks(*reduced, proposal.proposed, blocks));
                CLayout layout;
                layout.SetLevel(kLevelBasicBlocks, std::move(blocks));
                CTrainingSetup settings;
                settings.treeFilePath = Paths::UserTreeFile(kUser);
                settings.none = 1;
                // The typer's files go to an "alone" folder, apart from the "desc" folder Install
                // used.
                PageAnalysis::CDecisionTreeTyper typer(dir.filePath(QStringLiteral("alone")), Paths::NamesFile(),
                                                       settings);
                CRecogniserCorrection rules(kUser, [] { return false; });
                PageAnalysis::LayoutBuild build;
                build.reduced = reduced.get();
                build.typer = &typer;
                build.rules = &rules;
                build.objectName = kDoc;
                Problems problems;
                // BuildLayout reads the reduced bitmap, typer and rules through `build`, so all
                // three must live until it returns.
                Must(PageAnalysis::BuildLayout(layout, build, problems));
                analyze.work.push_back(WallMs() - start);
            }

            // Classify and Understand: the recogniser's run alone on a copy of the layout.
            auto recognise = [&](const LearningTask& task, const QString& rules, int pageNumber) {
                // Runs on the open document's layout, which the command has just worked on.
                CLayout& layout = *doc.Page().Layout();
                // The rule file the command writes from the database and removes after its run.
                const QStringList chain = task.perClass ? QStringList{kClass} : QStringList{};
                const QString ruleFile = Paths::TaskFilePath(task, TaskFile::Rules, kUser, chain);
                // The rule text is written where the task expects it, the place the comment above
                // says the command fills from the database.
                if (!LearnerFiles::WriteFile(ruleFile, rules))
                    throw DbError(QStringLiteral("cannot write ") + ruleFile);
                CNaxoInterface naxo;
                naxo.SetUser(kUser);
                naxo.SetMode(QStringLiteral("Recog"));
                const double start = WallMs();
                // The lambda returning false is the cancel check, so the run is never stopped
                // early.
                const RecognitionResult result =
                    naxo.Recognize(kDoc, layout, task, pageNumber, 1, [] { return false; });
                const double took = WallMs() - start;
                // The file is removed before the error check, so a failure does not leave it
                // behind.
                QFile::remove(ruleFile);
                if (!result.error.isEmpty()) throw DbError(task.Name() + QStringLiteral(" alone: ") + result.error);
                return took;
            };
            // The program's Classify is timed first. Its work alone then runs on the layout it
            // left.
            end = run(Cmd::Classify);
            classify.latency.push_back(end - triggeredAt);
            classify.still.push_back(lastStill);
            classify.work.push_back(recognise(LearningTask::Classification(), kClassifRules, 0));
            // Whatever the rules found, the page is understood as an article.
            doc.Page().Layout()->SetDocumentClass(kClass);
            end = run(Cmd::Understand);
            understand.latency.push_back(end - triggeredAt);
            understand.still.push_back(lastStill);
            // Understanding passes 1 as the page number where classification passed 0, with the
            // same trailing 1.
            understand.work.push_back(recognise(LearningTask::Understanding(), kUnderRules, 1));

            // OCR: from the OK of its setup to the end.
            {
                double okAt = 0;
                // The dialog named "152" is answered with OK, and the latency starts at that
                // click.
                watcher.answers[QStringLiteral("152")] = [&](QDialog& d) {
                    okAt = WallMs();
                    ClickOk(d);
                };
                // ShotAfter does nothing when no folder was given, so no check of shots is needed
                // here.
                if (round == 0) ShotAfter(shots, QStringLiteral("ocr-progress.png"), 700);
                end = run(Cmd::Ocr);
                // Runs to SettleAfter's time: the command's end, or its last paint if later.
                ocr.latency.push_back(end - okAt);
                ocr.still.push_back(lastStill);
                // Read alone once the program has let the engine go, so the engine starts
                // as cold as the command found it.
                ocrLayout.CopyFrom(*doc.Page().Layout());
            }

            // Generate XML: the stored layout rendered, its picture areas cut out as JPEG.
            {
                doc.SetModifiedFlag(false);
                doc.SetLayoutModified(false);
                // Replaces the URL opener with one that opens nothing and reports success, so the
                // generated page does not launch a viewer.
                doc.XmlCommands().SetUrlOpener([](const QUrl&) { return true; });
                // A 120 ms delay, since this command's progress window is short-lived.
                if (round == 0 && !shots.isEmpty()) ShotAfter(shots, QStringLiteral("generate-xml-progress.png"), 120);
                end = run(Cmd::GenerateXml);
                xml.latency.push_back(end - triggeredAt);
                xml.still.push_back(lastStill);
                // Without the first page file, the command did not render and its time would mean
                // nothing.
                if (!QFileInfo::exists(CXmlCommands::FirstPagePath(kUser, kDoc, 1)))
                    throw DbError(QStringLiteral("Generate XML wrote no page"));
                CPageImage image;
                Must(image.Load(pagePath));
                const std::unique_ptr<CLayout> layout = storedLayout();
                CClassLabelHierarchy labels;
                // The class's labels are fetched before the clock starts, so only GeneratePage is
                // timed.
                CUserManager::GetClassLabels(kUser, ClassLabelName::FromStore(kClass), labels);
                CHtmlXmlGenerator generator;
                generator.SetUserLogin(kUser);
                const double start = WallMs();
                // The generator gets the image loaded, the stored layout and the class's labels.
                // The two "NULL" strings are passed as they stand.
                generator.GeneratePage(kDoc, 1, layout.get(), &image, pagePath, QStringLiteral("NULL"),
                                       QStringLiteral("NULL"), ClassLabelName::FromStore(kClass), &labels);
                xml.work.push_back(WallMs() - start);
            }

            // Select Source: the longest the window stood still while scanners were looked for.
            if (round == 0) ShotAfter(shots, QStringLiteral("scanner-wait.png"), 1500);
            // Nothing scripts a scanner here, so the time is the command's own search and whatever
            // it shows after.
            end = run(Cmd::SelectSource);
            scannerTotal.push_back(end - triggeredAt);
            scannerStill.push_back(lastStill);

            // Export Layout and Import Layout, with no page open: the document's layout files
            // written, then read back as a document of another name.
            doc.SetModifiedFlag(false);
            doc.SetLayoutModified(false);
            // Export and Import run with no page open. Closing with both flags cleared leaves
            // nothing unsaved for Close to handle.
            run(Cmd::FileClose);
            {
                // The held run writes the same .lay file that the timed run then writes over.
                heldShot("layout-load:levels", QStringLiteral("export-layout-progress.png"), Cmd::ExportLayout);
                end = run(Cmd::ExportLayout);
                exportLayout.latency.push_back(end - triggeredAt);
                exportLayout.still.push_back(lastStill);
                // The exported file is expected in the user's document folder under the document's
                // name with .lay.
                const QString exported = Paths::UserDocDir(kUser) + QStringLiteral("/") + kDoc + QStringLiteral(".lay");
                if (!QFileInfo::exists(exported)) throw DbError(QStringLiteral("Export Layout wrote no file"));
                CExportLayout exporter;
                exporter.m_documentName = kDoc;
                exporter.m_pageImages = {pagePath};
                exporter.m_pageCount = 1;
                exporter.m_userLogin = kUser;
                double start = WallMs();
                // Exports the one page directly with the same document, page and user the command
                // used.
                exporter.ExportPages();
                exportLayout.work.push_back(WallMs() - start);

                QDir().mkpath(dir.filePath(QStringLiteral("import")));
                const QString imported = dir.filePath(QStringLiteral("import/imported.lay"));
                // QFile::copy refuses an existing target, so the file from an earlier round is
                // removed first.
                QFile::remove(imported);
                if (!QFile::copy(exported, imported)) throw DbError(QStringLiteral("cannot copy ") + exported);
                // Each run asks once for the file to import. Round one with shots runs the command
                // twice, so the answer is queued twice.
                if (round == 0 && !shots.isEmpty()) prompt.Queue(imported);
                heldShot("layout-save:levels", QStringLiteral("import-layout-progress.png"), Cmd::ImportLayout);
                prompt.Queue(imported);
                end = run(Cmd::ImportLayout);
                importLayout.latency.push_back(end - triggeredAt);
                importLayout.still.push_back(lastStill);
                // The command must have made a one-page document named "imported" for its time to
                // count.
                if (CDocumentoSet(Db::ThreadConnection()).GetPageCount(kUser, QStringLiteral("imported")) != 1)
                    throw DbError(QStringLiteral("Import Layout made no document"));
                CImportLayout import;
                import.m_documentName = QStringLiteral("imported");
                import.m_userLogin = kUser;
                import.m_folder = QFileInfo(imported).absolutePath();
                import.m_pageNames = {QStringLiteral("imported")};
                import.m_pageCount = 1;
                // Imports the copy a second time, directly. A result other than 1 aborts.
                start = WallMs();
                if (import.Import() != 1) throw DbError(QStringLiteral("the import alone failed"));
                importLayout.work.push_back(WallMs() - start);
            }

            // Create & Modify Document: a new document of copies of the page, from the OK of
            // the dialog to its end; the copies become TIFF files of the user's folder.
            {
                // Source files are named per round and per page, so every round makes new copies
                // and no copy collides with an earlier one.
                QStringList sources;
                for (int i = 1; i <= kNewDocumentPages; ++i) {
                    const QString source = dir.filePath(QStringLiteral("source%1-%2.tif").arg(round).arg(i));
                    if (!QFile::copy(pagePath, source)) throw DbError(QStringLiteral("cannot copy ") + pagePath);
                    sources.append(source);
                }
                // A new name each round, new0, new1 and so on, so each round creates a document
                // rather than changing an existing one.
                const QString name = QStringLiteral("new%1").arg(round);
                double okAt = 0;
                // The whole dialog session is scripted here. The latency starts at the final OK,
                // after the name is set and every page is added.
                watcher.answers[QString::fromLatin1(CCreateModifyDocumentDlg::kIdDialog)] = [&](QDialog& d) {
                    auto& dialog = static_cast<CCreateModifyDocumentDlg&>(d);
                    dialog.findChild<QComboBox*>(CCreateModifyDocumentDlg::kIdNames)->setEditText(name);
                    dialog.OnOkNewDocument();
                    for (const QString& source : sources) {
                        // Queued just before each add, so each page-file prompt gets its own
                        // source.
                        prompt.Queue(source);
                        dialog.OnAddPageFromFile();
                    }
                    okAt = WallMs();
                    // kIdOk names the dialog's OK button. The time taken just before is the start
                    // of the wait.
                    dialog.findChild<QPushButton*>(CCreateModifyDocumentDlg::kIdOk)->click();
                };
                if (round == 0) ShotAfter(shots, QStringLiteral("create-modify-document-progress.png"), 250);
                end = run(Cmd::CreateModifyDocument);
                newDocument.latency.push_back(end - okAt);
                newDocument.still.push_back(lastStill);
                // Exactly five pages must be stored under the new name, or the round aborts.
                if (CDocumentoSet(Db::ThreadConnection()).GetPageCount(kUser, name) != kNewDocumentPages)
                    throw DbError(QStringLiteral("Create & Modify Document stored no document"));
                CImmaginePaginaSet images(Db::ThreadConnection());
                const double start = WallMs();
                // The work alone stores one image record for each source, written to an "alone"
                // file per round and page.
                for (int i = 0; i < kNewDocumentPages; ++i)
                    images.AddImage(sources[i], 0, 0, 0, {},
                                    dir.filePath(QStringLiteral("alone%1-%2.tif").arg(round).arg(i)));
                newDocument.work.push_back(WallMs() - start);
            }

            // Import Rules, Export Rules and Set Up Xml's write, their work alone: a rule file
            // far longer than the learner writes for a set of pages stored and written back,
            // and the class's style sheet written.
            {
                // The list starts with a concept list and ends each line with CR LF, and every
                // rule is numbered from 1 up to kRulesInFile.
                QString rules = QStringLiteral("concept_list([sender(_)=.true,date(_)=.true]).\r\n\r\n");
                for (int i = 1; i <= kRulesInFile; ++i)
                    rules += QStringLiteral("rule(%1,[sender(X)=.true],[top_rank(X)=.[2..1000000],"
                                            "on_top(X,Y)=.true,kind_of(Y)=.text_like]).\r\n")
                                 .arg(i);
                const QString ruleFile = dir.filePath(QStringLiteral("many.rul"));
                // The file is written before the clock starts, so only the transfer itself is
                // timed.
                WriteWholeFile(ruleFile, rules);
                const LearningTask& task = LearningTask::Classification();
                double start = WallMs();
                // Import and Export are given no class (nullopt) for the classification task.
                Must(RuleTransfer::Import(task, kUser, std::nullopt, ruleFile));
                importRules.work.push_back(WallMs() - start);
                start = WallMs();
                Must(RuleTransfer::Export(task, kUser, std::nullopt));
                exportRules.work.push_back(WallMs() - start);
                // The sheet is built from 16, the font name, false, and the class's labels before
                // the clock starts. Only the write is timed.
                const QString css = CssSkeleton(16, QStringLiteral("Times New Roman"), false,
                                                CUserManager::LabelsOfClass(kUser, ClassLabelName::FromStore(kClass)),
                                                ClassLabelName::FromStore(kClass));
                start = WallMs();
                WriteWholeFile(Paths::UserXmlHtmlDir(kUser) + u'/' + kClass + QStringLiteral(".css"), css);
                writeCss.work.push_back(WallMs() - start);
            }

            // The program is destroyed first, so the OCR engine it held is released and the work
            // alone starts it as cold as the command did.
            program.reset();
            {
                CPageImage image;
                Must(image.Load(pagePath));
                // The same 0.5 turn as the Rotate command, so the OCR reads the page image the
                // command read.
                image.Rotate(0.5 * 1.5708 / 90);
                COcrDriver driver;
                driver.SetWorkDir(Paths::UserDocDir(kUser));
                const double start = WallMs();
                // Runs on ocrLayout, the copy taken right after the OCR command, so both worked on
                // the same areas.
                driver.RecognizeLayout(&ocrLayout, &image);
                ocr.work.push_back(WallMs() - start);
            }
            // The connection is closed each round, so the next round's program and steps start on
            // a new one.
            Db::CloseThreadConnection();
        }
        app.removeEventFilter(&watcher);
    } catch (const VeltraError& e) {
        // Every prompt text the program received goes to stderr after the error, since it often
        // names the cause.
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        for (const QString& told : prompt.texts()) std::fprintf(stderr, "  told: %s\n", qPrintable(told));
        SetPromptService(nullptr);
        // The settings file is reset before leaving, since the temporary folder holding it is
        // removed.
        Settings::SetFile({});
        return 1;
    }
    SetPromptService(nullptr);

    // Each figure is in milliseconds, as the median with its min..max range over the rounds.
    std::printf("%d rounds on %s; ms, median (min..max)\n", rounds, qPrintable(QFileInfo(page).fileName()));
    std::printf("  %-18s %-20s %-22s %-22s %10s %10s  %s\n", "command", "until", "trigger to result", "its work alone",
                "waiting", "aim met", "window still at most");
    for (const Row* row : {&open, &saveImage, &save, &skew, &rotate, &thresholds, &analyze, &classify, &understand,
                           &ocr, &xml, &exportLayout, &importLayout, &newDocument}) {
        // The wait beyond the work. Example: a latency median of 420 and a work median of 350
        // leave 70, which meets the 100 ms aim.
        const double waiting = Median(row->latency) - Median(row->work);
        std::printf("  %-18s %-20s %-22s %-22s %10.0f %10s  %s\n", row->name, row->until,
                    qPrintable(Range(row->latency)), qPrintable(Range(row->work)), waiting,
                    waiting <= 100 ? "yes" : "no", row->still.empty() ? "-" : qPrintable(Range(row->still)));
    }
    // Select Source has no work alone, so its line shows the total and the longest stall instead
    // of the aim.
    std::printf("  %-18s %-20s %-22s longest the window stood still %s\n", "Select Source", "its end",
                qPrintable(Range(scannerTotal)), qPrintable(Range(scannerStill)));
    // These rows hold only work times, so they print just name, until and range.
    for (const Row* row : {&importRules, &exportRules, &writeCss})
        std::printf("  %-18s %-20s %-22s\n", row->name, row->until, qPrintable(Range(row->work)));
    // Reset on the normal path as well, so nothing points to the folder QTemporaryDir removes on
    // return.
    Settings::SetFile({});
    return 0;
}

/*
 * Implements the document commands that run the recogniser on the current page to classify it or
 * to label its frame2 areas, that show the rule and description files behind a result, and that
 * move layouts and rules between the database and files. Register adds each command to the command
 * table with an enable test, and gives Classify and Understand a reason shown while they are
 * greyed. A recognition command first writes the user's rules from the database to the task's rule
 * file, runs the replaceable Recognizer through Recognize, and tries to remove the rule file
 * before it looks at the outcome. On success the page state, the modified flag, the views and the
 * status bar are updated.
 */
#include "shell/ClassificationCommands.h"

#include "classifier/TrainingSetup.h"
#include "classifier/dialogs/DocumentDescriptionDlg.h"
#include "layout/model/Block.h"
#include "layout/model/Layout.h"
#include "layout/model/LevelLay.h"
#include "pipeline/SkewValues.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/PromptService.h"
#include "processes/dialogs/SelectUserDlg.h"
#include "relational/LearnerFiles.h"
#include "relational/PageExamples.h"
#include "relational/dialogs/ChoiseRulesDlg.h"
#include "relational/dialogs/ClassificationDlgs.h"
#include "relational/dialogs/TextFileDlgs.h"
#include "shell/CommandIds.h"
#include "shell/CommandRules.h"
#include "shell/CommandTable.h"
#include "shell/DocumentFile.h"
#include "shell/DocumentNavigation.h"
#include "shell/DocumentUser.h"
#include "shell/DocumentWindow.h"
#include "shell/LayoutView.h"
#include "shell/ProgressWindow.h"
#include "shell/RecogniserWait.h"
#include "store/ClassLabelRecords.h"
#include "store/UtenteSet.h"
#include "store/dialogs/DocumentSelectDlgs.h"

#include <QApplication>
#include <QFile>
#include <memory>

namespace {

// These are the task's own wording for a missing rule set. kNoClassifRules is passed as Classify's
// empty message, and kNoUnderRules is used by the rule viewer's understanding branch.
const QString kNoClassifRules = LearningTask::Classification().MissingRules();
const QString kNoUnderRules = LearningTask::Understanding().MissingRules();
// Who gives a user rules, and where.
const QString kRulesHint =
    QStringLiteral("An administrator teaches rules (Learning/Start Learning Process) or imports them (File/Import Rules).");

// Failures in this file are reported through this stop-icon message box.
void Stop(const QString& text)
{
    ShowMessage(text, PromptIcon::Stop);
}

// The stored rule text, "" with the message shown when the database could not be read.
template <typename Reader> bool ReadRules(Reader reader, QString& text)
{
    // The reader runs inside the try so that a VeltraError from the database becomes a message and
    // false. A true return with empty text means the database holds no rules, which callers check
    // for themselves.
    try {
        text = reader();
        return true;
    } catch (const VeltraError& error) {
        Stop(error.text());
        return false;
    }
}

// A rule file written for one run goes again once the run is over.
void RemoveRuleFile(const QString& path)
{
    // A failed removal is only reported; the caller carries on with the run's result.
    if (auto removed = LearnerFiles::Remove(path); !removed) Stop(removed.error());
}

// The file a viewer is to show must be readable; else it is named.
bool Readable(const QString& path)
{
    // Opening the file is only a probe; the QFile closes again when it leaves scope.
    QFile file(path);
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) return true;
    Stop(path + QStringLiteral(" not found!"));
    return false;
}

}  // namespace

// Only references to the document's parts are kept, so those parts must outlive this object. The
// recogniser starts as DefaultRecognizer until SetRecognizer replaces it.
CClassificationCommands::CClassificationCommands(CPageState& page, const CDocumentNavigation& navigation,
                                                 const CDocumentUser& user, const CTrainingSetup& training,
                                                 const DocumentDialogs& dialogs, IDocumentFile& file,
                                                 IDocumentEvents& events, CDocumentWindowLink& window)
    : m_page(page),
      m_navigation(navigation),
      m_user(user),
      m_training(training),
      m_dialogs(dialogs),
      m_file(file),
      m_events(events),
      m_window(window),
      m_recognize(DefaultRecognizer())
{
}

// Classify and Understand share the recognisable lambda in both their enable test and their greyed
// reason. That keeps the two from disagreeing about the view mode.
void CClassificationCommands::Register(CCommandTable& table)
{
    using CommandRules::HasImage;
    using CommandRules::HasLayout;
    using CommandRules::Keys;
    // Neither the editing of the basic blocks nor the correction of the layout is under way.
    auto recognisable = [this] {
        const ViewMode mode = m_events.GetViewMode();
        return HasLayout(m_page) && mode != ViewMode::EditBasicBlocks && mode != ViewMode::CorrectGlobalAnalysis;
    };
    // A stored document is classified by its first page.
    auto laterPage = [this] { return m_navigation.IsOpen() && m_navigation.GetCurrentPageIndex() > 0; };
    // Classify is enabled only when there is a layout, neither editing mode is on, the page is not
    // a later page of an open document, and the user has classification rules. Rules also count as
    // present when the database cannot be asked.
    table.Add({Cmd::Classify, "C&lassify", Keys("Alt+C"), "Classify the document", [this] { OnClassify(); },
               [recognisable, laterPage, this] {
                   // Without rules there is nothing to classify with.
                   return recognisable() && !laterPage() && HasRules(std::nullopt);
               }});
    // The checks run in the same order as the enable test. An empty reason is returned when the
    // mode blocks the command or when it is enabled, so only a later page or missing rules is
    // explained. For example, on page 3 the user is sent to page 1 before any rules are looked at.
    table.SetGreyedReason(Cmd::Classify, [this, recognisable, laterPage]() -> QString {
        if (!recognisable()) return {};
        if (laterPage())
            return QStringLiteral("Classify classifies a document by its first page: go to page 1 (First Page) "
                                  "to classify %1.")
                .arg(m_navigation.GetDocumentName());
        if (HasRules(std::nullopt)) return {};
        return QStringLiteral("Classify needs classification rules, and %1 has none. ").arg(m_user.Login()) + kRulesHint;
    });
    // A page whose stored class is Reject counts as having no class for Understand. Otherwise the
    // result is whatever FromStoreIfAny makes of the stored class, and an empty string is passed
    // when there is no layout.
    auto understandableClass = [this]() -> std::optional<ClassLabelName> {
        const CLayout* layout = m_page.Layout();
        const auto documentClass = ClassLabelName::FromStoreIfAny(layout ? layout->GetDocumentClass() : QString());
        return documentClass == ClassLabelName::Reject() ? std::nullopt : documentClass;
    };
    table.Add({Cmd::Understand, "&Understand", Keys("Alt+U"), "Label the frame2 areas", [this] { OnUnderstand(); },
               [this, recognisable, understandableClass] {
                   const std::optional<ClassLabelName> documentClass = understandableClass();
                   return recognisable() && documentClass && HasRules(documentClass);
               }});
    table.SetGreyedReason(Cmd::Understand, [this, recognisable, understandableClass]() -> QString {
        if (!recognisable()) return {};
        const std::optional<ClassLabelName> documentClass = understandableClass();
        if (!documentClass)
            return QStringLiteral("Understand labels the areas of a classified page: classify the page first.");
        // This is reached only with a class known, so what is missing is that class's
        // understanding rules.
        return QStringLiteral("Understand needs understanding rules of the class %1, and there are none. ")
                   .arg(documentClass->Stored()) +
               kRulesHint;
    });
    // Both descriptions need a layout and no correction under way. Which file is shown is decided
    // only when the command runs.
    auto describable = [this] { return HasLayout(m_page) && !CommandRules::Correcting(m_events); };
    table.Add({Cmd::ViewRuleDescription, "&Rule Description", Keys("Alt+P"), "Show the rule description",
               [this] { OnViewRuleDescription(); }, describable});
    table.Add({Cmd::ViewDocumentDescription, "&Document Description", Keys("Alt+D"), "Show the document description",
               [this] { OnViewDocumentDescription(); }, describable});
    // Layouts are imported or exported only while the page has neither an image nor a layout.
    auto nothingOpen = [this] { return !HasImage(m_page) && !HasLayout(m_page); };
    table.Add(
        {Cmd::ImportLayout, "&Import Layout", {}, "Import layout files", [this] { OnImportLayout(); }, nothingOpen});
    table.Add(
        {Cmd::ExportLayout, "&Export Layout", {}, "Export layout files", [this] { OnExportLayout(); }, nothingOpen});
    // Rule transfer is enabled only for an administrator. The handler then asks which user's rules
    // to move.
    auto administrator = [this] { return m_user.IsAdministrator(); };
    table.Add({Cmd::ImportRules,
               "Import &Rules",
               {},
               "Import rules into the database",
               [this] { OnImportRules(); },
               administrator,
               {},
               true});
    table.Add({Cmd::ExportRules,
               "Export R&ules",
               {},
               "Export rules from the database",
               [this] { OnExportRules(); },
               administrator,
               {},
               true});
}

// With a class, the understanding rules of that class are read; without one, the user's
// classification rules. Any non-empty text counts as having rules, and each call opens a fresh set
// object for the query.
bool CClassificationCommands::HasRules(const std::optional<ClassLabelName>& className) const
{
    const QString login = m_user.Login();
    try {
        return className ? !CClassesSet().GetUnderRules(login, *className).isEmpty()
                         : !CUtenteSet().GetClassifRules(login).isEmpty();
    } catch (const VeltraError&) {
        // A database that cannot be asked now: the command itself says what fails.
        return true;
    }
}

// The flag is set before StateChanged is raised, so anything reacting to the change sees the page
// already marked modified.
void CClassificationCommands::SetLayoutModified()
{
    m_page.SetLayoutModified(true);
    m_events.StateChanged();
}

// The default forwards every argument to CNaxoInterface::Recognize and adds
// AskToKeepWaitingForRecogniser as the callback for a run that does not end.
CClassificationCommands::Recognizer CClassificationCommands::DefaultRecognizer()
{
    return [](CNaxoInterface& naxo, const QString& name, CLayout& layout, const LearningTask& task, int pageNumber,
              int pageCount) {
        return naxo.Recognize(name, layout, task, pageNumber, pageCount, AskToKeepWaitingForRecogniser);
    };
}

QWidget* CClassificationCommands::DialogParent() const
{
    // Without a QApplication instance, such as in a core-only application, no widget is asked for
    // and the dialogs get no parent.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::activeWindow() : nullptr;
}

QString CClassificationCommands::ObjectName(int pageNumber, int pageCount) const
{
    return PageObjectName(m_navigation.GetDocumentName(), pageNumber, pageCount);
}

bool CClassificationCommands::WriteClassificationRules(const QString& emptyMessage)
{
    // There are three ways to fail, each with its own message: the database read throws, the user
    // has no rules (emptyMessage plus the hint), or the file cannot be written. The path depends
    // only on the task and the login, so callers can rebuild it to remove or show the file.
    const QString login = m_user.Login();
    QString rules;
    if (!ReadRules([&] { return CUtenteSet().GetClassifRules(login); }, rules)) return false;
    if (rules.isEmpty()) {
        Stop(emptyMessage + QStringLiteral("\n\n") + kRulesHint);
        return false;
    }
    if (auto written =
            LearnerFiles::WriteFile(Paths::TaskFilePath(LearningTask::Classification(), TaskFile::Rules, login), rules);
        !written) {
        Stop(written.error());
        return false;
    }
    return true;
}

bool CClassificationCommands::WriteUnderstandingRules(const ClassLabelName& className, bool namedMessage)
{
    const QString login = m_user.Login();
    QStringList chain;
    // The class chain is resolved first because the rule file's path depends on it; without a
    // chain nothing is read from the database.
    if (auto found = LearnerFiles::ClassChain(login, className, chain); !found) {
        Stop(found.error());
        return false;
    }
    const QString ruleFile = Paths::TaskFilePath(LearningTask::Understanding(), TaskFile::Rules, login, chain);
    QString rules;
    if (!ReadRules([&] { return CClassesSet().GetUnderRules(login, className); }, rules)) return false;
    if (rules.isEmpty()) {
        // With namedMessage set the missing rule file is named, as Understand does; otherwise the
        // rule viewer's generic task text is used.
        Stop((namedMessage ? ruleFile + QStringLiteral(" not found into Data Base!") : kNoUnderRules) +
             QStringLiteral("\n\n") + kRulesHint);
        return false;
    }
    if (auto written = LearnerFiles::WriteFile(ruleFile, rules); !written) {
        Stop(written.error());
        return false;
    }
    return true;
}

// ---- Classify and Understand -------------------------------------------------------------

std::optional<RecognitionResult> CClassificationCommands::Recognize(CLayout& layout, const QString& name,
                                                                    const LearningTask& task, int pageNumber,
                                                                    int pageCount)
{
    // The document class and every frame2 block's labels are saved before the run, because the
    // recogniser works on this layout. A missing block at an index saves an empty list so that
    // indexes stay aligned.
    const QString login = m_user.Login();
    const QString documentClass = layout.GetDocumentClass();
    QList<QStringList> labels;
    for (int i = 0; i < layout.GetBlockCount(kLevelFrame2); ++i)
        labels.append(layout.GetBlock(kLevelFrame2, i) ? layout.GetBlock(kLevelFrame2, i)->GetLabelList()
                                                       : QStringList());
    RecognitionResult result;
    // The work lambda captures by reference and fills result. That result is returned only when
    // RunLongWork ends with Done.
    const WorkEnd end = RunLongWork(task.Name() + QStringLiteral(": ") + name, [&](IProgress&) {
        // Each run gets a fresh interface, set to the user and to the Recog mode before the
        // recogniser is called.
        CNaxoInterface naxo;
        naxo.SetUser(login);
        naxo.SetMode(QStringLiteral("Recog"));
        result = m_recognize(naxo, name, layout, task, pageNumber, pageCount);
    });
    if (end == WorkEnd::Done) return result;
    // On any end other than Done, the saved class and labels are written back. Bounding by
    // labels.size() means blocks beyond the saved count keep whatever the run left on them.
    layout.SetDocumentClass(documentClass);
    for (int i = 0; i < layout.GetBlockCount(kLevelFrame2) && i < labels.size(); ++i)
        if (CBlock* block = layout.GetBlock(kLevelFrame2, i)) block->SetLabels(labels[i]);
    return std::nullopt;
}

void CClassificationCommands::OnClassify()
{
    CLayout* layout = m_page.Layout();
    if (!layout) return;
    const int pageCount = m_navigation.GetPageCount();
    const int index = m_navigation.GetCurrentPageIndex();
    // The name counts pages from 1; for example, index 0 of a three-page document is named as page
    // 1 of 3.
    const QString name = ObjectName(index + 1, pageCount);
    if (!WriteClassificationRules(kNoClassifRules)) return;

    const QString login = m_user.Login();
    const std::optional<RecognitionResult> recognised =
        Recognize(*layout, name, LearningTask::Classification(), index, pageCount);
    // The rule file is removed before the outcome is checked, so it goes after success, an error
    // answer and Cancel alike.
    RemoveRuleFile(Paths::TaskFilePath(LearningTask::Classification(), TaskFile::Rules, login));
    if (!recognised) return;
    const RecognitionResult& result = *recognised;
    // A run that gave no answer changes nothing of the page.
    if (!result.error.isEmpty()) {
        Stop(result.error);
        return;
    }
    // With more than one recognised class the user picks one. A rejected dialog or no pick leaves
    // the layout's class as the run left it, and with one class or none no dialog is shown.
    if (result.classes.size() > 1) {
        CClassificationResultDlg dialog(login, DialogParent());
        for (const ClassLabelName& className : result.classes) dialog.AddClass(className);
        if (dialog.exec() == QDialog::Accepted && dialog.GetDocumentClass())
            layout->SetDocumentClass(dialog.GetDocumentClass()->Stored());
    }
    // A new classification clears any earlier understanding. The two description viewers read this
    // flag to choose between the classification and understanding files.
    m_page.SetUnderstood(false);
    SetLayoutModified();
    m_events.UpdateAllViews();
    m_window.ShowStatusMessage(
        ClassifiedText(result.classes, ClassLabelName::FromStoreIfAny(layout->GetDocumentClass())));
}

void CClassificationCommands::OnUnderstand()
{
    CLayout* layout = m_page.Layout();
    if (!layout) return;
    const bool stored = m_navigation.IsOpen();
    const int pageCount = stored ? m_navigation.GetPageCount() : 1;
    // A plain image is described as the only page of its document.
    const int index = stored ? m_navigation.GetCurrentPageIndex() : 0;
    const QString name = ObjectName(index + 1, pageCount);
    // FromStore is used here because the command is enabled only when understandableClass found a
    // class other than Reject.
    const ClassLabelName className = ClassLabelName::FromStore(layout->GetDocumentClass());
    if (!WriteUnderstandingRules(className, true)) return;

    const QString login = m_user.Login();
    const std::optional<RecognitionResult> recognised =
        Recognize(*layout, name, LearningTask::Understanding(), index + 1, pageCount);
    QStringList chain;
    // The chain is looked up again to rebuild the rule file's path. If it cannot be found now, no
    // removal is tried.
    if (LearnerFiles::ClassChain(login, className, chain))
        RemoveRuleFile(Paths::TaskFilePath(LearningTask::Understanding(), TaskFile::Rules, login, chain));
    if (!recognised) return;
    const RecognitionResult& result = *recognised;
    if (!result.error.isEmpty()) {
        Stop(result.error);
        return;
    }
    // On success the page is marked understood, and label display and the active layout view's
    // frame2 level are switched on so the new labels can be seen.
    m_page.SetUnderstood(true);
    SetLayoutModified();
    m_page.SetShowLabels(true);
    if (CLayoutView* view = m_window.ActiveLayoutView()) view->ShowFrame2Level();
    m_events.UpdateAllViews();
    m_window.ShowStatusMessage(UnderstoodText(*layout));
}

// Counts the frame2 areas carrying at least one label other than undefined, and collects the
// distinct labels in first-seen order. For example, areas labelled {title}, {undefined} and
// {title, date} give "2 of 3 areas labelled (title, date)". Null blocks still count in the total.
QString CClassificationCommands::UnderstoodText(const CLayout& layout)
{
    const int areas = layout.GetBlockCount(kLevelFrame2);
    int labelled = 0;
    QStringList labels;
    for (int i = 0; i < areas; ++i) {
        const CBlock* block = layout.GetBlock(kLevelFrame2, i);
        if (!block) continue;
        // "undefined" is what an area no rule labelled carries.
        bool anyLabel = false;
        for (const QString& label : block->GetLabelList()) {
            if (ClassLabelName::FromStore(label).IsUndefined()) continue;
            anyLabel = true;
            if (!labels.contains(label)) labels.append(label);
        }
        labelled += anyLabel ? 1 : 0;
    }
    if (labelled == 0)
        return QStringLiteral("Understand: the rules of %1 labelled none of the %2 areas.")
            .arg(layout.GetDocumentClass())
            .arg(areas);
    return QStringLiteral("Understand: %1 of %2 areas labelled (%3).").arg(labelled).arg(areas).arg(labels.join(", "));
}

// ---- Viewers -----------------------------------------------------------------------------

void CClassificationCommands::OnViewRuleDescription()
{
    // The file shown follows the page's stage. With no class it is the listing of the block-type
    // tree; classified but not understood, it is the freshly written classification rules;
    // understood, it is the rules of its class. Rule files written here are left on disk after the
    // viewer closes.
    CLayout* layout = m_page.Layout();
    if (!layout) return;
    const QString login = m_user.Login();
    const QString className = layout->GetDocumentClass();
    QString path;
    if (className.isEmpty()) {
        // An unclassified page: the listing of the decision tree that typed its blocks.
        path = Paths::WithExtension(m_training.TreeFileFor(login), QStringLiteral(".rul"));
    } else if (!m_page.Understood()) {
        if (!WriteClassificationRules(kNoClassifRules)) return;
        path = Paths::TaskFilePath(LearningTask::Classification(), TaskFile::Rules, login);
    } else {
        const ClassLabelName name = ClassLabelName::FromStore(className);
        if (!WriteUnderstandingRules(name, false)) return;
        QStringList chain;
        // WriteUnderstandingRules has just resolved this chain; a failure here returns with no
        // message.
        if (!LearnerFiles::ClassChain(login, name, chain)) return;
        path = Paths::TaskFilePath(LearningTask::Understanding(), TaskFile::Rules, login, chain);
    }
    if (!Readable(path)) return;
    CDescriptionFileDlg dialog(path, QStringLiteral("Rule Description"), DialogParent());
    dialog.exec();
}

void CClassificationCommands::OnViewDocumentDescription()
{
    CLayout* layout = m_page.Layout();
    if (!layout) return;
    const QString login = m_user.Login();
    const QString className = layout->GetDocumentClass();
    const bool understood = m_page.Understood();
    // The page's own .dat work file is shown when there is no class, or on a page other than 1
    // that has not been understood. For example, page 2 of a classified but not understood
    // document shows its .dat file.
    if (className.isEmpty() || (layout->GetPageNumber() != 1 && !understood)) {
        const QString path = Paths::WithExtension(m_file.GetPageWorkPath(), QStringLiteral(".dat"));
        if (!Readable(path)) return;
        CDocumentDescriptionDlg dialog(path, DialogParent());
        dialog.exec();
        return;
    }
    QString path;
    // Otherwise the test file of the last task the page went through is shown. It is not written
    // here, so Readable reports one that is missing.
    if (!understood) {
        path = Paths::TaskFilePath(LearningTask::Classification(), TaskFile::Test, login);
    } else {
        QStringList chain;
        if (auto found = LearnerFiles::ClassChain(login, ClassLabelName::FromStore(className), chain); !found) {
            Stop(found.error());
            return;
        }
        path = Paths::TaskFilePath(LearningTask::Understanding(), TaskFile::Test, login, chain);
    }
    if (!Readable(path)) return;
    CDescriptionFileDlg dialog(path, QStringLiteral("Document Description"), DialogParent());
    dialog.exec();
}

// ---- Test examples -------------------------------------------------------------------------

bool CClassificationCommands::WriteTestExample(int taskCode, const QString& exampleName, int pageCount, int pageNumber)
{
    CLayout* layout = m_page.Layout();
    if (!layout) return false;
    // Task code 1 means classification, and only classification writes its rule file first; any
    // other code means understanding.
    const bool classification = taskCode == 1;
    if (classification && !WriteClassificationRules(kNoClassifRules)) return false;
    const Problems problems =
        PageExamples::WriteTestExample(m_user.Login(), exampleName, *layout, classification, pageNumber, pageCount);
    ShowProblems(problems);
    const bool written = problems.empty();
    // Classification always clears the understood flag, even when nothing was written, while
    // understanding sets it only when the example was written. The layout is marked modified in
    // every case that gets past the rules step.
    if (classification)
        m_page.SetUnderstood(false);
    else if (written)
        m_page.SetUnderstood(true);
    SetLayoutModified();
    return written;
}

// ---- Layouts and rules ----------------------------------------------------------------------

void CClassificationCommands::OnImportLayout()
{
    RunImportLayout(m_user.Login(), m_file.GetPageFileName(true), ShellLongWork());
}

void CClassificationCommands::OnExportLayout()
{
    const QString login = m_user.Login();
    const DocumentDialogs& dialogs = m_dialogs;
    // When the dialog hook is unset or the choice is cancelled, nothing is exported, but the views
    // are updated either way.
    const std::optional<ChosenDocument> chosen = dialogs.openOwn ? dialogs.openOwn(login) : std::nullopt;
    if (chosen) ExportDocumentLayouts(login, chosen->name, chosen->pages, ShellLongWork());
    m_events.UpdateAllViews();
}

void CClassificationCommands::RulesRun(const QString& loggedIn, const QString& operation)
{
    CSelectUserDlg users(loggedIn, QString(), DialogParent());
    // The rule dialog opens only after the user choice is accepted with direction 1; any other
    // direction ends the command silently.
    if (users.exec() != QDialog::Accepted || users.GetDirection() != 1) return;
    CChoiseRulesDlg rules(DialogParent());
    rules.SetUser(users.GetUserName());
    rules.SetOperation(operation);
    rules.exec();
    // The rule dialog's outcome text goes to the status bar only when there is one.
    if (!rules.Outcome().isEmpty()) m_window.ShowStatusMessage(rules.Outcome());
}

void CClassificationCommands::OnImportRules()
{
    RulesRun(m_user.SessionLogin(), QStringLiteral("Import"));
}

void CClassificationCommands::OnExportRules()
{
    RulesRun(m_user.SessionLogin(), QStringLiteral("Export"));
}

// For example, recognised {A, B} with B kept gives "Classify: recognised A, B; the document class
// is B.", and no kept class reads as "not chosen".
QString CClassificationCommands::ClassifiedText(const QList<ClassLabelName>& recognised,
                                                const std::optional<ClassLabelName>& documentClass)
{
    const QString chosen = documentClass ? documentClass->Stored() : QStringLiteral("not chosen");
    if (recognised.isEmpty())
        return QStringLiteral("Classify: no class recognised; the document class is %1.").arg(chosen);
    return QStringLiteral("Classify: recognised %1; the document class is %2.")
        .arg(ClassLabelName::StoredOf(recognised).join(QStringLiteral(", ")), chosen);
}

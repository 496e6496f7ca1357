/*
 * Builds the pages of the learning and recognition wizards, the learning summary dialog, and the
 * helpers of WizardContext. Each page is a modal dialog: Next and Back both accept it and record a
 * direction, and the caller steps through the pages from that direction, while Cancel rejects it.
 * CWizardPage supplies the button row, and each page's OnNext checks its input before GoOn(1). The
 * task and document-class pages also empty the task file and run the prepare-process dialog
 * through WizardContext::Prepare, moving on only when that dialog ends with OK. The concept page
 * edits a CConceptChooser and redraws both of its trees after each change.
 */
#include "processes/dialogs/WizardPages.h"
#include "processes/dialogs/LearnParametersDlg.h"

#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Progress.h"
#include "platform/PromptService.h"
#include "processes/ActiveProcessList.h"
#include "processes/dialogs/PrepareProcessDlg.h"
#include "processes/dialogs/SummaryFrame.h"
#include "relational/ClassTree.h"
#include "relational/LearnerFiles.h"
#include "relational/dialogs/TextFileDlgs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <utility>

namespace {

// Shared by the emptying of a training file and by the start check of the summary.
const QString kTrainingInUse = QStringLiteral("ERROR: This Training set is already in use");

// A path field: wide enough for the whole path (up to most of a screen), read from its
// beginning, with the whole path as its tool tip.
QLineEdit* ReadOnlyEdit(QWidget* parent, const char* id)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(id));
    edit->setReadOnly(true);
    // Recomputed on each text change: the text's width plus two average character widths plus 8,
    // capped at 900 pixels. A text 400 pixels wide with 7-pixel characters asks for 422. The
    // cursor goes to 0 so a long path shows its start.
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& text) {
        constexpr int kWidest = 900;
        const int wanted = edit->fontMetrics().horizontalAdvance(text) + 2 * edit->fontMetrics().averageCharWidth() + 8;
        edit->setMinimumWidth(std::min(wanted, kWidest));
        edit->setToolTip(text);
        edit->setCursorPosition(0);
    });
    return edit;
}

QGroupBox* Group(QWidget* parent, const QString& title, QWidget* inside, const char* id = nullptr)
{
    auto* group = new QGroupBox(title, parent);
    // With no id the group keeps no object name.
    if (id) group->setObjectName(QLatin1String(id));
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(inside);
    return group;
}

// Empties a task file before the prepare-process dialog rebuilds it; false after the
// message when a running learner reads it or it cannot be removed.
// The three task buttons of the process and task type pages in their titled group; a click
// chooses the button's task.
struct TaskChoiceIds {
    const char* group;
    const char* buttons[3];
};
// Button i stands for task i of LearningTask::All() and gets ids.buttons[i]. The buttons are
// written into the caller's array so that ShowTaskChoice can update them later. Each click handler
// holds a reference to the task object in All(), so that object must outlive the page.
QGroupBox* TaskChoiceGroup(QWidget* page, const QString& title, const TaskChoiceIds& ids, QRadioButton* (&buttons)[3],
                           const std::function<void(const LearningTask&)>& choose)
{
    auto* group = new QGroupBox(title, page);
    group->setObjectName(QLatin1String(ids.group));
    auto* inner = new QVBoxLayout(group);
    for (int i = 0; i < 3; ++i) {
        const LearningTask& task = *LearningTask::All()[i];
        buttons[i] = new QRadioButton(task.Name(), group);
        buttons[i]->setObjectName(QLatin1String(ids.buttons[i]));
        inner->addWidget(buttons[i]);
        QObject::connect(buttons[i], &QRadioButton::clicked, page, [choose, &task] { choose(task); });
    }
    return group;
}

// Checks the button of `task`, none for no task.
void ShowTaskChoice(QRadioButton* (&buttons)[3], const LearningTask* task)
{
    // Auto-exclusive radio buttons cannot all be unchecked, so exclusivity is turned off while
    // they are cleared and turned back on afterwards.
    for (QRadioButton* button : buttons) button->setAutoExclusive(false);
    for (QRadioButton* button : buttons) button->setChecked(false);
    for (QRadioButton* button : buttons) button->setAutoExclusive(true);
    for (int i = 0; i < 3; ++i) {
        // The task is matched by value against the entries of All(); a null task or one that is
        // not among the first three leaves every button unchecked.
        if (task && *task == *LearningTask::All()[i]) buttons[i]->setChecked(true);
    }
}

bool EmptyTaskFile(const WizardContext& context, const QString& file, bool training)
{
    // The in-use check runs only for training files and only when the context has a process list;
    // recognition files skip it.
    if (training && context.processes && context.processes->IsTrainingSetInUse(file)) {
        ShowMessage(kTrainingInUse, PromptIcon::Stop);
        return false;
    }
    // Removing the file is the emptying. A failed removal shows the error text that Remove
    // returns.
    if (auto removed = LearnerFiles::Remove(file); !removed) {
        ShowMessage(removed.error(), PromptIcon::Stop);
        return false;
    }
    return true;
}

QString FilesMessage(bool training)
{
    return training ? QStringLiteral("Please select some files for training!")
                    : QStringLiteral("Please select some files for recognition!");
}

// The chain of the class in the user's hierarchy; empty when the user has no such class.
QStringList ClassChainOf(const CClassLabelHierarchy& hierarchy, const ClassLabelName& className)
{
    // A negative index means the user's hierarchy has no such class.
    const int i = hierarchy.FindClass(className);
    return i < 0 ? QStringList() : hierarchy.ClassPath(i);
}

}  // namespace

// ---- WizardContext ----

bool WizardContext::Prepare(const PrepareRequest& request) const
{
    // A supplied prepare function, such as one set by a test, replaces the dialog entirely.
    if (prepare) return prepare(request);
    CPrepareProcessDlg dialog(*this, request, parent);
    return dialog.exec() == QDialog::Accepted;
}

bool WizardContext::RunLong(const QString& text, const std::function<void(IProgress&)>& work) const
{
    // A runner is made from the two callbacks on each call, so changes to the context's callbacks
    // apply to the next run.
    return LongWorkRunner{runLong, onInterfaceThread}.Run(text, work);
}

void WizardContext::Ask(const std::function<void()>& ask) const
{
    LongWorkRunner{runLong, onInterfaceThread}.Ask(ask);
}

// ---- CWizardPage ----

CWizardPage::CWizardPage(const char* id, const QString& caption, bool withIcon, QWidget* parent)
    : QDialog(parent),
      m_withIcon(withIcon)
{
    setObjectName(QLatin1String(id));
    setWindowTitle(caption);
}

// Each page's constructor must call this once, after building its content. It creates m_back and
// m_next, so code that touches them must run after it. Cancel rejects, so the caller can tell
// Cancel (rejected) apart from Next and Back (accepted with a direction).
void CWizardPage::Finish(QLayout* content)
{
    m_back = WizardButton(this, QStringLiteral("< Back"), kIdBack);
    m_next = WizardButton(this, QStringLiteral("Next >"), kIdNext);
    m_next->setDefault(true);
    auto* cancel = WizardButton(this, QStringLiteral("Cancel"), "2");
    connect(m_back, &QPushButton::clicked, this, &CWizardPage::OnBack);
    connect(m_next, &QPushButton::clicked, this, &CWizardPage::OnNext);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    if (m_withIcon) {
        auto* icon = new QLabel(this);
        icon->setObjectName(QStringLiteral("128"));
        // The page icon is the application's window icon at 32 by 32.
        icon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
        top->addWidget(icon, 0, Qt::AlignTop);
    }
    top->addLayout(content, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_back);
    buttons->addWidget(m_next);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
}

void CWizardPage::GoOn(int direction)
{
    // The direction is 1 for Next and 0 for Back; the caller reads it after exec returns Accepted.
    m_direction = direction;
    accept();
}

void CWizardPage::OnNext()
{
    GoOn(1);
}

void CWizardPage::OnBack()
{
    GoOn(0);
}

// The root item with kRoot's stored name is always made first. items is indexed by entry, and an
// entry placed under another entry reads items[parent], so Place must give every parent before its
// children. kUnderRoot puts an entry under the root, while kTopLevel puts it beside the root.
// shown maps a name to its displayed text; an empty function shows the name itself.
void FillConceptTree(QTreeWidget& tree, const QStringList& parents, const QStringList& names, bool expand,
                     const std::function<QString(const QString&)>& shown)
{
    tree.clear();
    auto* root = new QTreeWidgetItem(&tree, QStringList(CClassLabelHierarchy::kRoot.Stored()));
    std::vector<QTreeWidgetItem*> items(static_cast<size_t>(names.size()), nullptr);
    for (const ClassTree::Placement& placement : ClassTree::Place(names, parents)) {
        const QString& name = names[placement.entry];
        const QStringList text(shown ? shown(name) : name);
        QTreeWidgetItem* item = nullptr;
        if (placement.parent == ClassTree::kUnderRoot) {
            item = new QTreeWidgetItem(root, text);
        } else if (placement.parent == ClassTree::kTopLevel) {
            item = new QTreeWidgetItem(&tree, text);
        } else {
            item = new QTreeWidgetItem(items[static_cast<size_t>(placement.parent)], text);
        }
        items[static_cast<size_t>(placement.entry)] = item;
    }
    if (!expand) return;
    // When expanding, the root opens only if it has children; entries left unplaced are null in
    // items and are skipped.
    root->setExpanded(root->childCount() > 0);
    for (QTreeWidgetItem* item : items)
        if (item && item->childCount() > 0) item->setExpanded(true);
}

// ---- CSelectProcessTypeDlg ----

CSelectProcessTypeDlg::CSelectProcessTypeDlg(const WizardContext& context, const QString& user,
                                             const LearningTask* task, QWidget* parent)
    : CWizardPage("176", QStringLiteral("Veltra++ Select Process Type"), true, parent),
      m_task(task),
      m_user(user),
      m_context(context)
{
    auto* content = new QVBoxLayout;
    content->addWidget(TaskChoiceGroup(this, QStringLiteral("Select Process Type"),
                                       {kIdGroup, {kIdClassification, kIdUnderstanding, kIdCorrectGlobalAnalysis}},
                                       m_buttons, [this](const LearningTask& task) { OnChoose(task); }));
    Finish(content);
    // The checked button matches the task the page was given; with none, nothing is checked.
    ShowTaskChoice(m_buttons, m_task);
}

void CSelectProcessTypeDlg::OnChoose(const LearningTask& task)
{
    m_task = &task;
    ShowTaskChoice(m_buttons, &task);
    // Next is enabled for any choice; a per-class task stops here with no file emptied and no
    // prepare dialog.
    m_next->setEnabled(true);
    if (task.perClass) return;
    // The default training set comes from the task and user with an empty class chain. It is
    // emptied before the prepare dialog rebuilds it; if emptying fails, the task stays chosen and
    // the page stays open.
    const QString file = LearningTasks::LearningDefaults(&task, m_user, {}).trainingSet;
    if (!EmptyTaskFile(m_context, file, true)) return;
    ShowMessage(FilesMessage(true), PromptIcon::Information);
    PrepareRequest request;
    request.task = &task;
    request.user = m_user;
    request.training = m_training != 0;
    request.taskFile = file;
    // If the prepare dialog is cancelled, the page stays open with the task chosen and the file
    // already emptied; if it ends with OK, the page ends as Next.
    if (!m_context.Prepare(request)) return;
    update();
    GoOn(1);
}

void CSelectProcessTypeDlg::OnNext()
{
    // Next without a chosen task is refused with a message and the page stays open.
    if (!m_task) {
        ShowMessage(QStringLiteral("ERROR: You must specify the type of process you are starting"), PromptIcon::Stop);
        return;
    }
    GoOn(1);
}

// ---- CSelectTaskTypeDlg ----

CSelectTaskTypeDlg::CSelectTaskTypeDlg(const WizardContext& context, const QString& user, const LearningTask* task,
                                       const LearningTasks::RecognitionFiles& files, QWidget* parent)
    : CWizardPage("203", QStringLiteral("Veltra++ Select task type"), false, parent),
      m_task(task),
      m_files(files),
      m_user(user),
      m_context(context)
{
    auto* content = new QVBoxLayout;
    content->addWidget(TaskChoiceGroup(this, QStringLiteral("Select task of recognition"),
                                       {kIdGroup, {kIdClassification, kIdUnderstanding, kIdCorrectGlobalAnalysis}},
                                       m_buttons, [this](const LearningTask& task) { OnChoose(task); }));
    Finish(content);
    ShowTaskChoice(m_buttons, m_task);
}

void CSelectTaskTypeDlg::OnChoose(const LearningTask& task)
{
    m_task = &task;
    ShowTaskChoice(m_buttons, &task);
    m_next->setEnabled(true);
    // The files are reset first, so a per-class task does not keep the files of a task chosen
    // before it.
    m_files = {};
    if (task.perClass) return;
    m_files = LearningTasks::RecognitionDefaults(&task, m_user, {});
    // The task's working files of an earlier recognition go too.
    QStringList files{m_files.testFile};
    // A working file whose path comes back empty is skipped.
    for (TaskFile working : {TaskFile::RecogObject, TaskFile::RecogReport}) {
        const QString file = Paths::TaskFilePath(task, working, m_user);
        if (!file.isEmpty()) files << file;
    }
    // Emptying stops at the first file that fails, and files earlier in the list are already
    // removed by then. These files are not test-file candidates for the in-use check, so training
    // is passed as false.
    for (const QString& file : files)
        if (!EmptyTaskFile(m_context, file, false)) return;
    ShowMessage(FilesMessage(false), PromptIcon::Information);
    PrepareRequest request;
    request.task = &task;
    request.user = m_user;
    request.training = m_training != 0;
    request.taskFile = m_files.testFile;
    if (!m_context.Prepare(request)) return;
    update();
    GoOn(1);
}

void CSelectTaskTypeDlg::OnNext()
{
    if (!m_task) {
        ShowMessage(QStringLiteral("ERROR: You must specify the type of task you are starting"), PromptIcon::Stop);
        return;
    }
    GoOn(1);
}

// ---- CSpecifyDocumentClassDlg ----

CSpecifyDocumentClassDlg::CSpecifyDocumentClassDlg(const WizardContext& context, const QString& user, int training,
                                                   const std::optional<ClassLabelName>& documentClass,
                                                   const QStringList& classChain, QWidget* parent)
    : CWizardPage("182", QStringLiteral("Veltra++ Specify Document Class"), true, parent),
      m_documentClass(documentClass),
      m_user(user),
      m_training(training),
      m_classChain(classChain),
      m_context(context)
{
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QLatin1String(kIdTree));
    m_tree->setHeaderHidden(true);
    auto* content = new QVBoxLayout;
    content->addWidget(Group(this, QStringLiteral("Document Class"), m_tree));
    Finish(content);

    try {
        // If loading fails, the error is shown and the tree is built from whatever the hierarchy
        // holds, which may leave only the root.
        m_hierarchy.LoadHierarchy(m_user);
    } catch (const VeltraError& error) {
        ShowMessage(error.text(), PromptIcon::Stop);
    }
    QStringList parents, names;
    // parents and names are parallel lists, one entry per class index.
    for (int i = 0; i < m_hierarchy.GetClassCount(); ++i) {
        parents.append(m_hierarchy.SuperClassName(i).Stored());
        names.append(m_hierarchy.ClassName(i).Stored());
    }
    // Every branch is open, so each class is in sight; shown again, the class chosen before is
    // selected.
    FillConceptTree(*m_tree, parents, names, true);
    if (!m_documentClass) return;
    const QList<QTreeWidgetItem*> found =
        m_tree->findItems(m_documentClass->Stored(), Qt::MatchExactly | Qt::MatchRecursive);
    if (!found.isEmpty()) m_tree->setCurrentItem(found.first());
}

void CSpecifyDocumentClassDlg::OnNext()
{
    const QTreeWidgetItem* item = m_tree->currentItem();
    // Neither an empty selection nor the root counts as a class.
    if (!item || item->text(0) == CClassLabelHierarchy::kRoot.Stored()) {
        ShowMessage(QStringLiteral("ERROR: You must specify a Document Class"), PromptIcon::Stop);
        return;
    }
    // The tree shows the stored names.
    const ClassLabelName chosen = ClassLabelName::FromStore(item->text(0));
    // The chosen class and its chain are kept before the file checks, so they stay set even when a
    // later check keeps the page open.
    m_documentClass = chosen;
    m_classChain = ClassChainOf(m_hierarchy, chosen);
    const bool training = m_training != 0;
    const LearningTask& understanding = LearningTask::Understanding();
    // Training takes the understanding task's default training set, and recognition takes its
    // default test file, both under the chosen class's chain. An empty path means no folder could
    // be named for the class.
    const QString file = training ? LearningTasks::LearningDefaults(&understanding, m_user, m_classChain).trainingSet
                                  : LearningTasks::RecognitionDefaults(&understanding, m_user, m_classChain).testFile;
    if (file.isEmpty()) {
        ShowMessage(QStringLiteral("The folder of the document class \"%1\" cannot be named.").arg(chosen.Stored()),
                    PromptIcon::Stop);
        return;
    }
    if (!EmptyTaskFile(m_context, file, training)) return;
    ShowMessage(FilesMessage(training), PromptIcon::Information);
    PrepareRequest request;
    request.task = &understanding;
    request.user = m_user;
    request.training = training;
    request.className = chosen;
    request.taskFile = file;
    if (!m_context.Prepare(request)) return;
    update();
    GoOn(1);
}

// ---- CSelectTrainingSetDlg ----

CSelectTrainingSetDlg::CSelectTrainingSetDlg(const LearningTasks::LearningFiles& defaults, QWidget* parent)
    : CWizardPage("177", QStringLiteral("Veltra++ Select Training Set"), true, parent),
      m_trainingSet(defaults.trainingSet),
      m_folder(defaults.folder),
      m_baseName(defaults.baseName)
{
    m_edit = ReadOnlyEdit(this, kIdPath);
    auto* browse = WizardButton(this, QStringLiteral("Browse..."), kIdBrowse);
    m_view = WizardButton(this, QStringLiteral("View Training Data"), kIdView);
    connect(browse, &QPushButton::clicked, this, &CSelectTrainingSetDlg::OnBrowse);
    connect(m_view, &QPushButton::clicked, this, &CSelectTrainingSetDlg::OnViewTrainingData);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(browse);
    row->addWidget(m_view);
    auto* content = new QVBoxLayout;
    content->addWidget(Group(this, QStringLiteral("Training Set"), m_edit));
    content->addLayout(row);
    Finish(content);
    ShowTrainingSet();
}

void CSelectTrainingSetDlg::ShowTrainingSet()
{
    m_edit->setText(m_trainingSet);
    // View is enabled only while a path is set.
    m_view->setEnabled(!m_trainingSet.isEmpty());
}

void CSelectTrainingSetDlg::OnBrowse()
{
    // Cancelling the file dialog keeps the earlier path. A chosen file also changes the base name,
    // which is derived from the folder and the chosen path.
    if (const std::optional<QString> chosen =
            Prompt().OpenFileName(QStringLiteral("Open"), m_folder, QStringLiteral("Training Data Files (*.dat)"))) {
        m_trainingSet = *chosen;
        m_baseName = LearningTasks::BaseNameOf(m_folder, *chosen);
    }
    ShowTrainingSet();
}

void CSelectTrainingSetDlg::OnViewTrainingData()
{
    CViewTrainingDataDlg viewer(m_trainingSet, this);
    viewer.exec();
}

void CSelectTrainingSetDlg::OnNext()
{
    // Only emptiness is checked here; whether the file exists is not.
    if (m_trainingSet.isEmpty()) {
        ShowMessage(QStringLiteral("ERROR: You must specify a VALID Training set path"), PromptIcon::Stop);
        return;
    }
    GoOn(1);
}

// ---- CSelectBackgroundKnowledgeDlg ----

CSelectBackgroundKnowledgeDlg::CSelectBackgroundKnowledgeDlg(const QString& folder, const QString& backgroundFile,
                                                             QWidget* parent)
    : CWizardPage("178", QStringLiteral("Veltra++ Select Background Knowledge File"), true, parent),
      m_backgroundFile(backgroundFile),
      m_folder(folder)
{
    m_edit = ReadOnlyEdit(this, kIdPath);
    auto* browse = WizardButton(this, QStringLiteral("Browse..."), kIdBrowse);
    m_view = WizardButton(this, QStringLiteral("View BK"), kIdView);
    connect(browse, &QPushButton::clicked, this, &CSelectBackgroundKnowledgeDlg::OnBrowse);
    connect(m_view, &QPushButton::clicked, this, &CSelectBackgroundKnowledgeDlg::OnView);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(browse);
    row->addWidget(m_view);
    auto* content = new QVBoxLayout;
    content->addWidget(Group(this, QStringLiteral("Background Knowledge"), m_edit));
    content->addLayout(row);
    Finish(content);
    ShowBackgroundFile();
}

void CSelectBackgroundKnowledgeDlg::ShowBackgroundFile()
{
    m_edit->setText(m_backgroundFile);
    m_view->setEnabled(!m_backgroundFile.isEmpty());
}

void CSelectBackgroundKnowledgeDlg::OnBrowse()
{
    if (const std::optional<QString> chosen = Prompt().OpenFileName(
            QStringLiteral("Open"), m_folder, QStringLiteral("BK Files (*.bk);;Training Data Files (*.dat)"))) {
        // A chosen file that does not exist is refused with a message and the earlier file is
        // kept.
        if (BackgroundFileIsThere(*chosen)) m_backgroundFile = *chosen;
    }
    ShowBackgroundFile();
}

bool CSelectBackgroundKnowledgeDlg::BackgroundFileIsThere(const QString& path)
{
    if (QFileInfo(path).isFile()) return true;
    ShowMessage(
        QStringLiteral("ERROR: The background knowledge file %1 does not exist").arg(QDir::toNativeSeparators(path)),
        PromptIcon::Stop);
    return false;
}

void CSelectBackgroundKnowledgeDlg::OnNext()
{
    // An empty file means no background knowledge and is allowed. A set file is checked again here
    // because it may have gone since it was chosen.
    if (!m_backgroundFile.isEmpty() && !BackgroundFileIsThere(m_backgroundFile)) return;
    GoOn(1);
}

void CSelectBackgroundKnowledgeDlg::OnView()
{
    // View is disabled while no file is set, so the viewer always gets a path.
    CViewBackgroundKnowledgeDlg viewer(m_backgroundFile, this);
    viewer.exec();
}

// ---- report and rule file pages ----

CSelectOutputFileDlg::CSelectOutputFileDlg(const char* id, const QString& caption, const QString& group,
                                           const char* editId, const char* browseId, QString filter,
                                           const QString& folder, const QString& file, QWidget* parent)
    : CWizardPage(id, caption, true, parent),
      m_file(file),
      m_folder(folder),
      m_filter(std::move(filter))
{
    m_edit = ReadOnlyEdit(this, editId);
    auto* browse = WizardButton(this, QStringLiteral("Browse..."), browseId);
    connect(browse, &QPushButton::clicked, this, &CSelectOutputFileDlg::OnBrowse);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(browse);
    auto* content = new QVBoxLayout;
    content->addWidget(Group(this, group, m_edit));
    content->addLayout(row);
    Finish(content);
    m_edit->setText(m_file);
}

void CSelectOutputFileDlg::OnBrowse()
{
    // The save dialog opens at the current file or, when there is none, at the folder; cancelling
    // keeps the current file.
    const QString start = m_file.isEmpty() ? m_folder : m_file;
    if (const std::optional<QString> chosen = Prompt().SaveFileName(QStringLiteral("Open"), start, m_filter))
        m_file = *chosen;
    m_edit->setText(m_file);
}

CSelectReportFileDlg::CSelectReportFileDlg(const QString& folder, const QString& file, QWidget* parent)
    : CSelectOutputFileDlg("179", QStringLiteral("Veltra++ Select Report File"), QStringLiteral("Report File"), kIdPath,
                           kIdBrowse, QStringLiteral("Report Files (*.out)"), folder, file, parent)
{
}

CSelectRuleFileDlg::CSelectRuleFileDlg(const QString& folder, const QString& file, QWidget* parent)
    : CSelectOutputFileDlg("180", QStringLiteral("Veltra++ Select Rule File"), QStringLiteral("Rule File"), kIdPath,
                           kIdBrowse, QStringLiteral("Rule Files (*.rul)"), folder, file, parent)
{
}

// ---- CConceptsToLearnDlg ----

CConceptsToLearnDlg::CConceptsToLearnDlg(const CConceptChooser& chooser, QWidget* parent)
    : CWizardPage("181", QStringLiteral("Veltra++ Concepts To be Learned"), false, parent),
      m_chooser(chooser)
{
    m_offered = new QTreeWidget(this);
    m_offered->setObjectName(QLatin1String(kIdOffered));
    m_offered->setHeaderHidden(true);
    m_chosen = new QTreeWidget(this);
    m_chosen->setObjectName(QLatin1String(kIdChosen));
    m_chosen->setHeaderHidden(true);
    auto* add = WizardButton(this, QStringLiteral(">>"), kIdAdd);
    auto* remove = WizardButton(this, QStringLiteral("<<"), kIdRemove);
    // The buttons are stored before the tree signals are connected; UpdateButtons returns early
    // while they are unset.
    m_add = add;
    m_remove = remove;
    connect(add, &QPushButton::clicked, this, &CConceptsToLearnDlg::OnAdd);
    connect(remove, &QPushButton::clicked, this, &CConceptsToLearnDlg::OnRemove);
    for (QTreeWidget* tree : {m_offered, m_chosen})
        connect(tree, &QTreeWidget::currentItemChanged, this, &CConceptsToLearnDlg::UpdateButtons);
    // A double click on a name moves it, as the button beside it would.
    connect(m_offered, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (m_add->isEnabled()) OnAdd();
    });
    connect(m_chosen, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (m_remove->isEnabled()) OnRemove();
    });
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(add);
    middle->addWidget(remove);
    middle->addStretch();
    auto* content = new QHBoxLayout;
    content->addWidget(Group(this, QStringLiteral("Concepts"), m_offered, "1040"), 1);
    content->addLayout(middle);
    content->addWidget(Group(this, QStringLiteral("Concepts to be learned"), m_chosen, "1041"), 1);
    Finish(content);
    FillTrees();
    m_next->setFocus();
}

CConceptChooser CConceptsToLearnDlg::ConceptsOf(const QString& user, const LearningTask* task,
                                                const std::optional<ClassLabelName>& className)
{
    CClassLabelHierarchy hierarchy;
    // The hierarchy is loaded only for per-page tasks. Otherwise, or after a load error, Load gets
    // an empty hierarchy.
    if (task && task->perPage) {
        try {
            hierarchy.LoadHierarchy(user);
        } catch (const VeltraError& error) {
            ShowMessage(error.text(), PromptIcon::Stop);
        }
    }
    CConceptChooser chooser;
    chooser.Load(task, hierarchy, className);
    return chooser;
}

void CConceptsToLearnDlg::FillTrees()
{
    const ConceptEntries& offered = m_chooser.Offered();
    const ConceptEntries& chosen = m_chooser.ChosenTree();
    FillConceptTree(*m_offered, offered.parents, offered.names, true);
    // In the chosen tree, names that IsChosen reports are shown in Mark's form, and the rest are
    // shown as stored.
    FillConceptTree(*m_chosen, chosen.parents, chosen.names, true, [this](const QString& name) {
        return m_chooser.IsChosen(name) ? CConceptChooser::Mark(name) : name;
    });
    // Rebuilding the trees drops their current items, so the buttons are recomputed from that
    // state.
    UpdateButtons();
}

void CConceptsToLearnDlg::UpdateButtons()
{
    if (!m_add || !m_remove) return;
    const QTreeWidgetItem* offered = m_offered->currentItem();
    // The real chooser is left untouched: each button is enabled only if the same Add or Remove
    // succeeds on a fresh copy of it.
    CConceptChooser probe = m_chooser;
    m_add->setEnabled(offered && probe.Add(offered->text(0)));
    const QTreeWidgetItem* chosen = m_chosen->currentItem();
    probe = m_chooser;
    m_remove->setEnabled(chosen && probe.Remove(chosen->text(0)));
}

void CConceptsToLearnDlg::OnAdd()
{
    const QTreeWidgetItem* item = m_offered->currentItem();
    // A failed Add, like an empty selection, leaves the chooser and the trees as they were.
    if (!item || !m_chooser.Add(item->text(0))) {
        ShowMessage(QStringLiteral("You must select a concept to learn"), PromptIcon::Stop);
        return;
    }
    FillTrees();
}

void CConceptsToLearnDlg::OnRemove()
{
    const QTreeWidgetItem* item = m_chosen->currentItem();
    if (!item || !m_chooser.Remove(item->text(0))) {
        ShowMessage(QStringLiteral("You must select a concept to laern"), PromptIcon::Stop);
        return;
    }
    FillTrees();
}

void CConceptsToLearnDlg::OnNext()
{
    // Next needs at least one chosen concept.
    if (m_chooser.Concepts().isEmpty()) {
        ShowMessage(QStringLiteral("ERROR: You must select concepts to learn"), PromptIcon::Stop);
        return;
    }
    GoOn(1);
}

// ---- CLearningSummaryDlg ----

CLearningSummaryDlg::CLearningSummaryDlg(const LearningChoices& choices, CActiveProcessList* processes,
                                         const QString& priority, const CLearnParameters& parameters, QWidget* parent)
    : QDialog(parent),
      m_priority(priority),
      m_choices(choices),
      m_processes(processes),
      m_parameters(parameters)
{
    // Not a CWizardPage: the summary makes its own buttons, and m_back tells the caller whether
    // Back or Start Process accepted it.
    setObjectName(QStringLiteral("183"));
    setWindowTitle(QStringLiteral("Veltra++ Summary"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QLatin1String(kIdList));
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    auto* start = WizardButton(this, QStringLiteral("Start Process..."), kIdStart);
    auto* priorityButton = WizardButton(this, QStringLiteral("Priority"), kIdPriority);
    auto* parametersButton = WizardButton(this, QStringLiteral("Learn Parameters"), kIdLearnParameters);
    auto* back = WizardButton(this, QStringLiteral("< Back"), kIdBack);
    auto* cancel = WizardButton(this, QStringLiteral("Cancel"), "2");
    connect(start, &QPushButton::clicked, this, &CLearningSummaryDlg::OnStartProcess);
    connect(priorityButton, &QPushButton::clicked, this, &CLearningSummaryDlg::OnPriority);
    connect(parametersButton, &QPushButton::clicked, this, &CLearningSummaryDlg::OnLearnParameters);
    connect(back, &QPushButton::clicked, this, &CLearningSummaryDlg::OnBack);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    QList<QWidget*> own{priorityButton, parametersButton};
    // The default label is decided among label concepts, which understanding learns.
    if (m_choices.task && *m_choices.task == LearningTask::Understanding()) {
        // The default-label box exists only for understanding; OnLearnParameters updates it only
        // when it was made.
        m_defaultLabel = DefaultLabelBox(m_parameters, this);
        own << m_defaultLabel;
    }
    LayOutSummary(this, m_list, own, back, start, cancel);

    QStringList lines{QStringLiteral("User: ") + m_choices.user,
                      QStringLiteral("Process Type: ") + (m_choices.task ? m_choices.task->Name() : QString())};
    if (m_choices.task && *m_choices.task == LearningTask::Understanding())
        lines << QStringLiteral("Document Class: ") + ClassLabelName::StoredIfAny(m_choices.className);
    lines << QStringLiteral("Training Set: ") + m_choices.trainingSet;
    lines << (m_choices.backgroundFile.isEmpty()
                  ? QStringLiteral("BK File: None")
                  : QStringLiteral("Background Knowledge File: ") + m_choices.backgroundFile);
    lines << QStringLiteral("Report File: ") + m_choices.reportFile
          << QStringLiteral("Rule File: ") + m_choices.ruleFile;
    // Each summary line is followed by an empty item that spaces the lines.
    for (const QString& line : lines) m_list->addItems({line, QString()});
    QString concepts = QStringLiteral("Concepts to be learned: ");
    for (const QString& name : m_choices.concepts) concepts += name + QStringLiteral(", ");
    // Every concept gets a trailing ", ", and the last comma becomes a period. The concepts a and
    // b give "Concepts to be learned: a, b. ", while no concepts leave the line ending after the
    // colon.
    if (!m_choices.concepts.isEmpty()) concepts[concepts.size() - 2] = QLatin1Char('.');
    m_list->addItem(concepts);
}

TrainingHead CLearningSummaryDlg::HeadLines(const CLearnParameters& parameters, const QString& conceptListLine,
                                            bool classes)
{
    TrainingHead head;
    head.conceptListLine = conceptListLine;
    head.bestLefLine = parameters.GetBestLefLine();
    head.psLefLine = parameters.GetPsLefLine();
    head.maxStarLine = parameters.GetMaxStarLine();
    head.consistentLine = parameters.GetConsistentLine();
    head.maxPsLine = parameters.GetMaxPsLine();
    head.verbosityLine = parameters.GetVerbosityLine();
    head.defaultLabelLine = parameters.GetDefaultLabelLine();
    // The classes flag is passed only to the page-measures line; every other line comes straight
    // from the parameters.
    head.pageMeasuresLine = parameters.GetPageMeasuresLine(classes);
    return head;
}

void CLearningSummaryDlg::OnStartProcess()
{
    // The in-use checks against running learner runs are made only when a process list was given.
    // Both checks come before the report is removed, so a refused start leaves the report file in
    // place.
    if (m_processes && m_processes->IsTrainingSetInUse(m_choices.trainingSet)) {
        ShowMessage(kTrainingInUse, PromptIcon::Stop);
        return;
    }
    if (m_processes && m_processes->IsRuleFileInUse(m_choices.ruleFile)) {
        ShowMessage(QStringLiteral("ERROR: This Rule file is already in use"), PromptIcon::Stop);
        return;
    }
    // The learner starts a fresh report.
    if (auto removed = LearnerFiles::Remove(m_choices.reportFile); !removed) {
        ShowMessage(removed.error(), PromptIcon::Stop);
        return;
    }
    // m_back = 0 tells the caller the process is to start.
    m_back = 0;
    accept();
}

void CLearningSummaryDlg::OnPriority()
{
    CPriorityDlg dialog(this);
    // The priority changes only when the priority dialog ends with OK.
    if (dialog.exec() == QDialog::Accepted) m_priority = dialog.GetPriority();
}

void CLearningSummaryDlg::OnLearnParameters()
{
    // The dialog shows the page measures this task learns with.
    CLearnParameters shown = m_parameters;
    // Only the copy shown in the dialog gets the task's page measures, with the flag set for
    // classification.
    shown.pageMeasures = shown.PageMeasuresAll(m_choices.task && *m_choices.task == LearningTask::Classification());
    CLearnParametersDlg dialog(shown, this);
    dialog.exec();
    m_parameters = dialog.Parameters();
    // The default-label box is synced with the parameters' defaultLabel.
    if (m_defaultLabel) m_defaultLabel->setChecked(m_parameters.defaultLabel != 0);
}

void CLearningSummaryDlg::OnBack()
{
    // Back also accepts the dialog; m_back = 1 is what tells the caller to go back.
    m_back = 1;
    accept();
}

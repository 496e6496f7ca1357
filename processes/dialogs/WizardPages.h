// The pages of the learning and recognition wizards after the user page: the process type
// and task type pages, the document class page, the four file pages, the concepts page and
// the learning summary. Each is a modal dialog the wizard makes for each showing with the
// choices made before, and reads the page's choices from once it ends. "Next >" and
// "< Back" set the direction (1 or 0) and end the page as accepted; Cancel rejects it.
#pragma once

#include "processes/ConceptChooser.h"
#include "processes/LearnParameters.h"
#include "processes/LearningTasks.h"
#include "processes/TrainingFileRewrite.h"
#include "processes/dialogs/WizardContext.h"
#include "store/ClassLabelHierarchy.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class QBoxLayout;

// The common frame: the application icon when asked for, the content, and the row
// "< Back", "Next >", "Cancel".
class CWizardPage : public QDialog {
    Q_OBJECT
public:
    // Object names of the buttons every page shares, which tests and scripts find them by.
    static constexpr char kIdBack[] = "3";
    static constexpr char kIdNext[] = "1087";

    CWizardPage(const char* id, const QString& caption, bool withIcon, QWidget* parent);

    // 1 after "Next >", 0 after "< Back".
    int GetDirection() const { return m_direction; }

    // "Next >": the page's own check, then direction 1 and accept.
    virtual void OnNext();
    void OnBack();

protected:
    // Lays the content out beside the icon, with the button row below.
    void Finish(QLayout* content);
    void GoOn(int direction);
    QPushButton* m_next = nullptr;
    QPushButton* m_back = nullptr;

private:
    int m_direction = 1;
    bool m_withIcon;
};

// Fills a tree under a "ROOT" item from (parent, name) entries, placed as ClassTree::Place
// says. Every item with children is expanded when asked. `shown` gives the text of an entry.
void FillConceptTree(QTreeWidget& tree, const QStringList& parents, const QStringList& names, bool expand,
                     const std::function<QString(const QString&)>& shown = {});

// Process type page of the learning wizard.
class CSelectProcessTypeDlg : public CWizardPage {
    Q_OBJECT
public:
    static constexpr char kIdGroup[] = "1088";
    static constexpr char kIdClassification[] = "1012";
    static constexpr char kIdUnderstanding[] = "1013";
    static constexpr char kIdCorrectGlobalAnalysis[] = "1014";

    // The page for `user`, with the button of `task` (chosen before; null for none) checked.
    CSelectProcessTypeDlg(const WizardContext& context, const QString& user, const LearningTask* task,
                          QWidget* parent = nullptr);

    const LearningTask* GetTask() const { return m_task; }

    void OnNext() override;
    // The three buttons; Classification and Correct Global Analysis empty the task's training
    // file and rebuild it through the prepare-process dialog, going on once it is confirmed.
    void OnChoose(const LearningTask& task);

private:
    int m_training = 1;
    const LearningTask* m_task;
    const QString m_user;
    const WizardContext& m_context;
    QRadioButton* m_buttons[3];
};

// Task type page of the recognition wizard.
class CSelectTaskTypeDlg : public CWizardPage {
    Q_OBJECT
public:
    static constexpr char kIdGroup[] = "1122";
    static constexpr char kIdClassification[] = "1123";
    static constexpr char kIdUnderstanding[] = "1124";
    static constexpr char kIdCorrectGlobalAnalysis[] = "1125";

    // The page for `user`, with the button of `task` (chosen before; null for none) checked
    // and the task's `files`.
    CSelectTaskTypeDlg(const WizardContext& context, const QString& user, const LearningTask* task,
                       const LearningTasks::RecognitionFiles& files, QWidget* parent = nullptr);

    const LearningTask* GetTask() const { return m_task; }
    // The task's folder and default files, none for understanding (the wizard names them
    // after the class page).
    const LearningTasks::RecognitionFiles& GetFiles() const { return m_files; }

    void OnNext() override;
    void OnChoose(const LearningTask& task);

private:
    int m_training = 0;
    const LearningTask* m_task;
    LearningTasks::RecognitionFiles m_files;
    const QString m_user;
    const WizardContext& m_context;
    QRadioButton* m_buttons[3];
};

// Document class page: the user's classes as a tree; Next empties the class's
// training (or test) file and rebuilds it through the prepare-process dialog.
class CSpecifyDocumentClassDlg : public CWizardPage {
    Q_OBJECT
public:
    static constexpr char kIdTree[] = "1170";

    // The page of `user`'s classes, read afresh; `training` 1 when the class's training file
    // is rebuilt, 0 for its test file. A class chosen before is selected, with its chain from
    // the top class down.
    CSpecifyDocumentClassDlg(const WizardContext& context, const QString& user, int training,
                             const std::optional<ClassLabelName>& documentClass = std::nullopt,
                             const QStringList& classChain = {}, QWidget* parent = nullptr);

    // The class chosen, none until one was.
    const std::optional<ClassLabelName>& GetDocumentClass() const { return m_documentClass; }
    // The chain from the top class down to the chosen one (for the class's folder).
    QStringList GetClassChain() const { return m_classChain; }
    QTreeWidget* Tree() const { return m_tree; }

    void OnNext() override;

private:
    std::optional<ClassLabelName> m_documentClass;
    const QString m_user;
    const int m_training;
    QStringList m_classChain;
    const WizardContext& m_context;
    QTreeWidget* m_tree;
    CClassLabelHierarchy m_hierarchy;
};

// Training set page.
class CSelectTrainingSetDlg : public CWizardPage {
    Q_OBJECT
public:
    static constexpr char kIdPath[] = "1001";
    static constexpr char kIdBrowse[] = "1004";
    static constexpr char kIdView[] = "4";

    // The page offering the task's default training set.
    explicit CSelectTrainingSetDlg(const LearningTasks::LearningFiles& defaults, QWidget* parent = nullptr);

    QString GetTrainingSet() const { return m_trainingSet; }
    QString GetBaseName() const { return m_baseName; }

    void OnBrowse();
    void OnViewTrainingData();
    void OnNext() override;

private:
    void ShowTrainingSet();

    QString m_trainingSet;
    const QString m_folder;
    QString m_baseName;
    QLineEdit* m_edit;
    QPushButton* m_view;
};

// Background-knowledge page.
class CSelectBackgroundKnowledgeDlg : public CWizardPage {
    Q_OBJECT
public:
    static constexpr char kIdPath[] = "1001";
    static constexpr char kIdBrowse[] = "1097";
    static constexpr char kIdView[] = "1089";

    // The page browsing in `folder`, showing the `backgroundFile` chosen before.
    CSelectBackgroundKnowledgeDlg(const QString& folder, const QString& backgroundFile, QWidget* parent = nullptr);

    QString GetBackgroundFile() const { return m_backgroundFile; }

    void OnBrowse();
    void OnView();
    // A file chosen that has gone since is refused with a message; none chosen goes on.
    void OnNext() override;

private:
    void ShowBackgroundFile();
    // Shows the refusal when `path` names no file.
    static bool BackgroundFileIsThere(const QString& path);

    QString m_backgroundFile;
    const QString m_folder;
    QLineEdit* m_edit;
    QPushButton* m_view;
};

// Report file and rule file pages: a path that need not exist yet.
class CSelectOutputFileDlg : public CWizardPage {
    Q_OBJECT
public:
    QString GetFile() const { return m_file; }

    void OnBrowse();

protected:
    // The page browsing in `folder`, showing `file`.
    CSelectOutputFileDlg(const char* id, const QString& caption, const QString& group, const char* editId,
                         const char* browseId, QString filter, const QString& folder, const QString& file,
                         QWidget* parent);

private:
    QString m_file;
    const QString m_folder;
    QString m_filter;
    QLineEdit* m_edit;
};

class CSelectReportFileDlg : public CSelectOutputFileDlg {
    Q_OBJECT
public:
    static constexpr char kIdPath[] = "1102";
    static constexpr char kIdBrowse[] = "1103";

    CSelectReportFileDlg(const QString& folder, const QString& file, QWidget* parent = nullptr);
    // The report named after a training set's base name.
    static QString ReportOf(const QString& base) { return base + QStringLiteral(".out"); }
};

class CSelectRuleFileDlg : public CSelectOutputFileDlg {
    Q_OBJECT
public:
    static constexpr char kIdPath[] = "1104";
    static constexpr char kIdBrowse[] = "1105";

    CSelectRuleFileDlg(const QString& folder, const QString& file, QWidget* parent = nullptr);
    // The rule file named after a training set's base name.
    static QString RuleFileOf(const QString& base) { return base + QStringLiteral(".rul"); }
};

// Concepts page.
class CConceptsToLearnDlg : public CWizardPage {
    Q_OBJECT
public:
    static constexpr char kIdOffered[] = "1099";
    static constexpr char kIdChosen[] = "1047";
    static constexpr char kIdAdd[] = "1100";
    static constexpr char kIdRemove[] = "1101";

    // The page offering and choosing the concepts of `chooser`.
    explicit CConceptsToLearnDlg(const CConceptChooser& chooser, QWidget* parent = nullptr);

    // The concepts of the process type (of the class for understanding) offered to the
    // user; an error reading the user's classes is shown.
    static CConceptChooser ConceptsOf(const QString& user, const LearningTask* task,
                                      const std::optional<ClassLabelName>& className);

    int GetConceptCount() const { return static_cast<int>(m_chooser.Concepts().size()); }
    QString GetConcept(int index) const { return m_chooser.Concepts().value(index); }
    QString GetConceptListLine() const { return m_chooser.ConceptListLine(); }
    const CConceptChooser& Chooser() const { return m_chooser; }
    QTreeWidget* Offered() const { return m_offered; }
    QTreeWidget* Chosen() const { return m_chosen; }

    void OnAdd();
    void OnRemove();
    void OnNext() override;

private:
    void FillTrees();
    // ">>" is offered only for a concept that can be chosen, "<<" for one that can be given
    // back: a click beside the names does not end in an error.
    void UpdateButtons();

    CConceptChooser m_chooser;
    QTreeWidget* m_offered;
    QTreeWidget* m_chosen;
    QPushButton* m_add = nullptr;
    QPushButton* m_remove = nullptr;
};

// What the learning wizard's pages chose, as its summary lists them.
struct LearningChoices {
    QString user;
    const LearningTask* task = nullptr;
    std::optional<ClassLabelName> className;
    QString trainingSet;
    QString backgroundFile;
    QString reportFile;
    QString ruleFile;
    QStringList concepts;
};

// Learning summary: the choices, the priority and the learner parameters; "Start
// Process..." ends it once no running learner uses the training set or the rule file.
class CLearningSummaryDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr char kIdList[] = "1106";
    static constexpr char kIdStart[] = "1";
    static constexpr char kIdPriority[] = "3";
    static constexpr char kIdLearnParameters[] = "1022";
    static constexpr char kIdBack[] = "1023";

    // The page listing `choices`, with the `priority` and learner `parameters` chosen before;
    // the files of the running learners of `processes` may not be taken (none checked
    // without them).
    CLearningSummaryDlg(const LearningChoices& choices, CActiveProcessList* processes,
                        const QString& priority = QStringLiteral("low"),
                        const CLearnParameters& parameters = CLearnParameters(), QWidget* parent = nullptr);

    // 1 after "< Back", 0 after "Start Process...".
    int GetBack() const { return m_back; }

    QString GetPriority() const { return m_priority; }
    // What the parameters dialog answered last.
    const CLearnParameters& Parameters() const { return m_parameters; }
    QListWidget* List() const { return m_list; }
    // The learner's head lines from the `parameters` and the concept list line given, for a
    // run of classes or of another task.
    static TrainingHead HeadLines(const CLearnParameters& parameters, const QString& conceptListLine, bool classes);

    void OnStartProcess();
    void OnPriority();
    void OnLearnParameters();
    void OnBack();

private:
    int m_back = 0;
    QString m_priority;
    const LearningChoices m_choices;
    CActiveProcessList* const m_processes;
    CLearnParameters m_parameters;
    QListWidget* m_list;
    QCheckBox* m_defaultLabel = nullptr;  // understanding only
};

// The pages of the learning and recognition wizards after the user page: the process type
// and task type pages, the document class page, the four file pages, the concepts page and
// the learning summary. Each is a modal dialog the wizard shows again and again: its fields
// survive between showings. "Next >" and "< Back" set the direction (1 or 0) and
// end the page as accepted; Cancel rejects it.
#pragma once

#include "processes/ConceptChooser.h"
#include "processes/LearningTasks.h"
#include "processes/TrainingFileRewrite.h"
#include "processes/LearnParameters.h"
#include "processes/dialogs/WizardContext.h"
#include "store/ClassLabelHierarchy.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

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

    CSelectProcessTypeDlg(const WizardContext& context, QWidget* parent = nullptr);

    QString GetProcessType() const { return m_processType; }
    void SetProcessType(const QString& type) { m_processType = type; }
    QString GetUserName() const { return m_user; }
    void SetUserName(const QString& user) { m_user = user; }

    // At each showing: the button of the process type chosen before is checked.
    void ReloadOnShow();
    void OnNext() override;
    // The three buttons; Classification and Correct Global Analysis empty the task's training
    // file and rebuild it through the prepare-process dialog, going on once it is confirmed.
    void OnChoose(const LearningTask& task);

protected:
    void showEvent(QShowEvent* event) override;

private:
    int m_training = 1;
    QString m_processType;
    QString m_user;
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

    CSelectTaskTypeDlg(const WizardContext& context, QWidget* parent = nullptr);

    QString GetTaskType() const { return m_taskType; }
    void SetTaskType(const QString& type) { m_taskType = type; }
    QString GetUserName() const { return m_user; }
    void SetUserName(const QString& user) { m_user = user; }
    // The task's folder and default files (filled by the wizard after the class page for
    // understanding).
    const LearningTasks::RecognitionFiles& GetFiles() const { return m_files; }
    void SetFiles(const LearningTasks::RecognitionFiles& files) { m_files = files; }

    // At each showing: the button of the task type chosen before is checked.
    void ReloadOnShow();
    void OnNext() override;
    void OnChoose(const LearningTask& task);

protected:
    void showEvent(QShowEvent* event) override;

private:
    int m_training = 0;
    QString m_taskType;
    LearningTasks::RecognitionFiles m_files;
    QString m_user;
    const WizardContext& m_context;
    QRadioButton* m_buttons[3];
};

// Document class page: the user's classes as a tree; Next empties the class's
// training (or test) file and rebuilds it through the prepare-process dialog.
class CSpecifyDocumentClassDlg : public CWizardPage {
    Q_OBJECT
public:
    static constexpr char kIdTree[] = "1170";

    CSpecifyDocumentClassDlg(const WizardContext& context, QWidget* parent = nullptr);

    void SetUserName(const QString& user) { m_user = user; }
    // 1 when the class's training file is rebuilt, 0 for its test file.
    void SetTraining(int training) { m_training = training; }
    QString GetDocumentClass() const { return m_documentClass; }
    // The chain from the top class down to the chosen one (for the class's folder).
    QStringList GetClassChain() const { return m_classChain; }
    QTreeWidget* Tree() const { return m_tree; }

    // At each showing: the user's classes read afresh, the class chosen before selected.
    void ReloadOnShow();
    void OnNext() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString m_documentClass;
    QString m_user;
    int m_training = 1;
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

    explicit CSelectTrainingSetDlg(QWidget* parent = nullptr);

    // The task's defaults, shown again each time the wizard comes to the page.
    void SetDefaults(const LearningTasks::LearningFiles& files);
    QString GetTrainingSet() const { return m_trainingSet; }
    QString GetBaseName() const { return m_baseName; }

    // At each showing: the training set the wizard or the user chose last.
    void ReloadOnShow();
    void OnBrowse();
    void OnViewTrainingData();
    void OnNext() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString m_trainingSet;
    QString m_folder;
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

    explicit CSelectBackgroundKnowledgeDlg(QWidget* parent = nullptr);

    void SetFolder(const QString& folder) { m_folder = folder; }
    QString GetBackgroundFile() const { return m_backgroundFile; }

    // At each showing: the file the user chose last.
    void ReloadOnShow();
    void OnBrowse();
    void OnView();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString m_backgroundFile;
    QString m_folder;
    QLineEdit* m_edit;
    QPushButton* m_view;
};

// Report file and rule file pages: a path that need not exist yet.
class CSelectOutputFileDlg : public CWizardPage {
    Q_OBJECT
public:
    void SetFolder(const QString& folder) { m_folder = folder; }
    QString GetFile() const { return m_file; }
    void SetFile(const QString& file) { m_file = file; }

    // At each showing: the file the wizard or the user chose last.
    void ReloadOnShow();
    void OnBrowse();

protected:
    CSelectOutputFileDlg(const char* id, const QString& caption, const QString& group, const char* editId,
                         const char* browseId, QString filter, QWidget* parent);
    void showEvent(QShowEvent* event) override;

private:
    QString m_file;
    QString m_folder;
    QString m_filter;
    QLineEdit* m_edit;
};

class CSelectReportFileDlg : public CSelectOutputFileDlg {
    Q_OBJECT
public:
    static constexpr char kIdPath[] = "1102";
    static constexpr char kIdBrowse[] = "1103";

    explicit CSelectReportFileDlg(QWidget* parent = nullptr);
    void SetReportBase(const QString& base) { SetFile(base + QStringLiteral(".out")); }
};

class CSelectRuleFileDlg : public CSelectOutputFileDlg {
    Q_OBJECT
public:
    static constexpr char kIdPath[] = "1104";
    static constexpr char kIdBrowse[] = "1105";

    explicit CSelectRuleFileDlg(QWidget* parent = nullptr);
    void SetRuleBase(const QString& base) { SetFile(base + QStringLiteral(".rul")); }
    void SetDocumentsFolder(const QString& folder) { m_documentsFolder = folder; }

private:
    QString m_documentsFolder;
};

// Concepts page.
class CConceptsToLearnDlg : public CWizardPage {
    Q_OBJECT
public:
    static constexpr char kIdOffered[] = "1099";
    static constexpr char kIdChosen[] = "1047";
    static constexpr char kIdAdd[] = "1100";
    static constexpr char kIdRemove[] = "1101";

    explicit CConceptsToLearnDlg(QWidget* parent = nullptr);

    // Each marks the page for reloading when it replaces a value by another one.
    void SetUserName(const QString& user);
    void SetProcessType(const QString& type);
    void SetClassName(const QString& className);

    int GetConceptCount() const { return static_cast<int>(m_chooser.Concepts().size()); }
    QString GetConcept(int index) const { return m_chooser.Concepts().value(index); }
    QString GetConceptListLine() const { return m_chooser.ConceptListLine(); }
    const CConceptChooser& Chooser() const { return m_chooser; }
    QTreeWidget* Offered() const { return m_offered; }
    QTreeWidget* Chosen() const { return m_chosen; }

    // At each showing: the concepts reloaded when the user, the process type or the class
    // changed, and both trees drawn.
    void ReloadOnShow();
    void OnAdd();
    void OnRemove();
    void OnNext() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FillTrees();
    void Replace(QString& field, const QString& value);

    int m_changed = 1;
    QString m_user;
    QString m_processType;
    QString m_className;
    CConceptChooser m_chooser;
    QTreeWidget* m_offered;
    QTreeWidget* m_chosen;
};

// What the learning wizard's pages chose, as its summary lists them.
struct LearningChoices {
    QString user;
    QString taskWord;
    QString className;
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

    explicit CLearningSummaryDlg(QWidget* parent = nullptr);

    void SetChoices(const LearningChoices& choices) { m_choices = choices; }
    // The running learners whose files may not be taken; none checked without them.
    void SetProcesses(CActiveProcessList* processes) { m_processes = processes; }
    // 1 after "< Back", 0 after "Start Process...".
    int GetBack() const { return m_back; }

    QString GetPriority() const { return m_priority; }
    QListWidget* List() const { return m_list; }
    // The learner's head lines from the parameters and the concept list line given.
    TrainingHead HeadLines(const QString& conceptListLine) const;

    // At each showing: the choices listed afresh.
    void ReloadOnShow();
    void OnStartProcess();
    void OnPriority();
    void OnLearnParameters();
    void OnBack();

protected:
    void showEvent(QShowEvent* event) override;

private:
    int m_back = 0;
    QString m_priority = QStringLiteral("low");
    LearningChoices m_choices;
    CActiveProcessList* m_processes = nullptr;
    // Kept for the whole wizard: what the parameters dialog answered last.
    CLearnParameters m_parameters;
    QListWidget* m_list;
};

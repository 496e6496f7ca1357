// The pages of the learning and recognition wizards after the user page: the process type
// and task type pages, the document class page, the four file pages, the concepts page and
// the learning summary. Each is a modal dialog the wizard shows again and again: its fields
// survive between showings. "Next >" and "< Back" set the direction (1 or 0) and
// end the page as accepted; Cancel rejects it.
#pragma once

#include "processes/ConceptChooser.h"
#include "processes/LearningTasks.h"
#include "processes/TrainingFileRewrite.h"
#include "processes/dialogs/LearnParametersDlg.h"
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

    int m_direction = 1;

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

    int m_training = 1;
    QString m_processType;
    QString m_user;

    QString GetProcessType() const { return m_processType; }
    void SetProcessType(const QString& type) { m_processType = type; }
    QString GetUserName() const { return m_user; }
    void SetUserName(const QString& user) { m_user = user; }

    void OnInitDialog();
    void OnNext() override;
    // The three buttons; Classification and Correct Global Analysis empty the task's training
    // file and rebuild it through the prepare-process dialog, going on once it is confirmed.
    void OnChoose(LearningTasks::Task task);

protected:
    void showEvent(QShowEvent* event) override;

private:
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

    int m_training = 0;
    QString m_taskType;
    // The task's folder and default files (filled by the wizard after the class page for
    // understanding).
    LearningTasks::RecognitionFiles m_files;
    QString m_user;

    QString GetTaskType() const { return m_taskType; }
    void SetTaskType(const QString& type) { m_taskType = type; }
    QString GetUserName() const { return m_user; }
    void SetUserName(const QString& user) { m_user = user; }

    void OnInitDialog();
    void OnNext() override;
    void OnChoose(LearningTasks::Task task);

protected:
    void showEvent(QShowEvent* event) override;

private:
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

    QString m_documentClass;
    QString m_user;
    int m_training = 1;
    // The chain from the top class down to the chosen one (for the class's folder).
    QStringList m_classChain;

    void SetUserName(const QString& user) { m_user = user; }
    QTreeWidget* Tree() const { return m_tree; }

    void OnInitDialog();
    void OnNext() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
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

    QString m_trainingSet;
    QString m_folder;
    QString m_baseName;
    QString m_className;

    // The task's defaults, shown again each time the wizard comes to the page.
    void SetDefaults(const LearningTasks::LearningFiles& files);
    QString GetBaseName() const { return m_baseName; }

    void OnInitDialog();
    void OnBrowse();
    void OnViewTrainingData();
    void OnNext() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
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

    QString m_backgroundFile;
    QString m_folder;
    void SetFolder(const QString& folder) { m_folder = folder; }

    void OnInitDialog();
    void OnBrowse();
    void OnView();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_edit;
    QPushButton* m_view;
};

// Report file and rule file pages: a path that need not exist yet.
class CSelectOutputFileDlg : public CWizardPage {
    Q_OBJECT
public:
    QString m_file;
    QString m_folder;
    void SetFolder(const QString& folder) { m_folder = folder; }

    void OnInitDialog();
    void OnBrowse();

protected:
    CSelectOutputFileDlg(const char* id, const QString& caption, const QString& group, const char* editId,
                         const char* browseId, QString filter, QWidget* parent);
    void showEvent(QShowEvent* event) override;

private:
    QString m_filter;
    QLineEdit* m_edit;
};

class CSelectReportFileDlg : public CSelectOutputFileDlg {
    Q_OBJECT
public:
    static constexpr char kIdPath[] = "1102";
    static constexpr char kIdBrowse[] = "1103";

    explicit CSelectReportFileDlg(QWidget* parent = nullptr);
    void SetReportBase(const QString& base) { m_file = base + QStringLiteral(".out"); }
};

class CSelectRuleFileDlg : public CSelectOutputFileDlg {
    Q_OBJECT
public:
    static constexpr char kIdPath[] = "1104";
    static constexpr char kIdBrowse[] = "1105";

    explicit CSelectRuleFileDlg(QWidget* parent = nullptr);
    void SetRuleBase(const QString& base) { m_file = base + QStringLiteral(".rul"); }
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

    void OnInitDialog();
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

    int m_back = 0;
    QString m_priority = QStringLiteral("low");
    QString m_user;
    QString m_taskWord;
    QString m_className;
    QString m_trainingSet;
    QString m_backgroundFile;
    QString m_reportFile;
    QString m_ruleFile;
    QStringList m_concepts;
    CActiveProcessList* m_processes = nullptr;

    CLearnParametersDlg& LearnParameters() { return m_parameters; }
    QString GetPriority() const { return m_priority; }
    QListWidget* List() const { return m_list; }
    // The learner's head lines from the parameters and the concept list line given.
    TrainingHead HeadLines(const QString& conceptListLine) const;

    void OnInitDialog();
    void OnStartProcess();
    void OnPriority();
    void OnLearnParameters();
    void OnBack();

protected:
    void showEvent(QShowEvent* event) override;

private:
    CLearnParametersDlg m_parameters;
    QListWidget* m_list;
};

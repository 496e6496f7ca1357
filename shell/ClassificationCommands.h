// The classification and understanding commands of the document: Classify and Understand
// hand the current page to the recogniser with the user's rules from the database (written
// out for the run and removed after it), View Rule Description and View Document Description
// show the rules and the description behind the last result, and the test writer adds the
// page to the recogniser's test set of a learning task. Also the commands that move layouts
// and rules between the database and files: Import and Export Layout, Import and Export
// Rules.
#pragma once

#include "platform/ClassLabelName.h"
#include "relational/NaxoInterface.h"
#include "shell/DocumentDialogs.h"

#include <QString>
#include <functional>
#include <optional>

class CCommandTable;
class CDocumentNavigation;
class CDocumentUser;
class CDocumentWindowLink;
class CLayout;
class CPageState;
class IDocumentEvents;
class IDocumentFile;
class QWidget;
struct CTrainingSetup;

class CClassificationCommands {
public:
    // One recognition of the page (CNaxoInterface::Recognize with the user's answer to a run
    // that does not end); replaceable for tests.
    using Recognizer = std::function<RecognitionResult(CNaxoInterface& naxo, const QString& name, CLayout& layout,
                                                       const LearningTask& task, int pageNumber, int pageCount)>;

    CClassificationCommands(CPageState& page, const CDocumentNavigation& navigation, const CDocumentUser& user,
                            const CTrainingSetup& training, const DocumentDialogs& dialogs, IDocumentFile& file,
                            IDocumentEvents& events, CDocumentWindowLink& window);

    // Classify, Understand, the two descriptions, Import and Export Layout, Import and
    // Export Rules, with their rules.
    void Register(CCommandTable& table);

    void OnClassify();
    void OnUnderstand();
    void OnViewRuleDescription();
    void OnViewDocumentDescription();
    void OnImportLayout();
    void OnExportLayout();
    void OnImportRules();
    void OnExportRules();

    // Adds the current page to the recogniser's test set of the task (1 classification, any
    // other code understanding) under the example name; pageNumber counts from 1. False, after
    // the message, when nothing was written.
    bool WriteTestExample(int taskCode, const QString& exampleName, int pageCount, int pageNumber);

    static Recognizer DefaultRecognizer();
    // The status bar's words after Classify: the recognised classes and the class kept.
    static QString ClassifiedText(const QList<ClassLabelName>& recognised,
                                  const std::optional<ClassLabelName>& documentClass);
    // The status bar's words after Understand: how many frame2 areas were labelled, with what.
    static QString UnderstoodText(const CLayout& layout);
    void SetRecognizer(Recognizer recognizer) { m_recognize = std::move(recognizer); }

private:
    // The user has classification rules (no class), or understanding rules of the class;
    // true when the database cannot be asked now.
    bool HasRules(const std::optional<ClassLabelName>& className) const;
    QWidget* DialogParent() const;
    // The object name of the page: the document name alone for a one-page count.
    QString ObjectName(int pageNumber, int pageCount) const;
    // Writes the user's rules of the task to the rule file the recogniser reads; false after
    // the message. `emptyMessage` is shown when the database holds none.
    bool WriteClassificationRules(const QString& emptyMessage);
    bool WriteUnderstandingRules(const ClassLabelName& className, bool namedMessage);
    void RulesRun(const QString& login, const QString& operation);
    // One recognition of the page for the task, run on the worker with progress and Cancel;
    // nothing after a Cancel, which leaves the layout's class and labels as they were.
    std::optional<RecognitionResult> Recognize(CLayout& layout, const QString& name, const LearningTask& task,
                                               int pageNumber, int pageCount);

    // The layout changed (and the command rules may answer otherwise).
    void SetLayoutModified();

    CPageState& m_page;
    const CDocumentNavigation& m_navigation;
    const CDocumentUser& m_user;
    const CTrainingSetup& m_training;
    const DocumentDialogs& m_dialogs;
    IDocumentFile& m_file;
    IDocumentEvents& m_events;
    CDocumentWindowLink& m_window;
    Recognizer m_recognize;
};

// Preparing a learning or recognition task from stored documents: every page of every chosen
// document is loaded into a short-lived work document, which writes the page into the
// task's training or test file. Pages without a stored layout, pages of unclassified
// documents and, for understanding, pages classified "reject" or of another class than the
// chosen one are left out and reported. For correct global analysis on the recognition side
// only the list of the chosen documents is written, for the recognition run to read.
#pragma once

#include "platform/ClassLabelName.h"
#include "platform/Problem.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class CLayout;
struct LearningTask;

// What the pass reads of the stored documents.
class IPrepareStore {
public:
    virtual ~IPrepareStore() = default;
    // 0 when the document is not stored.
    virtual int GetPageCount(const QString& login, const QString& document) = 0;
    virtual bool PageHasLayout(const QString& login, const QString& document, int pageNumber) = 0;
    // The document's class, none while it is not classified.
    virtual std::optional<ClassLabelName> GetDocumentClass(const QString& login, const QString& document) = 0;
    // The page's stored layout as it was analysed (its corrections listed, not applied), or
    // nullptr when it cannot be loaded.
    virtual std::unique_ptr<CLayout> LoadLayout(const QString& login, const QString& document, int pageNumber,
                                                int pageCount) = 0;
};
// The store of the calling thread's database connection.
std::unique_ptr<IPrepareStore> DatabasePrepareStore();

// The work document that writes one page at a time into the user's task files; each writer
// answers its messages (none when all was written).
class IPrepareWorkDocument {
public:
    virtual ~IPrepareWorkDocument() = default;
    virtual void ResetPages() = 0;
    // The page to write; the document owns it from now on.
    virtual void SetCurrentLayout(std::unique_ptr<CLayout> layout) = 0;
    virtual Problems WriteClassificationExample(const QString& exampleName) = 0;
    virtual Problems WriteUnderstandingExamples(const QString& exampleName, int pageCount, int pageNumber) = 0;
    virtual Problems WriteCorrectGlobalAnalysisExample(const QString& exampleName) = 0;
    // Task code 1 classification, any other understanding.
    virtual Problems WriteTestExample(int taskCode, const QString& exampleName, int pageCount, int pageNumber) = 0;
    virtual Problems WriteCorrectionTestExamples(const QString& exampleName) = 0;
};
// The work document of the user's stored pages: the page examples of the relational
// descriptions, written for the login.
std::unique_ptr<IPrepareWorkDocument> PageWorkDocument(const QString& login);

struct PrepareRequest {
    const LearningTask* task = nullptr;
    QString user;
    bool training = true;
    // Understanding: the class whose file is prepared; pages of other classes are left out.
    std::optional<ClassLabelName> className;  // understanding
    // The training or test file the writers fill (the one the wizard emptied).
    QString taskFile;
};

class CPreparePass {
public:
    CPreparePass(PrepareRequest request, IPrepareStore& store, IPrepareWorkDocument& document);

    struct Outcome {
        // The writers' messages, then the reports of left-out pages (stop icon), in the order
        // to show them.
        Problems problems;
        // Pages were left out as unclassified and not one page was written.
        bool allUnclassified = false;
    };
    // Writes the pages of the documents this pass has not gone through yet, in list order;
    // a document gone through once is never written again.
    Outcome Run(const QStringList& documents);
    // Pages were written and the task file is there.
    bool TaskFileWritten() const;

    // A document of one page is described under its own name, page m of n pages under
    // document + "_" + m + "-" + n.
    static QString ExampleName(const QString& document, int pageNumber, int pageCount);
    // Writes the chosen documents, one name a line, to the recogniser's document list
    // (Input.dat), replacing it.
    static Status WriteDocumentList(const QStringList& documents);

private:
    Problems WritePage(const QString& name, std::unique_ptr<CLayout> layout, int pageCount, int pageNumber);

    PrepareRequest m_request;
    IPrepareStore& m_store;
    IPrepareWorkDocument& m_document;
    QStringList m_done;
    int m_written = 0;
};

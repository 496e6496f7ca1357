// Preparing a learning or recognition task from stored documents: every page of every chosen
// document is loaded into a short-lived work document, which writes the page into the
// task's training or test file. Pages without a stored layout, pages of unclassified
// documents and, for understanding, pages classified "reject" or of another class than the
// chosen one are left out and reported. For correct global analysis on the recognition side
// only the list of the chosen documents is written, for the recognition run to read.
#pragma once

#include "platform/Problem.h"

#include <QString>
#include <QStringList>
#include <memory>

class CLayout;

// What the pass reads of the stored documents.
class IPrepareStore {
public:
    virtual ~IPrepareStore() = default;
    // 0 when the document is not stored.
    virtual int GetPageCount(const QString& login, const QString& document) = 0;
    virtual bool PageHasLayout(const QString& login, const QString& document, int pageNumber) = 0;
    // The page's stored layout as it was analysed (its corrections listed, not applied), or
    // nullptr when it cannot be loaded.
    virtual std::unique_ptr<CLayout> LoadLayout(const QString& login, const QString& document, int pageNumber,
                                                int pageCount) = 0;
};
// The store of the calling thread's database connection.
std::unique_ptr<IPrepareStore> DatabasePrepareStore();

// The document object that writes one page at a time; its writers report their own
// failures to the user.
class IPrepareWorkDocument {
public:
    virtual ~IPrepareWorkDocument() = default;
    virtual void ResetPages() = 0;
    // The page to write; the document owns it from now on.
    virtual void SetCurrentLayout(std::unique_ptr<CLayout> layout) = 0;
    virtual void WriteClassificationExample(const QString& exampleName) = 0;
    virtual void WriteUnderstandingExamples(const QString& exampleName, int pageCount, int pageNumber) = 0;
    virtual void WriteCorrectGlobalAnalysisExample(const QString& exampleName) = 0;
    // Task code 1 classification, any other understanding.
    virtual void WriteTestExample(int taskCode, const QString& exampleName, int pageCount, int pageNumber) = 0;
    virtual void WriteCorrectionTestExamples(const QString& exampleName) = 0;
};

struct PrepareRequest {
    // "Classification", "Understanding", "CorrectGlobalAnalysis" or "Correct Global Analysis".
    QString task;
    QString user;
    bool training = true;
    // Understanding: the class whose file is prepared; pages of other classes are left out.
    QString className;
    // The training or test file the writers fill (the one the wizard emptied).
    QString taskFile;
};

class CPreparePass {
public:
    CPreparePass(PrepareRequest request, IPrepareStore& store, IPrepareWorkDocument& document);

    struct Outcome {
        // The reports of left-out pages, in the order to show them (stop icon).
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
    void WritePage(const QString& name, std::unique_ptr<CLayout> layout, int pageCount, int pageNumber);

    PrepareRequest request_;
    IPrepareStore& store_;
    IPrepareWorkDocument& document_;
    QStringList done_;
    int written_ = 0;
};

// One run of the recogniser over a prepared test set, as the recognition wizard's summary
// starts it: for correct global analysis the test set is first built anew from the documents
// of the recogniser's document list; the rules of the rule file the user chose, or when that
// file does not exist the task's rules in the database, are written into a rule file of the
// run's own (the rule file the user chose is never written or removed);
// the recogniser is started, the run recorded as ended at once, and the run waits, in
// bounded waits the caller may give up, until the recogniser has ended.
#pragma once

#include "platform/ClassLabelName.h"
#include "platform/Problem.h"
#include "processes/PrepareProcess.h"
#include "relational/RecogniserProcess.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class IProgress;

struct LearningTask;

struct RecognitionRequest {
    QString user;
    const LearningTask* task = nullptr;
    std::optional<ClassLabelName> className;  // understanding
    QString testFile;
    QString backgroundFile;  // shown only; "" for none
    QString reportFile;
    QString ruleFile;  // read when it exists; else the database's rules are used
};

class CRecognitionRun {
public:
    using WorkDocumentFactory = std::function<std::unique_ptr<IPrepareWorkDocument>(const QString& login)>;

    CRecognitionRun(IPrepareStore& store, WorkDocumentFactory makeDocument);

    // The run. Ok once the recogniser has ended with its report in place; else the message
    // for the user (stop icon). `progress` (may be null) shows the steps.
    Status Run(const RecognitionRequest& request, const RecogniserProcess::KeepWaiting& keepWaiting,
               IProgress* progress = nullptr, int waitMs = RecogniserProcess::kWaitMs);

    // The messages of the pages the test set was built from, since the last call.
    Problems TakeProblems() { return std::exchange(m_problems, {}); }

private:
    Status BuildCorrectGlobalTestSet(const RecognitionRequest& request, IProgress& progress);

    IPrepareStore& m_store;
    WorkDocumentFactory m_makeDocument;
    Problems m_problems;
};

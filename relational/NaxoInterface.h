// The system's side of the external recogniser for one page. This header's writers describe
// a page for the recogniser or for a learner's test file: WriteTestDescription for the two
// page tasks, WriteCorrectGlobalDescription for the sections and columns of correct global
// analysis. Each also rewrites RecogInput.dat in the object's own exchange folder, so that
// its next recogniser run reads the matching rules and objects. A short-lived object of one command; never prompts: every
// operation answers a WriteResult whose text the command shows.
#pragma once

#include "platform/ClassLabelName.h"
#include "relational/RecogniserProcess.h"
#include "relational/WriteResult.h"

#include <QString>
#include <QStringList>

struct LearningTask;
class CLayout;

// What a recognition of a page did (NaxoInterfaceRuns.cpp).
struct RecognitionResult {
    // The message for the user (stop icon); "" when the answer was read and applied.
    QString error;
    // Classification: the recognised classes, as the user's classes are stored, in the order
    // of the answer. With none the layout's class became "reject", with one that class; with
    // more the layout keeps its class and the caller lets the user choose.
    QList<ClassLabelName> classes;
};

class CNaxoInterface {
public:
    CNaxoInterface() = default;
    virtual ~CNaxoInterface() = default;

    void SetUser(const QString& login) { m_user = login; }
    QString GetUser() const { return m_user; }
    // 0: every description writes the test file anew with its header; 1: descriptions are
    // appended, and the header is written only when the file does not exist yet.
    void SetAppendFlag(int appendFlag) { m_appendFlag = appendFlag; }
    int GetAppendFlag() const { return m_appendFlag; }
    // "Recog": a recognition run, the targets unknown; "Testing" (any other text): a test
    // file for the learner, the targets those of the page.
    void SetMode(const QString& mode) { m_mode = mode; }
    QString GetMode() const { return m_mode; }

    // Describes the page for the task (a page task, classification or understanding) in the
    // task's test file (Rules/Classif/ClassifNaxoTest.dat, or
    // <class>NaxoTest.dat in the folder of the page's class), and writes RecogInput.dat
    // naming the task's rule file and that test file. pageNumber counts from 1; a pageCount
    // of 0 or less writes no page-position fact. Leaves frame2 sorted by block number.
    // Fails, writing nothing, when the task is no page task, a name the description
    // needs cannot be written or the page's class is not the user's (understanding).
    WriteResult WriteTestDescription(QString name, CLayout& layout, const LearningTask& task, int pageNumber,
                                     int pageCount);

    // Writes the sections and columns of the layout as one object, with the header, to
    // Rules/Layout/CorrectGlobalTemp.dat (replacing it), and RecogInput.dat naming
    // CorrectGlobalNaxo.rul and that file. In mode "Recog" every candidate operation is an
    // unknown target; otherwise `operation` (the text form of a correction; "" for none) is
    // the true target, every other candidate is false, and a non-empty operation puts the
    // counter in front of the object name. The layout is only read.
    WriteResult WriteCorrectGlobalDescription(QString name, const CLayout& layout, int counter, QString operation);

    // Recogniser runs (NaxoInterfaceRuns.cpp). The recogniser is started in its folder and
    // waited for in bounded waits; keepWaiting decides after each whether to wait again.

    // Describes the page for the task, runs the recogniser on the task's rule file and applies
    // its answer: classification sets the layout's document class (see RecognitionResult);
    // understanding gives every frame2 block the labels the answer names ("undefined" for
    // none), once the answer could be read, so a failed run keeps the old labels.
    RecognitionResult Recognize(QString name, CLayout& layout, const LearningTask& task, int pageNumber, int pageCount,
                                const RecogniserProcess::KeepWaiting& keepWaiting);
    // Describes the sections and columns for the correct-global rules and runs the recogniser;
    // the caller reads the answer (ReadAnswer, RecogniserAnswers::Corrections).
    // Counter 1, the first pass of a correction run, starts the run's test set anew.
    WriteResult RecognizeCorrectGlobal(QString name, const CLayout& layout, int counter,
                                       const RecogniserProcess::KeepWaiting& keepWaiting);
    // The answer of the last run (RecogniserProcess::ReadAnswer).
    Status ReadAnswer(QString& answer) const;
    // The folder and files this object exchanges with the recogniser.
    const RecogniserProcess::Exchange& Exchange() const { return m_exchange; }
    // Removes the correct-global test file and its report, so a run's test set holds only its
    // own objects.
    WriteResult StartCorrectGlobalTest();
    // Appends the object of the temporary object file (from its first line holding "object")
    // to the correct-global test file, created with its concept list when missing; in mode
    // "Recog" also the temporary report to the test report. A missing temporary file adds
    // nothing.
    WriteResult AppendCorrectGlobalTest();

private:
    int m_appendFlag = 0;
    QString m_mode;
    QString m_user;
    RecogniserProcess::Exchange m_exchange;
};

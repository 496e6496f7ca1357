// The system's side of the external recogniser for one page. This header's writers describe
// a page for the recogniser or for a learner's test file: WriteTestDescription for the two
// page tasks, WriteCorrectGlobalDescription for the sections and columns of correct global
// analysis. Each also rewrites RecogInput.dat so that the next recogniser run reads the
// matching rules and objects. A short-lived object of one command; never prompts: every
// operation answers a WriteResult whose text the command shows.
#pragma once

#include "relational/WriteResult.h"

#include <QString>

class CLayout;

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

    // Describes the page for the task ("Understanding", or any other text for
    // classification) in the task's test file (Rules/Classif/ClassifNaxoTest.dat, or
    // <class>NaxoTest.dat in the folder of the page's class), and writes RecogInput.dat
    // naming the task's rule file and that test file. pageNumber counts from 1; a pageCount
    // of 0 or less writes no page-position fact. Leaves frame2 sorted by block number.
    // Fails, writing nothing, when a name the description needs cannot be written or the
    // page's class is not the user's (understanding).
    WriteResult WriteTestDescription(QString name, CLayout& layout, const QString& task, int pageNumber, int pageCount);

    // Writes the sections and columns of the layout as one object, with the header, to
    // Rules/Layout/CorrectGlobalTemp.dat (replacing it), and RecogInput.dat naming
    // CorrectGlobalNaxo.rul and that file. In mode "Recog" every candidate operation is an
    // unknown target; otherwise `operation` (the text form of a correction; "" for none) is
    // the true target, every other candidate is false, and a non-empty operation puts the
    // counter in front of the object name. The layout is only read.
    WriteResult WriteCorrectGlobalDescription(QString name, const CLayout& layout, int counter, QString operation);

private:
    int m_appendFlag = 0;
    QString m_mode;
    QString m_user;
};

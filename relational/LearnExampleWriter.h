// Training examples for the external learner: one page of a saved, validated layout becomes
// one object appended to the user's training file of its task (classification,
// understanding, correct global analysis). A new training file first gets the header the
// learner needs. Objects are appended whole or not at all; every operation answers a
// WriteResult whose text the command shows (nothing here prompts).
#pragma once

#include "relational/WriteResult.h"

#include <QString>
#include <QStringList>

struct LearningTask;
class CLayout;

class CLearnExampleWriter {
public:
    CLearnExampleWriter() = default;
    virtual ~CLearnExampleWriter() = default;

    void SetUser(const QString& login) { m_user = login; }
    QString GetUser() const { return m_user; }

    // Appends the page, named by the lower-cased example name, with its document class and
    // frame2 labels as targets, to Rules/Classif/ClassifNaxoTrain.dat or, for
    // "Understanding", to <class>NaxoTrain.dat in the folder of the page's class. pageNumber
    // counts from 1; a pageCount of 0 or less writes no page-position fact (understanding).
    // Leaves frame2 sorted by block number.
    WriteResult WriteExample(QString name, CLayout& layout, const LearningTask& task, int pageNumber, int pageCount);

    // Appends one object of a layout state to Rules/Layout/temp.dat: the operations (text
    // form of corrections) that are right on that state as true targets, every other
    // candidate false or "nosplit".
    WriteResult WriteCorrectGlobalObject(QString name, const CLayout& layout, const QStringList& operations);
    // Appends the objects gathered in temp.dat, numbered from 1 in front of their names,
    // and an unnumbered object of the final layout to Rules/Layout/CorrectGlobalTrain.dat
    // (created with its header when missing), in one write; then removes temp.dat. When the
    // append fails temp.dat stays for the next call.
    WriteResult WriteCorrectGlobalExample(QString name, const CLayout& layout);

    // The object WriteCorrectGlobalObject writes, for callers that merge objects themselves.
    static QString CorrectGlobalObjectText(const QString& name, const CLayout& layout, const QStringList& operations);

private:
    QString m_user;
};

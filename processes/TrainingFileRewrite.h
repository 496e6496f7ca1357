// The head a training file gets before a learner run: the chosen concept list, the file's
// own descriptors, the background clauses of the chosen background-knowledge file and the
// learner parameters, followed by the rest of the file. The files are read as clauses, so a
// clause written over several lines moves whole. Only the directive clauses before the first
// object belong to the head and are replaced; everything from the first object on is kept
// as it is written.
#pragma once

#include "platform/Problem.h"

#include <QString>
#include <QStringList>

struct TrainingHead {
    QString conceptListLine;  // ends with its line end
    QString bestLefLine;      // "" when there is none
    QString psLefLine;        // "" when there is none
    QString maxStarLine;      // each of the four ends with its line end
    QString consistentLine;
    QString maxPsLine;
    QString verbosityLine;
    QString defaultLabelLine;  // "" when there is none
    QString pageMeasuresLine;  // "" when there is none
};

namespace TrainingFileRewrite {

// The rewritten text ("\n" line ends) of a training file's lines, with the "bk" clauses of
// the background-knowledge file's lines (empty: none). Throws Description::SyntaxError when
// a head clause, or a clause of the background file, has no ending ".".
QString Rewrite(const QStringList& trainingLines, const QStringList& backgroundLines, const TrainingHead& head);

// Rewrites the training file in place, whole or not at all (CR LF line ends). The
// background-knowledge file ("" for none) is read first, so it may be the training file
// itself. Fails, with the file left as it was, when a file cannot be read or written or its
// clauses cannot be told apart (the message names the file and the line).
Status RewriteFile(const QString& trainingSet, const QString& backgroundFile, const TrainingHead& head);

}  // namespace TrainingFileRewrite

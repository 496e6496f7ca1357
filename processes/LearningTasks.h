// What the learning and recognition wizards know without any window: the default files of
// each task (chosen from the task's row, never guessed from the letters of a path), and which
// page follows which. A task not yet chosen is nullptr.
#pragma once

#include "platform/LearningTask.h"

#include <QString>
#include <QStringList>

namespace LearningTasks {

// A path in the one spelling the in-use checks compare: absolute and clean.
QString OneSpelling(const QString& path);

// The learning side's files of a task. `classChain` is the chain from the top class down to
// the chosen class (understanding only). Every field is empty when no task is chosen or the
// class's folder cannot be named.
struct LearningFiles {
    QString folder;       // the task folder
    QString trainingSet;  // the default training file
    QString baseName;     // folder + "/" + the training file's name without extension
};
LearningFiles LearningDefaults(const LearningTask* task, const QString& login, const QStringList& classChain);
// The base name after the user browsed a training file: the task folder and the chosen
// file's name without its extension.
QString BaseNameOf(const QString& folder, const QString& chosenTrainingSet);

// The recognition side's files of a task, with the same rules.
struct RecognitionFiles {
    QString folder;      // the task folder
    QString testFile;    // the test set the prepare-process dialog writes
    QString ruleFile;    // the learning side's default rule file of the task
    QString reportFile;  // the recogniser's report: the test file's name with ".out"
};
RecognitionFiles RecognitionDefaults(const LearningTask* task, const QString& login, const QStringList& classChain);

// Page numbers of the learning wizard: 1 user, 2 process type, 3 document class (understanding
// only), 4 training set, 5 background knowledge, 6 report file, 7 rule file, 8 concepts, 9
// summary; 10 means the run is to start.
int NextLearningPage(int page, bool next, const LearningTask* task);
// Page numbers of the recognition wizard: 1 user, 2 task type, 3 document class
// (understanding only), 4 background knowledge, 5 rule file, 6 report file, 7 summary. The
// summary only goes back.
int NextRecognitionPage(int page, bool next, const LearningTask* task);

}  // namespace LearningTasks

// Moving a user's learnt rule texts between the database and rule files. Recognition takes
// its rules from the database; import stores the whole text of a rule file the user picks,
// export writes the stored text to a fixed file of the user's rule folders. Never prompts:
// every operation answers the message (stop icon) the dialog shows.
#pragma once

#include "platform/ClassLabelName.h"
#include "platform/LearningTask.h"
#include "platform/Problem.h"

#include <QString>
#include <optional>

namespace RuleTransfer {

// Where the import's file chooser starts, and the file export writes: the task's folder
// (Rules/Classif, Rules/Layout or the class's folder) and its rule export file
// (classifNaxoDB.rul, correctglobalNaxoDB.rul or <class>NaxoDB.rul). `className` names the
// class of a per-class task (none for the others); fails when the class is not the user's.
Status StartFolder(const LearningTask& task, const QString& login, const std::optional<ClassLabelName>& className,
                   QString& folder);
Status ExportFile(const LearningTask& task, const QString& login, const std::optional<ClassLabelName>& className,
                  QString& path);

// Stores the whole text of the file (CR LF read as LF) as the kind's rules, replacing the
// stored text of the task: path + " not found!" when there is no file (an empty path included), path +
// " problems encountered in open operation!" when it cannot be read.
Status Import(const LearningTask& task, const QString& login, const std::optional<ClassLabelName>& className,
              const QString& path);

// Writes the stored text to the kind's export file with CR LF line ends, replacing it: the
// file's path + " not found!" when nothing is stored (any existing file is left alone), or why
// it could not be written.
Status Export(const LearningTask& task, const QString& login, const std::optional<ClassLabelName>& className);

}  // namespace RuleTransfer

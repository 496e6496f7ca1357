// Moving a user's learnt rule texts between the database and rule files. Recognition takes
// its rules from the database; import stores the whole text of a rule file the user picks,
// export writes the stored text to a fixed file of the user's rule folders. Never prompts:
// every operation answers the message (stop icon) the dialog shows.
#pragma once

#include "platform/Problem.h"

#include <QString>

namespace RuleTransfer {

enum class Kind {
    None,            // no kind chosen: nothing is done
    Classification,  // the user's classification rules
    CorrectGlobal,   // the user's correct-global-analysis rules
    Understanding    // the understanding rules of one document class
};

// "Classification", "CorrectGlobal" or "Understanding"; any other word is None.
Kind KindOf(const QString& word);

// Where the import's file chooser starts, and the file export writes: Rules/Classif,
// Rules/Layout or the class's folder, with classifNaxoDB.rul, correctglobalNaxoDB.rul or
// <class>NaxoDB.rul. Fails when the class is not the user's.
Status StartFolder(Kind kind, const QString& login, const QString& className, QString& folder);
Status ExportFile(Kind kind, const QString& login, const QString& className, QString& path);

// Stores the whole text of the file (CR LF read as LF) as the kind's rules, replacing the
// stored text: path + " not found!" when there is no file (an empty path included), path +
// " problems encountered in open operation!" when it cannot be read.
Status Import(Kind kind, const QString& login, const QString& className, const QString& path);

// Writes the stored text to the kind's export file with CR LF line ends, replacing it: the
// file's path + " not found!" when nothing is stored (any existing file is left alone), or why
// it could not be written.
Status Export(Kind kind, const QString& login, const QString& className);

}  // namespace RuleTransfer

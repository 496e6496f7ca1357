// Builds every path of the installation. Every installation path starts at the drive root
// (a setting, else the user's home folder); each file and folder has one spelling here, used
// by the writer and every reader.
#pragma once

#include "platform/LearningTask.h"

#include <QString>
#include <QStringList>

namespace Paths {

// Setting "Paths/DriveRoot", else $VELTRA_DRIVE_ROOT, else the user's home folder.
QString DriveRoot();
// Setting "Veltra.exe/Path", else DriveRoot() + "/Veltra".
QString InstallRoot();

QString UsersDir();                        // <root>/Users
QString UserDir(const QString& login);     // <root>/Users/<login>
QString UserDocDir(const QString& login);  // .../Doc
QString UserRulesDir(const QString& login);
QString UserClassifDir(const QString& login);  // .../Rules/Classif
QString UserUnderDir(const QString& login);    // .../Rules/Under
QString UserLayoutDir(const QString& login);   // .../Rules/Layout
QString UserXmlHtmlDir(const QString& login);  // .../Rules/Xml-html
QString UserTreeFile(const QString& login);    // .../Rules/Blocks.dtr

// The folder of a document class: Rules/Under, then every class of the chain from the top
// class down to the class itself (CClassLabelHierarchy::ClassPath), each as stored, case
// kept. The folders the user administration makes and every learner-file writer and reader
// name a class's folder through this one function. "" when the chain is empty or a name in
// it could not be a path part.
QString UserClassDir(const QString& login, const QStringList& classChain);

// The folder of a learning task: Rules/Classif, Rules/Layout, or the class's folder for
// understanding. "" when the class's folder cannot be named.
QString TaskFolder(const LearningTask& task, const QString& login, const QStringList& classChain = {});
// A file of a learning task (LearningTask.h names them) in its folder: a class's files carry
// its name (the chain's last entry) as stored in front. "" when the task has no such file or
// the class's folder cannot be named.
QString TaskFilePath(const LearningTask& task, TaskFile file, const QString& login, const QStringList& classChain = {});

QString BlocksDir();        // <root>/Blocks
QString NamesFile();        // <root>/Blocks/Names
QString DefaultTreeFile();  // <root>/Blocks/Blocks.dtr

QString RecogDir();           // <root>/Naxo
QString RecogExecutable();    // <root>/Naxo/recog
QString RecogDocumentList();  // <root>/Naxo/Input.dat
// Every run of a program of the learning half exchanges its files in a folder of its own,
// so runs of several users (or of one user twice) at once never read or remove each
// other's: a template for QTemporaryDir, <root>/Naxo/<login>-XXXXXX for the recogniser and
// <root>/naxo/Naxo Application/<login>-XXXXXX for the learner.
QString RecogRunDirTemplate(const QString& login);
QString RecogInputFile(const QString& runDir);    // <runDir>/RecogInput.dat
QString RecogOutputFile(const QString& runDir);   // <runDir>/RecogOutput.dat
QString RecogRunRuleFile(const QString& runDir);  // <runDir>/RecogRun.rul: a recognition run's rules from the database
QString LearnerDir();                             // <root>/naxo/Naxo Application
QString LearnerExecutable();                      // <root>/naxo/Naxo Application/naxo
QString LearnerStartFile();                       // <root>/naxo/Naxo Application/in_data.nxo
QString LearnerRunDirTemplate(const QString& login);
QString LearnerStartFile(const QString& runDir);  // <runDir>/in_data.nxo

QString DatabaseFile();  // <root>/veltra.sqlite
// The OCR engine library below the folder of the running executable.
QString OcrEngineLibrary();
// The scanner helper beside the running executable.
QString ScanHelperExecutable();

// The path without the extension of its last part ("a/scan.tiff" gives "a/scan"); a path
// whose last part has no full stop is returned whole ("a.b/scan" stays).
QString WithoutExtension(const QString& path);
// The path with the extension of its last part replaced by `extension` (given with its full
// stop): "a/scan.tiff" and ".dat" give "a/scan.dat"; a last part without one gets it added.
QString WithExtension(const QString& path, const QString& extension);

// A name typed by a user that becomes a path part or a learner atom: not empty, no path
// separator, not "." or "..", no quote, control character or lone UTF-16 surrogate, and (when reserved words are
// refused) not "ROOT" or "NULL".
bool IsValidNamePart(const QString& name, bool refuseReserved = true);
// True when the path, made absolute and clean and with its symbolic links resolved, lies
// strictly inside UsersDir() (itself resolved). A link that leads nowhere is not inside.
bool IsStrictlyInsideUsersDir(const QString& path);

}  // namespace Paths

// Builds every path of the installation. The drive root stands where the Windows design
// put "letter + ':'"; each file and folder has one spelling here, used by writer and readers.
#pragma once

#include <QString>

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

QString BlocksDir();        // <root>/Blocks
QString NamesFile();        // <root>/Blocks/Names
QString DefaultTreeFile();  // <root>/Blocks/Blocks.dtr

QString RecogDir();           // <root>/Naxo
QString RecogExecutable();    // <root>/Naxo/recog
QString RecogInputFile();     // <root>/Naxo/RecogInput.dat
QString RecogOutputFile();    // <root>/Naxo/RecogOutput.dat
QString LearnerDir();         // <root>/naxo/Naxo Application
QString LearnerExecutable();  // <root>/naxo/Naxo Application/naxo
QString LearnerStartFile();   // <root>/naxo/Naxo Application/in_data.nxo

QString DatabaseFile();  // <root>/veltra.sqlite
// The OCR engine library below the folder of the running executable.
QString OcrEngineLibrary();

// A name typed by a user that becomes a path part or a learner atom: not empty, no path
// separator, not "." or "..", no quote or control character, and (when reserved words are
// refused) not "ROOT" or "NULL".
bool IsValidNamePart(const QString& name, bool refuseReserved = true);
// True when the path, made absolute and clean, lies strictly inside UsersDir().
bool IsStrictlyInsideUsersDir(const QString& path);

}  // namespace Paths

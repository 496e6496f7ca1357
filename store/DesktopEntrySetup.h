// The setup's step that offers the workbench on the user's desktop: its desktop entry (which
// opens TIFF images with it) and its icon, in the user's data folder ($XDG_DATA_HOME, else
// ~/.local/share).
#pragma once

#include "store/Installation.h"

#include <QString>

namespace Installation {

// The line that marks a desktop entry as written by the setup, so a later run may update it.
inline constexpr const char* kDesktopEntryMark = "X-Veltra-Setup=true";

// Writes applications/veltra.desktop (the resources folder's entry, its Exec naming the
// executable by its absolute path) and icons/hicolor/scalable/apps/veltra.svg when they are
// missing, or when the entry there is the setup's own and either differs from what would be
// written now. Someone else's entry is left as it is, and its icon too. Does nothing when the
// executable is unknown or not there; runs update-desktop-database when present, whatever it
// answers. Throws FileError when a write fails.
void InstallDesktopEntry(const QString& resourcesFolder, const QString& executable, Report& report);

// Whether the installation the settings in force point at is the one the workbench finds when
// the desktop starts it, which it does without $VELTRA_SETTINGS or $VELTRA_DRIVE_ROOT: the
// user's own settings file, and a drive root that file names or else the home folder.
bool IsDesktopInstallation();

// InstallDesktopEntry for the desktop's installation only; for another one (a second drive
// root, a test's) nothing is written into the user's data folder and a note says why.
void InstallDesktopEntryIfDesktopInstallation(const QString& resourcesFolder, const QString& executable,
                                              Report& report);

}  // namespace Installation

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

}  // namespace Installation

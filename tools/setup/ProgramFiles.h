// The setup's step that puts the external programs the workbench starts (the recogniser and
// the learner) where the installation expects them.
#pragma once

#include "store/Installation.h"

#include <QString>

namespace Installation {

// Copies the built program to its place in the installation when it is missing there or
// differs from the built one (a program is no user data: an updated build replaces it),
// through a temporary file renamed into place, executable by its owner. A built program that
// is not there is reported as a warning and the setup goes on. Throws FileError when the
// copy fails.
void InstallProgram(const QString& built, const QString& target, Report& report);

// Creates the learner's start file, empty, when it is missing: the workbench refuses to start
// the learner without it and rewrites it before every start. Throws FileError.
void CreateStartFile(const QString& path, Report& report);

}  // namespace Installation

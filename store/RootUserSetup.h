// The setup's steps for the block classifier's default files and the root user: what the
// installation needs before anyone can log in. Nothing that exists is overwritten.
#pragma once

#include "store/Installation.h"

#include <QString>

namespace Installation {

// Where the root user's login and first password come from when neither the environment
// nor the settings give them: the setup's own defaults file, never the program's code.
struct RootUserDefaults {
    QString login;
    QString password;
};

// The environment variable that may carry the root password to the setup.
inline constexpr const char* kRootPasswordVariable = "VELTRA_ROOT_PASSWORD";

// Copies Names and Blocks.dtr from the folder of default files into the installation's
// Blocks folder when they are missing there; a default that is not present is reported as
// a warning and the setup goes on. Throws FileError when a copy fails.
void InstallBlockDefaults(const QString& defaultsFolder, Report& report);

// Writes the root login setting when missing, and creates the root user (administrator,
// with its folders and a copy of the default tree) unless a user of that login exists.
// The password is taken from $VELTRA_ROOT_PASSWORD, else from the root password setting
// while that still holds a clear value, else from the defaults; afterwards the setting holds
// only its protected form (a clear value left there is protected even when the user exists).
// When the defaults' password was used, or an existing root user still has it, the setup
// warns and marks it, so the root user's next login must choose another; an existing root
// user still on it takes $VELTRA_ROOT_PASSWORD when that is set. Throws FileError (also when
// no password is given anywhere) or DbError.
void CreateRootUser(const RootUserDefaults& defaults, Report& report);

}  // namespace Installation

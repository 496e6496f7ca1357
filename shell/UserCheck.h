// The login check the application uses unless a test gives it another: the user's row of
// the users table, on a connection of the check's own.
#pragma once

#include "shell/VeltraApp.h"

const CVeltraApp::UserCheck& DefaultUserCheck();

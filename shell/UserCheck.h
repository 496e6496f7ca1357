// The login check the application uses unless a test gives it another: the user manager's,
// against the stored salted hash, on a connection of the manager's own.
#pragma once

#include "shell/VeltraApp.h"

const CVeltraApp::UserCheck& DefaultUserCheck();

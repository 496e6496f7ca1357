// The login check the application uses unless a test gives it another.
#pragma once

#include "shell/VeltraApp.h"

const CVeltraApp::UserCheck& DefaultUserCheck();

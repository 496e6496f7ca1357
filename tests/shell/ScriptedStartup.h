// Startup hooks for tests that start the whole program: no splash, `login` answers the login
// dialog, and the user check lets every user in, "root" as the administrator.
#pragma once

#include "shell/VeltraApp.h"

#include <QString>
#include <optional>

inline CVeltraApp::StartupHooks ScriptedStartup(const QString& login)
{
    CVeltraApp::StartupHooks hooks;
    hooks.showSplash = [] {};
    hooks.askLogin = [login]() -> std::optional<CVeltraApp::LoginAnswer> {
        return CVeltraApp::LoginAnswer{login, "pw"};
    };
    hooks.checkUser = [](const QString&, const QString& name, QString& type, QString& home) {
        type = name == "root" ? "A" : "U";
        home = QStringLiteral(":\\Veltra\\Users");
        return 0;
    };
    return hooks;
}

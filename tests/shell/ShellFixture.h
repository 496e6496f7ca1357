// A started program for the shell's tests: a fresh installation, scripted prompts, and
// an application object whose splash, login dialog and user check are scripted.
#pragma once

#include "tests/shell/TestPages.h"

#include "platform/Paths.h"
#include "platform/PromptService.h"
#include "platform/Settings.h"
#include "shell/CommandTable.h"
#include "shell/MainFrame.h"
#include "shell/VeltraApp.h"
#include "shell/VeltraManager.h"
#include "tests/common/LightPasswordHashes.h"
#include "tests/common/TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

class ShellFixture : public TestEnvironment::FreshInstall {
protected:
    struct User {
        QString login;
        QString password;
        QString type;  // "A" administrator, "U" ordinary
    };

    void SetUp() override
    {
        FreshInstall::SetUp();
        m_users = {{"root", "s3cret", "A"}, {"user1", "pw1", "U"}};
        for (const User& u : m_users) ASSERT_TRUE(QDir().mkpath(Paths::UserDocDir(u.login)));
    }

    void TearDown() override
    {
        m_app.reset();
        FreshInstall::TearDown();
    }

    // Starts the program as `login` with `password`; the answer of InitInstance.
    bool Start(const QString& login, const QString& password, const QStringList& arguments = {})
    {
        return StartWith(login, password, arguments, true);
    }
    // With `scriptedCheck` false the program checks the users table itself.
    bool StartWith(const QString& login, const QString& password, const QStringList& arguments, bool scriptedCheck)
    {
        m_app = std::make_unique<CVeltraApp>();
        CVeltraApp::StartupHooks hooks;
        hooks.showSplash = [] {};
        hooks.askLogin = [=, this]() -> std::optional<CVeltraApp::LoginAnswer> {
            if (m_beforeLogin) m_beforeLogin();
            if (m_cancelLogin) return std::nullopt;
            return CVeltraApp::LoginAnswer{login, password};
        };
        hooks.checkUser = [this](const QString& pw, const QString& name, QString& type, QString& home) {
            for (const User& u : m_users) {
                if (u.login == name && u.password == pw) {
                    type = u.type;
                    home = QStringLiteral(":\\Veltra\\Users");
                    return 0;
                }
            }
            ShowMessage(QStringLiteral("User not found. ERROR! \t   "), PromptIcon::Stop);
            return 1;
        };
        if (!scriptedCheck) hooks.checkUser = nullptr;
        hooks.chooseNewPassword = [this](const QString&, const QString&) -> std::optional<QString> {
            ++m_newPasswordRequests;
            return m_newPassword;
        };
        m_app->SetStartupHooks(hooks);
        m_app->SetExitWaitLimit(2000);
        return m_app->InitInstance(arguments);
    }

    CVeltraManager& Doc() { return *m_app->GetDocument(); }
    CMainFrame& Frame() { return *m_app->GetMainFrame(); }
    CCommandTable& Commands() { return Frame().Commands(); }
    bool Enabled(int id)
    {
        Commands().Update();
        return Commands().Action(id)->isEnabled();
    }

    // A small one-bit page as a PNG file.
    QString MakePage(const QString& name, int width = 160, int height = 120)
    {
        return MakeTestPage(driveRoot(), name, width, height);
    }

    TestEnvironment::LightPasswordHashes m_lightHashes;
    ScopedScriptedPrompt m_prompt;
    std::vector<User> m_users;
    std::unique_ptr<CVeltraApp> m_app;
    std::function<void()> m_beforeLogin;
    bool m_cancelLogin = false;
    // The root user's answer when asked for a new password; nothing: Cancel.
    std::optional<QString> m_newPassword;
    int m_newPasswordRequests = 0;
};

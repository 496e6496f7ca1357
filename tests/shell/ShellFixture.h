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
        users_ = {{"root", "s3cret", "A"}, {"user1", "pw1", "U"}};
        for (const User& u : users_) ASSERT_TRUE(QDir().mkpath(Paths::UserDocDir(u.login)));
    }

    void TearDown() override
    {
        app_.reset();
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
        app_ = std::make_unique<CVeltraApp>();
        CVeltraApp::StartupHooks hooks;
        hooks.showSplash = [] {};
        hooks.askLogin = [=, this]() -> std::optional<CVeltraApp::LoginAnswer> {
            if (beforeLogin_) beforeLogin_();
            if (cancelLogin_) return std::nullopt;
            return CVeltraApp::LoginAnswer{login, password};
        };
        hooks.checkUser = [this](const QString& pw, const QString& name, QString& type, QString& home) {
            for (const User& u : users_) {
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
            ++newPasswordRequests_;
            return newPassword_;
        };
        app_->SetStartupHooks(hooks);
        app_->SetExitWaitLimit(2000);
        return app_->InitInstance(arguments);
    }

    CVeltraManager& Doc() { return *app_->GetDocument(); }
    CMainFrame& Frame() { return *app_->GetMainFrame(); }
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

    ScopedScriptedPrompt prompt_;
    std::vector<User> users_;
    std::unique_ptr<CVeltraApp> app_;
    std::function<void()> beforeLogin_;
    bool cancelLogin_ = false;
    // The root user's answer when asked for a new password; nothing: Cancel.
    std::optional<QString> newPassword_;
    int newPasswordRequests_ = 0;
};

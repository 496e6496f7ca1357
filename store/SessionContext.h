// What the store asks of the running session: the login of the user who logged in, the
// administrator flag, and the way to end the program after that user has been deleted.
// The application object provides it at start-up; until then (and in tests) a plain
// SessionState answers.
#pragma once

#include <QString>

class ISessionContext {
public:
    virtual ~ISessionContext() = default;
    virtual QString GetLogin() const = 0;
    virtual bool IsAdministrator() const = 0;
    virtual void SetAdministrator(int administrator) = 0;
    // Closes the main window, which runs the application's exit.
    virtual void CloseMainWindow() = 0;
};

// The session in force; never null.
ISessionContext& Session();
// Installs a session (not owned); nullptr restores the stand-in.
void SetSession(ISessionContext* session);

// A session that only remembers what it is told.
class SessionState : public ISessionContext {
public:
    QString GetLogin() const override { return login; }
    bool IsAdministrator() const override { return administrator; }
    void SetAdministrator(int flag) override { administrator = flag; }
    void CloseMainWindow() override { ++closeRequests; }

    QString login;
    int administrator = 0;
    int closeRequests = 0;
};

// Installs a SessionState for the lifetime of a scope (tests).
class ScopedSession : public SessionState {
public:
    ScopedSession() { SetSession(this); }
    ~ScopedSession() override { SetSession(nullptr); }
};

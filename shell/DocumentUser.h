// Whose files the document works on: the login of the document (an administrator may open
// another user's document and work on it as that user), the logged-in user, and his rights.
#pragma once

#include <QString>

class ISessionContext;

class CDocumentUser {
public:
    // `session` (the logged-in user) may be null for a work object without a login.
    explicit CDocumentUser(ISessionContext* session);

    // The login whose files and rows the document reads and writes.
    QString Login() const { return m_login; }
    void SetLogin(const QString& login) { m_login = login; }
    // Back to the logged-in user's own files (nothing without a session).
    void ReturnToSessionLogin();
    // The logged-in user, else the document's login.
    QString SessionLogin() const;
    bool IsAdministrator() const;
    QString InstallRoot() const { return m_installRoot; }
    // The document login's Doc folder, with a final separator.
    QString DocFolder() const;

private:
    ISessionContext* m_session;
    QString m_login;
    QString m_installRoot;
};

/*
 * Keeps the document's login apart from the session. The session is asked afresh on each call, and
 * without one only the login given by SetLogin remains.
 */
#include "shell/DocumentUser.h"

#include "platform/Paths.h"
#include "store/SessionContext.h"

CDocumentUser::CDocumentUser(ISessionContext* session) : m_session(session), m_installRoot(Paths::InstallRoot()) {}

void CDocumentUser::ReturnToSessionLogin()
{
    if (m_session) m_login = m_session->GetLogin();
}

QString CDocumentUser::SessionLogin() const
{
    return m_session ? m_session->GetLogin() : m_login;
}

bool CDocumentUser::IsAdministrator() const
{
    // False without a session.
    return m_session && m_session->IsAdministrator();
}

QString CDocumentUser::DocFolder() const
{
    return m_installRoot + QStringLiteral("/Users/") + m_login + QStringLiteral("/Doc/");
}

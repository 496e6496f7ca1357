// The user page "Veltra++ Select User": the first page of the learning and recognition
// wizards, and on its own the choice of the user whose rules are imported or exported. It
// lists the ordinary users and the logged-in login; "Next >" takes the selected one.
// The wizards make it anew for each showing with the user chosen before, so going back
// reselects that user in a list read afresh.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QListWidget;
class QPushButton;

class CSelectUserDlg : public QDialog {
    Q_OBJECT
public:
    // Object names of the page and its controls, which tests and scripts find them by.
    static constexpr char kIdDialog[] = "175";
    static constexpr char kIdList[] = "1023";
    static constexpr char kIdNext[] = "1087";

    // The page listing the ordinary users and `currentLogin` (the logged-in login, listed
    // whatever its type), with `user` selected where it is listed.
    CSelectUserDlg(const QString& currentLogin, const QString& user, QWidget* parent = nullptr);

    // The user given, or after "Next >" the user chosen.
    QString GetUserName() const { return m_user; }

    // 1 after "Next >"; the wizards read it after the page returns (there is no Back here).
    int GetDirection() const { return m_direction; }

    QListWidget* List() const { return m_list; }

    void OnNext();

private:
    QString m_user;
    int m_direction = 0;
    QStringList m_logins;  // in the list's order
    QListWidget* m_list;
    QPushButton* m_next;
};

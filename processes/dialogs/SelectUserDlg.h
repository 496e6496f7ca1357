// The user page "Veltra++ Select User": the first page of the learning and recognition
// wizards, and on its own the choice of the user whose rules are imported or exported. It
// lists the ordinary users and the logged-in login; "Next >" takes the selected one.
// Like every wizard page it keeps its fields between showings: shown again, it reselects the
// user chosen before.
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

    explicit CSelectUserDlg(QWidget* parent = nullptr);

    // The logged-in login, listed whatever its type.
    void SetCurrentLogin(const QString& login) { m_currentLogin = login; }
    QString GetUserName() const { return m_user; }
    void SetUserName(const QString& user) { m_user = user; }

    // 1 after "Next >"; the wizards read it after the page returns (there is no Back here).
    int GetDirection() const { return m_direction; }

    QListWidget* List() const { return m_list; }

    // Runs each time the page is shown: the list filled afresh, the previous user selected.
    void ReloadOnShow();
    void OnNext();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The chosen login, kept between showings.
    QString m_user;
    int m_direction = 0;
    QString m_currentLogin;
    QStringList m_logins;  // in the list's order
    QListWidget* m_list;
    QPushButton* m_next;
};

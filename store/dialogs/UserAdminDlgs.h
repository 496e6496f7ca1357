// The user administration dialogs: 139 enters a new user or edits one, 140 and 141 ask
// for the login of the user to delete or to modify. Each checks its fields before it
// closes with OK; the user manager relies on those checks.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QRadioButton;

// The "Veltra++ - Update Users" dialog.
class CUpdateUsersDlg : public QDialog {
    Q_OBJECT
public:
    // Object names of the dialog and its controls, which tests and scripts find them by.
    static constexpr char kIdDialog[] = "139";
    static constexpr char kIdLogin[] = "1032";
    static constexpr char kIdPassword[] = "1021";
    // A new password is typed twice: a typo would lock the user out.
    static constexpr char kIdPasswordAgain[] = "UpdateUsersPasswordAgain";
    static constexpr char kIdHomeDirectory[] = "1028";
    static constexpr char kIdAdministrator[] = "1025";
    static constexpr char kIdUser[] = "1026";
    enum UserClass {
        Administrator = 0,
        User = 1,
        NoClass = -1
    };

    enum class Mode {
        Add,
        Modify
    };
    // The user's fields as shown and, after OK, as typed and chosen.
    struct Fields {
        QString login;
        QString password;
        int userClass = NoClass;
        QString homeDirectory;
    };

    // The dialog showing `fields`, save its password: the password field always opens empty. In
    // Modify, `fields` are the stored user's and `storedPassword` its protected password, never shown.
    CUpdateUsersDlg(Mode mode, const Fields& fields, const QString& storedPassword = {}, QWidget* parent = nullptr);

    // After OK: the fields as the user left them.
    const Fields& GetFields() const { return m_fields; }

public slots:
    // Checks the fields in order (empty fields, unusable login, a new password not typed the
    // same twice, existing login, and in "Modify" the root user's password, login and class);
    // a refusal keeps the dialog open.
    void accept() override;

private:
    int CheckedClass() const;

    Mode m_mode;
    Fields m_fields;
    QString m_storedPassword;
    QLineEdit* m_loginEdit;
    QLineEdit* m_password;
    QLineEdit* m_passwordAgain;
    QRadioButton* m_administrator;
    QRadioButton* m_user;
    QLineEdit* m_home;
};

// The "Veltra++ - Delete User" and "Veltra++ - Modify User" dialogs: one login.
class CUserLoginDlg : public QDialog {
    Q_OBJECT
public:
    // Object names of the dialog and its controls, which tests and scripts find them by.
    static constexpr char kIdLogin[] = "1032";
    // After OK: the login typed.
    QString GetLogin() const { return m_login; }

public slots:
    // Refuses an empty login ("Please enter a login.").
    void accept() override;

protected:
    // The login field opens empty.
    CUserLoginDlg(const char* id, const QString& caption, QWidget* parent);

private:
    QString m_login;
    QLineEdit* m_loginEdit;
};

class CDeleteUserDlg : public CUserLoginDlg {
    Q_OBJECT
public:
    static constexpr char kIdDialog[] = "140";
    explicit CDeleteUserDlg(QWidget* parent = nullptr);
};

class CModifyUserDlg : public CUserLoginDlg {
    Q_OBJECT
public:
    static constexpr char kIdDialog[] = "141";
    explicit CModifyUserDlg(QWidget* parent = nullptr);
};

// "Veltra++ - New Password": the root user's first login with the installation's default
// password chooses its own. OK refuses an empty password, two typings that differ and the
// password the login was made with; the caller stores the new one.
class CNewPasswordDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr char kIdDialog[] = "NewPassword";
    static constexpr char kIdPassword[] = "NewPasswordEdit";
    static constexpr char kIdAgain[] = "NewPasswordAgain";

    // `current` is the password just typed at the login, which the new one must differ from.
    explicit CNewPasswordDlg(const QString& login, const QString& current, QWidget* parent = nullptr);
    QString Password() const;

public slots:
    void accept() override;

private:
    QString m_current;
    QLineEdit* m_password;
    QLineEdit* m_again;
};

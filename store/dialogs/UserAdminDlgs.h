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
    static constexpr char kIdHomeDirectory[] = "1028";
    static constexpr char kIdAdministrator[] = "1025";
    static constexpr char kIdUser[] = "1026";
    enum UserClass {
        Administrator = 0,
        User = 1,
        NoClass = -1
    };

    explicit CUpdateUsersDlg(QWidget* parent = nullptr);

    // Set by the caller before the dialog is shown; read after OK.
    QString m_homeDirectory;
    QString m_password;  // the password typed; the field always opens empty
    int m_class = NoClass;
    QString m_login;
    QString m_mode;            // "Add" or "Modify"
    QString m_storedPassword;  // "Modify": the user's stored protected password; never shown

public slots:
    // Checks the fields in order (empty fields, unusable login, existing login, and in
    // "Modify" the root user's password, login and class); a refusal keeps the dialog open.
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ExchangeToControls();
    int CheckedClass() const;

    QLineEdit* login_;
    QLineEdit* password_;
    QRadioButton* administrator_;
    QRadioButton* user_;
    QLineEdit* home_;
};

// The "Veltra++ - Delete User" and "Veltra++ - Modify User" dialogs: one login.
class CUserLoginDlg : public QDialog {
    Q_OBJECT
public:
    // Object names of the dialog and its controls, which tests and scripts find them by.
    static constexpr char kIdLogin[] = "1032";
    QString m_login;

public slots:
    // Refuses an empty login ("Please enter a login.").
    void accept() override;

protected:
    CUserLoginDlg(const char* id, const QString& caption, QWidget* parent);
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* login_;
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
    QLineEdit* password_;
    QLineEdit* again_;
};

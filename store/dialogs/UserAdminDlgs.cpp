/*
 * Implements the add/edit user dialog, a one-login dialog shared by delete and modify, and a
 * new-password dialog. Each overrides accept to check its fields in a fixed order; on a refusal it
 * shows a stop message and returns without QDialog::accept, so the dialog stays open. Only when
 * every check passes are the values copied into the members the caller reads. CUpdateUsersDlg
 * checks the typed login against the user store through CUtenteSet, and applies the root-user
 * rules from CUserManager against the session's login.
 */
#include "store/dialogs/UserAdminDlgs.h"

#include "platform/PromptService.h"
#include "platform/dialogs/DialogUnits.h"
#include "platform/dialogs/OkCancel.h"
#include "store/PasswordHash.h"
#include "store/SessionContext.h"
#include "store/UserManager.h"
#include "store/UtenteSet.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The login and home directory edits are cut at these lengths; the password length is enforced by
// PasswordFits on OK instead.
constexpr int kMaxLogin = 20;
constexpr int kMaxPassword = 10;
constexpr int kMaxHomeDirectory = 100;

// setMaxLength cuts typed and pasted text at maxLength.
QLineEdit* Edit(const char* id, int maxLength, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(id));
    edit->setMaxLength(maxLength);
    return edit;
}

// A password edit takes whatever is typed: a longer password is refused on OK, never cut
// where it cannot be seen.
QLineEdit* PasswordEdit(const char* id, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(id));
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

// Every refusal uses the stop icon; callers return right after it so the dialog stays open.
void Refuse(const QString& text)
{
    ShowMessage(text, PromptIcon::Stop);
}

// A new password within its length; else false after the refusal.
bool PasswordFits(const QString& password)
{
    // A 10-character password passes; an 11-character one is refused with a message naming 10.
    if (password.size() <= kMaxPassword) return true;
    Refuse(QStringLiteral("Please enter no more than %1 characters in the password.").arg(kMaxPassword));
    return false;
}

}  // namespace

// ---- CUpdateUsersDlg ----

CUpdateUsersDlg::CUpdateUsersDlg(Mode mode, const Fields& fields, const QString& storedPassword, QWidget* parent)
    : QDialog(parent),
      m_mode(mode),
      m_fields(fields),
      m_storedPassword(storedPassword)
{
    setObjectName(QLatin1String(kIdDialog));
    setWindowTitle(QStringLiteral("Veltra++ - Update Users"));
    m_loginEdit = Edit(kIdLogin, kMaxLogin, this);
    m_password = PasswordEdit(kIdPassword, this);
    m_passwordAgain = PasswordEdit(kIdPasswordAgain, this);
    m_home = Edit(kIdHomeDirectory, kMaxHomeDirectory, this);
    m_home->setReadOnly(true);

    auto* group = new QGroupBox(QStringLiteral("Class"), this);
    m_administrator = new QRadioButton(QStringLiteral("Administrator"), group);
    m_administrator->setObjectName(QLatin1String(kIdAdministrator));
    m_user = new QRadioButton(QStringLiteral("User"), group);
    m_user->setObjectName(QLatin1String(kIdUser));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_administrator);
    groupLayout->addWidget(m_user);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Login:"), this), 0, 0);
    grid->addWidget(m_loginEdit, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Password: "), this), 1, 0);
    grid->addWidget(m_password, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Type it again:"), this), 2, 0);
    grid->addWidget(m_passwordAgain, 2, 1);
    grid->addWidget(group, 3, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Home directory:"), this), 4, 0);
    grid->addWidget(m_home, 4, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(OkCancelRow(this));
    resize(DialogUnitsToPixels(*this, 263, 182));

    // The password edit is never filled, so the copied fields carry no password until OK stores
    // the typed one.
    m_fields.password.clear();
    // Cut to the edit's 100-character limit; the field is read-only, so it keeps this text.
    m_home->setText(m_fields.homeDirectory.left(kMaxHomeDirectory));
    // Exclusivity is off while the buttons are set, because an auto-exclusive checked button
    // cannot be unchecked; this lets NoClass leave both unchecked. It is restored so that clicks
    // switch between the two.
    m_administrator->setAutoExclusive(false);
    m_user->setAutoExclusive(false);
    m_administrator->setChecked(m_fields.userClass == Administrator);
    m_user->setChecked(m_fields.userClass == User);
    m_administrator->setAutoExclusive(true);
    m_user->setAutoExclusive(true);
    m_loginEdit->setText(m_fields.login.left(kMaxLogin));
}

int CUpdateUsersDlg::CheckedClass() const
{
    if (m_administrator->isChecked()) return Administrator;
    if (m_user->isChecked()) return User;
    // Reached only when neither button is checked, which happens only if the dialog opened with
    // NoClass and no class was chosen.
    return NoClass;
}

void CUpdateUsersDlg::accept()
{
    const QString login = m_loginEdit->text();
    const QString password = m_password->text();
    // The home field is read-only, so it is empty only if the dialog opened with an empty folder.
    if (password.isEmpty() || login.isEmpty() || m_home->text().isEmpty()) {
        Refuse(QStringLiteral("Please enter a value in empty fields."));
        return;
    }
    // The login is checked before any password or store check.
    if (!CUserManager::IsUsableLogin(login)) {
        Refuse(QStringLiteral("The login '%1' can't name a folder.").arg(login));
        return;
    }
    // A password that stays as it was needs no second typing; a new one does.
    const bool newPassword = m_mode == Mode::Add || !PasswordHash::Matches(password, m_storedPassword);
    if (newPassword && !PasswordFits(password)) return;
    if (newPassword && password != m_passwordAgain->text()) {
        Refuse(QStringLiteral("The two passwords differ: type the same password twice."));
        return;
    }
    QString stored;
    QString type;
    QString home;
    // A result of 0 means the login was found; the output strings are not used here.
    const bool exists = CUtenteSet().FindUser(login, stored, type, home, true) == 0;
    if (m_mode == Mode::Add) {
        if (exists) {
            Refuse(QStringLiteral("Login already exists"));
            return;
        }
    } else {
        // The root user is the one with the root login; its password is the installation's
        // secret: another administrator can type it again but not change it, the root user
        // logged in can.
        const bool root = CUserManager::IsRootLogin(m_fields.login);
        // Refused only when the user is root, the typed password differs from the stored one, and
        // the session's login is not this root login.
        if (root && !PasswordHash::Matches(password, m_storedPassword) && Session().GetLogin() != m_fields.login) {
            Refuse(QStringLiteral("Root user's password can't be modified. "));
            return;
        }
        // Renaming the root user is refused, even with an unchanged password.
        if (m_fields.login == CUserManager::RootLogin() && login != m_fields.login) {
            Refuse(QStringLiteral("Root user's login can't be modified. "));
            return;
        }
        // An existing login passes only when it is the user's own, unchanged login.
        if (exists && login != m_fields.login) {
            Refuse(QStringLiteral("Login already exists."));
            return;
        }
        // The root user must stay an administrator.
        if (root && !m_administrator->isChecked()) {
            Refuse(QStringLiteral("Root user's class can't be modified  "));
            return;
        }
    }
    // All checks have passed; the typed values replace the opening fields, with the class read
    // from the radio buttons.
    m_fields = {login, password, CheckedClass(), m_home->text()};
    QDialog::accept();
}

// ---- delete and modify user ----

CUserLoginDlg::CUserLoginDlg(const char* id, const QString& caption, QWidget* parent) : QDialog(parent)
{
    // Each subclass passes its own object name for the dialog.
    setObjectName(QLatin1String(id));
    setWindowTitle(caption);
    m_loginEdit = Edit(kIdLogin, kMaxLogin, this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Login:"), this));
    row->addWidget(m_loginEdit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(OkCancelRow(this));
    // The width of the design; the height of the few rows, without empty bands around them.
    resize(DialogUnitsToPixels(*this, 186, 95).width(), sizeHint().height());
}

void CUserLoginDlg::accept()
{
    if (m_loginEdit->text().isEmpty()) {
        Refuse(QStringLiteral("Please enter a login."));
        return;
    }
    // m_login is set only on an accepted OK and stays empty otherwise.
    m_login = m_loginEdit->text();
    QDialog::accept();
}

CDeleteUserDlg::CDeleteUserDlg(QWidget* parent)
    : CUserLoginDlg(kIdDialog, QStringLiteral("Veltra++ - Delete User"), parent)
{
}

CModifyUserDlg::CModifyUserDlg(QWidget* parent)
    : CUserLoginDlg(kIdDialog, QStringLiteral("Veltra++ - Modify User"), parent)
{
}

// ---- new root password ----

CNewPasswordDlg::CNewPasswordDlg(const QString& login, const QString& current, QWidget* parent)
    : QDialog(parent),
      m_current(current)
{
    setObjectName(QLatin1String(kIdDialog));
    setWindowTitle(QStringLiteral("Veltra++ - New Password"));
    m_password = PasswordEdit(kIdPassword, this);
    m_again = PasswordEdit(kIdAgain, this);
    auto* text = new QLabel(QStringLiteral("The user %1 still has the installation's default password, which "
                                           "others may know.\nChoose a new password (at most %2 characters).")
                                .arg(login)
                                .arg(kMaxPassword),
                            this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("New password:"), this), 0, 0);
    grid->addWidget(m_password, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Type it again:"), this), 1, 0);
    grid->addWidget(m_again, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(grid);
    layout->addLayout(OkCancelRow(this));
    // The dialog is fixed at its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString CNewPasswordDlg::Password() const
{
    return m_password->text();
}

void CNewPasswordDlg::accept()
{
    // The checks run in this order: empty, too long, typed differently twice, same as the current
    // password.
    if (m_password->text().isEmpty()) {
        Refuse(QStringLiteral("Please enter a value in empty fields."));
        return;
    }
    if (!PasswordFits(m_password->text())) return;
    if (m_password->text() != m_again->text()) {
        Refuse(QStringLiteral("The two passwords differ: type the same password twice."));
        return;
    }
    // An exact comparison with the password typed at login: typing that password twice is refused
    // only here, at the last step.
    if (m_password->text() == m_current) {
        Refuse(QStringLiteral("The new password must differ from the default one."));
        return;
    }
    QDialog::accept();
}

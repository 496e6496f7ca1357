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

constexpr int kMaxLogin = 20;
constexpr int kMaxPassword = 10;
constexpr int kMaxHomeDirectory = 100;

QLineEdit* Edit(const char* id, int maxLength, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(id));
    edit->setMaxLength(maxLength);
    return edit;
}

void Refuse(const QString& text)
{
    ShowMessage(text, PromptIcon::Stop);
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
    login_ = Edit(kIdLogin, kMaxLogin, this);
    password_ = Edit(kIdPassword, kMaxPassword, this);
    password_->setEchoMode(QLineEdit::Password);
    home_ = Edit(kIdHomeDirectory, kMaxHomeDirectory, this);
    home_->setReadOnly(true);

    auto* group = new QGroupBox(QStringLiteral("Class"), this);
    administrator_ = new QRadioButton(QStringLiteral("Administrator"), group);
    administrator_->setObjectName(QLatin1String(kIdAdministrator));
    user_ = new QRadioButton(QStringLiteral("User"), group);
    user_->setObjectName(QLatin1String(kIdUser));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(administrator_);
    groupLayout->addWidget(user_);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Login:"), this), 0, 0);
    grid->addWidget(login_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Password: "), this), 1, 0);
    grid->addWidget(password_, 1, 1);
    grid->addWidget(group, 2, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Home directory:"), this), 3, 0);
    grid->addWidget(home_, 3, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(OkCancelRow(this));
    resize(DialogUnitsToPixels(*this, 263, 182));

    m_fields.password.clear();
    home_->setText(m_fields.homeDirectory.left(kMaxHomeDirectory));
    administrator_->setAutoExclusive(false);
    user_->setAutoExclusive(false);
    administrator_->setChecked(m_fields.userClass == Administrator);
    user_->setChecked(m_fields.userClass == User);
    administrator_->setAutoExclusive(true);
    user_->setAutoExclusive(true);
    login_->setText(m_fields.login.left(kMaxLogin));
}

int CUpdateUsersDlg::CheckedClass() const
{
    if (administrator_->isChecked()) return Administrator;
    if (user_->isChecked()) return User;
    return NoClass;
}

void CUpdateUsersDlg::accept()
{
    const QString login = login_->text();
    const QString password = password_->text();
    if (password.isEmpty() || login.isEmpty() || home_->text().isEmpty()) {
        Refuse(QStringLiteral("Please enter a value in empty fields."));
        return;
    }
    if (!CUserManager::IsUsableLogin(login)) {
        Refuse(QStringLiteral("The login '%1' can't name a folder.").arg(login));
        return;
    }
    QString stored;
    QString type;
    QString home;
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
        if (root && !PasswordHash::Matches(password, m_storedPassword) && Session().GetLogin() != m_fields.login) {
            Refuse(QStringLiteral("Root user's password can't be modified. "));
            return;
        }
        if (m_fields.login == CUserManager::RootLogin() && login != m_fields.login) {
            Refuse(QStringLiteral("Root user's login can't be modified. "));
            return;
        }
        if (exists && login != m_fields.login) {
            Refuse(QStringLiteral("Login already exists."));
            return;
        }
        if (root && !administrator_->isChecked()) {
            Refuse(QStringLiteral("Root user's class can't be modified  "));
            return;
        }
    }
    m_fields = {login, password, CheckedClass(), home_->text()};
    QDialog::accept();
}

// ---- delete and modify user ----

CUserLoginDlg::CUserLoginDlg(const char* id, const QString& caption, QWidget* parent) : QDialog(parent)
{
    setObjectName(QLatin1String(id));
    setWindowTitle(caption);
    login_ = Edit(kIdLogin, kMaxLogin, this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Login:"), this));
    row->addWidget(login_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(OkCancelRow(this));
    // The width of the design; the height of the few rows, without empty bands around them.
    resize(DialogUnitsToPixels(*this, 186, 95).width(), sizeHint().height());
}

void CUserLoginDlg::accept()
{
    if (login_->text().isEmpty()) {
        Refuse(QStringLiteral("Please enter a login."));
        return;
    }
    m_login = login_->text();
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
    password_ = Edit(kIdPassword, kMaxPassword, this);
    password_->setEchoMode(QLineEdit::Password);
    again_ = Edit(kIdAgain, kMaxPassword, this);
    again_->setEchoMode(QLineEdit::Password);
    auto* text = new QLabel(QStringLiteral("The user %1 still has the installation's default password, which "
                                           "others may know.\nChoose a new password (at most %2 characters).")
                                .arg(login)
                                .arg(kMaxPassword),
                            this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("New password:"), this), 0, 0);
    grid->addWidget(password_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Type it again:"), this), 1, 0);
    grid->addWidget(again_, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(grid);
    layout->addLayout(OkCancelRow(this));
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString CNewPasswordDlg::Password() const
{
    return password_->text();
}

void CNewPasswordDlg::accept()
{
    if (password_->text().isEmpty()) {
        Refuse(QStringLiteral("Please enter a value in empty fields."));
        return;
    }
    if (password_->text() != again_->text()) {
        Refuse(QStringLiteral("The two passwords differ: type the same password twice."));
        return;
    }
    if (password_->text() == m_current) {
        Refuse(QStringLiteral("The new password must differ from the default one."));
        return;
    }
    QDialog::accept();
}

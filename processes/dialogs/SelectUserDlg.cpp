/*
 * Builds the user page and reads its choice. The constructor loads the listed logins through
 * UserSelection, shows them in that order, and selects the given user's row when it is found.
 * OnNext maps the selected row back through UserSelection::Next, which can refuse with a shown
 * failure; only after success does it store the user, set the direction to 1 and accept.
 */
#include "processes/dialogs/SelectUserDlg.h"

#include "platform/Errors.h"
#include "platform/PromptService.h"
#include "processes/UserSelection.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CSelectUserDlg::CSelectUserDlg(const QString& currentLogin, const QString& user, QWidget* parent)
    : QDialog(parent),
      m_user(user)
{
    setObjectName(QLatin1String(kIdDialog));
    setWindowTitle(QStringLiteral("Veltra++ Select User"));
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("128"));
    icon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    auto* group = new QGroupBox(QStringLiteral("Select User"), this);
    m_list = new QListWidget(group);
    m_list->setObjectName(QLatin1String(kIdList));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_list);

    m_next = new QPushButton(QStringLiteral("Next >"), this);
    m_next->setObjectName(QLatin1String(kIdNext));
    m_next->setDefault(true);
    m_next->setAutoDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("2"));
    connect(m_next, &QPushButton::clicked, this, &CSelectUserDlg::OnNext);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // A double click on a login chooses it, as Next would.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &CSelectUserDlg::OnNext);

    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addWidget(group, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_next);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    // If the logins cannot be read, the error is shown and the page still opens with an empty
    // list.
    try {
        m_logins = UserSelection::ListedLogins(currentLogin);
    } catch (const VeltraError& error) {
        ShowMessage(error.text(), PromptIcon::Stop);
    }
    m_list->addItems(m_logins);
    // RowOf gives -1 when the user is not among the logins, and then no row is current or
    // selected.
    const int row = UserSelection::RowOf(m_logins, m_user);
    if (row >= 0) {
        m_list->setCurrentRow(row);
        m_list->item(row)->setSelected(true);
    } else {
        m_list->setCurrentRow(-1);
        m_list->clearSelection();
    }
}

void CSelectUserDlg::OnNext()
{
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    // With no selection the row is -1, which UserSelection::Next then judges.
    const int row = selected.isEmpty() ? -1 : m_list->row(selected.first());
    QString user;
    // On failure the page stays open, and m_user and the direction keep their earlier values.
    if (!ShowIfFailed(UserSelection::Next(m_logins, row, user))) return;
    m_user = user;
    m_direction = 1;
    accept();
}

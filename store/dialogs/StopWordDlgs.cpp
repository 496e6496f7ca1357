/*
 * Provides a one-word entry dialog and a per-login stop-word editor. The editor reads the login's
 * words through CStopWordSet when it is built and keeps them in m_words. It shows them in a list
 * sorted without regard to case, and updates m_words on every add and remove, so the caller reads
 * Words() after OK. When reading fails, m_loaded stays false and showEvent queues a reject. Add
 * gets its word from the virtual AskWord, which a subclass can override.
 */
#include "store/dialogs/StopWordDlgs.h"

#include "platform/Database.h"
#include "platform/PromptService.h"
#include "platform/dialogs/DialogUnits.h"
#include "platform/dialogs/OkCancel.h"
#include "store/StopWordSet.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Caps both the typed stop word and the login the list dialog keeps: each is cut to 20 characters.
constexpr int kMaxWordLength = 20;

// The list box sorts as the Windows list box does, without regard to case.
class SortedItem : public QListWidgetItem {
public:
    using QListWidgetItem::QListWidgetItem;
    bool operator<(const QListWidgetItem& other) const override
    {
        // With sorting enabled, the list orders items by this comparison, so "apple", "Banana" and
        // "cherry" stay in that order instead of capitals first.
        return text().compare(other.text(), Qt::CaseInsensitive) < 0;
    }
};

// The object name lets the button be found by name; the parent owns it.
QPushButton* Button(const QString& text, const char* id, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(id));
    return button;
}

}  // namespace

// ---- CStopWordDlg ----

CStopWordDlg::CStopWordDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QLatin1String(kIdDialog));
    setWindowTitle(QStringLiteral("StopWord"));
    m_word = new QLineEdit(this);
    m_word->setObjectName(QLatin1String(kIdWord));
    // Typed or pasted text is cut at 20 characters, so Word() never returns more.
    m_word->setMaxLength(kMaxWordLength);
    const OkCancelButtons okCancel = AddOkCancel(this);

    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("StopWord :"), this));
    row->addWidget(m_word);
    layout->addLayout(row);
    layout->addLayout(OkCancelRow(okCancel));
    // The width of the design; the height of the few rows, without empty bands around them.
    resize(DialogUnitsToPixels(*this, 224, 98).width(), sizeHint().height());
}

QString CStopWordDlg::Word() const
{
    return m_word->text();
}

void CStopWordDlg::SetWord(const QString& word)
{
    m_word->setText(word);
}

void CStopWordDlg::accept()
{
    // Only an empty field is refused; a word of spaces passes as typed.
    if (m_word->text().isEmpty()) {
        ShowMessage(QStringLiteral("Please enter a StopWord"), PromptIcon::Stop);
        return;
    }
    QDialog::accept();
}

// ---- CUserStopWordsDlg ----

CUserStopWordsDlg::CUserStopWordsDlg(const QString& login, QWidget* parent)
    : QDialog(parent),
      m_login(login.left(kMaxWordLength))
{
    setObjectName(QLatin1String(kIdDialog));
    setWindowTitle(QStringLiteral("Veltra++ User's StopWords"));
    m_loginEdit = new QLineEdit(this);
    m_loginEdit->setObjectName(QLatin1String(kIdLogin));
    m_loginEdit->setReadOnly(true);
    m_loginEdit->setMaxLength(kMaxWordLength);
    m_list = new QListWidget(this);
    m_list->setObjectName(QLatin1String(kIdWords));
    // Items are placed in case-insensitive order, while m_words keeps load and add order, so the
    // two orders can differ.
    m_list->setSortingEnabled(true);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPushButton* add = Button(QStringLiteral("AddStopWord"), kIdAdd, this);
    m_remove = Button(QStringLiteral("RemoveStopWord"), kIdRemove, this);
    // Stays disabled until the words load, and is then enabled only if there is at least one word.
    m_remove->setEnabled(false);
    QPushButton* ok = Button(QStringLiteral("OK"), kOkButtonId, this);
    QPushButton* cancel = Button(QStringLiteral("Cancel"), kCancelButtonId, this);
    // Enter triggers Add rather than OK.
    add->setDefault(true);
    connect(add, &QPushButton::clicked, this, &CUserStopWordsDlg::OnAddStopWord);
    connect(m_remove, &QPushButton::clicked, this, &CUserStopWordsDlg::OnRemoveStopWord);
    // The base accept runs unchecked, so OK always closes and leaves m_words for the caller.
    connect(ok, &QPushButton::clicked, this, &CUserStopWordsDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CUserStopWordsDlg::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Login :"), this), 0, 0);
    grid->addWidget(m_loginEdit, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("StopWord :"), this), 1, 0, Qt::AlignTop);
    // The list spans rows 1 to 4 of column 1, and the four buttons stack beside it in column 2.
    grid->addWidget(m_list, 1, 1, 4, 1);
    grid->addWidget(add, 1, 2);
    grid->addWidget(m_remove, 2, 2);
    grid->addWidget(ok, 3, 2, Qt::AlignBottom);
    grid->addWidget(cancel, 4, 2, Qt::AlignBottom);
    resize(DialogUnitsToPixels(*this, 282, 151));

    m_loginEdit->setText(m_login);
    try {
        // On DbError, m_loaded stays false and the constructor returns before the list is filled,
        // so Remove stays disabled.
        CStopWordSet().ListWords(m_login, m_words);
        m_loaded = true;
    } catch (const DbError& error) {
        ShowMessage(error.text(), PromptIcon::Stop);
        return;
    }
    // The list takes ownership of each item.
    for (const QString& word : m_words) m_list->addItem(new SortedItem(word));
    m_remove->setEnabled(!m_words.isEmpty());
}

void CUserStopWordsDlg::showEvent(QShowEvent* event)
{
    // Words that could not be read are not offered for editing: an OK would store the
    // empty list over them.
    if (!m_loaded) QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
    // The base event still runs, so the dialog appears; the queued reject is then handled by
    // exec()'s event loop, and exec() returns Rejected.
    QDialog::showEvent(event);
}

std::optional<QString> CUserStopWordsDlg::AskWord()
{
    // A modal child on the stack: its word is read before it is destroyed on return.
    CStopWordDlg dialog(this);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Word();
}

void CUserStopWordsDlg::OnAddStopWord()
{
    const std::optional<QString> word = AskWord();
    // Even a cancelled Add leaves Remove enabled; Remove then asks for a selection.
    m_remove->setEnabled(true);
    if (!word) return;
    bool listed = false;
    // The scan stops at the first case-insensitive match, so "Stop" counts as a duplicate of
    // "stop".
    for (int i = 0; i < m_list->count() && !listed; ++i)
        listed = m_list->item(i)->text().compare(*word, Qt::CaseInsensitive) == 0;
    if (listed) {
        ShowMessage(QStringLiteral("StopWord already exists"), PromptIcon::Stop);
    } else {
        m_list->addItem(new SortedItem(*word));
        // m_words gets the word with its case as typed.
        m_words.append(*word);
    }
}

void CUserStopWordsDlg::OnRemoveStopWord()
{
    QListWidgetItem* selected = m_list->currentItem();
    // A current item need not be selected, so both are required before anything is removed.
    if (!selected || !selected->isSelected()) {
        ShowMessage(QStringLiteral("Select a stopword to delete"), PromptIcon::Stop);
        return;
    }
    const QString text = selected->text();
    // Deleting the item also takes it out of the list widget.
    delete selected;
    // Removes the first entry equal in exact case to the item's text.
    m_words.removeOne(text);
    // Remove is disabled only once the list is empty; otherwise the selection check above handles
    // a click.
    if (m_list->count() == 0) m_remove->setEnabled(false);
}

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

constexpr int kMaxWordLength = 20;

// The list box sorts as the Windows list box does, without regard to case.
class SortedItem : public QListWidgetItem {
public:
    using QListWidgetItem::QListWidgetItem;
    bool operator<(const QListWidgetItem& other) const override
    {
        return text().compare(other.text(), Qt::CaseInsensitive) < 0;
    }
};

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
    word_ = new QLineEdit(this);
    word_->setObjectName(QLatin1String(kIdWord));
    word_->setMaxLength(kMaxWordLength);
    const OkCancelButtons okCancel = AddOkCancel(this);

    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("StopWord :"), this));
    row->addWidget(word_);
    layout->addLayout(row);
    layout->addLayout(OkCancelRow(okCancel));
    // The width of the design; the height of the few rows, without empty bands around them.
    resize(DialogUnitsToPixels(*this, 224, 98).width(), sizeHint().height());
}

QString CStopWordDlg::Word() const
{
    return word_->text();
}

void CStopWordDlg::SetWord(const QString& word)
{
    word_->setText(word);
}

void CStopWordDlg::accept()
{
    if (word_->text().isEmpty()) {
        ShowMessage(QStringLiteral("Please enter a StopWord"), PromptIcon::Stop);
        return;
    }
    QDialog::accept();
}

// ---- CUserStopWordsDlg ----

CUserStopWordsDlg::CUserStopWordsDlg(const QString& login, QWidget* parent)
    : QDialog(parent),
      login_(login.left(kMaxWordLength))
{
    setObjectName(QLatin1String(kIdDialog));
    setWindowTitle(QStringLiteral("Veltra++ User's StopWords"));
    loginEdit_ = new QLineEdit(this);
    loginEdit_->setObjectName(QLatin1String(kIdLogin));
    loginEdit_->setReadOnly(true);
    loginEdit_->setMaxLength(kMaxWordLength);
    list_ = new QListWidget(this);
    list_->setObjectName(QLatin1String(kIdWords));
    list_->setSortingEnabled(true);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPushButton* add = Button(QStringLiteral("AddStopWord"), kIdAdd, this);
    remove_ = Button(QStringLiteral("RemoveStopWord"), kIdRemove, this);
    remove_->setEnabled(false);
    QPushButton* ok = Button(QStringLiteral("OK"), kOkButtonId, this);
    QPushButton* cancel = Button(QStringLiteral("Cancel"), kCancelButtonId, this);
    add->setDefault(true);
    connect(add, &QPushButton::clicked, this, &CUserStopWordsDlg::OnAddStopWord);
    connect(remove_, &QPushButton::clicked, this, &CUserStopWordsDlg::OnRemoveStopWord);
    connect(ok, &QPushButton::clicked, this, &CUserStopWordsDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CUserStopWordsDlg::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Login :"), this), 0, 0);
    grid->addWidget(loginEdit_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("StopWord :"), this), 1, 0, Qt::AlignTop);
    grid->addWidget(list_, 1, 1, 4, 1);
    grid->addWidget(add, 1, 2);
    grid->addWidget(remove_, 2, 2);
    grid->addWidget(ok, 3, 2, Qt::AlignBottom);
    grid->addWidget(cancel, 4, 2, Qt::AlignBottom);
    resize(DialogUnitsToPixels(*this, 282, 151));

    loginEdit_->setText(login_);
    try {
        CStopWordSet().ListWords(login_, words_);
        loaded_ = true;
    } catch (const DbError& error) {
        ShowMessage(error.text(), PromptIcon::Stop);
        return;
    }
    for (const QString& word : words_) list_->addItem(new SortedItem(word));
    remove_->setEnabled(!words_.isEmpty());
}

void CUserStopWordsDlg::showEvent(QShowEvent* event)
{
    // Words that could not be read are not offered for editing: an OK would store the
    // empty list over them.
    if (!loaded_) QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
    QDialog::showEvent(event);
}

std::optional<QString> CUserStopWordsDlg::AskWord()
{
    CStopWordDlg dialog(this);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Word();
}

void CUserStopWordsDlg::OnAddStopWord()
{
    const std::optional<QString> word = AskWord();
    // Even a cancelled Add leaves Remove enabled; Remove then asks for a selection.
    remove_->setEnabled(true);
    if (!word) return;
    bool listed = false;
    for (int i = 0; i < list_->count() && !listed; ++i)
        listed = list_->item(i)->text().compare(*word, Qt::CaseInsensitive) == 0;
    if (listed) {
        ShowMessage(QStringLiteral("StopWord already exists"), PromptIcon::Stop);
    } else {
        list_->addItem(new SortedItem(*word));
        words_.append(*word);
    }
}

void CUserStopWordsDlg::OnRemoveStopWord()
{
    QListWidgetItem* selected = list_->currentItem();
    if (!selected || !selected->isSelected()) {
        ShowMessage(QStringLiteral("Select a stopword to delete"), PromptIcon::Stop);
        return;
    }
    const QString text = selected->text();
    delete selected;
    words_.removeOne(text);
    if (list_->count() == 0) remove_->setEnabled(false);
}

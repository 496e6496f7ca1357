#include "store/dialogs/DocumentSelectDlgs.h"

#include "platform/Errors.h"
#include "platform/PromptService.h"
#include "store/DocumentRecords.h"
#include "store/UtenteSet.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kSelectDocument = QStringLiteral("Select the document to open");

QDialogButtonBox* OkCancel(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("IDOK"));
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("IDCANCEL"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

// A database error in a handler ends the handler and is shown, as errors leaving a command are.
template <typename Handler> void Reported(Handler handler)
{
    try {
        handler();
    } catch (const VeltraError& error) {
        ShowMessage(error.text(), PromptIcon::Stop);
    }
}

}  // namespace

// ---- CSelectUserDocumentDlg ----

CSelectUserDocumentDlg::CSelectUserDocumentDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QLatin1String(kIdDialog));
    setWindowTitle(QStringLiteral("Select User's Document"));
    list_ = new QTreeWidget(this);
    list_->setObjectName(QLatin1String(kIdDocuments));
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setColumnCount(2);
    list_->setHeaderLabels({QStringLiteral("Document"), QStringLiteral("User")});
    list_->setColumnWidth(0, 200);
    list_->setColumnWidth(1, 150);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addWidget(OkCancel(this));
}

void CSelectUserDocumentDlg::showEvent(QShowEvent* event)
{
    if (!initialised_) {
        initialised_ = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CSelectUserDocumentDlg::OnInitDialog()
{
    list_->clear();
    Reported([this] {
        QStringList logins;
        CUtenteSet().ListUsers(logins, m_currentLogin);
        for (const QString& login : logins) {
            QStringList documents;
            CDocumentoSet().ListDocuments(login, documents);
            for (const QString& document : documents) list_->addTopLevelItem(new QTreeWidgetItem({document, login}));
        }
    });
}

void CSelectUserDocumentDlg::accept()
{
    const QTreeWidgetItem* item = list_->currentItem();
    if (!item || !item->isSelected()) {
        ShowMessage(kSelectDocument, PromptIcon::None);
        return;
    }
    m_documentName = item->text(0);
    m_userLogin = item->text(1);
    QDialog::accept();
}

// ---- COpenDocumentDlg ----

COpenDocumentDlg::COpenDocumentDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QLatin1String(kIdDialog));
    setWindowTitle(QStringLiteral("Open Document"));
    auto* group = new QGroupBox(QStringLiteral(" User's Document "), this);
    list_ = new QListWidget(group);
    list_->setObjectName(QLatin1String(kIdDocuments));
    list_->setSortingEnabled(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(list_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(OkCancel(this));
}

void COpenDocumentDlg::showEvent(QShowEvent* event)
{
    if (!initialised_) {
        initialised_ = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void COpenDocumentDlg::OnInitDialog()
{
    list_->clear();
    Reported([this] {
        QStringList documents;
        CDocumentoSet().ListDocuments(m_userLogin, documents);
        list_->addItems(documents);
    });
}

void COpenDocumentDlg::accept()
{
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    if (selected.isEmpty()) {
        ShowMessage(kSelectDocument, PromptIcon::None);
        return;
    }
    Reported([this, &selected] {
        QStringList images;
        CPaginaSet().ListPageImages(m_userLogin, selected.first()->text(), images);
        m_documentName = selected.first()->text();
        m_pageImages = images;
        QDialog::accept();
    });
}

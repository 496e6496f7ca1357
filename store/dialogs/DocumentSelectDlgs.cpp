/*
 * Implements two chooser dialogs, both filled in their constructors through Reported. A database
 * error there shows a message and leaves the rows loaded so far. Each accept override checks for a
 * selection, keeps the dialog open with a prompt when there is none, and fills the getters only
 * before closing.
 */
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

// Both buttons go to the dialog's accept and reject. accept is overridden below, so OK first
// checks the selection.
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

CSelectUserDocumentDlg::CSelectUserDocumentDlg(const QString& currentLogin, QWidget* parent) : QDialog(parent)
{
    setObjectName(QLatin1String(kIdDialog));
    setWindowTitle(QStringLiteral("Select User's Document"));
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QLatin1String(kIdDocuments));
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({QStringLiteral("Document"), QStringLiteral("User")});
    m_list->setColumnWidth(0, 200);
    m_list->setColumnWidth(1, 150);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(OkCancel(this));

    Reported([this, &currentLogin] {
        QStringList logins;
        // Which logins are listed is decided by CUtenteSet from currentLogin. Each login's
        // documents become rows of the form (document, login).
        CUtenteSet().ListUsers(logins, currentLogin);
        for (const QString& login : logins) {
            QStringList documents;
            CDocumentoSet().ListDocuments(login, documents);
            for (const QString& document : documents) m_list->addTopLevelItem(new QTreeWidgetItem({document, login}));
        }
    });
}

void CSelectUserDocumentDlg::accept()
{
    const QTreeWidgetItem* item = m_list->currentItem();
    // A current item can exist without being selected, so both conditions are required.
    if (!item || !item->isSelected()) {
        ShowMessage(kSelectDocument, PromptIcon::None);
        return;
    }
    m_documentName = item->text(0);
    // The owner comes from column 1, so documents with the same name but different users are told
    // apart.
    m_userLogin = item->text(1);
    QDialog::accept();
}

// ---- COpenDocumentDlg ----

COpenDocumentDlg::COpenDocumentDlg(const QString& login, QWidget* parent,
                                   const std::optional<ClassLabelName>& documentClass)
    : QDialog(parent),
      m_userLogin(login)
{
    setObjectName(QLatin1String(kIdDialog));
    setWindowTitle(QStringLiteral("Open Document"));
    auto* group = new QGroupBox(QStringLiteral(" User's Document "), this);
    m_list = new QListWidget(group);
    m_list->setObjectName(QLatin1String(kIdDocuments));
    m_list->setSortingEnabled(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_list);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(OkCancel(this));

    Reported([this, &documentClass] {
        QStringList documents;
        CDocumentoSet().ListDocuments(m_userLogin, documents);
        if (documentClass) {
            CDocumentoSet records;
            CClassificazioneSet classes;
            // The two record sets are made once and used for every document. A document stays only
            // when it is classified and its class equals documentClass.
            documents.removeIf([&](const QString& document) {
                return !records.IsClassified(m_userLogin, document) ||
                       classes.GetDocumentClass(m_userLogin, document) != documentClass;
            });
        }
        m_list->addItems(documents);
    });
}

void COpenDocumentDlg::accept()
{
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty()) {
        ShowMessage(kSelectDocument, PromptIcon::None);
        return;
    }
    Reported([this, &selected] {
        QStringList images;
        // The pages are loaded before anything is stored. If the load throws, the name and images
        // keep their earlier values and the dialog stays open.
        CPaginaSet().ListPageImages(m_userLogin, selected.first()->text(), images);
        m_documentName = selected.first()->text();
        m_pageImages = images;
        QDialog::accept();
    });
}

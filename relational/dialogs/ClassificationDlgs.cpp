/*
 * Builds three dialogs over the user's class hierarchy. Shared helpers make the single-selection
 * tree, the read-only class field and the group frames. ReadClasses gathers names and superclasses
 * through a caller-given reader into the lists FillClassTree takes. In the classification result
 * dialog, CClassChoice holds the recognised classes and the chosen and shown class; each tree or
 * list event changes it, and ShowChoice redraws the list and field from it. The
 * understanding-rules dialog reads its class from the tree's current item only when OK is pressed.
 */
#include "relational/dialogs/ClassificationDlgs.h"

#include "platform/ClassLabelName.h"
#include "platform/Errors.h"
#include "platform/PromptService.h"
#include "platform/dialogs/OkCancel.h"
#include "relational/dialogs/ClassTreeWidget.h"
#include "store/ClassLabelHierarchy.h"
#include "store/UserManager.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kResultCaption = QStringLiteral("Veltra++ - Classification result");

QTreeWidget* MakeTree(QWidget* parent, const char* id)
{
    auto* tree = new QTreeWidget(parent);
    tree->setObjectName(QLatin1String(id));
    tree->setHeaderHidden(true);
    tree->setRootIsDecorated(true);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    // A double click chooses an item; it must not also open or close it.
    tree->setExpandsOnDoubleClick(false);
    return tree;
}

QLineEdit* MakeClassEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("1024"));
    edit->setReadOnly(true);
    return edit;
}

// Adding content to the group's layout reparents it to the group, so content may be created
// without a parent, as the trees and list are.
QGroupBox* Framed(const QString& title, QWidget* parent, QWidget* content)
{
    auto* group = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(content);
    return group;
}

// The user's classes as names and superclasses, in the order the reader gives them; a
// database error is shown and leaves the lists empty.
template <typename Reader> void ReadClasses(Reader reader, QStringList& names, QStringList& parents)
{
    // If the reader throws, nothing has been appended, and FillClassTree then shows ROOT alone.
    try {
        CClassLabelHierarchy hierarchy;
        reader(hierarchy);
        for (int i = 0; i < hierarchy.GetClassCount(); ++i) {
            names.append(hierarchy.ClassName(i).Stored());
            parents.append(hierarchy.SuperClassName(i).Stored());
        }
    } catch (const VeltraError& error) {
        ShowMessage(error.text(), PromptIcon::Stop);
    }
}

}  // namespace

// ---- Classification result ------------------------------------------------------------

CClassificationResultDlg::CClassificationResultDlg(const QString& login, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("146"));
    setWindowTitle(kResultCaption);
    m_edit = MakeClassEdit(this);
    // No parent here; Framed reparents it into its group box.
    m_tree = MakeTree(nullptr, "1002");
    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("1003"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // With this as the context object, each connection ends when the dialog is destroyed, so the
    // lambdas never outlive the this they capture.
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { OnTreeDoubleClick(item); });
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, [this] { OnTreeSelection(); });
    connect(m_list, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { OnListDoubleClick(m_list->row(item)); });

    auto* classRow = new QHBoxLayout;
    classRow->addWidget(new QLabel(QStringLiteral("Document class:"), this));
    classRow->addWidget(m_edit, 1);
    auto* lists = new QHBoxLayout;
    lists->addWidget(Framed(QStringLiteral("Available classes:"), this, m_tree));
    lists->addWidget(Framed(QStringLiteral("Recognized classes:"), this, m_list));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(classRow);
    layout->addLayout(lists, 1);
    layout->addLayout(OkCancelRow(this));

    QStringList names, parents;
    ReadClasses([&login](CClassLabelHierarchy& h) { CUserManager::GetClasses(login, h); }, names, parents);
    FillClassTree(m_tree, names, parents);
    // Starts the field from the chosen class before any tree selection changes what is shown.
    m_choice.SetShown(m_choice.Chosen());
    ShowChoice();
}

void CClassificationResultDlg::AddClass(const ClassLabelName& className)
{
    m_choice.AddClass(className);
    ShowChoice();
}

void CClassificationResultDlg::SetDocumentClass(const std::optional<ClassLabelName>& className)
{
    m_choice.SetChosen(className);
    // Chosen and shown are set together, so the field displays the preset class.
    m_choice.SetShown(className);
    ShowChoice();
}

void CClassificationResultDlg::ShowChoice()
{
    // Rebuilt in full each time, so list rows match the indices of m_choice.Classes(), which
    // OnListDoubleClick passes to Drop.
    m_list->clear();
    m_list->addItems(ClassLabelName::StoredOf(m_choice.Classes()));
    m_edit->setText(ClassLabelName::StoredIfAny(m_choice.Shown()));
}

void CClassificationResultDlg::OnTreeDoubleClick(QTreeWidgetItem* item)
{
    // ROOT is recognised only as a top-level item with the root's stored name; a class of that
    // name placed deeper is still taken. A null item is ignored.
    if (!item || (!item->parent() && item->text(0) == ClassLabelName::Root().Stored())) return;
    m_choice.Pick(ClassLabelName::FromStore(item->text(0)));
    ShowChoice();
}

void CClassificationResultDlg::OnTreeSelection()
{
    const QList<QTreeWidgetItem*> selected = m_tree->selectedItems();
    // Empty when the selection is cleared. Under SingleSelection it never holds more than one
    // item.
    if (selected.size() != 1) return;
    const QTreeWidgetItem* item = selected.first();
    if (!item->parent() && item->text(0) == ClassLabelName::Root().Stored()) return;
    m_choice.Select(ClassLabelName::FromStore(item->text(0)));
    // A selection changes only the shown class, so only the field is refreshed, not the list.
    m_edit->setText(ClassLabelName::StoredIfAny(m_choice.Shown()));
}

void CClassificationResultDlg::OnListDoubleClick(int row)
{
    m_choice.Drop(row);
    ShowChoice();
}

void CClassificationResultDlg::accept()
{
    // A false answer from ShowIfFailed on the Accept status keeps the dialog open.
    if (!ShowIfFailed(m_choice.Accept())) return;
    QDialog::accept();
}

// ---- Document class -------------------------------------------------------------------

CDocumentClassDlg::CDocumentClassDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("147"));
    setWindowTitle(kResultCaption);
    m_edit = MakeClassEdit(this);
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(icon);
    layout->addWidget(new QLabel(QStringLiteral("Document class:"), this));
    layout->addWidget(m_edit, 1);
}

void CDocumentClassDlg::SetDocumentClass(const QString& className)
{
    // Kept apart from the field, so GetDocumentClass returns exactly what was set.
    m_documentClass = className;
    m_edit->setText(className);
}

// ---- Classes for understanding rules ----------------------------------------------------

CUnderstandingClassesDlg::CUnderstandingClassesDlg(const QString& login, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("228"));
    setWindowTitle(QStringLiteral("Classes for understanding rules"));
    m_tree = MakeTree(nullptr, "1204");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Framed(QStringLiteral(" Document Class "), this, m_tree), 1);
    layout->addLayout(OkCancelRow(this));

    QStringList names, parents;
    // This dialog loads the hierarchy itself with LoadHierarchy, where the result dialog asks
    // CUserManager::GetClasses.
    ReadClasses([&login](CClassLabelHierarchy& h) { h.LoadHierarchy(login); }, names, parents);
    FillClassTree(m_tree, names, parents);
}

void CUnderstandingClassesDlg::accept()
{
    const QTreeWidgetItem* item = m_tree->currentItem();
    // A current item can remain after its selection is cleared. So a missing item, an unselected
    // item or the top-level ROOT item each show kNoClass, and the dialog stays open.
    if (!item || !item->isSelected() || (!item->parent() && item->text(0) == ClassLabelName::Root().Stored())) {
        ShowMessage(kNoClass, PromptIcon::Stop);
        return;
    }
    m_class = ClassLabelName::FromStore(item->text(0));
    QDialog::accept();
}

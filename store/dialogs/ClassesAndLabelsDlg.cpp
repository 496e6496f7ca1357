#include "store/dialogs/ClassesAndLabelsDlg.h"

#include "platform/ClassLabelName.h"
#include "platform/Database.h"
#include "platform/PromptService.h"
#include "platform/dialogs/DialogUnits.h"
#include "platform/dialogs/OkCancel.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kMaxLogin = 20;
const QString& kRoot = CClassLabelHierarchy::kRoot;

void Refuse(const QString& text)
{
    ShowMessage(text, PromptIcon::Stop);
}

QPushButton* Button(const QString& text, const char* id, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(id));
    return button;
}

QTreeWidget* Tree(const char* id, QWidget* parent)
{
    auto* tree = new QTreeWidget(parent);
    tree->setObjectName(QLatin1String(id));
    tree->setHeaderHidden(true);
    tree->setRootIsDecorated(true);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    return tree;
}

// A "ROOT" item, then every entry below the item of its parent, fully expanded. An entry
// whose parent has no item yet (no chain to "ROOT") hangs from "ROOT" so it can be seen.
void FillTree(QTreeWidget* tree, const QStringList& parents, const QStringList& names)
{
    tree->clear();
    auto* root = new QTreeWidgetItem(tree, QStringList{kRoot});
    QHash<QString, QTreeWidgetItem*> items;
    for (qsizetype j = 0; j < names.size(); ++j) {
        QTreeWidgetItem* parent = parents[j] == kRoot ? root : items.value(parents[j], root);
        auto* item = new QTreeWidgetItem(parent, QStringList{names[j]});
        if (!items.contains(names[j])) items.insert(names[j], item);
    }
    tree->expandAll();
}

// The name refused as a class or label: reserved words and what cannot be a path part or
// a learner atom.
bool IsUsableName(const QString& name)
{
    return ClassLabelName::IsValid(name);
}

}  // namespace

// ---- new class and new label ----

CInsertNameDlg::CInsertNameDlg(const char* id, const QString& caption, const QString& prompt, const char* editId,
                               QString emptyMessage, QWidget* parent)
    : QDialog(parent),
      emptyMessage_(std::move(emptyMessage))
{
    setObjectName(QLatin1String(id));
    setWindowTitle(caption);
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QLatin1String(editId));
    const OkCancelButtons okCancel = AddOkCancel(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(prompt, this));
    row->addWidget(edit_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(OkCancelRow(okCancel));
}

void CInsertNameDlg::SetText(const QString& text)
{
    edit_->setText(text);
}

void CInsertNameDlg::accept()
{
    if (edit_->text().isEmpty()) {
        Refuse(emptyMessage_);
        return;
    }
    name_ = edit_->text();
    QDialog::accept();
}

CInsertClassDlg::CInsertClassDlg(QWidget* parent)
    : CInsertNameDlg(kIdDialog, QStringLiteral("Veltra++ Insert New Class"), QStringLiteral("Class : "), kIdName,
                     QStringLiteral("New Class has not been added"), parent)
{
}

CInsertLabelDlg::CInsertLabelDlg(QWidget* parent)
    : CInsertNameDlg(kIdDialog, QStringLiteral("Veltra++ Insert New Label"), QStringLiteral("Label : "), kIdName,
                     QStringLiteral("Write the new label"), parent)
{
}

// ---- CClassesAndLabelsDlg ----

CClassesAndLabelsDlg::CClassesAndLabelsDlg(const QString& login, QWidget* parent) : QDialog(parent), login_(login)
{
    setObjectName(QLatin1String(kIdDialog));
    setWindowTitle(QStringLiteral("Veltra++ User's Classes And Label"));
    auto* loginLabel = new QLabel(QStringLiteral("Login : "), this);
    loginLabel->setObjectName(QLatin1String(kIdLoginLabel));
    loginEdit_ = new QLineEdit(this);
    loginEdit_->setObjectName(QLatin1String(kIdLogin));
    loginEdit_->setReadOnly(true);
    loginEdit_->setMaxLength(kMaxLogin);
    classTree_ = Tree(kIdClasses, this);
    labelTree_ = Tree(kIdLabels, this);
    auto* addClass = Button(QStringLiteral("AddClass"), kIdAddClass, this);
    auto* removeClass = Button(QStringLiteral("RemoveClass"), kIdRemoveClass, this);
    addLabel_ = Button(QStringLiteral("AddLabel"), kIdAddLabel, this);
    removeLabel_ = Button(QStringLiteral("RemoveLabel"), kIdRemoveLabel, this);
    const OkCancelButtons okCancel = AddOkCancel(this);

    connect(addClass, &QPushButton::clicked, this, &CClassesAndLabelsDlg::OnAddClass);
    connect(removeClass, &QPushButton::clicked, this, &CClassesAndLabelsDlg::OnRemoveClass);
    connect(addLabel_, &QPushButton::clicked, this, &CClassesAndLabelsDlg::OnAddLabel);
    connect(removeLabel_, &QPushButton::clicked, this, &CClassesAndLabelsDlg::OnRemoveLabel);
    connect(classTree_, &QTreeWidget::itemSelectionChanged, this, &CClassesAndLabelsDlg::OnClassSelectionChanged);

    auto* classes = new QGroupBox(QStringLiteral(" Classes "), this);
    auto* classLayout = new QVBoxLayout(classes);
    classLayout->addWidget(classTree_);
    auto* classButtons = new QHBoxLayout;
    classButtons->addWidget(addClass);
    classButtons->addWidget(removeClass);
    classLayout->addLayout(classButtons);

    auto* labels = new QGroupBox(QStringLiteral(" Labels "), this);
    auto* labelLayout = new QVBoxLayout(labels);
    labelLayout->addWidget(labelTree_);
    auto* labelButtons = new QHBoxLayout;
    labelButtons->addWidget(addLabel_);
    labelButtons->addWidget(removeLabel_);
    labelLayout->addLayout(labelButtons);

    auto* loginRow = new QHBoxLayout;
    loginRow->addWidget(loginLabel);
    loginRow->addWidget(loginEdit_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(loginRow);
    layout->addWidget(classes);
    layout->addWidget(labels);
    layout->addLayout(OkCancelRow(okCancel));
    resize(DialogUnitsToPixels(*this, 250, 271));

    loginEdit_->setText(login_.left(kMaxLogin));
    SetLabelButtons(false);
    try {
        hierarchy_.LoadHierarchy(login_);
        loaded_ = true;
    } catch (const DbError& error) {
        ShowMessage(error.text(), PromptIcon::Stop);
        return;
    }
    FillClassTree();
}

void CClassesAndLabelsDlg::showEvent(QShowEvent* event)
{
    // A hierarchy that could not be read is not offered for editing: an OK would store the
    // empty tree over it.
    if (!loaded_) QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
    QDialog::showEvent(event);
}

void CClassesAndLabelsDlg::FillClassTree()
{
    QStringList superclasses;
    QStringList classes;
    for (int i = 0; i < hierarchy_.GetClassCount(); ++i) {
        superclasses.append(hierarchy_.GetSuperClass(i));
        classes.append(hierarchy_.GetClass(i));
    }
    const QSignalBlocker blocker(classTree_);
    FillTree(classTree_, superclasses, classes);
}

void CClassesAndLabelsDlg::FillLabelTree(int classIndex)
{
    FillTree(labelTree_, hierarchy_.GetParentLabels(classIndex), hierarchy_.GetLabels(classIndex));
}

void CClassesAndLabelsDlg::SetLabelButtons(bool enabled)
{
    addLabel_->setEnabled(enabled);
    removeLabel_->setEnabled(enabled);
}

int CClassesAndLabelsDlg::SelectedClass() const
{
    const QTreeWidgetItem* item = classTree_->currentItem();
    return item ? hierarchy_.FindClass(item->text(0)) : -1;
}

void CClassesAndLabelsDlg::OnClassSelectionChanged()
{
    labelTree_->clear();
    const QTreeWidgetItem* item = classTree_->currentItem();
    if (!item) return;
    const int i = SelectedClass();
    if (item->text(0) == kRoot || i < 0) {
        SetLabelButtons(false);
        return;
    }
    FillLabelTree(i);
    SetLabelButtons(true);
}

std::optional<QString> CClassesAndLabelsDlg::AskClassName()
{
    CInsertClassDlg dialog(this);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Name();
}

std::optional<QString> CClassesAndLabelsDlg::AskLabelName()
{
    CInsertLabelDlg dialog(this);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Name();
}

void CClassesAndLabelsDlg::OnAddClass()
{
    const QTreeWidgetItem* item = classTree_->currentItem();
    if (!item) {
        Refuse(QStringLiteral("Select SuperClass.\nIf new class has not SuperClass, then select ROOT"));
        return;
    }
    const QString superclass = item->text(0);
    const std::optional<QString> name = AskClassName();
    if (!name) return;
    if (hierarchy_.FindClass(*name) >= 0 || hierarchy_.FindSuperClass(*name) >= 0) {
        Refuse(QStringLiteral("The introduced class already exists"));
    } else if (!IsUsableName(*name)) {
        Refuse(QStringLiteral("A class name can't be ROOT or NULL, nor hold blanks, path separators, quotes, "
                              "control characters or any of , ( ) [ ] = ."));
    } else {
        const int first = hierarchy_.FindSuperClass(superclass);
        hierarchy_.InsertClass(first < 0 ? hierarchy_.GetClassCount() : first, superclass, *name);
        FillClassTree();
    }
    labelTree_->clear();
}

void CClassesAndLabelsDlg::OnRemoveClass()
{
    const QTreeWidgetItem* item = classTree_->currentItem();
    const int selected = SelectedClass();
    if (!item || item->text(0) == kRoot || selected < 0) {
        Refuse(QStringLiteral("No class has been selected to delete"));
        return;
    }
    hierarchy_.RemoveClass(selected);
    // Every class stands after its superclass, so one pass takes every descendant.
    for (int i = 0; i < hierarchy_.GetClassCount();) {
        const QString superclass = hierarchy_.GetSuperClass(i);
        if (superclass != kRoot && hierarchy_.FindClass(superclass) < 0)
            hierarchy_.RemoveClass(i);
        else
            ++i;
    }
    labelTree_->clear();
    FillClassTree();
}

void CClassesAndLabelsDlg::OnAddLabel()
{
    const QTreeWidgetItem* item = labelTree_->currentItem();
    const int c = SelectedClass();
    if (!item || c < 0) {
        Refuse(QStringLiteral("Select SuperLabel.\n If new label has not SuperLabel, the select ROOT"));
        return;
    }
    const QString parent = item->text(0);
    const std::optional<QString> name = AskLabelName();
    if (!name) return;
    if (hierarchy_.FindParentLabel(c, *name) >= 0 || hierarchy_.FindLabel(c, *name) >= 0) {
        Refuse(QStringLiteral("The introduced label alredy exists"));
        return;
    }
    if (!IsUsableName(*name)) {
        Refuse(QStringLiteral("A label name can't be ROOT or NULL, nor hold blanks, path separators, quotes, "
                              "control characters or any of , ( ) [ ] = ."));
        return;
    }
    const int first = hierarchy_.FindParentLabel(c, parent);
    hierarchy_.InsertLabel(c, first < 0 ? hierarchy_.GetLabelCount(c) : first, parent, *name);
    FillLabelTree(c);
    SetLabelButtons(true);
}

void CClassesAndLabelsDlg::OnRemoveLabel()
{
    const QTreeWidgetItem* item = labelTree_->currentItem();
    const int c = SelectedClass();
    const int selected = item && c >= 0 ? hierarchy_.FindLabel(c, item->text(0)) : -1;
    if (!item || item->text(0) == kRoot || selected < 0) {
        Refuse(QStringLiteral("No label has been selected to delete"));
        return;
    }
    hierarchy_.RemoveLabel(c, selected);
    for (int j = 0; j < hierarchy_.GetLabelCount(c);) {
        const QString parent = hierarchy_.GetParentLabel(c, j);
        if (parent != kRoot && hierarchy_.FindLabel(c, parent) < 0)
            hierarchy_.RemoveLabel(c, j);
        else
            ++j;
    }
    FillLabelTree(c);
}

void CClassesAndLabelsDlg::accept()
{
    for (int i = 0; i < hierarchy_.GetClassCount(); ++i) {
        if (hierarchy_.FindLabel(i, QStringLiteral("undefined")) < 0 &&
            hierarchy_.FindLabel(i, QStringLiteral("Undefined")) < 0)
            hierarchy_.InsertLabel(i, 0, kRoot, QStringLiteral("undefined"));
    }
    QDialog::accept();
}

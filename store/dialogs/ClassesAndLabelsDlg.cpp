/*
 * Builds the classes-and-labels editing dialog and the small name-entry dialogs it opens. The
 * constructor reads the user's hierarchy once into m_hierarchy. Each add or remove changes that
 * copy and then rebuilds the class tree, or the selected class's label tree, from it, so the
 * widgets hold no state of their own beyond the current selection. Selecting a class item fills
 * the label tree and enables the label buttons, while the ROOT item and unknown names leave them
 * disabled. OK gives each class an undefined label before closing, and the caller does the
 * storing.
 */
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

// Sets both the login field's length limit and the truncation of the shown login, so a longer
// login appears cut to 20 characters.
constexpr int kMaxLogin = 20;
const ClassLabelName& kRoot = CClassLabelHierarchy::kRoot;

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
    // Single selection means currentItem is the one item that every handler reads its name from.
    tree->setRootIsDecorated(true);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    return tree;
}

// A "ROOT" item, then every entry below the item of its parent, fully expanded. An entry
// whose parent has no item yet (no chain to "ROOT") hangs from "ROOT" so it can be seen.
void FillTree(QTreeWidget* tree, const QList<ClassLabelName>& parents, const QList<ClassLabelName>& names)
{
    tree->clear();
    auto* root = new QTreeWidgetItem(tree, QStringList{kRoot.Stored()});
    QHash<QString, QTreeWidgetItem*> items;
    for (qsizetype j = 0; j < names.size(); ++j) {
        const QString& name = names[j].Stored();
        // Parents are looked up by stored name among the items made so far, so an entry whose
        // parent comes later in the lists also falls back to ROOT.
        QTreeWidgetItem* parent = parents[j] == kRoot ? root : items.value(parents[j].Stored(), root);
        auto* item = new QTreeWidgetItem(parent, QStringList{name});
        // For a repeated name only the first item is kept, so later children of that name hang
        // below its first occurrence.
        if (!items.contains(name)) items.insert(name, item);
    }
    tree->expandAll();
}

}  // namespace

// ---- new class and new label ----

CInsertNameDlg::CInsertNameDlg(const char* id, const QString& caption, const QString& prompt, const char* editId,
                               QString emptyMessage, QWidget* parent)
    : QDialog(parent),
      m_emptyMessage(std::move(emptyMessage))
{
    setObjectName(QLatin1String(id));
    setWindowTitle(caption);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QLatin1String(editId));
    const OkCancelButtons okCancel = AddOkCancel(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(prompt, this));
    row->addWidget(m_edit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(OkCancelRow(okCancel));
}

void CInsertNameDlg::SetText(const QString& text)
{
    m_edit->setText(text);
}

void CInsertNameDlg::accept()
{
    // An empty name shows the dialog's own message and returns without closing. m_name changes
    // only on an accepted name, so Name() stays empty after Cancel.
    if (m_edit->text().isEmpty()) {
        Refuse(m_emptyMessage);
        return;
    }
    m_name = m_edit->text();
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

CClassesAndLabelsDlg::CClassesAndLabelsDlg(const QString& login, QWidget* parent) : QDialog(parent), m_login(login)
{
    setObjectName(QLatin1String(kIdDialog));
    setWindowTitle(QStringLiteral("Veltra++ User's Classes And Label"));
    auto* loginLabel = new QLabel(QStringLiteral("Login : "), this);
    loginLabel->setObjectName(QLatin1String(kIdLoginLabel));
    m_loginEdit = new QLineEdit(this);
    m_loginEdit->setObjectName(QLatin1String(kIdLogin));
    m_loginEdit->setReadOnly(true);
    m_loginEdit->setMaxLength(kMaxLogin);
    m_classTree = Tree(kIdClasses, this);
    m_labelTree = Tree(kIdLabels, this);
    auto* addClass = Button(QStringLiteral("AddClass"), kIdAddClass, this);
    auto* removeClass = Button(QStringLiteral("RemoveClass"), kIdRemoveClass, this);
    m_addLabel = Button(QStringLiteral("AddLabel"), kIdAddLabel, this);
    m_removeLabel = Button(QStringLiteral("RemoveLabel"), kIdRemoveLabel, this);
    const OkCancelButtons okCancel = AddOkCancel(this);

    connect(addClass, &QPushButton::clicked, this, &CClassesAndLabelsDlg::OnAddClass);
    connect(removeClass, &QPushButton::clicked, this, &CClassesAndLabelsDlg::OnRemoveClass);
    connect(m_addLabel, &QPushButton::clicked, this, &CClassesAndLabelsDlg::OnAddLabel);
    connect(m_removeLabel, &QPushButton::clicked, this, &CClassesAndLabelsDlg::OnRemoveLabel);
    connect(m_classTree, &QTreeWidget::itemSelectionChanged, this, &CClassesAndLabelsDlg::OnClassSelectionChanged);

    auto* classes = new QGroupBox(QStringLiteral(" Classes "), this);
    auto* classLayout = new QVBoxLayout(classes);
    classLayout->addWidget(m_classTree);
    auto* classButtons = new QHBoxLayout;
    classButtons->addWidget(addClass);
    classButtons->addWidget(removeClass);
    classLayout->addLayout(classButtons);

    auto* labels = new QGroupBox(QStringLiteral(" Labels "), this);
    auto* labelLayout = new QVBoxLayout(labels);
    labelLayout->addWidget(m_labelTree);
    auto* labelButtons = new QHBoxLayout;
    labelButtons->addWidget(m_addLabel);
    labelButtons->addWidget(m_removeLabel);
    labelLayout->addLayout(labelButtons);

    auto* loginRow = new QHBoxLayout;
    loginRow->addWidget(loginLabel);
    loginRow->addWidget(m_loginEdit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(loginRow);
    layout->addWidget(classes);
    layout->addWidget(labels);
    layout->addLayout(OkCancelRow(okCancel));
    resize(DialogUnitsToPixels(*this, 250, 271));

    m_loginEdit->setText(m_login.left(kMaxLogin));
    // The label buttons stay disabled until a real class is selected in the class tree.
    SetLabelButtons(false);
    try {
        m_hierarchy.LoadHierarchy(m_login);
        m_loaded = true;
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
    if (!m_loaded) QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
    QDialog::showEvent(event);
}

void CClassesAndLabelsDlg::FillClassTree()
{
    QList<ClassLabelName> superclasses;
    QList<ClassLabelName> classes;
    for (int i = 0; i < m_hierarchy.GetClassCount(); ++i) {
        superclasses.append(m_hierarchy.SuperClassName(i));
        classes.append(m_hierarchy.ClassName(i));
    }
    // Refilling clears the tree. With its signals blocked, the selection change does not run
    // OnClassSelectionChanged while items are half built, so the callers clear the label tree
    // themselves.
    const QSignalBlocker blocker(m_classTree);
    FillTree(m_classTree, superclasses, classes);
}

void CClassesAndLabelsDlg::FillLabelTree(int classIndex)
{
    FillTree(m_labelTree, m_hierarchy.ParentLabelNames(classIndex), m_hierarchy.LabelNames(classIndex));
}

void CClassesAndLabelsDlg::SetLabelButtons(bool enabled)
{
    m_addLabel->setEnabled(enabled);
    m_removeLabel->setEnabled(enabled);
}

int CClassesAndLabelsDlg::SelectedClass() const
{
    const QTreeWidgetItem* item = m_classTree->currentItem();
    // The item's text is mapped back through FromStore and looked up by name, so the result is -1
    // when there is no current item or when the text names no class.
    return item ? m_hierarchy.FindClass(ClassLabelName::FromStore(item->text(0))) : -1;
}

void CClassesAndLabelsDlg::OnClassSelectionChanged()
{
    m_labelTree->clear();
    const QTreeWidgetItem* item = m_classTree->currentItem();
    if (!item) return;
    const int i = SelectedClass();
    // The ROOT item, or any item whose name is no class, leaves the label tree empty and its
    // buttons disabled.
    if (item->text(0) == kRoot.Stored() || i < 0) {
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
    // A class added with no superclass selected has none: it stands under ROOT.
    const QTreeWidgetItem* item = m_classTree->currentItem();
    // The selected item's name becomes the superclass of the new class.
    const ClassLabelName superclass = item ? ClassLabelName::FromStore(item->text(0)) : kRoot;
    const std::optional<QString> name = AskClassName();
    if (!name) return;
    const ClassLabelName asTyped = ClassLabelName::FromStore(*name);
    QList<ClassLabelName> classes;
    for (int i = 0; i < m_hierarchy.GetClassCount(); ++i) classes.append(m_hierarchy.ClassName(i));
    const std::optional<ClassLabelName> twin = asTyped.TwinIn(classes);
    // The checks run in this order: a name already used as a class or as some class's superclass,
    // then the name rules, then a twin among the classes, then a markup clash. Only the first
    // refusal is shown.
    if (m_hierarchy.FindClass(asTyped) >= 0 || m_hierarchy.FindSuperClass(asTyped) >= 0) {
        Refuse(QStringLiteral("The introduced class already exists"));
    } else if (const QString why = ClassLabelName::Refusal(*name, ClassLabelName::Kind::Class); !why.isEmpty()) {
        Refuse(why);
    } else if (twin) {
        Refuse(asTyped.TwinRefusal(*twin, ClassLabelName::Kind::Class));
    } else if (const QString clash = asTyped.ClassMarkupClash(); !clash.isEmpty()) {
        Refuse(clash);
    } else {
        // The new class goes in where the first class with the same superclass stands, or at the
        // end when there is none. With [A under ROOT, B under A], adding C under A finds index 1
        // and gives [A, C, B].
        const int first = m_hierarchy.FindSuperClass(superclass);
        m_hierarchy.InsertClass(first < 0 ? m_hierarchy.GetClassCount() : first, superclass, asTyped);
        FillClassTree();
    }
    // The label tree is emptied in every outcome past the name dialog, refusals included.
    m_labelTree->clear();
}

void CClassesAndLabelsDlg::OnRemoveClass()
{
    const QTreeWidgetItem* item = m_classTree->currentItem();
    const int selected = SelectedClass();
    // The ROOT item cannot be removed, and an item whose name is no class counts as no selection.
    if (!item || item->text(0) == kRoot.Stored() || selected < 0) {
        Refuse(QStringLiteral("No class has been selected to delete"));
        return;
    }
    m_hierarchy.RemoveClass(selected);
    // Every class stands after its superclass, so one pass takes every descendant.
    for (int i = 0; i < m_hierarchy.GetClassCount();) {
        const ClassLabelName& superclass = m_hierarchy.SuperClassName(i);
        // A class whose superclass is neither ROOT nor still present is removed without advancing
        // i, since the next class moves into its slot. Removing A from [A under ROOT, B under A, C
        // under B] removes B at i 0, then C at i 0, and leaves nothing.
        if (superclass != kRoot && m_hierarchy.FindClass(superclass) < 0)
            m_hierarchy.RemoveClass(i);
        else
            ++i;
    }
    m_labelTree->clear();
    FillClassTree();
}

void CClassesAndLabelsDlg::OnAddLabel()
{
    const QTreeWidgetItem* item = m_labelTree->currentItem();
    const int c = SelectedClass();
    // A label item must be selected as the parent, and the ROOT item counts; a class must also be
    // selected in the class tree.
    if (!item || c < 0) {
        Refuse(QStringLiteral("Select SuperLabel.\n If new label has not SuperLabel, the select ROOT"));
        return;
    }
    const ClassLabelName parent = ClassLabelName::FromStore(item->text(0));
    const std::optional<QString> name = AskLabelName();
    if (!name) return;
    const ClassLabelName asTyped = ClassLabelName::FromStore(*name);
    // A name already used as a label of this class, or as some label's parent, is refused first.
    // Then come the name rules, a twin among the class's labels, and a markup clash against the
    // class name and its labels.
    if (m_hierarchy.FindParentLabel(c, asTyped) >= 0 || m_hierarchy.FindLabel(c, asTyped) >= 0) {
        Refuse(QStringLiteral("The introduced label alredy exists"));
        return;
    }
    if (const QString why = ClassLabelName::Refusal(*name, ClassLabelName::Kind::Label); !why.isEmpty()) {
        Refuse(why);
        return;
    }
    const std::optional<ClassLabelName> typed = ClassLabelName::From(*name);
    if (const std::optional<ClassLabelName> twin = typed->TwinIn(m_hierarchy.LabelNames(c))) {
        Refuse(typed->TwinRefusal(*twin, ClassLabelName::Kind::Label));
        return;
    }
    if (const QString clash = typed->LabelMarkupClash(m_hierarchy.ClassName(c), m_hierarchy.LabelNames(c));
        !clash.isEmpty()) {
        Refuse(clash);
        return;
    }
    // The new label goes in before the first label with the same parent, or at the end when that
    // parent has none.
    const int first = m_hierarchy.FindParentLabel(c, parent);
    m_hierarchy.InsertLabel(c, first < 0 ? m_hierarchy.GetLabelCount(c) : first, parent, *typed);
    FillLabelTree(c);
    // The class is still selected, so the label buttons are enabled again after the refill.
    SetLabelButtons(true);
}

void CClassesAndLabelsDlg::OnRemoveLabel()
{
    const QTreeWidgetItem* item = m_labelTree->currentItem();
    const int c = SelectedClass();
    const int selected = item && c >= 0 ? m_hierarchy.FindLabel(c, ClassLabelName::FromStore(item->text(0))) : -1;
    // The ROOT item of the label tree cannot be removed, and a name not found among the class's
    // labels counts as no selection.
    if (!item || item->text(0) == kRoot.Stored() || selected < 0) {
        Refuse(QStringLiteral("No label has been selected to delete"));
        return;
    }
    m_hierarchy.RemoveLabel(c, selected);
    // Labels left without their parent are dropped the same way as orphaned classes, with j
    // staying put after each removal.
    for (int j = 0; j < m_hierarchy.GetLabelCount(c);) {
        const ClassLabelName& parent = m_hierarchy.ParentLabelName(c, j);
        if (parent != kRoot && m_hierarchy.FindLabel(c, parent) < 0)
            m_hierarchy.RemoveLabel(c, j);
        else
            ++j;
    }
    FillLabelTree(c);
}

void CClassesAndLabelsDlg::accept()
{
    for (int i = 0; i < m_hierarchy.GetClassCount(); ++i) {
        const ClassLabelName& undefined = ClassLabelName::Undefined();
        // Both spellings are checked so an existing Undefined label is kept. Otherwise
        // ClassLabelName::Undefined() is inserted at index 0, first in the class's list.
        if (m_hierarchy.FindLabel(i, undefined) < 0 &&
            m_hierarchy.FindLabel(i, ClassLabelName::FromStore(QStringLiteral("Undefined"))) < 0)
            m_hierarchy.InsertLabel(i, 0, kRoot, undefined);
    }
    QDialog::accept();
}

// The dialogs that show or choose a document class of the current user, each over a tree of
// the user's classes under "ROOT": the choice among the classes a recognition returned (or a
// new class for the page the layout view shows), the read-only display of the page's class
// while the button is held on the page, and the class whose understanding rules are
// imported or exported.
#pragma once

#include "relational/ResultChoices.h"

#include <QDialog>
#include <QString>

class QLineEdit;
class QListWidget;
class QTreeWidget;
class QTreeWidgetItem;

// "Veltra++ - Classification result".
class CClassificationResultDlg : public QDialog {
    Q_OBJECT
public:
    // Over the classes of `login`.
    explicit CClassificationResultDlg(const QString& login, QWidget* parent = nullptr);

    // A recognised class, listed once.
    void AddClass(const ClassLabelName& className);
    int GetClassCount() const { return static_cast<int>(m_choice.Classes().size()); }
    // The class preset by the caller (none for an unclassified page) and read after OK.
    void SetDocumentClass(const std::optional<ClassLabelName>& className);
    const std::optional<ClassLabelName>& GetDocumentClass() const { return m_choice.Chosen(); }

    QTreeWidget* Tree() const { return m_tree; }
    QListWidget* List() const { return m_list; }
    QLineEdit* ClassEdit() const { return m_edit; }

    // A class of the tree joins the recognised ones (the root item is no class).
    void OnTreeDoubleClick(QTreeWidgetItem* item);
    void OnListDoubleClick(int row);
    // A class selected in the tree becomes the one OK takes.
    void OnTreeSelection();

public slots:
    void accept() override;

private:
    void ShowChoice();

    CClassChoice m_choice;
    QLineEdit* m_edit;
    QTreeWidget* m_tree;
    QListWidget* m_list;
};

// The page's document class, shown without buttons while the button is held on the page.
class CDocumentClassDlg : public QDialog {
    Q_OBJECT
public:
    explicit CDocumentClassDlg(QWidget* parent = nullptr);
    void SetDocumentClass(const QString& className);
    QString GetDocumentClass() const { return m_documentClass; }

private:
    QString m_documentClass;
    QLineEdit* m_edit;
};

// "Classes for understanding rules".
class CUnderstandingClassesDlg : public QDialog {
    Q_OBJECT
public:
    static inline const QString kNoClass = QStringLiteral("ERROR: You must specify a Document Class");

    // Over the classes of `login`.
    explicit CUnderstandingClassesDlg(const QString& login, QWidget* parent = nullptr);

    // After OK.
    const std::optional<ClassLabelName>& GetClass() const { return m_class; }

    QTreeWidget* Tree() const { return m_tree; }

public slots:
    void accept() override;

private:
    std::optional<ClassLabelName> m_class;
    QTreeWidget* m_tree;
};

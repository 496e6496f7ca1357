// The "Veltra++ User's Classes And Label" dialog: a user's class tree and the label tree
// of the selected class, edited in memory; the caller stores the hierarchy after OK.
// The Insert New Class and Insert New Label dialogs ask for the name of a new class or label.
#pragma once

#include "store/ClassLabelHierarchy.h"

#include <QDialog>
#include <QString>
#include <optional>

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The "Veltra++ Insert New Class" and "Veltra++ Insert New Label" dialogs.
class CInsertNameDlg : public QDialog {
    Q_OBJECT
public:
    // The name typed, after OK.
    QString Name() const { return m_name; }
    void SetText(const QString& text);

public slots:
    // Refuses an empty name with the dialog's own message and stays open.
    void accept() override;

protected:
    CInsertNameDlg(const char* id, const QString& caption, const QString& prompt, const char* editId,
                   QString emptyMessage, QWidget* parent);

private:
    QLineEdit* m_edit;
    QString m_emptyMessage;
    QString m_name;
};

class CInsertClassDlg : public CInsertNameDlg {
    Q_OBJECT
public:
    // Object names of the dialog and its controls, which tests and scripts find them by.
    static constexpr char kIdDialog[] = "142";
    static constexpr char kIdName[] = "1167";
    explicit CInsertClassDlg(QWidget* parent = nullptr);
};

class CInsertLabelDlg : public CInsertNameDlg {
    Q_OBJECT
public:
    // Object names of the dialog and its controls, which tests and scripts find them by.
    static constexpr char kIdDialog[] = "220";
    static constexpr char kIdName[] = "1166";
    explicit CInsertLabelDlg(QWidget* parent = nullptr);
};

class CClassesAndLabelsDlg : public QDialog {
    Q_OBJECT
public:
    // Object names of the dialog and its controls, which tests and scripts find them by.
    static constexpr char kIdDialog[] = "221";
    static constexpr char kIdLoginLabel[] = "1169";
    static constexpr char kIdLogin[] = "1032";
    static constexpr char kIdClasses[] = "1170";
    static constexpr char kIdLabels[] = "1171";
    static constexpr char kIdAddClass[] = "1173";
    static constexpr char kIdRemoveClass[] = "1174";
    static constexpr char kIdAddLabel[] = "1008";
    static constexpr char kIdRemoveLabel[] = "1172";
    // The dialog over `login`'s classes and labels, read when it is made; a database error
    // is shown then, and the dialog closes with Cancel as soon as it shows.
    explicit CClassesAndLabelsDlg(const QString& login, QWidget* parent = nullptr);

    QString Login() const { return m_login; }
    // The hierarchy as edited; the caller stores it after OK.
    const CClassLabelHierarchy& Hierarchy() const { return m_hierarchy; }
    // Whether the stored hierarchy could be read.
    bool IsLoaded() const { return m_loaded; }

    void OnAddClass();
    void OnRemoveClass();
    void OnAddLabel();
    void OnRemoveLabel();

public slots:
    // Gives every class without "undefined" or "Undefined" the label "undefined" under ROOT.
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;
    // Run the Insert New Class and Insert New Label dialogs; nothing when cancelled.
    virtual std::optional<QString> AskClassName();
    virtual std::optional<QString> AskLabelName();

private:
    void FillClassTree();
    void FillLabelTree(int classIndex);
    void OnClassSelectionChanged();
    void SetLabelButtons(bool enabled);
    // The class of the selected class-tree item, or -1 (none or "ROOT").
    int SelectedClass() const;

    QString m_login;
    CClassLabelHierarchy m_hierarchy;
    bool m_loaded = false;
    QLineEdit* m_loginEdit;
    QTreeWidget* m_classTree;
    QTreeWidget* m_labelTree;
    QPushButton* m_addLabel;
    QPushButton* m_removeLabel;
};

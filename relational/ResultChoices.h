// What the result dialogs of classification and understanding decide, apart from their
// widgets: the recognised classes the user narrows down to one, and the labels of a block.
// List searches match whole names exactly, so a name that begins another ("inv" beside
// "invoice") is a name of its own.
#pragma once

#include "platform/Problem.h"

#include <QString>
#include <QStringList>

// The recognised classes of a page and the class chosen among them.
class CClassChoice {
public:
    static inline const QString kSelectClass = QStringLiteral(" Please select a class!");
    static inline const QString kMultipleClasses =
        QStringLiteral("ATTENTION!\nMultiple classification of the document.\nPlease choose only one class.");

    // The recognised classes in order of addition, each once.
    void AddClass(const QString& className);
    const QStringList& Classes() const { return m_classes; }
    // The class shown as chosen ("" for none).
    const QString& Shown() const { return m_shown; }
    void SetShown(const QString& className) { m_shown = className; }
    // The class a caller reads after OK.
    const QString& Chosen() const { return m_chosen; }
    void SetChosen(const QString& className) { m_chosen = className; }

    // A class picked in the tree joins the list; with one class listed it is the choice,
    // else nothing is shown as chosen.
    void Pick(const QString& className);
    // A class selected in the tree with a single click shows as chosen, so OK takes it
    // without its being added to the list.
    void Select(const QString& className) { m_shown = className; }
    // A listed class is dropped; the one left, if only one is, shows as chosen.
    void Drop(int row);
    // OK: the shown class, else the only listed one; otherwise the stop message that keeps
    // the dialog open.
    Status Accept();

private:
    QStringList m_classes;
    QString m_shown;
    QString m_chosen;
};

// The labels of one block as its dialog edits them: the listed labels, and the block's label
// list that follows them.
class CLabelChoice {
public:
    static inline const QString kUndefined = QStringLiteral("undefined");
    static QString InconsistentMessage()
    {
        return QStringLiteral("ATTENTION! Invalid selection.\n'%1' label is inconsistent with other labels")
            .arg(kUndefined);
    }

    explicit CLabelChoice(QStringList labels = {}) : m_listed(labels), m_labels(std::move(labels)) {}

    const QStringList& Listed() const { return m_listed; }
    const QStringList& Labels() const { return m_labels; }

    // A label picked in the tree is added unless it is listed; false when it was.
    bool Pick(const QString& label);
    // Drops a listed label: every copy of it, listed and among the block's labels.
    void Drop(int row);
    // OK: refused while "undefined" is listed beside another label.
    Status Accept() const;

private:
    QStringList m_listed;
    QStringList m_labels;
};

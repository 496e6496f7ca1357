// What the result dialogs of classification and understanding decide, apart from their
// widgets: the recognised classes the user narrows down to one, and the labels of a block.
// Names compare in their stored spelling, so a name that begins another ("inv" beside
// "invoice") is a name of its own.
#pragma once

#include "platform/ClassLabelName.h"
#include "platform/Problem.h"

#include <QString>
#include <QStringList>
#include <optional>

// The recognised classes of a page and the class chosen among them.
class CClassChoice {
public:
    static inline const QString kSelectClass = QStringLiteral(" Please select a class!");
    static inline const QString kMultipleClasses =
        QStringLiteral("ATTENTION!\nMultiple classification of the document.\nPlease choose only one class.");

    // The recognised classes in order of addition, each once.
    void AddClass(const ClassLabelName& className);
    const QList<ClassLabelName>& Classes() const { return m_classes; }
    // The class shown as chosen (none for none).
    const std::optional<ClassLabelName>& Shown() const { return m_shown; }
    void SetShown(const std::optional<ClassLabelName>& className) { m_shown = className; }
    // The class a caller reads after OK.
    const std::optional<ClassLabelName>& Chosen() const { return m_chosen; }
    void SetChosen(const std::optional<ClassLabelName>& className) { m_chosen = className; }

    // A class picked in the tree joins the list; with one class listed it is the choice,
    // else nothing is shown as chosen.
    void Pick(const ClassLabelName& className);
    // A class selected in the tree with a single click shows as chosen, so OK takes it
    // without its being added to the list.
    void Select(const ClassLabelName& className) { m_shown = className; }
    // A listed class is dropped; the one left, if only one is, shows as chosen.
    void Drop(int row);
    // OK: the shown class, else the only listed one; otherwise the stop message that keeps
    // the dialog open.
    Status Accept();

private:
    QList<ClassLabelName> m_classes;
    std::optional<ClassLabelName> m_shown;
    std::optional<ClassLabelName> m_chosen;
};

// The labels of one block as its dialog edits them: the listed labels, and the block's label
// list that follows them.
class CLabelChoice {
public:
    static QString InconsistentMessage()
    {
        return QStringLiteral("ATTENTION! Invalid selection.\n'%1' label is inconsistent with other labels")
            .arg(ClassLabelName::Undefined().Stored());
    }

    explicit CLabelChoice(QList<ClassLabelName> labels = {}) : m_listed(labels), m_labels(std::move(labels)) {}

    const QList<ClassLabelName>& Listed() const { return m_listed; }
    const QList<ClassLabelName>& Labels() const { return m_labels; }

    // A label picked in the tree is added unless it is listed; false when it was.
    bool Pick(const ClassLabelName& label);
    // Drops a listed label: every copy of it, listed and among the block's labels.
    void Drop(int row);
    // OK: refused while "undefined" is listed beside another label.
    Status Accept() const;

private:
    QList<ClassLabelName> m_listed;
    QList<ClassLabelName> m_labels;
};

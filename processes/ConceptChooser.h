// The concepts a learner run is to learn, as the concepts page moves them between what is
// offered and what is chosen: the user's classes for classification, the labels of the
// chosen class for understanding, the three corrections for correct global analysis. Both
// sides are trees kept as (parent, name) entries in which every entry follows its parent;
// a chosen concept keeps its ancestors on the chosen side so it can be shown in place. The
// page's tree widgets are filled from these entries.
#pragma once

#include "platform/ClassLabelName.h"
#include "processes/LearningTasks.h"

#include <QString>
#include <QStringList>
#include <optional>

class CClassLabelHierarchy;

struct ConceptEntries {
    QStringList parents;  // "ROOT" for a top entry
    QStringList names;

    int Find(const QString& name) const { return static_cast<int>(names.indexOf(name)); }
    bool HasChildren(const QString& name) const { return parents.contains(name); }
    QString ParentOf(const QString& name) const;
    void Insert(int index, const QString& parent, const QString& name);
    void Remove(const QString& name);
    int Count() const { return static_cast<int>(names.size()); }
};

class CConceptChooser {
public:
    // Offers the concepts of the task: classification the hierarchy's classes,
    // understanding the labels of `className` in it, correct global analysis "group",
    // "vertical split" and "horizontal split"; nothing for no task (nullptr). "reject" and "undefined" are never offered
    // (no example has them), save as the parent of other names. Nothing is chosen afterwards.
    void Load(const LearningTask* task, const CClassLabelHierarchy& hierarchy,
              const std::optional<ClassLabelName>& className);

    // ">>": chooses an offered concept. False (nothing changes) when the name is empty,
    // "ROOT", already chosen, not offered or never learnt.
    bool Add(const QString& name);
    // "<<": gives a chosen concept back (the name may carry the "**" markers). False when it
    // is empty, "ROOT" or not chosen.
    bool Remove(const QString& name);

    const ConceptEntries& Offered() const { return m_offered; }
    const ConceptEntries& ChosenTree() const { return m_chosenTree; }
    // The chosen concepts in the order they were chosen.
    const QStringList& Concepts() const { return m_concepts; }
    bool IsChosen(const QString& name) const { return m_concepts.contains(name); }

    // The first line of the training file: "concept_list([" + items + "]). \n", the items
    // in the order chosen, encoded as the examples' headers encode them; "" for no task.
    QString ConceptListLine() const;

    static QString Mark(const QString& name) { return QStringLiteral("**") + name + QStringLiteral("**"); }
    static QString Unmark(QString name) { return name.remove(QLatin1Char('*')); }

private:
    const LearningTask* m_task = nullptr;
    // Correct global analysis: the operations are offered side by side, without a hierarchy.
    bool Flat() const { return m_task && m_task->concepts == LearningTask::Concepts::CorrectionOperations; }
    ConceptEntries m_offered;
    ConceptEntries m_chosenTree;
    QStringList m_concepts;
};

#include "processes/ConceptChooser.h"

#include "platform/ClassLabelName.h"
#include "relational/DescriptionTexts.h"
#include "relational/PageDescription.h"
#include "store/ClassLabelHierarchy.h"

namespace {

const QString& Root()
{
    return CClassLabelHierarchy::kRoot.Stored();
}

// Puts the name into `to` together with the ancestors `to` lacks, taking each parent from
// `from`: behind its parent when that is there already, else the chain of missing ancestors
// at the end (a top one at the start), every entry still behind its parent.
void InsertWithAncestors(ConceptEntries& to, const ConceptEntries& from, const QString& name)
{
    if (to.Find(name) >= 0) return;
    const QString parent = from.ParentOf(name);
    if (parent.isEmpty()) return;
    if (parent != Root() && to.Find(parent) >= 0) {
        to.Insert(to.Find(parent) + 1, parent, name);
        return;
    }
    const int end = to.Count();
    QString current = name;
    // A chain longer than the entries would be a cycle: stop there.
    for (int guard = from.Count() + 1; guard > 0 && to.Find(current) < 0; --guard) {
        const QString up = from.ParentOf(current);
        if (up.isEmpty()) return;
        if (up == Root()) {
            to.Insert(0, Root(), current);
            return;
        }
        to.Insert(end, up, current);
        current = up;
    }
}

std::optional<Description::Literal> CorrectionConcept(const QString& chosen)
{
    if (chosen == QLatin1String("group")) return DescriptionTexts::GroupConcept();
    if (chosen == QLatin1String("vertical split")) return DescriptionTexts::SplitConcept(true);
    if (chosen == QLatin1String("horizontal split")) return DescriptionTexts::SplitConcept(false);
    return std::nullopt;
}

}  // namespace

QString ConceptEntries::ParentOf(const QString& name) const
{
    const int i = Find(name);
    return i < 0 ? QString() : parents[i];
}

void ConceptEntries::Insert(int index, const QString& parent, const QString& name)
{
    parents.insert(index, parent);
    names.insert(index, name);
}

void ConceptEntries::Remove(const QString& name)
{
    const int i = Find(name);
    if (i < 0) return;
    parents.removeAt(i);
    names.removeAt(i);
}

void CConceptChooser::Load(const LearningTask* task, const CClassLabelHierarchy& hierarchy,
                           const std::optional<ClassLabelName>& className)
{
    m_task = task;
    m_offered = {};
    m_chosenTree = {};
    m_concepts.clear();
    if (!task) return;
    switch (task->concepts) {
    case LearningTask::Concepts::ClassValues:
        for (int i = 0; i < hierarchy.GetClassCount(); ++i) {
            m_offered.parents.append(hierarchy.SuperClassName(i).Stored());
            m_offered.names.append(hierarchy.ClassName(i).Stored());
        }
        break;
    case LearningTask::Concepts::LabelsTrue:
        if (const int i = className ? hierarchy.FindClass(*className) : -1; i >= 0) {
            m_offered.parents = ClassLabelName::StoredOf(hierarchy.ParentLabelNames(i));
            m_offered.names = ClassLabelName::StoredOf(hierarchy.LabelNames(i));
        }
        break;
    case LearningTask::Concepts::CorrectionOperations:
        for (const char* name : {"group", "vertical split", "horizontal split"}) {
            m_offered.parents.append(Root());
            m_offered.names.append(QLatin1String(name));
        }
        return;
    }
    // No example is ever written for "reject" or "undefined": they are not offered, unless
    // one heads other names, where it stays as their parent only (Add refuses it).
    for (int i = m_offered.Count() - 1; i >= 0; --i) {
        const QString& name = m_offered.names[i];
        if (!ClassLabelName::FromStore(name).CanHaveExamples() && !m_offered.HasChildren(name)) m_offered.Remove(name);
    }
}

bool CConceptChooser::Add(const QString& name)
{
    if (name.isEmpty() || name == Root() || IsChosen(name) || m_offered.Find(name) < 0) return false;
    if (!Flat() && !ClassLabelName::FromStore(name).CanHaveExamples()) return false;
    m_concepts.append(name);
    if (Flat()) {
        m_chosenTree.Insert(0, Root(), name);
        m_offered.Remove(name);
        return true;
    }
    InsertWithAncestors(m_chosenTree, m_offered, name);
    // A chosen leaf leaves the offered tree, and so does a chosen parent left without children.
    QString item = name;
    while (item != Root() && m_offered.Find(item) >= 0 && !m_offered.HasChildren(item) && IsChosen(item)) {
        const QString parent = m_offered.ParentOf(item);
        m_offered.Remove(item);
        item = parent;
    }
    return true;
}

bool CConceptChooser::Remove(const QString& markedName)
{
    const QString name = Unmark(markedName);
    if (name.isEmpty() || name == Root() || !IsChosen(name)) return false;
    m_concepts.removeOne(name);
    if (Flat()) {
        m_offered.Insert(0, Root(), name);
        m_chosenTree.Remove(name);
        return true;
    }
    InsertWithAncestors(m_offered, m_chosenTree, name);
    // Ancestors that only carried the chosen go with it.
    QString item = name;
    while (item != Root() && m_chosenTree.Find(item) >= 0 && !m_chosenTree.HasChildren(item) && !IsChosen(item)) {
        const QString parent = m_chosenTree.ParentOf(item);
        m_chosenTree.Remove(item);
        item = parent;
    }
    return true;
}

QString CConceptChooser::ConceptListLine() const
{
    if (!m_task) return {};
    std::vector<Description::Literal> items;
    if (Flat()) {
        for (const QString& chosen : m_concepts)
            if (std::optional<Description::Literal> item = CorrectionConcept(chosen)) items.push_back(*item);
    } else {
        items = PageDescription::ConceptItems(*m_task, ClassLabelName::FromStore(m_concepts));
    }
    return Description::ConceptListText(items) + QStringLiteral(" \n");
}

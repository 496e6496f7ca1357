/*
 * Keeps a user's classes as one list of entries, each carrying its superclass name and two
 * parallel label lists, where position j of the parent list is the parent of position j of the
 * label list. Searches scan from the front and answer the first match. LoadHierarchy fills the
 * list from the class and label records, and ClassPath walks superclass names back up through
 * FindClass.
 */
#include "store/ClassLabelHierarchy.h"

#include "store/ClassLabelRecords.h"

int CClassLabelHierarchy::FindSuperClass(const ClassLabelName& name) const
{
    for (int i = 0; i < GetClassCount(); ++i)
        if (m_entries[i].superclass == name) return i;
    return -1;
}

int CClassLabelHierarchy::FindClass(const ClassLabelName& name) const
{
    for (int i = 0; i < GetClassCount(); ++i)
        if (m_entries[i].name == name) return i;
    return -1;
}

// indexOf answers -1 for an absent name, so the cast keeps the class's not-found convention;
// FindLabel works the same way.
int CClassLabelHierarchy::FindParentLabel(int i, const ClassLabelName& name) const
{
    return static_cast<int>(m_entries[i].parentLabels.indexOf(name));
}

int CClassLabelHierarchy::FindLabel(int i, const ClassLabelName& name) const
{
    return static_cast<int>(m_entries[i].labels.indexOf(name));
}

void CClassLabelHierarchy::InsertClass(int index, const ClassLabelName& superclass, const ClassLabelName& name,
                                       const QList<ClassLabelName>& parentLabels, const QList<ClassLabelName>& labels)
{
    m_entries.insert(index, Entry{superclass, name, parentLabels, labels});
}

void CClassLabelHierarchy::AppendClass(const ClassLabelName& superclass, const ClassLabelName& name,
                                       const QList<ClassLabelName>& parentLabels, const QList<ClassLabelName>& labels)
{
    m_entries.append(Entry{superclass, name, parentLabels, labels});
}

void CClassLabelHierarchy::RemoveClass(int index)
{
    m_entries.removeAt(index);
}

// Both lists take the same position so they stay parallel; changing only one would pair every
// later label with the wrong parent.
void CClassLabelHierarchy::InsertLabel(int i, int j, const ClassLabelName& parentLabel, const ClassLabelName& label)
{
    m_entries[i].parentLabels.insert(j, parentLabel);
    m_entries[i].labels.insert(j, label);
}

void CClassLabelHierarchy::AppendLabel(int i, const ClassLabelName& parentLabel, const ClassLabelName& label)
{
    m_entries[i].parentLabels.append(parentLabel);
    m_entries[i].labels.append(label);
}

void CClassLabelHierarchy::RemoveLabel(int i, int j)
{
    m_entries[i].parentLabels.removeAt(j);
    m_entries[i].labels.removeAt(j);
}

void CClassLabelHierarchy::ReleaseLabelLists()
{
    for (Entry& entry : m_entries) {
        entry.parentLabels.clear();
        entry.labels.clear();
    }
}

// Appends without clearing, so a second load onto a filled hierarchy adds every class again unless
// Clear runs first.
void CClassLabelHierarchy::LoadHierarchy(const QString& login, const QSqlDatabase& db)
{
    QList<ClassLabelName> superclasses;
    QList<ClassLabelName> classes;
    CGerarchiaClassiSet(db).ListClasses(superclasses, classes, login);
    // Classes nest as labels do: the same tree order serves both.
    CGerarchiaLabelJoinSet::OrderLabels(superclasses, classes);
    CGerarchiaLabelJoinSet labelSet(db);
    for (qsizetype j = 0; j < classes.size(); ++j) {
        Entry entry{superclasses[j], classes[j], {}, {}};
        labelSet.ListLabels(login, classes[j], entry.parentLabels, entry.labels);
        m_entries.append(std::move(entry));
    }
}

QStringList CClassLabelHierarchy::ClassPath(int i) const
{
    // With A under ROOT, B under A and C under B, the chain starts as [C], prepends B and then A,
    // and stops on ROOT after two steps, giving [A, B, C].
    QStringList chain{m_entries[i].name.Stored()};
    ClassLabelName superclass = m_entries[i].superclass;
    // Each step goes one class up; more steps than classes means a cycle.
    for (int steps = 0; superclass != kRoot; ++steps) {
        const int parent = FindClass(superclass);
        // A superclass name that no entry carries also ends the walk with an empty list.
        if (parent < 0 || steps >= GetClassCount()) return {};
        chain.prepend(m_entries[parent].name.Stored());
        superclass = m_entries[parent].superclass;
    }
    return chain;
}

// One user's document classes and, per class, its logical labels, both as trees rooted at
// "ROOT". Entries are kept in tree order: every class after its superclass and every label
// after its parent label; names compare exactly. The loader fills a hierarchy from the
// database for anyone who needs it (no dialog involved).
#pragma once

#include "platform/ClassLabelName.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class CClassLabelHierarchy {
public:
    // The root of both trees: superclass of the top classes, parent of the top labels.
    static inline const ClassLabelName kRoot = ClassLabelName::Root();

    CClassLabelHierarchy() = default;
    virtual ~CClassLabelHierarchy() = default;

    // Indexes must lie in range; -1 means "not found" in the searches, which scan upward
    // from index 0.
    int GetClassCount() const { return static_cast<int>(m_entries.size()); }
    const ClassLabelName& SuperClassName(int i) const { return m_entries[i].superclass; }
    const ClassLabelName& ClassName(int i) const { return m_entries[i].name; }
    // The first class whose superclass is the name (the name's first direct subclass).
    int FindSuperClass(const ClassLabelName& name) const;
    int FindClass(const ClassLabelName& name) const;

    int GetLabelCount(int i) const { return static_cast<int>(m_entries[i].labels.size()); }
    const ClassLabelName& ParentLabelName(int i, int j) const { return m_entries[i].parentLabels[j]; }
    const ClassLabelName& LabelName(int i, int j) const { return m_entries[i].labels[j]; }
    const QList<ClassLabelName>& ParentLabelNames(int i) const { return m_entries[i].parentLabels; }
    const QList<ClassLabelName>& LabelNames(int i) const { return m_entries[i].labels; }
    // The first label of class i whose parent is the name (the name's first child label).
    int FindParentLabel(int i, const ClassLabelName& name) const;
    int FindLabel(int i, const ClassLabelName& name) const;

    // Editing at a position. A class is inserted with the label lists given (empty by
    // default); removing a class removes its labels with it.
    void InsertClass(int index, const ClassLabelName& superclass, const ClassLabelName& name,
                     const QList<ClassLabelName>& parentLabels = {}, const QList<ClassLabelName>& labels = {});
    void AppendClass(const ClassLabelName& superclass, const ClassLabelName& name,
                     const QList<ClassLabelName>& parentLabels = {}, const QList<ClassLabelName>& labels = {});
    void RemoveClass(int index);
    void InsertLabel(int i, int j, const ClassLabelName& parentLabel, const ClassLabelName& label);
    void AppendLabel(int i, const ClassLabelName& parentLabel, const ClassLabelName& label);
    void RemoveLabel(int i, int j);
    // Drops every class's labels; the classes stay.
    void ReleaseLabelLists();
    void Clear() { m_entries.clear(); }

    // Appends the user's classes, the top classes first and every other class after its
    // superclass (breadth first), each with its labels in the same order. Classes or labels
    // that no chain of parents joins to "ROOT" (unknown parents, cycles) come last, in the
    // order read. Without a connection the calling thread's own is used. Throws DbError.
    void LoadHierarchy(const QString& login, const QSqlDatabase& db = {});

    // The chain of class names from the top class down to class i (class i last), spelt as
    // stored for the class folders, or an empty list when the chain does not reach "ROOT"
    // within the class count.
    QStringList ClassPath(int i) const;

private:
    struct Entry {
        ClassLabelName superclass;
        ClassLabelName name;
        QList<ClassLabelName> parentLabels;
        QList<ClassLabelName> labels;
    };
    QList<Entry> m_entries;
};

// Records of a user's document classes and their labels: [Classe] (with the class's
// understanding rules), [Gerarchia di Classe], [ComponenteLogica] (labels, with ids) and
// [GerarchiaComponenti] (parent-child links of label ids). "ROOT" is the root of every
// hierarchy: the superclass of top classes and, as a label row of its class, the parent of
// top labels.
#pragma once

#include "platform/ClassLabelName.h"
#include "store/RecordSet.h"

class CClassesSet : public RecordSet {
public:
    explicit CClassesSet(const QSqlDatabase& db = {});
    void AddClass(const QString& login, const ClassLabelName& className);
    // Of the first row of the class; "" when none or no rules.
    QString GetUnderRules(const QString& login, const ClassLabelName& className);
    // Nothing when the class has no row.
    void SetUnderRules(const QString& login, const ClassLabelName& className, const QString& text);
};

class CGerarchiaClassiSet : public RecordSet {
public:
    explicit CGerarchiaClassiSet(const QSqlDatabase& db = {});
    void AddClass(const QString& login, const ClassLabelName& className, const ClassLabelName& superclass);
    // Deletes the class's first row only.
    void DeleteClass(const QString& login, const ClassLabelName& className);
    // Appends every class of the user (not "NULL") and its superclass to the two parallel lists.
    void ListClasses(QList<ClassLabelName>& superclasses, QList<ClassLabelName>& classes, const QString& login);
    // The user's classes alone, in row order.
    QList<ClassLabelName> ListClasses(const QString& login);
    void RenameUser(const QString& oldLogin, const QString& newLogin);
};

class CLabelSet : public RecordSet {
public:
    explicit CLabelSet(const QSqlDatabase& db = {});
    // Answers the new label's id.
    qint64 AddLabel(const QString& login, const ClassLabelName& className, const ClassLabelName& label);
    // The id of the first row of the label, or -1.
    qint64 GetLabelId(const QString& login, const ClassLabelName& className, const ClassLabelName& label);
    // Nothing when no row has the id (or its name is empty).
    std::optional<ClassLabelName> GetLabelName(qint64 labelId);
    // The names of every label row of the class, "ROOT" included, in row order.
    QList<ClassLabelName> GetLabelNames(const QString& login, const ClassLabelName& className);
    // Deletes the label's first row; when only the class's "ROOT" row remains, deletes it too.
    void DeleteLabel(const QString& login, const ClassLabelName& label, const ClassLabelName& className);
    // Deletes every row of the class, its "ROOT" row included (a label named "NULL" stays).
    void DeleteClassLabels(const QString& login, const ClassLabelName& className);
    void RenameUser(const QString& oldLogin, const QString& newLogin);
};

class CGerarchiaLabelSet : public RecordSet {
public:
    explicit CGerarchiaLabelSet(const QSqlDatabase& db = {});
    void AddLink(qint64 parentId, qint64 childId);
};

// A class's labels with their parents' names, ordered so that the top labels come first and
// every other label follows its parent.
class CGerarchiaLabelJoinSet : public RecordSet {
public:
    explicit CGerarchiaLabelJoinSet(const QSqlDatabase& db = {});
    // Appends to the two parallel lists (which the order then rearranges as a whole).
    void ListLabels(const QString& login, const ClassLabelName& className, QList<ClassLabelName>& parents,
                    QList<ClassLabelName>& labels);

    // Orders parallel lists in place: top labels ("ROOT" parent) first, then breadth first
    // every label after its parent. Labels whose parent is not placed stay at the end in
    // the order they had.
    static void OrderLabels(QList<ClassLabelName>& parents, QList<ClassLabelName>& labels);
};

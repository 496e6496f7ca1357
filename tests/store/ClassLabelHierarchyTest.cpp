/*
 * Checks how CClassLabelHierarchy loads one user's classes and labels from the class and label
 * tables. Classes are ordered so each follows its superclass, each class's labels come
 * parent-first, and the Find methods return indices into those orders. Classes that never reach
 * ROOT are still loaded but placed last with empty paths.
 */
#include "store/ClassLabelHierarchy.h"
#include "store/ClassLabelRecords.h"
#include "tests/common/StoredNames.h"
#include "tests/store/StoreTestSupport.h"

namespace {

const QString kUser = QStringLiteral("anna");

// Stored names of all loaded classes, by index, showing the order the loader chose.
QStringList Classes(const CClassLabelHierarchy& h)
{
    QStringList names;
    for (int i = 0; i < h.GetClassCount(); ++i) names.append(h.ClassName(i).Stored());
    return names;
}

QStringList SuperClasses(const CClassLabelHierarchy& h)
{
    QStringList names;
    // Superclass names in the same index order as Classes.
    for (int i = 0; i < h.GetClassCount(); ++i) names.append(h.SuperClassName(i).Stored());
    return names;
}

// Stores a label with its link to its parent (the parent row made first when missing).
void StoreLabel(const char* classText, const char* parentText, const char* labelText)
{
    const ClassLabelName className = StoredName(classText);
    const ClassLabelName parent = StoredName(parentText);
    const ClassLabelName label = StoredName(labelText);
    CLabelSet labels;
    // GetLabelId reports a missing label as negative; reusing an existing row means ROOT is added
    // once per class and an earlier label can serve as parent.
    qint64 parentId = labels.GetLabelId(kUser, className, parent);
    if (parentId < 0) parentId = labels.AddLabel(kUser, className, parent);
    const qint64 id = labels.AddLabel(kUser, className, label);
    CGerarchiaLabelSet().AddLink(parentId, id);
}

using ClassLabelHierarchyTest = StoreTest;

}  // namespace

TEST_F(ClassLabelHierarchyTest, LoaderPutsTopClassesFirstAndEveryClassAfterItsSuperclass)
{
    CGerarchiaClassiSet tree;
    tree.AddClass(kUser, StoredName("B"), StoredName("A"));
    tree.AddClass(kUser, StoredName("A"), StoredName("ROOT"));
    tree.AddClass(kUser, StoredName("C"), StoredName("ROOT"));
    tree.AddClass(kUser, StoredName("D"), StoredName("A"));
    // Another user's class, which the load for kUser must leave out.
    tree.AddClass(QStringLiteral("other"), StoredName("E"), StoredName("ROOT"));
    StoreLabel("A", "ROOT", "title");
    StoreLabel("A", "title", "author");
    StoreLabel("A", "ROOT", "date");

    CClassLabelHierarchy h;
    h.LoadHierarchy(kUser);
    // Top classes A and C keep insertion order, then B and D follow under A.
    EXPECT_EQ(Classes(h), (QStringList{"A", "C", "B", "D"}));
    EXPECT_EQ(SuperClasses(h), (QStringList{"ROOT", "ROOT", "A", "A"}));
    // Labels of A come parent-first: title and date under ROOT, then author under title.
    EXPECT_EQ(ClassLabelName::StoredOf(h.LabelNames(0)), (QStringList{"title", "date", "author"}));
    EXPECT_EQ(ClassLabelName::StoredOf(h.ParentLabelNames(0)), (QStringList{"ROOT", "ROOT", "title"}));
    EXPECT_EQ(h.GetLabelCount(1), 0);

    // ROOT is never a class; FindSuperClass returns the first class index with that superclass, so
    // ROOT gives 0 (A) and A gives 2 (B).
    EXPECT_EQ(h.FindClass(StoredName(QStringLiteral("ROOT"))), -1);
    EXPECT_EQ(h.FindSuperClass(StoredName(QStringLiteral("ROOT"))), 0);
    EXPECT_EQ(h.FindSuperClass(StoredName(QStringLiteral("A"))), 2);
    EXPECT_EQ(h.FindClass(StoredName(QStringLiteral("D"))), 3);
    EXPECT_EQ(h.FindLabel(0, StoredName(QStringLiteral("author"))), 2);
    // Gives 2, the index of author, the first label whose parent is title.
    EXPECT_EQ(h.FindParentLabel(0, StoredName(QStringLiteral("title"))), 2);
    EXPECT_EQ(h.FindLabel(1, StoredName(QStringLiteral("author"))), -1);
    // The path runs from the top class down to the class, leaving out ROOT.
    EXPECT_EQ(h.ClassPath(3), (QStringList{"A", "D"}));
}

TEST_F(ClassLabelHierarchyTest, ClassesWithoutAWayToRootComeLastAndHaveNoPath)
{
    CGerarchiaClassiSet tree;
    tree.AddClass(kUser, StoredName("X"), StoredName("lost"));  // unknown superclass
    tree.AddClass(kUser, StoredName("Y"), StoredName("Z"));     // Y and Z form a cycle
    tree.AddClass(kUser, StoredName("Z"), StoredName("Y"));
    tree.AddClass(kUser, StoredName("S"), StoredName("S"));  // its own superclass
    tree.AddClass(kUser, StoredName("T"), StoredName("ROOT"));

    CClassLabelHierarchy h;
    h.LoadHierarchy(kUser);
    ASSERT_EQ(h.GetClassCount(), 5);
    // Only T reaches ROOT, so it alone comes first and has a path; the other four follow with
    // empty paths.
    EXPECT_EQ(h.ClassName(0).Stored(), "T");
    EXPECT_EQ(h.ClassPath(0), QStringList{"T"});
    for (int i = 1; i < 5; ++i) EXPECT_TRUE(h.ClassPath(i).isEmpty()) << h.ClassName(i).Stored().toStdString();
}

TEST_F(ClassLabelHierarchyTest, AUserWithoutClassesLoadsEmpty)
{
    CClassLabelHierarchy h;
    h.LoadHierarchy(kUser);
    EXPECT_EQ(h.GetClassCount(), 0);
    EXPECT_EQ(h.FindSuperClass(StoredName(QStringLiteral("ROOT"))), -1);
}

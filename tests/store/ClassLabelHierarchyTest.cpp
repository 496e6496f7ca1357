#include "store/ClassLabelHierarchy.h"
#include "store/ClassLabelRecords.h"
#include "tests/store/StoreTestSupport.h"

namespace {

const QString kUser = QStringLiteral("anna");

QStringList Classes(const CClassLabelHierarchy& h)
{
    QStringList names;
    for (int i = 0; i < h.GetClassCount(); ++i) names.append(h.GetClass(i));
    return names;
}

QStringList SuperClasses(const CClassLabelHierarchy& h)
{
    QStringList names;
    for (int i = 0; i < h.GetClassCount(); ++i) names.append(h.GetSuperClass(i));
    return names;
}

// Stores a label with its link to its parent (the parent row made first when missing).
void StoreLabel(const QString& className, const QString& parent, const QString& label)
{
    CLabelSet labels;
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
    tree.AddClass(kUser, QStringLiteral("B"), QStringLiteral("A"));
    tree.AddClass(kUser, QStringLiteral("A"), QStringLiteral("ROOT"));
    tree.AddClass(kUser, QStringLiteral("C"), QStringLiteral("ROOT"));
    tree.AddClass(kUser, QStringLiteral("D"), QStringLiteral("A"));
    tree.AddClass(QStringLiteral("other"), QStringLiteral("E"), QStringLiteral("ROOT"));
    StoreLabel(QStringLiteral("A"), QStringLiteral("ROOT"), QStringLiteral("title"));
    StoreLabel(QStringLiteral("A"), QStringLiteral("title"), QStringLiteral("author"));
    StoreLabel(QStringLiteral("A"), QStringLiteral("ROOT"), QStringLiteral("date"));

    CClassLabelHierarchy h;
    h.LoadHierarchy(kUser);
    EXPECT_EQ(Classes(h), (QStringList{"A", "C", "B", "D"}));
    EXPECT_EQ(SuperClasses(h), (QStringList{"ROOT", "ROOT", "A", "A"}));
    EXPECT_EQ(h.GetLabels(0), (QStringList{"title", "date", "author"}));
    EXPECT_EQ(h.GetParentLabels(0), (QStringList{"ROOT", "ROOT", "title"}));
    EXPECT_EQ(h.GetLabelCount(1), 0);

    EXPECT_EQ(h.FindClass(QStringLiteral("ROOT")), -1);
    EXPECT_EQ(h.FindSuperClass(QStringLiteral("ROOT")), 0);
    EXPECT_EQ(h.FindSuperClass(QStringLiteral("A")), 2);
    EXPECT_EQ(h.FindClass(QStringLiteral("D")), 3);
    EXPECT_EQ(h.FindLabel(0, QStringLiteral("author")), 2);
    EXPECT_EQ(h.FindParentLabel(0, QStringLiteral("title")), 2);
    EXPECT_EQ(h.FindLabel(1, QStringLiteral("author")), -1);
    EXPECT_EQ(h.ClassPath(3), (QStringList{"A", "D"}));
}

TEST_F(ClassLabelHierarchyTest, ClassesWithoutAWayToRootComeLastAndHaveNoPath)
{
    CGerarchiaClassiSet tree;
    tree.AddClass(kUser, QStringLiteral("X"), QStringLiteral("lost"));  // unknown superclass
    tree.AddClass(kUser, QStringLiteral("Y"), QStringLiteral("Z"));     // Y and Z form a cycle
    tree.AddClass(kUser, QStringLiteral("Z"), QStringLiteral("Y"));
    tree.AddClass(kUser, QStringLiteral("S"), QStringLiteral("S"));  // its own superclass
    tree.AddClass(kUser, QStringLiteral("T"), QStringLiteral("ROOT"));

    CClassLabelHierarchy h;
    h.LoadHierarchy(kUser);
    ASSERT_EQ(h.GetClassCount(), 5);
    EXPECT_EQ(h.GetClass(0), "T");
    EXPECT_EQ(h.ClassPath(0), QStringList{"T"});
    for (int i = 1; i < 5; ++i) EXPECT_TRUE(h.ClassPath(i).isEmpty()) << h.GetClass(i).toStdString();
}

TEST_F(ClassLabelHierarchyTest, AUserWithoutClassesLoadsEmpty)
{
    CClassLabelHierarchy h;
    h.LoadHierarchy(kUser);
    EXPECT_EQ(h.GetClassCount(), 0);
    EXPECT_EQ(h.FindSuperClass(QStringLiteral("ROOT")), -1);
}

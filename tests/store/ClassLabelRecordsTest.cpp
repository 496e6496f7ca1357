/*
 * Checks the class and label record sets: CLabelSet rows per user, class and label,
 * CGerarchiaLabelSet links between label ids, listing and static ordering in
 * CGerarchiaLabelJoinSet, CGerarchiaClassiSet class-to-superclass rows, and the rules text kept by
 * CClassesSet. StoreLinks builds labels and links through these sets, List reads them back as
 * parallel parent and label lists, and the tests compare stored names.
 */
#include "store/ClassLabelRecords.h"
#include "tests/common/StoredNames.h"
#include "tests/store/StoreTestSupport.h"

namespace {

const QString kAnna = QStringLiteral("anna");
const ClassLabelName kInvoice = StoredName(QStringLiteral("invoice"));
const ClassLabelName kRoot = StoredName(QStringLiteral("ROOT"));

class ClassLabelRecordsTest : public StoreTest {
protected:
    // Stores the labels of a class and their links, in the given order of links.
    void StoreLinks(const ClassLabelName& className,
                    const std::vector<std::pair<const char*, const char*>>& childParent)
    {
        CLabelSet labels;
        CGerarchiaLabelSet links;
        // Returns a label's existing id or adds it, so a name used in several pairs gets one row;
        // a missing label gives -1, so id > 0 picks only stored ones.
        const auto idOf = [&](const ClassLabelName& name) {
            qint64 id = labels.GetLabelId(kAnna, className, name);
            return id > 0 ? id : labels.AddLabel(kAnna, className, name);
        };
        for (const auto& [child, parent] : childParent) {
            // The parent id is fetched in its own statement, so the parent row is added before the
            // child's whatever the argument evaluation order.
            const qint64 parentId = idOf(StoredName(QString::fromLatin1(parent)));
            links.AddLink(parentId, idOf(StoredName(QString::fromLatin1(child))));
        }
    }
    // Lists kAnna's labels of one class through the join set and returns parent names and label
    // names as two parallel lists.
    std::pair<QStringList, QStringList> List(const QString& className)
    {
        QList<ClassLabelName> parents, labels;
        CGerarchiaLabelJoinSet().ListLabels(kAnna, StoredName(className), parents, labels);
        return {ClassLabelName::StoredOf(parents), ClassLabelName::StoredOf(labels)};
    }
};

// Builds a QStringList from Latin-1 literals to keep expectations short.
QStringList L(std::initializer_list<const char*> names)
{
    QStringList list;
    for (const char* n : names) list.append(QString::fromLatin1(n));
    return list;
}

}  // namespace

TEST_F(ClassLabelRecordsTest, LabelsComeTopFirstAndEachAfterItsParent)
{
    // Links go in child-first, B before its parent A, yet the listing returns A and C under ROOT
    // first, then B under A, then D under B.
    StoreLinks(kInvoice, {{"B", "A"}, {"A", "ROOT"}, {"C", "ROOT"}, {"D", "B"}});
    const auto [parents, labels] = List(kInvoice.Stored());
    EXPECT_EQ(labels, L({"A", "C", "B", "D"}));
    EXPECT_EQ(parents, L({"ROOT", "ROOT", "A", "B"}));

    StoreLinks(StoredName(QStringLiteral("single")), {{"A", "ROOT"}});
    EXPECT_EQ(List(QStringLiteral("single")).second, L({"A"}));
    // A class with no rows lists both parents and labels empty.
    EXPECT_TRUE(List(QStringLiteral("empty")).second.isEmpty());
    EXPECT_TRUE(List(QStringLiteral("empty")).first.isEmpty());
}

TEST(LabelOrderTest, OrphansEndUpBehindAndTheLoopEnds)
{
    struct Case {
        const char* name;
        QStringList parents, labels, expectedParents, expectedLabels;
    };
    // In "deep", A under ROOT goes first and B, C, D each follow their parent; labels whose parent
    // is neither ROOT nor a listed label end up behind all others, and with no label under ROOT,
    // as in "all orphans", the lists stay as given.
    const std::vector<Case> cases{
        {"orphan parent", L({"X", "ROOT", "A"}), L({"O", "A", "B"}), L({"ROOT", "A", "X"}), L({"A", "B", "O"})},
        {"orphan chain", L({"Y", "X", "ROOT"}), L({"P", "O", "A"}), L({"ROOT", "X", "Y"}), L({"A", "O", "P"})},
        {"all orphans", L({"X", "Y"}), L({"O", "P"}), L({"X", "Y"}), L({"O", "P"})},
        {"deep", L({"B", "ROOT", "A", "C"}), L({"C", "A", "B", "D"}), L({"ROOT", "A", "B", "C"}),
         L({"A", "B", "C", "D"})},
    };
    for (const Case& c : cases) {
        QList<ClassLabelName> parents = StoredNames(c.parents);
        QList<ClassLabelName> labels = StoredNames(c.labels);
        // Reorders both lists in place; checking parents too shows each label stays paired with
        // its parent.
        CGerarchiaLabelJoinSet::OrderLabels(parents, labels);
        EXPECT_EQ(ClassLabelName::StoredOf(labels), c.expectedLabels) << c.name;
        EXPECT_EQ(ClassLabelName::StoredOf(parents), c.expectedParents) << c.name;
    }
}

TEST_F(ClassLabelRecordsTest, DeletingTheLastLabelRemovesTheClassRootRow)
{
    StoreLinks(kInvoice, {{"A", "ROOT"}, {"B", "ROOT"}});
    CLabelSet set;
    const auto rows = [&] {
        // Counts every invoice row in ComponenteLogica, the ROOT row included, for any user.
        return Db::Scalar(db(), QStringLiteral("SELECT COUNT(*) FROM \"ComponenteLogica\" WHERE CLASSE = ?"),
                          {kInvoice.Stored()})
            .toInt();
    };
    // ROOT, A and B make three rows.
    EXPECT_EQ(rows(), 3);
    set.DeleteLabel(kAnna, StoredName(QStringLiteral("A")), kInvoice);
    EXPECT_EQ(rows(), 2);
    // Deleting A leaves B and the ROOT row.
    EXPECT_GT(set.GetLabelId(kAnna, kInvoice, kRoot), 0);
    set.DeleteLabel(kAnna, StoredName(QStringLiteral("B")), kInvoice);
    // B was the last label, so its deletion also drops the ROOT row, taking the count from 2 to 0.
    EXPECT_EQ(rows(), 0);
    set.DeleteLabel(kAnna, StoredName(QStringLiteral("B")), kInvoice);  // nothing left: nothing happens
    EXPECT_EQ(rows(), 0);

    // A lone remaining row that is not "ROOT" is a real label and stays.
    set.AddLabel(kAnna, StoredName(QStringLiteral("bare")), StoredName(QStringLiteral("A")));
    set.AddLabel(kAnna, StoredName(QStringLiteral("bare")), StoredName(QStringLiteral("B")));
    // DeleteLabel takes user, label, class, the reverse of AddLabel's class, label.
    set.DeleteLabel(kAnna, StoredName(QStringLiteral("A")), StoredName(QStringLiteral("bare")));
    EXPECT_GT(set.GetLabelId(kAnna, StoredName(QStringLiteral("bare")), StoredName(QStringLiteral("B"))), 0);
}

TEST_F(ClassLabelRecordsTest, LabelIdsNamesAndTheNullMark)
{
    CLabelSet set;
    const qint64 root = set.AddLabel(kAnna, kInvoice, kRoot);
    const qint64 a = set.AddLabel(kAnna, kInvoice, StoredName(QStringLiteral("A")));
    // A label named NULL; unlike A, it is not moved by RenameUser below.
    set.AddLabel(kAnna, kInvoice, StoredName(QStringLiteral("NULL")));
    EXPECT_EQ(set.GetLabelId(kAnna, kInvoice, StoredName(QStringLiteral("A"))), a);
    // A missing label gives -1.
    EXPECT_EQ(set.GetLabelId(kAnna, kInvoice, StoredName(QStringLiteral("Z"))), -1);
    EXPECT_EQ(set.GetLabelName(root), kRoot);

    set.RenameUser(kAnna, QStringLiteral("anne"));
    EXPECT_EQ(set.GetLabelId(QStringLiteral("anne"), kInvoice, StoredName(QStringLiteral("A"))), a);
    EXPECT_GT(set.GetLabelId(kAnna, kInvoice, StoredName(QStringLiteral("NULL"))), 0);  // keeps its old login

    set.DeleteLabel(QStringLiteral("anne"), StoredName(QStringLiteral("A")), kInvoice);
    // A deleted label's id no longer has a name.
    EXPECT_EQ(set.GetLabelName(a), std::nullopt);
    set.AddLabel(QStringLiteral("anne"), kInvoice, StoredName(QStringLiteral("B")));
    set.AddLabel(kAnna, kInvoice, StoredName(QStringLiteral("C")));
    // Removes all of anne's rows of the class, ROOT included.
    set.DeleteClassLabels(QStringLiteral("anne"), kInvoice);
    EXPECT_EQ(set.GetLabelId(QStringLiteral("anne"), kInvoice, kRoot), -1);
    EXPECT_EQ(set.GetLabelId(QStringLiteral("anne"), kInvoice, StoredName(QStringLiteral("B"))), -1);
    EXPECT_GT(set.GetLabelId(kAnna, kInvoice, StoredName(QStringLiteral("C"))), 0);  // another user's rows stay
}

TEST_F(ClassLabelRecordsTest, ClassesListRenameAndUnderstandingRules)
{
    CGerarchiaClassiSet hierarchy;
    hierarchy.AddClass(kAnna, StoredName(QStringLiteral("letter")), kRoot);
    hierarchy.AddClass(kAnna, kInvoice, StoredName(QStringLiteral("letter")));
    hierarchy.AddClass(kAnna, StoredName(QStringLiteral("NULL")), kRoot);
    hierarchy.AddClass(QStringLiteral("bruno"), StoredName(QStringLiteral("memo")), kRoot);
    QList<ClassLabelName> supers, classes;
    // Leaves out the class named NULL and bruno's class, returning parallel superclass and class
    // lists in insertion order.
    hierarchy.ListClasses(supers, classes, kAnna);
    EXPECT_EQ(classes, (QList<ClassLabelName>{StoredName(QStringLiteral("letter")), kInvoice}));
    EXPECT_EQ(supers, (QList<ClassLabelName>{kRoot, StoredName(QStringLiteral("letter"))}));

    hierarchy.AddClass(kAnna, kInvoice, kRoot);
    // Removes invoice's row under letter, so both remaining superclasses are ROOT.
    hierarchy.DeleteClass(kAnna, kInvoice);  // first row only
    supers.clear();
    classes.clear();
    hierarchy.ListClasses(supers, classes, kAnna);
    EXPECT_EQ(supers, (QList<ClassLabelName>{kRoot, kRoot}));

    hierarchy.RenameUser(kAnna, QStringLiteral("anne"));
    supers.clear();
    classes.clear();
    // The one-argument overload returns only class names, now found under anne.
    EXPECT_EQ(hierarchy.ListClasses(QStringLiteral("anne")),
              (QList<ClassLabelName>{StoredName(QStringLiteral("letter")), kInvoice}));

    CClassesSet set;
    // Without a Classe row, reading gives a null QString.
    EXPECT_EQ(set.GetUnderRules(kAnna, kInvoice), QString());
    set.SetUnderRules(kAnna, kInvoice, QStringLiteral("lost"));  // no row: nothing
    set.AddClass(kAnna, kInvoice);
    set.AddClass(kAnna, kInvoice);  // a class added again gets a second row
    // A 70000-character rules text, longer than 65535, must come back whole.
    QString rules(70000, QLatin1Char('r'));
    set.SetUnderRules(kAnna, kInvoice, rules);
    EXPECT_EQ(set.GetUnderRules(kAnna, kInvoice), rules);
    // Only one of the two duplicate rows gets the rules; the other keeps UNDERRULES null.
    EXPECT_EQ(Db::Scalar(db(), QStringLiteral("SELECT COUNT(*) FROM \"Classe\" WHERE UNDERRULES IS NULL"), {}).toInt(),
              1);
}

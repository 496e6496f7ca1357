/*
 * Checks CDecisionTree through small hand-made instance lists: the tree's shape, cuts, leaf
 * contents, load trace and flags after Build_Tree, and the labels Classify_Instance gives. The
 * TreeTest fixture owns one symbol table and one tree. Its helpers make instances and classify
 * throw-away probes against that tree. Some tests alter nodes, flags or counts by hand to reach
 * cases building never makes, and restore the links afterwards. The last test checks the
 * per-variable statistics at a batch root against counts worked out by hand.
 */
#include "TreeFixtures.h"

#include "platform/Errors.h"

using namespace treetest;

namespace {

struct TreeTest : ::testing::Test {
    CSymbolTable symbols;
    CDecisionTree tree;
    // S returns the symbol table's address for a text, the form that names and labels are compared
    // in.
    const char* S(const char* t) { return symbols.Symbol_Address(t); }
    Instance_Node* I(const char* label, std::initializer_list<V> values) { return Make(symbols, label, values); }
    // Classifies a throw-away instance.
    const char* Classify(std::initializer_list<V> values)
    {
        // The unique_ptr frees the probe after classifying; "?" is only a placeholder label.
        std::unique_ptr<Instance_Node> i(I("?", values));
        return tree.Classify_Instance(i.get());
    }
};

}  // namespace

TEST_F(TreeTest, OneClassBuildsOneLeafKeepingTheListOrder)
{
    Instance_Node* a = I("1", {{"x", 3.0}});
    Instance_Node* b = I("1", {{"x", 1.0}});
    tree.Build_Tree(List({a, b}));
    ASSERT_NE(tree.root, nullptr);
    EXPECT_FALSE(Is_Decision_Node(tree.root));
    EXPECT_EQ(Saved(tree.root), (std::vector<const Instance_Node*>{a, b}));
    // One leaf gives the single mark "!". The leaf keeps its instances in the order of the list it
    // was built from.
    EXPECT_EQ(tree.load_trace, "!");
    EXPECT_STREQ(Classify({{"x", 9.0}}), "1");
}

TEST_F(TreeTest, TwoClassesSplitAtTheMidpointAndEqualValuesGoRight)
{
    Instance_Node* a = I("a", {{"x", 1.0}});
    Instance_Node* b = I("b", {{"x", 2.0}});
    tree.Build_Tree(List({a, b}));
    Tree_Node* r = tree.root;
    ASSERT_TRUE(Is_Decision_Node(r));
    EXPECT_STREQ(r->best_variable->name, "x");
    // The cut is the midpoint of 1 and 2. A value equal to the cut goes right, so 1.5 gives "b"
    // while 1.49 gives "a".
    EXPECT_FLOAT_EQ(r->best_variable->installed_cut, 1.5f);
    EXPECT_EQ(r->flags & kStaleFlag, 0);
    EXPECT_EQ(Saved(r->left), std::vector<const Instance_Node*>{a});
    EXPECT_EQ(Saved(r->right), std::vector<const Instance_Node*>{b});
    // A decision node then its two leaves yields "?!!".
    EXPECT_EQ(tree.load_trace, "?!!");
    EXPECT_STREQ(Classify({{"x", 1.49}}), "a");
    EXPECT_STREQ(Classify({{"x", 1.5}}), "b");
}

TEST_F(TreeTest, ChildrenReceiveTheirInstancesReversed)
{
    Instance_Node* A = I("a", {{"x", 1.0}, {"y", 1.0}});
    Instance_Node* B = I("b", {{"x", 1.0}, {"y", 2.0}});
    Instance_Node* C = I("a", {{"x", 1.0}, {"y", 1.0}});
    Instance_Node* D = I("c", {{"x", 5.0}, {"y", 1.0}});
    Instance_Node* E = I("c", {{"x", 6.0}, {"y", 2.0}});
    Instance_Node* F = I("c", {{"x", 7.0}, {"y", 1.0}});
    tree.Build_Tree(List({A, B, C, D, E, F}));
    Tree_Node* r = tree.root;
    ASSERT_TRUE(Is_Decision_Node(r));
    EXPECT_STREQ(r->best_variable->name, "x");
    ASSERT_TRUE(Is_Decision_Node(r->left));
    // The right leaf gets D, E, F reversed as F, E, D. The left child gets A, B, C as C, B, A, and
    // its y split reverses them again.
    EXPECT_EQ(Saved(r->right), (std::vector<const Instance_Node*>{F, E, D}));
    // The left child splits on y; its left leaf holds A and C, reversed twice.
    EXPECT_EQ(Saved(r->left->left), (std::vector<const Instance_Node*>{A, C}));
}

TEST_F(TreeTest, MissingValuesAreWeighedByBothSubtreesHalved)
{
    std::vector<Instance_Node*> items;
    for (int k = 0; k < 2; ++k) items.push_back(I("a", {{"x", 1.0}}));
    for (int k = 0; k < 4; ++k) items.push_back(I("b", {{"x", 2.0}}));
    tree.Build_Tree(List(items));
    // A missing x sends the instance down both sides at half weight: a counts 2/2 = 1 and b counts
    // 4/2 = 2, so "b" wins.
    EXPECT_STREQ(Classify({Missing("x")}), "b");
    EXPECT_EQ(Counts(tree.root->leaf_counts), (std::map<std::string, float>{{"a", 1.0f}, {"b", 2.0f}}));
}

TEST_F(TreeTest, OneSidedAndChildlessDecisionNodesStillAnswer)
{
    tree.Build_Tree(List({I("a", {{"x", 1.0}}), I("b", {{"x", 2.0}})}));
    Tree_Node* r = tree.root;
    Tree_Node* right = r->right;
    // The children are unlinked by hand and restored at the end, so the tree is torn down with its
    // own nodes.
    r->right = nullptr;
    EXPECT_STREQ(Classify({{"x", 9.0}}), "a");  // only a left child: every instance goes left
    Tree_Node* left = r->left;
    r->left = nullptr;
    // With no child left, the node's own decision_counts decide; a single b count of 1 makes the
    // answer "b".
    r->decision_counts = tree.Class_Store().Add_Class_Count(r->decision_counts, S("b"), 1.0f);
    EXPECT_STREQ(Classify({{"x", 1.0}}), "b");  // no child: the node's own counts
    r->left = left;
    r->right = right;
}

TEST_F(TreeTest, PrunedNodeClassifiesByEverythingBelowIt)
{
    std::vector<Instance_Node*> items;
    for (int k = 0; k < 3; ++k) items.push_back(I("b", {{"x", 5.0}}));
    items.push_back(I("a", {{"x", 1.0}}));
    tree.Build_Tree(List(items));
    // A pruned root answers by all the counts below it, 3 b against 1 a, instead of sending x=0
    // down to the a leaf.
    tree.root->flags |= kPrunedFlag;
    EXPECT_STREQ(Classify({{"x", 0.0}}), "b");
    tree.root->flags &= ~kPrunedFlag;
    EXPECT_STREQ(Classify({{"x", 0.0}}), "a");
}

TEST_F(TreeTest, UnrunnableInstancesRefuseWithTheirMessage)
{
    tree.Build_Tree(List({I("a", {{"x", 1.0}}), I("b", {{"x", 2.0}})}));
    // The tree tests x, and this instance has only y.
    std::unique_ptr<Instance_Node> other(I("a", {{"y", 1.0}}));
    try {
        tree.Classify_Instance(other.get());
        FAIL();
    } catch (const VeltraError& e) {
        EXPECT_EQ(e.text(), "Error: unknown variable:x");
    }
    try {
        // x was built as a number, so a symbolic x is rejected as fatal.
        tree.Update_Tree(I("a", {Sym("x", "red")}));
        FAIL();
    } catch (const VeltraError& e) {
        EXPECT_EQ(e.text(), "Fatal error: inconsistent variable");
    }
}

TEST_F(TreeTest, DegenerateFloatCutsDoNotRecurseForEver)
{
    // As floats both values round to 16777216, since 16777217 needs more than a float's 24-bit
    // mantissa. No cut can part them, so the root must stay a leaf.
    tree.Build_Tree(List({I("a", {{"x", 16777216.0}}), I("b", {{"x", 16777217.0}})}));
    EXPECT_FALSE(Is_Decision_Node(tree.root));
}

// A batch root's statistics, counted by hand from four instances, whether every instance
// gives both variables a number in the same order or not.
TEST_F(TreeTest, BatchRootCountsEveryVariableAsCountedByHand)
{
    using Classes = std::map<std::string, float>;
    struct Expected {
        float known;
        Classes all, missing;
        std::map<double, Classes> values;
    };
    struct Case {
        const char* what;
        Instance_Node* third;  // the b instance with x = 3
        Expected y;
    };
    // y holds 5 for a, 6 for a, 5 for the third instance (b) and 7 for b. So value 5 counts one a
    // and one b.
    const Expected yAll{4.0f, {{"a", 2.0f}, {"b", 2.0f}}, {}, {{5.0, {{"a", 1.0f}, {"b", 1.0f}}}, {6.0, {{"a", 1.0f}}}, {7.0, {{"b", 1.0f}}}}};
    const std::vector<Case> cases = {
        {"alike", I("b", {{"x", 3.0}, {"y", 5.0}}), yAll},
        {"other order", I("b", {{"y", 5.0}, {"x", 3.0}}), yAll},
        {"missing y", I("b", {{"x", 3.0}, Missing("y")}),
         {3.0f, {{"a", 2.0f}, {"b", 2.0f}}, {{"b", 1.0f}}, {{5.0, {{"a", 1.0f}}}, {6.0, {{"a", 1.0f}}}, {7.0, {{"b", 1.0f}}}}}},
        {"no y", I("b", {{"x", 3.0}}),
         {3.0f, {{"a", 2.0f}, {"b", 1.0f}}, {}, {{5.0, {{"a", 1.0f}}}, {6.0, {{"a", 1.0f}}}, {7.0, {{"b", 1.0f}}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDecisionTree t;
        t.Build_Tree(List({I("a", {{"x", 1.0}, {"y", 5.0}}), I("a", {{"x", 2.0}, {"y", 6.0}}), c.third,
                           I("b", {{"x", 4.0}, {"y", 7.0}})}));
        Tree_Node* r = t.root;
        ASSERT_TRUE(Is_Decision_Node(r));
        EXPECT_STREQ(r->best_variable->name, "x");
        // x runs 1, 2, 3, 4 with labels a, a, b, b, so the cut falls midway between 2 and 3 at
        // 2.5.
        EXPECT_FLOAT_EQ(r->best_variable->installed_cut, 2.5f);
        t.Store_Kept_Scores(r);  // value trees that kept cuts hold, made again
        EXPECT_EQ(Counts(r->decision_counts), (Classes{{"a", 2.0f}, {"b", 2.0f}}));
        // The x statistics are the same in every case, since all four instances give x a number.
        const Expected x{4.0f, {{"a", 2.0f}, {"b", 2.0f}}, {}, {{1.0, {{"a", 1.0f}}}, {2.0, {{"a", 1.0f}}}, {3.0, {{"b", 1.0f}}}, {4.0, {{"b", 1.0f}}}}};
        for (const auto& [name, want] : {std::pair{"x", x}, std::pair{"y", c.y}}) {
            SCOPED_TRACE(name);
            const Variable_Node* var = CVariableList::Lookup_Variable(r->variables, S(name));
            ASSERT_NE(var, nullptr);
            EXPECT_EQ(var->vartype, NUMERIC);
            // A missing y drops known_total to 3 and counts the b under missing_counts. An
            // instance without y drops out of y's all_counts entirely, leaving b at 1.
            EXPECT_FLOAT_EQ(var->known_total, want.known);
            EXPECT_EQ(Counts(var->all_counts), want.all);
            EXPECT_EQ(Counts(var->missing_counts), want.missing);
            std::map<double, Classes> values;
            Walk_Ascending(var->values, [&](const Value_Count_Node* v) { values[v->number] = Counts(v->class_counts); });
            EXPECT_EQ(values, want.values);
        }
    }
}

#include "TreeFixtures.h"

using namespace treetest;

namespace {

struct UpdateTest : ::testing::Test {
    CSymbolTable symbols;
    CDecisionTree tree;
    std::set<const Instance_Node*> added;
    Instance_Node* I(const char* label, std::initializer_list<V> values) { return Make(symbols, label, values); }
    Instance_Node* Add(const char* label, std::initializer_list<V> values)
    {
        Instance_Node* i = I(label, values);
        added.insert(i);
        tree.Update_Tree(i);
        return i;
    }
};

}  // namespace

TEST_F(UpdateTest, ASecondClassExpandsTheLeafAndTheSameClassDoesNot)
{
    Instance_Node* a = Add("a", {{"x", 1.0}});
    Add("b", {{"x", 2.0}});
    ASSERT_TRUE(Is_Decision_Node(tree.root));
    EXPECT_FALSE(Is_Decision_Node(tree.root->left));
    EXPECT_FALSE(Is_Decision_Node(tree.root->right));
    EXPECT_EQ(Saved(tree.root->left), std::vector<const Instance_Node*>{a});

    Tree_Node* left = tree.root->left;
    Instance_Node* same = Add("a", {{"x", 0.5}});
    EXPECT_EQ(tree.root->left, left);
    EXPECT_FALSE(Is_Decision_Node(left));
    EXPECT_EQ(Saved(left), (std::vector<const Instance_Node*>{same, a}));
    EXPECT_EQ(Check_Tree(tree, added), "");
}

TEST_F(UpdateTest, AMissingTestValueStopsAtTheNode)
{
    Add("a", {{"x", 1.0}});
    Add("b", {{"x", 2.0}});
    Instance_Node* m = Add("a", {Missing("x")});
    EXPECT_EQ(Saved(tree.root), std::vector<const Instance_Node*>{m});
    EXPECT_EQ(tree.root->flags & kStaleFlag, 0);
    EXPECT_EQ(Check_Tree(tree, added), "");
}

TEST_F(UpdateTest, CollapsingGathersTheWholeSubtreeIntoOneLeaf)
{
    Add("a", {{"x", 1.0}});
    Add("b", {{"x", 2.0}});
    Add("c", {{"x", 3.0}});
    Add("a", {Missing("x")});
    Tree_Node* r = tree.root;
    EXPECT_EQ(tree.Collapse_Subtree(r), r);
    EXPECT_FALSE(Is_Decision_Node(r));
    EXPECT_EQ(r->left, nullptr);
    EXPECT_EQ(r->right, nullptr);
    EXPECT_EQ(Check_Tree(tree, added), "");
    EXPECT_EQ(Counts(r->leaf_counts), (std::map<std::string, float>{{"a", 2.0f}, {"b", 1.0f}, {"c", 1.0f}}));
}

TEST_F(UpdateTest, TransposingOverTwoLeavesRebuildsTheChildren)
{
    Add("a", {{"x", 1.0}, {"y", 5.0}});
    Add("b", {{"x", 2.0}, {"y", 6.0}});
    ASSERT_STREQ(tree.root->best_variable->name, "x");
    Tree_Node* r = tree.Transpose_Numeric(tree.root, symbols.Symbol_Address("y"), 5.5f);
    tree.root = r;
    EXPECT_STREQ(r->best_variable->name, "y");
    EXPECT_FLOAT_EQ(r->best_variable->installed_cut, 5.5f);
    EXPECT_NE(r->flags & kStaleFlag, 0);
    ASSERT_NE(r->left, nullptr);
    ASSERT_NE(r->right, nullptr);
    EXPECT_STREQ(Saved(r->left)[0]->label, "a");
    EXPECT_EQ(Check_Tree(tree, added), "");
}

TEST_F(UpdateTest, TransposingANodeWithOneChildHandsItsInstancesToTheChild)
{
    Instance_Node* a = Add("a", {{"x", 1.0}});
    Instance_Node* b = Add("b", {{"x", 2.0}});
    Instance_Node* m = Add("c", {Missing("x")});
    Tree_Node* left = tree.root->left;
    Tree_Node* right = tree.root->right;
    tree.root->right = nullptr;
    Tree_Node* result = tree.transpose_tree(tree.root, symbols.Symbol_Address("x"), nullptr, 1.5f);
    EXPECT_EQ(result, left);
    EXPECT_NE(result->flags & kStaleFlag, 0);
    EXPECT_EQ(Saved(result), (std::vector<const Instance_Node*>{m, a}));
    tree.root = result;
    added.erase(b);
    EXPECT_EQ(Check_Tree(tree, added), "");
    (void)right;
}

TEST_F(UpdateTest, AnUnchangedBestTestOnlyClearsTheStaleFlag)
{
    Add("a", {{"x", 1.0}});
    Add("b", {{"x", 2.0}});
    Tree_Node *r = tree.root, *l = r->left, *rr = r->right;
    r->flags |= kStaleFlag;
    EXPECT_EQ(tree.Restructure_Tree(r), r);
    EXPECT_EQ(r->left, l);
    EXPECT_EQ(r->right, rr);
    EXPECT_EQ(r->flags & kStaleFlag, 0);
}

TEST_F(UpdateTest, RandomUpdatesKeepEveryInstanceAndEveryCount)
{
    const char* labels[] = {"1", "2", "3"};
    const char* colours[] = {"red", "green", "blue"};
    // Odd seeds also prune and unprune after each addition; the last ones miss half the
    // values, which makes one-sided and collapsing nodes.
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        CSymbolTable localSymbols;
        CDecisionTree local;
        std::set<const Instance_Node*> mine;
        std::mt19937 rng(seed);
        const unsigned missingOneIn = seed > 4 ? 2 : 8;
        for (int n = 0; n < 120; ++n) {
            auto number = [&](const char* name) {
                return rng() % missingOneIn == 0 ? Missing(name) : V{name, double(rng() % 6), nullptr};
            };
            Instance_Node* i =
                Make(localSymbols, labels[rng() % 3], {number("x"), number("y"), Sym("s", colours[rng() % 3])});
            mine.insert(i);
            local.Update_Tree(i);
            if (seed % 2) {
                local.Prune_Tree();
                local.Unprune_Tree();
            }
            std::string fault = Check_Tree(local, mine);
            ASSERT_EQ(fault, "") << "seed " << seed << " after " << n + 1;
        }
    }
}

TEST_F(UpdateTest, ConsistentDataIsLearntWithoutError)
{
    std::mt19937 rng(11);
    std::vector<Instance_Node*> training;
    for (int n = 0; n < 300; ++n) {
        double x = rng() % 1000 / 10.0, y = rng() % 1000 / 10.0, z = rng() % 50;
        const char* label = x < 30 ? "1" : (y > 70 ? "2" : (z < 20 ? "3" : "4"));
        training.push_back(Add(label, {{"x", x}, {"y", y}, {"z", z}}));
    }
    ASSERT_EQ(Check_Tree(tree, added), "");
    int wrong = 0;
    for (Instance_Node* i : training)
        if (tree.Classify_Instance(i) != i->label) ++wrong;
    EXPECT_EQ(wrong, 0);
}

TEST_F(UpdateTest, ALeafOfAlikeInstancesStaysALeafUntilADifferentOneComes)
{
    // Instances with the same values but different classes offer no test; an instance
    // with other values then splits the leaf as a batch build of them all does.
    CSymbolTable batchSymbols;
    std::vector<Instance_Node*> copies;
    auto both = [&](const char* label, std::initializer_list<V> values) {
        Add(label, values);
        copies.push_back(Make(batchSymbols, label, values));
    };
    for (int n = 0; n < 12; ++n) {
        both(n % 3 ? "a" : "b", {{"x", 1.0}, Missing("y"), Sym("s", "red")});
        ASSERT_FALSE(Is_Decision_Node(tree.root)) << n;
        ASSERT_EQ(Check_Tree(tree, added), "") << n;
    }
    EXPECT_EQ(Counts(tree.root->leaf_counts), (std::map<std::string, float>{{"a", 8.0f}, {"b", 4.0f}}));
    both("b", {{"x", 2.0}, Missing("y"), Sym("s", "red")});
    both("a", {{"x", 1.0}, Missing("y"), Sym("s", "red")});
    ASSERT_TRUE(Is_Decision_Node(tree.root));
    EXPECT_EQ(Check_Tree(tree, added), "");
    CDecisionTree batch;
    batch.Build_Tree(List(copies));
    EXPECT_EQ(Shape(tree), Shape(batch));
}

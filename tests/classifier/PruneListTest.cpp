/*
 * Tests of pruning and listing on trees built in batch. Leaf_Cost prices a node as a leaf, and
 * Subtree_Cost prices its test plus the cost fields its children already hold. Prune_Tree marks
 * nodes pruned and stores the cost it chose, and Unprune_Tree reverses this. Compute_Statistics
 * counts nodes, depth, expected tests and, given instances, accuracy. Print_Tree lists the tree as
 * indented text, with a depth limit that must not cut the listing short.
 */
#include "TreeFixtures.h"

#include <cmath>

using namespace treetest;

namespace {

struct PruneTest : ::testing::Test {
    CSymbolTable symbols;
    CDecisionTree tree;
    Instance_Node* I(const char* label, std::initializer_list<V> values) { return Make(symbols, label, values); }
    std::string Listing()
    {
        std::string out;
        tree.Print_Tree(out);
        return out;
    }
};

}  // namespace

TEST_F(PruneTest, LeafAndSubtreeCosts)
{
    std::vector<Instance_Node*> five;
    for (int k = 0; k < 5; ++k) five.push_back(I("1", {{"x", 1.0}}));
    tree.Build_Tree(List(five));
    // A leaf holding five instances of one class costs exactly 1.0.
    EXPECT_DOUBLE_EQ(tree.Leaf_Cost(tree.root), 1.0);

    CDecisionTree mixed;
    mixed.Build_Tree(
        List({I("1", {Missing("x")}), I("1", {Missing("x")}), I("1", {Missing("x")}), I("2", {Missing("x")})}));
    ASSERT_FALSE(Is_Decision_Node(mixed.root));
    // With x missing everywhere there is no test, so the four instances stay one leaf. Three of
    // class 1 and one of class 2 give log 2 + 1 + 1 * log(1 * 4).
    EXPECT_DOUBLE_EQ(mixed.Leaf_Cost(mixed.root), std::log(2.0) + 1 + 1 * std::log(1 * 4.0));
    EXPECT_DOUBLE_EQ(mixed.Leaf_Cost(nullptr), 0.0);

    CDecisionTree split;
    split.Build_Tree(List({I("1", {{"x", 1.0}}), I("2", {{"x", 2.0}})}));
    // Subtree_Cost adds the children's stored cost fields, so setting them by hand lets the
    // expected value be written as log 1 + 1 + 2 + 3.
    split.root->left->cost = 2.0f;
    split.root->right->cost = 3.0f;
    EXPECT_DOUBLE_EQ(split.Subtree_Cost(split.root), std::log(1.0) + 1 + 2.0 + 3.0);
}

TEST_F(PruneTest, PruningMarksCheapLeavesAndUnpruningClearsThem)
{
    // Ten of class 1 and one stray of class 2: a leaf describes it more cheaply.
    std::vector<Instance_Node*> items;
    for (int k = 0; k < 10; ++k) items.push_back(I("1", {{"x", double(k)}}));
    items.push_back(I("2", {{"x", 20.0}}));
    tree.Build_Tree(List(items));
    ASSERT_TRUE(Is_Decision_Node(tree.root));
    tree.Prune_Tree();
    EXPECT_TRUE(Is_Pruned(tree.root));
    EXPECT_FLOAT_EQ(tree.root->cost, static_cast<float>(tree.Leaf_Cost(tree.root)));
    // node_count counts a pruned node as one leaf, so it is 1 here. The listing shows the counts
    // of both classes at that leaf.
    tree.Compute_Statistics(nullptr, 0);
    EXPECT_EQ(tree.node_count, 1);
    EXPECT_EQ(Listing(), "1 (10.0) 2 (1.0) \n");

    tree.Unprune_Tree();
    EXPECT_FALSE(Is_Pruned(tree.root));
    EXPECT_FLOAT_EQ(tree.root->cost, static_cast<float>(tree.Subtree_Cost(tree.root)));
    tree.Compute_Statistics(nullptr, 0);
    // After unpruning, the root's test and both leaves count again, giving 3, and cost goes back
    // to the subtree's.
    EXPECT_EQ(tree.node_count, 3);
}

TEST_F(PruneTest, ANodeOverTwoUnprunedTestsKeepsItsTest)
{
    // Two clean splits under the root: a leaf would cost more than the tests.
    std::vector<Instance_Node*> items;
    // Six copies of each x/y pair give four classes that the two tests separate with no error.
    for (int k = 0; k < 6; ++k) {
        items.push_back(I("1", {{"x", 1.0}, {"y", 1.0}}));
        items.push_back(I("2", {{"x", 1.0}, {"y", 2.0}}));
        items.push_back(I("3", {{"x", 2.0}, {"y", 1.0}}));
        items.push_back(I("4", {{"x", 2.0}, {"y", 2.0}}));
    }
    tree.Build_Tree(List(items));
    tree.Prune_Tree();
    ASSERT_TRUE(Is_Decision_Node(tree.root->left));
    EXPECT_FALSE(Is_Pruned(tree.root->left));
    EXPECT_FALSE(Is_Pruned(tree.root));
    EXPECT_FLOAT_EQ(tree.root->cost, static_cast<float>(tree.Subtree_Cost(tree.root)));
}

TEST_F(PruneTest, StatisticsOfSmallTrees)
{
    tree.Build_Tree(List({I("a", {{"x", 1.0}}), I("a", {{"x", 1.0}}), I("b", {{"x", 2.0}}), I("b", {{"x", 2.0}}),
                          I("b", {{"x", 2.0}})}));
    tree.Compute_Statistics(nullptr, 0);
    // With no instances to measure, accuracy is -1. One test over two leaves gives 3 nodes, 1
    // expected test, and a max_depth of 0.
    EXPECT_EQ(tree.accuracy, -1.0f);
    EXPECT_EQ(tree.node_count, 3);
    EXPECT_FLOAT_EQ(tree.expected_tests, 1.0f);
    EXPECT_EQ(tree.max_depth, 0);

    std::unique_ptr<Instance_Node> right(I("a", {{"x", 1.0}})), wrong(I("a", {{"x", 2.0}}));
    // The two instances are chained through next, and the count is given as 2. x 1 is classified
    // a, which is right, and x 2 is classified b, which is wrong, so accuracy is 50. next is reset
    // before the unique_ptrs free them.
    right->next = wrong.get();
    tree.Compute_Statistics(right.get(), 2);
    right->next = nullptr;
    EXPECT_FLOAT_EQ(tree.accuracy, 50.0f);
    tree.Compute_Statistics(nullptr, 1);
    EXPECT_EQ(tree.accuracy, -1.0f);  // nothing to measure

    CDecisionTree leaf;
    leaf.Build_Tree(List({I("a", {{"x", 1.0}})}));
    leaf.Compute_Statistics(nullptr, 0);
    EXPECT_EQ(leaf.expected_tests, 0.0f);
    EXPECT_EQ(leaf.node_count, 1);
}

TEST_F(PruneTest, ListingIndentsLeftAndRightSubtrees)
{
    std::string empty;
    tree.Print_Tree(empty);
    EXPECT_EQ(empty, "nil\n");

    std::vector<Instance_Node*> items;
    for (int k = 0; k < 5; ++k) items.push_back(I("1", {{"x", 2.0}, {"y", 0.0}}));
    items.push_back(I("2", {{"x", 5.0}, {"y", 0.5}}));
    items.push_back(I("3", {{"x", 5.0}, {"y", 1.5}}));
    tree.Build_Tree(List(items));
    // Each child is indented three spaces below its test, left child first.
    EXPECT_EQ(Listing(), "x < 3.50\n"
                         "   1 (5.0) \n"
                         "   y < 1.00\n"
                         "      2 (1.0) \n"
                         "      3 (1.0) \n");

    CDecisionTree mirrored;
    std::vector<Instance_Node*> other;
    other.push_back(I("2", {{"x", 2.0}, {"y", 0.5}}));
    other.push_back(I("3", {{"x", 2.0}, {"y", 1.5}}));
    // The instance missing x stays at the root, shown as (1) after the test. Because the y subtree
    // is followed by a sibling, its lines carry a bar.
    other.push_back(I("1", {Missing("x"), {"y", 1.0}}));
    for (int k = 0; k < 5; ++k) other.push_back(I("1", {{"x", 5.0}, {"y", 1.0}}));
    mirrored.Build_Tree(List(other));
    std::string out;
    mirrored.Print_Tree(out);
    EXPECT_EQ(out, "x < 3.50 (1)\n"
                   "   y < 1.00\n"
                   "   |  2 (1.0) \n"
                   "   |  3 (1.0) \n"
                   "   1 (5.0) \n");
}

TEST_F(PruneTest, ListingDeeperThanTheMaskStaysWhole)
{
    const char* x = symbols.Symbol_Address("x");
    const char* label = symbols.Symbol_Address("1");
    Tree_Node* top = nullptr;
    Tree_Node* parent = nullptr;
    for (int depth = 0; depth < 260; ++depth) {
        Tree_Node* node = tree.Get_Tree_Node();
        // set_test is called again after the variable's type is made NUMERIC, so that the test is
        // set as a numeric one.
        tree.set_test(node, x, nullptr, 0.5f);
        node->best_variable->vartype = NUMERIC;
        tree.set_test(node, x, nullptr, 0.5f);
        node->left = tree.Get_Tree_Node();
        node->left->leaf_counts = tree.Class_Store().Add_Class_Count(nullptr, label, 1.0f);
        if (parent)
            parent->right = node;
        else
            top = node;
        parent = node;
    }
    tree.root = top;
    std::string out = Listing();
    // The chain is 260 tests deep down the right side. The listing must report the mask error and
    // still reach the last node's empty right child, printed as nil at an indent of 3 * 260.
    EXPECT_NE(out.find("Error, n_mask too big in print_tree_short\n"), std::string::npos);
    EXPECT_NE(out.find(std::string(3 * 260, ' ') + "nil\n"), std::string::npos);
}

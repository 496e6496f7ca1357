/*
 * Tests of the incremental update, run through a fixture that grows one tree with Update_Tree and
 * records every instance it adds, so that Check_Tree can confirm each one is still held and
 * counted somewhere in the tree. The tests call single steps directly: expanding a leaf, stopping
 * at a node whose test value is missing, collapsing, transposing to a new test and restructuring
 * with the best test unchanged. Longer streams then check invariants after each addition, learn
 * noise-free data, and compare the grown tree with a batch build of the same instances. The last
 * test shows one instance overturning a gain-ratio choice.
 */
#include "TreeFixtures.h"

#include <algorithm>
#include <cmath>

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
    // Two classes at x 1 and 2 split the root into two leaves. A third instance of class a at x
    // 0.5 must reach the same left leaf object, which stays a leaf. Its saved list shows the newer
    // instance first.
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
    // With x missing, the instance cannot be routed past the root's test on x, so it is saved at
    // the root itself. Saving it must not mark the root stale.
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
    // Collapse_Subtree returns the node it was given, now a childless leaf. Its counts take in
    // every instance below it, including the one saved at the root for its missing x: a 2, b 1, c
    // 1.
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
    // Transpose_Numeric returns the node that now heads the subtree, and the caller must store it
    // in tree.root. Instance a has y 5 < 5.5, so it must end up saved on the left. The rebuilt
    // node is left stale.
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
    // The right child is detached by hand, which leaves a root with only a left child.
    tree.root->right = nullptr;
    // Transposing such a node returns its only child in its place. The child takes over the
    // instance m saved at the old root, keeps a, and is marked stale.
    Tree_Node* result = tree.transpose_tree(tree.root, symbols.Symbol_Address("x"), nullptr, 1.5f);
    EXPECT_EQ(result, left);
    EXPECT_NE(result->flags & kStaleFlag, 0);
    EXPECT_EQ(Saved(result), (std::vector<const Instance_Node*>{m, a}));
    tree.root = result;
    // b lived in the detached right subtree, so it is no longer expected by Check_Tree.
    added.erase(b);
    EXPECT_EQ(Check_Tree(tree, added), "");
    (void)right;
}

TEST_F(UpdateTest, AnUnchangedBestTestOnlyClearsTheStaleFlag)
{
    Add("a", {{"x", 1.0}});
    Add("b", {{"x", 2.0}});
    Tree_Node *r = tree.root, *l = r->left, *rr = r->right;
    // The root is made stale by hand. Restructure_Tree must find that x is still the best test,
    // keep the node and both children, and only clear the flag.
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
                // The missing check draws first, and a value is drawn only when it is not missing,
                // so each seed still reproduces its own stream.
                return rng() % missingOneIn == 0 ? Missing(name) : V{name, double(rng() % 6), nullptr};
            };
            Instance_Node* i =
                Make(localSymbols, labels[rng() % 3], {number("x"), number("y"), Sym("s", colours[rng() % 3])});
            mine.insert(i);
            local.Update_Tree(i);
            // On odd seeds, each addition is followed by a prune and an unprune, so Check_Tree
            // also sees a tree that went through both.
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
        // The label is a function of x, y and z with no noise, so the unpruned tree must classify
        // every training instance correctly.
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
    // Each instance goes into the incremental tree and, made again in its own symbol table, into
    // the batch copy, so neither tree shares instances with the other.
    auto both = [&](const char* label, std::initializer_list<V> values) {
        Add(label, values);
        copies.push_back(Make(batchSymbols, label, values));
    };
    for (int n = 0; n < 12; ++n) {
        // n % 3 makes class b at n = 0, 3, 6 and 9, so the leaf ends with a 8 and b 4.
        both(n % 3 ? "a" : "b", {{"x", 1.0}, Missing("y"), Sym("s", "red")});
        ASSERT_FALSE(Is_Decision_Node(tree.root)) << n;
        ASSERT_EQ(Check_Tree(tree, added), "") << n;
    }
    EXPECT_EQ(Counts(tree.root->leaf_counts), (std::map<std::string, float>{{"a", 8.0f}, {"b", 4.0f}}));
    // An instance with x 2 is the first with other values, so it gives the leaf a test to split
    // on.
    both("b", {{"x", 2.0}, Missing("y"), Sym("s", "red")});
    both("a", {{"x", 1.0}, Missing("y"), Sym("s", "red")});
    ASSERT_TRUE(Is_Decision_Node(tree.root));
    EXPECT_EQ(Check_Tree(tree, added), "");
    CDecisionTree batch;
    batch.Build_Tree(List(copies));
    EXPECT_EQ(Shape(tree), Shape(batch));
}

namespace {

// The test the textbook gain ratio chooses over one numeric variable from each value's
// counts of two classes (values ascending): among the cuts whose gain, in whole units of
// 10^-5 nat, reaches the mean gain, the highest ratio of gain to split information; the
// midpoint of its two values.
double Textbook_Cut(const std::vector<double>& values, const std::vector<std::pair<int, int>>& counts)
{
    auto entropy = [](double a, double b) {
        double h = 0.0;
        for (double c : {a, b})
            if (c > 0) h -= c / (a + b) * std::log(c / (a + b));
        return h;
    };
    double a = 0, b = 0;
    for (auto [ca, cb] : counts) {
        a += ca;
        b += cb;
    }
    const double n = a + b;
    std::vector<double> gains, splits;
    double la = 0, lb = 0;
    // Cut i lies between values[i - 1] and values[i]. la and lb accumulate the class counts of
    // every value below it.
    for (size_t i = 1; i < counts.size(); ++i) {
        la += counts[i - 1].first;
        lb += counts[i - 1].second;
        const double nl = la + lb, nr = n - nl;
        const double gain = entropy(a, b) - nl / n * entropy(la, lb) - nr / n * entropy(a - la, b - lb);
        // Gain and split information are rounded to whole units of 10^-5 nat before being compared
        // and averaged.
        gains.push_back(std::floor(gain * 100000 + 0.5));
        splits.push_back(std::floor(entropy(nl, nr) * 100000 + 0.5));
    }
    double mean = 0;
    for (double g : gains) mean += g / static_cast<double>(gains.size());
    double best = -1, cut = 0;
    for (size_t i = 0; i < gains.size(); ++i) {
        // best starts at -1, so the first cut that reaches the mean is always taken. The strict
        // comparison keeps the lower cut when two ratios are equal.
        if (gains[i] >= mean - 0.0001 && gains[i] / splits[i] > best) {
            best = gains[i] / splits[i];
            cut = (values[i] + values[i + 1]) / 2;
        }
    }
    return cut;
}

}  // namespace

TEST_F(UpdateTest, OneInstanceAtALargeNodeLetsANearlyEqualCutOvertakeTheTest)
{
    // 2,194 instances over four values; by value, (a, b): 1 (212, 149), 2 (363, 112),
    // 3 (389, 327), 4 (260, 382). Worked from the formula, both cuts x < 2.5 and x < 3.5 reach
    // the mean gain, 1,378.7: x < 2.5 has gain 2,144 and split information 66,457 (ratio
    // 0.032261), x < 3.5 gain 1,957 and split 60,448 (0.032375), so the root tests x < 3.5.
    // One more b at 3 moves the scores by a few units out of 2,194 instances: x < 2.5 becomes
    // 2,150 / 66,449 (0.032356), x < 3.5 1,949 / 60,436 (0.032249), and x < 2.5 overtakes.
    const std::vector<double> values{1, 2, 3, 4};
    std::vector<std::pair<int, int>> counts{{212, 149}, {363, 112}, {389, 327}, {260, 382}};
    std::vector<std::pair<double, const char*>> stream;
    for (size_t v = 0; v < values.size(); ++v) {
        for (int k = 0; k < counts[v].first; ++k) stream.emplace_back(values[v], "a");
        for (int k = 0; k < counts[v].second; ++k) stream.emplace_back(values[v], "b");
    }
    // A fixed seed for the shuffle gives an arbitrary arrival order that is the same on every run.
    std::shuffle(stream.begin(), stream.end(), std::mt19937(7));
    CSymbolTable batchSymbols;
    std::vector<Instance_Node*> copies;
    for (auto [x, label] : stream) {
        Add(label, {{"x", x}});
        copies.push_back(Make(batchSymbols, label, {{"x", x}}));
    }
    // The reference computation is checked first, so a failure on the next lines belongs to the
    // tree and not to Textbook_Cut.
    ASSERT_EQ(Textbook_Cut(values, counts), 3.5);
    ASSERT_TRUE(Is_Decision_Node(tree.root));
    EXPECT_EQ(tree.root->best_variable->installed_cut, 3.5f);

    Add("b", {{"x", 3.0}});
    copies.push_back(Make(batchSymbols, "b", {{"x", 3.0}}));
    // The extra instance is a b at x 3, which is value index 2.
    ++counts[2].second;
    ASSERT_EQ(Textbook_Cut(values, counts), 2.5);
    EXPECT_EQ(tree.root->best_variable->installed_cut, 2.5f);
    EXPECT_EQ(Check_Tree(tree, added), "");
    CDecisionTree batch;
    batch.Build_Tree(List(copies));
    EXPECT_EQ(Shape(tree), Shape(batch));
}

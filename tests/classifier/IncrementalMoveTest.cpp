// A large node whose test changes keeps its subtrees and moves the few instances that
// change side from one to the other. The tree stays the batch tree at every step, and every
// statistic left after instances were taken out equals what a fresh build counts.
#include "TreeFixtures.h"

#include "classifier/TestMetric.h"

#include <functional>

using namespace treetest;

namespace {

std::string Number(double x)
{
    char text[64];
    std::snprintf(text, sizeof text, "%a", x);
    return text;
}

std::string Class_Text(const Class_Count_Node* tree)
{
    std::string out;
    for (const auto& [label, count] : Counts(tree)) out += label + ":" + std::to_string(count) + " ";
    return out;
}

// Cuts kept between scorings, once their pending counts are taken in, must be what a fresh
// gathering makes of the variable's values and counts, whatever was taken out.
std::string Kept_Fault(CVariableList& store, Variable_Node* var)
{
    store.Apply_Kept_Changes(var);
    const Kept_Cuts* cuts = var->kept.get();
    if (!cuts) return {};
    Kept_Cuts fresh;
    if (!CTestMetric::Gather_Cuts(var, cuts->labels, fresh))
        return std::string("counts of ") + var->name + " not whole;";
    if (cuts->numbers != fresh.numbers) return std::string("kept cuts of ") + var->name + " are not its values;";
    if (cuts->below != fresh.below || cuts->left != fresh.left || cuts->known != fresh.known)
        return std::string("kept counts of ") + var->name + " differ;";
    if (cuts->sums != fresh.sums) return std::string("kept sums of ") + var->name + " differ;";
    return {};
}

// Every statistic of every node, preorder: totals and class counts, and per variable its
// type, known total, class counts and every value node (a value of no instance included).
void Statistics(CVariableList& store, const Tree_Node* node, std::string& out)
{
    if (!node) {
        out += "-\n";
        return;
    }
    if (!Is_Decision_Node(node)) {
        out += "leaf " + std::to_string(Instance_List_Length(node->instances)) + " " + Class_Text(node->leaf_counts) +
               "\n";
        return;
    }
    out += "node " + std::to_string(node->total) + " " + Class_Text(node->decision_counts) + "\n";
    std::function<void(Variable_Node*)> variables = [&](Variable_Node* var) {
        if (!var) return;
        variables(var->left);
        out += std::string(" ") + var->name + " type " + std::to_string(var->vartype) + " known " +
               std::to_string(var->known_total) + " all " + Class_Text(var->all_counts) + "missing " +
               Class_Text(var->missing_counts) + "\n ";
        std::function<void(const Value_Count_Node*)> values = [&](const Value_Count_Node* v) {
            if (!v) return;
            values(v->left);
            out += (v->symbol ? std::string(v->symbol) : Number(v->number)) + "=" + std::to_string(v->count) + "{" +
                   Class_Text(v->class_counts) + "} ";
            values(v->right);
        };
        values(var->values);
        // Value trees made in one go or taken apart must stay balanced with true heights.
        std::function<int(const Value_Count_Node*)> height = [&](const Value_Count_Node* v) -> int {
            if (!v) return -1;
            const int l = height(v->left), r = height(v->right), h = 1 + std::max(l, r);
            if (v->height != h || std::abs(l - r) > 1) out += "unbalanced value tree;";
            return h;
        };
        height(var->values);
        out += "\n" + Kept_Fault(store, var);
        variables(var->right);
    };
    variables(node->variables);
    Statistics(store, node->left, out);
    Statistics(store, node->right, out);
}

// Value trees let go for kept cuts are made again first, as a tree file is written.
std::string Statistics(CDecisionTree& tree)
{
    tree.Store_Kept_Scores(tree.root);
    std::string out;
    Statistics(tree.Variable_Store(), tree.root, out);
    return out;
}

// Instances of numeric variables made by a seeded rule; the same seed makes the same stream.
using Rule = std::function<Instance_Node*(CSymbolTable&, std::mt19937&)>;

std::vector<Instance_Node*> Stream_Of(CSymbolTable& symbols, const Rule& rule, unsigned seed, int count)
{
    std::mt19937 rng(seed);
    std::vector<Instance_Node*> out;
    for (int n = 0; n < count; ++n) out.push_back(rule(symbols, rng));
    return out;
}

// Updates that changed the root's test while its children stayed the same nodes, in their
// places or exchanged.
struct Root_Changes {
    int kept = 0;
    int exchanged = 0;
};

// Grows the tree one instance at a time and compares it, statistics included, with the batch
// tree of the same instances: after 1, 2, 4, 8, ... steps and at the end, or after every step.
Root_Changes Grow_And_Compare(const Rule& rule, unsigned seed, int count, float setAsideFrom, bool everyStep)
{
    CSymbolTable symbols;
    std::vector<Instance_Node*> stream = Stream_Of(symbols, rule, seed, count);
    CDecisionTree tree;
    tree.set_aside_from = setAsideFrom;
    std::set<const Instance_Node*> added;
    Root_Changes changes;
    for (int n = 0; n < count; ++n) {
        const Tree_Node* left = tree.root ? tree.root->left : nullptr;
        const Tree_Node* right = tree.root ? tree.root->right : nullptr;
        const std::string before = Is_Decision_Node(tree.root) ? std::string(tree.root->best_variable->name) + " " +
                                                                     Number(tree.root->best_variable->installed_cut)
                                                               : std::string();
        added.insert(stream[static_cast<size_t>(n)]);
        tree.Update_Tree(stream[static_cast<size_t>(n)]);
        const std::string after = Is_Decision_Node(tree.root) ? std::string(tree.root->best_variable->name) + " " +
                                                                    Number(tree.root->best_variable->installed_cut)
                                                              : std::string();
        if (!before.empty() && before != after && tree.root->left == left && tree.root->right == right) ++changes.kept;
        if (!before.empty() && before != after && tree.root->left == right && tree.root->right == left)
            ++changes.exchanged;

        const int done = n + 1;
        if (!everyStep && (done & (done - 1)) != 0 && done != count) continue;
        CSymbolTable again;
        std::vector<Instance_Node*> copy = Stream_Of(again, rule, seed, done);
        CDecisionTree batch;
        batch.Build_Tree(List(copy));
        const std::string at = "seed " + std::to_string(seed) + " after " + std::to_string(done);
        EXPECT_EQ(Check_Tree(tree, added), "") << at;
        EXPECT_EQ(Shape(tree), Shape(batch)) << at;
        EXPECT_EQ(Statistics(tree), Statistics(batch)) << at;
        if (::testing::Test::HasFailure()) break;
    }
    return changes;
}

// The same for the stream of each seed, the root's changes summed.
Root_Changes Grow_And_Compare(const Rule& rule, std::initializer_list<unsigned> seeds, int count,
                              float setAsideFrom = 256.0f, bool everyStep = false)
{
    Root_Changes sum;
    for (unsigned seed : seeds) {
        const Root_Changes one = Grow_And_Compare(rule, seed, count, setAsideFrom, everyStep);
        sum.kept += one.kept;
        sum.exchanged += one.exchanged;
    }
    return sum;
}

const char* Label(const char* const (&labels)[3], std::mt19937& rng, int wanted, unsigned noiseOneIn)
{
    return rng() % noiseOneIn == 0 ? labels[rng() % 3] : labels[wanted];
}

// x decides the class around a boundary drawn for each instance from [from, from + spread),
// so that the side of the few values near it changes with the stream; y and z grow the
// subtrees beyond it.
Rule Drifting_Boundary(unsigned from, unsigned spread)
{
    return [=](CSymbolTable& symbols, std::mt19937& rng) {
        static const char* const labels[3] = {"a", "b", "c"};
        const double x = rng() % 400 / 2.0, y = rng() % 90, z = rng() % 13;
        const double boundary = from + rng() % spread;
        const int wanted = x < boundary ? 0 : (y > 60 || z < 2 ? 1 : 2);
        return Make(symbols, Label(labels, rng, wanted, 12), {{"x", x}, {"y", y}, {"z", z}});
    };
}

// a and b nearly always agree on which side of 150 an instance lies, reversed: b falls as a
// rises; either decides the class, so the two compete for the same node.
Rule Competing_Variables(bool reversed)
{
    return [=](CSymbolTable& symbols, std::mt19937& rng) {
        static const char* const labels[3] = {"p", "q", "r"};
        const double a = rng() % 300;
        const double b = (reversed ? 300.0 - a : a) + static_cast<double>(rng() % 41) - 20.0;
        const double w = rng() % 50;
        const bool high = rng() % 2 ? a >= 150 : (reversed ? b < 150 : b >= 150);
        const int wanted = !high ? 0 : (w < 20 ? 1 : 2);
        return Make(symbols, Label(labels, rng, wanted, 10), {{"a", a}, {"b", b}, {"w", w}});
    };
}

}  // namespace

// The root's cut moves past a few values again and again, and only the instances between the
// two cuts change side.
TEST(IncrementalMove, ARootCutMovingPastAFewValuesMovesOnlyTheInstancesBetween)
{
    EXPECT_GT(Grow_And_Compare(Drifting_Boundary(100, 9), {1u, 2u}, 360).kept, 0)
        << "no root cut moved with its subtrees kept";
}

// The node's test flips between two variables that nearly always agree, and each flip moves
// the few instances on which they disagree.
TEST(IncrementalMove, ATestFlippingBetweenTwoNearlyEqualVariablesMovesTheInstancesTheyDisagreeOn)
{
    EXPECT_GT(Grow_And_Compare(Competing_Variables(false), {3u, 4u}, 360).kept, 0)
        << "no root test changed with its subtrees kept";
}

// A small group just past the root's cut has a subtree of its own in the right child; once
// the cut moves past the group, every instance of that subtree moves left and the emptied
// branch goes, the node above it taking another test or becoming a leaf as a batch build
// would have it.
TEST(IncrementalMove, ABranchEmptiedByMovingInstancesDisappears)
{
    const Rule rule = [](CSymbolTable& symbols, std::mt19937& rng) {
        static const char* const labels[3] = {"left", "group", "right"};
        const double x = rng() % 200;
        const double y = rng() % 100;
        // The group lies at x in [100, 110) with a high y; the class boundary at 100 drifts
        // up past it as the stream goes on.
        const bool early = rng() % 3 != 0;
        const int wanted = x < (early ? 100 : 110) ? 0 : (x < 110 && y > 70 ? 1 : 2);
        return Make(symbols, labels[wanted], {{"x", x}, {"y", y}});
    };
    Grow_And_Compare(rule, {5u, 6u}, 300);
}

// With one variable falling as the other rises, a flip between them sends nearly every
// instance the other way: the children change places and only the instances on which the
// two disagree move.
TEST(IncrementalMove, ATestThatSendsNearlyEveryInstanceTheOtherWayExchangesTheChildren)
{
    EXPECT_GT(Grow_And_Compare(Competing_Variables(true), {7u, 8u}, 360).exchanged, 0)
        << "no root test changed with its children exchanged";
}

// Instances added without settling the tree pile up at the nodes they pass; settling then
// takes them all in at once. Compared with the batch tree after every settling.
TEST(IncrementalMove, CountsPiledUpBetweenSettlingsAreTakenInAtOnce)
{
    const Rule rule = Drifting_Boundary(100, 9);
    CSymbolTable symbols;
    const int count = 300;
    std::vector<Instance_Node*> stream = Stream_Of(symbols, rule, 9, count);
    CDecisionTree tree;
    std::set<const Instance_Node*> added;
    for (int n = 0; n < count; ++n) {
        added.insert(stream[static_cast<size_t>(n)]);
        // Every tenth instance settles the tree, so most nodes meet ten at once.
        if (n % 10 == 0) {
            tree.Update_Tree(stream[static_cast<size_t>(n)]);
        } else {
            tree.Update_Tree_Lazily(stream[static_cast<size_t>(n)]);
            if (n % 10 != 9) continue;
            tree.Ensure_Tree();
        }
        CSymbolTable again;
        std::vector<Instance_Node*> copy = Stream_Of(again, rule, 9, n + 1);
        CDecisionTree batch;
        batch.Build_Tree(List(copy));
        const std::string at = "after " + std::to_string(n + 1);
        ASSERT_EQ(Check_Tree(tree, added), "") << at;
        ASSERT_EQ(Shape(tree), Shape(batch)) << at;
        ASSERT_EQ(Statistics(tree), Statistics(batch)) << at;
    }
}

// A node made a leaf because one class was left keeps its counts aside, and when it splits
// again it counts in or out only the instances that came or went; a leaf that splits with
// no counts aside takes its parent's, less the few instances lying elsewhere below it. Most
// instances lie in a region of one class whose edge drifts, so instances of other classes
// move into its leaf and out again; both apply from small nodes on to have that happen often.
TEST(IncrementalMove, ALeafThatSplitsAgainCountsOnlyTheInstancesThatCameOrWent)
{
    Grow_And_Compare(Drifting_Boundary(150, 21), {1u, 2u}, 360, 4.0f);
}

// A short stream compared after every step, so that a fault showing between the checkpoints
// of the longer streams is caught where it arises.
TEST(IncrementalMove, AShortStreamStaysTheBatchTreeAfterEveryStep)
{
    Grow_And_Compare(Drifting_Boundary(100, 9), {11u}, 90, 256.0f, true);
    Grow_And_Compare(Competing_Variables(true), {12u}, 90, 4.0f, true);
}

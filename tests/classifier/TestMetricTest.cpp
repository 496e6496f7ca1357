#include "classifier/TestMetric.h"
#include "BlockFixtures.h"
#include "TreeFixtures.h"

#include <cmath>
#include <string>
#include <vector>

using namespace treetest;

namespace {

struct MetricTest : ::testing::Test {
    CSymbolTable symbols;
    CDecisionTree tree;
    Tree_Node* node = tree.Get_Tree_Node();

    void Count(const char* label, std::initializer_list<V> values)
    {
        Instance_Node* i = Make(symbols, label, values);
        tree.Update_Node_Statistics(node, i);
        delete i;
    }
    Variable_Node* Var(const char* name)
    {
        Variable_Node* found = nullptr;
        node->variables = tree.Variable_Store().Find_Variable(node->variables, symbols.Symbol_Address(name), &found);
        return found;
    }
};

}  // namespace

TEST_F(MetricTest, TwoValuesOfTwoClassesCutAtTheMidpoint)
{
    Count("a", {{"x", 1.0}});
    Count("b", {{"x", 2.0}});
    Variable_Node* best = tree.Variable_Store().Best_Variable(node);
    ASSERT_NE(best, nullptr);
    EXPECT_STREQ(best->name, "x");
    EXPECT_FLOAT_EQ(best->best_cut, 1.5f);
    Value_Count_Node* at2 = CValueCounts::Find_Numeric_Value(best->values, 2.0);
    const float ln2 = static_cast<float>(std::floor(100000 * std::log(2.0) + 0.5));
    EXPECT_EQ(at2->gain, ln2);
    EXPECT_EQ(at2->split_info, ln2);
}

TEST_F(MetricTest, OnlyTestsReachingTheMeanGainQualify)
{
    Count("a", {{"x", 1.0}});
    Count("a", {{"x", 2.0}});
    Count("b", {{"x", 3.0}});
    Variable_Node* best = tree.Variable_Store().Best_Variable(node);
    ASSERT_NE(best, nullptr);
    EXPECT_FLOAT_EQ(best->best_cut, 2.5f);
    const Value_Count_Node* at2 = CValueCounts::Find_Numeric_Value(best->values, 2.0);
    const Value_Count_Node* at3 = CValueCounts::Find_Numeric_Value(best->values, 3.0);
    EXPECT_EQ(at3->gain, at3->split_info);
    EXPECT_EQ(at2->split_info, at3->split_info);
    EXPECT_LT(at2->gain, (at2->gain + at3->gain) / 2 - 0.0001);
}

TEST_F(MetricTest, NoTestWithoutSplitInformation)
{
    Count("a", {{"x", 1.0}, Sym("s", "red")});
    Count("b", {{"x", 1.0}, Sym("s", "red")});
    EXPECT_EQ(tree.Variable_Store().Best_Variable(node), nullptr);
    EXPECT_EQ(CValueCounts::Find_Numeric_Value(Var("x")->values, 1.0)->split_info, 0.0f);
    CDecisionTree empty;
    EXPECT_EQ(empty.Variable_Store().Best_Variable(empty.Get_Tree_Node()), nullptr);
}

TEST_F(MetricTest, EqualRatiosGoToTheFirstName)
{
    Count("a", {{"zeta", 1.0}, {"alpha", 1.0}});
    Count("b", {{"zeta", 2.0}, {"alpha", 2.0}});
    Variable_Node* best = tree.Variable_Store().Best_Variable(node);
    ASSERT_NE(best, nullptr);
    EXPECT_STREQ(best->name, "alpha");
}

TEST_F(MetricTest, SymbolicTestsAndMissingValues)
{
    Count("a", {Sym("s", "red")});
    Count("a", {Sym("s", "red")});
    Count("b", {Sym("s", "blue")});
    Count("b", {Missing("s")});
    Variable_Node* best = tree.Variable_Store().Best_Variable(node);
    ASSERT_NE(best, nullptr);
    ASSERT_NE(best->best_value, nullptr);
    EXPECT_FLOAT_EQ(best->known_total, 3.0f);
    // Both values split the known instances the same way; "blue" sorts first.
    EXPECT_STREQ(best->best_value->symbol, "blue");
}

TEST_F(MetricTest, CutsThatRoundPastEveryValueAreNotTaken)
{
    // Adjacent integers beyond float precision: the float midpoint equals the lower value,
    // so the cut would send both to the right and the node would split for ever.
    Count("a", {{"x", 16777216.0}});
    Count("b", {{"x", 16777217.0}});
    EXPECT_EQ(tree.Variable_Store().Best_Variable(node), nullptr);
}

namespace {

// The scores a cut should have, from the textbook gain ratio with C4.5's treatment of
// missing values: the gain is the information the cut gains over the instances with a
// value, times their share of the node; the split information counts the instances without
// a value as a third branch. In units of 10^-5 nat, as the tree keeps them, unrounded.
struct Reference_Score {
    double gain, split;
};

// -sum c/n ln(c/n) over the counts c of a branch of n instances.
double Entropy(const std::vector<int>& counts, double n)
{
    double h = 0.0;
    for (int c : counts)
        if (c > 0) h -= c / n * std::log(c / n);
    return h;
}

// The counts by class left and right of the cut among the nk instances with a value (nl of
// them left), and the instances without one.
Reference_Score Textbook_Gain_Ratio(const std::vector<int>& left, const std::vector<int>& right, int nk, int missing)
{
    std::vector<int> known(left.size());
    double nl = 0.0;
    for (size_t k = 0; k < left.size(); ++k) {
        known[k] = left[k] + right[k];
        nl += left[k];
    }
    const double nr = nk - nl, n = nk + missing;
    double gain = 0.0, split = 0.0;
    if (nk > 0) {
        double after = 0.0;
        if (nl > 0) after += nl / nk * Entropy(left, nl);
        if (nr > 0) after += nr / nk * Entropy(right, nr);
        gain = nk / n * (Entropy(known, nk) - after);
    }
    for (double branch : {nl, nr, static_cast<double>(missing)})
        if (branch > 0) split -= branch / n * std::log(branch / n);
    return {gain * 100000.0, split * 100000.0};
}

// The value nodes of a variable in ascending order.
std::vector<Value_Count_Node*> Ascending_Values(Variable_Node* var)
{
    std::vector<Value_Count_Node*> values;
    std::vector<Value_Count_Node*> stack;
    for (Value_Count_Node* v = var->values; v || !stack.empty();) {
        if (v) {
            stack.push_back(v);
            v = v->left;
        } else {
            v = stack.back();
            stack.pop_back();
            values.push_back(v);
            v = v->right;
        }
    }
    return values;
}

// The textbook scores of every cut of a numeric variable from its raw counts: each class's
// count below the cut summed over the values, its count over the known values, and the
// variable's known total; counts become whole numbers (x + 0.5, fraction dropped) once summed.
std::vector<Reference_Score> Reference_Numeric(Variable_Node* var, int m)
{
    auto whole = [](double x) { return static_cast<int>(x + 0.5); };
    std::vector<const char*> labels;
    std::vector<int> known;
    Walk_Tree(var->all_counts, [&](Class_Count_Node* c) {
        labels.push_back(c->label);
        known.push_back(whole(c->count - whole(CClassCounts::Class_Count(var->missing_counts, c->label))));
    });
    const std::vector<Value_Count_Node*> values = Ascending_Values(var);
    std::vector<double> below(labels.size(), 0.0);
    std::vector<Reference_Score> out;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) {
            std::vector<int> left(labels.size()), right(labels.size());
            for (size_t k = 0; k < labels.size(); ++k) {
                left[k] = whole(below[k]);
                right[k] = known[k] - left[k];
            }
            out.push_back(Textbook_Gain_Ratio(left, right, whole(var->known_total), m));
        }
        for (size_t k = 0; k < labels.size(); ++k) below[k] += CClassCounts::Class_Count(values[i]->class_counts, labels[k]);
    }
    return out;
}

// The tree keeps each score rounded to a whole number (x + 0.5, fraction dropped); where the
// textbook figure lies a hair from halfway, its other order of operations may round it to
// the other neighbour.
std::string Score_Fault(float stored, double textbook)
{
    const double rounded = std::floor(textbook + 0.5);
    const bool nearHalfway = std::abs(textbook + 0.5 - rounded - 0.5) > 0.5 - 1e-6;
    if (stored == rounded || (nearHalfway && std::abs(stored - textbook) <= 0.5 + 1e-6)) return {};
    return "stored " + std::to_string(stored) + ", textbook " + std::to_string(textbook);
}

// The scores the tree stored for every cut of a numeric variable.
struct Stored_Score {
    float gain, split;
};

std::vector<Stored_Score> Scored(Variable_Node* var)
{
    std::vector<Stored_Score> out;
    bool first = true;
    std::vector<Value_Count_Node*> stack;
    for (Value_Count_Node* v = var->values; v || !stack.empty();) {
        if (v) {
            stack.push_back(v);
            v = v->left;
        } else {
            v = stack.back();
            stack.pop_back();
            if (!first) out.push_back({v->gain, v->split_info});
            first = false;
            v = v->right;
        }
    }
    return out;
}

void Expect_Same_Test(const Variable_Node* kept, const Variable_Node* fresh)
{
    ASSERT_EQ(kept == nullptr, fresh == nullptr);
    if (!kept) return;
    EXPECT_EQ(kept->name, fresh->name);
    EXPECT_EQ(kept->best_cut, fresh->best_cut);
}

}  // namespace

TEST_F(MetricTest, EveryCutScoresAsTheTextbookGainRatioHasIt)
{
    // Seeded nodes from a handful to thousands of instances: few and many values, up to six
    // classes, missing values.
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        CDecisionTree local;
        Tree_Node* n = local.Get_Tree_Node();
        std::mt19937 rng(seed);
        const int instances = seed == 4 ? 3000 : 40 * static_cast<int>(seed);
        const char* labels[] = {"1", "2", "3", "4", "5", "6"};
        for (int i = 0; i < instances; ++i) {
            const char* label = labels[rng() % (seed + 2)];
            double few = rng() % 9, many = rng() % 100000 / 13.0;
            Instance_Node* inst = Make(symbols, label,
                                       {rng() % 6 == 0 ? Missing("few") : V{"few", few, nullptr},
                                        {"many", many},
                                        rng() % 3 == 0 ? Missing("sparse") : V{"sparse", many * few, nullptr}});
            local.Update_Node_Statistics(n, inst);
            delete inst;
        }
        if (seed == 2) {
            // Halved counts, as a tree file may hold them, are scored the plain way.
            Walk_Tree(n->variables, [&](Variable_Node* var) {
                CClassCounts::Halve_Class_Counts(var->all_counts);
                CClassCounts::Halve_Class_Counts(var->missing_counts);
                var->known_total /= 2;
                Walk_Tree(var->values, [&](Value_Count_Node* v) { CClassCounts::Halve_Class_Counts(v->class_counts); });
            });
        }
        local.Variable_Store().Best_Variable(n);
        Walk_Tree(n->variables, [&](Variable_Node* var) {
            int m = static_cast<int>(n->total - var->known_total);
            const std::vector<Reference_Score> expected = Reference_Numeric(var, m);
            const std::vector<Stored_Score> got = Scored(var);
            ASSERT_EQ(got.size(), expected.size());
            for (size_t i = 0; i < got.size(); ++i) {
                ASSERT_EQ(Score_Fault(got[i].gain, expected[i].gain), "") << "seed " << seed << " " << var->name << " cut " << i;
                ASSERT_EQ(Score_Fault(got[i].split, expected[i].split), "") << "seed " << seed << " " << var->name << " cut " << i;
            }
        });
    }
}

TEST_F(MetricTest, KeptCutsScoreAsFreshOnesAfterEveryAddedInstance)
{
    for (unsigned seed : {5u, 6u}) {
        CDecisionTree local;
        Tree_Node* n = local.Get_Tree_Node();
        // The same instances, scored afresh every time (scoring without keeping would
        // forget n's kept cuts).
        Tree_Node* fresh = local.Get_Tree_Node();
        std::mt19937 rng(seed);
        const char* labels[] = {"1", "2", "3", "4", "5"};
        for (int i = 0; i < 300; ++i) {
            // Classes arrive one by one, so the kept cuts also meet labels they lack.
            const char* label = labels[rng() % (1 + i / 60)];
            double few = rng() % 5, many = rng() % 1000 / 7.0;
            Instance_Node* inst =
                Make(symbols, label, {rng() % 5 == 0 ? Missing("few") : V{"few", few, nullptr}, {"many", many}});
            local.Update_Node_Statistics(n, inst);
            local.Update_Node_Statistics(fresh, inst);
            delete inst;
            Variable_Node* kept = local.Variable_Store().Best_Variable(n, true);
            local.Store_Kept_Scores(n);
            Walk_Tree(n->variables, [&](Variable_Node* var) {
                int m = static_cast<int>(n->total - var->known_total);
                const std::vector<Reference_Score> expected = Reference_Numeric(var, m);
                const std::vector<Stored_Score> got = Scored(var);
                ASSERT_EQ(got.size(), expected.size());
                for (size_t j = 0; j < got.size(); ++j) {
                    ASSERT_EQ(Score_Fault(got[j].gain, expected[j].gain), "") << "seed " << seed << " after " << i << " cut " << j;
                    ASSERT_EQ(Score_Fault(got[j].split, expected[j].split), "") << "seed " << seed << " after " << i << " cut " << j;
                }
            });
            Expect_Same_Test(kept, local.Variable_Store().Best_Variable(fresh));
        }
    }
}

TEST_F(MetricTest, KeptCutsScoreAsFreshOnesWhereTheCountsOutgrowTheLogarithmTable)
{
    // A node of 65,530 instances, nearly all of one class, gains instances of that class one
    // at a time until the class alone counts more than 65,535, the largest count the tables
    // hold; one value on the way is new to the node.
    CDecisionTree local;
    Tree_Node* n = local.Get_Tree_Node();
    Tree_Node* fresh = local.Get_Tree_Node();
    std::mt19937 rng(7);
    auto add = [&](const char* label, double value) {
        Instance_Node* inst = Make(symbols, label, {{"v", value}, {"w", value * value}});
        local.Update_Node_Statistics(n, inst);
        local.Update_Node_Statistics(fresh, inst);
        delete inst;
    };
    for (int i = 0; i < 65530; ++i) add(i % 16384 == 1 ? "2" : "1", static_cast<double>(rng() % 12));
    for (int i = 0; i < 14; ++i) {
        Variable_Node* kept = local.Variable_Store().Best_Variable(n, true);
        local.Store_Kept_Scores(n);
        Walk_Tree(n->variables, [&](Variable_Node* var) {
            const std::vector<Reference_Score> expected = Reference_Numeric(var, 0);
            const std::vector<Stored_Score> got = Scored(var);
            ASSERT_EQ(got.size(), expected.size());
            for (size_t j = 0; j < got.size(); ++j) {
                ASSERT_EQ(Score_Fault(got[j].gain, expected[j].gain), "") << "instance " << i << " cut " << j;
                ASSERT_EQ(Score_Fault(got[j].split, expected[j].split), "") << "instance " << i << " cut " << j;
            }
        });
        Expect_Same_Test(kept, local.Variable_Store().Best_Variable(fresh));
        add("1", i == 5 ? 5.5 : static_cast<double>(rng() % 12));
    }
}

TEST_F(MetricTest, ScoresStoredBeforeTheNextScoringAreTheLatestOnesAndNewValuesHoldNone)
{
    // After a scoring, instances at new and known values are counted and the scores stored
    // (as saving a lazily grown tree does): every value keeps its latest score, a new one 0.
    auto add = [&](const char* label, double value) { Count(label, {{"v", value}}); };
    for (int i = 0; i < 40; ++i) add(i % 3 == 0 ? "1" : "2", static_cast<double>(i % 10) * 2.0);
    tree.Variable_Store().Best_Variable(node, true);
    Variable_Node* var = node->variables;
    // The value tree, let go for the kept cuts, is made again to be read.
    tree.Store_Kept_Scores(node);
    const std::vector<Reference_Score> latest = Reference_Numeric(var, 0);
    // Scored again, the cuts hold the values once more and count the new ones alone.
    tree.Variable_Store().Best_Variable(node, true);
    ASSERT_TRUE(var->kept && var->kept->holds_values);
    for (double fresh : {7.0, -1.0, 99.0, 3.0}) add("1", fresh);
    add("2", 4.0);
    tree.Store_Kept_Scores(node);
    std::vector<double> numbers;
    std::vector<Stored_Score> stored;
    for (const Value_Count_Node* v : Ascending_Values(var)) {
        numbers.push_back(v->number);
        stored.push_back({v->gain, v->split_info});
    }
    ASSERT_EQ(numbers.size(), 14u);
    size_t old = 0;
    for (size_t i = 0; i < numbers.size(); ++i) {
        const bool isNew = numbers[i] == 7.0 || numbers[i] == -1.0 || numbers[i] == 99.0 || numbers[i] == 3.0;
        if (isNew) {
            EXPECT_EQ(stored[i].gain, 0.0f) << numbers[i];
            EXPECT_EQ(stored[i].split, 0.0f) << numbers[i];
        } else {
            // The first old value holds no cut.
            if (old > 0) {
                EXPECT_EQ(Score_Fault(stored[i].gain, latest[old - 1].gain), "") << numbers[i];
                EXPECT_EQ(Score_Fault(stored[i].split, latest[old - 1].split), "") << numbers[i];
            }
            ++old;
        }
    }
}

TEST_F(MetricTest, CutsHoldingTheValuesLoseNoCountToAChangeTheyCannotTakeIn)
{
    // Two nodes count the same instances; the kept cuts of one hold its values. Instances
    // are taken off both, one at a value neither counted: the value tree keeps every other
    // count, and so must the cuts, which cannot take that change in. A few changes are taken
    // in one at a time, many in one pass.
    for (const bool many : {false, true}) {
        CDecisionTree local;
        Tree_Node* held = local.Get_Tree_Node();
        Tree_Node* plain = local.Get_Tree_Node();
        for (int i = 0; i < 30; ++i) {
            Instance_Node* inst = Make(symbols, i % 3 == 0 ? "1" : "2", {{"v", static_cast<double>(i % 7)}});
            local.Update_Node_Statistics(held, inst);
            local.Update_Node_Statistics(plain, inst);
            delete inst;
        }
        CVariableList& store = local.Variable_Store();
        store.Best_Variable(held, true);
        ASSERT_TRUE(held->variables->kept && held->variables->kept->holds_values);
        std::vector<std::pair<double, const char*>> removals{{3.0, "1"}, {55.0, "1"}};
        if (many)
            for (double number : {1.0, 2.0, 4.0, 5.0}) removals.emplace_back(number, "2");
        for (Variable_Node* var : {held->variables, plain->variables}) {
            for (const auto& [number, label] : removals) {
                Value_Count_Node* gone = nullptr;
                store.Uncount_Numeric(var, number, symbols.Symbol_Address(label), &gone);
            }
        }
        const Variable_Node* chosen = store.Best_Variable(held, true);
        local.Store_Kept_Scores(held);
        std::vector<std::string> got, expected;
        for (auto [var, out] : {std::pair{held->variables, &got}, std::pair{plain->variables, &expected}})
            for (const Value_Count_Node* v : Ascending_Values(var))
                out->push_back(std::to_string(v->number) + ": " +
                               std::to_string(CClassCounts::Class_Count(v->class_counts, symbols.Symbol_Address("1"))) +
                               " " +
                               std::to_string(CClassCounts::Class_Count(v->class_counts, symbols.Symbol_Address("2"))));
        EXPECT_EQ(got, expected) << (many ? "many" : "few");
        Expect_Same_Test(chosen, store.Best_Variable(plain));
    }
}

TEST_F(MetricTest, CutsHoldingTheValuesCountThePresentValuesAsTheTreeDoes)
{
    // Pruning counts a variable's values without making its tree again: with changes pending
    // that bring new values, take one away and leave another as it was.
    auto add = [&](const char* label, double value) { Count(label, {{"v", value}}); };
    for (int i = 0; i < 30; ++i) add(i % 3 == 0 ? "1" : "2", static_cast<double>(i % 10));
    tree.Variable_Store().Best_Variable(node, true);
    Variable_Node* var = node->variables;
    ASSERT_TRUE(var->kept && var->kept->holds_values);
    EXPECT_EQ(CVariableList::Count_Present_Values(var), 10);
    add("1", 20.0);
    add("2", 21.0);
    for (int i = 0; i < 30; i += 10) {
        Value_Count_Node* gone = nullptr;
        tree.Variable_Store().Uncount_Numeric(var, 4.0, symbols.Symbol_Address(i % 3 == 0 ? "1" : "2"), &gone);
    }
    Value_Count_Node* gone = nullptr;
    tree.Variable_Store().Uncount_Numeric(var, 5.0, symbols.Symbol_Address("2"), &gone);
    add("2", 5.0);
    const int held = CVariableList::Count_Present_Values(var);
    tree.Store_Kept_Scores(node);
    EXPECT_EQ(held, CValueCounts::Count_Present_Values(var->values));
    EXPECT_EQ(held, 11);
}

// The vector kernel must give every score the plain scorer gives: the tree files, which hold
// every value's gain and split information, are the same byte for byte, for a batch build of
// the installation's blocks and for a tree grown from them one block at a time. A processor
// without the vector unit compares the plain scorer with itself.
TEST(TestMetricRuns, TheVectorKernelGivesThePlainScorersScores)
{
    const QByteArray blocks = TestEnvironment::ReadBytes(TestEnvironment::SourceDir() + "/data/blocks/Blocks.dat");
    ASSERT_FALSE(blocks.isEmpty());
    auto files = [&](bool vector) {
        CTestMetric::vector_kernel = vector;
        CBlockClassifier reader(QStringLiteral("four.dat"), blocktest::InstalledNamesFile());
        CSymbolTable& symbols = reader.GetSymbols();
        Instance_Node* list = nullptr;
        int count = 0;
        EXPECT_TRUE(reader.ParseInstances(blocks, list, count));
        CDecisionTree batch;
        batch.mode_label = symbols.Symbol_Address(kNormalModeLabel);
        batch.Build_Tree(list);
        QByteArray out = batch.Write_Tree(symbols);

        EXPECT_TRUE(reader.ParseInstances(blocks, list, count));
        CDecisionTree grown;
        grown.mode_label = batch.mode_label;
        for (int n = 0; list; ++n) {
            Instance_Node* next = list->next;
            list->next = nullptr;
            if (n < 600)
                grown.Update_Tree(list);
            else
                Delete_Instance_List(list);
            list = next;
        }
        out += grown.Write_Tree(symbols);
        CTestMetric::vector_kernel = true;
        return out;
    };
    EXPECT_TRUE(files(true) == files(false));
}

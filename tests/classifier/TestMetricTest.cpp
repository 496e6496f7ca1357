#include "classifier/TestMetric.h"
#include "TreeFixtures.h"

#include <cmath>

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
        node->variables = tree.variableStore().Find_Variable(node->variables, symbols.Symbol_Address(name), &found);
        return found;
    }
};

}  // namespace

TEST_F(MetricTest, TwoValuesOfTwoClassesCutAtTheMidpoint)
{
    Count("a", {{"x", 1.0}});
    Count("b", {{"x", 2.0}});
    Variable_Node* best = tree.variableStore().Best_Variable(node);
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
    Variable_Node* best = tree.variableStore().Best_Variable(node);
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
    EXPECT_EQ(tree.variableStore().Best_Variable(node), nullptr);
    EXPECT_EQ(CValueCounts::Find_Numeric_Value(Var("x")->values, 1.0)->split_info, 0.0f);
    CDecisionTree empty;
    EXPECT_EQ(empty.variableStore().Best_Variable(empty.Get_Tree_Node()), nullptr);
}

TEST_F(MetricTest, EqualRatiosGoToTheFirstName)
{
    Count("a", {{"zeta", 1.0}, {"alpha", 1.0}});
    Count("b", {{"zeta", 2.0}, {"alpha", 2.0}});
    Variable_Node* best = tree.variableStore().Best_Variable(node);
    ASSERT_NE(best, nullptr);
    EXPECT_STREQ(best->name, "alpha");
}

TEST_F(MetricTest, SymbolicTestsAndMissingValues)
{
    Count("a", {Sym("s", "red")});
    Count("a", {Sym("s", "red")});
    Count("b", {Sym("s", "blue")});
    Count("b", {Missing("s")});
    Variable_Node* best = tree.variableStore().Best_Variable(node);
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
    EXPECT_EQ(tree.variableStore().Best_Variable(node), nullptr);
}

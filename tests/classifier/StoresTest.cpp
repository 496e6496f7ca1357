/*
 * Tests the label-count, value-count and variable stores and a growable array. The label, value
 * and variable stores are height-balanced binary trees whose add, subtract and merge calls return
 * the new root, and the caller must keep that root. Labels and symbolic values are passed as
 * addresses from one symbol table. Fixed cases check ties, removals, halving and zero counts.
 * Seeded random edits are checked against std::map models for order, heights, balance and node
 * identity, and Slack_Vector is checked against std::vector.
 */
#include "classifier/Stores.h"
#include "classifier/SymbolTable.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// Every test that uses this fixture interns its label texts in the one table, so equal texts reach
// the stores as the same address.
struct ClassCountsTest : ::testing::Test {
    CSymbolTable symbols;
    CClassCounts store;
    const char* S(const char* t) { return symbols.Symbol_Address(t); }
};

// Heights, balance and order of a class-count tree; the entry texts in ascending order.
std::string Check(const Class_Count_Node* n, int& height, std::string& ordered)
{
    // An empty subtree counts as height -1, so a leaf is height 0 and a node with two leaf
    // children is height 1. The returned text gathers one word per fault and is empty for a sound
    // tree.
    if (!n) {
        height = -1;
        return {};
    }
    int hl, hr;
    std::string fault = Check(n->left, hl, ordered);
    // The comma-joined in-order texts are compared with the keys of a std::map<std::string,
    // float>, so the tree must sort labels as strings sort.
    if (!ordered.empty()) ordered += ",";
    ordered += n->label;
    fault += Check(n->right, hr, ordered);
    height = 1 + std::max(hl, hr);
    if (n->height != height) fault += "height;";
    if (std::abs(hl - hr) > 1) fault += "balance;";
    return fault;
}

}  // namespace

TEST_F(ClassCountsTest, ThreeLabelsMakeABalancedTreeAndTiesGoToTheSmallestLabel)
{
    Class_Count_Node* t = nullptr;
    // Inserting in ascending order forces a rotation: without rebalancing, "1" would stay the root
    // with height 2.
    for (const char* l : {"1", "2", "3"}) t = store.Add_Class_Count(t, S(l), 1.0f);
    EXPECT_STREQ(t->label, "2");
    EXPECT_EQ(t->height, 1);
    // Each label now counts 3.0 (1 + 2), so all three tie.
    for (const char* l : {"1", "2", "3"}) t = store.Add_Class_Count(t, S(l), 2.0f);
    EXPECT_STREQ(CClassCounts::Majority_Class(t), "1");  // not the root, met first in the walk
    // Whatever order the tied labels arrive in, and so whatever the tree's shape.
    for (const auto& order : {std::vector<const char*>{"3", "2", "1"}, {"2", "3", "1"}, {"3", "1", "2"}}) {
        Class_Count_Node* other = nullptr;
        for (const char* l : order) other = store.Add_Class_Count(other, S(l), 3.0f);
        EXPECT_STREQ(CClassCounts::Majority_Class(other), "1") << order[0] << order[1] << order[2];
    }
    EXPECT_FLOAT_EQ(CClassCounts::Class_Count(t, S("3")), 3.0f);
    // An absent label reads as 0 rather than failing.
    EXPECT_FLOAT_EQ(CClassCounts::Class_Count(t, S("4")), 0.0f);

    // Walk order: node, right subtree, left subtree.
    std::string walk;
    Walk_Tree(t, [&](Class_Count_Node* n) { walk += n->label; });
    EXPECT_EQ(walk, "231");

    t = store.Subtract_Class_Count(t, S("3"), 3.0f);  // count not above the weight: removed
    t = store.Subtract_Class_Count(t, S("9"), 1.0f);  // absent: nothing
    // "1" drops from 3 to 2 and stays, because its count is above the weight.
    t = store.Subtract_Class_Count(t, S("1"), 1.0f);
    EXPECT_EQ(CClassCounts::Count_Entries(t), 2);
    EXPECT_FLOAT_EQ(CClassCounts::Class_Count(t, S("1")), 2.0f);
    // With "3" gone, "2" at 3.0 beats "1" at 2.0.
    EXPECT_STREQ(CClassCounts::Majority_Class(t), "2");
    // Halving acts in place and returns nothing, so 3.0 becomes 1.5 under the same root.
    CClassCounts::Halve_Class_Counts(t);
    EXPECT_FLOAT_EQ(CClassCounts::Class_Count(t, S("2")), 1.5f);
    EXPECT_EQ(CClassCounts::Majority_Class(nullptr), nullptr);
}

TEST_F(ClassCountsTest, FewerThanTwoClassesAndPrinting)
{
    EXPECT_TRUE(CClassCounts::Fewer_Than_Two_Classes(nullptr));
    Class_Count_Node* t = store.Add_Class_Count(nullptr, S("a"), 1.0f);
    EXPECT_TRUE(CClassCounts::Fewer_Than_Two_Classes(t));
    // An entry with count 0 is made, but it does not count as a second class.
    t = store.Add_Class_Count(t, S("b"), 0.0f);
    EXPECT_TRUE(CClassCounts::Fewer_Than_Two_Classes(t));
    t = store.Add_Class_Count(t, S("b"), 1.0f);
    EXPECT_FALSE(CClassCounts::Fewer_Than_Two_Classes(t));

    Class_Count_Node* p = nullptr;
    p = store.Add_Class_Count(p, S("1"), 2.0f);
    p = store.Add_Class_Count(p, S("3"), 0.5f);
    // "2" holds 0 here, so printing leaves it out: only entries above zero appear, in label order,
    // with one decimal.
    p = store.Add_Class_Count(p, S("2"), 0.0f);
    std::string out;
    CClassCounts::Print_Class_Counts(p, out);
    EXPECT_EQ(out, "1 (2.0) 3 (0.5) ");
    // Zeroing keeps every node, so three entries remain while none counts as a class.
    CClassCounts::Zero_Class_Counts(p);
    EXPECT_EQ(CClassCounts::Count_Entries(p), 3);
    EXPECT_TRUE(CClassCounts::Fewer_Than_Two_Classes(p));
}

TEST_F(ClassCountsTest, RandomAddsAndRemovalsKeepAnOrderedBalancedTree)
{
    std::mt19937 rng(7);
    std::map<std::string, float> model;
    Class_Count_Node* t = nullptr;
    for (int step = 0; step < 3000; ++step) {
        // Sixty labels whose string order ("10" before "2") differs from their numeric order.
        std::string label = std::to_string(rng() % 60);
        // Two steps in three add, so the tree grows while removals still reach its inner nodes.
        if (rng() % 3) {
            t = store.Add_Class_Count(t, S(label.c_str()), 1.0f);
            model[label] += 1.0f;
        } else {
            t = store.Subtract_Class_Count(t, S(label.c_str()), 1.0f);
            // The model drops a label when its count reaches 0, just as the store removes the
            // node. A subtraction of an absent label changes neither.
            if (model.count(label) && (model[label] -= 1.0f) <= 0.0f) model.erase(label);
        }
        int height;
        std::string ordered, expected;
        ASSERT_EQ(Check(t, height, ordered), "") << step;
        for (auto& [k, v] : model) expected += (expected.empty() ? "" : ",") + k;
        ASSERT_EQ(ordered, expected) << step;
    }
    store.Free_Class_Counts(t);
}

TEST_F(ClassCountsTest, ValueCountsFindAddAndMerge)
{
    // Value nodes keep their own label trees, which are built through the label store given here.
    CValueCounts values(store);
    Value_Count_Node* v = nullptr;
    EXPECT_EQ(CValueCounts::Find_Numeric_Value(v, 2.5), nullptr);
    v = values.Add_Numeric_Value(v, 2.5, S("a"), 1.0f);
    v = values.Add_Numeric_Value(v, 1.0, S("b"), 1.0f);
    // A repeated number adds to its existing node: 2.5 now counts 2 over two labels, and 1.0 is
    // the other value.
    v = values.Add_Numeric_Value(v, 2.5, S("b"), 1.0f);
    Value_Count_Node* n = CValueCounts::Find_Numeric_Value(v, 2.5);
    ASSERT_NE(n, nullptr);
    EXPECT_FLOAT_EQ(n->count, 2.0f);
    EXPECT_EQ(CValueCounts::Count_Present_Values(v), 2);

    Value_Count_Node* s = nullptr;
    Value_Count_Node* found = nullptr;
    // A missing symbol is inserted with count 0, and found is set to its node.
    // Count_Present_Values skips it, so the result is 0.
    s = values.Find_Symbolic_Value(s, S("red"), &found);
    EXPECT_FLOAT_EQ(found->count, 0.0f);
    EXPECT_EQ(CValueCounts::Count_Present_Values(s), 0);
    Value_Count_Node* other = values.Add_Symbolic_Value(nullptr, S("red"), S("a"), 2.0f);
    // Merging adds other's counts into the existing "red" node, so the pointer taken before the
    // merge sees count 2.0 and label "a" at 2.0.
    s = values.Merge_Symbolic_Values(s, other);
    EXPECT_FLOAT_EQ(found->count, 2.0f);
    EXPECT_FLOAT_EQ(CClassCounts::Class_Count(found->class_counts, S("a")), 2.0f);
}

TEST_F(ClassCountsTest, MergingVariablesTakesAKnownVartype)
{
    CValueCounts values(store);
    CVariableList variables(store, values);
    Variable_Node *a = nullptr, *b = nullptr, *found = nullptr;
    // Find_Variable inserts the name when it is absent and returns the new root, with found
    // pointing at the variable.
    a = variables.Find_Variable(a, S("x"), &found);
    found->vartype = NUMERIC;
    found->known_total = 1.0f;
    found->values = values.Add_Numeric_Value(nullptr, 1.0, S("c"), 1.0f);
    b = variables.Find_Variable(b, S("x"), &found);  // vartype 4
    EXPECT_EQ(found->vartype, 4);

    Variable_Node* merged = variables.Merge_Variables(nullptr, a);
    EXPECT_EQ(merged->vartype, NUMERIC);
    // b's fresh vartype does not replace the NUMERIC one, and b adds no total or values.
    merged = variables.Merge_Variables(merged, b);
    EXPECT_EQ(merged->vartype, NUMERIC);
    EXPECT_FLOAT_EQ(merged->known_total, 1.0f);
    EXPECT_NE(CValueCounts::Find_Numeric_Value(merged->values, 1.0), nullptr);
}

// A copy of a node's variables must hold what merging them into nothing holds: every
// variable, type, total, class count and value, scores left out.
TEST_F(ClassCountsTest, CopyingVariablesHoldsWhatMergingThemIntoNothingHolds)
{
    CValueCounts values(store);
    CVariableList variables(store, values);
    std::mt19937 rng(5);
    Variable_Node* from = nullptr;
    Variable_Node* found = nullptr;
    const char* names[] = {"a", "b", "c", "d", "e", "f"};
    for (const char* name : names) {
        from = variables.Find_Variable(from, S(name), &found);
        // "b" is symbolic and "f" keeps the fresh vartype with no counts. Every other name is
        // numeric.
        found->vartype = name[0] == 'b' ? SYMBOLIC : name[0] == 'f' ? int16_t(4) : NUMERIC;
        if (found->vartype == 4) continue;
        for (int i = 0; i < 40; ++i) {
            const char* label = S(rng() % 3 ? "x" : "y");
            // About one instance in four has no value. It is counted among the missing counts and
            // left out of known_total, but all_counts counts every instance.
            if (rng() % 4 == 0) {
                found->missing_counts = store.Add_Class_Count(found->missing_counts, label, 1.0f);
            } else if (found->vartype == SYMBOLIC) {
                found->values = values.Add_Symbolic_Value(found->values, S(rng() % 2 ? "red" : "blue"), label, 1.0f);
                found->known_total += 1.0f;
            } else {
                // Values are multiples of 0.2 from 0 to 4.8, so numbers repeat and nodes gather
                // several instances.
                found->values = values.Add_Numeric_Value(found->values, rng() % 25 / 5.0, label, 1.0f);
                found->known_total += 1.0f;
            }
            found->all_counts = store.Add_Class_Count(found->all_counts, label, 1.0f);
        }
        found->chosen_value = found->values;
        // The gain set on the source must be treated the same way by merging and by copying, since
        // describe prints it.
        found->values->gain = 7.0f;
    }
    // describe gives an in-order text of each variable: name, type, known total, all counts, "|",
    // missing counts, then each value with its count, gain and label counts.
    std::function<std::string(const Variable_Node*)> describe = [&](const Variable_Node* v) -> std::string {
        if (!v) return "-";
        std::string out =
            describe(v->left) + v->name + "/" + std::to_string(v->vartype) + "/" + std::to_string(v->known_total) + "[";
        std::function<void(const Class_Count_Node*)> counts = [&](const Class_Count_Node* c) {
            if (!c) return;
            counts(c->left);
            out += std::string(c->label) + "=" + std::to_string(c->count) + " ";
            counts(c->right);
        };
        counts(v->all_counts);
        out += "|";
        counts(v->missing_counts);
        std::function<void(const Value_Count_Node*)> each = [&](const Value_Count_Node* n) {
            if (!n) return;
            each(n->left);
            // Symbolic nodes print their text. Numeric ones have a null symbol and print their
            // number.
            out += (n->symbol ? std::string(n->symbol) : std::to_string(n->number)) + ":" + std::to_string(n->count) +
                   " g" + std::to_string(n->gain) + "{";
            counts(n->class_counts);
            out += "}";
            each(n->right);
        };
        each(v->values);
        return out + "]" + describe(v->right);
    };
    std::string merged = describe(variables.Merge_Variables(nullptr, from));
    Variable_Node* copy = variables.Copy_Variables(from);
    EXPECT_EQ(describe(copy), merged);
    // The chosen value is not carried over to the copy.
    EXPECT_EQ(copy->chosen_value, nullptr);
}

// Taking instances off value counts: a value keeps its node while it has instances, goes
// when its last one does, and the tree stays ordered and balanced with every other node
// where it was.
TEST_F(ClassCountsTest, SubtractingValuesRemovesEmptiedValuesAndKeepsTheOthersInPlace)
{
    CValueCounts values(store);
    std::mt19937 rng(11);
    // The model maps each number to its counts per label. nodes records the node address each
    // number was given, so the test can tell whether rebalancing moved a value to another node.
    std::map<double, std::map<std::string, float>> model;
    std::map<double, Value_Count_Node*> nodes;
    Value_Count_Node* t = nullptr;
    for (int step = 0; step < 3000; ++step) {
        // 80 possible numbers, 0 to 19.75 in steps of 0.25.
        const double number = rng() % 80 / 4.0;
        const std::string label = rng() % 2 ? "a" : "b";
        // A subtraction is made only for a number and label the model holds. Otherwise the step
        // adds, and three steps in five add regardless.
        if (rng() % 5 < 3 || !model.count(number) || !model[number].count(label)) {
            t = values.Add_Numeric_Value(t, number, S(label.c_str()), 1.0f);
            model[number][label] += 1.0f;
            nodes[number] = CValueCounts::Find_Numeric_Value(t, number);
        } else {
            Value_Count_Node* gone = nullptr;
            // gone is set only when the value's last instance leaves. It then names the node that
            // was unlinked from the tree.
            t = values.Subtract_Numeric_Value(t, number, S(label.c_str()), 1.0f, &gone);
            if ((model[number][label] -= 1.0f) <= 0.0f) model[number].erase(label);
            if (model[number].empty()) {
                model.erase(number);
                // The removed node must be the very one the value was first given.
                ASSERT_EQ(gone, nodes[number]) << step;
                nodes.erase(number);
            } else {
                ASSERT_EQ(gone, nullptr) << step;
            }
        }
        std::vector<const Value_Count_Node*> ordered;
        std::function<int(const Value_Count_Node*)> check = [&](const Value_Count_Node* n) -> int {
            if (!n) return -1;
            const int hl = check(n->left);
            ordered.push_back(n);
            const int hr = check(n->right);
            const int h = 1 + std::max(hl, hr);
            EXPECT_EQ(n->height, h);
            EXPECT_LE(std::abs(hl - hr), 1);
            return h;
        };
        check(t);
        ASSERT_EQ(ordered.size(), model.size()) << step;
        auto m = model.begin();
        for (const Value_Count_Node* n : ordered) {
            // Every surviving value must still sit in its first node, since rotations relink nodes
            // rather than move contents between them.
            ASSERT_EQ(n, nodes[m->first]) << step;
            ASSERT_EQ(n->number, m->first) << step;
            float count = 0.0f;
            for (auto& [label, c] : m->second) {
                count += c;
                ASSERT_FLOAT_EQ(CClassCounts::Class_Count(n->class_counts, S(label.c_str())), c) << step;
            }
            // A value's count is the sum of its label counts.
            ASSERT_FLOAT_EQ(n->count, count) << step;
            ++m;
        }
    }

    Value_Count_Node* s = values.Add_Symbolic_Value(nullptr, S("red"), S("a"), 1.0f);
    s = values.Add_Symbolic_Value(s, S("blue"), S("a"), 2.0f);
    Value_Count_Node* gone = nullptr;
    // "blue" drops from 2 to 1 and keeps its node.
    s = values.Subtract_Symbolic_Value(s, S("blue"), S("a"), 1.0f, &gone);
    EXPECT_EQ(gone, nullptr);
    // "red" was the root; once it is removed, "blue" becomes the sole node.
    s = values.Subtract_Symbolic_Value(s, S("red"), S("a"), 1.0f, &gone);
    ASSERT_NE(gone, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->symbol, "blue");
    EXPECT_EQ(CValueCounts::Count_Nodes(s), 1);
}

// The slack array against std::vector over seeded random edits, starting empty each time as
// the kept cuts of a new node do.
TEST(SlackVector, EditsGiveWhatAStandardVectorGives)
{
    std::mt19937 random(17);
    for (int round = 0; round < 40; ++round) {
        Slack_Vector<int> slack;
        std::vector<int> peer;
        // The rounds cycle through four starts: empty, resized to three 7s, assigned one 0, and
        // empty with room reserved.
        if (round % 4 == 1) {
            slack.resize(3, 7);
            peer.resize(3, 7);
        } else if (round % 4 == 2) {
            slack.assign(1, 0);
            peer.assign(1, 0);
        } else if (round % 4 == 3) {
            slack.reserve(5);
        }
        for (int step = 0; step < 300; ++step) {
            const int value = static_cast<int>(random() % 1000);
            // at ranges over 0 to size, so inserts may append. When at equals size, erase skips
            // the step.
            const size_t at = peer.empty() ? 0 : random() % (peer.size() + 1);
            // Of the six cases, one pushes, two insert, one erases, one resizes and one copies and
            // moves.
            switch (random() % 6) {
            case 0: slack.push_back(value); peer.push_back(value); break;
            case 1:
            case 2:
                // insert must return an iterator to the new element.
                EXPECT_EQ(*slack.insert(slack.begin() + at, value), value);
                peer.insert(peer.begin() + static_cast<std::ptrdiff_t>(at), value);
                break;
            case 3:
                if (at < peer.size()) {
                    slack.erase(slack.begin() + at);
                    peer.erase(peer.begin() + static_cast<std::ptrdiff_t>(at));
                }
                break;
            // Resizing to at + 1 grows with value or shrinks, depending on the current size.
            case 4: slack.resize(at + 1, value); peer.resize(at + 1, value); break;
            default: {
                // The copy is taken first. slack is then moved out and assigned back from the
                // copy, so slack must equal its old contents and so must moved.
                const Slack_Vector<int> copied(slack);
                Slack_Vector<int> moved = std::move(slack);
                slack = copied;
                EXPECT_TRUE(moved == copied);
            }
            }
            ASSERT_EQ(std::vector<int>(slack.begin(), slack.end()), peer) << "round " << round << " step " << step;
        }
    }
}

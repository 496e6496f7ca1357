// Small builders for decision-tree tests: interned instances from readable values, and
// checks of a tree's invariants.
#pragma once

#include "classifier/DecisionTree.h"
#include "classifier/SymbolTable.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <initializer_list>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace treetest {

struct V {
    const char* name;
    std::optional<double> number;  // empty with no symbol: missing
    const char* symbol = nullptr;
};

inline V Missing(const char* name)
{
    return {name, std::nullopt, nullptr};
}
inline V Sym(const char* name, const char* value)
{
    return {name, std::nullopt, value};
}

// Instances whose values stay in the order given.
inline Instance_Node* Make(CSymbolTable& symbols, const char* label, std::initializer_list<V> values)
{
    auto* instance = new Instance_Node;
    instance->label = symbols.Symbol_Address(label);
    Instance_Value** tail = &instance->values;
    for (const V& v : values) {
        auto* value = new Instance_Value;
        value->name = symbols.Symbol_Address(v.name);
        if (v.symbol) {
            value->kind = SYMBOLIC;
            value->symbol = symbols.Symbol_Address(v.symbol);
        } else if (v.number) {
            value->kind = NUMERIC;
            value->number = *v.number;
        } else {
            value->kind = MISSING;
        }
        *tail = value;
        tail = &value->next;
    }
    return instance;
}

// A list in the order of the vector.
inline Instance_Node* List(std::vector<Instance_Node*> items)
{
    Instance_Node* head = nullptr;
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        (*it)->next = head;
        head = *it;
    }
    return head;
}

inline std::map<std::string, float> Counts(const Class_Count_Node* tree)
{
    std::map<std::string, float> m;
    std::vector<const Class_Count_Node*> stack{tree};
    while (!stack.empty()) {
        const Class_Count_Node* n = stack.back();
        stack.pop_back();
        if (!n) continue;
        if (n->count > 0.0f) m[n->label] = n->count;
        stack.push_back(n->left);
        stack.push_back(n->right);
    }
    return m;
}

inline std::vector<const Instance_Node*> Saved(const Tree_Node* node)
{
    std::vector<const Instance_Node*> out;
    for (const Instance_Node* i = node->instances; i; i = i->next) out.push_back(i);
    return out;
}

// Every instance below a node, saved at it or in its subtrees.
inline void Below(const Tree_Node* node, std::vector<const Instance_Node*>& out)
{
    if (!node) return;
    for (const Instance_Node* i = node->instances; i; i = i->next) out.push_back(i);
    Below(node->left, out);
    Below(node->right, out);
}

inline std::map<std::string, float> Tally(const std::vector<const Instance_Node*>& instances)
{
    std::map<std::string, float> m;
    for (const Instance_Node* i : instances) m[i->label] += 1.0f;
    return m;
}

// Leaf counts equal their instances' labels; every decision node's total and counts equal
// the instances below it.
inline void Check_Node(const Tree_Node* node, std::string& fault)
{
    if (!node || !fault.empty()) return;
    std::vector<const Instance_Node*> below;
    Below(node, below);
    if (!Is_Decision_Node(node)) {
        if (node->left || node->right)
            fault = "leaf with children";
        else if (Counts(node->leaf_counts) != Tally(below))
            fault = "leaf counts differ from its instances";
        return;
    }
    if (node->total != static_cast<float>(below.size()))
        fault = "decision total differs from instances below";
    else if (Counts(node->decision_counts) != Tally(below))
        fault = "decision counts differ from instances below";
    else if (!node->best_variable)
        fault = "decision node without test";
    Check_Node(node->left, fault);
    Check_Node(node->right, fault);
}

inline std::string Check_Tree(const CDecisionTree& tree, const std::set<const Instance_Node*>& added)
{
    std::string fault;
    Check_Node(tree.root, fault);
    if (!fault.empty()) return fault;
    std::vector<const Instance_Node*> all;
    Below(tree.root, all);
    std::set<const Instance_Node*> unique(all.begin(), all.end());
    if (unique.size() != all.size()) return "instance held twice";
    if (unique != added) return "instances lost or foreign";
    return {};
}

// The tree's tests and leaves, preorder, exactly: "?name<cut" with the cut in hex, or
// "?name=value", then the instances the node keeps; "!" and the class counts for a leaf;
// "-" for an absent child.
inline void Shape(const Tree_Node* node, std::string& out)
{
    if (!node) {
        out += "-\n";
        return;
    }
    if (!Is_Decision_Node(node)) {
        out += "!";
        for (const auto& [label, count] : Counts(node->leaf_counts)) out += " " + label + ":" + std::to_string(count);
        out += "\n";
        return;
    }
    const Variable_Node* var = node->best_variable;
    char cut[64];
    std::snprintf(cut, sizeof cut, "%a", static_cast<double>(var->installed_cut));
    out += std::string("?") + var->name +
           (var->vartype == SYMBOLIC ? std::string("=") + (var->chosen_value ? var->chosen_value->symbol : "(null)")
                                     : std::string("<") + cut) +
           " " + std::to_string(Instance_List_Length(node->instances)) + "\n";
    Shape(node->left, out);
    Shape(node->right, out);
}

inline std::string Shape(const CDecisionTree& tree)
{
    std::string out;
    Shape(tree.root, out);
    return out;
}

}  // namespace treetest

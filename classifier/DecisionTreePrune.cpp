// Virtual pruning by description length, the tree's statistics and its text listing.
#include "classifier/DecisionTree.h"

#include "classifier/NumberText.h"

#include <cmath>

// The cost of describing the node as a leaf: one term for the k classes it holds plus, for the c
// instances outside the majority class, a term growing with ln((k-1)n). For 8 of one class and 2
// of another, k=2, n=10, c=2 and the cost is ln 2 + 1 + 2 ln 10, about 6.30.
double CDecisionTree::Leaf_Cost(Tree_Node* node)
{
    if (!node) return 0.0;
    const char* majority = Pruned_Class(node);
    int k = 0;
    double n = 0.0, c = 0.0;
    Walk_Tree(node->leaf_counts, [&](Class_Count_Node* e) {
        if (e->count <= 0.0f) return;
        ++k;
        n += e->count;
        // Labels are compared as pointers, so this relies on both being interned.
        if (e->label != majority) c += e->count;
    });
    double cost = std::log(static_cast<double>(k)) + 1.0;
    if (c > 0.0) cost += c * std::log((k - 1) * n);
    return cost;
}

// The cost of keeping the node's test: ln s + 1, where s counts the tests its variables offer,
// plus the costs already stored in its children. A numeric variable with 5 present values adds 4
// cuts and a symbolic one with 3 adds 3, giving s=7 and about 2.95 before the children.
double CDecisionTree::Subtree_Cost(Tree_Node* node)
{
    int s = 0;
    Walk_Tree(node->variables, [&](Variable_Node* v) {
        int present = CVariableList::Count_Present_Values(v);
        if (v->vartype == NUMERIC)
            s += present - 1;
        else
            s += present > 2 ? present : present == 2 ? 1 : 0;
    });
    // A node with no test to choose from costs nothing here.
    if (s == 0) return 0.0;
    double cost = std::log(static_cast<double>(s)) + 1.0;
    // These are the costs Prune or Unprune stored, so the children must be done first.
    if (node->left) cost += node->left->cost;
    if (node->right) cost += node->right->cost;
    return cost;
}

void CDecisionTree::Prune_Tree()
{
    Ensure_Tree();
    Prune(root);
}

// Works bottom up, so each child's cost is current before this node's Subtree_Cost reads it.
void CDecisionTree::Prune(Tree_Node* node)
{
    if (!node) return;
    if (!Is_Decision_Node(node)) {
        node->flags &= ~kPrunedFlag;
        node->cost = static_cast<float>(Leaf_Cost(node));
        return;
    }
    Prune(node->left);
    Prune(node->right);
    double a = Subtree_Cost(node);
    auto describesAsLeaf = [](const Tree_Node* c) { return c && (!Is_Decision_Node(c) || Is_Pruned(c)); };
    // The node is pruned only when a child already reads as a leaf and the leaf description is
    // cheaper than the subtree.
    if (describesAsLeaf(node->left) || describesAsLeaf(node->right)) {
        double b = Leaf_Cost(node);
        if (b < a) {
            node->flags |= kPrunedFlag;
            node->cost = static_cast<float>(b);
            return;
        }
    }
    node->flags &= ~kPrunedFlag;
    node->cost = static_cast<float>(a);
}

void CDecisionTree::Unprune_Tree()
{
    Ensure_Tree();
    Unprune(root);
}

// Leaves keep whatever cost they had; only decision nodes get their subtree cost again.
void CDecisionTree::Unprune(Tree_Node* node)
{
    if (!Is_Decision_Node(node)) return;
    Unprune(node->left);
    Unprune(node->right);
    node->flags &= ~kPrunedFlag;
    node->cost = static_cast<float>(Subtree_Cost(node));
}

int CDecisionTree::Count_Nodes(Tree_Node* node)
{
    if (!node) return 0;
    // A pruned node counts as a single leaf, whatever lies below it.
    if (!Is_Decision_Node(node) || Is_Pruned(node)) return 1;
    return 1 + Count_Nodes(node->left) + Count_Nodes(node->right);
}

namespace {
// Counts every instance in the subtree, including those below a pruned node.
int Saved_Below(const Tree_Node* node)
{
    if (!node) return 0;
    return Instance_List_Length(node->instances) + Saved_Below(node->left) + Saved_Below(node->right);
}
}  // namespace

void CDecisionTree::Statistics_Walk(Tree_Node* node, int depth, double& contributions, double& instances)
{
    if (!node) return;
    // A leaf or pruned node charges all its instances at its own depth.
    if (!Is_Decision_Node(node) || Is_Pruned(node)) {
        int n = Saved_Below(node);
        contributions += static_cast<double>(depth) * n;
        instances += n;
        return;
    }
    if (depth > max_depth) max_depth = depth;
    // A decision node's own instances are those its test could not place; they stop here after
    // depth tests.
    int own = Instance_List_Length(node->instances);
    contributions += static_cast<double>(depth) * own;
    instances += own;
    Statistics_Walk(node->left, depth + 1, contributions, instances);
    Statistics_Walk(node->right, depth + 1, contributions, instances);
}

void CDecisionTree::Compute_Statistics(Instance_Node* list, int testFlag)
{
    Ensure_Tree();
    accuracy = -1.0f;
    if (testFlag != 0 && list) {
        int correct = 0, total = 0;
        for (Instance_Node* i = list; i; i = i->next, ++total)
            if (classify(root, i) == i->label) ++correct;
        // Labels are compared as interned pointers; 3 right out of 4 gives 75.
        accuracy = static_cast<float>(100.0 * correct / total);
    }
    node_count = Count_Nodes(root);
    double contributions = 0.0, instances = 0.0;
    Statistics_Walk(root, 0, contributions, instances);
    // The mean depth per instance: a root with leaves of 3 and 1 instances gives (3·1 + 1·1)/4 =
    // 1.
    expected_tests = instances > 0.0 ? static_cast<float>(contributions / instances) : 0.0f;
}

// A decision node's leaf counts become the sum of its children's, bottom up, so a pruned node can
// list them.
void CDecisionTree::Recompute_Class_Counts(Tree_Node* node)
{
    if (!Is_Decision_Node(node)) return;
    CClassCounts::Zero_Class_Counts(node->leaf_counts);
    for (Tree_Node* child : {node->left, node->right}) {
        if (!child) continue;
        Recompute_Class_Counts(child);
        node->leaf_counts = m_classes.Merge_Class_Counts(node->leaf_counts, child->leaf_counts);
    }
}

void CDecisionTree::Print_Tree(std::string& out)
{
    Ensure_Tree();
    m_n_mask = 1;
    m_mask.assign(1, true);
    print_tree_short(root, out);
}

void CDecisionTree::print_tree_short(Tree_Node* node, std::string& out)
{
    // Each open level above this one prints "|  " while a right sibling is still to come, and
    // blank space once it is the right branch.
    for (int n = m_n_mask - 1; n >= 1; --n) out += m_mask[static_cast<size_t>(n)] ? "   " : "|  ";
    if (!node) {
        out += "nil\n";
        return;
    }
    if (!Is_Decision_Node(node) || Is_Pruned(node)) {
        Recompute_Class_Counts(node);
        CClassCounts::Print_Class_Counts(node->leaf_counts, out);
        out += "\n";
        return;
    }
    const Variable_Node* var = node->best_variable;
    const int16_t vartype = var ? var->vartype : 0;
    if (vartype == SYMBOLIC)
        out += std::string(var->name) + " = " + (var->chosen_value ? var->chosen_value->symbol : "(null)");
    else if (vartype == NUMERIC)
        out += std::string(var->name) + " < " + FixedText(var->installed_cut, 2, 3);
    else
        out += "Error, vartype = " + std::to_string(vartype);
    // Shows how many instances this decision node holds itself.
    if (node->instances) out += " (" + std::to_string(Instance_List_Length(node->instances)) + ")";
    out += "\n";

    // Open a level: the marks move up one place; entry 0 is clear for the left child and
    // set for the right one. The marks grow as needed, so deep trees list whole.
    m_mask.insert(m_mask.begin(), false);
    ++m_n_mask;
    // The listing goes on after this warning; the marks have no fixed size.
    if (m_n_mask > 250) out += "Error, n_mask too big in print_tree_short\n";
    m_mask[0] = false;
    print_tree_short(node->left, out);
    m_mask[0] = true;
    print_tree_short(node->right, out);
    --m_n_mask;
    m_mask.erase(m_mask.begin());
}

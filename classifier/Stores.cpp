/*
 * Implements the stores declared in Stores.h on one set of AVL helpers: rebalancing,
 * find-or-insert, removal that swaps in the in-order predecessor, node-for-node copy and an
 * ascending walk. Each mutating call takes a subtree root and returns the new one, which the
 * caller must store back. Text keys match by address, and their order follows the bytes. Value
 * nodes own class-count trees through m_classes, and variables own class counts and value trees
 * through m_classes and m_values. Freed nodes go back to their store's pool with Put.
 */
#include "classifier/Stores.h"

#include "classifier/NumberText.h"

#include <algorithm>
#include <cstring>

namespace {

template <class N> void Fix_Height(N* n)
{
    // Height_Of gives -1 for an absent child, so a leaf gets 0; for example, children of heights 1
    // and -1 give 2.
    n->height = static_cast<int16_t>(1 + std::max(Height_Of(n->left), Height_Of(n->right)));
}

template <class N> N* Rotate_Left(N* n)
{
    N* r = n->right;
    n->right = r->left;
    r->left = n;
    // n is fixed before r because n is now r's left child, so r's height depends on n's new
    // height.
    Fix_Height(n);
    Fix_Height(r);
    return r;
}

template <class N> N* Rotate_Right(N* n)
{
    N* l = n->left;
    n->left = l->right;
    l->right = n;
    Fix_Height(n);
    Fix_Height(l);
    return l;
}

template <class N> N* Balance(N* n)
{
    Fix_Height(n);
    int hl = Height_Of(n->left);
    int hr = Height_Of(n->right);
    // Example: hl 2 and hr 0 is a right rotation; when the left child's right subtree is the
    // taller one, it is first rotated left, so one rotation cannot leave the tree unbalanced the
    // other way.
    if (hl > hr + 1) {
        if (Height_Of(n->left->left) < Height_Of(n->left->right)) n->left = Rotate_Left(n->left);
        n = Rotate_Right(n);
    } else if (hr > hl + 1) {
        if (Height_Of(n->right->right) < Height_Of(n->right->left)) n->right = Rotate_Right(n->right);
        n = Rotate_Left(n);
    }
    return n;
}

// Finds the node for which order(node) is 0, or inserts make() where it belongs; the path
// is rebalanced on the way back. order answers <0 to go left, >0 to go right.
template <class N, class Order, class Make> N* Find_Or_Insert(N* root, Order&& order, Make&& make, N** found)
{
    // make() runs only when the key is absent; a node from the pool has height 0, which is right
    // for a new leaf.
    if (!root) {
        N* n = make();
        *found = n;
        return n;
    }
    int c = order(root);
    if (c == 0) {
        *found = root;
        return root;
    }
    // Ancestors of a found node still pass through Balance, which only refixes unchanged heights
    // there.
    if (c < 0)
        root->left = Find_Or_Insert(root->left, order, make, found);
    else
        root->right = Find_Or_Insert(root->right, order, make, found);
    return Balance(root);
}

// A copy of a tree node for node, shape and heights kept; make(node) gives a new node with
// the node's own fields.
template <class N, class Make> N* Copy_Tree(const N* tree, Make&& make)
{
    if (!tree) return nullptr;
    N* n = make(tree);
    // The shape is copied exactly, so the heights are copied rather than worked out again.
    n->height = tree->height;
    n->left = Copy_Tree(tree->left, make);
    n->right = Copy_Tree(tree->right, make);
    return n;
}

template <class N> N* Remove_Largest(N* n, N** largest)
{
    // The rightmost node is the largest, and its left subtree takes its place; n must not be null.
    // The removed node's own links are not cleared here, because the caller relinks it.
    if (!n->right) {
        *largest = n;
        return n->left;
    }
    n->right = Remove_Largest(n->right, largest);
    return Balance(n);
}

// Takes the node for which order(node) is 0 out of the tree when gone(node) says so; the
// path is rebalanced on the way back. The other nodes keep their addresses.
template <class N, class Order, class Gone> N* Find_And_Remove(N* root, Order&& order, Gone&& gone)
{
    if (!root) return nullptr;
    const int c = order(root);
    if (c == 0) {
        // A node that stays returns as it is; an absent key returns nullptr at the leaf, so gone
        // is never called and the tree keeps its nodes.
        if (!gone(root)) return root;
        if (!root->left) return root->right;
        if (!root->right) return root->left;
        // With two children, the left subtree's largest node, not a copy of it, takes the removed
        // node's place, which is why the other nodes keep their addresses.
        N* largest = nullptr;
        N* left = Remove_Largest(root->left, &largest);
        largest->left = left;
        largest->right = root->right;
        return Balance(largest);
    }
    if (c < 0)
        root->left = Find_And_Remove(root->left, order, gone);
    else
        root->right = Find_And_Remove(root->right, order, gone);
    return Balance(root);
}

int Text_Order(const char* key, const char* nodeKey)
{
    // One address means one key; equal text at two addresses never gives 0.
    if (key == nodeKey) return 0;
    // Labels and names mostly differ in their first byte.
    if (key[0] != nodeKey[0]) return static_cast<unsigned char>(key[0]) < static_cast<unsigned char>(nodeKey[0]) ? -1 : 1;
    int c = std::strcmp(key, nodeKey);
    return c == 0 ? 1 : c;  // distinct addresses of one text cannot come from one table
}

template <class N, class F> void In_Order(N* n, F&& f)
{
    // Recursive, so the stack depth is bounded by the tree's height, which AVL balance keeps
    // logarithmic.
    if (!n) return;
    In_Order(n->left, f);
    f(n);
    In_Order(n->right, f);
}

}  // namespace

// ---- class counts ----

Class_Count_Node* CClassCounts::Add_Class_Count(Class_Count_Node* tree, const char* label, float weight)
{
    Class_Count_Node* node = nullptr;
    tree = Find_Or_Insert(
        tree, [&](Class_Count_Node* n) { return Text_Order(label, n->label); },
        [&] {
            Class_Count_Node* n = Get_Class_Count_Node();
            n->label = label;
            return n;
        },
        &node);
    // A node just made starts at count 0, so the first count leaves it at exactly weight.
    node->count += weight;
    return tree;
}

Class_Count_Node* CClassCounts::Remove(Class_Count_Node* node, const char* label, float weight)
{
    if (!node) return nullptr;
    // Matching is by address, as in Text_Order. A count at or below weight takes the node out:
    // count 3 with weight 1 leaves 2, and count 1 with weight 1 removes the node.
    if (node->label == label) {
        if (node->count > weight) {
            node->count -= weight;
            return node;
        }
        Class_Count_Node* replacement;
        if (!node->left) {
            replacement = node->right;
        } else if (!node->right) {
            replacement = node->left;
        } else {
            Class_Count_Node* largest = nullptr;
            Class_Count_Node* left = Remove_Largest(node->left, &largest);
            largest->left = left;
            largest->right = node->right;
            replacement = Balance(largest);
        }
        // Put overwrites the link field only; replacement was taken from the node's children
        // before it.
        m_pool.Put(node);
        return replacement;
    }
    // An absent label descends to a null child and returns nullptr, so the tree is left as it was
    // apart from rebalancing.
    if (Text_Order(label, node->label) < 0)
        node->left = Remove(node->left, label, weight);
    else
        node->right = Remove(node->right, label, weight);
    return Balance(node);
}

Class_Count_Node* CClassCounts::Subtract_Class_Count(Class_Count_Node* tree, const char* label, float weight)
{
    return Remove(tree, label, weight);
}

float CClassCounts::Class_Count(const Class_Count_Node* tree, const char* label)
{
    while (tree) {
        // An absent label reads as 0.
        if (tree->label == label) return tree->count;
        tree = Text_Order(label, tree->label) < 0 ? tree->left : tree->right;
    }
    return 0.0f;
}

Class_Count_Node* CClassCounts::Merge_Class_Counts(Class_Count_Node* into, Class_Count_Node* from)
{
    // from keeps its nodes and counts, but the walk writes its link fields; into's root may change
    // with every add.
    Walk_Tree(from, [&](Class_Count_Node* n) { into = Add_Class_Count(into, n->label, n->count); });
    return into;
}

Class_Count_Node* CClassCounts::Copy_Class_Counts(const Class_Count_Node* tree)
{
    return Copy_Tree(tree, [&](const Class_Count_Node* from) {
        Class_Count_Node* n = Get_Class_Count_Node();
        n->label = from->label;
        n->count = from->count;
        return n;
    });
}

// Uses the same node, right, left order as Walk_Tree. Nodes at 0 do not count: counts {a:2, b:0,
// c:1} return false at the second positive one, and an empty tree returns true.
bool CClassCounts::Fewer_Than_Two_Classes(Class_Count_Node* tree)
{
    // Stops as soon as two classes above 0 are seen; the pending chain is simply dropped.
    int seen = 0;
    Class_Count_Node* pending = nullptr;
    for (Class_Count_Node* n = tree; n;) {
        if (n->count > 0.0f && ++seen >= 2) return false;
        if (n->left) {
            n->left->link = pending;
            pending = n->left;
        }
        if (n->right) {
            n = n->right;
        } else if (pending) {
            n = pending;
            pending = pending->link;
        } else {
            n = nullptr;
        }
    }
    return true;
}

void CClassCounts::Halve_Class_Counts(Class_Count_Node* tree)
{
    // Nodes whose count reaches 0 stay in the tree.
    Walk_Tree(tree, [](Class_Count_Node* n) { n->count /= 2; });
}

const char* CClassCounts::Majority_Class(Class_Count_Node* tree)
{
    const Class_Count_Node* best = Majority_Entry(tree);
    return best ? best->label : nullptr;
}

const Class_Count_Node* CClassCounts::Majority_Entry(const Class_Count_Node* tree)
{
    // Ascending order, so that among equal counts the smallest label wins whatever order the
    // labels came in: trees alike node for node then classify alike.
    const Class_Count_Node* best = nullptr;
    In_Order(tree, [&](const Class_Count_Node* n) {
        // The strict > keeps the first of equal counts in ascending order: a:3 and b:3 give a.
        // When every count is 0, the smallest label is returned, not null.
        if (!best || n->count > best->count) best = n;
    });
    return best;
}

bool CClassCounts::Has_Positive_Count(const Class_Count_Node* tree)
{
    bool positive = false;
    In_Order(tree, [&](const Class_Count_Node* n) { positive = positive || n->count > 0.0f; });
    return positive;
}

void CClassCounts::Zero_Class_Counts(Class_Count_Node* tree)
{
    Walk_Tree(tree, [](Class_Count_Node* n) { n->count = 0.0f; });
}

void CClassCounts::Delete_Class_Counts(Class_Count_Node* tree)
{
    // Put reuses link, which Walk_Tree has already read for this node before calling visit.
    Walk_Tree(tree, [&](Class_Count_Node* n) { m_pool.Put(n); });
}

void CClassCounts::Free_Class_Counts(Class_Count_Node* tree)
{
    Walk_Tree(tree, [&](Class_Count_Node* n) { m_pool.Put(n); });
}

int CClassCounts::Count_Entries(Class_Count_Node* tree)
{
    int n = 0;
    // Nodes at count 0 are counted too.
    Walk_Tree(tree, [&](Class_Count_Node*) { ++n; });
    return n;
}

void CClassCounts::Print_Class_Counts(const Class_Count_Node* tree, std::string& out)
{
    // Appends to out without clearing it; entries at 0 are skipped.
    In_Order(tree, [&](const Class_Count_Node* n) {
        if (n->count > 0.0f) out += std::string(n->label) + " (" + FixedText(n->count, 1, 2) + ") ";
    });
}

// ---- value counts ----

Value_Count_Node* CValueCounts::Find_Symbolic_Value(Value_Count_Node* tree, const char* value, Value_Count_Node** found)
{
    return Find_Or_Insert(
        tree, [&](Value_Count_Node* n) { return Text_Order(value, n->symbol); },
        [&] {
            Value_Count_Node* n = Get_Value_Count_Node();
            n->symbol = value;
            return n;
        },
        found);
}

Value_Count_Node* CValueCounts::Find_Numeric_Value(Value_Count_Node* tree, double number)
{
    while (tree) {
        // Exact equality only; no tolerance joins nearby numbers.
        if (number == tree->number) return tree;
        tree = number < tree->number ? tree->left : tree->right;
    }
    return nullptr;
}

Value_Count_Node* CValueCounts::Find_Numeric_Or_Insert(Value_Count_Node* tree, double number, Value_Count_Node** found)
{
    // A value counted before leaves the tree as it is: no walk back up the path.
    if (Value_Count_Node* n = Find_Numeric_Value(tree, number)) {
        *found = n;
        // Skipping Find_Or_Insert here avoids the Balance call at every node on the path back up.
        return tree;
    }
    return Insert_Numeric(tree, number, found);
}

Value_Count_Node* CValueCounts::Insert_Numeric(Value_Count_Node* tree, double number, Value_Count_Node** found)
{
    return Find_Or_Insert(
        tree, [&](Value_Count_Node* n) { return number == n->number ? 0 : (number < n->number ? -1 : 1); },
        [&] {
            Value_Count_Node* n = Get_Value_Count_Node();
            n->number = number;
            return n;
        },
        found);
}

Value_Count_Node* CValueCounts::Add_Symbolic_Value(Value_Count_Node* tree, const char* value, const char* label,
                                                   float weight)
{
    Value_Count_Node* node = nullptr;
    tree = Find_Symbolic_Value(tree, value, &node);
    // The value's total and its class count both gain weight, so the total stays the sum of the
    // class counts added here.
    node->count += weight;
    node->class_counts = m_classes.Add_Class_Count(node->class_counts, label, weight);
    return tree;
}

Value_Count_Node* CValueCounts::Add_Numeric_Value(Value_Count_Node* tree, double number, const char* label,
                                                  float weight, bool likelyNew, bool* created)
{
    Value_Count_Node* node = nullptr;
    tree = likelyNew ? Insert_Numeric(tree, number, &node) : Find_Numeric_Or_Insert(tree, number, &node);
    // Taken before the weight is added; it is true exactly when the node holds count 0 and no
    // class counts, as a node just made by Get does.
    if (created) *created = node->count == 0.0f && !node->class_counts;
    node->count += weight;
    node->class_counts = m_classes.Add_Class_Count(node->class_counts, label, weight);
    return tree;
}

void CValueCounts::Release_Value(Value_Count_Node* node)
{
    m_classes.Delete_Class_Counts(node->class_counts);
    // The node's links are cleared so that a node from the pool never reaches the freed class
    // counts or its old neighbours.
    node->class_counts = nullptr;
    node->left = node->right = nullptr;
    m_pool.Put(node);
}

// Takes weight of label off the value that order finds; a value left with no count leaves
// the tree and is given through gone before it is released.
template <class Order>
Value_Count_Node* CValueCounts::Subtract_Value(Value_Count_Node* tree, Order&& order, const char* label, float weight,
                                               Value_Count_Node** gone)
{
    *gone = nullptr;
    auto take = [&](Value_Count_Node* n) {
        // A value at or below weight goes whole: its class counts are freed with it rather than
        // subtracted. For example, count 1 with weight 1 removes it.
        if (n->count > weight) {
            n->count -= weight;
            n->class_counts = m_classes.Subtract_Class_Count(n->class_counts, label, weight);
            return false;
        }
        *gone = n;
        return true;
    };
    tree = Find_And_Remove(tree, order, take);
    // The release waits until Find_And_Remove has relinked the tree, because Release_Value clears
    // the node's left and right, which the removal still reads.
    if (*gone) Release_Value(*gone);
    return tree;
}

Value_Count_Node* CValueCounts::Subtract_Symbolic_Value(Value_Count_Node* tree, const char* value, const char* label,
                                                        float weight, Value_Count_Node** gone)
{
    return Subtract_Value(
        tree, [&](Value_Count_Node* n) { return Text_Order(value, n->symbol); }, label, weight, gone);
}

Value_Count_Node* CValueCounts::Subtract_Numeric_Value(Value_Count_Node* tree, double number, const char* label,
                                                       float weight, Value_Count_Node** gone)
{
    return Subtract_Value(
        tree, [&](Value_Count_Node* n) { return number == n->number ? 0 : (number < n->number ? -1 : 1); }, label,
        weight, gone);
}

Value_Count_Node* CValueCounts::Merge_Symbolic_Values(Value_Count_Node* into, Value_Count_Node* from)
{
    Walk_Tree(from, [&](Value_Count_Node* f) {
        Value_Count_Node* node = nullptr;
        into = Find_Symbolic_Value(into, f->symbol, &node);
        // from is left intact; each of its values adds its total and its class counts into the
        // matching value of into, made if absent.
        node->count += f->count;
        node->class_counts = m_classes.Merge_Class_Counts(node->class_counts, f->class_counts);
    });
    return into;
}

Value_Count_Node* CValueCounts::Merge_Numeric_Values(Value_Count_Node* into, Value_Count_Node* from)
{
    Walk_Tree(from, [&](Value_Count_Node* f) {
        Value_Count_Node* node = nullptr;
        // Values already in into are found without rebalancing their path.
        into = Find_Numeric_Or_Insert(into, f->number, &node);
        node->count += f->count;
        node->class_counts = m_classes.Merge_Class_Counts(node->class_counts, f->class_counts);
    });
    return into;
}

Value_Count_Node* CValueCounts::Copy_Value_Counts(const Value_Count_Node* tree)
{
    return Copy_Tree(tree, [&](const Value_Count_Node* from) {
        Value_Count_Node* n = Get_Value_Count_Node();
        // gain and split_info are not copied and keep the zero a new pool node has.
        n->symbol = from->symbol;
        n->number = from->number;
        n->count = from->count;
        n->class_counts = m_classes.Copy_Class_Counts(from->class_counts);
        return n;
    });
}

int CValueCounts::Count_Present_Values(Value_Count_Node* tree)
{
    int n = 0;
    Walk_Tree(tree, [&](Value_Count_Node* v) {
        // Nodes left at count 0, such as those a halving or zeroing leaves, are not counted.
        if (v->count > 0.0f) ++n;
    });
    return n;
}

int CValueCounts::Count_Nodes(Value_Count_Node* tree)
{
    int n = 0;
    Walk_Tree(tree, [&](Value_Count_Node*) { ++n; });
    return n;
}

void CValueCounts::Delete_Value_Counts(Value_Count_Node* tree)
{
    Walk_Tree(tree, [&](Value_Count_Node* v) {
        // Each value's class-count tree is freed before the value node joins the free list.
        m_classes.Delete_Class_Counts(v->class_counts);
        v->class_counts = nullptr;
        m_pool.Put(v);
    });
}

// ---- variables ----

Variable_Node* CVariableList::Find_Variable(Variable_Node* tree, const char* name, Variable_Node** found)
{
    return Find_Or_Insert(
        tree, [&](Variable_Node* n) { return Text_Order(name, n->name); },
        [&] {
            // A new node carries the struct's default vartype of 4 until a merge or a reader sets
            // it.
            Variable_Node* n = Get_Variable_Node();
            n->name = name;
            return n;
        },
        found);
}

Variable_Node* CVariableList::Lookup_Variable(Variable_Node* tree, const char* name)
{
    while (tree && tree->name != name) tree = Text_Order(name, tree->name) < 0 ? tree->left : tree->right;
    return tree;
}

Variable_Node* CVariableList::Merge_Variables(Variable_Node* into, Variable_Node* from)
{
    Walk_Tree(from, [&](Variable_Node* f) {
        Variable_Node* t = nullptr;
        into = Find_Variable(into, f->name, &t);
        // t's counts are about to change by merging, so its kept cuts no longer match them.
        // Sync_Values makes f's value tree again where f's cuts hold it, so the merge below reads
        // real value nodes.
        Drop_Kept(t);
        Sync_Values(f);
        // Only a target still at the default type 4 takes the source's type; a set type is never
        // overwritten.
        if (t->vartype == 4) t->vartype = f->vartype;
        t->known_total += f->known_total;
        t->all_counts = m_classes.Merge_Class_Counts(t->all_counts, f->all_counts);
        t->missing_counts = m_classes.Merge_Class_Counts(t->missing_counts, f->missing_counts);
        // Type 2 merges value trees by symbol and type 3 by number; any other type leaves t's
        // values as they are.
        if (t->vartype == 2)
            t->values = m_values.Merge_Symbolic_Values(t->values, f->values);
        else if (t->vartype == 3)
            t->values = m_values.Merge_Numeric_Values(t->values, f->values);
    });
    return into;
}

Variable_Node* CVariableList::Copy_Variables(const Variable_Node* tree)
{
    return Copy_Tree(tree, [&](const Variable_Node* from) {
        Variable_Node* v = Get_Variable_Node();
        v->name = from->name;
        v->vartype = from->vartype;
        v->known_total = from->known_total;
        v->all_counts = m_classes.Copy_Class_Counts(from->all_counts);
        v->missing_counts = m_classes.Copy_Class_Counts(from->missing_counts);
        // The kept cuts are copied whole, pending changes included.
        if (from->kept) v->kept = std::make_unique<Kept_Cuts>(*from->kept);
        // Where the copied cuts hold the values, the value tree stays null, because the cuts stand
        // for it. chosen_value, best_value and the cut fields keep their defaults.
        if ((v->vartype == SYMBOLIC || v->vartype == NUMERIC) && !(v->kept && v->kept->holds_values))
            v->values = m_values.Copy_Value_Counts(from->values);
        return v;
    });
}

void CVariableList::Release_Variable(Variable_Node* node)
{
    // Class counts and value trees go back to their own stores' pools. Every pointer field is then
    // cleared and the kept cuts destroyed before the node joins the free list.
    m_classes.Free_Class_Counts(node->all_counts);
    m_classes.Free_Class_Counts(node->missing_counts);
    m_values.Delete_Value_Counts(node->values);
    node->all_counts = node->missing_counts = nullptr;
    node->values = node->chosen_value = node->best_value = nullptr;
    node->kept.reset();
    m_pool.Put(node);
}

int CVariableList::Count_Variables(Variable_Node* tree)
{
    int n = 0;
    // Counts every variable node in the tree, whatever its type or counts.
    Walk_Tree(tree, [&](Variable_Node*) { ++n; });
    return n;
}

// Incremental update: an instance is routed to a leaf, counted on its way, and every node
// whose best test changed is reshaped by transposing tests with its children.
#include "classifier/DecisionTree.h"

#include "platform/Errors.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace {

// A node over this many instances whose test changes grows its subtree again, taking over
// the parts that stay, instead of transposing it.
constexpr float kRebuildFrom = 64.0f;

// So many nodes at most keep their counts aside.
constexpr size_t kMostSetAside = 8;

Instance_Node* Take_Instances(Tree_Node* node)
{
    Instance_Node* list = node->instances;
    node->instances = nullptr;
    return list;
}

// True when a value counted in the tree lies in [low, high).
bool Any_Value_Between(const Value_Count_Node* n, double low, double high)
{
    while (n) {
        if (n->number < low)
            n = n->right;
        else if (n->number >= high)
            n = n->left;
        else if (n->count > 0.0f)
            return true;
        else
            return Any_Value_Between(n->left, low, high) || Any_Value_Between(n->right, low, high);
    }
    return false;
}

// True when the node's numeric test, with its cut moved to cut, sends every instance below
// it the way it went: no value the node counted lies between the two cuts. The subtree
// then stays exactly as it is.
bool Same_Partition(CVariableList& variables, const Tree_Node* node, float cut)
{
    Variable_Node* var = node->best_variable;
    const double a = var->installed_cut, b = cut, low = std::min(a, b), high = std::max(a, b);
    if (const Kept_Cuts* cuts = var->kept.get(); cuts && cuts->holds_values && cuts->pending.empty()) {
        // The cuts hold exactly the values counted.
        const auto at = std::lower_bound(cuts->numbers.begin(), cuts->numbers.end(), low);
        return at == cuts->numbers.end() || !(*at < high);
    }
    variables.Sync_Values(var);
    return !Any_Value_Between(var->values, low, high);
}

// True when the decision node tests the variable of that name: at the value (SYMBOLIC) or
// the cut (NUMERIC).
bool Tests(const Tree_Node* node, int16_t vartype, const char* name, const char* value, float cut)
{
    const Variable_Node* var = node->best_variable;
    return var && var->vartype == vartype && var->name == name &&
           (vartype == SYMBOLIC ? var->chosen_value && var->chosen_value->symbol == value : var->installed_cut == cut);
}

// True when both instances have the same variables with the same values.
bool Same_Values(const Instance_Node* a, const Instance_Node* b)
{
    int count = 0;
    for (const Instance_Value* v = a->values; v; v = v->next) ++count;
    for (const Instance_Value* w = b->values; w; w = w->next, --count) {
        const Instance_Value* v = a->values;
        while (v && v->name != w->name) v = v->next;
        if (!v || v->kind != w->kind) return false;
        if (w->kind == NUMERIC && !(v->number == w->number)) return false;
        if (w->kind == SYMBOLIC && v->symbol != w->symbol) return false;
    }
    return count == 0;
}

}  // namespace

Tree_Node* CDecisionTree::Update_Tree(Instance_Node* instance)
{
    Adopt(instance);
    root = Add_Instance(root, instance);
    if (m_unsettled) return Ensure_Tree();
    root = Restructure_Tree(root);
    return root;
}

void CDecisionTree::Update_Tree_Lazily(Instance_Node* instance)
{
    Adopt(instance);
    root = Add_Instance(root, instance);
    m_unsettled = true;
}

Tree_Node* CDecisionTree::Ensure_Tree()
{
    if (m_unsettled) {
        root = Settle_All(root);
        m_unsettled = false;
    }
    return root;
}

// The node with its own test chosen again when it is stale; its children may stay stale.
Tree_Node* CDecisionTree::Settle(Tree_Node* node)
{
    return Is_Decision_Node(node) && (node->flags & kStaleFlag) ? Ensure_Best_Test(node) : node;
}

// Restructure_Tree over every node: after classifying has settled some nodes, stale ones
// may lie below settled ones.
Tree_Node* CDecisionTree::Settle_All(Tree_Node* node)
{
    if (!Is_Decision_Node(node)) return node;
    node = Settle(node);
    node->left = Settle_All(node->left);
    node->right = Settle_All(node->right);
    node->link = nullptr;
    return node;
}

Tree_Node* CDecisionTree::Add_Instance(Tree_Node* node, Instance_Node* instance)
{
    if (!node) {
        node = Get_Tree_Node();
        instance->next = nullptr;
    }
    if (Is_Decision_Node(node)) {
        Update_Node_Statistics(node, instance);
        Tree_Node* const outer = std::exchange(m_countingParent, node);
        Route_Instance(node, instance);
        m_countingParent = outer;
    } else {
        // A leaf whose instances all have the same values offers no test, whatever their
        // classes: one more such instance leaves it as it is without counting them all again.
        const bool alike = node->alike && node->instances == node->alike_head && Same_Values(node->alike, instance);
        instance->next = node->instances;
        node->instances = instance;
        node->leaf_counts = m_classes.Add_Class_Count(node->leaf_counts, instance->label, 1.0f);
        if (alike)
            node->alike_head = instance;
        else if (!CClassCounts::Fewer_Than_Two_Classes(node->leaf_counts))
            Grow_Leaf(node);
    }
    node->link = nullptr;
    return node;
}

// A leaf of two classes or more looks for a test over its instances, as a batch build does.
void CDecisionTree::Grow_Leaf(Tree_Node* node)
{
    std::vector<Instance_Node*> list;
    for (Instance_Node* i = node->instances; i; i = i->next) list.push_back(i);
    if (!Restore_Counts(node, list) && !Derive_Counts(node, list)) Count_Node_Statistics(node, list, true);
    // Its cuts are kept: Restructure_Tree looks at the node again after the instance.
    if (Variable_Node* var = m_variables.Best_Variable(node, true)) {
        Install_Best_Test(node, var);
        node->scored = true;
        Distribute_Instances(node, node);
        // Its children grew one instance at a time, tests chosen before the later instances
        // came: Restructure_Tree looks at them again from here.
        node->flags |= kStaleFlag;
    } else {
        Make_Leaf(node);
        bool all = true;
        for (const Instance_Node* i = node->instances->next; i && all; i = i->next)
            all = Same_Values(node->instances, i);
        if (all) node->alike = node->alike_head = node->instances;
    }
}

// An instance the test cannot place stays at the decision node itself.
void CDecisionTree::Route_Instance(Tree_Node* node, Instance_Node* instance)
{
    switch (Apply_test(node, instance)) {
    case 1: node->left = Add_Instance(node->left, instance); break;
    case 2: node->right = Add_Instance(node->right, instance); break;
    default:
        instance->next = node->instances;
        node->instances = instance;
        break;
    }
}

void CDecisionTree::Distribute_Instances(Tree_Node* node, Tree_Node* source)
{
    Instance_Node* list = Take_Instances(source);
    if (!Is_Decision_Node(source)) CClassCounts::Zero_Class_Counts(source->leaf_counts);
    // The instances still in list are counted at node but lie below none of its children.
    Tree_Node* const outer = std::exchange(m_countingParent, nullptr);
    while (list) {
        Instance_Node* instance = list;
        list = list->next;
        instance->next = nullptr;
        Route_Instance(node, instance);
    }
    m_countingParent = outer;
}

Tree_Node* CDecisionTree::Restructure_Tree(Tree_Node* node)
{
    if (!Is_Decision_Node(node) || !(node->flags & kStaleFlag)) return node;
    node = Ensure_Best_Test(node);
    node->left = Restructure_Tree(node->left);
    node->right = Restructure_Tree(node->right);
    node->link = nullptr;
    return node;
}

Tree_Node* CDecisionTree::Ensure_Best_Test(Tree_Node* node)
{
    // Nothing counted since its test was chosen: the same test would be chosen again.
    if (node->scored) {
        node->flags &= ~kStaleFlag;
        return node;
    }
    // Instances moved away may leave a node of one class, which a batch build makes a leaf.
    if (CClassCounts::Fewer_Than_Two_Classes(node->decision_counts)) return Collapse_Subtree(node, true);
    // The node is checked again after every instance that passes it: its cuts are kept.
    Variable_Node* var = m_variables.Best_Variable(node, true);
    if (!var) return Collapse_Subtree(node);
    const Variable_Node* installed = node->best_variable;
    const bool changed = var != installed || (var->vartype == SYMBOLIC && var->best_value != var->chosen_value) ||
                         (var->vartype == NUMERIC && var->best_cut != var->installed_cut &&
                          !Same_Partition(m_variables, node, var->best_cut));
    if (changed && node->total >= kRebuildFrom && (var->vartype == SYMBOLIC || var->vartype == NUMERIC)) {
        if (!Move_Changed_Instances(node, var)) node = Rebuild_Subtree(node, var);
    } else if (var == installed) {
        if (var->vartype == SYMBOLIC && var->best_value != var->chosen_value)
            node = Transpose_Symbolic(node, var->name, var->best_value->symbol);
        else if (var->vartype == NUMERIC && var->best_cut != var->installed_cut &&
                 !Same_Partition(m_variables, node, var->best_cut))
            node = Transpose_Numeric(node, var->name, var->best_cut);
        else {
            if (var->vartype == NUMERIC) var->installed_cut = var->best_cut;
            node->scored = true;
        }
    } else if (var->vartype == SYMBOLIC) {
        node = Transpose_Symbolic(node, var->name, var->best_value->symbol);
    } else {
        node = Transpose_Numeric(node, var->name, var->best_cut);
    }
    node->flags &= ~kStaleFlag;
    return node;
}

// ---- a large subtree under a new test ----

namespace {

// A node's new test moves at most this share of its instances to the other side by taking
// them out of one child's subtree and adding them to the other's; more, and growing the
// subtree again costs less.
constexpr float kMoveShare = 1.0f / 4.0f;

struct Mover {
    Instance_Node* instance;
    size_t path;  // of the leaf holding it: the nodes below the reshaped one down to it
    int to;
};

// The instances a node's new test sends to the other side, for its children as they stand
// (straight) and for its children exchanged, each kept while it holds at most limit.
struct Movers {
    std::vector<std::vector<Tree_Node*>> paths;
    std::vector<Mover> straight, exchanged;
    size_t limit = 0;
    bool straightFits = true, exchangedFits = true;
};

// True when every instance counted at the decision node has a number for the variable and
// none of them lies on the far side of cut from side (at or above it for the left side,
// below it for the right): the new test moves none of them while the children stay. May say
// false where it cannot tell.
bool Nothing_Crosses(const Tree_Node* node, int side, const char* name, float cut)
{
    const Variable_Node* var = CVariableList::Lookup_Variable(node->variables, name);
    if (!var || var->vartype != NUMERIC || var->known_total != node->total) return false;
    const double low = side == 1 ? static_cast<double>(cut) : -std::numeric_limits<double>::infinity();
    const double high = side == 1 ? std::numeric_limits<double>::infinity() : static_cast<double>(cut);
    if (const Kept_Cuts* cuts = var->kept.get(); cuts && cuts->holds_values) {
        // The arrays hold the values of the latest scoring, pending ones come on top.
        const auto at = std::lower_bound(cuts->numbers.begin(), cuts->numbers.end(), low);
        if (at != cuts->numbers.end() && *at < high) return false;
        for (const Kept_Change& c : cuts->pending)
            if (c.delta > 0 && c.number >= low && c.number < high) return false;
        return true;
    }
    return !Any_Value_Between(var->values, low, high);
}

// True when no decision node of the subtree holds instances or tests a symbolic variable.
bool Tests_Numbers_Only(const Tree_Node* node)
{
    if (!node || !Is_Decision_Node(node)) return true;
    return !node->instances && node->best_variable && node->best_variable->vartype == NUMERIC &&
           Tests_Numbers_Only(node->left) && Tests_Numbers_Only(node->right);
}

// Gathers below node, which lies on the given side of a node whose test becomes name < cut,
// the instances the new test moves, with their ways down. False when neither way fits, or
// when an instance lacks the value or a node below holds instances or tests a symbolic
// variable: a value count that drops to nothing could take a test's chosen value with it
// while instances are still routed by it. With straightOnly, a subtree whose counts show
// that none of its instances moves while the children stay is checked but not gathered:
// movers.exchanged is then incomplete.
bool Collect_Movers(Tree_Node* node, int side, const char* name, float cut, std::vector<Tree_Node*>& path,
                    Movers& movers, bool straightOnly)
{
    if (!node) return true;
    if (straightOnly && Is_Decision_Node(node) && Nothing_Crosses(node, side, name, cut)) return Tests_Numbers_Only(node);
    path.push_back(node);
    bool ok = true;
    if (Is_Decision_Node(node)) {
        ok = !node->instances && node->best_variable && node->best_variable->vartype == NUMERIC &&
             Collect_Movers(node->left, side, name, cut, path, movers, straightOnly) &&
             Collect_Movers(node->right, side, name, cut, path, movers, straightOnly);
    } else {
        const size_t paths = movers.paths.size();
        bool moving = false;
        for (Instance_Node* i = node->instances; i && ok; i = i->next) {
            const Instance_Value* v = i->values;
            while (v && v->name != name) v = v->next;
            if (!v || v->kind != NUMERIC) {
                ok = false;
                break;
            }
            // With the children exchanged, an instance that stays on its side moves.
            const int to = cut > v->number ? 1 : 2;
            bool& fits = to != side ? movers.straightFits : movers.exchangedFits;
            if (!fits) continue;
            std::vector<Mover>& list = to != side ? movers.straight : movers.exchanged;
            list.push_back(Mover{i, paths, to});
            moving = true;
            fits = list.size() <= movers.limit;
            ok = movers.straightFits || movers.exchangedFits;
        }
        if (moving) movers.paths.push_back(path);
    }
    path.pop_back();
    return ok;
}

}  // namespace

// Gives the node the numeric test of var by moving the instances that change side from one
// child's subtree to the other's: each is taken out of the subtree it sat in, with its
// counts on the way, and added to the other as a new instance. The nodes they passed are
// left stale for Restructure_Tree, which chooses their tests again from counts that equal
// a fresh build's. False, with nothing changed, when that would move too many instances
// or the subtree is not made for it; the caller then grows the subtree again.
bool CDecisionTree::Move_Changed_Instances(Tree_Node* node, Variable_Node* var)
{
    if (node->instances || var->vartype != NUMERIC || !node->best_variable || node->best_variable->vartype != NUMERIC)
        return false;
    Movers movers;
    const size_t limit = static_cast<size_t>(node->total * kMoveShare);
    std::vector<Tree_Node*> path;
    // The instances that move while the children stay are gathered first, passing over the
    // subtrees none of them lies in; only where they are too many are the children to change
    // places, and every instance is looked at.
    const auto collect = [&](bool straightOnly) {
        movers = Movers{};
        movers.limit = limit;
        return Collect_Movers(node->left, 1, var->name, var->best_cut, path, movers, straightOnly) &&
               Collect_Movers(node->right, 2, var->name, var->best_cut, path, movers, straightOnly);
    };
    // A new test that sends nearly every instance the other way is nearly the old test with
    // its sides exchanged: the children change places and the few that keep their side move.
    if (!collect(true) || (!movers.straightFits && !collect(false))) return false;
    const bool exchange = !movers.straightFits;
    if (exchange) std::swap(node->left, node->right);
    std::vector<Mover>& moving = exchange ? movers.exchanged : movers.straight;

    Install_Best_Test(node, var);
    std::vector<Tree_Node*> released;
    for (Mover& m : moving) Take_Out(node, movers.paths[m.path], m.instance, released);
    // A leaf that lost instances may now split where it could not before.
    std::unordered_set<Tree_Node*> grown;
    for (Mover& m : moving) {
        Tree_Node* leaf = movers.paths[m.path].back();
        if (std::find(released.begin(), released.end(), leaf) != released.end() || !grown.insert(leaf).second) continue;
        if (Is_Decision_Node(leaf) || (leaf->alike && leaf->instances == leaf->alike_head) ||
            CClassCounts::Fewer_Than_Two_Classes(leaf->leaf_counts))
            continue;
        Grow_Leaf(leaf);
    }
    for (Mover& m : moving) {
        Tree_Node*& child = m.to == 1 ? node->left : node->right;
        child = Add_Instance(child, m.instance);
    }
    return true;
}

// Takes the instance out of the leaf at the end of path, and its counts out of the decision
// nodes above it, which become stale. A node left with no instance goes (into released).
void CDecisionTree::Take_Out(Tree_Node* top, const std::vector<Tree_Node*>& path, Instance_Node* instance,
                             std::vector<Tree_Node*>& released)
{
    Tree_Node* leaf = path.back();
    const bool alike = leaf->alike && leaf->instances == leaf->alike_head;
    for (Instance_Node** i = &leaf->instances; *i; i = &(*i)->next) {
        if (*i == instance) {
            *i = instance->next;
            break;
        }
    }
    instance->next = nullptr;
    if (alike) leaf->alike_head = leaf->instances;
    leaf->leaf_counts = m_classes.Subtract_Class_Count(leaf->leaf_counts, instance->label, 1.0f);
    for (size_t k = path.size() - 1; k-- > 0;) Remove_Node_Statistics(path[k], instance);
    for (size_t k = path.size(); k-- > 0;) {
        Tree_Node* n = path[k];
        const bool empty = !n->instances && !n->left && !n->right && (!Is_Decision_Node(n) || n->total <= 0.0f);
        if (!empty) break;
        Tree_Node* parent = k > 0 ? path[k - 1] : top;
        (parent->left == n ? parent->left : parent->right) = nullptr;
        Release_Tree_Node(n);
        released.push_back(n);
    }
}

// Update_Node_Statistics undone: every count the instance added at the node is taken off,
// and a value no instance there has any more goes, as in a fresh build.
void CDecisionTree::Remove_Node_Statistics(Tree_Node* node, const Instance_Node* instance)
{
    node->flags |= kStaleFlag;
    node->scored = false;
    node->decision_counts = m_classes.Subtract_Class_Count(node->decision_counts, instance->label, 1.0f);
    node->total -= 1.0f;
    for (const Instance_Value* value = instance->values; value; value = value->next) {
        Variable_Node* var = CVariableList::Lookup_Variable(node->variables, value->name);
        if (!var) continue;
        var->all_counts = m_classes.Subtract_Class_Count(var->all_counts, instance->label, 1.0f);
        if (value->kind == MISSING) {
            var->missing_counts = m_classes.Subtract_Class_Count(var->missing_counts, instance->label, 1.0f);
            continue;
        }
        var->known_total -= 1.0f;
        Value_Count_Node* gone = nullptr;
        if (value->kind == SYMBOLIC) {
            var->values = m_values.Subtract_Symbolic_Value(var->values, value->symbol, instance->label, 1.0f, &gone);
        } else {
            m_variables.Uncount_Numeric(var, value->number, instance->label, &gone);
        }
        if (gone) {
            if (var->chosen_value == gone) var->chosen_value = nullptr;
            if (var->best_value == gone) var->best_value = nullptr;
        }
        // A fresh count types a variable by its first known value.
        if (!var->values && var->known_total <= 0.0f) var->vartype = MISSING;
    }
}

// The subtree as it stood: its instances numbered in preorder (a node's own instances,
// then its left subtree, then its right), so that every old node holds one run of numbers.
struct CDecisionTree::Old_Subtree {
    Tree_Node* left = nullptr;
    Tree_Node* right = nullptr;
    std::unordered_map<const Instance_Node*, int> position;
    std::unordered_map<const Tree_Node*, std::pair<int, int>> run;
    std::unordered_set<const Tree_Node*> kept;

    void Number(Tree_Node* node, int& next, std::vector<Instance_Node*>& all)
    {
        if (!node) return;
        const int first = next;
        for (Instance_Node* i = node->instances; i; i = i->next) {
            position[i] = next++;
            all.push_back(i);
        }
        Number(node->left, next, all);
        Number(node->right, next, all);
        run[node] = {first, next};
    }

    // The old subtree holding exactly these instances, if any: the tree it grew to for
    // them is the tree they make, so it is taken over whole.
    Tree_Node* Holding(const std::vector<Instance_Node*>& list) const
    {
        int low = std::numeric_limits<int>::max(), high = -1;
        for (const Instance_Node* i : list) {
            const int p = position.at(i);
            low = std::min(low, p);
            high = std::max(high, p);
        }
        Tree_Node* at = nullptr;
        for (Tree_Node* next = Around(left, right, low, high); next; next = Around(next->left, next->right, low, high))
            at = next;
        if (!at) return nullptr;
        const std::pair<int, int>& r = run.at(at);
        return r.second - r.first == static_cast<int>(list.size()) ? at : nullptr;
    }

    Tree_Node* Around(Tree_Node* a, Tree_Node* b, int low, int high) const
    {
        for (Tree_Node* n : {a, b}) {
            if (!n) continue;
            const std::pair<int, int>& r = run.at(n);
            if (r.first <= low && high < r.second) return n;
        }
        return nullptr;
    }
};

// Gives the node the test of var and grows its children again as a batch build does, from
// the instances below it; any part of the old subtree that holds exactly the instances of
// a node to be grown is taken over instead. A test that moves between nearly equal
// variables near the top of a long chain of tests then costs the few nodes that differ,
// where transposing would take the whole chain apart.
Tree_Node* CDecisionTree::Rebuild_Subtree(Tree_Node* node, Variable_Node* var)
{
    Old_Subtree old;
    std::vector<Instance_Node*> all;
    int next = 0;
    old.Number(node, next, all);
    old.left = node->left;
    old.right = node->right;
    node->left = node->right = nullptr;
    node->instances = nullptr;
    Install_Best_Test(node, var);
    Rebuild_Children(node, all, old);
    Release_Old(old.left, old);
    Release_Old(old.right, old);
    node->link = nullptr;
    return node;
}

void CDecisionTree::Rebuild_Children(Tree_Node* node, std::vector<Instance_Node*>& list, Old_Subtree& old)
{
    std::vector<Instance_Node*> left, right;
    for (Instance_Node* i : list) {
        switch (Apply_test(node, i)) {
        case 1: left.push_back(i); break;
        case 2: right.push_back(i); break;
        default:
            i->next = node->instances;
            node->instances = i;
            break;
        }
    }
    list.clear();
    list.shrink_to_fit();
    if (!left.empty()) node->left = Rebuild_Node(left, old);
    if (!right.empty()) node->right = Rebuild_Node(right, old);
}

// Fast_Create_Node over a list of instances, taking over old subtrees where it can.
Tree_Node* CDecisionTree::Rebuild_Node(std::vector<Instance_Node*>& list, Old_Subtree& old)
{
    if (Tree_Node* whole = old.Holding(list)) {
        old.kept.insert(whole);
        // Its stale nodes (those the latest instance passed) hang below a node that was
        // grown settled, where Restructure_Tree would not look for them.
        return Restructure_Tree(whole);
    }
    Tree_Node* node = Get_Tree_Node();
    if (!Choose_Node_Test(node, list, true)) {
        for (Instance_Node* i : list) {
            i->next = node->instances;
            node->instances = i;
        }
        return node;
    }
    Rebuild_Children(node, list, old);
    return node;
}

// Releases the old nodes that were not taken over.
void CDecisionTree::Release_Old(Tree_Node* node, const Old_Subtree& old)
{
    if (!node || old.kept.count(node)) return;
    Release_Old(node->left, old);
    Release_Old(node->right, old);
    Release_Tree_Node(node);
}

// A child keeps its subtree when it already tests exactly what is wanted.
Tree_Node* CDecisionTree::Transpose(Tree_Node* node, int16_t vartype, const char* name, const char* value, float cut)
{
    for (Tree_Node** child : {&node->left, &node->right}) {
        Tree_Node* c = *child;
        if (!Is_Decision_Node(c)) continue;
        Variable_Node* var = c->best_variable;
        // A cut that moves past no value of the child's instances is the wanted test there.
        if (var && vartype == NUMERIC && var->vartype == NUMERIC && var->name == name && var->installed_cut != cut &&
            Same_Partition(m_variables, c, cut)) {
            var->installed_cut = cut;
            c->flags |= kStaleFlag;
            c->scored = false;
        }
        if (!Tests(c, vartype, name, value, cut)) *child = Transpose(c, vartype, name, value, cut);
    }
    return transpose_tree(node, name, value, cut);
}

Tree_Node* CDecisionTree::Transpose_Symbolic(Tree_Node* node, const char* name, const char* value)
{
    return Transpose(node, SYMBOLIC, name, value, 0.0f);
}

Tree_Node* CDecisionTree::Transpose_Numeric(Tree_Node* node, const char* name, float cut)
{
    return Transpose(node, NUMERIC, name, nullptr, cut);
}

Tree_Node* CDecisionTree::transpose_tree(Tree_Node* node, const char* name, const char* value, float cut)
{
    const Variable_Node* old = node->best_variable;
    if (!old) throw VeltraError(QStringLiteral("Error in transpose_tree, tree does not have a best_variable"));
    const char* oldName = old->name;
    const char* oldValue = old->chosen_value ? old->chosen_value->symbol : nullptr;
    const float oldCut = old->installed_cut;

    Tree_Node* result = node;
    Tree_Node* L = node->left;
    Tree_Node* R = node->right;
    if (!L && !R) {
        Report(QStringLiteral("Error, can't transpose a leaf"));
    } else if (!L || !R) {
        result = Absorb_Node(L ? L : R, node);
    } else {
        // A child left testing something else (one whose transposition found a single child
        // below it takes that child's place) may hold its instances anywhere below: they are
        // gathered into it, to be sent down the new test as a leaf's are.
        const int16_t vartype = value ? SYMBOLIC : NUMERIC;
        for (Tree_Node* child : {L, R})
            if (Is_Decision_Node(child) && !Tests(child, vartype, name, value, cut)) Collapse_Subtree(child);
        Tree_Node* LL = Is_Decision_Node(L) ? L->left : nullptr;
        Tree_Node* LR = Is_Decision_Node(L) ? L->right : nullptr;
        Tree_Node* RL = Is_Decision_Node(R) ? R->left : nullptr;
        Tree_Node* RR = Is_Decision_Node(R) ? R->right : nullptr;
        Tree_Node* newLeft = LL && RL ? Combine_Subtrees(LL, RL, oldName, oldValue, oldCut) : (LL ? LL : RL);
        Tree_Node* newRight = LR && RR ? Combine_Subtrees(LR, RR, oldName, oldValue, oldCut) : (LR ? LR : RR);
        node->left = newLeft;
        node->right = newRight;
        if (set_test(node, name, value, cut) == 4) Collapse_Subtree(node);
        if (Is_Decision_Node(node)) {
            Distribute_Instances(node, node);
            Distribute_Instances(node, L);
            Release_Tree_Node(L);
            Distribute_Instances(node, R);
            Release_Tree_Node(R);
        } else {
            Move_Instances(node, L);
            Release_Tree_Node(L);
            Move_Instances(node, R);
            Release_Tree_Node(R);
        }
    }
    result->flags |= kStaleFlag;
    return result;
}

// Moves gone's instances into keep and releases gone; gives the (possibly new) keep.
Tree_Node* CDecisionTree::Absorb_Node(Tree_Node* keep, Tree_Node* gone)
{
    Instance_Node* list = Take_Instances(gone);
    Release_Tree_Node(gone);
    while (list) {
        Instance_Node* instance = list;
        list = list->next;
        keep = Add_Instance(keep, instance);
    }
    return keep;
}

Tree_Node* CDecisionTree::Combine_Subtrees(Tree_Node* a, Tree_Node* b, const char* name, const char* value, float cut)
{
    if (Is_Decision_Node(a) && Is_Decision_Node(b)) {
        Tree_Node* node = Get_Tree_Node();
        node->flags = 1;
        node->left = a;
        node->right = b;
        node->variables = m_variables.Merge_Variables(node->variables, a->variables);
        node->variables = m_variables.Merge_Variables(node->variables, b->variables);
        node->decision_counts = m_classes.Merge_Class_Counts(node->decision_counts, a->decision_counts);
        node->decision_counts = m_classes.Merge_Class_Counts(node->decision_counts, b->decision_counts);
        node->total = a->total + b->total;
        set_test(node, name, value, cut);
        return node;
    }
    if (Is_Decision_Node(a) || Is_Decision_Node(b)) {
        Tree_Node* keep = Is_Decision_Node(a) ? a : b;
        keep = Absorb_Node(keep, keep == a ? b : a);
        keep->link = nullptr;
        return keep;
    }
    Instance_Node* fromA = Take_Instances(a);
    Instance_Node* fromB = Take_Instances(b);
    Release_Tree_Node(a);
    Release_Tree_Node(b);
    Tree_Node* grown = nullptr;
    for (Instance_Node* list : {fromA, fromB}) {
        while (list) {
            Instance_Node* instance = list;
            list = list->next;
            grown = Add_Instance(grown, instance);
        }
    }
    return grown;
}

Tree_Node* CDecisionTree::Collapse_Subtree(Tree_Node* node, bool keepCounts)
{
    if (!Is_Decision_Node(node)) return node;
    CClassCounts::Zero_Class_Counts(node->leaf_counts);
    for (Instance_Node* i = node->instances; i; i = i->next)
        node->leaf_counts = m_classes.Add_Class_Count(node->leaf_counts, i->label, 1.0f);
    const bool aside = keepCounts && node->total >= set_aside_from;
    if (aside) Set_Counts_Aside(node);
    Make_Leaf(node);
    for (Tree_Node** child : {&node->left, &node->right}) {
        if (!*child) continue;
        Collapse_Subtree(*child);
        Move_Instances(node, *child);
        Release_Tree_Node(*child);
        *child = nullptr;
    }
    if (aside) {
        std::vector<const Instance_Node*>& counted = m_countsAside[node].instances;
        for (const Instance_Node* i = node->instances; i; i = i->next) counted.push_back(i);
        std::sort(counted.begin(), counted.end());
    }
    node->link = nullptr;
    return node;
}

void CDecisionTree::Move_Instances(Tree_Node* target, Tree_Node* source)
{
    while (Instance_Node* instance = source->instances) {
        source->instances = instance->next;
        source->leaf_counts = m_classes.Subtract_Class_Count(source->leaf_counts, instance->label, 1.0f);
        instance->next = target->instances;
        target->instances = instance;
        target->leaf_counts = m_classes.Add_Class_Count(target->leaf_counts, instance->label, 1.0f);
    }
}

// ---- counts set aside ----

// Takes the node's counts off it into m_countsAside; the instances they counted are added
// once the node is a leaf holding them all.
void CDecisionTree::Set_Counts_Aside(Tree_Node* node)
{
    Forget_Counts(node);
    if (m_countsAside.size() >= kMostSetAside) Forget_Counts(m_countsAside.begin()->first);
    Counts_Aside& aside = m_countsAside[node];
    aside.variables = std::exchange(node->variables, nullptr);
    aside.decision_counts = std::exchange(node->decision_counts, nullptr);
    aside.total = node->total;
    node->best_variable = nullptr;
}

// Gives the leaf the counts it set aside, with the instances that came since counted in and
// those that went counted out: the counts a fresh count of list makes. False, with the
// counts aside gone, when there are none or too much changed.
bool CDecisionTree::Restore_Counts(Tree_Node* node, const std::vector<Instance_Node*>& list)
{
    const auto found = m_countsAside.find(node);
    if (found == m_countsAside.end()) return false;
    std::vector<Instance_Node*> now(list);
    std::sort(now.begin(), now.end());
    const std::vector<const Instance_Node*>& counted = found->second.instances;
    std::vector<Instance_Node*> came;
    std::vector<const Instance_Node*> went;
    std::set_difference(now.begin(), now.end(), counted.begin(), counted.end(), std::back_inserter(came));
    std::set_difference(counted.begin(), counted.end(), now.begin(), now.end(), std::back_inserter(went));
    if (static_cast<float>(came.size() + went.size()) > kMoveShare * static_cast<float>(now.size())) {
        Forget_Counts(node);
        return false;
    }
    node->variables = found->second.variables;
    node->decision_counts = found->second.decision_counts;
    node->total = found->second.total;
    m_countsAside.erase(found);
    for (const Instance_Node* i : went) Remove_Node_Statistics(node, i);
    for (Instance_Node* i : came) Update_Node_Statistics(node, i);
    node->flags |= kStaleFlag;
    return true;
}

void CDecisionTree::Forget_Counts(const Tree_Node* node)
{
    const auto found = m_countsAside.find(node);
    if (found == m_countsAside.end()) return;
    Walk_Tree(found->second.variables, [&](Variable_Node* v) { m_variables.Release_Variable(v); });
    m_classes.Free_Class_Counts(found->second.decision_counts);
    m_countsAside.erase(found);
}

// Gives a large leaf that is about to split the counts of its parent, which counts every
// instance below it, less those of the parent's own instances and of the other child's
// subtree: when those are few, far less work than counting the leaf's instances afresh.
// The kept cuts go with the counts, the instances taken off waiting in them. False when the
// leaf is small, has no such parent, or too many would be taken off.
bool CDecisionTree::Derive_Counts(Tree_Node* node, const std::vector<Instance_Node*>& list)
{
    Tree_Node* const parent = m_countingParent;
    if (!parent || !Is_Decision_Node(parent) || (parent->left != node && parent->right != node) ||
        static_cast<float>(list.size()) < set_aside_from)
        return false;
    std::vector<const Instance_Node*> others;
    std::vector<const Tree_Node*> pending{parent->left == node ? parent->right : parent->left};
    for (const Instance_Node* i = parent->instances; i; i = i->next) others.push_back(i);
    const auto most = static_cast<size_t>(kMoveShare * static_cast<float>(list.size()));
    while (!pending.empty() && others.size() <= most) {
        const Tree_Node* n = pending.back();
        pending.pop_back();
        if (!n) continue;
        for (const Instance_Node* i = n->instances; i; i = i->next) others.push_back(i);
        pending.push_back(n->left);
        pending.push_back(n->right);
    }
    if (others.size() > most) return false;
    node->variables = m_variables.Copy_Variables(parent->variables);
    node->decision_counts = m_classes.Copy_Class_Counts(parent->decision_counts);
    node->total = parent->total;
    for (const Instance_Node* i : others) Remove_Node_Statistics(node, i);
    node->flags |= kStaleFlag;
    return true;
}

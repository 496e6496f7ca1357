#include "classifier/DecisionTree.h"

#include "platform/Errors.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

CDecisionTree::CDecisionTree() = default;

CDecisionTree::~CDecisionTree() = default;

void CDecisionTree::Adopt(Instance_Node* instance)
{
    m_instances.emplace_back(instance);
}

void CDecisionTree::Trace(std::string& trace, bool decision)
{
    trace += decision ? '?' : '!';
    if (++trace_counter >= 100) {
        trace += '\n';
        trace_counter = 0;
    }
}

Tree_Node* CDecisionTree::Get_Tree_Node()
{
    Tree_Node* n = m_freeNodes;
    if (n) {
        m_freeNodes = n->link;
        *n = Tree_Node{};
        return n;
    }
    m_owner.push_back(std::make_unique<Tree_Node>());
    return m_owner.back().get();
}

void CDecisionTree::Release_Tree_Node(Tree_Node* node)
{
    if (!m_countsAside.empty()) Forget_Counts(node);
    m_variables.Release_Variables(node);
    m_classes.Free_Class_Counts(node->decision_counts);
    m_classes.Free_Class_Counts(node->leaf_counts);
    node->decision_counts = node->leaf_counts = nullptr;
    node->instances = nullptr;
    node->left = node->right = nullptr;
    node->link = m_freeNodes;
    m_freeNodes = node;
}

void CVariableList::Release_Variables(Tree_Node* node)
{
    Walk_Tree(node->variables, [&](Variable_Node* v) { Release_Variable(v); });
    node->variables = nullptr;
    node->best_variable = nullptr;
}

void CDecisionTree::Make_Leaf(Tree_Node* node)
{
    node->scored = false;
    node->alike = node->alike_head = nullptr;
    m_variables.Release_Variables(node);
    m_classes.Free_Class_Counts(node->decision_counts);
    node->decision_counts = nullptr;
    node->total = 0.0f;
}

int CDecisionTree::Apply_test(Tree_Node* node, Instance_Node* instance)
{
    const Variable_Node* var = node->best_variable;
    if (!var) throw VeltraError(QStringLiteral("Error in Apply_test, best_variable is NIL"));
    const Instance_Value* value = instance->values;
    while (value && value->name != var->name) value = value->next;
    if (!value) throw VeltraError(QStringLiteral("Error: unknown variable:") + QString::fromUtf8(var->name));
    if (value->kind == MISSING || var->vartype == MISSING) return 3;
    if (var->vartype == SYMBOLIC) return var->chosen_value && value->symbol == var->chosen_value->symbol ? 1 : 2;
    if (var->vartype == NUMERIC) return var->installed_cut > value->number ? 1 : 2;
    Report(QStringLiteral("Unknown vartype"));
    return 3;
}

int CDecisionTree::set_test(Tree_Node* node, const char* name, const char* value, float cut)
{
    Variable_Node* var = nullptr;
    node->variables = m_variables.Find_Variable(node->variables, name, &var);
    node->best_variable = var;
    node->scored = false;
    int result;
    if (var->vartype == SYMBOLIC) {
        Value_Count_Node* chosen = nullptr;
        var->values = m_values.Find_Symbolic_Value(var->values, value, &chosen);
        var->chosen_value = chosen;
        result = 2;
    } else if (var->vartype == NUMERIC) {
        var->installed_cut = cut;
        result = 3;
    } else if (var->vartype == MISSING) {
        result = 4;
    } else {
        Report(QStringLiteral("Error, vartype undefined in set_test()"));
        result = 1;
    }
    node->link = nullptr;
    return result;
}

// Counts one value of the instance at the node; gives the variable of a numeric value, which
// the caller counts its own way, and null for any other.
Variable_Node* CDecisionTree::Count_Value(Tree_Node* node, const Instance_Node* instance, const Instance_Value* value,
                                          Variable_Node* var)
{
    if (!var) node->variables = m_variables.Find_Variable(node->variables, value->name, &var);
    var->all_counts = m_classes.Add_Class_Count(var->all_counts, instance->label, 1.0f);
    if (var->vartype == MISSING && value->kind != MISSING) var->vartype = value->kind;
    if ((value->kind == SYMBOLIC && var->vartype == NUMERIC) || (value->kind == NUMERIC && var->vartype == SYMBOLIC))
        throw VeltraError(QStringLiteral("Fatal error: inconsistent variable"));
    if (value->kind == MISSING) {
        var->missing_counts = m_classes.Add_Class_Count(var->missing_counts, instance->label, 1.0f);
        return nullptr;
    }
    var->known_total += 1.0f;
    if (var->vartype == NUMERIC) return var;
    if (var->vartype == SYMBOLIC)
        var->values = m_values.Add_Symbolic_Value(var->values, value->symbol, instance->label, 1.0f);
    else
        Report(QStringLiteral("--> Error, unknown variable type"));
    return nullptr;
}

void CDecisionTree::Update_Node_Statistics(Tree_Node* node, Instance_Node* instance)
{
    node->flags |= kStaleFlag;
    node->scored = false;
    node->decision_counts = m_classes.Add_Class_Count(node->decision_counts, instance->label, 1.0f);
    node->total += 1.0f;
    for (const Instance_Value* value = instance->values; value; value = value->next)
        if (Variable_Node* var = Count_Value(node, instance, value))
            m_variables.Count_Numeric(var, value->number, instance->label);
}

namespace {

// A balanced tree of value nodes over the values of pairs, sorted by value.
Value_Count_Node* Balanced_Values(CValueCounts& values, CClassCounts& classes,
                                  const std::vector<std::pair<double, const char*>>& pairs,
                                  const std::vector<size_t>& starts, size_t low, size_t high)
{
    if (low >= high) return nullptr;
    const size_t mid = low + (high - low) / 2;
    Value_Count_Node* n = values.Get_Value_Count_Node();
    n->number = pairs[starts[mid]].first;
    if (starts[mid + 1] - starts[mid] == 1) {
        // Most values are one instance's: one class count, as adding it to nothing makes.
        Class_Count_Node* c = classes.Get_Class_Count_Node();
        c->label = pairs[starts[mid]].second;
        c->count = 1.0f;
        n->count = 1.0f;
        n->class_counts = c;
    } else {
        for (size_t k = starts[mid]; k < starts[mid + 1]; ++k) {
            n->count += 1.0f;
            n->class_counts = classes.Add_Class_Count(n->class_counts, pairs[k].second, 1.0f);
        }
    }
    n->left = Balanced_Values(values, classes, pairs, starts, low, mid);
    n->right = Balanced_Values(values, classes, pairs, starts, mid + 1, high);
    n->height = static_cast<int16_t>(1 + std::max(Height_Of(n->left), Height_Of(n->right)));
    return n;
}

}  // namespace

// Update_Node_Statistics of every instance of the list at a node that has counted none: the
// same statistics, but each numeric variable's values are sorted once and their tree made
// in one go instead of one search and insertion per instance. With keepCuts, the values go
// straight into kept cuts that hold them, as the first scoring that keeps them would leave
// them.
void CDecisionTree::Count_Node_Statistics(Tree_Node* node, const std::vector<Instance_Node*>& list, bool keepCuts,
                                          const Sorted_Columns* columns)
{
    std::unordered_map<Variable_Node*, std::vector<std::pair<double, const char*>>> pending;
    bool bulk = !node->variables;
    node->scored = false;
    // Instances mostly give their variables in the same order: the variable met at the same
    // place in the previous instance is tried before the node's variables are searched.
    std::vector<Variable_Node*> byPlace;
    // A fresh node of a sorted build has just counted the same classes in the same order as
    // its leaf counts: the same tree, node for node.
    if (columns) {
        node->decision_counts = m_classes.Copy_Class_Counts(node->leaf_counts);
        node->total = static_cast<float>(list.size());
    }
    // Where every instance gives every variable a number, each variable counts the node's
    // classes in the node's order: its counts are the node's, node for node. (Counts of 1.0
    // each stay whole in floats below 2^24.)
    const bool uniform = columns && !m_batchNames.empty() && !node->variables && list.size() < (size_t{1} << 24);
    if (uniform) {
        for (const char* name : m_batchNames) {
            Variable_Node* var = nullptr;
            node->variables = m_variables.Find_Variable(node->variables, name, &var);
            var->all_counts = m_classes.Copy_Class_Counts(node->leaf_counts);
            var->vartype = NUMERIC;
            var->known_total = static_cast<float>(list.size());
        }
    }
    for (const Instance_Node* instance : list) {
        if (uniform) break;
        if (!columns) {
            node->decision_counts = m_classes.Add_Class_Count(node->decision_counts, instance->label, 1.0f);
            node->total += 1.0f;
        }
        size_t place = 0;
        for (const Instance_Value* value = instance->values; value; value = value->next, ++place) {
            if (place == byPlace.size()) byPlace.push_back(nullptr);
            Variable_Node*& known = byPlace[place];
            if (!known || known->name != value->name)
                node->variables = m_variables.Find_Variable(node->variables, value->name, &known);
            Variable_Node* var = Count_Value(node, instance, value, known);
            if (!var || columns) continue;
            // A value that is not a number has no place in a sorted order.
            if (!(value->number == value->number)) bulk = false;
            pending[var].emplace_back(value->number, instance->label);
        }
    }
    node->flags |= kStaleFlag;
    std::vector<size_t> starts;
    if (columns) {
        // The same value trees as below, from values already in order.
        std::vector<std::pair<double, const char*>> pairs;
        for (const Sorted_Column& column : *columns) {
            if (column.values.empty()) continue;
            Variable_Node* var = CVariableList::Lookup_Variable(node->variables, column.name);
            pairs.clear();
            starts.clear();
            for (size_t k = 0; k < column.values.size(); ++k) {
                const Sorted_Value& v = column.values[k];
                pairs.emplace_back(v.number, m_batchInstances[v.instance]->label);
                if (k == 0 || v.number != column.values[k - 1].number) starts.push_back(k);
            }
            const size_t distinct = starts.size();
            starts.push_back(pairs.size());
            if (keepCuts && m_variables.Hold_Sorted_Values(var, pairs, starts)) continue;
            var->values = Balanced_Values(m_values, m_classes, pairs, starts, 0, distinct);
        }
        return;
    }
    for (auto& [var, pairs] : pending) {
        if (!bulk) {
            for (const auto& [number, label] : pairs) m_variables.Count_Numeric(var, number, label);
            continue;
        }
        // Stable: each value's classes are counted in the order the instances came.
        std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        starts.clear();
        for (size_t k = 0; k < pairs.size(); ++k)
            if (k == 0 || pairs[k].first != pairs[k - 1].first) starts.push_back(k);
        const size_t distinct = starts.size();
        starts.push_back(pairs.size());
        if (keepCuts && m_variables.Hold_Sorted_Values(var, pairs, starts)) continue;
        var->values = Balanced_Values(m_values, m_classes, pairs, starts, 0, distinct);
    }
}

Tree_Node* CDecisionTree::Build_Tree(Instance_Node* list)
{
    for (Instance_Node* i = list; i; i = i->next) Adopt(i);
    // Each numeric variable's values are sorted once, in the order the root's count would
    // sort them; every node below keeps its share of that order. Values that are not
    // numbers have no place in an order: such a build sorts at each node.
    m_batchInstances.clear();
    Sorted_Columns columns;
    std::unordered_map<const char*, size_t> columnOf;
    bool ordered = true;
    m_batchNames.clear();
    for (const Instance_Value* value = list ? list->values : nullptr; value; value = value->next) {
        if (value->kind != NUMERIC ||
            std::find(m_batchNames.begin(), m_batchNames.end(), value->name) != m_batchNames.end()) {
            m_batchNames.clear();
            break;
        }
        m_batchNames.push_back(value->name);
    }
    for (Instance_Node* i = list; i && ordered; i = i->next) {
        const auto id = static_cast<uint32_t>(m_batchInstances.size());
        m_batchInstances.push_back(i);
        if (!m_batchNames.empty()) {
            // The same names in the same order, each a number.
            size_t place = 0;
            const Instance_Value* value = i->values;
            for (; value && place < m_batchNames.size(); value = value->next, ++place)
                if (value->kind != NUMERIC || value->name != m_batchNames[place]) break;
            if (value || place != m_batchNames.size()) m_batchNames.clear();
        }
        for (const Instance_Value* value = i->values; value; value = value->next) {
            if (value->kind != NUMERIC) continue;
            if (!(value->number == value->number)) {
                ordered = false;
                break;
            }
            auto [at, added] = columnOf.try_emplace(value->name, columns.size());
            if (added) columns.push_back({value->name, {}});
            columns[at->second].values.push_back({value->number, id});
        }
    }
    if (ordered) {
        for (Sorted_Column& column : columns)
            std::stable_sort(column.values.begin(), column.values.end(),
                             [](const Sorted_Value& a, const Sorted_Value& b) { return a.number < b.number; });
        std::vector<uint32_t> ids(m_batchInstances.size());
        for (uint32_t k = 0; k < ids.size(); ++k) ids[k] = k;
        std::vector<uint8_t> side(m_batchInstances.size(), 0);
        root = list ? Create_Sorted_Node(list, std::move(ids), std::move(columns), side) : Fast_Create_Node(list);
    } else {
        root = Fast_Create_Node(list);
    }
    m_batchInstances.clear();
    m_batchInstances.shrink_to_fit();
    m_batchNames.clear();
    m_unsettled = false;
    return root;
}

Tree_Node* CDecisionTree::Create_Sorted_Node(Instance_Node* list, std::vector<uint32_t> ids, Sorted_Columns columns,
                                             std::vector<uint8_t>& side)
{
    Tree_Node* node = Get_Tree_Node();
    std::vector<Instance_Node*> all;
    all.reserve(ids.size());
    for (Instance_Node* i = list; i; i = i->next) all.push_back(i);
    // The numeric values are counted into flat kept cuts that hold them, not into a node per
    // value: the scoring reads them as they are, and the file writes them from there.
    if (!Choose_Node_Test(node, all, true, &columns)) {
        load_trace += '!';
        node->instances = list;
        return node;
    }

    load_trace += '?';
    Instance_Node* leftList = nullptr;
    Instance_Node* rightList = nullptr;
    std::vector<uint32_t> leftIds, rightIds;
    // Where every instance has the test variable's number, its column gives each one's way
    // as Apply_test would, without looking the value up in the instance.
    const Variable_Node* test = node->best_variable;
    bool fromColumn = false;
    if (!m_batchNames.empty() && test->vartype == NUMERIC) {
        for (const Sorted_Column& column : columns) {
            if (column.name != test->name) continue;
            for (const Sorted_Value& v : column.values) side[v.instance] = test->installed_cut > v.number ? 1 : 2;
            fromColumn = column.values.size() == all.size();
            break;
        }
    }
    for (size_t k = 0; k < all.size(); ++k) {
        Instance_Node* i = all[k];
        const int branch = fromColumn ? side[ids[k]] : Apply_test(node, i);
        side[ids[k]] = static_cast<uint8_t>(branch);
        switch (branch) {
        case 1:
            i->next = leftList;
            leftList = i;
            leftIds.push_back(ids[k]);
            break;
        case 2:
            i->next = rightList;
            rightList = i;
            rightIds.push_back(ids[k]);
            break;
        default:
            i->next = node->instances;
            node->instances = i;
            break;
        }
    }
    // A child's instances come in the reverse of their order here, and so do equal values.
    std::reverse(leftIds.begin(), leftIds.end());
    std::reverse(rightIds.begin(), rightIds.end());
    Sorted_Columns leftColumns, rightColumns;
    leftColumns.reserve(columns.size());
    rightColumns.reserve(columns.size());
    const auto reverseRuns = [](std::vector<Sorted_Value>& values) {
        for (size_t from = 0; from < values.size();) {
            size_t to = from + 1;
            while (to < values.size() && values[to].number == values[from].number) ++to;
            std::reverse(values.begin() + static_cast<std::ptrdiff_t>(from), values.begin() + static_cast<std::ptrdiff_t>(to));
            from = to;
        }
    };
    for (Sorted_Column& column : columns) {
        Sorted_Column& l = leftColumns.emplace_back(Sorted_Column{column.name, {}});
        Sorted_Column& r = rightColumns.emplace_back(Sorted_Column{column.name, {}});
        for (const Sorted_Value& v : column.values) {
            if (side[v.instance] == 1)
                l.values.push_back(v);
            else if (side[v.instance] == 2)
                r.values.push_back(v);
        }
        reverseRuns(l.values);
        reverseRuns(r.values);
        std::vector<Sorted_Value>().swap(column.values);
    }
    columns.clear();
    all.clear();
    all.shrink_to_fit();
    if (leftList) node->left = Create_Sorted_Node(leftList, std::move(leftIds), std::move(leftColumns), side);
    if (rightList) node->right = Create_Sorted_Node(rightList, std::move(rightIds), std::move(rightColumns), side);
    return node;
}

// False when the variable is of no type a test can be made of.
bool CDecisionTree::Install_Best_Test(Tree_Node* node, Variable_Node* var)
{
    node->best_variable = var;
    node->flags &= ~kStaleFlag;
    node->scored = false;
    if (var->vartype == SYMBOLIC)
        var->chosen_value = var->best_value;
    else if (var->vartype == NUMERIC)
        var->installed_cut = var->best_cut;
    else
        return false;
    return true;
}

bool CDecisionTree::Choose_Node_Test(Tree_Node* node, const std::vector<Instance_Node*>& list, bool keepCuts,
                                     const Sorted_Columns* columns)
{
    for (const Instance_Node* i : list)
        node->leaf_counts = m_classes.Add_Class_Count(node->leaf_counts, i->label, 1.0f);
    if (CClassCounts::Fewer_Than_Two_Classes(node->leaf_counts)) return false;
    Count_Node_Statistics(node, list, keepCuts, columns);
    Variable_Node* var = m_variables.Best_Variable(node, keepCuts);
    if (!var) {
        Make_Leaf(node);
        return false;
    }
    if (!Install_Best_Test(node, var))
        Report(QStringLiteral("Error in Fast_Create_Node, vartype neither SYMBOLIC nor NUMERIC"));
    node->scored = true;
    return true;
}

Tree_Node* CDecisionTree::Fast_Create_Node(Instance_Node* list)
{
    Tree_Node* node = Get_Tree_Node();
    std::vector<Instance_Node*> all;
    for (Instance_Node* i = list; i; i = i->next) all.push_back(i);
    if (!Choose_Node_Test(node, all, false)) {
        load_trace += '!';
        node->instances = list;
        return node;
    }

    load_trace += '?';
    Instance_Node* leftList = nullptr;
    Instance_Node* rightList = nullptr;
    for (Instance_Node* i = list; i;) {
        Instance_Node* next = i->next;
        switch (Apply_test(node, i)) {
        case 1:
            i->next = leftList;
            leftList = i;
            break;
        case 2:
            i->next = rightList;
            rightList = i;
            break;
        default:
            i->next = node->instances;
            node->instances = i;
            break;
        }
        i = next;
    }
    if (leftList) node->left = Fast_Create_Node(leftList);
    if (rightList) node->right = Fast_Create_Node(rightList);
    return node;
}

const char* CDecisionTree::Classify_Instance(Instance_Node* instance)
{
    if (m_unsettled) root = Settle(root);
    // Down the instance's one way to the node that answers: a decision node that sends it to
    // one child answers as that child does, unless the child counts no instance at all, so
    // the counts on the way up need not be summed. Where the answering node counts nothing,
    // the whole walk decides, ties among empty counts included.
    Tree_Node* node = root;
    while (Is_Decision_Node(node) && !Is_Pruned(node) && (node->left || node->right)) {
        const int branch = !node->left ? 2 : !node->right ? 1 : Apply_test(node, instance);
        if (branch != 1 && branch != 2) break;
        Tree_Node*& link = branch == 1 ? node->left : node->right;
        if (m_unsettled) link = Settle(link);
        node = link;
    }
    if (node && !Is_Decision_Node(node)) {
        // A leaf counts something exactly when its majority does.
        const Class_Count_Node* best = CClassCounts::Majority_Entry(node->leaf_counts);
        if (node == root || (best && best->count > 0.0f)) return best ? best->label : nullptr;
        return classify(root, instance);
    }
    const char* answer = classify(node, instance);
    if (node == root || CClassCounts::Has_Positive_Count(node->leaf_counts)) return answer;
    return classify(root, instance);
}

const char* CDecisionTree::classify(Tree_Node* node, Instance_Node* instance)
{
    if (!node) return nullptr;
    if (!Is_Decision_Node(node)) return CClassCounts::Majority_Class(node->leaf_counts);
    if (Is_Pruned(node)) return Pruned_Class(node);

    CClassCounts::Zero_Class_Counts(node->leaf_counts);
    if (!node->left && !node->right) {
        // Nothing below to ask: the node answers by the instances it counted itself.
        node->leaf_counts = m_classes.Merge_Class_Counts(node->leaf_counts, node->decision_counts);
        return CClassCounts::Majority_Class(node->leaf_counts);
    }
    int branch = !node->left ? 2 : !node->right ? 1 : Apply_test(node, instance);
    if (branch == 1 || branch == 2) {
        Tree_Node*& link = branch == 1 ? node->left : node->right;
        // After lazy updates only the nodes an instance passes are settled.
        if (m_unsettled) link = Settle(link);
        Tree_Node* child = link;
        classify(child, instance);
        node->leaf_counts = m_classes.Merge_Class_Counts(node->leaf_counts, child->leaf_counts);
    } else if (branch == 3) {
        if (m_unsettled) {
            node->left = Settle(node->left);
            node->right = Settle(node->right);
        }
        classify(node->left, instance);
        classify(node->right, instance);
        node->leaf_counts = m_classes.Merge_Class_Counts(node->leaf_counts, node->left->leaf_counts);
        node->leaf_counts = m_classes.Merge_Class_Counts(node->leaf_counts, node->right->leaf_counts);
        CClassCounts::Halve_Class_Counts(node->leaf_counts);
    } else {
        Report(QStringLiteral("Error, Apply_test has returned undefined value to classify()"));
    }
    return CClassCounts::Majority_Class(node->leaf_counts);
}

const char* CDecisionTree::Pruned_Class(Tree_Node* node)
{
    if (Is_Decision_Node(node)) {
        CClassCounts::Zero_Class_Counts(node->leaf_counts);
        for (Tree_Node* child : {node->left, node->right}) {
            if (!child) continue;
            Pruned_Class(child);
            node->leaf_counts = m_classes.Merge_Class_Counts(node->leaf_counts, child->leaf_counts);
        }
        for (Instance_Node* i = node->instances; i; i = i->next)
            node->leaf_counts = m_classes.Add_Class_Count(node->leaf_counts, i->label, 1.0f);
    }
    return CClassCounts::Majority_Class(node->leaf_counts);
}

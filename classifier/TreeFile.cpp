// The decision tree file (".dtr"): version 3.5, the symbol section, the mode label, three
// header fields and the root's node record, every field little-endian. The reader checks
// every count, reference, kind and shape against the bytes it has and refuses a short or
// inconsistent file as a whole, leaving the tree as it was.
#include "classifier/DecisionTree.h"
#include "classifier/SymbolTable.h"
#include "classifier/TreeStream.h"

#include "platform/Errors.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>

namespace {

// Deeper node records than this are taken for a damaged file (the learner's trees are far
// shallower; the limit keeps a crafted file from exhausting the stack).
constexpr int kMaxNodeDepth = 10000;
// Numeric value trees nested deeper than this are refused before Read_Numeric_Subtree recurses
// further, bounding its stack use.
constexpr int kMaxValueTreeDepth = 100;

// Every refusal to write goes through here, so a value the format cannot hold stops the save
// instead of being stored cut short.
void Refuse_Write()
{
    throw VeltraError(QStringLiteral("Decision tree file is not saved"));
}

// Counts are stored as signed 16-bit numbers, so above 32,767 the write is refused: 40,000 cast
// straight would be stored as -25,536, and the reader's loop would then read no entries.
int16_t Count16(qint64 n)
{
    if (n > std::numeric_limits<int16_t>::max()) Refuse_Write();
    return static_cast<int16_t>(n);
}

const char* Required_Reference(CTreeInStream& in, const CSymbolTable& symbols)
{
    // A reference that gives no string, such as the -1 written for an absent mode label, is
    // refused wherever the record needs a string.
    const char* s = symbols.Read_Symbol_Reference(in);
    if (!s) throw CTreeFileError("missing string");
    return s;
}

}  // namespace

// ---- store records ----

void CClassCounts::Write_Class_Counts(CTreeOutStream& out, Class_Count_Node* tree, const CSymbolTable& symbols)
{
    out.Int16(Count16(Count_Entries(tree)));
    Walk_Tree(tree, [&](Class_Count_Node* n) {
        symbols.Write_Symbol_Reference(out, n->label);
        out.Float(n->count);
    });
}

Class_Count_Node* CClassCounts::Read_Class_Counts(CTreeInStream& in, const CSymbolTable& symbols)
{
    int n = in.Int16();
    // Checks that n entries of 6 bytes each, the least an entry takes, remain before any node is
    // made, so a damaged count fails at once.
    in.Need(n, 6);
    Class_Count_Node* tree = nullptr;
    for (int i = 0; i < n; ++i) {
        const char* label = Required_Reference(in, symbols);
        float count = in.Float();
        tree = Add_Class_Count(tree, label, count);
    }
    return tree;
}

void CValueCounts::Write_Symbolic_Values(CTreeOutStream& out, Value_Count_Node* tree, const CSymbolTable& symbols)
{
    out.Int16(Count16(Count_Nodes(tree)));
    Walk_Tree(tree, [&](Value_Count_Node* v) {
        symbols.Write_Symbol_Reference(out, v->symbol);
        out.Float(v->gain);
        out.Float(v->split_info);
        out.Float(v->count);
        m_classes.Write_Class_Counts(out, v->class_counts, symbols);
    });
}

Value_Count_Node* CValueCounts::Read_Symbolic_Values(CTreeInStream& in, const CSymbolTable& symbols)
{
    int n = in.Int16();
    // 16 bytes is the least a value record takes: a 2-byte reference, three 4-byte floats and the
    // 2-byte count of its class counts.
    in.Need(n, 16);
    Value_Count_Node* tree = nullptr;
    std::set<const char*> seen;
    for (int i = 0; i < n; ++i) {
        const char* symbol = Required_Reference(in, symbols);
        // A symbol may appear only once; any repeat makes the whole file refused.
        if (!seen.insert(symbol).second) throw CTreeFileError("value listed twice");
        Value_Count_Node* v = nullptr;
        // Find_Symbolic_Value gives back the tree's root, kept for the next lookup, and the
        // symbol's node through v, whose fields the record then fills.
        tree = Find_Symbolic_Value(tree, symbol, &v);
        v->gain = in.Float();
        v->split_info = in.Float();
        v->count = in.Float();
        v->class_counts = m_classes.Read_Class_Counts(in, symbols);
    }
    return tree;
}

void CValueCounts::Write_Numeric_Values(CTreeOutStream& out, Value_Count_Node* tree, const CSymbolTable& symbols)
{
    if (!tree) {
        out.Int16(1);
        return;
    }
    // Shape codes, in pre-order: 1 no node, 2 both children, 3 left only, 4 right only, 5 a leaf;
    // an empty value tree is a single 1.
    out.Int16(tree->left && tree->right ? 2 : tree->left ? 3 : tree->right ? 4 : 5);
    out.Double(tree->number);
    out.Float(tree->gain);
    out.Float(tree->split_info);
    out.Float(tree->count);
    out.Int16(tree->height);
    m_classes.Write_Class_Counts(out, tree->class_counts, symbols);
    if (tree->left) Write_Numeric_Values(out, tree->left, symbols);
    if (tree->right) Write_Numeric_Values(out, tree->right, symbols);
}

Value_Count_Node* CValueCounts::Read_Numeric_Subtree(CTreeInStream& in, const CSymbolTable& symbols, int depth)
{
    int shape = in.Int16();
    if (shape == 1) return nullptr;
    // Depth counts from the value tree's root, so at most 101 levels of records are read; any
    // other shape code is refused before a node is taken.
    if (shape < 2 || shape > 5 || depth > kMaxValueTreeDepth) throw CTreeFileError("bad value tree shape");
    Value_Count_Node* v = Get_Value_Count_Node();
    v->number = in.Double();
    v->gain = in.Float();
    v->split_info = in.Float();
    v->count = in.Float();
    v->height = in.Int16();
    v->class_counts = m_classes.Read_Class_Counts(in, symbols);
    if (shape == 2 || shape == 3) v->left = Read_Numeric_Subtree(in, symbols, depth + 1);
    if (shape == 2 || shape == 4) v->right = Read_Numeric_Subtree(in, symbols, depth + 1);
    // The shape must match what was read: a shape 2 whose child record is a 1 is refused, since
    // the node would lack a child the code promised.
    if ((shape == 2 || shape == 3) != (v->left != nullptr) || (shape == 2 || shape == 4) != (v->right != nullptr))
        throw CTreeFileError("bad value tree shape");
    int hl = Height_Of(v->left), hr = Height_Of(v->right);
    // Stored heights must be exact and the sides may differ by one at most: children of heights 2
    // and 1 need a stored 3, while heights 3 and 1 are refused whatever is stored.
    if (v->height != 1 + std::max(hl, hr) || hl > hr + 1 || hr > hl + 1) throw CTreeFileError("bad value tree height");
    return v;
}

Value_Count_Node* CValueCounts::Read_Numeric_Values(CTreeInStream& in, const CSymbolTable& symbols)
{
    Value_Count_Node* tree = Read_Numeric_Subtree(in, symbols, 0);
    // The keys must run strictly upwards, or searches would miss them.
    const Value_Count_Node* previous = nullptr;
    bool ordered = true;
    auto check = [&](auto& self, const Value_Count_Node* n) -> void {
        if (!n || !ordered) return;
        self(self, n->left);
        // Walks in order, comparing each key with the one before: 1.5 then 1.5, or 2.0 then 1.0,
        // fail the strict test.
        if (previous && !(previous->number < n->number)) ordered = false;
        // Only NaN compares unequal to itself; this also catches a NaN first in order, where there
        // is no previous key to compare with.
        if (n->number != n->number) ordered = false;
        previous = n;
        self(self, n->right);
    };
    check(check, tree);
    if (!ordered) throw CTreeFileError("value tree out of order");
    return tree;
}

void CVariableList::Write_Variables(CTreeOutStream& out, Variable_Node* tree, const CSymbolTable& symbols)
{
    int n = Count_Variables(tree);
    if (n > std::numeric_limits<uint16_t>::max()) Refuse_Write();
    // The variable count is unsigned 16-bit, up to 65,535: 40,000 goes out as the bit pattern of
    // -25,536 and the reader's uint16_t cast turns it back into 40,000.
    out.Int16(static_cast<int16_t>(static_cast<uint16_t>(n)));
    Walk_Tree(tree, [&](Variable_Node* v) {
        symbols.Write_Symbol_Reference(out, v->name);
        out.Float(v->installed_cut);
        out.Float(v->known_total);
        out.Int16(v->vartype);
        m_classes.Write_Class_Counts(out, v->all_counts, symbols);
        m_classes.Write_Class_Counts(out, v->missing_counts, symbols);
        // A variable matching none of these three cases writes no value section, as the reader
        // reads one only for SYMBOLIC and NUMERIC.
        if (v->vartype == SYMBOLIC)
            m_values.Write_Symbolic_Values(out, v->values, symbols);
        else if (Writes_From_Cuts(v))
            Write_Cut_Values(out, *v->kept, 0, v->kept->numbers.size(), symbols);
        else if (v->vartype == NUMERIC)
            m_values.Write_Numeric_Values(out, v->values, symbols);
        // The flag is set only for the two kinds that can hold a chosen value, since the reader
        // refuses one for any other kind.
        bool chosen = v->chosen_value && (v->vartype == SYMBOLIC || v->vartype == NUMERIC);
        out.Int16(chosen ? 1 : 0);
        if (chosen && v->vartype == SYMBOLIC) symbols.Write_Symbol_Reference(out, v->chosen_value->symbol);
        if (chosen && v->vartype == NUMERIC) out.Double(v->chosen_value->number);
    });
}

Variable_Node* CVariableList::Read_Variables(CTreeInStream& in, const CSymbolTable& symbols)
{
    int n = static_cast<uint16_t>(in.Int16());
    // 18 bytes is the least a variable record takes: reference 2, two floats 8, vartype 2, two
    // empty class count sets 2 each, and the chosen flag 2.
    in.Need(n, 18);
    Variable_Node* tree = nullptr;
    std::set<const char*> seen;
    for (int i = 0; i < n; ++i) {
        const char* name = Required_Reference(in, symbols);
        if (!seen.insert(name).second) throw CTreeFileError("variable listed twice");
        Variable_Node* v = nullptr;
        tree = Find_Variable(tree, name, &v);
        v->installed_cut = in.Float();
        v->known_total = in.Float();
        v->vartype = in.Int16();
        // Any number outside SYMBOLIC to MISSING refuses the file before the variable's counts are
        // read.
        if (v->vartype < SYMBOLIC || v->vartype > MISSING) throw CTreeFileError("bad vartype");
        v->all_counts = m_classes.Read_Class_Counts(in, symbols);
        v->missing_counts = m_classes.Read_Class_Counts(in, symbols);
        if (v->vartype == SYMBOLIC)
            v->values = m_values.Read_Symbolic_Values(in, symbols);
        else if (v->vartype == NUMERIC)
            v->values = m_values.Read_Numeric_Values(in, symbols);
        // For a symbolic variable the chosen value is looked up by symbol and the returned root
        // kept; for a numeric one, by number.
        if (in.Int16() != 0) {
            if (v->vartype == SYMBOLIC) {
                Value_Count_Node* chosen = nullptr;
                v->values = m_values.Find_Symbolic_Value(v->values, Required_Reference(in, symbols), &chosen);
                v->chosen_value = chosen;
            } else if (v->vartype == NUMERIC) {
                v->chosen_value = CValueCounts::Find_Numeric_Value(v->values, in.Double());
            } else {
                throw CTreeFileError("chosen value of an unknown variable");
            }
        }
    }
    return tree;
}

// ---- tree ----

void CDecisionTree::Write_Saved_Instances(CTreeOutStream& out, Instance_Node* list, CSymbolTable& symbols)
{
    out.Int16(Count16(Instance_List_Length(list)));
    for (Instance_Node* i = list; i; i = i->next) {
        symbols.Write_Symbol_Reference(out, i->label);
        out.Int16(i->field);
        int values = 0;
        for (Instance_Value* v = i->values; v; v = v->next) ++values;
        out.Int16(Count16(values));
        for (Instance_Value* v = i->values; v; v = v->next) {
            // A kind the reader would refuse stops the save here instead of producing a file that
            // cannot be read back.
            if (v->kind < SYMBOLIC || v->kind > MISSING) Refuse_Write();
            out.Int16(v->kind);
            symbols.Write_Symbol_Reference(out, v->name);
            if (v->kind == SYMBOLIC) symbols.Write_Symbol_Reference(out, v->symbol);
            if (v->kind == NUMERIC) out.Double(v->number);
        }
    }
}

// An absent child of a decision node: an empty leaf record that reads back as no node.
void CDecisionTree::Write_Absent_Node(CTreeOutStream& out)
{
    // The fields follow Read_Tree_Node's order: total, cost, flags, then zero counts of instances,
    // variables and class counts and no test; all zero below the root, it is dropped on reading.
    out.Float(0.0f);
    out.Float(0.0f);
    out.Int16(0);
    out.Int16(0);  // instances
    out.Int16(0);  // variables
    out.Int16(0);  // counts
    out.Int16(0);  // has test
}

void CDecisionTree::Write_Tree_Node(CTreeOutStream& out, Tree_Node* node, CSymbolTable& symbols)
{
    // The reader tells a decision node only by its having variables, and by that puts the one
    // class count set back in decision_counts or leaf_counts.
    const bool decision = Is_Decision_Node(node);
    out.Float(node->total);
    out.Float(node->cost);
    out.Int16(node->flags);
    Write_Saved_Instances(out, node->instances, symbols);
    m_variables.Write_Variables(out, node->variables, symbols);
    Trace(save_trace, decision);
    if (decision) ++decision_node_count;
    m_classes.Write_Class_Counts(out, decision ? node->decision_counts : node->leaf_counts, symbols);
    out.Int16(node->best_variable ? 1 : 0);
    // The test is stored by its variable's name; the reader finds it among this node's variables
    // and refuses a decision node without one.
    if (node->best_variable) symbols.Write_Symbol_Reference(out, node->best_variable->name);
    if (!decision) return;
    // Both child records always follow a decision node, left then right, so an absent child takes
    // an empty record to keep the reader's order.
    for (Tree_Node* child : {node->left, node->right}) {
        if (child)
            Write_Tree_Node(out, child, symbols);
        else
            Write_Absent_Node(out);
    }
}

// Incremental updates leave the latest scores of numeric cuts, and where they hold them the
// values themselves, with the kept cuts; the file keeps them in the value trees.
void CDecisionTree::Store_Kept_Scores(Tree_Node* node)
{
    if (!node) return;
    Walk_Tree(node->variables, [&](Variable_Node* v) { m_variables.Store_Kept_Scores(v); });
    Store_Kept_Scores(node->left);
    Store_Kept_Scores(node->right);
}

void CDecisionTree::Write_Tree(CTreeOutStream& out, CSymbolTable& symbols)
{
    // A tree without a root after Ensure_Tree cannot be saved; the refusal comes before any byte
    // is written.
    Ensure_Tree();
    if (!root) Refuse_Write();
    out.Int16(version_major);
    out.Int16(version_minor);
    symbols.Write_Symbol_Table(out);
    // An absent mode label is stored as the reference -1.
    if (mode_label)
        symbols.Write_Symbol_Reference(out, mode_label);
    else
        out.Int16(-1);
    for (int16_t h : header) out.Int16(h);
    trace_counter = 0;
    decision_node_count = 0;
    // Values that kept cuts hold are written from them, without making their trees.
    const auto storeScores = [&](auto& self, Tree_Node* node) -> void {
        if (!node) return;
        Walk_Tree(node->variables, [&](Variable_Node* v) {
            // Unlike Store_Kept_Scores, variables written straight from their cuts are skipped,
            // which is why this walk does not just call it.
            if (!CVariableList::Writes_From_Cuts(v)) m_variables.Store_Kept_Scores(v);
        });
        self(self, node->left);
        self(self, node->right);
    };
    storeScores(storeScores, root);
    Write_Tree_Node(out, root, symbols);
}

QByteArray CDecisionTree::Write_Tree(CSymbolTable& symbols)
{
    CTreeOutStream out;
    Write_Tree(out, symbols);
    return out.data();
}

Instance_Node* CDecisionTree::Read_Saved_Instances(CTreeInStream& in, CSymbolTable& symbols)
{
    int n = in.Int16();
    // 6 bytes is the least an instance record takes: label reference, field and value count.
    in.Need(n, 6);
    Instance_Node* head = nullptr;
    Instance_Node** tail = &head;
    for (int i = 0; i < n; ++i) {
        auto* instance = new Instance_Node;
        // Each instance is adopted by the tree as soon as it is made, before any field that could
        // refuse the file is read.
        Adopt(instance);
        *tail = instance;
        tail = &instance->next;
        instance->label = Required_Reference(in, symbols);
        instance->field = in.Int16();
        int values = in.Int16();
        // 4 bytes is the least a value takes: its kind and name reference.
        in.Need(values, 4);
        Instance_Value** valueTail = &instance->values;
        for (int k = 0; k < values; ++k) {
            auto* v = new Instance_Value;
            *valueTail = v;
            valueTail = &v->next;
            v->kind = in.Int16();
            if (v->kind < SYMBOLIC || v->kind > MISSING) throw CTreeFileError("bad value kind");
            v->name = Required_Reference(in, symbols);
            if (v->kind == SYMBOLIC) v->symbol = Required_Reference(in, symbols);
            // The program's instances never hold a NaN, and one would become an unordered
            // key of a numeric value tree at the next update.
            if (v->kind == NUMERIC) v->number = in.Double();
            if (std::isnan(v->number)) throw CTreeFileError("value not a number");
        }
    }
    return head;
}

Tree_Node* CDecisionTree::Read_Tree_Node(CTreeInStream& in, CSymbolTable& symbols, int depth)
{
    if (depth > kMaxNodeDepth) throw CTreeFileError("tree too deep");
    Tree_Node* node = Get_Tree_Node();
    node->total = in.Float();
    node->cost = in.Float();
    node->flags = in.Int16();
    node->instances = Read_Saved_Instances(in, symbols);
    node->variables = m_variables.Read_Variables(in, symbols);
    // Having variables is the only sign of a decision node in the file.
    const bool decision = node->variables != nullptr;
    Class_Count_Node* counts = m_classes.Read_Class_Counts(in, symbols);
    (decision ? node->decision_counts : node->leaf_counts) = counts;
    if (in.Int16() != 0) {
        const char* name = Required_Reference(in, symbols);
        Variable_Node* var = node->variables;
        while (var && var->name != name) var = std::strcmp(name, var->name) < 0 ? var->left : var->right;
        if (!var) throw CTreeFileError("test variable not among the node's variables");
        node->best_variable = var;
    } else if (decision) {
        throw CTreeFileError("decision node without a test");
    }

    // Only a child's record can be dropped: a leaf with every field zero is what Write_Absent_Node
    // writes, so it reads back as no node, while the root is always kept.
    if (depth > 0 && !decision && !node->instances && !counts && node->total == 0.0f && node->cost == 0.0f &&
        node->flags == 0) {
        Release_Tree_Node(node);
        return nullptr;
    }
    Trace(load_trace, decision);
    if (!decision) return node;
    ++decision_node_count;
    node->left = Read_Tree_Node(in, symbols, depth + 1);
    node->right = Read_Tree_Node(in, symbols, depth + 1);
    return node;
}

Tree_Node* CDecisionTree::Read_Tree(CTreeInStream& in, CSymbolTable& symbols)
{
    try {
        int16_t major = in.Int16();
        int16_t minor = in.Int16();
        // Any version other than 3.5, or a file too short for the two numbers, gives no tree
        // before any state is touched.
        if (major != 3 || minor != 5) return nullptr;
    } catch (const CTreeFileError&) {
        return nullptr;
    }

    // Saved so that a refused file leaves the trace and counters as they were.
    const std::string loadTrace = load_trace;
    const int traceCounter = trace_counter;
    const int decisionNodes = decision_node_count;
    try {
        symbols.Read_Symbol_Table(in);
        const char* mode = symbols.Read_Symbol_Reference(in);
        int16_t fields[3];
        for (int16_t& h : fields) h = in.Int16();
        trace_counter = 0;
        Tree_Node* read = Read_Tree_Node(in, symbols, 0);
        // Bytes left after the root's record refuse the file as a whole.
        if (in.remaining() != 0) throw CTreeFileError("data after the root record");
        symbols.Release_Index_Table();
        // The tree's own fields change only here, once the whole file has been read.
        root = read;
        m_unsettled = false;
        mode_label = mode;
        std::copy(std::begin(fields), std::end(fields), std::begin(header));
        return root;
    } catch (const std::exception&) {
        // Nodes and instances read so far stay owned by the tree until it goes.
        symbols.Release_Index_Table();
        load_trace = loadTrace;
        trace_counter = traceCounter;
        decision_node_count = decisionNodes;
        return nullptr;
    }
}

Tree_Node* CDecisionTree::Read_Tree(const QByteArray& data, CSymbolTable& symbols)
{
    CTreeInStream in(data);
    return Read_Tree(in, symbols);
}

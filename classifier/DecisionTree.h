// The incremental decision tree of the block classifier. Leaves keep their training
// instances; decision nodes keep a test and the statistics of every variable over the
// instances that passed them, so the best test can be re-chosen at any time and the tree
// reshaped by transposition instead of being rebuilt.
//
// Errors that make a run impossible (an instance without the test variable, a variable
// seen both symbolic and numeric, a broken transposition) throw VeltraError with the
// message to show; the caller abandons the run and writes nothing. Inconsistencies a run
// survives are kept, in order, for the caller to show (TakeProblems).
#pragma once

#include "classifier/Instances.h"
#include "classifier/Stores.h"
#include "platform/Problem.h"

#include <QByteArray>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class CSymbolTable;
class CTreeOutStream;
class CTreeInStream;

struct Tree_Node {
    Instance_Node* instances = nullptr;  // a leaf's instances; at a decision node those missing its test variable
    Class_Count_Node* decision_counts = nullptr;
    Class_Count_Node* leaf_counts = nullptr;
    Variable_Node* variables = nullptr;  // a node is a decision node exactly when it has variables
    Variable_Node* best_variable = nullptr;
    Tree_Node* link = nullptr;
    Tree_Node* left = nullptr;   // instances for which the test holds
    Tree_Node* right = nullptr;  // the others
    float total = 0.0f;
    float cost = 0.0f;
    int16_t flags = -4;
    // A leaf whose instances all have the values of alike, so that no test splits them;
    // alike_head is the list's head when that was last known (in memory only).
    const Instance_Node* alike = nullptr;
    const Instance_Node* alike_head = nullptr;
    // The test was chosen from the node's counts as they stand, so choosing again would give
    // it again (in memory only).
    bool scored = false;
};

// The mode label batch training gives a tree.
inline constexpr const char* kNormalModeLabel = "nOrmal";

constexpr int16_t kStaleFlag = 1;
constexpr int16_t kPrunedFlag = 2;

inline bool Is_Decision_Node(const Tree_Node* n)
{
    return n && n->variables;
}
inline bool Is_Pruned(const Tree_Node* n)
{
    return n->flags & kPrunedFlag;
}

class CDecisionTree {
public:
    CDecisionTree();
    virtual ~CDecisionTree();
    CDecisionTree(const CDecisionTree&) = delete;
    CDecisionTree& operator=(const CDecisionTree&) = delete;

    // ---- building and classification ----
    // Builds the tree in one pass from the list, which the tree takes over.
    Tree_Node* Build_Tree(Instance_Node* list);
    // The interned label chosen for the instance (the instance stays the caller's); null
    // for a tree without root.
    const char* Classify_Instance(Instance_Node* instance);

    // ---- incremental update (the instance becomes the tree's) ----
    Tree_Node* Update_Tree(Instance_Node* instance);
    // Adds the instance as Update_Tree does but leaves the tests of the nodes it passed to
    // be chosen again when the tree is next read: classifying settles the nodes on the
    // instance's way, listing, pruning, statistics and saving settle the whole tree. A test
    // that flips to and fro between nearly equal variables over many additions is then
    // reshaped once. Whatever is read equals what Update_Tree would have made.
    void Update_Tree_Lazily(Instance_Node* instance);
    // Chooses every test left stale by lazy updates again and gives the root.
    Tree_Node* Ensure_Tree();

    // ---- pruning, statistics, listing ----
    void Prune_Tree();
    void Unprune_Tree();
    // Accuracy over the list when testFlag is non-zero (-1 otherwise or for an empty
    // list), node count, expected tests and maximum depth.
    void Compute_Statistics(Instance_Node* list, int testFlag);
    // The indented listing, "\n" line ends; a text-mode writer turns them into CR LF.
    void Print_Tree(std::string& out);
    double Leaf_Cost(Tree_Node* node);
    double Subtree_Cost(Tree_Node* node);

    // ---- tree file ----
    // Throws VeltraError("Decision tree file is not saved") when a count does not fit the
    // file's 16-bit fields; nothing is produced then.
    void Write_Tree(CTreeOutStream& out, CSymbolTable& symbols);
    QByteArray Write_Tree(CSymbolTable& symbols);
    // The root read, or null when the data is not a whole, consistent tree file of version
    // 3.5; the tree is then unchanged (strings read may stay interned).
    Tree_Node* Read_Tree(CTreeInStream& in, CSymbolTable& symbols);
    Tree_Node* Read_Tree(const QByteArray& data, CSymbolTable& symbols);
    // Writes the latest scores of the cuts kept by incremental updates into the value nodes
    // of the subtree, as the tree file holds them; value trees let go for kept cuts that
    // hold them are made again first.
    void Store_Kept_Scores(Tree_Node* node);

    // ---- node operations ----
    Tree_Node* Get_Tree_Node();
    void Release_Tree_Node(Tree_Node* node);
    void Make_Leaf(Tree_Node* node);
    void Update_Node_Statistics(Tree_Node* node, Instance_Node* instance);
    int Apply_test(Tree_Node* node, Instance_Node* instance);
    int set_test(Tree_Node* node, const char* name, const char* value, float cut);
    bool Install_Best_Test(Tree_Node* node, Variable_Node* var);
    Tree_Node* Fast_Create_Node(Instance_Node* list);
    // A numeric variable's values at a node in ascending order, equal values in the order of
    // the node's instances: what counting the node sorts, kept from the parent's order.
    struct Sorted_Value {
        double number;
        uint32_t instance;  // an index into the batch build's instances
    };
    struct Sorted_Column {
        const char* name;
        std::vector<Sorted_Value> values;
    };
    using Sorted_Columns = std::vector<Sorted_Column>;
    // Counts the instances at a fresh node and gives it the best test over them; false when
    // the node stays a leaf (one class, or no test splits them). columns, when given, hold
    // the node's numeric values in order, so nothing is sorted.
    bool Choose_Node_Test(Tree_Node* node, const std::vector<Instance_Node*>& list, bool keepCuts,
                          const Sorted_Columns* columns = nullptr);
    const char* classify(Tree_Node* node, Instance_Node* instance);
    const char* Pruned_Class(Tree_Node* node);

    Tree_Node* Add_Instance(Tree_Node* node, Instance_Node* instance);
    void Distribute_Instances(Tree_Node* node, Tree_Node* source);
    void Route_Instance(Tree_Node* node, Instance_Node* instance);
    Tree_Node* Absorb_Node(Tree_Node* keep, Tree_Node* gone);
    Tree_Node* Restructure_Tree(Tree_Node* node);
    Tree_Node* Ensure_Best_Test(Tree_Node* node);
    Tree_Node* Transpose_Symbolic(Tree_Node* node, const char* name, const char* value);
    Tree_Node* Transpose_Numeric(Tree_Node* node, const char* name, float cut);
    Tree_Node* transpose_tree(Tree_Node* node, const char* name, const char* value, float cut);
    Tree_Node* Combine_Subtrees(Tree_Node* a, Tree_Node* b, const char* name, const char* value, float cut);
    // keepCounts: a large node keeps its counts aside for when it splits again.
    Tree_Node* Collapse_Subtree(Tree_Node* node, bool keepCounts = false);
    void Move_Instances(Tree_Node* target, Tree_Node* source);

    // ---- state the classifier reads and sets ----
    Tree_Node* root = nullptr;
    std::string load_trace;
    std::string save_trace;
    int trace_counter = 0;
    int16_t version_major = 3;
    int16_t version_minor = 5;
    int16_t header[3] = {1, 0, 0};
    const char* mode_label = nullptr;
    float accuracy = 0.0f;
    int node_count = 0;
    float expected_tests = 0.0f;
    int max_depth = 0;
    int decision_node_count = 0;

    // A node of this many instances made a leaf because one class was left keeps its
    // counts aside for when it splits again, and a leaf of this many that splits without
    // such counts may take its parent's.
    float set_aside_from = 256.0f;

    // The messages of inconsistencies met since the last call, oldest first.
    Problems TakeProblems() { return std::exchange(m_problems, {}); }

    CVariableList& Variable_Store() { return m_variables; }
    CClassCounts& Class_Store() { return m_classes; }
    CValueCounts& Value_Store() { return m_values; }

private:
    void Report(const QString& text) { m_problems.push_back(Problem{text, PromptIcon::Exclamation}); }
    void Adopt(Instance_Node* instance);
    void Trace(std::string& trace, bool decision);
    void Recompute_Class_Counts(Tree_Node* node);
    void Prune(Tree_Node* node);
    void Unprune(Tree_Node* node);
    void Statistics_Walk(Tree_Node* node, int depth, double& contributions, double& instances);
    int Count_Nodes(Tree_Node* node);
    void print_tree_short(Tree_Node* node, std::string& out);
    Tree_Node* Transpose(Tree_Node* node, int16_t vartype, const char* name, const char* value, float cut);
    Tree_Node* Settle(Tree_Node* node);
    struct Old_Subtree;
    Tree_Node* Rebuild_Subtree(Tree_Node* node, Variable_Node* var);
    bool Move_Changed_Instances(Tree_Node* node, Variable_Node* var);
    void Take_Out(Tree_Node* top, const std::vector<Tree_Node*>& path, Instance_Node* instance,
                  std::vector<Tree_Node*>& released);
    void Remove_Node_Statistics(Tree_Node* node, const Instance_Node* instance);
    void Grow_Leaf(Tree_Node* node);
    // columns: only at a fresh node whose leaf counts are those of list, counted in its order.
    void Count_Node_Statistics(Tree_Node* node, const std::vector<Instance_Node*>& list, bool keepCuts = false,
                               const Sorted_Columns* columns = nullptr);
    // Fast_Create_Node over instances whose numeric values are sorted once for the whole
    // build: ids gives each instance's index in list order, and each child's columns are its
    // parent's with the other side's values left out.
    Tree_Node* Create_Sorted_Node(Instance_Node* list, std::vector<uint32_t> ids, Sorted_Columns columns,
                                  std::vector<uint8_t>& side);
    // var, when given, is the node's variable of the value's name.
    Variable_Node* Count_Value(Tree_Node* node, const Instance_Node* instance, const Instance_Value* value,
                               Variable_Node* var = nullptr);
    void Rebuild_Children(Tree_Node* node, std::vector<Instance_Node*>& list, Old_Subtree& old);
    Tree_Node* Rebuild_Node(std::vector<Instance_Node*>& list, Old_Subtree& old);
    void Release_Old(Tree_Node* node, const Old_Subtree& old);
    Tree_Node* Settle_All(Tree_Node* node);
    void Set_Counts_Aside(Tree_Node* node);
    bool Restore_Counts(Tree_Node* node, const std::vector<Instance_Node*>& list);
    bool Derive_Counts(Tree_Node* node, const std::vector<Instance_Node*>& list);
    void Forget_Counts(const Tree_Node* node);

    void Write_Tree_Node(CTreeOutStream& out, Tree_Node* node, CSymbolTable& symbols);
    void Write_Absent_Node(CTreeOutStream& out);
    void Write_Saved_Instances(CTreeOutStream& out, Instance_Node* list, CSymbolTable& symbols);
    Tree_Node* Read_Tree_Node(CTreeInStream& in, CSymbolTable& symbols, int depth);
    Instance_Node* Read_Saved_Instances(CTreeInStream& in, CSymbolTable& symbols);

    Tree_Node* m_freeNodes = nullptr;
    // Lazy updates left stale tests somewhere in the tree, not necessarily below stale nodes.
    bool m_unsettled = false;
    // The counts of large nodes made leaves because one class was left, with the instances
    // they counted (sorted): a leaf of thousands of instances of one class splits whenever
    // an instance of another class lands in it and becomes a leaf again when that one
    // leaves, and it then counts in or out only the instances that came or went since.
    struct Counts_Aside {
        Variable_Node* variables = nullptr;
        Class_Count_Node* decision_counts = nullptr;
        float total = 0.0f;
        std::vector<const Instance_Node*> instances;
    };
    std::unordered_map<const Tree_Node*, Counts_Aside> m_countsAside;
    // The decision node whose child an instance being added goes to, when every instance
    // below that node is counted there (not while a node hands its instances out).
    Tree_Node* m_countingParent = nullptr;
    CClassCounts m_classes;
    CValueCounts m_values{m_classes};
    CVariableList m_variables{m_classes, m_values};
    std::vector<std::unique_ptr<Tree_Node>> m_owner;
    // Every instance the tree was given or read; they go with the tree.
    std::vector<std::unique_ptr<Instance_Node>> m_instances;
    // A batch build's instances in the order it was given them (during Build_Tree only).
    std::vector<Instance_Node*> m_batchInstances;
    // The variable names every instance of the batch build gives, in the same order, each
    // once and each with a number; empty when the instances differ there. Such a build
    // counts a node's variables from its class counts instead of value by value.
    std::vector<const char*> m_batchNames;
    // The listing's open levels: n_mask and the level marks.
    int m_n_mask = 1;
    std::vector<bool> m_mask = std::vector<bool>(1, true);
    Problems m_problems;
};

// The decision tree's statistics: AVL trees of class counts, of value counts (one per value
// of a variable) and of variables (one per variable seen at a tree node), each with a store
// that hands out, links, merges, counts and frees their nodes.
//
// Every walk over all nodes (merge, count, halve, zero, free, write) visits a node, then its
// right subtree, then its left subtree; that order decides the order of records in tree
// files. Printing, the majority and the test metric walk in ascending order: among equal
// largest counts the smallest label is the majority. Each store owns every node it ever allocated; freed nodes wait on its free list.
#pragma once

#include "classifier/Instances.h"
#include "classifier/SlackVector.h"
#include <cstdint>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>
#if defined(__linux__)
#include <sys/mman.h>
#endif

struct Tree_Node;
class CTreeOutStream;
class CTreeInStream;
class CSymbolTable;
class CTestMetric;

struct Class_Count_Node {
    Class_Count_Node* left = nullptr;
    Class_Count_Node* right = nullptr;
    Class_Count_Node* link = nullptr;
    const char* label = nullptr;
    float count = 0.0f;
    int16_t height = 0;
};

struct Value_Count_Node {
    Value_Count_Node* left = nullptr;
    Value_Count_Node* right = nullptr;
    Value_Count_Node* link = nullptr;
    Class_Count_Node* class_counts = nullptr;
    const char* symbol = nullptr;  // key of a SYMBOLIC variable's value
    double number = 0.0;           // key of a NUMERIC variable's value
    float gain = 0.0f;
    float split_info = 0.0f;
    float count = 0.0f;
    int16_t height = 0;
};

// A count the kept cuts have still to take in: one instance of class cls (an index into the
// cuts' labels) at a value, added (+1) or taken off (-1). created: the value's node was made
// for it, so its score is 0 until the next scoring.
struct Kept_Change {
    double number = 0.0;
    uint32_t cls = 0;
    int8_t delta = 0;
    bool created = false;
};

// The counts of kept cuts: the cuts are kept for nodes of at most kMaxKeptCount known
// instances, where the scoring's fixed-point tables reach, so that the arrays the scoring
// streams through stay small.
using Cut_Count = uint16_t;
constexpr int kMaxKeptCount = (1 << 16) - 1;

// The cuts of a numeric variable at a decision node, kept between scorings so that an
// added instance costs one pass over one class's counts and the next scoring one pass over
// flat arrays. Values ascend; position i stands for the cut below value i (0 holds none).
// below[k][i] is class k's count over the values below position i, for i up to the number
// of values (the last is the class's whole count), in the order the variable's class counts
// are walked; left[i] is their sum. sums[i] is the sum over the classes of
// x ln x of both sides' counts, in whole units of 2^-40 from a table: whole numbers, so an
// added instance changes it by one table difference and it never drifts from a fresh sum.
// gain and split are the latest scores of each cut; they reach the value nodes when the
// scores are stored (Store_Kept_Scores).
// Counts reach the arrays at the next scoring (pending): instances moved between subtrees
// pass many nodes, and each node then takes them all in one pass.
// Once scored, the cuts hold every value's counts, so the variable lets its value tree go
// (holds_values) and counts only here; the tree is made again from the arrays and the
// pending changes where something reads it (CVariableList::Sync_Values).
struct Kept_Cuts {
    std::vector<const char*> labels;
    Slack_Vector<double> numbers;
    std::vector<Slack_Vector<Cut_Count>> below;
    Slack_Vector<Cut_Count> left;
    Slack_Vector<int64_t> sums;
    std::vector<float> gain, split;
    std::vector<Kept_Change> pending;
    int known = 0;              // the sum of every count, to notice a change made elsewhere
    float most_gain = -1.0f;    // no cut that splits gained more in the latest scoring
    bool stored = true;         // the value nodes hold gain and split
    bool holds_values = false;  // the variable's value tree is let go: these are its counts
    // The order in which the instances counted here met the classes of each value that has
    // several, by value (met_starts indexes met_labels, one entry more than met_numbers):
    // value trees made from the arrays then hold the class counts that counting them one by
    // one would have made.
    std::vector<double> met_numbers;
    std::vector<uint32_t> met_starts;
    std::vector<const char*> met_labels;
};

struct Variable_Node {
    Variable_Node* left = nullptr;
    Variable_Node* right = nullptr;
    Variable_Node* link = nullptr;
    Class_Count_Node* all_counts = nullptr;
    Class_Count_Node* missing_counts = nullptr;
    Value_Count_Node* values = nullptr;
    Value_Count_Node* chosen_value = nullptr;
    Value_Count_Node* best_value = nullptr;
    const char* name = nullptr;
    float installed_cut = 0.0f;
    float best_cut = 0.0f;
    float known_total = 0.0f;
    int16_t height = 0;
    int16_t vartype = 4;
    // Kept by batch builds and incremental updates; dropped whenever the counts change
    // another way.
    std::unique_ptr<Kept_Cuts> kept;
};

// Nodes of one kind: reused from the free list, else newly made and kept until the pool
// goes. New nodes come from chunks of raw memory, each node made where it is handed out, so
// a large tree file reads without a heap call per node and without clearing memory ahead of
// its use. Large chunks ask for huge pages, which a large tree's first read would otherwise
// spend much of its time faulting in page by page.
template <class Node> class CNodePool {
public:
    CNodePool() = default;
    CNodePool(const CNodePool&) = delete;
    CNodePool& operator=(const CNodePool&) = delete;
    ~CNodePool()
    {
        for (size_t k = 0; k < m_chunks.size(); ++k) {
            const size_t made = k + 1 == m_chunks.size() ? m_usedInLast : m_chunks[k].size;
            if constexpr (!std::is_trivially_destructible_v<Node>)
                for (size_t i = 0; i < made; ++i) std::destroy_at(m_chunks[k].nodes + i);
            Release_Chunk(m_chunks[k]);
        }
    }

    Node* Get()
    {
        Node* n = m_free;
        if (n) {
            m_free = n->link;
            *n = Node{};
            return n;
        }
        if (m_chunks.empty() || m_usedInLast == m_chunks.back().size) {
            // Chunks grow with the pool, from a few nodes for a small tree up to a cap.
            const size_t size = m_chunks.empty() ? kFirstChunk : std::min(m_chunks.back().size * 2, kLargestChunk);
            m_chunks.reserve(m_chunks.size() + 1);
            m_chunks.push_back(New_Chunk(size));
            m_usedInLast = 0;
        }
        ++m_allocated;
        return ::new (static_cast<void*>(m_chunks.back().nodes + m_usedInLast++)) Node{};
    }
    void Put(Node* n)
    {
        n->link = m_free;
        m_free = n;
    }
    size_t allocated() const { return m_allocated; }

private:
    struct Chunk {
        Node* nodes = nullptr;
        size_t size = 0;
        bool huge = false;
    };
    static constexpr size_t kFirstChunk = 16;
    static constexpr size_t kHugePage = size_t{2} << 20;
    static constexpr size_t kLargestChunk = kHugePage / sizeof(Node);

    static Chunk New_Chunk(size_t size)
    {
        Chunk chunk;
        chunk.size = size;
        const size_t bytes = size * sizeof(Node);
#if defined(__linux__)
        if (bytes >= kHugePage / 2) {
            const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
            if (void* memory = std::aligned_alloc(kHugePage, rounded)) {
                ::madvise(memory, rounded, MADV_HUGEPAGE);
                chunk.nodes = static_cast<Node*>(memory);
                chunk.huge = true;
                return chunk;
            }
        }
#endif
        chunk.nodes = static_cast<Node*>(::operator new(bytes, std::align_val_t(alignof(Node))));
        return chunk;
    }
    static void Release_Chunk(const Chunk& chunk)
    {
        if (chunk.huge)
            std::free(chunk.nodes);
        else
            ::operator delete(chunk.nodes, std::align_val_t(alignof(Node)));
    }

    std::vector<Chunk> m_chunks;
    size_t m_usedInLast = 0;
    size_t m_allocated = 0;
    Node* m_free = nullptr;
};

// Calls visit(node) for every node: node, right subtree, left subtree. The pending left
// subtrees wait in the nodes' link fields; visit may free the node it is given.
template <class Node, class Visit> void Walk_Tree(Node* root, Visit&& visit)
{
    Node* pending = nullptr;
    Node* n = root;
    while (n) {
        Node* left = n->left;
        Node* right = n->right;
        if (left) {
            left->link = pending;
            pending = left;
        }
        visit(n);
        if (right) {
            n = right;
        } else if (pending) {
            n = pending;
            pending = pending->link;
        } else {
            n = nullptr;
        }
    }
}

class CClassCounts {
public:
    CClassCounts() = default;
    virtual ~CClassCounts() = default;
    CClassCounts(const CClassCounts&) = delete;
    CClassCounts& operator=(const CClassCounts&) = delete;

    Class_Count_Node* Get_Class_Count_Node() { return m_pool.Get(); }

    Class_Count_Node* Add_Class_Count(Class_Count_Node* tree, const char* label, float weight);
    Class_Count_Node* Subtract_Class_Count(Class_Count_Node* tree, const char* label, float weight);
    static float Class_Count(const Class_Count_Node* tree, const char* label);
    Class_Count_Node* Merge_Class_Counts(Class_Count_Node* into, Class_Count_Node* from);
    // A copy of the tree, node for node: what merging it into nothing holds, in one pass.
    Class_Count_Node* Copy_Class_Counts(const Class_Count_Node* tree);
    static bool Fewer_Than_Two_Classes(Class_Count_Node* tree);
    static void Halve_Class_Counts(Class_Count_Node* tree);
    static const char* Majority_Class(Class_Count_Node* tree);
    // The entry whose label Majority_Class gives, or null for an empty tree.
    static const Class_Count_Node* Majority_Entry(const Class_Count_Node* tree);
    static bool Has_Positive_Count(const Class_Count_Node* tree);
    static void Zero_Class_Counts(Class_Count_Node* tree);
    void Delete_Class_Counts(Class_Count_Node* tree);
    void Free_Class_Counts(Class_Count_Node* tree);
    static int Count_Entries(Class_Count_Node* tree);
    // "%s (%2.1f) " for every entry above 0, ascending label order.
    static void Print_Class_Counts(const Class_Count_Node* tree, std::string& out);

    void Write_Class_Counts(CTreeOutStream& out, Class_Count_Node* tree, const CSymbolTable& symbols);
    Class_Count_Node* Read_Class_Counts(CTreeInStream& in, const CSymbolTable& symbols);

private:
    Class_Count_Node* Remove(Class_Count_Node* node, const char* label, float weight);
    CNodePool<Class_Count_Node> m_pool;
};

class CValueCounts {
public:
    explicit CValueCounts(CClassCounts& classCounts) : m_classes(classCounts) {}
    virtual ~CValueCounts() = default;
    CValueCounts(const CValueCounts&) = delete;
    CValueCounts& operator=(const CValueCounts&) = delete;

    Value_Count_Node* Get_Value_Count_Node() { return m_pool.Get(); }

    // Inserts a node (count 0, no class counts) when the value is absent.
    Value_Count_Node* Find_Symbolic_Value(Value_Count_Node* tree, const char* value, Value_Count_Node** found);
    static Value_Count_Node* Find_Numeric_Value(Value_Count_Node* tree, double number);
    Value_Count_Node* Add_Symbolic_Value(Value_Count_Node* tree, const char* value, const char* label, float weight);
    // likelyNew: the value is most likely not in the tree yet, so it is not looked for first.
    // created, if given: whether the value's node was made for this count.
    Value_Count_Node* Add_Numeric_Value(Value_Count_Node* tree, double number, const char* label, float weight,
                                        bool likelyNew = false, bool* created = nullptr);
    // Take one instance of the label at the value off the counts. A value left with no
    // instance goes from the tree, as a fresh count would not hold it; *gone is then its
    // node (back in the pool), else null. The other nodes keep their addresses.
    Value_Count_Node* Subtract_Symbolic_Value(Value_Count_Node* tree, const char* value, const char* label,
                                              float weight, Value_Count_Node** gone);
    Value_Count_Node* Subtract_Numeric_Value(Value_Count_Node* tree, double number, const char* label, float weight,
                                             Value_Count_Node** gone);
    Value_Count_Node* Merge_Symbolic_Values(Value_Count_Node* into, Value_Count_Node* from);
    Value_Count_Node* Merge_Numeric_Values(Value_Count_Node* into, Value_Count_Node* from);
    // A copy of the tree, node for node, with its counts and without scores: what merging it
    // into nothing holds, in one pass.
    Value_Count_Node* Copy_Value_Counts(const Value_Count_Node* tree);
    static int Count_Present_Values(Value_Count_Node* tree);
    static int Count_Nodes(Value_Count_Node* tree);
    void Delete_Value_Counts(Value_Count_Node* tree);

    void Write_Symbolic_Values(CTreeOutStream& out, Value_Count_Node* tree, const CSymbolTable& symbols);
    Value_Count_Node* Read_Symbolic_Values(CTreeInStream& in, const CSymbolTable& symbols);
    void Write_Numeric_Values(CTreeOutStream& out, Value_Count_Node* tree, const CSymbolTable& symbols);
    Value_Count_Node* Read_Numeric_Values(CTreeInStream& in, const CSymbolTable& symbols);

private:
    Value_Count_Node* Find_Numeric_Or_Insert(Value_Count_Node* tree, double number, Value_Count_Node** found);
    // The same, walking down once and rebalancing the path even where the value is found.
    Value_Count_Node* Insert_Numeric(Value_Count_Node* tree, double number, Value_Count_Node** found);
    Value_Count_Node* Read_Numeric_Subtree(CTreeInStream& in, const CSymbolTable& symbols, int depth);
    void Release_Value(Value_Count_Node* node);
    template <class Order>
    Value_Count_Node* Subtract_Value(Value_Count_Node* tree, Order&& order, const char* label, float weight,
                                     Value_Count_Node** gone);

    CClassCounts& m_classes;
    CNodePool<Value_Count_Node> m_pool;
};

class CVariableList {
public:
    CVariableList(CClassCounts& classCounts, CValueCounts& valueCounts);
    virtual ~CVariableList();
    CVariableList(const CVariableList&) = delete;
    CVariableList& operator=(const CVariableList&) = delete;

    Variable_Node* Get_Variable_Node() { return m_pool.Get(); }

    // Inserts a fresh variable (vartype 4) when the name is absent.
    Variable_Node* Find_Variable(Variable_Node* tree, const char* name, Variable_Node** found);
    // The variable of that name, or null.
    static Variable_Node* Lookup_Variable(Variable_Node* tree, const char* name);
    Variable_Node* Merge_Variables(Variable_Node* into, Variable_Node* from);
    // What Merge_Variables(nullptr, tree) holds, copied node for node in one pass, with the
    // kept cuts, which stand for the value tree where they hold the values.
    Variable_Node* Copy_Variables(const Variable_Node* tree);
    void Release_Variable(Variable_Node* node);
    void Release_Variables(Tree_Node* node);
    // The variable whose test is best at the node, or null (see CTestMetric). keepCuts keeps
    // each numeric variable's cuts for the next scoring after an added instance.
    Variable_Node* Best_Variable(Tree_Node* node, bool keepCuts = false);
    // Counts one more instance of the label at the value, in the value counts and in the
    // kept cuts, if any.
    void Count_Numeric(Variable_Node* var, double number, const char* label);
    // Takes one instance of the label at the value off the value counts and the kept cuts;
    // *gone is the value node that went with it, if any (see Subtract_Numeric_Value).
    void Uncount_Numeric(Variable_Node* var, double number, const char* label, Value_Count_Node** gone);
    // Gives back the value tree of a variable whose kept cuts hold its values, made from
    // them with their latest scores stored; the cuts stay as they are.
    void Sync_Values(Variable_Node* var);
    // Gives a variable that counted no value yet kept cuts that hold the values of pairs,
    // sorted by value, each value's run starting at starts (the last entry ends them);
    // false, with nothing kept, where a label is not among the variable's classes.
    bool Hold_Sorted_Values(Variable_Node* var, const std::vector<std::pair<double, const char*>>& pairs,
                            const std::vector<size_t>& starts);
    // Brings the kept cuts' counts up to date, as the next scoring does, after storing their
    // latest scores; cuts whose changes do not fit their counts are forgotten.
    void Apply_Kept_Changes(Variable_Node* var);
    // The pending counts taken into the arrays; false when they do not fit the counts. The
    // scores are then out of step with the cuts until the next scoring.
    static bool Take_In_Changes(Kept_Cuts& cuts);
    // Writes the kept cuts' latest scores into the value nodes, the value tree given back
    // first; Drop_Kept does so and forgets the cuts.
    void Store_Kept_Scores(Variable_Node* var);
    static void Store_Kept_Scores(Kept_Cuts& cuts, Value_Count_Node* values);
    // Whether the tree file takes the variable's values straight from its kept cuts, which
    // hold them with nothing pending.
    static bool Writes_From_Cuts(const Variable_Node* var);
    void Drop_Kept(Variable_Node* var);
    static int Count_Variables(Variable_Node* tree);
    // How many of the variable's values count something, from its kept cuts where they hold
    // the values (their tree is not made again for it).
    static int Count_Present_Values(const Variable_Node* var);

    void Write_Variables(CTreeOutStream& out, Variable_Node* tree, const CSymbolTable& symbols);
    Variable_Node* Read_Variables(CTreeInStream& in, const CSymbolTable& symbols);


private:
    // Lets the value tree of a variable go where its freshly scored kept cuts hold it.
    void Let_Values_Go(Variable_Node* var);
    Value_Count_Node* Values_From_Cuts(const Kept_Cuts& cuts, size_t low, size_t high);
    // The numeric value-count record of the tree Values_From_Cuts would make.
    void Write_Cut_Values(CTreeOutStream& out, const Kept_Cuts& cuts, size_t low, size_t high,
                          const CSymbolTable& symbols);

    CClassCounts& m_classes;
    CValueCounts& m_values;
    CNodePool<Variable_Node> m_pool;
    // Kept from one choice of a test to the next, with its tables by left count.
    std::unique_ptr<CTestMetric> m_metric;
};

// Calls f(node) for every node in ascending key order.
template <class Node, class F> void Walk_Ascending(Node* n, F&& f)
{
    if (!n) return;
    Walk_Ascending(n->left, f);
    f(n);
    Walk_Ascending(n->right, f);
}

// Height of a subtree: -1 when absent.
template <class Node> int16_t Height_Of(const Node* n)
{
    return n ? n->height : int16_t(-1);
}

/*
 * Tests how a decision tree is written to bytes and read back. Each test builds a tree with the
 * fixture builders, writes it with Write_Tree against a symbol table, and reads it with Read_Tree
 * into a fresh tree. Dump turns a tree into text so that trees read from a file can be compared
 * with the trees that wrote them. Along with exact record bytes and round trips, the tests cover
 * wrong versions, truncated or damaged files, stored NaN values and counts too large for sixteen
 * bits.
 */
#include "TreeFixtures.h"
#include "classifier/TreeStream.h"

#include "platform/Errors.h"

#include <functional>
#include <sstream>

using namespace treetest;

namespace {

// Each int is cast to char, so values from 0x80 to 0xFF become the single raw byte they name.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values) b.append(static_cast<char>(v));
    return b;
}

// A canonical text of everything a tree file keeps, with class, variable and symbolic value
// entries sorted (their order in a file follows the shape of trees rebuilt by insertion).
std::string Dump(const Tree_Node* node);

// Flattens a class-count tree into a map keyed by label, so the text depends only on labels and
// counts and not on the tree's shape. Labels are printed in sorted order.
std::string Dump_Counts(const Class_Count_Node* tree)
{
    std::map<std::string, float> all;
    std::function<void(const Class_Count_Node*)> walk = [&](const Class_Count_Node* n) {
        if (!n) return;
        all[n->label] = n->count;
        walk(n->left);
        walk(n->right);
    };
    walk(tree);
    std::ostringstream s;
    for (auto& [k, v] : all) s << k << ':' << v << ' ';
    return "{" + s.str() + "}";
}

// Unlike the class and symbolic dumps, this keeps the tree's shape: it prints the left subtree,
// the node, then the right subtree, with each node's height. A read-back numeric value tree must
// therefore be rebuilt with the same shape. An empty subtree prints "-".
std::string Dump_Numeric(const Value_Count_Node* n)
{
    if (!n) return "-";
    std::ostringstream s;
    s << "(" << Dump_Numeric(n->left) << ' ' << n->number << ' ' << n->gain << ' ' << n->split_info << ' ' << n->count
      << " h" << n->height << Dump_Counts(n->class_counts) << ' ' << Dump_Numeric(n->right) << ")";
    return s.str();
}

// Keyed by symbol, so two symbolic value trees with the same entries dump alike whatever order
// they were inserted in.
std::string Dump_Symbolic(const Value_Count_Node* tree)
{
    std::map<std::string, std::string> all;
    std::function<void(const Value_Count_Node*)> walk = [&](const Value_Count_Node* n) {
        if (!n) return;
        std::ostringstream s;
        s << n->gain << ' ' << n->split_info << ' ' << n->count << Dump_Counts(n->class_counts);
        all[n->symbol] = s.str();
        walk(n->left);
        walk(n->right);
    };
    walk(tree);
    std::string out;
    for (auto& [k, v] : all) out += k + "=" + v + ";";
    return out;
}

// Saved instances are printed in list order, and their values in the order they are chained.
// Variables are sorted by name. A decision node prints its decision counts and recurses into both
// children. A leaf prints its leaf counts and nothing below it.
std::string Dump(const Tree_Node* node)
{
    if (!node) return "absent";
    std::ostringstream s;
    s << "[" << node->total << ' ' << node->cost << ' ' << node->flags << " inst:";
    for (const Instance_Node* i = node->instances; i; i = i->next) {
        s << i->label << '/' << i->field << '(';
        for (const Instance_Value* v = i->values; v; v = v->next)
            s << v->kind << v->name << '=' << (v->kind == SYMBOLIC ? v->symbol : "") << v->number << ',';
        s << ')';
    }
    std::map<std::string, std::string> vars;
    std::function<void(const Variable_Node*)> walk = [&](const Variable_Node* v) {
        if (!v) return;
        std::ostringstream t;
        t << v->installed_cut << ' ' << v->known_total << ' ' << v->vartype << Dump_Counts(v->all_counts)
          << Dump_Counts(v->missing_counts) << (v->vartype == NUMERIC ? Dump_Numeric(v->values) : Dump_Symbolic(v->values))
          << " chosen:";
        // For a numeric variable only the chosen value's number is printed, and its symbol is left
        // out.
        if (v->chosen_value) t << (v->vartype == SYMBOLIC ? v->chosen_value->symbol : "") << v->chosen_value->number;
        vars[v->name] = t.str();
        walk(v->left);
        walk(v->right);
    };
    walk(node->variables);
    for (auto& [k, v] : vars) s << " var " << k << ':' << v;
    s << " counts" << Dump_Counts(Is_Decision_Node(node) ? node->decision_counts : node->leaf_counts);
    s << " test:" << (node->best_variable ? node->best_variable->name : "-");
    if (Is_Decision_Node(node)) s << ' ' << Dump(node->left) << ' ' << Dump(node->right);
    return s.str() + "]";
}

struct FileTest : ::testing::Test {
    CSymbolTable symbols;
    CDecisionTree tree;
    Instance_Node* I(const char* label, std::initializer_list<V> values) { return Make(symbols, label, values); }

    // Writes the tree, reads it into a new tree and table, and checks both agree.
    QByteArray Round_Trip(CDecisionTree& original, CSymbolTable& table)
    {
        // Cleared so that the trace records only this one write.
        original.save_trace.clear();
        QByteArray first = original.Write_Tree(table);
        // Values that kept cuts hold are written from them: made into value trees, as the
        // dumps show them, they write the same bytes.
        const std::string trace = original.save_trace;
        original.Store_Kept_Scores(original.root);
        original.save_trace.clear();
        EXPECT_EQ(original.Write_Tree(table), first);
        EXPECT_EQ(original.save_trace, trace);
        // The copy is read into an empty table, so every symbol it needs has to come from the
        // file's own symbol section.
        CSymbolTable otherTable;
        CDecisionTree copy;
        EXPECT_NE(copy.Read_Tree(first, otherTable), nullptr);
        EXPECT_EQ(Dump(copy.root), Dump(original.root));
        // The reader must visit the nodes in the same order and with the same kinds as the writer
        // did.
        EXPECT_EQ(copy.load_trace, original.save_trace);
        EXPECT_EQ(copy.decision_node_count, original.decision_node_count);
        QByteArray second = copy.Write_Tree(otherTable);
        // Only the sizes of the two writes are compared here. Reading the second write against the
        // first table then checks its content through the dump.
        EXPECT_EQ(second.size(), first.size());
        CDecisionTree again;
        EXPECT_NE(again.Read_Tree(second, symbols), nullptr);
        EXPECT_EQ(Dump(again.root), Dump(original.root));
        return first;
    }

    // Makes count random instances from seed. About one in nine has x missing; otherwise x is one
    // of 0, 0.5 and so on up to 3. y is a whole number from 0 to 4, s is one of three colours, and
    // the label is "1", "2" or "3".
    void Build_Mixed(CDecisionTree& target, CSymbolTable& table, unsigned seed, int count)
    {
        std::mt19937 rng(seed);
        const char* colours[] = {"red", "green", "blue"};
        std::vector<Instance_Node*> items;
        for (int n = 0; n < count; ++n) {
            V x = rng() % 9 == 0 ? Missing("x") : V{"x", double(rng() % 7) / 2, nullptr};
            items.push_back(Make(table, std::to_string(rng() % 3 + 1).c_str(),
                                 {x, {"y", double(rng() % 5)}, Sym("s", colours[rng() % 3])}));
        }
        target.Build_Tree(List(items));
    }
};

}  // namespace

TEST_F(FileTest, RecordBytesMatchTheFormat)
{
    const char* one = symbols.Symbol_Address("1");
    // The expected bytes below carry this slot, so the test stops if the table numbers the symbol
    // differently.
    ASSERT_EQ(symbols.Slot_Of("1"), 49);
    CTreeOutStream counts;
    tree.Class_Store().Write_Class_Counts(counts, tree.Class_Store().Add_Class_Count(nullptr, one, 2.0f), symbols);
    EXPECT_EQ(counts.data(), Bytes({0x01, 0x00, 0x31, 0x00, 0x00, 0x00, 0x00, 0x40}));

    Value_Count_Node* v = tree.Value_Store().Add_Numeric_Value(nullptr, 1.5, one, 1.0f);
    CTreeOutStream numeric;
    tree.Value_Store().Write_Numeric_Values(numeric, v, symbols);
    EXPECT_EQ(numeric.data(),
              Bytes({0x05, 0x00, 0, 0, 0,    0,    0, 0, 0xF8, 0x3F, 0,    0,    0,    0,    0,    0,
                     0,    0,    0, 0, 0x80, 0x3F, 0, 0, 0x01, 0x00, 0x31, 0x00, 0x00, 0x00, 0x80, 0x3F}));
    CTreeOutStream empty;
    tree.Value_Store().Write_Numeric_Values(empty, nullptr, symbols);
    // Even an empty value tree writes a two-byte record, so a reader can tell it apart from a
    // missing record.
    EXPECT_EQ(empty.data(), Bytes({0x01, 0x00}));
}

// A tree built from a single instance is one leaf, which the trace writes as "!".
TEST_F(FileTest, OneLeafTreeWritesOneNodeRecord)
{
    tree.Build_Tree(List({I("1", {{"x", 2.0}})}));
    tree.mode_label = symbols.Symbol_Address(kNormalModeLabel);
    QByteArray data = tree.Write_Tree(symbols);
    EXPECT_EQ(tree.save_trace, "!");
    EXPECT_EQ(data.left(4), Bytes({3, 0, 5, 0}));
    CTreeOutStream section;
    symbols.Write_Symbol_Table(section);
    // The symbol section is written on its own to learn its length, so the node records can be
    // found after the four header bytes and that section.
    const QByteArray afterSection = data.mid(4 + section.data().size());
    // mode label, header 1 0 0, then total 1.0, cost 0, flags -4, one instance...
    QByteArray head = afterSection.left(2 + 6 + 4 + 4 + 2 + 2);
    CTreeInStream in(head);
    EXPECT_EQ(in.Int16(), symbols.Slot_Of("nOrmal"));
    EXPECT_EQ(in.Int16(), 1);
    EXPECT_EQ(in.Int16(), 0);
    EXPECT_EQ(in.Int16(), 0);
    EXPECT_EQ(in.Float(), 0.0f);  // a leaf counts nothing into statistics
    EXPECT_EQ(in.Float(), 0.0f);
    EXPECT_EQ(in.Int16(), -4);
    EXPECT_EQ(in.Int16(), 1);
    // ...and it ends with: variables 0, leaf counts {1: 1.0}, has test 0.
    EXPECT_EQ(data.right(12), Bytes({0, 0, 1, 0, 0x31, 0, 0, 0, 0x80, 0x3F, 0, 0}));

    CDecisionTree copy;
    ASSERT_NE(copy.Read_Tree(data, symbols), nullptr);
    EXPECT_STREQ(copy.mode_label, "nOrmal");
    EXPECT_EQ(copy.load_trace, "!");
}

// A file whose first or second 16-bit word differs from the expected version is refused before its
// symbol section is read, so "zzz" never reaches the table.
TEST_F(FileTest, OtherVersionsAreRefusedUnread)
{
    for (auto version : {Bytes({3, 0, 4, 0}), Bytes({2, 0, 5, 0})}) {
        QByteArray data = version + Bytes({0x10, 0x27, 1, 0, 'z', 'z', 'z', 0, 0x10, 0x27});
        CSymbolTable table;
        CDecisionTree copy;
        EXPECT_EQ(copy.Read_Tree(data, table), nullptr);
        EXPECT_EQ(copy.root, nullptr);
        EXPECT_EQ(table.Slot_Of("zzz"), -1);
    }
}

// A batch-built, pruned tree with a mode label must come back with its counts, cuts, instances and
// trace unchanged.
TEST_F(FileTest, BatchTreesRoundTrip)
{
    Build_Mixed(tree, symbols, 5, 80);
    tree.Prune_Tree();
    tree.mode_label = symbols.Symbol_Address("nOrmal");
    ASSERT_TRUE(Is_Decision_Node(tree.root));
    Round_Trip(tree, symbols);
}

// Builds the tree one instance at a time with Update_Tree rather than in one batch.
TEST_F(FileTest, IncrementalTreesRoundTripWithOneAndNoChildNodes)
{
    std::mt19937 rng(3);
    for (int n = 0; n < 60; ++n)
        tree.Update_Tree(I(std::to_string(rng() % 3).c_str(), {{"x", double(rng() % 6)}, {"y", double(rng() % 4)}}));
    ASSERT_TRUE(Is_Decision_Node(tree.root));
    Round_Trip(tree, symbols);

    // A decision node that lost a child, and one that has none.
    Tree_Node* r = tree.root;
    Tree_Node* right = r->right;
    // The format must also carry a decision node with only its left child, and after the next step
    // one with no child at all.
    r->right = nullptr;
    Round_Trip(tree, symbols);
    Tree_Node* left = r->left;
    r->left = nullptr;
    Round_Trip(tree, symbols);
    // The children are put back so the fixture's tree is whole again when the test ends.
    r->left = left;
    r->right = right;
}

TEST_F(FileTest, ShortAndDamagedFilesAreRefusedWithoutHarm)
{
    Build_Mixed(tree, symbols, 9, 40);
    const QByteArray data = tree.Write_Tree(symbols);
    // The symbol section ends just after the first such byte pair that follows the four-byte
    // header. Every prefix is tried up to 400 bytes past that point, then every 23rd length after
    // it.
    const int sectionEnd = data.indexOf(Bytes({0x10, 0x27}), 4) + 2;
    for (qsizetype length = 0; length < data.size(); length += length < sectionEnd + 400 ? 1 : 23) {
        CDecisionTree copy;
        ASSERT_EQ(copy.Read_Tree(data.left(length), symbols), nullptr) << length;
        // A refused read must leave no trace and no decision-node count behind.
        EXPECT_EQ(copy.load_trace, "");
        EXPECT_EQ(copy.decision_node_count, 0);
    }
    CDecisionTree longer;
    // One byte more than the file holds is refused too, so the reader has to end exactly at the
    // file's last byte.
    EXPECT_EQ(longer.Read_Tree(data + Bytes({0}), symbols), nullptr);

    std::mt19937 rng(1);
    int read = 0;
    // Each of 300 trials overwrites three random bytes. Any damaged file that still reads must
    // survive classifying, pruning, printing, updating and writing. Those calls may throw
    // VeltraError but must not do anything worse.
    for (int trial = 0; trial < 300; ++trial) {
        QByteArray damaged = data;
        for (int k = 0; k < 3; ++k) damaged[static_cast<qsizetype>(rng() % damaged.size())] = static_cast<char>(rng());
        CDecisionTree copy;
        if (!copy.Read_Tree(damaged, symbols)) continue;
        ++read;
        // The probe is freed by unique_ptr when the trial ends, while the instance given to
        // Update_Tree is passed without one.
        std::unique_ptr<Instance_Node> probe(I("1", {{"x", 1.0}, {"y", 2.0}, Sym("s", "red")}));
        try {
            copy.Classify_Instance(probe.get());
            copy.Prune_Tree();
            std::string listing;
            copy.Print_Tree(listing);
            copy.Update_Tree(I("2", {{"x", 3.0}, {"y", 1.0}, Sym("s", "blue")}));
            copy.Write_Tree(symbols);
        } catch (const VeltraError&) {
        }
    }
    EXPECT_GT(read, 0);  // damage to values alone still reads
}

// An update would put a NaN among the keys of a numeric value tree, where it has no order,
// and the tree it writes would not read back.
TEST_F(FileTest, SavedInstanceValuesThatAreNotNumbersAreRefused)
{
    tree.Build_Tree(List({I("1", {{"x", 2.0}})}));
    const QByteArray data = tree.Write_Tree(symbols);
    const QByteArray two = Bytes({0, 0, 0, 0, 0, 0, 0, 0x40});
    // The stored 2.0 has to appear exactly once, so that replacing it can only change the saved
    // instance's value.
    ASSERT_EQ(data.count(two), 1);
    struct Case {
        QByteArray value;
        bool reads;
    };
    const Case cases[] = {
        {Bytes({0, 0, 0, 0, 0, 0, 0xF8, 0x7F}), false},                    // quiet NaN
        {Bytes({0x52, 0xB8, 0x1E, 0x85, 0xEB, 0x51, 0xF0, 0x7F}), false},  // signalling NaN
        {Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), false},  // negative NaN
        {Bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x7F}), true},                     // infinity
        {Bytes({0, 0, 0, 0, 0, 0, 0, 0x80}), true},                        // -0
    };
    for (const Case& c : cases) {
        QByteArray damaged = data;
        damaged.replace(data.indexOf(two), two.size(), c.value);
        CSymbolTable table;
        CDecisionTree copy;
        // The hex of the value is printed so a failing case can be identified.
        EXPECT_EQ(copy.Read_Tree(damaged, table) != nullptr, c.reads) << c.value.toHex().constData();
        EXPECT_EQ(copy.root != nullptr, c.reads);
    }
}

// 32768 is one more than the largest signed 16-bit value, so the counts in this tree cannot be
// written in that width.
TEST_F(FileTest, CountsBeyondSixteenBitsRefuseTheWrite)
{
    std::vector<Instance_Node*> items;
    for (int n = 0; n < 32768; ++n) items.push_back(I("1", {}));
    tree.Build_Tree(List(items));
    try {
        tree.Write_Tree(symbols);
        FAIL();
    } catch (const VeltraError& e) {
        // The write is refused with a VeltraError carrying this text, instead of producing a file.
        EXPECT_EQ(e.text(), "Decision tree file is not saved");
    }
}

// The compact form against the decision tree itself: a tree written and read back is the
// peer whose answers the compact form must give, instance by instance.
#include "TreeFixtures.h"

#include "classifier/CompactTree.h"
#include "platform/Errors.h"

#include <functional>

using namespace treetest;

namespace {

// Labels follow a, b and s, with one label in eight drawn at random; one value in eight is
// missing. Probes draw s also from a value no instance had.
Instance_Node* Draw(CSymbolTable& symbols, std::mt19937& random, bool probe)
{
    // Number features a and b are uniform on [0, 10).
    std::uniform_real_distribution<double> number(0.0, 10.0);
    const char* symbolsOf[] = {"x", "y", "z", "w"};
    const double a = number(random);
    const double b = number(random);
    // Training draws s only from x, y and z. Probes may also draw w, a value no tree has seen.
    const char* s = symbolsOf[random() % (probe ? 4 : 3)];
    // a below 4 gives "1". Otherwise s of x or b above 6 gives "2", else "3". For example, a=5,
    // s="y", b=7 gives "2".
    const char* label = a < 4 ? "1" : (s[0] == 'x' || b > 6) ? "2" : "3";
    const char* labels[] = {"1", "2", "3"};
    // About one instance in eight gets a random label, so the trees must cope with noise.
    if (random() % 8 == 0) label = labels[random() % 3];
    // Each of the three values is independently missing with chance 1/8.
    const auto value = [&](const char* name, V given) { return random() % 8 == 0 ? Missing(name) : given; };
    return Make(symbols, label, {value("a", {"a", a}), value("b", {"b", b}), value("s", Sym("s", s))});
}

// A named way to grow a tree, so one loop can check every shape alike.
struct Grown {
    const char* what;
    std::function<void(CDecisionTree&, CSymbolTable&, std::mt19937&)> grow;
};

}  // namespace

TEST(CompactTree, ClassifiesEveryInstanceAsTheTreeReadBackDoes)
{
    // The whole batch of 300 drawn instances goes to a single Build_Tree.
    const auto batch = [](CDecisionTree& tree, CSymbolTable& symbols, std::mt19937& random) {
        std::vector<Instance_Node*> items;
        for (int i = 0; i < 300; ++i) items.push_back(Draw(symbols, random, false));
        tree.Build_Tree(List(items));
    };
    const Grown cases[] = {
        {"batch", batch},
        {"pruned",
         [&](CDecisionTree& tree, CSymbolTable& symbols, std::mt19937& random) {
             batch(tree, symbols, random);
             tree.Prune_Tree();
         }},
        {"grown lazily, tests left to choose",
         [](CDecisionTree& tree, CSymbolTable& symbols, std::mt19937& random) {
             // The tree is grown one instance at a time, 200 times.
             for (int i = 0; i < 200; ++i) tree.Update_Tree_Lazily(Draw(symbols, random, false));
         }},
        {"empty", [](CDecisionTree&, CSymbolTable&, std::mt19937&) {}},
    };
    // The stamp is written into the bytes, and FromBytes must be given the same one to accept
    // them.
    const CTreeFileStamp stamp{1234, 5, 6};
    for (const Grown& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case is reseeded with 11, so every shape starts from the same stream of instances.
        std::mt19937 random(11);
        CSymbolTable symbols;
        CDecisionTree tree;
        c.grow(tree, symbols, random);
        // Three compact forms are compared: the one made in memory, its bytes parsed back, and the
        // one made from the tree as read.
        const CCompactTree made = CCompactTree::FromTree(tree);
        // The peer: the tree as a later session reads it from its file.
        CSymbolTable readSymbols;
        CDecisionTree read;
        // An empty tree has no root, so nothing is read and the peer stays empty too.
        if (tree.root) {
            ASSERT_TRUE(read.Read_Tree(tree.Write_Tree(symbols), readSymbols));
        }
        const std::optional<CCompactTree> stored = CCompactTree::FromBytes(made.Bytes(stamp), stamp);
        ASSERT_TRUE(stored);
        const CCompactTree fromRead = CCompactTree::FromTree(read);

        std::set<std::string> answers;
        int missing = 0;
        for (int i = 0; i < 400; ++i) {
            // Probe symbols come from readSymbols, the table the read tree was loaded with, so
            // they match its symbols.
            std::unique_ptr<Instance_Node> probe(Draw(readSymbols, random, true));
            for (const Instance_Value* v = probe->values; v; v = v->next) missing += v->kind == MISSING;
            const char* expected = read.Classify_Instance(probe.get());
            Problems problems;
            // Every form must answer null exactly when the read tree does, and otherwise give the
            // same label.
            for (const CCompactTree* compact : {&made, &*stored, &fromRead}) {
                const char* found = compact->Classify(*probe, problems);
                ASSERT_EQ(found == nullptr, expected == nullptr) << "probe " << i;
                if (expected) {
                    EXPECT_STREQ(found, expected) << "probe " << i;
                }
            }
            EXPECT_TRUE(problems.empty());
            if (expected) answers.insert(expected);
        }
        if (tree.root) {
            EXPECT_EQ(answers.size(), 3u);
            // 400 probes with three values each give 1200 values; at 1/8 chance about 150 are
            // missing, so more than 100 shows that missing values were exercised.
            EXPECT_GT(missing, 100);
            // An instance without the variables tested is refused by both.
            std::unique_ptr<Instance_Node> bare(Make(readSymbols, "1", {}));
            Problems problems;
            EXPECT_THROW(read.Classify_Instance(bare.get()), VeltraError);
            EXPECT_THROW(stored->Classify(*bare, problems), VeltraError);
        }
    }
}

TEST(CompactTree, DamagedBytesOrAnotherStampAreRefused)
{
    std::mt19937 random(5);
    CSymbolTable symbols;
    CDecisionTree tree;
    std::vector<Instance_Node*> items;
    for (int i = 0; i < 100; ++i) items.push_back(Draw(symbols, random, false));
    tree.Build_Tree(List(items));
    // Three stamps follow, each differing from this one by 1 in a single field, and each must be
    // refused.
    const CTreeFileStamp stamp{20100000, 1765900000, 123456789};
    const QByteArray bytes = CCompactTree::FromTree(tree).Bytes(stamp);
    ASSERT_TRUE(CCompactTree::FromBytes(bytes, stamp));
    for (const CTreeFileStamp& other :
         {CTreeFileStamp{20100001, 1765900000, 123456789}, CTreeFileStamp{20100000, 1765900001, 123456789},
          CTreeFileStamp{20100000, 1765900000, 123456788}})
        EXPECT_FALSE(CCompactTree::FromBytes(bytes, other));
    // Bit 0x10 is flipped in every seventh byte, starting at byte 0; each damaged copy must be
    // refused.
    for (qsizetype at = 0; at < bytes.size(); at += 7) {
        QByteArray damaged = bytes;
        damaged[at] = static_cast<char>(damaged[at] ^ 0x10);
        EXPECT_FALSE(CCompactTree::FromBytes(damaged, stamp)) << "byte " << at;
    }
    // Empty, four-byte, half-length and one-short prefixes must all be refused.
    for (qsizetype size : {qsizetype(0), qsizetype(4), bytes.size() / 2, bytes.size() - 1})
        EXPECT_FALSE(CCompactTree::FromBytes(bytes.left(size), stamp)) << "cut to " << size;
}

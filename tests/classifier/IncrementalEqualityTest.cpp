// The incremental tree is the batch tree: whatever order the instances come in, the tree
// grown one instance at a time makes the same tests, cut for cut, with the same leaves as
// the tree built from all of them at once.
#include "TreeFixtures.h"

using namespace treetest;

namespace {

// One seeded stream: numeric variables with few values (many ties) and with many, a
// symbolic one, and a share of missing values.
struct Stream {
    CSymbolTable symbols;
    std::vector<Instance_Node*> Make_Stream(unsigned seed, int count, unsigned missingOneIn)
    {
        static const char* labels[] = {"1", "2", "3", "4"};
        static const char* colours[] = {"red", "green", "blue", "grey"};
        std::mt19937 rng(seed);
        std::vector<Instance_Node*> out;
        for (int n = 0; n < count; ++n) {
            auto miss = [&] { return missingOneIn && rng() % missingOneIn == 0; };
            double x = rng() % 7, y = rng() % 1000 / 7.0, z = rng() % 40;
            const char* colour = colours[rng() % 4];
            // Mostly a function of the values, with some noise, so the trees grow deep.
            const char* label = rng() % 10 == 0                 ? labels[rng() % 4]
                                : x < 2                         ? labels[0]
                                : y > 90                        ? labels[1]
                                : colour == colours[0] || z < 8 ? labels[2]
                                                                : labels[3];
            out.push_back(Make(symbols, label,
                               {miss() ? Missing("x") : V{"x", x, nullptr}, miss() ? Missing("y") : V{"y", y, nullptr},
                                miss() ? Missing("z") : V{"z", z, nullptr}, miss() ? Missing("s") : Sym("s", colour)}));
        }
        return out;
    }
};

}  // namespace

TEST(IncrementalEquality, TheTreeGrownOneByOneIsTheBatchTreeAtEveryStep)
{
    // In the last stream, missing values leave a small node with a single child, which takes
    // its place when a transposition reaches it.
    for (auto [seed, missingOneIn] : {std::pair{1u, 0u}, std::pair{2u, 0u}, std::pair{3u, 5u}, std::pair{54u, 6u}}) {
        Stream s;
        std::vector<Instance_Node*> stream = s.Make_Stream(seed, 400, missingOneIn);
        CDecisionTree incremental;
        for (size_t n = 0; n < stream.size(); ++n) {
            incremental.Update_Tree(stream[n]);
            if ((n + 1) % 25 != 0) continue;
            Stream again;
            std::vector<Instance_Node*> copy = again.Make_Stream(seed, static_cast<int>(n + 1), missingOneIn);
            CDecisionTree batch;
            batch.Build_Tree(List(copy));
            ASSERT_EQ(Shape(incremental), Shape(batch)) << "seed " << seed << " after " << n + 1;
        }
    }
}

// Lazy updates leave tests stale until the tree is read; whatever is read of it is the batch
// tree's: a classification settles only the nodes it passes and answers as the batch tree
// does, and listing, saving, or an eager update settle the rest.
TEST(IncrementalEquality, ALazilyGrownTreeReadsAsTheBatchTree)
{
    enum Read {
        Listing,
        Saving,
        EagerUpdate
    };
    for (auto [seed, read] : {std::pair{4u, Listing}, std::pair{5u, Saving}, std::pair{6u, EagerUpdate}}) {
        Stream s;
        const unsigned missingOneIn = seed == 6 ? 5 : 0;
        std::vector<Instance_Node*> stream = s.Make_Stream(seed, 400, missingOneIn);
        std::vector<Instance_Node*> probes = s.Make_Stream(seed + 100, 40, missingOneIn);
        CDecisionTree lazy;
        std::vector<unsigned> extras;  // seeds of the instances added eagerly at the checks
        std::mt19937 rng(seed);
        for (size_t n = 0; n < stream.size(); ++n) {
            // As error correction does, some instances are classified before they are added.
            if (rng() % 3 == 0) lazy.Classify_Instance(stream[n]);
            if (read == EagerUpdate && rng() % 7 == 0)
                lazy.Update_Tree(stream[n]);
            else
                lazy.Update_Tree_Lazily(stream[n]);
            if ((n + 1) % 50 != 0) continue;
            const std::string at = "seed " + std::to_string(seed) + " after " + std::to_string(n + 1);
            Stream again;
            std::vector<Instance_Node*> copy = again.Make_Stream(seed, static_cast<int>(n + 1), missingOneIn);
            CDecisionTree batch;
            batch.Build_Tree(List(copy));
            for (unsigned extra : extras) batch.Update_Tree(again.Make_Stream(extra, 1, missingOneIn).front());
            std::vector<Instance_Node*> theirProbes = again.Make_Stream(seed + 100, 40, missingOneIn);
            for (size_t p = 0; p < probes.size(); ++p)
                ASSERT_STREQ(lazy.Classify_Instance(probes[p]), batch.Classify_Instance(theirProbes[p])) << at;
            for (Instance_Node* p : theirProbes) delete p;
            if (read == Listing) {
                std::string mine, theirs;
                lazy.Print_Tree(mine);
                batch.Print_Tree(theirs);
                ASSERT_EQ(mine, theirs) << at;
            } else if (read == Saving) {
                lazy.Write_Tree(s.symbols);
            } else {
                // One more instance through the eager update, in both trees.
                const unsigned extra = seed + 200 + static_cast<unsigned>(n);
                extras.push_back(extra);
                lazy.Update_Tree(s.Make_Stream(extra, 1, missingOneIn).front());
                batch.Update_Tree(again.Make_Stream(extra, 1, missingOneIn).front());
            }
            ASSERT_EQ(Shape(lazy), Shape(batch)) << at;
        }
        for (Instance_Node* p : probes) delete p;
    }
}

// A leaf whose classes tie names the same class in both trees, though each tree counted its
// instances in another order: the smallest label.
TEST(IncrementalEquality, TiedLeavesNameTheSameClassInBothTrees)
{
    struct Example {
        double x;
        const char* label;
    };
    const struct {
        std::vector<Example> stream;
        double probe;
        const char* expected;
    } cases[] = {
        {{{0, "1"}, {0, "1"}, {5, "3"}, {5, "2"}}, 5, "2"},
        {{{0, "4"}, {0, "4"}, {5, "2"}, {5, "3"}, {5, "3"}, {5, "2"}}, 5, "2"},
        {{{5, "3"}, {5, "2"}, {5, "1"}}, 5, "1"},
        {{{5, "2"}, {0, "3"}, {0, "2"}, {5, "1"}}, 0, "2"},
    };
    for (const auto& c : cases) {
        CSymbolTable symbols;
        auto make = [&](const Example& e) { return Make(symbols, e.label, {V{"x", e.x, nullptr}}); };
        CDecisionTree incremental, batch;
        std::vector<Instance_Node*> copy;
        for (const Example& e : c.stream) {
            incremental.Update_Tree(make(e));
            copy.push_back(make(e));
        }
        batch.Build_Tree(List(copy));
        const std::string at = "probe " + std::to_string(c.probe) + " after " + std::to_string(c.stream.size());
        ASSERT_EQ(Shape(incremental), Shape(batch)) << at;
        Instance_Node* probe = make({c.probe, "1"});
        EXPECT_STREQ(incremental.Classify_Instance(probe), c.expected) << at;
        EXPECT_STREQ(batch.Classify_Instance(probe), c.expected) << at;
        delete probe;
    }
}

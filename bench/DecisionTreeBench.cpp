// Learns a decision tree from a block description file in batch and, separately,
// incrementally, tests both on another description file, and prints accuracy, tree size
// and times (processor time of the thread). Then the growth table: the training instances
// are added one at a time in a shuffled order, eagerly and lazily (see Growth_Table; the
// eager tree is reported after it), and at 500, 1,000, 2,000, 4,000, 5,000 and all instances the
// mean cost of the last hundred updates is set next to a batch rebuild of the same
// instances, with whether every grown tree is the batch tree.
//
// Usage: bench_decision_tree [NAMES TRAIN.dat TEST.dat]
// (default: the installation's data/blocks/Names and Blocks.dat, trained and tested on)
//    or: bench_decision_tree --folds K OUT_DIR [--rounds R] [--listing FILE] [NAMES DATA.dat]
// splits the data (default data/blocks) into K folds after one fixed shuffle, writes each
// fold's training and held-out files to OUT_DIR (foldN-train.dat, foldN-test.dat) for a peer,
// and prints per fold the batch training time (best of R), the time to classify each held-out
// instance (best of R passes of the last tree, as the peer measures it), the accuracy and the
// time to save the tree; --listing writes every fold's tree listing and its file's checksum, so
// two builds whose listings are equal grow the same trees.
//    or: bench_decision_tree --eager R
// the eager updates of the growth table against batch rebuilds in R rounds (see Eager_Rounds).
#include "classifier/BlockClassifier.h"
#include "classifier/DecisionTree.h"
#include "classifier/SymbolTable.h"
#include "classifier/TreeStream.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <vector>

namespace {

// The processor time of this thread: the figures stay comparable on a busy machine.
struct Clock {
    using time_point = double;
    static double now()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
    }
};

double Ms(double from)
{
    return Clock::now() - from;
}

std::string Slurp(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(std::string("cannot open ") + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The names and the description files, read by the block classifier's own readers.
struct Data {
    explicit Data(const char* namesFile) : reader(QStringLiteral("bench.dat"), QString::fromLocal8Bit(namesFile)) {}
    CBlockClassifier reader;
    std::string train, test;

    Instance_Node* Load(const std::string& text, int& count)
    {
        Instance_Node* list = nullptr;
        count = 0;
        if (!reader.ParseInstances(QByteArray::fromStdString(text), list, count))
            throw std::runtime_error("description file is not readable");
        return list;
    }
};

void Report(const char* mode, CDecisionTree& tree, Instance_Node* test, int testCount, double learnMs)
{
    auto t = Clock::now();
    tree.Compute_Statistics(test, testCount);
    double testMs = Ms(t);
    std::printf("%-22s accuracy %6.2f %%  nodes %5d  depth %3d  xtests %5.2f  learn %9.2f ms  test %7.2f ms\n", mode,
                tree.accuracy, tree.node_count, tree.max_depth, tree.expected_tests, learnMs, testMs);
}

std::vector<Instance_Node*> Vector_Of(Instance_Node* list)
{
    std::vector<Instance_Node*> v;
    for (; list; list = list->next) v.push_back(list);
    for (Instance_Node* i : v) i->next = nullptr;
    return v;
}

// The same permutation for every load of the same file.
std::vector<Instance_Node*> Shuffled(Data& data, int& count)
{
    std::vector<Instance_Node*> v = Vector_Of(data.Load(data.train, count));
    std::mt19937 rng(1);
    for (size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[rng() % i]);
    return v;
}

std::string Listing(CDecisionTree& tree)
{
    std::string out;
    tree.Print_Tree(out);
    return out;
}

// One way of growing a tree along the stream, with the processor time of each update.
struct Grower {
    const char* name;
    std::vector<Instance_Node*> stream;
    CDecisionTree tree;
    std::vector<double> ms;
    std::vector<bool> equal;      // at each row, whether the tree was the batch tree
    std::vector<double> settled;  // at each row, the time the whole tree took to settle

    // The mean cost of the last hundred updates before n.
    double Mean(size_t n) const
    {
        const size_t window = std::min<size_t>(100, n);
        double sum = 0.0;
        for (size_t i = n - window; i < n; ++i) sum += ms[i];
        return sum / static_cast<double>(window);
    }
};

// The best time of three batch builds, each from fresh copies of the shuffled stream's first
// n instances, and the first build's listing.
double Best_Rebuild(Data& data, int& count, size_t n, std::string& listing)
{
    double best = 1e300;
    for (int run = 0; run < 3; ++run) {
        std::vector<Instance_Node*> copy = Shuffled(data, count);
        for (size_t i = n; i < copy.size(); ++i) delete copy[i];
        copy.resize(n);
        for (size_t i = 0; i + 1 < n; ++i) copy[i]->next = copy[i + 1];
        CDecisionTree batch;
        auto b = Clock::now();
        batch.Build_Tree(copy.front());
        best = std::min(best, Ms(b));
        if (run == 0) listing = Listing(batch);
    }
    return best;
}

// The instances are added to one tree after another, each grown along the whole stream on its
// own, so that no tree's figures carry another's use of the caches.
void Growth_Table(Data& data, Instance_Node* test, int testCount)
{
    int count = 0;
    // Each grower gets its own copy of the same shuffled stream: a tree owns its instances.
    // eager: Update_Tree, every test chosen again after each instance;
    // lazy: Update_Tree_Lazily, the tree settled only where the table reads it;
    // every 10: Update_Tree_Lazily and the whole tree settled after every tenth instance;
    // classify: each instance classified first (which settles its way), then added lazily,
    // as error correction does.
    Grower eager{"eager", Shuffled(data, count), {}, {}, {}, {}};
    Grower lazy{"lazy", Shuffled(data, count), {}, {}, {}, {}};
    Grower every10{"every 10", Shuffled(data, count), {}, {}, {}, {}};
    Grower classify{"classify", Shuffled(data, count), {}, {}, {}, {}};
    const size_t total = eager.stream.size();
    std::vector<size_t> marks;
    for (size_t n : {500, 1000, 2000, 4000, 5000})
        if (n < total) marks.push_back(n);
    marks.push_back(total);

    // The best of three rebuilds at each row, each from fresh copies of the same first n
    // instances, and the batch tree's listing.
    std::vector<double> batchMs;
    std::vector<std::string> batchListing;
    for (size_t n : marks) {
        std::string listing;
        batchMs.push_back(Best_Rebuild(data, count, n, listing));
        batchListing.push_back(listing);
    }

    auto grow = [&](Grower& g, auto&& update) {
        size_t next = 0;
        for (size_t row = 0; row < marks.size(); ++row) {
            for (; next < marks[row]; ++next) {
                auto t = Clock::now();
                update(g.tree, g.stream[next], next);
                g.ms.push_back(Ms(t));
            }
            auto t = Clock::now();
            g.tree.Ensure_Tree();
            g.settled.push_back(Ms(t));
            g.equal.push_back(Listing(g.tree) == batchListing[row]);
        }
    };
    grow(eager, [](CDecisionTree& tree, Instance_Node* i, size_t) { tree.Update_Tree(i); });
    grow(lazy, [](CDecisionTree& tree, Instance_Node* i, size_t) { tree.Update_Tree_Lazily(i); });
    grow(every10, [](CDecisionTree& tree, Instance_Node* i, size_t next) {
        tree.Update_Tree_Lazily(i);
        if ((next + 1) % 10 == 0) tree.Ensure_Tree();
    });
    grow(classify, [](CDecisionTree& tree, Instance_Node* i, size_t) {
        tree.Classify_Instance(i);
        tree.Update_Tree_Lazily(i);
    });

    std::printf("\ngrowth: instances added one at a time in a shuffled order; mean ms of the last 100 updates\n");
    std::printf(
        "(eager: every test chosen again after each instance; lazy: tests chosen again only when the tree is\n"
        " read; every 10: lazy and the whole tree settled after every tenth instance, the settling counted in\n"
        " the updates; classify: each instance classified before it is added lazily, as error correction does;\n"
        " settle: settling the lazy tree at n, which was last settled at the previous row; each tree grown\n"
        " along the whole stream on its own, one after another)\n");
    std::printf("%6s %9s %9s %9s %9s %9s %10s %8s %8s  %s\n", "n", "eager", "lazy", "every 10", "classify", "settle",
                "batch", "eager/b", "ev10/b", "trees");
    for (size_t row = 0; row < marks.size(); ++row) {
        const size_t n = marks[row];
        std::string trees;
        for (const Grower* g : {&eager, &lazy, &every10, &classify})
            if (!g->equal[row]) trees += std::string(trees.empty() ? "" : ", ") + g->name;
        std::printf("%6zu %9.3f %9.3f %9.3f %9.3f %9.3f %10.3f %8.4f %8.4f  %s\n", n, eager.Mean(n), lazy.Mean(n),
                    every10.Mean(n), classify.Mean(n), lazy.settled[row], batchMs[row], eager.Mean(n) / batchMs[row],
                    every10.Mean(n) / batchMs[row], trees.empty() ? "equal" : ("DIFFER: " + trees).c_str());
    }
    for (const Grower* g : {&eager, &lazy, &every10, &classify}) {
        double sum = 0.0;
        for (double ms : g->ms) sum += ms;
        std::printf("whole stream of %zu updates, %s: %.1f ms\n", g->ms.size(), g->name, sum);
    }
    double sum = 0.0;
    for (double ms : eager.ms) sum += ms;
    Report("incremental, shuffled", eager.tree, test, testCount, sum);
}

// Eager updates against batch rebuilds, in rounds: each round grows a fresh tree along the
// shuffled stream with Update_Tree and rebuilds at each row from the same first n instances
// (the best of three),
// one after the other, so a change of the machine's load falls on both. Per row the mean cost
// of the last hundred updates over the rebuild's, min / median / max over the rounds, and
// whether every grown tree was the batch tree.
int Eager_Rounds(int rounds)
{
    Data data(VELTRA_BLOCKS_FOLDER "/Names");
    if (!data.reader.NamesOk()) throw std::runtime_error("the names file does not declare 11 variables");
    data.train = Slurp(VELTRA_BLOCKS_FOLDER "/Blocks.dat");
    int count = 0;
    std::vector<size_t> marks;
    {
        std::vector<Instance_Node*> probe = Shuffled(data, count);
        for (size_t n : {1000, 2000, 4000, 5000})
            if (n < probe.size()) marks.push_back(n);
        marks.push_back(probe.size());
        for (Instance_Node* i : probe) delete i;
    }
    std::vector<std::vector<double>> eagerMs(marks.size()), typicalMs(marks.size()), batchMs(marks.size()),
        ratios(marks.size());
    std::vector<double> wholeStream;
    bool equal = true;
    for (int round = 0; round < rounds; ++round) {
        Grower eager{"eager", Shuffled(data, count), {}, {}, {}, {}};
        size_t next = 0;
        double sum = 0.0;
        for (size_t row = 0; row < marks.size(); ++row) {
            for (; next < marks[row]; ++next) {
                auto t = Clock::now();
                eager.tree.Update_Tree(eager.stream[next]);
                eager.ms.push_back(Ms(t));
                sum += eager.ms.back();
            }
            // The best of three rebuilds, as in the growth table.
            const size_t n = marks[row];
            std::string listing;
            const double rebuild = Best_Rebuild(data, count, n, listing);
            equal = equal && listing == Listing(eager.tree);
            eagerMs[row].push_back(eager.Mean(n));
            std::vector<double> last(eager.ms.end() - static_cast<std::ptrdiff_t>(std::min<size_t>(100, n)), eager.ms.end());
            std::nth_element(last.begin(), last.begin() + static_cast<std::ptrdiff_t>(last.size() / 2), last.end());
            typicalMs[row].push_back(last[last.size() / 2]);
            batchMs[row].push_back(rebuild);
            ratios[row].push_back(eager.Mean(n) / rebuild);
        }
        wholeStream.push_back(sum);
    }
    auto spread = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        char text[64];
        std::snprintf(text, sizeof text, "%.4f / %.4f / %.4f", v.front(), v[v.size() / 2], v.back());
        return std::string(text);
    };
    std::printf("eager updates (mean of the last 100) against a batch rebuild, %d rounds, min / median / max\n",
                rounds);
    std::printf("(median: the median of the same hundred updates, whose mean the few that reshape the tree raise)\n");
    std::printf("%6s  %-28s  %-28s  %-28s  %s\n", "n", "eager ms", "median ms", "rebuild ms", "eager / rebuild");
    for (size_t row = 0; row < marks.size(); ++row)
        std::printf("%6zu  %-28s  %-28s  %-28s  %s\n", marks[row], spread(eagerMs[row]).c_str(),
                    spread(typicalMs[row]).c_str(), spread(batchMs[row]).c_str(), spread(ratios[row]).c_str());
    std::printf("whole stream of eager updates, ms: %s\n", spread(wholeStream).c_str());
    std::printf("trees %s\n", equal ? "equal" : "DIFFER");
    return equal ? 0 : 1;
}

struct Fold_Options {
    int folds = 10;
    int rounds = 5;
    std::string outDir;
    std::string listing;
    const char* names = VELTRA_BLOCKS_FOLDER "/Names";
    const char* data = VELTRA_BLOCKS_FOLDER "/Blocks.dat";
};

void Write_File(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path);
}

int Folds(const Fold_Options& options)
{
    Data data(options.names);
    if (!data.reader.NamesOk()) throw std::runtime_error("the names file does not declare 11 variables");
    std::vector<std::string> lines;
    {
        std::istringstream in(Slurp(options.data));
        for (std::string line; std::getline(in, line);)
            if (line.find_first_not_of(" \t\r") != std::string::npos) lines.push_back(line + "\n");
    }
    std::mt19937 rng(1);
    for (size_t i = lines.size(); i > 1; --i) std::swap(lines[i - 1], lines[rng() % i]);
    std::string listings;
    double trainSum = 0.0, classifySum = 0.0, writeSum = 0.0;
    long right = 0, all = 0;
    for (int k = 0; k < options.folds; ++k) {
        std::string train, test;
        for (size_t i = 0; i < lines.size(); ++i) (static_cast<int>(i % options.folds) == k ? test : train) += lines[i];
        const std::string stem = options.outDir + "/fold" + std::to_string(k);
        Write_File(stem + "-train.dat", train);
        Write_File(stem + "-test.dat", test);
        int testCount = 0, trainCount = 0;
        std::vector<Instance_Node*> held = Vector_Of(data.Load(test, testCount));
        double bestTrain = 1e300, bestClassify = 1e300, bestWrite = 1e300;
        long foldRight = 0;
        // As the peer does: the rounds build, then the last tree classifies the held-out
        // instances once a round.
        std::unique_ptr<CDecisionTree> last;
        for (int r = 0; r < options.rounds; ++r) {
            Instance_Node* list = data.Load(train, trainCount);
            last.reset();
            last = std::make_unique<CDecisionTree>();
            CDecisionTree& tree = *last;
            auto t = Clock::now();
            tree.Build_Tree(list);
            bestTrain = std::min(bestTrain, Ms(t));
            // What saving the tree takes: the file's bytes made in memory.
            tree.mode_label = data.reader.GetSymbols().Symbol_Address(kNormalModeLabel);
            t = Clock::now();
            const QByteArray file = tree.Write_Tree(data.reader.GetSymbols());
            bestWrite = std::min(bestWrite, Ms(t));
            if (r == 0 && !options.listing.empty()) {
                // The tree file too, as a checksum: what a save of the tree would store.
                std::uint64_t hash = 14695981039346656037ull;
                for (char c : file) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
                listings += "fold " + std::to_string(k) + ", tree file " + std::to_string(file.size()) + " bytes, FNV-1a " +
                            std::to_string(hash) + "\n" + Listing(tree);
            }
        }
        for (int r = 0; r < options.rounds; ++r) {
            foldRight = 0;
            const auto t = Clock::now();
            for (Instance_Node* i : held)
                if (last->Classify_Instance(i) == i->label) ++foldRight;
            bestClassify = std::min(bestClassify, Ms(t));
        }
        for (Instance_Node* i : held) delete i;
        trainSum += bestTrain;
        classifySum += bestClassify;
        writeSum += bestWrite;
        right += foldRight;
        all += testCount;
        std::printf("fold %d  train %8.2f ms  classify %7.3f us/instance  accuracy %6.2f %%  save %8.2f ms\n", k,
                    bestTrain, 1e3 * bestClassify / testCount, 100.0 * foldRight / testCount, bestWrite);
    }
    std::printf("tree mean train %.2f ms  classify %.3f us/instance  accuracy %.2f %%  save %.2f ms\n",
                trainSum / options.folds, 1e3 * classifySum / static_cast<double>(all),
                100.0 * static_cast<double>(right) / static_cast<double>(all), writeSum / options.folds);
    if (!options.listing.empty()) Write_File(options.listing, listings);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--eager") {
        try {
            return Eager_Rounds(std::max(1, std::atoi(argv[2])));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
    }
    if (argc >= 3 && std::string(argv[1]) == "--folds") {
        Fold_Options options;
        options.folds = std::max(2, std::atoi(argv[2]));
        std::vector<const char*> rest;
        for (int i = 3; i < argc; ++i) {
            const std::string arg = argv[i];
            if (arg == "--rounds" && i + 1 < argc)
                options.rounds = std::max(1, std::atoi(argv[++i]));
            else if (arg == "--listing" && i + 1 < argc)
                options.listing = argv[++i];
            else
                rest.push_back(argv[i]);
        }
        if (rest.empty() || rest.size() == 2 || rest.size() > 3) {
            std::fprintf(stderr, "usage: %s --folds K OUT_DIR [--rounds R] [--listing FILE] [NAMES DATA.dat]\n", argv[0]);
            return 2;
        }
        options.outDir = rest[0];
        if (rest.size() == 3) {
            options.names = rest[1];
            options.data = rest[2];
        }
        try {
            return Folds(options);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
    }
    if (argc != 4 && argc != 1) {
        std::fprintf(stderr, "usage: %s [NAMES TRAIN.dat TEST.dat]\n", argv[0]);
        return 2;
    }
    const char* namesFile = argc == 4 ? argv[1] : VELTRA_BLOCKS_FOLDER "/Names";
    const char* trainFile = argc == 4 ? argv[2] : VELTRA_BLOCKS_FOLDER "/Blocks.dat";
    const char* testFile = argc == 4 ? argv[3] : trainFile;
    try {
        Data data(namesFile);
        if (!data.reader.NamesOk()) throw std::runtime_error("the names file does not declare 11 variables");
        data.train = Slurp(trainFile);
        data.test = Slurp(testFile);
        int trainCount = 0, testCount = 0;
        Instance_Node* test = data.Load(data.test, testCount);

        CDecisionTree batch;
        Instance_Node* list = data.Load(data.train, trainCount);
        std::printf("%zu variables, %d training and %d test instances\n",
                    static_cast<size_t>(data.reader.GetVariableCount()), trainCount, testCount);
        auto t = Clock::now();
        batch.Build_Tree(list);
        double learnMs = Ms(t);
        Report("batch", batch, test, testCount, learnMs);
        t = Clock::now();
        batch.Prune_Tree();
        double pruneMs = Ms(t);
        Report("batch, pruned", batch, test, testCount, learnMs + pruneMs);
        batch.Unprune_Tree();

        batch.mode_label = data.reader.GetSymbols().Symbol_Address(kNormalModeLabel);
        t = Clock::now();
        QByteArray file = batch.Write_Tree(data.reader.GetSymbols());
        double writeMs = Ms(t);
        CDecisionTree reread;
        t = Clock::now();
        bool readOk = reread.Read_Tree(file, data.reader.GetSymbols()) != nullptr;
        double readMs = Ms(t);
        std::printf("tree file %lld bytes, write %.2f ms, read %.2f ms%s\n", static_cast<long long>(file.size()),
                    writeMs, readMs, readOk ? "" : " (READ FAILED)");

        Growth_Table(data, test, testCount);
        Delete_Instance_List(test);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

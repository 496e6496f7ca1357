// Learns a decision tree from a block description file in batch and, separately,
// incrementally, tests both on another description file, and prints accuracy, tree size
// and times (processor time of the thread). Then the growth table: the training instances are added one at a time in a
// shuffled order (the incremental tree is reported after it), and at 500, 1,000, 2,000, 4,000 and all instances the mean cost of the
// last hundred updates is set next to a batch rebuild of the same instances, with whether
// the two trees are the same.
//
// Usage: bench_decision_tree [NAMES TRAIN.dat TEST.dat]
// (default: the installation's data/blocks/Names and Blocks.dat, trained and tested on)
#include "classifier/BlockClassifier.h"
#include "classifier/DecisionTree.h"
#include "classifier/SymbolTable.h"
#include "classifier/TreeStream.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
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

void Growth_Table(Data& data, Instance_Node* test, int testCount)
{
    int count = 0;
    std::vector<Instance_Node*> stream = Shuffled(data, count);
    std::vector<size_t> marks;
    for (size_t n : {500, 1000, 2000, 4000})
        if (n < stream.size()) marks.push_back(n);
    marks.push_back(stream.size());

    std::printf("\ngrowth: instances added one at a time in a shuffled order\n");
    std::printf("%8s %16s %16s %8s  %s\n", "n", "update (ms)", "batch (ms)", "ratio", "trees");
    CDecisionTree incremental;
    std::vector<double> updateMs;
    size_t next = 0;
    for (size_t n : marks) {
        for (; next < n; ++next) {
            auto t = Clock::now();
            incremental.Update_Tree(stream[next]);
            updateMs.push_back(Ms(t));
        }
        const size_t window = std::min<size_t>(100, n);
        double mean = 0.0;
        for (size_t i = n - window; i < n; ++i) mean += updateMs[i];
        mean /= static_cast<double>(window);

        // The best of three rebuilds, each from fresh copies of the same first n instances.
        double batchMs = 1e300;
        std::string batchListing;
        for (int run = 0; run < 3; ++run) {
            std::vector<Instance_Node*> copy = Shuffled(data, count);
            for (size_t i = n; i < copy.size(); ++i) delete copy[i];
            copy.resize(n);
            for (size_t i = 0; i + 1 < n; ++i) copy[i]->next = copy[i + 1];
            CDecisionTree batch;
            auto t = Clock::now();
            batch.Build_Tree(copy.front());
            batchMs = std::min(batchMs, Ms(t));
            if (run == 0) batchListing = Listing(batch);
        }
        std::printf("%8zu %16.3f %16.3f %8.4f  %s\n", n, mean, batchMs, mean / batchMs,
                    Listing(incremental) == batchListing ? "equal" : "DIFFER");
    }
    double total = 0.0;
    for (double ms : updateMs) total += ms;
    std::printf("whole stream of %zu updates: %.1f ms\n", updateMs.size(), total);
    Report("incremental, shuffled", incremental, test, testCount, total);
}

}  // namespace

int main(int argc, char** argv)
{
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

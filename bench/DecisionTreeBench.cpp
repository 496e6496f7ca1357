// Learns a decision tree from a block description file in batch and, separately,
// incrementally, tests both on another description file, and prints accuracy, tree size
// and times.
//
// Usage: bench_decision_tree NAMES TRAIN.dat TEST.dat
#include "classifier/BlockClassifier.h"
#include "classifier/DecisionTree.h"
#include "classifier/SymbolTable.h"
#include "classifier/TreeStream.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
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

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s NAMES TRAIN.dat TEST.dat\n", argv[0]);
        return 2;
    }
    try {
        Data data(argv[1]);
        if (!data.reader.NamesOk()) throw std::runtime_error("the names file does not declare 11 variables");
        data.train = Slurp(argv[2]);
        data.test = Slurp(argv[3]);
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

        CDecisionTree incremental;
        Instance_Node* pending = data.Load(data.train, trainCount);
        t = Clock::now();
        while (pending) {
            Instance_Node* next = pending->next;
            incremental.Update_Tree(pending);
            pending = next;
        }
        Report("incremental", incremental, test, testCount, Ms(t));

        Delete_Instance_List(test);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

// Reading a decision tree file: the reader alone, and a classifier's tree load through the
// cache that keeps a read tree while its file is unchanged: read at the run, or read ahead
// at the login (PreloadTree) with the run coming after it, as the first analysis does.
//
// Usage: bench_tree_read TREE.dtr [REPEAT]
#include "classifier/DecisionTree.h"
#include "classifier/SymbolTable.h"
#include "classifier/TreeCache.h"

#include <QCoreApplication>
#include <QFile>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <sys/resource.h>

namespace {

double Milliseconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s TREE.dtr [REPEAT]\n", argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int repeat = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    const QByteArray bytes = file.readAll();

    std::vector<double> parse, cold, warm, preloaded;
    for (int i = 0; i < repeat; ++i) {
        const auto start = std::chrono::steady_clock::now();
        {
            CSymbolTable symbols;
            CDecisionTree tree;
            if (!tree.Read_Tree(bytes, symbols)) {
                std::fprintf(stderr, "the tree does not read\n");
                return 1;
            }
        }
        parse.push_back(Milliseconds(start));

        ForgetCachedTrees();
        QString refusal;
        auto begin = std::chrono::steady_clock::now();
        if (!CachedTree(path, refusal)) {
            std::fprintf(stderr, "%s\n", qPrintable(refusal));
            return 1;
        }
        cold.push_back(Milliseconds(begin));
        begin = std::chrono::steady_clock::now();
        CachedTree(path, refusal);
        warm.push_back(Milliseconds(begin));

        ForgetCachedTrees();
        PreloadTree(path);
        QThreadPool::globalInstance()->waitForDone();
        begin = std::chrono::steady_clock::now();
        CachedTree(path, refusal);
        preloaded.push_back(Milliseconds(begin));
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%s: %lld bytes; median of %d: read and free %.1f ms, first load %.1f ms, load while unchanged %.3f "
                "ms, first load after a preload %.3f ms; peak memory %.1f MB\n",
                argv[1], static_cast<long long>(bytes.size()), repeat, Median(parse), Median(cold), Median(warm),
                Median(preloaded), static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}

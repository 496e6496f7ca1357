// Reading a decision tree file: the reader alone, and a classifier's tree load through the
// cache that keeps a read tree while its file is unchanged: read at the run from the compact
// file beside the tree file, or from the tree file when there is none (which makes it), or
// read ahead at the login (PreloadTree) with the run coming after it.
//
// Usage: bench_tree_read TREE.dtr [REPEAT]
#include "classifier/CompactTree.h"
#include "classifier/DecisionTree.h"
#include "classifier/SymbolTable.h"
#include "classifier/TreeCache.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <time.h>

#include <sys/resource.h>

namespace {

// The processor time of this thread, page faults included: the figures stay comparable on a
// busy machine. A load after a preload is timed on the wall clock, since it would wait for
// the preload's thread.
double Now(bool wall = false)
{
    if (wall)
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

double Milliseconds(double since, bool wall = false)
{
    return Now(wall) - since;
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

    std::vector<double> parse, whole, cold, warm, preloaded;
    for (int i = 0; i < repeat; ++i) {
        const double start = Now();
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
        QFile::remove(CompactTreeFilePath(path));
        QString refusal;
        double begin = Now();
        if (!CachedTree(path, refusal)) {
            std::fprintf(stderr, "%s\n", qPrintable(refusal));
            return 1;
        }
        whole.push_back(Milliseconds(begin));

        ForgetCachedTrees();
        begin = Now();
        CachedTree(path, refusal);
        cold.push_back(Milliseconds(begin));
        begin = Now();
        CachedTree(path, refusal);
        warm.push_back(Milliseconds(begin));

        ForgetCachedTrees();
        PreloadTree(path);
        QThreadPool::globalInstance()->waitForDone();
        begin = Now(true);
        CachedTree(path, refusal);
        preloaded.push_back(Milliseconds(begin, true));
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%s: %lld bytes, compact file %lld bytes; median of %d, thread CPU: read and free %.1f ms, first load "
                "without the compact file %.1f ms, first load %.3f ms, load while unchanged %.3f ms, first load after a "
                "preload %.3f ms; peak memory %.1f MB\n",
                argv[1], static_cast<long long>(bytes.size()),
                static_cast<long long>(QFileInfo(CompactTreeFilePath(path)).size()), repeat, Median(parse),
                Median(whole), Median(cold), Median(warm), Median(preloaded), static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}

// Learns a tree from a block description file with the classifier's batch run and measures
// it on another with its test run, printing both reports' figures.
//
// Usage: bench_block_runs NAMES TRAIN.dat TEST.dat   (writes TRAIN.dtr and TRAIN.rul)
#include "classifier/BlockClassifier.h"
#include "platform/Paths.h"
#include "platform/PromptService.h"

#include <QCoreApplication>
#include <chrono>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s NAMES TRAIN.dat TEST.dat\n", argv[0]);
        return 2;
    }
    ScriptedPromptService prompts;
    SetPromptService(&prompts);
    SetTreeReportViewer([](const CTreeReport& r) {
        std::printf("%s\n%s\n%s\n%s\n%s  %s\n%s", qPrintable(r.treeFile), qPrintable(r.dataSet),
                    qPrintable(r.depthAndLeaves), qPrintable(r.nodes), qPrintable(r.pruning), "",
                    qPrintable(r.accuracy));
    });
    const QString names = QString::fromLocal8Bit(argv[1]);
    const QString train = QString::fromLocal8Bit(argv[2]);
    CTrainingSetup settings;
    settings.none = 1;
    settings.test = 1;
    std::printf("== batch run (accuracy on the training data)\n");
    auto start = std::chrono::steady_clock::now();
    if (!CBlockClassifier(train, names).LearnBatch(settings)) {
        std::fprintf(stderr, "%s\n", qPrintable(prompts.texts().join("\n")));
        return 1;
    }
    std::printf("learn %.1f ms\n",
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    settings.treeFilePath = Paths::WithoutExtension(train) + QStringLiteral(".dtr");
    std::printf("== test run on the held-out data\n");
    if (!CBlockClassifier(QString::fromLocal8Bit(argv[3]), names).TestInstances(settings)) {
        std::fprintf(stderr, "%s\n", qPrintable(prompts.texts().join("\n")));
        return 1;
    }
    SetPromptService(nullptr);
    return 0;
}

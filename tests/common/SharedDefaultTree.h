// The default decision tree learnt from the project's blocks as the setup learns it, once for
// every run of a test program's build: the pages analysed with it by many tests, each in a
// process of its own, would otherwise each wait seconds for the same tree.
#pragma once

#include "classifier/BlockClassifier.h"
#include "platform/Paths.h"
#include "tests/common/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace TestEnvironment {

inline QString BlockDefaultsDir()
{
    return SourceDir() + QStringLiteral("/data/blocks");
}

// The path of the learnt tree (Blocks.dtr); empty when it could not be learnt.
inline QString SharedDefaultTree()
{
    const QString blocks = BlockDefaultsDir();
    QByteArray inputs;
    for (const char* name : {"/Blocks.dat", "/Names"}) {
        QFile file(blocks + QLatin1String(name));
        if (!file.open(QIODevice::ReadOnly)) return {};
        inputs += file.readAll();
    }
    return SharedFile(QStringLiteral("Blocks.dtr"), inputs, [&blocks](const QString& path) {
        QTemporaryDir work;
        const QString data = work.filePath(QStringLiteral("Blocks.dat"));
        if (!QFile::copy(blocks + QStringLiteral("/Blocks.dat"), data)) return false;
        CTrainingSetup learnt;
        learnt.none = 1;
        if (CBlockClassifier(data, blocks + QStringLiteral("/Names")).LearnBatch(learnt) != 1) return false;
        return QFile::copy(work.filePath(QStringLiteral("Blocks.dtr")), path);
    });
}

// The installation's Blocks folder with Names, Blocks.dat and the tree learnt from them.
inline bool InstallSharedDefaultTree()
{
    const QString tree = SharedDefaultTree();
    const QString blocks = BlockDefaultsDir();
    return !tree.isEmpty() && QDir().mkpath(Paths::BlocksDir()) &&
           QFile::copy(blocks + QStringLiteral("/Names"), Paths::NamesFile()) &&
           QFile::copy(blocks + QStringLiteral("/Blocks.dat"), Paths::BlocksDir() + QStringLiteral("/Blocks.dat")) &&
           QFile::copy(tree, Paths::DefaultTreeFile());
}

}  // namespace TestEnvironment

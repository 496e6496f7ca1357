// Shared pieces of the block classifier tests: the installation's names file, a progress
// window that records what it was told, description texts, small layouts, and a user's
// tree learnt for the tests that run the real classifier.
#pragma once

#include "classifier/BlockClassifier.h"
#include "layout/model/Layout.h"
#include "platform/Paths.h"
#include "tests/common/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace blocktest {

inline QString InstalledNamesFile()
{
    return TestEnvironment::SourceDir() + QStringLiteral("/data/blocks/Names");
}

class RecordingProgress : public IProgress {
public:
    void SetRange(int lower, int upper, int step) override { ranges.push_back({lower, upper, step}); }
    void StepIt() override { ++steps; }
    void SetText(const QString& text) override { texts << text; }
    void Show() override { shown = true; }
    void Hide() override { shown = false; }

    struct Range {
        int lower, upper, step;
    };
    std::vector<Range> ranges;
    int steps = 0;
    QStringList texts;
    bool shown = false;
};

inline void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// One description line of a block of the given type whose F2 is about its type, so that a tree learns to decide by F2; F1 is noise, the rest is the same
// for every line.
inline QByteArray DescriptionLine(int type, std::mt19937& random)
{
    std::uniform_int_distribution<int> jitter(0, 9);
    CFeatures f;
    const Rect rect(0, 0, 40, 10);
    f.SetHeight(rect);
    f.SetLength(rect);
    f.ComputeArea();
    f.ComputeEccen();
    f.SetBlackPix(120);
    f.SetWBTrans(29);
    f.ComputePBlack();
    f.ComputeMeanTr();
    f.SetF1(static_cast<float>(jitter(random)) / 10.0f);
    f.SetF2(static_cast<float>(type) + static_cast<float>(jitter(random)) / 100.0f);
    f.SetClass(type);
    return QByteArray::fromStdString(f.DescriptionLine());
}

// `count` lines cycling over types 1, 2 and 3.
inline QByteArray Description(int count, unsigned seed = 7)
{
    std::mt19937 random(seed);
    QByteArray text;
    for (int i = 0; i < count; ++i) text += DescriptionLine(1 + i % 3, random);
    return text;
}

// A layout whose basic blocks have the rectangles, counts and types given.
struct BlockSpec {
    Rect rect;
    int blackPix;
    int transitions;
    int type;
    float f2;  // the feature the test trees decide by
};
inline std::unique_ptr<CLayout> LayoutOf(const std::vector<BlockSpec>& blocks)
{
    auto layout = std::make_unique<CLayout>();
    for (size_t i = 0; i < blocks.size(); ++i) {
        const BlockSpec& s = blocks[i];
        auto block =
            std::make_unique<CBlock>(static_cast<int>(i), s.rect.left, s.rect.top, s.rect.right, s.rect.bottom, s.type);
        block->SetBlackPix(s.blackPix);
        block->SetWBTrans(s.transitions);
        block->SetF2(s.f2);
        layout->SetBlock(0, static_cast<int>(i), std::move(block));
    }
    layout->SetBlockCount(0, static_cast<int>(blocks.size()));
    return layout;
}

// A names file where the setup puts it and a tree learnt from a few descriptions (written
// in `workFolder`) where the analysis looks for the user's tree. Call it under
// ASSERT_NO_FATAL_FAILURE.
inline void InstallUserTree(const QString& login, const QString& workFolder)
{
    ASSERT_TRUE(QDir().mkpath(Paths::BlocksDir()));
    ASSERT_TRUE(QFile::copy(InstalledNamesFile(), Paths::NamesFile()));
    const QString train = workFolder + QStringLiteral("/train.dat");
    WriteFile(train, Description(90));
    ASSERT_EQ(CBlockClassifier(train, Paths::NamesFile()).LearnBatch({}), 1);
    ASSERT_TRUE(QDir().mkpath(Paths::UserRulesDir(login)));
    ASSERT_TRUE(QFile::copy(workFolder + QStringLiteral("/train.dtr"), Paths::UserTreeFile(login)));
}

}  // namespace blocktest

// Times each stage of the page pipeline on its own, page by page: every stage runs
// `--repeat` times on the results of the stages before it, and the median is printed, with
// the process's peak memory after each stage.
//
//   veltra_stage_bench [--repeat N] [page files or folders...]
//
// Without pages it runs on the repository's real pages (data/pages). To time a new stage, add it to Stages()
// after the stages whose results it needs, keeping its results in PageRun. The "chain"
// column times the whole Analyze Layout processing of a loaded page at once.
#include "classifier/BlockClassifier.h"
#include "classifier/Features.h"
#include "layout/Block.h"
#include "layout/Histogram.h"
#include "layout/Layout.h"
#include "layout/LevelLay.h"
#include "layout/PageImage.h"
#include "layout/ReducedBitmap.h"
#include "layout/TexturalFeatures.h"
#include "platform/PromptService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// What the stages of one page hand on to each other.
struct PageRun {
    QString path;
    std::unique_ptr<CPageImage> page;
    SkewRegion region;
    int shear = 0;
    std::unique_ptr<CReducedBitmap> reduced;
    double spreadFactor = 0.0;
    int bandHeight = 0;
    int ch = 0, cv = 0, ca = 0;
    std::unique_ptr<CLevelLay> basicBlocks;
    QString treeFile;
    std::unique_ptr<CLayout> classified;  // the basic blocks with their types
    std::unique_ptr<CLayout> layout;
    int chainBlocks = 0;
};

// Where the decision tree of each page is learnt, and the names file it is read with.
QTemporaryDir& WorkDir()
{
    static QTemporaryDir dir;
    return dir;
}
QString NamesFile()
{
    return QStringLiteral(VELTRA_NAMES_FILE);
}

// A copy of a basic block with everything classification reads.
std::unique_ptr<CBlock> CopyForClassification(const CBlock& block)
{
    auto copy = std::make_unique<CBlock>(block);
    copy->SetBlackPix(block.GetBlackPix());
    copy->SetWBTrans(block.GetWBTrans());
    copy->SetF1(block.GetF1());
    copy->SetF2(block.GetF2());
    copy->SetF3(block.GetF3());
    return copy;
}

std::unique_ptr<CLayout> LayoutOfCopies(const CLevelLay& blocks)
{
    auto layout = std::make_unique<CLayout>();
    auto level = std::make_unique<CLevelLay>();
    for (int i = 0; i < blocks.GetCount(); ++i)
        if (const CBlock* block = blocks.GetAt(i)) level->SetAtGrow(i, CopyForClassification(*block));
    level->SetCount(blocks.GetCount());
    layout->SetLevel(kLevelBasicBlocks, std::move(level));
    return layout;
}

// A rough type from the shape and texture, to give the tree something to learn.
int RoughType(const CBlock& block)
{
    const Rect r = block.GetRect();
    if (r.Height() <= 3 && r.Width() > 20) return 2;
    if (r.Width() <= 3 && r.Height() > 20) return 4;
    if (block.GetF3() > 0 || block.GetF2() > 40) return 3;
    return 1;
}

struct Stage {
    const char* name;
    std::function<void(PageRun&)> run;  // throws std::runtime_error when the page fails
};

void Require(bool ok, const char* what)
{
    if (!ok) throw std::runtime_error(what);
}

std::vector<Stage> Stages()
{
    return {
        {"load",
         [](PageRun& run) {
             run.page = std::make_unique<CPageImage>();
             Require(run.page->Load(run.path).ok(), "the page does not load");
         }},
        {"skew",
         [](PageRun& run) {
             const CPageImage& page = *run.page;
             const CHistogram histogram(page.GetBits(), page.GetHeight(), page.GetBytesPerRow());
             const float scale = static_cast<float>(page.GetResolutionRatio());
             run.shear = 0;
             if (histogram.FindSkewRegion(run.region, scale))
                 run.shear = histogram.EstimateSkew(page.GetBits(), run.region.firstRow, run.region.lastRow);
         }},
        {"reduce",
         [](PageRun& run) {
             const CPageImage& page = *run.page;
             run.reduced = std::make_unique<CReducedBitmap>(page.GetBits(), page.GetHeight(), page.GetWidth(),
                                                            page.GetBytesPerRow(), page.GetBytesPerRow(), 4);
         }},
        {"spread",
         [](PageRun& run) {
             const CPageImage& page = *run.page;
             const float scale = static_cast<float>(page.GetResolutionRatio());
             const CHistogram pageHistogram(page.GetBits(), page.GetHeight(), page.GetBytesPerRow());
             int pageBand = 0;
             run.spreadFactor = pageHistogram.GetSpreadFactor(pageBand, scale);
             const CReducedBitmap& reduced = *run.reduced;
             const CHistogram reducedHistogram(reduced.GetBits(), reduced.GetRows(), reduced.GetUsedBytesPerRow());
             reducedHistogram.GetSpreadFactor(run.bandHeight, scale);
             const SmoothingThresholds t =
                 EstimateSmoothingThresholds(reduced.GetCols(), run.spreadFactor, run.bandHeight);
             run.ch = t.ch;
             run.cv = t.cv;
             run.ca = t.ca;
         }},
        {"segment",
         [](PageRun& run) {
             run.basicBlocks = std::make_unique<CLevelLay>();
             Require(run.reduced->SegmentBlocks(*run.basicBlocks, run.ch, run.cv, run.ca).ok(), "no basic block");
         }},
        {"features",
         [](PageRun& run) {
             for (int i = 0; i < run.basicBlocks->GetCount(); ++i)
                 if (CBlock* block = run.basicBlocks->GetAt(i)) ComputeTexturalFeatures(*run.reduced, *block);
         }},
        // The page's own blocks, roughly typed, as the description a tree is learnt from.
        {"learn",
         [](PageRun& run) {
             const QString base = WorkDir().filePath(QFileInfo(run.path).completeBaseName());
             QFile description(base + ".dat");
             Require(description.open(QIODevice::WriteOnly), "cannot write the block description");
             for (int i = 0; i < run.basicBlocks->GetCount(); ++i) {
                 const CBlock* block = run.basicBlocks->GetAt(i);
                 if (!block) continue;
                 CFeatures f;
                 f.SetFromBlock(*block);
                 f.SetClass(RoughType(*block));
                 description.write(QByteArray::fromStdString(f.DescriptionLine()));
             }
             description.close();
             Require(CBlockClassifier(base + ".dat", NamesFile()).LearnBatch({}) == 1, "no tree learnt");
             run.treeFile = base + ".dtr";
         }},
        // Reads the tree and types a fresh copy of the basic blocks.
        {"classify",
         [](PageRun& run) {
             run.classified = LayoutOfCopies(*run.basicBlocks);
             CTrainingSetup settings;
             settings.treeFilePath = run.treeFile;
             settings.none = 1;
             Require(CBlockClassifier(WorkDir().filePath(QFileInfo(run.path).completeBaseName()), NamesFile())
                             .Classify(*run.classified, settings) == 1,
                     "the blocks are not classified");
         }},
        // A new layout over a copy of the classified basic blocks each time, cut into regions.
        {"global",
         [](PageRun& run) {
             run.layout = LayoutOfCopies(*run.classified->GetLevel(kLevelBasicBlocks));
             for (int i = 0; i < run.layout->GetBlockCount(kLevelBasicBlocks); ++i)
                 run.layout->GetBlock(kLevelBasicBlocks, i)
                     ->SetType(run.classified->GetBlock(kLevelBasicBlocks, i)->GetType());
             run.layout->GlobalAnalysis(run.reduced->GetRows() + 1, run.reduced->GetCols() + 1);
         }},
        // Rebuilds levels 1 to 4 from scratch each time, as a re-analysis does.
        {"local", [](PageRun& run) { run.layout->LocalAnalysis(); }},
        // What Analyze Layout does after the page is loaded and levelled, in one go: spread
        // factor, reduction, thresholds, segmentation, features, classification, global and
        // local analysis.
        {"chain",
         [](PageRun& run) {
             const CPageImage& page = *run.page;
             const float scale = static_cast<float>(page.GetResolutionRatio());
             int pageBand = 0;
             const double spread =
                 CHistogram(page.GetBits(), page.GetHeight(), page.GetBytesPerRow()).GetSpreadFactor(pageBand, scale);
             const CReducedBitmap reduced(page.GetBits(), page.GetHeight(), page.GetWidth(), page.GetBytesPerRow(),
                                          page.GetBytesPerRow(), 4);
             int band = 0;
             CHistogram(reduced.GetBits(), reduced.GetRows(), reduced.GetBytesPerRow()).GetSpreadFactor(band, scale);
             const SmoothingThresholds t = EstimateSmoothingThresholds(reduced.GetCols(), spread, band);
             auto blocks = std::make_unique<CLevelLay>();
             Require(reduced.SegmentBlocks(*blocks, t.ch, t.cv, t.ca).ok(), "no basic block");
             CLayout layout;
             layout.SetLevel(kLevelBasicBlocks, std::move(blocks));
             CLevelLay& level = *layout.GetLevel(kLevelBasicBlocks);
             for (int i = 0; i < level.GetCount(); ++i)
                 if (CBlock* block = level.GetAt(i)) ComputeTexturalFeatures(reduced, *block);
             CTrainingSetup settings;
             settings.treeFilePath = run.treeFile;
             settings.none = 1;
             Require(CBlockClassifier(WorkDir().filePath(QFileInfo(run.path).completeBaseName()), NamesFile())
                             .Classify(layout, settings) == 1,
                     "the blocks are not classified");
             layout.GlobalAnalysis(reduced.GetRows() + 1, reduced.GetCols() + 1);
             layout.LocalAnalysis();
             run.chainBlocks = layout.GetBlockCount(kLevelFrame2);
         }},
    };
}

double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;  // kilobytes on Linux
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

QStringList PagesOf(const QStringList& arguments)
{
    static const QStringList kImages{"*.tif", "*.tiff", "*.png", "*.bmp", "*.jpg", "*.gif", "*.pcx"};
    QStringList pages;
    for (const QString& argument : arguments) {
        const QFileInfo info(argument);
        if (!info.isDir()) {
            pages << info.absoluteFilePath();
            continue;
        }
        QDir dir(info.absoluteFilePath());
        for (const QString& name : dir.entryList(kImages, QDir::Files, QDir::Name)) pages << dir.filePath(name);
        for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            pages << PagesOf({dir.filePath(sub)});
    }
    return pages;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ScriptedPromptService prompts;
    SetPromptService(&prompts);

    int repeat = 7;
    QStringList arguments = app.arguments().mid(1);
    const int repeatAt = static_cast<int>(arguments.indexOf("--repeat"));
    if (repeatAt >= 0) {
        repeat = repeatAt + 1 < arguments.size() ? arguments[repeatAt + 1].toInt() : 0;
        arguments.remove(repeatAt, std::min<qsizetype>(2, arguments.size() - repeatAt));
        if (repeat < 1) {
            std::fprintf(stderr, "--repeat needs a count of at least 1\n");
            return 2;
        }
    }
    if (arguments.isEmpty()) arguments << QStringLiteral(VELTRA_DEFAULT_PAGES);
    const QStringList pages = PagesOf(arguments);
    if (pages.isEmpty()) {
        std::fprintf(stderr, "no page images found\n");
        return 2;
    }

    const std::vector<Stage> stages = Stages();
    std::printf("median ms of %d runs per stage; peak MB after the stage in brackets\n", repeat);
    std::printf("%-20s", "page");
    for (const Stage& stage : stages) std::printf(" %16s", stage.name);
    std::printf("\n");

    int failures = 0;
    for (const QString& path : pages) {
        PageRun run;
        run.path = path;
        std::printf("%-20s", qPrintable(QFileInfo(path).fileName()));
        std::fflush(stdout);
        try {
            for (const Stage& stage : stages) {
                std::vector<double> times;
                for (int i = 0; i < repeat; ++i) {
                    const auto start = std::chrono::steady_clock::now();
                    stage.run(run);
                    const auto end = std::chrono::steady_clock::now();
                    times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
                }
                std::printf(" %8.2f [%5.0f]", Median(times), PeakMegabytes());
                std::fflush(stdout);
            }
            const CPageImage& page = *run.page;
            std::printf("\n%20s %d x %d px, skew region %d..%d type %d, shear %d (%.3f deg), spread %.6f, band %d,"
                        " Ch %d Cv %d Ca %d, %d basic blocks\n",
                        "", page.GetWidth(), page.GetHeight(), run.region.firstRow, run.region.lastRow, run.region.type,
                        run.shear, ShearToDegrees(run.shear, page.GetWidth()), run.spreadFactor, run.bandHeight, run.ch,
                        run.cv, run.ca, run.basicBlocks->GetCount());
            const CLayout& layout = *run.layout;
            std::printf("%20s %zu columns, %zu sections; %d lines, %d sets of lines, %d frame1, %d frame2\n", "",
                        layout.GetColumns().size(), layout.GetSections().size(), layout.GetBlockCount(kLevelLines),
                        layout.GetBlockCount(kLevelSetsOfLines), layout.GetBlockCount(kLevelFrame1),
                        layout.GetBlockCount(kLevelFrame2));
        } catch (const std::exception& error) {
            ++failures;
            std::printf("\n%20s FAILED: %s\n", "", error.what());
        }
        for (const QString& text : prompts.texts()) std::printf("%20s message: %s\n", "", qPrintable(text));
        prompts.Clear();
    }
    std::printf("peak memory %.1f MB\n", PeakMegabytes());
    SetPromptService(nullptr);
    return failures ? 1 : 0;
}

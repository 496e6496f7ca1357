// Times each stage of the page pipeline on its own, page by page: every stage runs
// `--repeat` times on the results of the stages before it, and the median is printed, with
// the process's peak memory after each stage. Leptonica's region segmentation
// (pixGetRegionsBinary) and skew search (pixFindSkew) run in the same process on the same
// bits, and the ratios of ours to theirs close each page.
//
//   veltra_stage_bench [--repeat N] [--cpu] [--only STAGE,...] [--cuts N] [--tree TREE.dtr]
//                      [--rules RULES.rul] [--dump FILE] [page files or folders...]
//
// Stages are timed on the wall clock; with `--cpu`, on the CPU time of the thread that runs
// them, which on a busy machine varies less but leaves out waiting (the classification's
// writing of its description file to disk, for one). The repeats run in rounds, each stage
// once a round, so a change in the machine's load falls on ours and Leptonica's alike. With
// `--only`, the stages named are repeated and the others run once, for the results the named
// ones need. `--cuts N` analyses the pages in the chain and the dump as layouts stored with
// the region cuts mark N are analysed (the newest without it).
//
// `--dump FILE` writes every result of the chain on each page, and the skew found on the
// page turned by a few angles, exactly (floats as hex), so that two builds can be compared
// with diff: a change meant only to speed the stages up must leave the file as it was.
//
// Without pages it runs on the repository's real pages (data/pages). Blocks are typed with
// the default tree: the one given, else the tree the setup learns from data/blocks/Blocks.dat,
// learnt here the same way; like the program, the classification keeps the tree it read.
// "first chain" is the chain as the first analysis of a session runs it, the trees kept by
// the process forgotten before it (untimed), so that the tree is read again from its files.
// The sections and columns are corrected by rules as Analyze Layout corrects them, through
// the real recogniser (tools/recog, run from an installation made in a temporary folder):
// with `--rules`, by the correct-global-analysis rules of that file; without, as for a user
// who has learnt none, which applies nothing and says so once.
// Every stage is the page-analysis pipeline's own; to time a new one, add it to Stages()
// after the stages whose results it needs, keeping its results in PageRun. The "chain"
// column times the whole analysis of a loaded page at once (PageAnalysis::AnalyzePage).
#include "LeptonicaPage.h"
#include "PageFiles.h"
#include "classifier/BlockClassifier.h"
#include "classifier/TreeCache.h"
#include "layout/image/PageImage.h"
#include "layout/image/ReducedBitmap.h"
#include "layout/model/Block.h"
#include "layout/model/Layout.h"
#include "layout/model/LevelLay.h"
#include "layout/skew/Histogram.h"
#include "layout/stored/LayoutRules.h"
#include "pipeline/PageAnalysis.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "relational/CorrectionByRules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// What the stages of one page hand on to each other.
struct PageRun {
    QString path;
    std::unique_ptr<CPageImage> page;
    PageAnalysis::SkewEstimate skew;
    std::unique_ptr<CReducedBitmap> reduced;
    long long borderPixels = 0;
    double spreadFactor = 0.0;
    PageAnalysis::ThresholdProposal thresholds;
    std::unique_ptr<CLevelLay> basicBlocks;
    std::unique_ptr<CLayout> classified;  // the basic blocks with their types
    std::unique_ptr<CLayout> layout;
    int chainBlocks = 0;
    qsizetype chainCorrections = 0;  // operations the rules applied in the chain
    PixPtr pix;                      // the page for Leptonica, made outside the timed stages
    double leptonicaSkew = 0.0;
    int leptonicaTextRegions = 0;
    Problems messages;  // what the stages had to report, shown once per page
};

// Where the classification writes its block descriptions, the names file and the tree.
QTemporaryDir& WorkDir()
{
    static QTemporaryDir dir;
    return dir;
}
QString NamesFile()
{
    return QStringLiteral(VELTRA_BLOCKS_DIR "/Names");
}
QString& TreeFile()
{
    static QString tree;
    return tree;
}

// The region cuts mark the chain and the dump analyse by.
int& Cuts()
{
    static int cuts = StoredRules::NewestMark();
    return cuts;
}

// The correction by rules of every analysis of the run, one object as in the program, so a
// missing rule set is told once.
const QString kLogin = QStringLiteral("bench");
std::unique_ptr<CRecogniserCorrection>& Correction()
{
    static std::unique_ptr<CRecogniserCorrection> correction;
    return correction;
}

// An installation in the work folder, with the recogniser where the program starts it and
// the user's rule folder; `rules` are the user's rules ("" for none).
bool InstallCorrection(const QString& rules)
{
    const QString root = WorkDir().filePath(QStringLiteral("drive"));
    Settings::SetFile(WorkDir().filePath(QStringLiteral("settings.ini")));
    if (!Settings::SetValue(SettingsKey::DriveRoot, root)) return false;
    for (const QString& folder : {Paths::UserLayoutDir(kLogin), Paths::RecogDir()})
        if (!QDir().mkpath(folder)) return false;
    if (!QFile::copy(QStringLiteral(VELTRA_RECOG_EXECUTABLE), Paths::RecogExecutable())) return false;
    // A recogniser that has not answered within a wait is stopped, as Cancel stops it.
    Correction() = std::make_unique<CRecogniserCorrection>(
        kLogin, [] { return false; }, [rules](const QString&) { return rules; });
    return true;
}

// The default tree as the setup makes it: the batch run over the default block data.
bool LearnDefaultTree()
{
    const QString data = WorkDir().filePath("Blocks.dat");
    if (!QFile::copy(QStringLiteral(VELTRA_BLOCKS_DIR "/Blocks.dat"), data)) return false;
    CTrainingSetup settings;
    settings.none = 1;
    if (CBlockClassifier(data, NamesFile()).LearnBatch(settings) != 1) return false;
    TreeFile() = WorkDir().filePath("Blocks.dtr");
    return true;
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
    layout->SetRegionCuts(Cuts());
    auto level = std::make_unique<CLevelLay>();
    for (int i = 0; i < blocks.GetCount(); ++i)
        if (const CBlock* block = blocks.GetAt(i)) level->SetAtGrow(i, CopyForClassification(*block));
    level->SetCount(blocks.GetCount());
    layout->SetLevel(kLevelBasicBlocks, std::move(level));
    return layout;
}

// The typing of the blocks with the default tree.
PageAnalysis::CDecisionTreeTyper Typer(const PageRun& run)
{
    CTrainingSetup settings;
    settings.treeFilePath = TreeFile();
    settings.none = 1;
    return PageAnalysis::CDecisionTreeTyper(WorkDir().filePath(QFileInfo(run.path).completeBaseName()), NamesFile(),
                                            settings);
}

struct Stage {
    const char* name;
    std::function<void(PageRun&)> run;  // throws std::runtime_error when the page fails
    std::function<void()> prepare = {};  // untimed, before each run
};

void Require(bool ok, const char* what)
{
    if (!ok) throw std::runtime_error(what);
}

// The whole analysis of the loaded page in one go, as the pipeline runs it.
void Chain(PageRun& run)
{
    CLayout layout;
    layout.SetRegionCuts(Cuts());
    PageAnalysis::CDecisionTreeTyper typer = Typer(run);
    PageAnalysis::PageAnalysisResult result;
    Require(PageAnalysis::AnalyzePage(*run.page, layout, typer, *Correction(), result, run.messages).ok(),
            "the page does not analyse");
    run.chainBlocks = layout.GetBlockCount(kLevelFrame2);
    run.chainCorrections = layout.GetCorrections().size();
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
             if (Status found = PageAnalysis::EstimateSkew(*run.page, run.skew); !found)
                 run.messages.push_back(found.problem());
         }},
        {"reduce",
         [](PageRun& run) {
             Require(PageAnalysis::ReducePage(*run.page, run.reduced).ok(), "the page does not reduce");
         }},
        // Repeats find the borders again on the page they made paper.
        {"borders",
         [](PageRun& run) {
             Require(PageAnalysis::ClearPageBorders(*run.reduced, run.borderPixels).ok(), "the borders do not clear");
         }},
        {"spread",
         [](PageRun& run) {
             run.spreadFactor = PageAnalysis::MeasureSpread(*run.page);
             run.thresholds = PageAnalysis::ProposeThresholds(*run.page, *run.reduced, run.spreadFactor);
         }},
        {"segment",
         [](PageRun& run) {
             Require(PageAnalysis::SegmentBasicBlocks(*run.reduced, run.thresholds.proposed, run.basicBlocks).ok(),
                     "no basic block");
         }},
        {"features", [](PageRun& run) { PageAnalysis::ComputeFeatures(*run.reduced, *run.basicBlocks); }},
        // Types a fresh copy of the basic blocks with the default tree.
        {"classify",
         [](PageRun& run) {
             run.classified = LayoutOfCopies(*run.basicBlocks);
             Require(Typer(run).TypeBlocks(*run.classified, nullptr, run.messages), "the blocks are not classified");
         }},
        // A new layout over a copy of the classified basic blocks each time, cut into regions.
        {"global",
         [](PageRun& run) {
             run.layout = LayoutOfCopies(*run.classified->GetLevel(kLevelBasicBlocks));
             for (int i = 0; i < run.layout->GetBlockCount(kLevelBasicBlocks); ++i)
                 run.layout->GetBlock(kLevelBasicBlocks, i)
                     ->SetType(run.classified->GetBlock(kLevelBasicBlocks, i)->GetType());
             Require(
                 PageAnalysis::RunGlobalAnalysis(*run.layout, run.reduced->GetRows() + 1, run.reduced->GetCols() + 1)
                     .ok(),
                 "no regions");
         }},
        // Rebuilds levels 1 to 4 from scratch each time, as a re-analysis does.
        {"local",
         [](PageRun& run) {
             Require(PageAnalysis::RunLocalAnalysis(*run.layout, run.messages).ok(), "no local analysis");
         }},
        {"chain", Chain},
        {"first chain", Chain, [] { ForgetCachedTrees(); }},
        // Leptonica on the same bits: its halftone, text-line and text-block masks.
        {"lept regions",
         [](PageRun& run) {
             PIX *halftone = nullptr, *lines = nullptr, *blocks = nullptr;
             Require(pixGetRegionsBinary(run.pix.get(), &halftone, &lines, &blocks, nullptr) == 0,
                     "pixGetRegionsBinary failed");
             BOXA* boxes = blocks ? pixConnComp(blocks, nullptr, 8) : nullptr;
             run.leptonicaTextRegions = boxes ? boxaGetCount(boxes) : 0;
             boxaDestroy(&boxes);
             pixDestroy(&halftone);
             pixDestroy(&lines);
             pixDestroy(&blocks);
         }},
        {"lept skew",
         [](PageRun& run) {
             l_float32 angle = 0, confidence = 0;
             Require(pixFindSkew(run.pix.get(), &angle, &confidence) == 0, "pixFindSkew failed");
             run.leptonicaSkew = -angle;  // it turns the other way
         }},
    };
}

double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;  // kilobytes on Linux
}

// Milliseconds of the calling thread's CPU time.
double ThreadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double WallMilliseconds()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Exact, as hexadecimal floating point.
QString Hex(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%a", value);
    return QString::fromLatin1(text);
}

QString RectText(const Rect& r)
{
    return QString::asprintf("%d,%d,%d,%d", r.left, r.top, r.right, r.bottom);
}

// Everything the chain gives for the page, and the skew of the page turned.
void DumpPage(QTextStream& out, const PageRun& run)
{
    out << "page " << QFileInfo(run.path).fileName() << "\n";
    CLayout layout;
    layout.SetRegionCuts(Cuts());
    PageAnalysis::CDecisionTreeTyper typer = Typer(run);
    PageAnalysis::PageAnalysisResult result;
    Problems problems;
    const Status analysed = PageAnalysis::AnalyzePage(*run.page, layout, typer, *Correction(), result, problems);
    out << "status " << analysed.ok() << "\n";
    const SkewRegion& region = result.skew.region;
    out << "skew " << region.firstRow << " " << region.lastRow << " " << region.mean << " " << region.type << " "
        << result.skew.shear << "\n";
    out << "spread " << Hex(result.spreadFactor) << "\n";
    const PageAnalysis::ThresholdProposal& t = result.thresholds;
    out << "thresholds " << t.bandHeight << " " << Hex(t.maxSpreadFactor) << " " << t.proposed.ch << " "
        << t.proposed.cv << " " << t.proposed.ca << "\n";
    for (const Problem& problem : problems) out << "problem " << problem.text << "\n";
    for (int level = 0; level < kLevelCount; ++level) {
        out << "level " << level << " " << layout.GetBlockCount(level) << "\n";
        for (int i = 0; i < layout.GetBlockCount(level); ++i) {
            const CBlock* b = layout.GetBlock(level, i);
            if (!b) {
                out << " none\n";
                continue;
            }
            out << " " << b->GetNumber() << " " << RectText(b->GetRect()) << " t" << b->GetType();
            if (level == kLevelBasicBlocks)
                out << " " << b->GetBlackPix() << " " << b->GetWBTrans() << " " << Hex(b->GetF1()) << " "
                    << Hex(b->GetF2()) << " " << Hex(b->GetF3());
            out << " [";
            for (int m : b->GetSubBlocks()) out << m << " ";
            out << "] " << b->GetLabelList().join('|') << "\n";
        }
    }
    for (const QString& operation : layout.GetCorrections()) out << "correction " << operation << "\n";
    for (const auto& column : layout.GetColumns())
        out << "column " << column->GetName() << " " << column->GetParentName() << " " << RectText(column->GetRect())
            << " " << column->GetBlocks().size() << "\n";
    for (const auto& section : layout.GetSections())
        out << "section " << section->GetName() << " " << section->GetParentName() << " "
            << RectText(section->GetRect()) << " " << section->GetBlocks().size() << "\n";
    for (const double degrees : {-3.0, -1.2, 0.7, 2.5}) {
        CPageImage turned;
        if (!turned.Load(run.path).ok() || turned.Rotate(DegreesToRadians(degrees)) != 1) {
            out << "turned " << degrees << " failed\n";
            continue;
        }
        PageAnalysis::SkewEstimate skew;
        const Status found = PageAnalysis::EstimateSkew(turned, skew);
        out << "turned " << degrees << " " << found.ok() << " " << skew.region.firstRow << " " << skew.region.lastRow
            << " " << skew.region.mean << " " << skew.region.type << " " << skew.shear << "\n";
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);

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
    const bool cpuTime = arguments.removeAll(QStringLiteral("--cpu")) > 0;
    QStringList only;
    const int onlyAt = static_cast<int>(arguments.indexOf("--only"));
    if (onlyAt >= 0) {
        only = onlyAt + 1 < arguments.size() ? arguments[onlyAt + 1].split(',', Qt::SkipEmptyParts) : QStringList();
        arguments.remove(onlyAt, std::min<qsizetype>(2, arguments.size() - onlyAt));
        if (only.isEmpty()) {
            std::fprintf(stderr, "--only needs the names of stages\n");
            return 2;
        }
    }
    const int cutsAt = static_cast<int>(arguments.indexOf("--cuts"));
    if (cutsAt >= 0) {
        Cuts() = cutsAt + 1 < arguments.size() ? arguments[cutsAt + 1].toInt() : 0;
        arguments.remove(cutsAt, std::min<qsizetype>(2, arguments.size() - cutsAt));
        if (!StoredRules::IsKnownMark(Cuts())) {
            std::fprintf(stderr, "--cuts takes %d to %d\n", StoredRules::Versions().front().mark,
                         StoredRules::NewestMark());
            return 2;
        }
    }
    double (*const now)() = cpuTime ? ThreadMilliseconds : WallMilliseconds;
    const int treeAt = static_cast<int>(arguments.indexOf("--tree"));
    if (treeAt >= 0) {
        TreeFile() = treeAt + 1 < arguments.size() ? QFileInfo(arguments[treeAt + 1]).absoluteFilePath() : QString();
        arguments.remove(treeAt, std::min<qsizetype>(2, arguments.size() - treeAt));
        if (TreeFile().isEmpty()) {
            std::fprintf(stderr, "--tree needs a tree file\n");
            return 2;
        }
    } else if (!LearnDefaultTree()) {
        std::fprintf(stderr, "the default tree could not be learnt from the default block data\n");
        return 1;
    }
    QString rules;
    const int rulesAt = static_cast<int>(arguments.indexOf("--rules"));
    if (rulesAt >= 0) {
        QFile rulesFile(rulesAt + 1 < arguments.size() ? arguments[rulesAt + 1] : QString());
        arguments.remove(rulesAt, std::min<qsizetype>(2, arguments.size() - rulesAt));
        if (rulesFile.fileName().isEmpty() || !rulesFile.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "--rules needs a rule file it can read\n");
            return 2;
        }
        rules = QString::fromUtf8(rulesFile.readAll());
        if (rules.trimmed().isEmpty()) {
            std::fprintf(stderr, "the rule file holds no rules\n");
            return 2;
        }
    }
    if (!InstallCorrection(rules)) {
        std::fprintf(stderr, "the recogniser could not be installed in a temporary folder\n");
        return 1;
    }
    const int dumpAt = static_cast<int>(arguments.indexOf("--dump"));
    QFile dumpFile;
    if (dumpAt >= 0) {
        dumpFile.setFileName(dumpAt + 1 < arguments.size() ? arguments[dumpAt + 1] : QString());
        arguments.remove(dumpAt, std::min<qsizetype>(2, arguments.size() - dumpAt));
        if (dumpFile.fileName().isEmpty() || !dumpFile.open(QIODevice::WriteOnly | QIODevice::Text)) {
            std::fprintf(stderr, "--dump needs a file it can write\n");
            return 2;
        }
    }
    QTextStream dump(&dumpFile);
    setMsgSeverity(L_SEVERITY_NONE);
    if (arguments.isEmpty()) arguments << QStringLiteral(VELTRA_DEFAULT_PAGES);
    const QStringList pages = PagesOf(arguments, {"*.tif", "*.tiff", "*.png", "*.bmp", "*.jpg", "*.gif", "*.pcx"});
    if (pages.isEmpty()) {
        std::fprintf(stderr, "no page images found\n");
        return 2;
    }

    const std::vector<Stage> stages = Stages();
    for (const QString& name : only)
        if (std::none_of(stages.begin(), stages.end(), [&](const Stage& s) { return name == QLatin1String(s.name); })) {
            std::fprintf(stderr, "--only: there is no stage %s\n", qPrintable(name));
            return 2;
        }
    std::printf("median ms (%s) of %d runs per stage; peak MB after its first run in brackets\n",
                cpuTime ? "thread CPU time" : "wall clock", repeat);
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
            std::map<std::string, std::vector<double>> times;
            const auto runStage = [&](const Stage& stage) {
                if (std::string(stage.name) == "lept regions" && !run.pix) {
                    run.pix = PixOfPage(*run.page);
                    Require(run.pix != nullptr, "no Leptonica image of the page");
                }
                if (stage.prepare) stage.prepare();
                const double start = now();
                stage.run(run);
                times[stage.name].push_back(now() - start);
            };
            std::map<std::string, double> peaks;
            for (const Stage& stage : stages) {
                runStage(stage);
                peaks[stage.name] = PeakMegabytes();
            }
            for (int round = 1; round < repeat; ++round)
                for (const Stage& stage : stages)
                    if (only.isEmpty() || only.contains(QString::fromLatin1(stage.name))) runStage(stage);
            std::map<std::string, double> medians;
            for (const Stage& stage : stages) {
                medians[stage.name] = Median(times[stage.name]);
                std::printf(" %8.2f [%5.0f]", medians[stage.name], peaks[stage.name]);
            }
            const CPageImage& page = *run.page;
            std::printf("\n%20s %d x %d px, skew region %d..%d type %d, shear %d (%.3f deg), spread %.6f, band %d,"
                        " Ch %d Cv %d Ca %d, %d basic blocks\n",
                        "", page.GetWidth(), page.GetHeight(), run.skew.region.firstRow, run.skew.region.lastRow,
                        run.skew.region.type, run.skew.shear, ShearToDegrees(run.skew.shear, page.GetWidth()),
                        run.spreadFactor, run.thresholds.bandHeight, run.thresholds.proposed.ch,
                        run.thresholds.proposed.cv, run.thresholds.proposed.ca, run.basicBlocks->GetCount());
            const CLayout& layout = *run.layout;
            std::printf("%20s %zu columns, %zu sections; %d lines, %d sets of lines, %d frame1, %d frame2\n", "",
                        layout.GetColumns().size(), layout.GetSections().size(), layout.GetBlockCount(kLevelLines),
                        layout.GetBlockCount(kLevelSetsOfLines), layout.GetBlockCount(kLevelFrame1),
                        layout.GetBlockCount(kLevelFrame2));
            std::printf("%20s chain: %lld corrections by rules, %d frame2\n", "",
                        static_cast<long long>(run.chainCorrections), run.chainBlocks);
            std::printf("%20s Leptonica: %d text regions, skew %.3f deg; chain / pixGetRegionsBinary %.2f,"
                        " first chain / pixGetRegionsBinary %.2f, first chain / chain %.2f,"
                        " skew / pixFindSkew %.2f\n",
                        "", run.leptonicaTextRegions, run.leptonicaSkew,
                        medians["chain"] / std::max(medians["lept regions"], 1e-9),
                        medians["first chain"] / std::max(medians["lept regions"], 1e-9),
                        medians["first chain"] / std::max(medians["chain"], 1e-9),
                        medians["skew"] / std::max(medians["lept skew"], 1e-9));
        } catch (const std::exception& error) {
            ++failures;
            std::printf("\n%20s FAILED: %s\n", "", error.what());
        }
        for (const Problem& message : run.messages) std::printf("%20s message: %s\n", "", qPrintable(message.text));
        if (dumpFile.isOpen() && run.page) DumpPage(dump, run);
    }
    std::printf("peak memory %.1f MB\n", PeakMegabytes());
    return failures ? 1 : 0;
}

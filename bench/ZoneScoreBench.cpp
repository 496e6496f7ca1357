// Scores a layout level of our analysis against the UNLV pages' text zones (.uzn), next to
// the Tesseract and Leptonica reference outputs kept in data/pages/peers.
//
//   veltra_zone_score [--tree TREE.dtr] [--level N] [--all-types] [pages...]
//
// Without --tree the default tree is learnt from data/blocks/Blocks.dat exactly as the
// setup learns the installation's; without pages, the UNLV pages of data/pages/unlv. The
// level defaults to 4 (frame2) and its text areas; --all-types scores every area.
#include "ZoneScore.h"
#include "classifier/BlockClassifier.h"
#include "layout/Layout.h"
#include "layout/PageImage.h"
#include "pipeline/PageAnalysis.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <map>
#include <stdexcept>

namespace {

// The blocks of a level of the given type (all types for 0) in image pixels.
std::vector<Rect> LevelRects(const CLayout& layout, int level, int type)
{
    std::vector<Rect> rects;
    for (int i = 0; i < layout.GetBlockCount(level); ++i) {
        const CBlock* block = layout.GetBlock(level, i);
        if (!block || (type != 0 && block->GetType() != type)) continue;
        const Rect r = block->GetRect();
        rects.emplace_back(4 * r.left, 4 * r.top, 4 * r.right, 4 * r.bottom);
    }
    return rects;
}

void Print(const char* who, const char* page, const ZoneScore& s)
{
    std::printf("%-16s %-14s %6d %6d %9.2f %9.2f %6.2f %6.2f %6d %6d\n", page, who, s.found, s.zones, s.coverage,
                s.precision, s.recall, s.f1, s.splits, s.merges);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    QString tree;
    int level = kLevelFrame2;
    int type = kBlockText;
    for (int i = 0; i < arguments.size();) {
        if (arguments[i] == "--tree" && i + 1 < arguments.size()) {
            tree = arguments[i + 1];
            arguments.remove(i, 2);
        } else if (arguments[i] == "--level" && i + 1 < arguments.size()) {
            level = arguments[i + 1].toInt();
            arguments.remove(i, 2);
        } else if (arguments[i] == "--all-types") {
            type = 0;
            arguments.remove(i);
        } else {
            ++i;
        }
    }
    if (level < kLevelBasicBlocks || level > kLevelFrame2) {
        std::fprintf(stderr, "--level takes 0 to 4\n");
        return 2;
    }
    const QString names = QStringLiteral(VELTRA_BLOCKS_DIR "/Names");
    QTemporaryDir work;
    if (tree.isEmpty()) {
        const QString data = work.filePath("Blocks.dat");
        if (!QFile::copy(QStringLiteral(VELTRA_BLOCKS_DIR "/Blocks.dat"), data)) {
            std::fprintf(stderr, "cannot copy the default block data\n");
            return 1;
        }
        CTrainingSetup settings;
        settings.none = 1;
        if (CBlockClassifier(data, names).LearnBatch(settings) != 1) {
            std::fprintf(stderr, "the default tree is not learnt\n");
            return 1;
        }
        tree = work.filePath("Blocks.dtr");
    }
    QStringList pages;
    for (const QString& a : arguments) pages << QFileInfo(a).absoluteFilePath();
    if (pages.isEmpty()) {
        const QDir unlv(QStringLiteral(VELTRA_DEFAULT_PAGES "/unlv"));
        for (const QString& name : unlv.entryList({"*.tif"}, QDir::Files, QDir::Name)) pages << unlv.filePath(name);
    }

    std::printf("level %d, %s; text zones of the .uzn files; F1 at IoU >= 0.5\n", level,
                type ? "text areas" : "all areas");
    std::printf("%-16s %-14s %6s %6s %9s %9s %6s %6s %6s %6s\n", "page", "by", "found", "zones", "coverage",
                "precision", "recall", "F1", "splits", "merges");
    std::map<QString, std::vector<ZoneScore>> all;
    int failures = 0;
    for (const QString& path : pages) {
        const QString base = path.left(path.lastIndexOf('.'));
        const QString stem = QFileInfo(path).completeBaseName();
        const std::vector<Rect> zones = ReadUznZones(base + ".uzn");
        if (zones.empty()) {
            std::printf("%-16s no zones in %s.uzn\n", qPrintable(stem), qPrintable(stem));
            ++failures;
            continue;
        }
        CPageImage page;
        if (!page.Load(path).ok()) {
            std::printf("%-16s does not load\n", qPrintable(stem));
            ++failures;
            continue;
        }
        try {
            CTrainingSetup settings;
            settings.treeFilePath = tree;
            settings.none = 1;
            PageAnalysis::CDecisionTreeTyper typer(work.filePath(stem), names, settings);
            PageAnalysis::CNoCorrection rules;
            PageAnalysis::PageAnalysisResult result;
            Problems problems;
            CLayout layout;
            const auto start = std::chrono::steady_clock::now();
            const Status analysed = PageAnalysis::AnalyzePage(page, layout, typer, rules, result, problems);
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            if (!analysed) throw std::runtime_error(analysed.problem().text.toStdString());
            const ZoneScore ours = ScoreAgainstZones(LevelRects(layout, level, type), zones);
            Print("ours", qPrintable(stem), ours);
            all["ours"].push_back(ours);
            const SmoothingThresholds& t = result.thresholds.proposed;
            std::printf("%-16s %-14s Ch %d Cv %d Ca %d (band %d, spread %.3f), %d basic blocks, %.0f ms\n", "", "",
                        t.ch, t.cv, t.ca, result.thresholds.bandHeight, result.spreadFactor,
                        layout.GetBlockCount(kLevelBasicBlocks), ms);
        } catch (const std::exception& e) {
            std::printf("%-16s ours FAILED: %s\n", qPrintable(stem), e.what());
            ++failures;
        }
        const QString peers = QStringLiteral(VELTRA_DEFAULT_PAGES "/peers/") + stem;
        for (const auto& [who, suffix] :
             {std::pair{"tesseract", ".tesseract-blocks.txt"}, std::pair{"leptonica", ".leptonica-regions.txt"}}) {
            const std::vector<Rect> blocks = ReadPeerTextBlocks(peers + suffix);
            if (blocks.empty()) continue;
            const ZoneScore s = ScoreAgainstZones(blocks, zones);
            Print(who, qPrintable(stem), s);
            all[who].push_back(s);
        }
    }
    for (const auto& [who, scores] : all) {
        ZoneScore mean;
        for (const ZoneScore& s : scores) {
            mean.coverage += s.coverage / scores.size();
            mean.precision += s.precision / scores.size();
            mean.recall += s.recall / scores.size();
            mean.f1 += s.f1 / scores.size();
            mean.splits += s.splits;
            mean.merges += s.merges;
            mean.found += s.found;
            mean.zones += s.zones;
        }
        Print(qPrintable(who), "mean", mean);
    }
    return failures ? 1 : 0;
}

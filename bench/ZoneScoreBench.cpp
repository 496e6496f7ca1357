// Scores a layout level of our analysis against the UNLV pages' text zones (.uzn), next to
// the Tesseract and Leptonica reference outputs kept in data/pages/peers.
//
//   veltra_zone_score [--tree TREE.dtr] [--level N] [--all-types] [--stages] [--png DIR]
//                     [pages...]
//
// Without --tree the default tree is learnt from data/blocks/Blocks.dat exactly as the
// setup learns the installation's; without pages, the UNLV pages of data/pages/unlv. The
// level defaults to 4 (frame2) and its text areas; --all-types scores every area.
// --stages prints what each stage made of the page (blocks of each level by type, columns,
// sections); --png writes a picture of each level of each page with its blocks coloured by
// type and the text zones outlined in red, to look at where a page goes wrong. A page
// without a .uzn file is analysed and drawn but not scored.
#include "BlockPicture.h"
#include "ZoneScore.h"
#include "classifier/BlockClassifier.h"
#include "layout/Layout.h"
#include "layout/PageImage.h"
#include "pipeline/PageAnalysis.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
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

// The reduced page with the blocks of `level` filled by type, the zones (image pixels)
// outlined in red and, on the basic-block picture, the columns in orange.
void WriteLevelPicture(const QString& path, const CReducedBitmap& reduced, const CLayout& layout, int level,
                       const std::vector<Rect>& zones)
{
    QImage image = BlockPicture::ReducedPage(reduced);
    QPainter p(&image);
    for (int i = 0; i < layout.GetBlockCount(level); ++i) {
        const CBlock* b = layout.GetBlock(level, i);
        if (!b) continue;
        BlockPicture::PaintBlock(p, *b, b->GetType());
    }
    p.setBrush(Qt::NoBrush);
    if (level == kLevelBasicBlocks) {
        p.setPen(QPen(QColor(255, 140, 0), 1, Qt::DashLine));
        for (const auto& column : layout.GetColumns()) {
            const Rect r = column->GetRect();
            p.drawRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
        }
    }
    p.setPen(QPen(QColor(220, 0, 0), 1));
    for (const Rect& z : zones) p.drawRect(z.left / 4, z.top / 4, (z.right - z.left) / 4, (z.bottom - z.top) / 4);
    p.end();
    image.save(path);
}

// Blocks of a level counted by type, "total (t1 text, ...)".
QString TypeCounts(const CLayout& layout, int level)
{
    std::map<int, int> counts;
    for (int i = 0; i < layout.GetBlockCount(level); ++i)
        if (const CBlock* b = layout.GetBlock(level, i)) ++counts[b->GetType()];
    QStringList parts;
    for (const auto& [type, n] : counts) parts << QStringLiteral("%1:%2").arg(type).arg(n);
    return QStringLiteral("%1 [%2]").arg(layout.GetBlockCount(level)).arg(parts.join(' '));
}

void Print(const char* who, const char* page, const ZoneScore& s)
{
    std::printf("%-16s %-14s %6d %6d %9.2f %9.2f %6.2f %6.2f %6d %6d\n", page, who, s.found, s.zones, s.coverage,
                s.precision, s.recall, s.f1, s.splits, s.merges);
}

}  // namespace

int main(int argc, char** argv)
{
    // Pictures need a GUI application; it never opens a window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    QString tree;
    int level = kLevelFrame2;
    int type = kBlockText;
    bool stages = false;
    QString png;
    for (int i = 0; i < arguments.size();) {
        if (arguments[i] == "--tree" && i + 1 < arguments.size()) {
            tree = arguments[i + 1];
            arguments.remove(i, 2);
        } else if (arguments[i] == "--level" && i + 1 < arguments.size()) {
            level = arguments[i + 1].toInt();
            arguments.remove(i, 2);
        } else if (arguments[i] == "--png" && i + 1 < arguments.size()) {
            png = arguments[i + 1];
            arguments.remove(i, 2);
        } else if (arguments[i] == "--stages") {
            stages = true;
            arguments.remove(i);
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
    if (!png.isEmpty()) QDir().mkpath(png);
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
        const bool scored = !zones.empty();
        if (!scored && !stages && png.isEmpty()) {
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
            if (scored) {
                const ZoneScore ours = ScoreAgainstZones(LevelRects(layout, level, type), zones);
                Print("ours", qPrintable(stem), ours);
                all["ours"].push_back(ours);
            }
            const SmoothingThresholds& t = result.thresholds.proposed;
            std::printf("%-16s %-14s Ch %d Cv %d Ca %d (band %d, spread %.3f), %d basic blocks, %.0f ms\n", "", "",
                        t.ch, t.cv, t.ca, result.thresholds.bandHeight, result.spreadFactor,
                        layout.GetBlockCount(kLevelBasicBlocks), ms);
            if (stages) {
                std::printf("%-16s %-14s skew shear %d; levels 0-4 by type: %s | %s | %s | %s | %s\n", "", "",
                            result.skew.shear, qPrintable(TypeCounts(layout, 0)), qPrintable(TypeCounts(layout, 1)),
                            qPrintable(TypeCounts(layout, 2)), qPrintable(TypeCounts(layout, 3)),
                            qPrintable(TypeCounts(layout, 4)));
                QStringList columns;
                for (const auto& column : layout.GetColumns()) {
                    const Rect r = column->GetRect();
                    columns << QStringLiteral("%1-%2").arg(r.left).arg(r.right);
                }
                QStringList sections;
                for (const auto& section : layout.GetSections()) {
                    const Rect r = section->GetRect();
                    sections << QStringLiteral("%1,%2-%3,%4").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom);
                }
                std::printf("%-16s %-14s %zu columns (x: %s), %zu sections (%s)\n", "", "", layout.GetColumns().size(),
                            qPrintable(columns.join(' ')), layout.GetSections().size(), qPrintable(sections.join(' ')));
            }
            if (!png.isEmpty())
                for (int l = kLevelBasicBlocks; l <= kLevelFrame2; ++l)
                    WriteLevelPicture(QStringLiteral("%1/%2-level%3.png").arg(png, stem).arg(l), *result.reduced,
                                      layout, l, zones);
        } catch (const std::exception& e) {
            std::printf("%-16s ours FAILED: %s\n", qPrintable(stem), e.what());
            ++failures;
        }
        if (!scored) continue;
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

// veltra-blockdata: makes the block description file the installation's default decision
// tree is learnt from. Each page is segmented as the workbench segments it, and each basic
// block is labelled with its physical type: on synthetic pages from what was drawn, on real
// pages from the typed boxes of reference layouts. Blocks that cover nothing typed are left
// out. Optionally writes a held-out split (every fourth page) and a picture of each page
// with its blocks coloured by type, to check the labels by eye.
//
//   veltra-blockdata [--pages N] [--seed S] [--real PAGES --peers REFERENCES]
//                    [--zones PAGES] [--split FOLDER] [--png FOLDER] OUT.dat
//
// --zones names a folder of pages with their .uzn text zones (image pixels, "left top width
// height type"): a block is text where those zones hold most of it, and an image where
// the peers' halftone regions do.
#include "BlockPicture.h"
#include "SyntheticPage.h"

#include "classifier/Features.h"
#include "layout/image/PageImage.h"
#include "layout/image/ReducedBitmap.h"
#include "layout/model/Block.h"
#include "layout/model/LevelLay.h"
#include "platform/PromptService.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QTextStream>
#include <cstdio>
#include <map>

namespace {

constexpr int kFewestBlocks = 10;

struct Options {
    int pages = 40;
    unsigned seed = 1;
    QString real, peers, zones, split, png, out;
};

// Reference boxes of a real page: the block boxes of one peer and the halftone regions of
// the other, halftones first so they win over text boxes drawn around pictures.
std::vector<TypedBox> ReferenceBoxes(const QString& peers, const QString& stem)
{
    std::vector<TypedBox> boxes;
    QFile regions(peers + "/" + stem + ".leptonica-regions.txt");
    if (regions.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&regions);
        while (!in.atEnd()) {
            const QStringList f = in.readLine().split(' ', Qt::SkipEmptyParts);
            if (f.size() != 5 || f[0] != "halftone") continue;
            const int x = f[1].toInt(), y = f[2].toInt();
            boxes.push_back({Rect(x, y, x + f[3].toInt(), y + f[4].toInt()), kBlockImage});
        }
    }
    std::vector<TypedBox> halftones = boxes;
    QFile blocks(peers + "/" + stem + ".tesseract-blocks.txt");
    if (blocks.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&blocks);
        while (!in.atEnd()) {
            const QStringList f = in.readLine().split(' ', Qt::SkipEmptyParts);
            if (f.size() != 5) continue;
            const Rect r(f[1].toInt(), f[2].toInt(), f[3].toInt(), f[4].toInt());
            const QString& t = f[0];
            int type = 0;
            if (t.endsWith("_TEXT"))
                type = kBlockText;
            else if (t == "HORZ_LINE")
                type = kBlockHorizontalLine;
            else if (t == "VERT_LINE")
                type = kBlockVerticalLine;
            else if (t.endsWith("_IMAGE"))
                type = kBlockImage;
            bool insidePicture = false;
            for (const TypedBox& h : halftones)
                insidePicture |= type == kBlockText && r.left >= h.rect.left - 20 && r.right <= h.rect.right + 20 &&
                                 r.top >= h.rect.top - 20 && r.bottom <= h.rect.bottom + 20;
            if (type && !insidePicture) boxes.push_back({r, type});
        }
    }
    return boxes;
}

// The halftone regions of the peers and the text zones of the page's .uzn file. A halftone
// region over half the page or more marks no picture (the peer took the scan's dark
// surround for one) and would type the page's text as image.
std::vector<TypedBox> ZoneBoxes(const QString& peers, const QString& uzn, const QString& stem, const PageBits& page)
{
    std::vector<TypedBox> boxes;
    const long long pageArea = static_cast<long long>(page.width) * page.height;
    for (const TypedBox& box : ReferenceBoxes(peers, stem)) {
        const long long area = static_cast<long long>(box.rect.Width()) * box.rect.Height();
        if (box.type == kBlockImage && 2 * area < pageArea) boxes.push_back(box);
    }
    QFile zones(uzn);
    if (zones.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&zones);
        while (!in.atEnd()) {
            const QStringList f = in.readLine().split(' ', Qt::SkipEmptyParts);
            if (f.size() < 5) continue;
            const int x = f[0].toInt(), y = f[1].toInt();
            boxes.push_back({Rect(x, y, x + f[2].toInt(), y + f[3].toInt()), kBlockText});
        }
    }
    return boxes;
}

bool LoadPage(const QString& path, PageBits& page)
{
    CPageImage image;
    if (!image.Load(path).ok()) return false;
    page.width = image.GetWidth();
    page.height = image.GetHeight();
    page.bytesPerRow = image.GetBytesPerRow();
    page.bits.assign(image.GetBits(), image.GetBits() + static_cast<size_t>(page.bytesPerRow) * page.height);
    return true;
}

void WritePicture(const QString& path, const CReducedBitmap& reduced, const CLevelLay& blocks,
                  const std::vector<int>& types)
{
    QImage image = BlockPicture::ReducedPage(reduced);
    QPainter p(&image);
    for (int i = 0; i < blocks.GetCount(); ++i) {
        const CBlock* b = blocks.GetAt(i);
        if (!b) continue;
        BlockPicture::PaintBlock(p, *b, types[static_cast<size_t>(i)]);
    }
    p.end();
    image.save(path);
}

struct Output {
    QByteArray all, train, test;
    std::map<int, int> counts;
};

void AddPage(const QString& name, const PageBits& page, bool heldOut, const Options& options, Output& out,
             const std::function<int(const Rect&)>& typeOf)
{
    const SegmentedPage segmented = BlocksWithFeatures(page);
    const CLevelLay& blocks = *segmented.blocks;
    // A page the proposed thresholds leave in a handful of blocks teaches nothing true.
    if (blocks.GetCount() < kFewestBlocks) {
        std::printf("%-22s %4d blocks, left out\n", qPrintable(name), blocks.GetCount());
        return;
    }
    std::vector<int> types(static_cast<size_t>(blocks.GetCount()), 0);
    int kept = 0;
    for (int i = 0; i < blocks.GetCount(); ++i) {
        const CBlock* block = blocks.GetAt(i);
        const int type = block ? typeOf(block->GetRect()) : 0;
        types[static_cast<size_t>(i)] = type;
        if (!type) continue;
        CBlock typed(*block);
        typed.SetBlackPix(block->GetBlackPix());
        typed.SetWBTrans(block->GetWBTrans());
        typed.SetF1(block->GetF1());
        typed.SetF2(block->GetF2());
        typed.SetF3(block->GetF3());
        typed.SetType(type);
        CFeatures features;
        features.SetFromBlock(typed);
        const QByteArray line = QByteArray::fromStdString(features.DescriptionLine());
        out.all += line;
        (heldOut ? out.test : out.train) += line;
        ++out.counts[type];
        ++kept;
    }
    std::printf("%-22s %4d blocks, %4d labelled%s\n", qPrintable(name), blocks.GetCount(), kept,
                heldOut ? " (held out)" : "");
    if (!options.png.isEmpty()) WritePicture(options.png + "/" + name + ".png", *segmented.reduced, blocks, types);
}

bool Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()) return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    // Fonts need a GUI application; it never opens a window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ScriptedPromptService prompts;
    SetPromptService(&prompts);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Makes the block description file the default decision tree is learnt from."));
    parser.addHelpOption();
    const QCommandLineOption pagesOption(QStringLiteral("pages"), QStringLiteral("Synthetic pages (40)."),
                                         QStringLiteral("N"), QStringLiteral("40"));
    const QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("Seed of the first synthetic page (1)."),
                                        QStringLiteral("S"), QStringLiteral("1"));
    const QCommandLineOption realOption(QStringLiteral("real"), QStringLiteral("Folder of real pages (*.tif)."),
                                        QStringLiteral("PAGES"));
    const QCommandLineOption peersOption(QStringLiteral("peers"),
                                         QStringLiteral("Folder of the reference layouts of the real pages."),
                                         QStringLiteral("REFERENCES"));
    const QCommandLineOption zonesOption(QStringLiteral("zones"),
                                         QStringLiteral("Folder of pages with their .uzn text zones."),
                                         QStringLiteral("PAGES"));
    const QCommandLineOption splitOption(QStringLiteral("split"),
                                         QStringLiteral("Folder for a held-out split (train.dat, test.dat)."),
                                         QStringLiteral("FOLDER"));
    const QCommandLineOption pngOption(QStringLiteral("png"), QStringLiteral("Folder for a picture of each page."),
                                       QStringLiteral("FOLDER"));
    parser.addOptions({pagesOption, seedOption, realOption, peersOption, zonesOption, splitOption, pngOption});
    parser.addPositionalArgument(QStringLiteral("OUT.dat"), QStringLiteral("The block description file to write."));
    if (!parser.parse(app.arguments())) {
        std::fprintf(stderr, "%s\n\n%s", qPrintable(parser.errorText()), qPrintable(parser.helpText()));
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        std::printf("%s", qPrintable(parser.helpText()));
        return 0;
    }
    Options options;
    bool numbersOk = true;
    bool ok = true;
    options.pages = parser.value(pagesOption).toInt(&ok);
    numbersOk &= ok;
    options.seed = parser.value(seedOption).toUInt(&ok);
    numbersOk &= ok;
    options.real = parser.value(realOption);
    options.peers = parser.value(peersOption);
    options.zones = parser.value(zonesOption);
    options.split = parser.value(splitOption);
    options.png = parser.value(pngOption);
    const QStringList positional = parser.positionalArguments();
    if (positional.size() == 1) options.out = positional.first();
    if (positional.size() != 1 || !numbersOk || options.pages < 0) {
        std::fprintf(stderr, "%s", qPrintable(parser.helpText()));
        return 2;
    }
    if (!options.png.isEmpty()) QDir().mkpath(options.png);

    Output out;
    for (int i = 0; i < options.pages; ++i) {
        const SyntheticPage page = MakeSyntheticPage(options.seed + static_cast<unsigned>(i));
        AddPage(QStringLiteral("synthetic-%1").arg(options.seed + i), page.page, i % 4 == 3, options, out,
                [&](const Rect& r) { return TypeFromItems(page.page, r, page.items); });
    }
    if (!options.real.isEmpty()) {
        const QStringList tiffs = QDir(options.real).entryList({"*.tif"}, QDir::Files, QDir::Name);
        for (qsizetype i = 0; i < tiffs.size(); ++i) {
            PageBits page;
            if (!LoadPage(QDir(options.real).filePath(tiffs[i]), page)) {
                std::fprintf(stderr, "cannot load %s\n", qPrintable(tiffs[i]));
                return 1;
            }
            const QString stem = QFileInfo(tiffs[i]).completeBaseName();
            const std::vector<TypedBox> boxes = ReferenceBoxes(options.peers, stem);
            AddPage(stem, page, i % 4 == 3, options, out,
                    [&](const Rect& r) { return TypeFromReferenceBoxes(r, boxes); });
        }
    }
    if (!options.zones.isEmpty()) {
        // Every second page held out, the first page first.
        const QDir dir(options.zones);
        const QStringList tiffs = dir.entryList({"*.tif"}, QDir::Files, QDir::Name);
        for (qsizetype i = 0; i < tiffs.size(); ++i) {
            PageBits page;
            if (!LoadPage(dir.filePath(tiffs[i]), page)) {
                std::fprintf(stderr, "cannot load %s\n", qPrintable(tiffs[i]));
                return 1;
            }
            const QString stem = QFileInfo(tiffs[i]).completeBaseName();
            const std::vector<TypedBox> boxes = ZoneBoxes(options.peers, dir.filePath(stem + ".uzn"), stem, page);
            AddPage(stem, page, i % 2 == 0, options, out,
                    [&](const Rect& r) { return TypeFromReferenceBoxes(r, boxes); });
        }
    }
    std::printf("labelled blocks by type:");
    for (const auto& [type, count] : out.counts) std::printf(" %d: %d", type, count);
    std::printf("\n");
    ok = Write(options.out, out.all);
    if (!options.split.isEmpty()) {
        QDir().mkpath(options.split);
        ok = Write(options.split + "/train.dat", out.train) && Write(options.split + "/test.dat", out.test) && ok;
    }
    SetPromptService(nullptr);
    return ok ? 0 : 1;
}

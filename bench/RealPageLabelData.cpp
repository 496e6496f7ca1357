// Training and held-out description files of labelled areas on real book pages, written with
// the workbench's own page descriptions, in layout units (a quarter of a pixel at 300 dpi).
// The areas are the frame2 blocks of our analysis, with its lines, when --boxes names the
// folder of veltra_zone_score's --boxes output (NAME.boxes, image pixels), else the
// ground-truth regions of data/structure-gt themselves. An area's label is the role of the
// ground-truth region holding most of it; an area no region holds a tenth of, or whose region
// has no role of ours (a separator, a table), is an area of no role: every label false, as a
// user leaves it undefined. The pages of the books named for training go to labels-train.dat, the others
// to labels-test.dat; with --within BOOK K only BOOK's pages are written, its first K pages
// (in page order) to labels-train.dat and the rest to labels-test.dat.
// Classes: every book of two pages or more is a class; its pages alternate between
// classes-train.dat and classes-test.dat (first, third, ... page learnt from), so a page's
// class is learnt from other pages of the same book. classes-scaled.dat holds the held-out
// pages scanned at another size: page and areas scaled by 1.25. classes-swapped-train.dat,
// classes-swapped-test.dat and classes-swapped-scaled.dat are the same the other way round:
// the second, fourth, ... page learnt from.
//
// Usage: bench_real_label_data [--boxes DIR] GT_FOLDER OUT_FOLDER TRAIN_BOOK...
//        bench_real_label_data [--boxes DIR] GT_FOLDER OUT_FOLDER --within BOOK K
//   a book is the start of a page's name up to its page number: clauren_mimil_1815
#include "layout/model/Layout.h"
#include "relational/PageDescription.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The role of a region as a label atom, or empty for regions that are no area to label.
QString LabelOf(const QString& kind)
{
    const QString type = kind.section(QLatin1Char(':'), 1);
    const QString element = kind.section(QLatin1Char(':'), 0, 0);
    if (element == QLatin1String("Image") || element == QLatin1String("Graphic")) return QStringLiteral("picture");
    if (element != QLatin1String("Text")) return QString();
    if (type == QLatin1String("header")) return QStringLiteral("running_head");
    if (type == QLatin1String("page-number")) return QStringLiteral("page_number");
    if (type == QLatin1String("paragraph")) return QStringLiteral("body");
    if (type == QLatin1String("footnote") || type == QLatin1String("footnote-continued") ||
        type == QLatin1String("apparatus"))
        return QStringLiteral("footnote");
    if (type == QLatin1String("catch-word")) return QStringLiteral("catchword");
    if (type == QLatin1String("line-number")) return QStringLiteral("line_number");
    if (type == QLatin1String("title-page")) return QStringLiteral("heading");
    if (type == QLatin1String("signature-mark")) return QStringLiteral("signature_mark");
    if (type == QLatin1String("caption")) return QStringLiteral("caption");
    if (type == QLatin1String("heading")) return QStringLiteral("heading");
    if (type == QLatin1String("marginalia")) return QStringLiteral("marginal_note");
    return QString();
}

const QStringList kLabels{
    QStringLiteral("running_head"), QStringLiteral("page_number"),    QStringLiteral("body"),
    QStringLiteral("footnote"),     QStringLiteral("signature_mark"), QStringLiteral("caption"),
    QStringLiteral("picture"),      QStringLiteral("heading"),        QStringLiteral("marginal_note"),
    QStringLiteral("catchword"),    QStringLiteral("line_number")};

struct Region {
    int left = 0, top = 0, right = 0, bottom = 0;  // image pixels, right and bottom exclusive
    QString label;                                 // empty: no role of ours
    int type = kBlockText;
};

// The lines "left top width height KIND" of a .zones file, or the lines "LEVEL-TYPE left top
// right bottom" of a .boxes file of the level `level` ("frame2", "line").
std::vector<Region> ReadRegions(const QString& path, bool boxes, const QString& level = QStringLiteral("frame2"))
{
    static const QStringList kTypeWords{
        QStringLiteral("unclassified"), QStringLiteral("text"),          QStringLiteral("horizontal-line"),
        QStringLiteral("image"),        QStringLiteral("vertical-line"), QStringLiteral("graphic"),
        QStringLiteral("mixed")};
    std::vector<Region> regions;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return regions;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QStringList f = in.readLine().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (f.size() != 5) continue;
        Region r;
        if (boxes) {
            const QString prefix = level + QLatin1Char('-');
            if (!f[0].startsWith(prefix)) continue;
            r = {f[1].toInt(), f[2].toInt(), f[3].toInt(),
                 f[4].toInt(), QString(),    std::max<int>(0, int(kTypeWords.indexOf(f[0].mid(prefix.size()))))};
        } else {
            r.label = LabelOf(f[4]);
            r = {f[0].toInt(),
                 f[1].toInt(),
                 f[0].toInt() + f[2].toInt(),
                 f[1].toInt() + f[3].toInt(),
                 r.label,
                 r.label == QLatin1String("picture") ? kBlockImage : kBlockText};
            if (r.label.isEmpty() && f[4].startsWith(QLatin1String("Separator"))) r.type = kBlockHorizontalLine;
        }
        regions.push_back(r);
    }
    return regions;
}

long long Overlap(const Region& a, const Region& b)
{
    const long long w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const long long h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

// The role of the ground-truth region holding most of the area, empty when none holds a tenth
// of it.
QString TruthOf(const Region& area, const std::vector<Region>& truth)
{
    const long long size = std::max(1LL, (long long)(area.right - area.left) * (area.bottom - area.top));
    const Region* best = nullptr;
    long long most = 0;
    for (const Region& region : truth)
        if (Overlap(area, region) > most) {
            most = Overlap(area, region);
            best = &region;
        }
    return best && 10 * most >= size ? best->label : QString();
}

// The page's areas with their roles, scaled by `scale`.
std::unique_ptr<CLayout> ReadPage(const QString& zones, const QString& boxes, int width, int height, double scale = 1)
{
    const std::vector<Region> truth = ReadRegions(zones, false);
    if (truth.empty()) return nullptr;
    std::vector<Region> areas = boxes.isEmpty() ? truth : ReadRegions(boxes, true);
    if (!boxes.isEmpty())
        for (Region& area : areas) area.label = TruthOf(area, truth);
    auto layout = std::make_unique<CLayout>();
    layout->SetDocumentClass(QStringLiteral("book"));
    layout->SetImageWidth(short(width * scale));
    layout->SetImageLength(short(height * scale));
    const auto add = [&](int level, const Region& area) {
        const int left = int(area.left * scale) / 4, top = int(area.top * scale) / 4;
        const int right = int(area.right * scale) / 4, bottom = int(area.bottom * scale) / 4;
        const int index = layout->GetBlockCount(level);
        auto block =
            std::make_unique<CBlock>(index, left, top, std::max(right, left + 1), std::max(bottom, top + 1), area.type);
        if (!area.label.isEmpty()) block->SetLabels({area.label});
        layout->SetBlock(level, index, std::move(block));
        layout->SetBlockCount(level, index + 1);
    };
    for (const Region& area : areas) add(kLevelFrame2, area);
    // The lines of our analysis give the areas' rows, and so their type size.
    if (!boxes.isEmpty())
        for (const Region& line : ReadRegions(boxes, true, QStringLiteral("line"))) add(kLevelLines, line);
    return layout;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString boxes;
    if (args.size() >= 2 && args[0] == QLatin1String("--boxes")) {
        boxes = args[1];
        args = args.mid(2);
    }
    QString withinBook;
    int withinFirst = 0;
    if (args.size() == 5 && args[2] == QLatin1String("--within")) {
        withinBook = args[3];
        withinFirst = args[4].toInt();
    }
    if (args.size() < 3 || (args[2] == QLatin1String("--within") && withinBook.isEmpty())) {
        std::fputs("usage: bench_real_label_data [--boxes DIR] GT_FOLDER OUT_FOLDER TRAIN_BOOK...\n"
                   "       bench_real_label_data [--boxes DIR] GT_FOLDER OUT_FOLDER --within BOOK K\n",
                   stderr);
        return 2;
    }
    const QDir gt(args[0]);
    const QString out = args[1];
    const QStringList trainBooks = withinBook.isEmpty() ? args.mid(2) : QStringList{withinBook};
    QDir().mkpath(out);
    const auto boxesOf = [&](const QString& name) {
        return boxes.isEmpty() ? QString() : QDir(boxes).filePath(name + QStringLiteral(".boxes"));
    };

    // Page sizes: the README's table, "| name | ... | WxH |" in its last column.
    QFile readme(gt.filePath(QStringLiteral("README.md")));
    if (!readme.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fputs("cannot read the README of the ground truth\n", stderr);
        return 1;
    }
    static const QRegularExpression row(QStringLiteral(R"(^\| (\S+) \|.*\| (\d+)x(\d+) \|$)"));
    QString train = PageDescription::TrainingHeader(LearningTask::Understanding(), ClassLabelName::FromStore(kLabels));
    QString test = train;
    int pages[2] = {0, 0};
    struct Page {
        QString name, book;
        int width = 0, height = 0;
    };
    std::vector<Page> all;
    for (const QString& line : QString::fromUtf8(readme.readAll()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = row.match(line.trimmed());
        if (!m.hasMatch() || !QFile::exists(gt.filePath(m.captured(1) + QStringLiteral(".zones")))) continue;
        const QString name = m.captured(1);
        all.push_back({name, name.section(QLatin1Char('_'), 0, -2), m.captured(2).toInt(), m.captured(3).toInt()});
    }
    std::sort(all.begin(), all.end(), [](const Page& a, const Page& b) { return a.name < b.name; });
    QMap<QString, int> seenOfBook;
    for (const Page& p : all) {
        if (!withinBook.isEmpty() && p.book != withinBook) continue;
        auto page = ReadPage(gt.filePath(p.name + QStringLiteral(".zones")), boxesOf(p.name), p.width, p.height);
        if (!page || page->GetBlockCount(kLevelFrame2) == 0) continue;
        bool training = false;
        if (withinBook.isEmpty())
            for (const QString& book : trainBooks) training = training || p.book == book;
        else
            training = seenOfBook[p.book]++ < withinFirst;
        PageDescription::PageObject object;
        object.name = p.name;
        object.task = &LearningTask::Understanding();
        object.documentClass = ClassLabelName::FromStore(QStringLiteral("book"));
        object.classLabels = ClassLabelName::FromStore(kLabels);
        (training ? train : test) += PageDescription::ObjectText(*page, object);
        ++pages[training ? 0 : 1];
    }
    QMap<QString, int> pagesOfBook;
    for (const Page& page : all) ++pagesOfBook[page.book];
    QStringList books;
    for (auto it = pagesOfBook.cbegin(); it != pagesOfBook.cend(); ++it)
        if (it.value() >= 2) books << it.key();
    // The objects of each half of every book's pages (first, third, ... and second, fourth,
    // ...), as scanned and 1.25 times as large.
    QString halves[2][2];
    QMap<QString, int> seen;
    for (const Page& page : all) {
        if (!books.contains(page.book)) continue;
        const QString zones = gt.filePath(page.name + QStringLiteral(".zones"));
        const int half = seen[page.book]++ % 2;
        for (const int scaled : {0, 1}) {
            auto layout = ReadPage(zones, boxesOf(page.name), page.width, page.height, scaled ? 1.25 : 1.0);
            if (!layout) continue;
            layout->SetDocumentClass(page.book);
            PageDescription::PageObject object;
            object.name = page.name;
            object.task = &LearningTask::Classification();
            object.documentClass = ClassLabelName::FromStore(page.book);
            halves[half][scaled] += PageDescription::ObjectText(*layout, object);
        }
    }
    const QString classTrain =
        PageDescription::TrainingHeader(LearningTask::Classification(), ClassLabelName::FromStore(books));
    const QString classTest =
        PageDescription::TestHeader(LearningTask::Classification(), ClassLabelName::FromStore(books));
    for (const auto& [text, file] :
         {std::pair{train, QStringLiteral("/labels-train.dat")}, std::pair{test, QStringLiteral("/labels-test.dat")},
          std::pair{classTrain + halves[0][0], QStringLiteral("/classes-train.dat")},
          std::pair{classTest + halves[1][0], QStringLiteral("/classes-test.dat")},
          std::pair{classTest + halves[1][1], QStringLiteral("/classes-scaled.dat")},
          std::pair{classTrain + halves[1][0], QStringLiteral("/classes-swapped-train.dat")},
          std::pair{classTest + halves[0][0], QStringLiteral("/classes-swapped-test.dat")},
          std::pair{classTest + halves[0][1], QStringLiteral("/classes-swapped-scaled.dat")}}) {
        QFile f(out + file);
        QString crlf = text;
        crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        if (!f.open(QIODevice::WriteOnly) || f.write(crlf.toUtf8()) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(out + file));
            return 1;
        }
    }
    std::printf("%d training pages, %d held-out pages\n", pages[0], pages[1]);
    return 0;
}

// Scores a layout level of our analysis against the pages' ground-truth regions, next to
// the Tesseract and Leptonica reference outputs of the same pages (the folder peers/ beside
// the pages, else data/pages/peers).
//
//   veltra_zone_score [--tree TREE.dtr] [--level N] [--cuts N] [--all-types] [--stages]
//                     [--splits] [--books] [--png DIR] [--boxes DIR] [pages or folders...]
//
// Every development book, per book and over all books, next to both peers:
//   veltra_zone_score --books data/structure-gt data/book-roles
//
// Without --tree the default tree is learnt from data/blocks/Blocks.dat exactly as the
// setup learns the installation's; without pages, the UNLV pages of data/pages/unlv and the
// book pages of data/structure-gt and data/book-roles. The level defaults to 4 (frame2). --cuts N analyses the
// pages as layouts stored with the region cuts mark N are cut (1 the plain cuts; the newest
// mark, which a fresh analysis takes, by default), to set a mark's rules against the
// earlier ones on the same pages.
//
// Pages with text zones (.uzn) get the zone table: the level's text areas (every area with
// --all-types) against the text zones. Every page with regions (NAME.zones, else NAME.uzn)
// gets into the role table of its folder: for each role, the regions matched one-to-one by
// an area of the level (any type) at IoU >= 0.5 (strict), and the regions found
// split-tolerantly (the areas lying inside a region together at IoU >= 0.5 with it, see
// ZoneScore.h) with the areas per region so found; areas holding at least half of each of
// two regions of different roles, by pair of roles; coverage of the text regions and the
// mean F1 of the text areas against them; the areas a reader leaves unlabelled; the F1 of
// the image and graphic areas against the picture regions; and the pages whose largest
// basic block covers more than half of the page. Where the regions are paragraphs (the book
// pages), a body is scored split-tolerantly: one area per text block is the aim.
//
// --books adds the same figures per book (a book is the page name less its last "_" part)
// and over all books together, one row per book in each table, every cell "ours/tesseract/
// leptonica": the regions per role; strict recall per role; the body found split-tolerantly
// with its areas per region, the text F1, the areas per region found split-tolerantly (all
// roles), the areas left unlabelled and the pages with a basic block over half the page;
// and the pages where an area joins two roles, by pair of roles.
//
// --boxes DIR writes DIR/NAME.boxes for every page: one "kind left top right bottom" line per
// box of every level, in image pixels (right and bottom exclusive), kinds bb-T, line-T,
// setline-T, frame1-T and frame2-T with T the block's type word (unclassified, text,
// horizontal-line, image, vertical-line, graphic, mixed), then column and section.
// --splits lists, page by page, every region of the ground truth found split-tolerantly from
// more than one area: its role, its box in image pixels (right and bottom exclusive) and the
// areas it is found in, so that the extra areas the role table counts can be found again.
// --stages prints what each stage made of the page (blocks of each level by type, columns,
// sections); --png writes a picture of each level of each page with its blocks coloured by
// type and the text zones (else the regions) outlined in red, to look at where a page goes
// wrong. A page without a .uzn file is analysed and drawn but not scored.
#include "BlockPicture.h"
#include "ZoneScore.h"
#include "classifier/BlockClassifier.h"
#include "layout/image/PageImage.h"
#include "layout/model/Layout.h"
#include "layout/stored/LayoutRules.h"
#include "pipeline/PageAnalysis.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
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

const char* TypeWord(int type)
{
    static const char* const kWords[] = {"unclassified", "text",  "horizontal-line", "image",
                                         "vertical-line", "graphic", "mixed"};
    return type >= 0 && type <= 6 ? kWords[type] : "unclassified";
}

// Every level's boxes, the columns and the sections, in image pixels.
bool WriteBoxes(const QString& path, const CLayout& layout)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate)) return false;
    QTextStream out(&file);
    static const char* const kLevels[] = {"bb", "line", "setline", "frame1", "frame2"};
    auto line = [&out](const QString& kind, const Rect& r) {
        out << kind << ' ' << 4 * r.left << ' ' << 4 * r.top << ' ' << 4 * r.right << ' ' << 4 * r.bottom << '\n';
    };
    for (int level = kLevelBasicBlocks; level <= kLevelFrame2; ++level)
        for (int i = 0; i < layout.GetBlockCount(level); ++i)
            if (const CBlock* b = layout.GetBlock(level, i))
                line(QStringLiteral("%1-%2").arg(kLevels[level], TypeWord(b->GetType())), b->GetRect());
    for (const auto& column : layout.GetColumns()) line(QStringLiteral("column"), column->GetRect());
    for (const auto& section : layout.GetSections()) line(QStringLiteral("section"), section->GetRect());
    return out.status() == QTextStream::Ok && file.flush();
}

// The largest basic block's share of the page.
double LargestBlockShare(const CLayout& layout, const CReducedBitmap& reduced)
{
    long long largest = 0;
    for (int i = 0; i < layout.GetBlockCount(kLevelBasicBlocks); ++i)
        if (const CBlock* b = layout.GetBlock(kLevelBasicBlocks, i)) {
            const Rect r = b->GetRect();
            largest = std::max(largest, static_cast<long long>(r.Width()) * r.Height());
        }
    const long long page = static_cast<long long>(reduced.GetRows()) * reduced.GetCols();
    return page > 0 ? static_cast<double>(largest) / page : 0;
}

// The role scores of one folder of pages, by who found the areas.
struct RoleTotals {
    int pages = 0;
    int singleBlockPages = 0;  // ours only
    std::map<QString, int> regions, matched, foundTolerant, piecesOfFound, foundJoined, joins;
    std::map<QString, int> joinPages;  // pages with at least one area joining the pair
    double coverage = 0, textF1 = 0;
    int unlabelled = 0, found = 0, picturesMatched = 0, pictures = 0, pictureFound = 0;

    void Add(const RoleScore& s)
    {
        ++pages;
        for (const auto& [role, n] : s.regions) regions[role] += n;
        for (const auto& [role, n] : s.matched) matched[role] += n;
        for (const auto& [role, n] : s.foundTolerant) foundTolerant[role] += n;
        for (const auto& [role, n] : s.piecesOfFound) piecesOfFound[role] += n;
        for (const auto& [role, n] : s.foundJoined) foundJoined[role] += n;
        for (const auto& [pair, n] : s.joins) {
            joins[pair] += n;
            joinPages[pair] += n > 0;
        }
        coverage += s.coverage;
        textF1 += s.textF1;
        unlabelled += s.unlabelled;
        found += s.found;
        picturesMatched += s.picturesMatched;
        pictures += s.pictures;
        pictureFound += s.pictureFound;
    }
};

int CountOf(const std::map<QString, int>& counts, const QString& key)
{
    const auto it = counts.find(key);
    return it == counts.end() ? 0 : it->second;
}

QString Ratio(double numerator, double denominator)
{
    return QString::number(denominator > 0 ? numerator / denominator : 0, 'f', 3);
}

void PrintRoleTable(const QString& set, const std::map<QString, RoleTotals>& byWho)
{
    static const char* const kWho[] = {"ours", "tesseract", "leptonica"};
    const RoleTotals& ours = byWho.at("ours");
    std::printf("\n== roles of %s (%d pages); ours / tesseract / leptonica\n", qPrintable(set), ours.pages);
    auto cell = [&byWho](const char* who, auto value) -> QString {
        const auto it = byWho.find(who);
        return it == byWho.end() || it->second.pages == 0 ? QStringLiteral("-") : value(it->second);
    };
    auto cells = [&cell](auto value) {
        QStringList row;
        for (const char* who : kWho) row << cell(who, value);
        return row.join(" / ");
    };
    std::printf("  recall at IoU >= 0.5, strict: one area per region\n");
    for (const auto& [role, n] : ours.regions)
        std::printf("  %-16s %4d regions  %s\n", qPrintable(role), n, qPrintable(cells([&role = role](const RoleTotals& t) {
                        return Ratio(CountOf(t.matched, role), CountOf(t.regions, role));
                    })));
    std::printf("  recall split-tolerant: the areas inside a region (60 %% of each in it, under 20 %% in any\n"
                "  other) together at IoU >= 0.5 with it; areas per region so found\n");
    for (const auto& [role, n] : ours.regions)
        std::printf("  %-16s %4d regions  %s   areas %s\n", qPrintable(role), n,
                    qPrintable(cells([&role = role](const RoleTotals& t) {
                        return Ratio(CountOf(t.foundTolerant, role), CountOf(t.regions, role));
                    })),
                    qPrintable(cells([&role = role](const RoleTotals& t) {
                        return Ratio(CountOf(t.piecesOfFound, role), CountOf(t.foundTolerant, role));
                    })));
    std::printf("  recall where the regions are finer than the areas: the regions of a role inside one area\n"
                "  (60 %% of each in it, under 20 %% in any other) together at IoU >= 0.5 with it\n");
    for (const auto& [role, n] : ours.regions)
        std::printf("  %-16s %4d regions  %s\n", qPrintable(role), n, qPrintable(cells([&role = role](const RoleTotals& t) {
                        return Ratio(CountOf(t.foundJoined, role), CountOf(t.regions, role));
                    })));
    std::map<QString, bool> pairs;
    for (const char* who : kWho)
        if (byWho.count(who))
            for (const auto& [pair, n] : byWho.at(who).joins) pairs[pair] = true;
    std::printf("  joins of two roles in one area (it holds half of each)\n");
    for (const auto& [pair, unused] : pairs)
        std::printf("    %-30s %s\n", qPrintable(pair), qPrintable(cells([&pair = pair](const RoleTotals& t) {
                        return QString::number(CountOf(t.joins, pair));
                    })));
    std::printf("  coverage of text regions      %s\n",
                qPrintable(cells([](const RoleTotals& t) { return Ratio(t.coverage, t.pages); })));
    std::printf("  mean F1 of text regions       %s\n",
                qPrintable(cells([](const RoleTotals& t) { return Ratio(t.textF1, t.pages); })));
    std::printf("  areas left unlabelled         %s  (of %s areas: under half in a region, rules aside)\n",
                qPrintable(cells([](const RoleTotals& t) { return QString::number(t.unlabelled); })),
                qPrintable(cells([](const RoleTotals& t) { return QString::number(t.found); })));
    std::printf("  pictures: F1 of the areas taken for pictures %s  (%s of %d found, from %s areas)\n",
                qPrintable(cells([](const RoleTotals& t) {
                    return Ratio(2.0 * t.picturesMatched, t.pictures + t.pictureFound);
                })),
                qPrintable(cells([](const RoleTotals& t) { return QString::number(t.picturesMatched); })), ours.pictures,
                qPrintable(cells([](const RoleTotals& t) { return QString::number(t.pictureFound); })));
    std::printf("  pages with one basic block over half the page: %d\n", ours.singleBlockPages);
}

int Sum(const std::map<QString, int>& counts)
{
    int sum = 0;
    for (const auto& [key, n] : counts) sum += n;
    return sum;
}

// The book of a page: its name less the last "_" part.
QString BookOf(const QString& stem)
{
    const int cut = stem.lastIndexOf('_');
    return cut > 0 ? stem.left(cut) : stem;
}

// A share in four characters: ".905", "1.00".
QString Share(double numerator, double denominator)
{
    const double v = denominator > 0 ? numerator / denominator : 0;
    return v >= 0.9995 ? QString::number(v, 'f', 2) : QString::number(v, 'f', 3).mid(1);
}

// The per-book tables: a row per book and one over all books, a column per role or figure.
void PrintBookTables(const std::map<QString, std::map<QString, RoleTotals>>& byBook,
                     const std::map<QString, RoleTotals>& allBooks)
{
    static const char* const kWho[] = {"ours", "tesseract", "leptonica"};
    static const char* const kRoleOrder[] = {"body",    "running-head",   "page-number", "footnote",
                                             "marginal-note", "caption", "heading",     "signature-mark",
                                             "picture", "table"};
    static const char* const kKeyPairs[] = {"body + running-head", "body + footnote", "page-number + running-head"};
    constexpr int kKeyCount = static_cast<int>(std::size(kKeyPairs));
    if (!allBooks.count("ours")) return;
    std::vector<std::pair<QString, const std::map<QString, RoleTotals>*>> rows;
    for (const auto& [book, byWho] : byBook) rows.emplace_back(book, &byWho);
    rows.emplace_back(QStringLiteral("all books"), &allBooks);
    int nameWidth = 10;
    for (const auto& row : rows) nameWidth = std::max(nameWidth, static_cast<int>(row.first.size()));
    const RoleTotals& all = allBooks.at("ours");
    QStringList roles;
    for (const char* role : kRoleOrder)
        if (CountOf(all.regions, role) > 0) roles << role;
    auto cells = [](const std::map<QString, RoleTotals>& byWho, auto value) {
        QStringList cell;
        for (const char* who : kWho) {
            const auto it = byWho.find(who);
            cell << (it == byWho.end() || it->second.pages == 0 ? QStringLiteral("-") : value(it->second));
        }
        return cell.join('/');
    };
    auto table = [&](const char* title, const QStringList& columns, int width, auto cell) {
        std::printf("\n== %s; ours/tesseract/leptonica\n%-*s %5s", title, nameWidth, "book", "pages");
        for (const QString& c : columns) std::printf(" %*s", width, qPrintable(c.left(width)));
        std::printf("\n");
        for (const auto& [book, byWho] : rows) {
            std::printf("%-*s %5d", nameWidth, qPrintable(book), byWho->at("ours").pages);
            for (const QString& c : columns) std::printf(" %*s", width, qPrintable(cell(*byWho, c)));
            std::printf("\n");
        }
    };
    table("regions per role, by book", roles, 14, [](const std::map<QString, RoleTotals>& byWho, const QString& role) {
        const int n = CountOf(byWho.at("ours").regions, role);
        return n ? QString::number(n) : QStringLiteral("-");
    });
    table("strict recall per role at IoU >= 0.5, by book", roles, 14,
          [&cells](const std::map<QString, RoleTotals>& byWho, const QString& role) {
              if (CountOf(byWho.at("ours").regions, role) == 0) return QStringLiteral("-");
              return cells(byWho, [&role](const RoleTotals& t) {
                  return Share(CountOf(t.matched, role), CountOf(t.regions, role));
              });
          });
    const QStringList figures = {"body tolerant", "body areas", "body joined", "text F1",
                                 "areas/found",   "unlabelled", "areas"};
    table("body split-tolerant and its areas per found region; body found where its regions are finer than the "
          "areas; text F1; areas per region found split-tolerantly (all roles); areas left unlabelled of all areas, "
          "by book",
          figures, 14, [&cells](const std::map<QString, RoleTotals>& byWho, const QString& figure) {
              return cells(byWho, [&figure](const RoleTotals& t) {
                  if (figure == "body tolerant") return Share(CountOf(t.foundTolerant, "body"), CountOf(t.regions, "body"));
                  if (figure == "body areas")
                      return Ratio(CountOf(t.piecesOfFound, "body"), CountOf(t.foundTolerant, "body")).left(4);
                  if (figure == "body joined") return Share(CountOf(t.foundJoined, "body"), CountOf(t.regions, "body"));
                  if (figure == "text F1") return Share(t.textF1, t.pages);
                  if (figure == "areas/found") return Ratio(Sum(t.piecesOfFound), Sum(t.foundTolerant)).left(4);
                  if (figure == "unlabelled") return QString::number(t.unlabelled);
                  return QString::number(t.found);
              });
          });
    std::printf("pages with one basic block over half the page (ours):");
    for (const auto& [book, byWho] : rows)
        if (byWho->at("ours").singleBlockPages > 0)
            std::printf(" %s %d", qPrintable(book), byWho->at("ours").singleBlockPages);
    std::printf("\n");
    QStringList pairs;
    for (const char* pair : kKeyPairs) pairs << pair;
    std::map<QString, bool> others;
    for (const char* who : kWho)
        if (allBooks.count(who))
            for (const auto& [pair, n] : allBooks.at(who).joinPages)
                if (n > 0 && !pairs.contains(pair)) others[pair] = true;
    for (const auto& [pair, unused] : others) pairs << pair;
    std::printf("\n== joins: pages where an area holds half of each of two regions of different roles, by pair of "
                "roles, by book; ours/tesseract/leptonica\n");
    for (int i = 0; i < pairs.size(); ++i) std::printf("  j%-2d %s\n", i + 1, qPrintable(pairs[i]));
    std::printf("%-*s %5s", nameWidth, "book", "pages");
    for (int i = 0; i < kKeyCount; ++i) std::printf(" %9s", qPrintable(QStringLiteral("j%1").arg(i + 1)));
    std::printf("  other pairs, where any joins them\n");
    for (const auto& [book, byWho] : rows) {
        std::printf("%-*s %5d", nameWidth, qPrintable(book), byWho->at("ours").pages);
        for (int i = 0; i < pairs.size(); ++i) {
            int any = 0;
            for (const auto& [who, t] : *byWho) any += CountOf(t.joinPages, pairs[i]);
            const QString cell =
                cells(*byWho, [&pair = pairs[i]](const RoleTotals& t) { return QString::number(CountOf(t.joinPages, pair)); });
            if (i < kKeyCount)
                std::printf(" %9s", qPrintable(cell));
            else if (any > 0)
                std::printf("  j%d %s", i + 1, qPrintable(cell));
        }
        std::printf("\n");
    }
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
    bool splits = false;
    bool books = false;
    QString png;
    QString boxes;
    int cuts = StoredRules::NewestMark();
    for (int i = 0; i < arguments.size();) {
        if (arguments[i] == "--tree" && i + 1 < arguments.size()) {
            tree = arguments[i + 1];
            arguments.remove(i, 2);
        } else if (arguments[i] == "--level" && i + 1 < arguments.size()) {
            level = arguments[i + 1].toInt();
            arguments.remove(i, 2);
        } else if (arguments[i] == "--cuts" && i + 1 < arguments.size()) {
            cuts = arguments[i + 1].toInt();
            arguments.remove(i, 2);
        } else if (arguments[i] == "--png" && i + 1 < arguments.size()) {
            png = arguments[i + 1];
            arguments.remove(i, 2);
        } else if (arguments[i] == "--boxes" && i + 1 < arguments.size()) {
            boxes = arguments[i + 1];
            arguments.remove(i, 2);
        } else if (arguments[i] == "--stages") {
            stages = true;
            arguments.remove(i);
        } else if (arguments[i] == "--books") {
            books = true;
            arguments.remove(i);
        } else if (arguments[i] == "--splits") {
            splits = true;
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
    if (!StoredRules::IsKnownMark(cuts)) {
        std::fprintf(stderr, "--cuts takes %d to %d\n", StoredRules::Versions().front().mark, StoredRules::NewestMark());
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
    if (!boxes.isEmpty()) QDir().mkpath(boxes);
    QStringList pages;
    if (arguments.isEmpty())
        arguments << QStringLiteral(VELTRA_DEFAULT_PAGES "/unlv") << QStringLiteral(VELTRA_STRUCTURE_PAGES)
                  << QStringLiteral(VELTRA_BOOK_ROLE_PAGES);
    for (const QString& a : arguments) {
        const QFileInfo info(a);
        if (!info.isDir()) {
            pages << info.absoluteFilePath();
            continue;
        }
        const QDir folder(info.absoluteFilePath());
        for (const QString& name : folder.entryList({"*.tif", "*.tiff", "*.png"}, QDir::Files, QDir::Name))
            pages << folder.filePath(name);
    }
    std::map<QString, std::map<QString, RoleTotals>> roleTotals;  // by folder, then by who
    std::map<QString, std::map<QString, RoleTotals>> bookTotals;  // by book, then by who
    std::map<QString, RoleTotals> allBooks;                      // by who
    auto addRoles = [&](const QString& set, const QString& book, const char* who, const RoleScore& score,
                        bool singleBlock) {
        for (RoleTotals* t : {&roleTotals[set][who], &bookTotals[book][who], &allBooks[who]}) {
            t->Add(score);
            t->singleBlockPages += singleBlock;
        }
    };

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
        std::vector<RoleZone> roleZones = ReadRoleZones(base + ".zones");
        if (roleZones.empty()) roleZones = ReadRoleZones(base + ".uzn");
        const QString set = QFileInfo(path).absoluteDir().dirName();
        QString peers = QFileInfo(path).absolutePath() + "/peers/" + stem;
        if (!QFileInfo::exists(peers + ".tesseract-blocks.txt"))
            peers = QStringLiteral(VELTRA_DEFAULT_PAGES "/peers/") + stem;
        if (!scored && roleZones.empty() && !stages && png.isEmpty() && boxes.isEmpty()) {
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
            layout.SetRegionCuts(cuts);
            const auto start = std::chrono::steady_clock::now();
            const Status analysed = PageAnalysis::AnalyzePage(page, layout, typer, rules, result, problems);
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            if (!analysed) throw std::runtime_error(analysed.problem().text.toStdString());
            if (!roleZones.empty()) {
                std::vector<Rect> pictures = LevelRects(layout, level, kBlockImage);
                for (const Rect& r : LevelRects(layout, level, kBlockGraphic)) pictures.push_back(r);
                const RoleScore score =
                    ScoreRoles(LevelRects(layout, level, 0), LevelRects(layout, level, kBlockText), pictures, roleZones);
                addRoles(set, BookOf(stem), "ours", score, LargestBlockShare(layout, *result.reduced) > 0.5);
                if (splits)
                    for (const RoleScore::SplitRegion& split : score.foundSplit)
                        std::printf("%-16s %-14s %s: %s region %d,%d-%d,%d found in %d areas\n",
                                    qPrintable(stem.left(16)), "split", qPrintable(stem), qPrintable(split.role),
                                    split.rect.left, split.rect.top, split.rect.right, split.rect.bottom, split.pieces);
            }
            if (!boxes.isEmpty() && !WriteBoxes(QStringLiteral("%1/%2.boxes").arg(boxes, stem), layout))
                std::printf("%-16s cannot write its boxes\n", qPrintable(stem));
            if (scored) {
                const ZoneScore ours = ScoreAgainstZones(LevelRects(layout, level, type), zones);
                Print("ours", qPrintable(stem), ours);
                all["ours"].push_back(ours);
            }
            const SmoothingThresholds& t = result.thresholds.proposed;
            std::printf("%-16s %-14s Ch %d Cv %d Ca %d (band %d, spread %.3f), %lld border pixels, %d basic blocks, "
                        "largest %.0f%% of the page, %.0f ms\n",
                        qPrintable(stem.left(16)), "", t.ch, t.cv, t.ca, result.thresholds.bandHeight,
                        result.spreadFactor, result.borderPixels, layout.GetBlockCount(kLevelBasicBlocks),
                        100 * LargestBlockShare(layout, *result.reduced), ms);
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
            if (!png.isEmpty()) {
                // A page without text zones shows its regions.
                std::vector<Rect> outlined = zones;
                if (outlined.empty())
                    for (const RoleZone& z : roleZones) outlined.push_back(z.rect);
                for (int l = kLevelBasicBlocks; l <= kLevelFrame2; ++l)
                    WriteLevelPicture(QStringLiteral("%1/%2-level%3.png").arg(png, stem).arg(l), *result.reduced,
                                      layout, l, outlined);
            }
        } catch (const std::exception& e) {
            std::printf("%-16s ours FAILED: %s\n", qPrintable(stem), e.what());
            ++failures;
        }
        if (!roleZones.empty())
            for (const auto& [who, suffix] : {std::pair{"tesseract", ".tesseract-blocks.txt"},
                                              std::pair{"leptonica", ".leptonica-regions.txt"}}) {
                const std::vector<Rect> regions = ReadPeerRegions(peers + suffix);
                if (regions.empty()) continue;
                addRoles(set, BookOf(stem), who,
                         ScoreRoles(regions, ReadPeerTextBlocks(peers + suffix), ReadPeerPictures(peers + suffix),
                                    roleZones),
                         false);
            }
        if (!scored) continue;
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
    for (const auto& [set, byWho] : roleTotals) PrintRoleTable(set, byWho);
    if (books) PrintBookTables(bookTotals, allBooks);
    return failures ? 1 : 0;
}

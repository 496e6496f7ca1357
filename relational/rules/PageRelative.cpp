#include "relational/rules/PageRelative.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace PageRelative {

const char* const kPredicates[kCount] = {
    "x_rel_centre",   "y_rel_centre",      "rel_width", "rel_height",    "print_x_rel_centre", "print_y_rel_centre",
    "top_rank",       "bottom_rank",       "blocks",    "extent_aspect", "side_by_side",       "page_aspect",
    "print_top_rank", "print_bottom_rank", "thickness", "print_width",   "print_height",       "above_body",
    "below_body",     "columns",           kKindOf};

namespace {

// Positions in kPredicates.
enum Which {
    kXRelCentre,
    kYRelCentre,
    kRelWidth,
    kRelHeight,
    kPrintXRelCentre,
    kPrintYRelCentre,
    kTopRank,
    kBottomRank,
    kBlocks,
    kExtentAspect,
    kSideBySide,
    kPageAspect,
    kPrintTopRank,
    kPrintBottomRank,
    kThickness,
    kPrintWidth,
    kPrintHeight,
    kAboveBody,
    kBelowBody,
    kColumns,
    kKind
};

struct Box {
    int block = 0;
    double left = 0, top = 0, right = 0, bottom = 0;
    int type = Rules::kUnbound;  // its one type_of value
};

// Per mille of a span, 500 when the span is empty (one block, or blocks on one line).
int PerMille(double offset, double span)
{
    if (span <= 0) return 500;
    return int(std::lround(std::clamp(1000.0 * offset / span, 0.0, 1000.0)));
}

// The most of `of` that a horizontal line through the centre of one of them meets.
int MostSideBySide(const std::vector<const Box*>& of)
{
    int most = 0;
    for (const Box* b : of) {
        const double y = (b->top + b->bottom) / 2;
        int met = 0;
        for (const Box* other : of) met += other->top <= y && y <= other->bottom ? 1 : 0;
        most = std::max(most, met);
    }
    return most;
}

}  // namespace

bool IsPageLayout(const QString& predicate)
{
    for (int which = kPrintWidth; which <= kColumns; ++which)
        if (predicate == QLatin1String(kPredicates[which])) return true;
    return false;
}

void Derive(Rules::Facts& facts, Rules::Symbols& symbols, Rules::Predicates& predicates)
{
    using Rules::kUnbound;
    const auto relation = [&](const char* name, int arity) -> const Rules::Relation* {
        const int predicate = predicates.Find(QLatin1String(name), arity);
        return predicate == kUnbound ? nullptr : facts.Find(predicate);
    };
    const Rules::Relation* partOf = relation("part_of", 2);
    const Rules::Relation* width = relation("width", 1);
    const Rules::Relation* height = relation("height", 1);
    const Rules::Relation* xCentre = relation("x_pos_centre", 1);
    const Rules::Relation* yCentre = relation("y_pos_centre", 1);
    if (!partOf || !width || !height || !xCentre || !yCentre) return;
    const Rules::Relation* typeOf = relation("type_of", 1);
    const int page = symbols.Of(Description::NumberTerm(1));
    const int yes = symbols.Find(QStringLiteral("true"));
    // The one numeric value a block has for a predicate, or nothing when it has none or several.
    const auto valueOf = [&](const Rules::Relation* r, int block, double& value) {
        const std::span<const int> rows = r->RowsWith(0, block);
        if (rows.size() != 1 || !symbols.IsNumber(r->Row(rows[0])[1])) return false;
        value = symbols.Number(r->Row(rows[0])[1]);
        return true;
    };

    std::vector<Box> boxes;
    for (const int r : partOf->RowsWith(0, page)) {
        const int* row = partOf->Row(r);
        if (row[2] != yes || yes == kUnbound) continue;
        double w = 0, h = 0, x = 0, y = 0;
        if (!valueOf(width, row[1], w) || !valueOf(height, row[1], h) || !valueOf(xCentre, row[1], x) ||
            !valueOf(yCentre, row[1], y))
            continue;
        const std::span<const int> types = typeOf ? typeOf->RowsWith(0, row[1]) : std::span<const int>();
        boxes.push_back({row[1], x - w / 2, y - h / 2, x + w / 2, y + h / 2,
                         types.size() == 1 ? typeOf->Row(types[0])[1] : kUnbound});
    }
    if (boxes.empty()) return;
    const auto extentOf = [](const std::vector<const Box*>& of) {
        Box extent = *of.front();
        for (const Box* b : of) {
            extent.left = std::min(extent.left, b->left);
            extent.top = std::min(extent.top, b->top);
            extent.right = std::max(extent.right, b->right);
            extent.bottom = std::max(extent.bottom, b->bottom);
        }
        return extent;
    };
    std::vector<const Box*> all;
    for (const Box& b : boxes) all.push_back(&b);
    const Box extent = extentOf(all);
    const double spanX = extent.right - extent.left, spanY = extent.bottom - extent.top;
    int predicateOf[kCount];
    for (int i = 0; i < kCount; ++i) predicateOf[i] = predicates.Of(QLatin1String(kPredicates[i]), 1);
    const auto add = [&](int which, int block, qint64 value) {
        facts.Add(predicateOf[which], {block, symbols.Of(Description::NumberTerm(value))});
    };
    // A speck or a rule above the running head makes it second from the top on one page and
    // first on the next. Print is a block whose narrower side reaches half the median of the
    // page's blocks' narrower sides (a line of type, not a hair line or a dot), whatever the
    // book's resolution; the print ranks count only print above and below.
    const auto narrower = [](const Box& b) { return std::min(b.right - b.left, b.bottom - b.top); };
    std::vector<double> sides;
    for (const Box& b : boxes) sides.push_back(narrower(b));
    std::nth_element(sides.begin(), sides.begin() + long(sides.size() / 2), sides.end());
    const double median = sides[sides.size() / 2], least = median / 2;
    // Specks and rules in the margins widen the extent of all blocks on one page and not on
    // the next (a running head below border specks lies lower in it): where a block lies
    // within the extent of the page's print carries from page to page and book to book.
    std::vector<const Box*> printed;
    for (const Box& b : boxes)
        if (narrower(b) >= least) printed.push_back(&b);
    const Box print = extentOf(printed.empty() ? all : printed);
    const double printX = print.right - print.left, printY = print.bottom - print.top;
    for (const Box& b : boxes) {
        int above = 0, below = 0, printAbove = 0, printBelow = 0;
        for (const Box& other : boxes) {
            const bool isPrint = narrower(other) >= least;
            above += other.top < b.top ? 1 : 0;
            below += other.bottom > b.bottom ? 1 : 0;
            printAbove += isPrint && other.top < b.top ? 1 : 0;
            printBelow += isPrint && other.bottom > b.bottom ? 1 : 0;
        }
        add(kXRelCentre, b.block, PerMille((b.left + b.right) / 2 - extent.left, spanX));
        add(kYRelCentre, b.block, PerMille((b.top + b.bottom) / 2 - extent.top, spanY));
        add(kRelWidth, b.block, spanX <= 0 ? 1000 : PerMille(b.right - b.left, spanX));
        add(kRelHeight, b.block, spanY <= 0 ? 1000 : PerMille(b.bottom - b.top, spanY));
        add(kPrintXRelCentre, b.block, PerMille((b.left + b.right) / 2 - print.left, printX));
        add(kPrintYRelCentre, b.block, PerMille((b.top + b.bottom) / 2 - print.top, printY));
        add(kTopRank, b.block, above + 1);
        add(kBottomRank, b.block, below + 1);
        add(kPrintTopRank, b.block, printAbove + 1);
        add(kPrintBottomRank, b.block, printBelow + 1);
        add(kThickness, b.block, median <= 0 ? 1000 : qint64(std::lround(1000.0 * narrower(b) / median)));
    }
    // Whether the block classifier calls a block of text "text" or "mixed" depends on the
    // book's type and paper as much as on the block: both are text-like, apart from the rules
    // and pictures.
    const int text = symbols.Find(QStringLiteral("text")), mixed = symbols.Find(QStringLiteral("mixed"));
    const int textLike = symbols.Of(Description::AtomTerm(QLatin1String(kKinds[0])));
    for (const Box& b : boxes)
        if (b.type != kUnbound)
            facts.Add(predicateOf[kKind], {b.block, b.type == text || b.type == mixed ? textLike : b.type});
    // The page's arrangement, whatever its size: how many blocks, the extent's proportions,
    // and the most blocks a horizontal line through a block's centre meets (its columns).
    add(kBlocks, page, qint64(boxes.size()));
    add(kExtentAspect, page, spanX <= 0 ? 1000 : qint64(std::lround(1000.0 * spanY / spanX)));
    add(kSideBySide, page, MostSideBySide(all));
    // The page's layout in shares of its print, which carry to a volume scanned at another
    // size and to areas cut finer or coarser where a count of blocks does not: the body (its
    // largest block of text) with the print above it (a running head, a heading) and below
    // it (notes), and its columns. How much of the print is text or pictures changes from
    // page to page of one book.
    const auto isText = [&](const Box& b) { return b.type != kUnbound && (b.type == text || b.type == mixed); };
    const auto area = [](const Box& b) { return (b.right - b.left) * (b.bottom - b.top); };
    const auto largestText = [&](const std::vector<const Box*>& of) {
        const Box* largest = nullptr;
        for (const Box* b : of)
            if (isText(*b) && (!largest || area(*b) > area(*largest))) largest = b;
        return largest;
    };
    std::vector<const Box*> printText;
    for (const Box* b : printed.empty() ? all : printed)
        if (isText(*b)) printText.push_back(b);
    // A page whose text is all thinner than its pictures and rules has its body among them.
    const Box* body = printText.empty() ? largestText(all) : largestText(printText);
    add(kColumns, page, MostSideBySide(printText));
    if (body) {
        add(kAboveBody, page, PerMille(body->top - print.top, printY));
        add(kBelowBody, page, PerMille(print.bottom - body->bottom, printY));
    }
    // The page's own proportions and the share of it the print takes, where the description
    // gives its size: the book's format and type area.
    double pageLength = 0, pageWidth = 0;
    const Rules::Relation* imageLength = relation("image_lenght", 1);
    const Rules::Relation* imageWidth = relation("image_width", 1);
    if (imageLength && imageWidth && valueOf(imageLength, page, pageLength) && valueOf(imageWidth, page, pageWidth) &&
        pageWidth > 0) {
        add(kPageAspect, page, qint64(std::lround(1000.0 * pageLength / pageWidth)));
        add(kPrintWidth, page, PerMille(printX, pageWidth / kImagePixelsPerUnit));
        if (pageLength > 0) add(kPrintHeight, page, PerMille(printY, pageLength / kImagePixelsPerUnit));
    }
}

}  // namespace PageRelative

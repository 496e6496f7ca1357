/*
 * Generates random test pages whose block types are known, and labels segmented blocks against
 * them. MakeSyntheticPage lays out rows of one to three columns on a letter-size 300-dpi grey
 * image and fills each cell with text, rules, a halftone picture or a drawing through one seeded
 * Painter. It records each inked box with its block type and packs the image into one-bit
 * PageBits. BlocksWithFeatures segments such bits on a bitmap reduced by 4 and computes textural
 * features per block. TypeFromItems and TypeFromReferenceBoxes scale a block back by 4 and label
 * it from boxes by black pixels or by covered area.
 */
#include "SyntheticPage.h"

#include "layout/image/ReducedBitmap.h"
#include "layout/model/Block.h"
#include "layout/model/LevelLay.h"
#include "layout/segmentation/PageBorders.h"
#include "layout/segmentation/Segmentation.h"
#include "layout/segmentation/TexturalFeatures.h"
#include "layout/skew/Histogram.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>

namespace {

constexpr int kWidth = 2550;   // 8.5 in at 300 dpi
constexpr int kHeight = 3300;  // 11 in
// Margin in pixels on every side of the page.
constexpr int kMargin = 150;

// One family is drawn per cell, so the typefaces on a page vary.
const char* const kFamilies[] = {"DejaVu Sans", "DejaVu Serif", "Nimbus Roman", "Nimbus Sans", "Nimbus Mono PS",
                                 "URW Bookman", "C059",         "P052",         "URW Gothic",  "DejaVu Sans Mono"};

// Owns the page image and the one random engine behind every choice, so a seed reproduces the same
// page only while calls keep the same order.
class Painter {
public:
    explicit Painter(unsigned seed) : m_random(seed), m_image(kWidth, kHeight, QImage::Format_Grayscale8)
    {
        m_image.fill(255);
    }

    // Bounds are inclusive, so Uniform(1, 3) gives 1, 2 or 3; Real draws from the half-open range
    // [low, high).
    int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    double Real(double low, double high) { return std::uniform_real_distribution<double>(low, high)(m_random); }
    bool Chance(double p) { return Real(0, 1) < p; }

    QString Word()
    {
        static const char kLetters[] = "etaoinshrdlucmfwypvbgkjqxz";
        QString word;
        const int length = Uniform(1, 10);
        for (int i = 0; i < length; ++i) {
            // Taking the lower of two draws favours the front of the list: index 0 comes with
            // probability 51/676 and index 25 only 1/676.
            const int index = std::min(Uniform(0, 25), Uniform(0, 25));  // common letters more often
            word += QLatin1Char(kLetters[index]);
        }
        if (Chance(0.15)) word[0] = word[0].toUpper();
        if (Chance(0.08)) word += QLatin1Char(Chance(0.5) ? ',' : '.');
        // The number replaces the whole word, dropping any capital or punctuation added above.
        if (Chance(0.03)) word = QString::number(Uniform(1, 9999));
        return word;
    }

    // A paragraph of wrapped lines in the box; answers the box actually inked.
    Rect Text(const Rect& box, int pixelSize, bool bold, const char* family)
    {
        QPainter p(&m_image);
        QFont font(QString::fromLatin1(family));
        font.setPixelSize(pixelSize);
        font.setBold(bold);
        font.setStyleStrategy(QFont::NoAntialias);
        p.setFont(font);
        p.setPen(Qt::black);
        const QFontMetrics metrics(font);
        // Line spacing is drawn once per paragraph, between 1.0 and 1.3 times the font height.
        const int lineHeight = static_cast<int>(metrics.height() * Real(1.0, 1.3));
        int y = box.top + metrics.ascent();
        int right = box.left, bottom = box.top;
        // A line is drawn only while its descent still fits in the box; words are added until the
        // next one would overflow the width.
        while (y + metrics.descent() <= box.bottom) {
            QString line;
            for (;;) {
                const QString next = line.isEmpty() ? Word() : line + QLatin1Char(' ') + Word();
                if (metrics.horizontalAdvance(next) > box.right - box.left) break;
                line = next;
            }
            // A first word wider than the box ends the paragraph.
            if (line.isEmpty()) break;
            p.drawText(box.left, y, line);
            right = std::max(right, box.left + metrics.horizontalAdvance(line));
            bottom = y + metrics.descent();
            y += lineHeight;
        }
        // The answered box runs from the box's top-left to the widest line's end and the last
        // line's descent; with no lines it has zero area, and add() then drops it.
        return Rect(box.left, box.top, right, bottom);
    }

    void Fill(const Rect& r)
    {
        QPainter p(&m_image);
        p.fillRect(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), Qt::black);
    }

    // A grey picture (smooth blobs and gradients) printed as a clustered-dot halftone.
    void Halftone(const Rect& r)
    {
        // Halftone cell size in pixels; each cell holds one dot centred in it.
        const int cell = Uniform(4, 8);
        std::vector<std::array<double, 4>> blobs(static_cast<size_t>(Uniform(3, 8)));
        // Each blob is x and y centre, radius and signed strength, and a negative strength
        // lightens the area.
        for (auto& b : blobs) b = {Real(r.left, r.right), Real(r.top, r.bottom), Real(80, 400), Real(-0.8, 0.8)};
        const double base = Real(0.2, 0.7);
        // A vertical gradient adds up to ±0.4 across the picture's height; max(1, ...) keeps a
        // zero height from dividing by zero.
        const double slope = Real(-0.4, 0.4) / std::max(1, r.bottom - r.top);
        for (int y = r.top; y < r.bottom; ++y) {
            uchar* row = m_image.scanLine(y);
            for (int x = r.left; x < r.right; ++x) {
                double grey = base + slope * (y - r.top);
                for (const auto& b : blobs) {
                    const double dx = (x - b[0]) / b[2], dy = (y - b[1]) / b[2];
                    grey += b[3] * std::exp(-(dx * dx + dy * dy));
                }
                grey = std::clamp(grey, 0.0, 1.0);  // darkness
                // A pixel is inked when its distance from the cell centre, scaled so the corners
                // reach 1, is below the darkness; darkness 0 leaves the cell white and 1 fills it.
                const double cx = (x % cell + 0.5) / cell - 0.5, cy = (y % cell + 0.5) / cell - 0.5;
                const double radius = std::sqrt(cx * cx + cy * cy) / 0.7071;
                if (radius < grey) row[x] = 0;
            }
        }
    }

    // Line art: strokes, circles, polygons and curves in the box.
    void Drawing(const Rect& r)
    {
        QPainter p(&m_image);
        const int shapes = Uniform(4, 12);
        for (int i = 0; i < shapes; ++i) {
            QPen pen(Qt::black, Uniform(2, 6));
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            // Points stay 10 pixels inside the box, so strokes stay close to its inside edge.
            auto point = [&] { return QPointF(Real(r.left + 10, r.right - 10), Real(r.top + 10, r.bottom - 10)); };
            switch (Uniform(0, 4)) {
            case 0: p.drawLine(point(), point()); break;
            case 1: {
                const QPointF c = point();
                const double radius = Real(20, std::min(r.right - r.left, r.bottom - r.top) / 3.0);
                // The ellipse height is 0.5 to 1 times its width, and its bounding rectangle is
                // cut to the box, so the shape drawn lies inside it.
                QRectF e(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius * Real(0.5, 1.0));
                p.drawEllipse(e.intersected(QRectF(r.left, r.top, r.right - r.left, r.bottom - r.top)));
                break;
            }
            case 2: {
                QPolygonF polygon;
                for (int k = Uniform(3, 6); k > 0; --k) polygon << point();
                p.drawPolygon(polygon);
                break;
            }
            case 3: {
                QPainterPath path(point());
                path.cubicTo(point(), point(), point());
                p.drawPath(path);
                break;
            }
            default: p.drawRect(QRectF(point(), point()).normalized()); break;
            }
        }
    }

    const QImage& image() const { return m_image; }

private:
    std::mt19937 m_random;
    QImage m_image;
};

// Inverted rectangles count as zero, which lets Area serve as an overlap test.
int Area(const Rect& r)
{
    return std::max(0, r.right - r.left) * std::max(0, r.bottom - r.top);
}

// Comes out inverted when a and b do not overlap, and Area reports that as 0.
Rect Intersection(const Rect& a, const Rect& b)
{
    return Rect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom));
}

}  // namespace

PageBits PageBits::FromImage(const QImage& image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    PageBits page;
    page.width = grey.width();
    page.height = grey.height();
    // Rows are padded to a multiple of 32 bits; for example, width 2550 gives (2550 + 31) / 32 * 4
    // = 320 bytes.
    page.bytesPerRow = (page.width + 31) / 32 * 4;
    // Every bit starts at 1 (white), so padding stays white; pixels darker than 128 clear their
    // bit, with the leftmost pixel in the high bit.
    page.bits.assign(static_cast<size_t>(page.bytesPerRow) * static_cast<size_t>(page.height), 0xFF);
    for (int y = 0; y < page.height; ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < page.width; ++x)
            if (row[x] < 128)
                page.bits[static_cast<size_t>(y) * static_cast<size_t>(page.bytesPerRow) +
                          static_cast<size_t>(x / 8)] &= static_cast<std::uint8_t>(~(0x80 >> (x % 8)));
    }
    return page;
}

SyntheticPage MakeSyntheticPage(unsigned seed)
{
    Painter painter(seed);
    SyntheticPage result;
    // Boxes with no area, such as text that found no room, are not recorded.
    auto add = [&](const Rect& r, int type) {
        if (Area(r) > 0) result.items.push_back({r, type});
    };

    int y = kMargin;
    // A new row starts only while more than 150 pixels remain above the bottom margin.
    while (y < kHeight - kMargin - 150) {
        const int columns = painter.Uniform(1, 3);
        const int gutter = painter.Uniform(60, 120);
        // For example, three columns with a gutter of 90 give (2550 - 300 - 180) / 3 = 690 pixels
        // each.
        const int columnWidth = (kWidth - 2 * kMargin - (columns - 1) * gutter) / columns;
        // The last row is cut short so it ends at the bottom margin.
        const int rowHeight = std::min(painter.Uniform(150, 900), kHeight - kMargin - y);
        for (int c = 0; c < columns; ++c) {
            const int left = kMargin + c * (columnWidth + gutter);
            const Rect box(left, y, left + columnWidth, y + rowHeight);
            // kind works as a percentage: 0–44 body text, 45–54 heading, 55–62 horizontal rule,
            // 63–68 vertical rule, 69–80 halftone, 81–90 drawing, and 91–99 a mixed cell when the
            // row is tall enough, otherwise an empty cell.
            const int kind = painter.Uniform(0, 99);
            const char* family = kFamilies[painter.Uniform(0, static_cast<int>(std::size(kFamilies)) - 1)];
            if (kind < 45) {  // body text, 7 to 14 points
                add(painter.Text(box, painter.Uniform(29, 58), painter.Chance(0.1), family), kBlockText);
            } else if (kind < 55) {  // a heading, 18 to 40 points, one or two lines
                const int size = painter.Uniform(75, 165);
                // The heading box is at most 2.5 font sizes tall, which leaves room for about two
                // lines.
                const Rect heading(box.left, box.top, box.right, box.top + std::min(rowHeight, size * 5 / 2));
                add(painter.Text(heading, size, painter.Chance(0.6), family), kBlockText);
            } else if (kind < 63) {  // a horizontal rule, text below it
                const int thickness = painter.Uniform(3, 16);
                const Rect rule(box.left, box.top, box.left + painter.Uniform(columnWidth / 3, columnWidth),
                                box.top + thickness);
                painter.Fill(rule);
                add(rule, kBlockHorizontalLine);
                // Text goes under the rule only when more than 80 pixels remain below it.
                const Rect below(box.left, rule.bottom + painter.Uniform(40, 90), box.right, box.bottom);
                if (below.bottom - below.top > 80)
                    add(painter.Text(below, painter.Uniform(29, 50), false, family), kBlockText);
            } else if (kind < 69) {  // a vertical rule beside text
                const int thickness = painter.Uniform(3, 14);
                const Rect rule(box.left, box.top, box.left + thickness, box.bottom);
                painter.Fill(rule);
                add(rule, kBlockVerticalLine);
                const Rect beside(rule.right + painter.Uniform(50, 100), box.top, box.right, box.bottom);
                if (beside.right - beside.left > 150)
                    add(painter.Text(beside, painter.Uniform(29, 50), false, family), kBlockText);
            } else if (kind < 81) {  // a halftone picture
                const Rect picture(box.left, box.top, box.left + painter.Uniform(columnWidth / 2, columnWidth),
                                   box.bottom);
                if (picture.bottom - picture.top > 120) {
                    painter.Halftone(picture);
                    add(picture, kBlockImage);
                }
            } else if (kind < 91) {  // a line drawing
                const Rect drawing(box.left, box.top, box.left + painter.Uniform(columnWidth / 2, columnWidth),
                                   box.bottom);
                if (drawing.bottom - drawing.top > 120) {
                    painter.Drawing(drawing);
                    add(drawing, kBlockGraphic);
                }
            } else if (rowHeight > 300) {  // a picture with its text touching it: one mixed block
                const int split = box.top + (rowHeight * painter.Uniform(40, 70)) / 100;
                const Rect picture(box.left, box.top, box.right, split);
                painter.Halftone(picture);
                add(picture, kBlockImage);
                // The caption box starts up to 12 pixels above the split, so its text can touch
                // the picture; picture and caption are recorded as separate image and text items.
                const Rect caption(box.left, split - painter.Uniform(0, 12), box.right, box.bottom);
                add(painter.Text(caption, painter.Uniform(33, 50), false, family), kBlockText);
            }
        }
        // The gap before the next row is 60 to 160 pixels.
        y += rowHeight + painter.Uniform(60, 160);
    }
    result.page = PageBits::FromImage(painter.image());
    return result;
}

SegmentedPage BlocksWithFeatures(const PageBits& page)
{
    SegmentedPage result;
    // The bitmap is built from the page's bits with a last argument of 4, the same factor
    // TypeFromItems multiplies block coordinates by; the result owns it, so later steps can still
    // reach it.
    result.reduced = std::make_unique<CReducedBitmap>(page.bits.data(), page.height, page.width, page.bytesPerRow,
                                                      page.bytesPerRow, 4);
    // The page's borders are paper before anything is measured on it, as in the page analysis.
    PixelPlane plane = result.reduced->ToPlane();
    // The cleared plane is written back only when ClearPageBorders reports a non-zero count.
    if (ClearPageBorders(plane) > 0) result.reduced->SetPixels(plane);
    const CReducedBitmap& reduced = *result.reduced;
    int pageBand = 0;
    // The spread factor is measured on the full-resolution bits and the band on the reduced
    // bitmap, and both feed the threshold proposal.
    const double spread = CHistogram(page.bits.data(), page.height, page.bytesPerRow).GetSpreadFactor(pageBand, 1.0f);
    int band = 0;
    CHistogram(reduced.GetBits(), reduced.GetRows(), reduced.GetUsedBytesPerRow()).GetSpreadFactor(band, 1.0f);
    // Every page here is a 300-dpi page, proposed thresholds as the workbench proposes them.
    const SmoothingThresholds t = ProposeSmoothingThresholds(reduced.GetCols(), spread, band, 300);
    result.blocks = std::make_unique<CLevelLay>();
    // Features are computed only when segmentation reports success, and null block entries are
    // skipped.
    if (SegmentPage(reduced, SegmentationRules::WithThresholds(t), *result.blocks).ok())
        for (int i = 0; i < result.blocks->GetCount(); ++i)
            if (CBlock* block = result.blocks->GetAt(i)) ComputeTexturalFeatures(reduced, *block);
    return result;
}

int TypeFromItems(const PageBits& page, const Rect& block, const std::vector<TypedBox>& items)
{
    // Block coordinates are in reduced pixels; multiplying by 4 gives page pixels, the space of
    // the item rectangles.
    const Rect pixels(block.left * 4, block.top * 4, block.right * 4, block.bottom * 4);
    std::map<int, long long> black;
    long long total = 0;
    for (const TypedBox& item : items) {
        const Rect common = Intersection(pixels, item.rect);
        if (Area(common) == 0) continue;
        long long count = 0;
        // The loops stop at the page's edge.
        for (int y = common.top; y < std::min(common.bottom, page.height); ++y)
            for (int x = common.left; x < std::min(common.right, page.width); ++x) count += page.IsBlack(x, y);
        black[item.type] += count;
        total += count;
    }
    // When no item has a black pixel under the block, the answer is 0.
    if (total == 0) return 0;
    // A type wins when it holds at least 85% of the counted black pixels; for example, 900 text
    // and 100 image pixels give text at 90%, and otherwise the block is mixed.
    for (const auto& [type, count] : black)
        if (count * 100 >= total * 85) return type;
    return kBlockMixed;
}

int TypeFromReferenceBoxes(const Rect& block, const std::vector<TypedBox>& boxes)
{
    const Rect pixels(block.left * 4, block.top * 4, block.right * 4, block.bottom * 4);
    std::map<int, long long> covered;
    // Covered area is summed per type over every reference box.
    for (const TypedBox& box : boxes) covered[box.type] += Area(Intersection(pixels, box.rect));
    int best = 0;
    long long bestArea = 0;
    for (const auto& [type, area] : covered)
        if (area > bestArea) best = type, bestArea = area;
    // The best type must cover at least half the block's area, otherwise the answer is 0; for
    // example, a 100 × 100 block needs 5000 covered pixels.
    return bestArea * 2 >= static_cast<long long>(Area(pixels)) ? best : 0;
}

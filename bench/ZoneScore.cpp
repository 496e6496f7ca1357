/*
 * Scores the rectangles a layout step found on a page against labelled zones read from text files.
 * The readers turn zone files (each zone given a role from its kind) and peer listings of regions,
 * text blocks or pictures into rectangles. ScoreAgainstZones reports area coverage, precision,
 * recall and F1 from a one-to-one IoU match, plus counts of split zones and merging rectangles.
 * ScoreRoles builds per-role counts on the same matching and containment tests. Every area total
 * goes through UnionArea, so overlapping rectangles are counted once.
 */
#include "ZoneScore.h"

#include <QFile>
#include <QTextStream>

#include <algorithm>

namespace {

// Calls `line` with the blank-separated fields of each line of a text file that has at least
// `minFields` of them; a file that does not open gives no lines.
template <typename Line>
void ForEachFieldLine(const QString& path, int minFields, Line line)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return;
    QTextStream in(&file);
    while (!in.atEnd()) {
        // simplified() turns tabs and runs of blanks into single spaces, so fields may be
        // separated by any whitespace.
        const QStringList f = in.readLine().simplified().split(' ', Qt::SkipEmptyParts);
        if (f.size() >= minFields) line(f);
    }
}

// Area of the union of `rects`, by sweeping the distinct x edges: exact and fast enough for a
// few hundred rectangles.
long long UnionArea(const std::vector<Rect>& rects)
{
    // Only rectangles with positive area give edges. Between two neighbouring distinct x values
    // the set of covering rectangles does not change, so each strip can be measured as one piece.
    std::vector<int> xs;
    for (const Rect& r : rects)
        if (r.Area() > 0) xs.insert(xs.end(), {r.left, r.right});
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    long long total = 0;
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
        std::vector<std::pair<int, int>> spans;
        for (const Rect& r : rects)
            if (r.Area() > 0 && r.left <= xs[i] && r.right >= xs[i + 1]) spans.emplace_back(r.top, r.bottom);
        std::sort(spans.begin(), spans.end());
        long long covered = 0;
        int top = 0, bottom = 0;
        bool open = false;
        for (const auto& [t, b] : spans) {
            // Merges the sorted y spans into disjoint runs; a span that starts exactly at the
            // current bottom joins the run. For example, (0,10), (5,20), (30,40) gives 20 + 10 =
            // 30.
            if (!open || t > bottom) {
                if (open) covered += bottom - top;
                top = t;
                bottom = b;
                open = true;
            } else {
                bottom = std::max(bottom, b);
            }
        }
        if (open) covered += bottom - top;
        // A strip 4 wide with 30 covered adds 120.
        total += covered * (xs[i + 1] - xs[i]);
    }
    return total;
}

// One rectangle for each overlapping pair drawn from a and b. Pieces can overlap each other, so
// callers pass them to UnionArea rather than summing their areas.
std::vector<Rect> Intersections(const std::vector<Rect>& a, const std::vector<Rect>& b)
{
    std::vector<Rect> pieces;
    for (const Rect& x : a)
        for (const Rect& y : b)
            if (Rect::OverlapArea(x, y) > 0)
                pieces.emplace_back(std::max(x.left, y.left), std::max(x.top, y.top), std::min(x.right, y.right),
                                    std::min(x.bottom, y.bottom));
    return pieces;
}

// Pairs of found rectangles and zones matched one-to-one at IoU >= 0.5, best IoU first:
// for each zone the index of its found rectangle, or -1.
std::vector<int> MatchOneToOne(const std::vector<Rect>& found, const std::vector<Rect>& zones)
{
    struct Pair {
        double iou;
        int f, z;
    };
    std::vector<Pair> pairs;
    for (int i = 0; i < static_cast<int>(found.size()); ++i)
        for (int j = 0; j < static_cast<int>(zones.size()); ++j) {
            const long long common = Rect::OverlapArea(found[i], zones[j]);
            if (common == 0) continue;
            // The denominator is the union area of the two rectangles, so an IoU of 0.5 means the
            // overlap is half of their union.
            const double iou = static_cast<double>(common) / (found[i].Area() + zones[j].Area() - common);
            if (iou >= 0.5) pairs.push_back({iou, i, j});
        }
    // Takes pairs greedily in falling IoU order, keeping a pair only when both its rectangle and
    // its zone are still free. stable_sort keeps ties in found-then-zone order, so results are
    // repeatable. For example, found 0 scores 0.9 with zone 0 and found 1 scores 0.7 with zone 0:
    // found 0 takes zone 0 and found 1 stays unmatched.
    std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.iou > b.iou; });
    std::vector<bool> foundUsed(found.size());
    std::vector<int> match(zones.size(), -1);
    for (const Pair& p : pairs) {
        if (foundUsed[p.f] || match[p.z] >= 0) continue;
        foundUsed[p.f] = true;
        match[p.z] = p.f;
    }
    return match;
}

QString RoleOfKind(const QString& kind)
{
    static const std::map<QString, QString> roles = {
        {"Text:paragraph", "body"},          {"Text", "body"},
        {"Text:heading", "heading"},         {"Text:header", "running-head"},
        {"Header/Footer", "running-head"},   {"Text:page-number", "page-number"},
        {"Text:footnote", "footnote"},       {"Text:footnote-continued", "footnote"},
        {"Text:marginalia", "marginal-note"}, {"Text:caption", "caption"},
        {"Caption", "caption"},              {"Text:signature-mark", "signature-mark"},
        {"Text:catch-word", "signature-mark"}, {"Separator", "separator"},
        {"Table", "table"}};
    // Exact kinds are looked up first, so "Text:heading" maps to heading before the "Text" prefix
    // rule can make it body.
    const auto it = roles.find(kind);
    if (it != roles.end()) return it->second;
    if (kind.startsWith("Graphic") || kind.startsWith("Image")) return QStringLiteral("picture");
    if (kind.startsWith("Text")) return QStringLiteral("body");
    return QStringLiteral("other");
}

}  // namespace

bool RoleZone::IsText() const
{
    return role != QLatin1String("picture") && role != QLatin1String("separator") && role != QLatin1String("table") &&
           role != QLatin1String("other");
}

std::vector<RoleZone> ReadRoleZones(const QString& path)
{
    std::vector<RoleZone> zones;
    // Files not ending in .uzn give inclusive sizes, so one pixel is added: a width of 99 becomes
    // 100. The fields are left, top, width, height and kind.
    const bool inclusive = !path.endsWith(QLatin1String(".uzn"));
    ForEachFieldLine(path, 5, [&](const QStringList& f) {
        const int left = f[0].toInt(), top = f[1].toInt();
        const int width = f[2].toInt() + (inclusive ? 1 : 0), height = f[3].toInt() + (inclusive ? 1 : 0);
        if (width > 0 && height > 0) zones.push_back({Rect(left, top, left + width, top + height), RoleOfKind(f[4])});
    });
    return zones;
}

std::vector<Rect> ReadPeerRegions(const QString& path)
{
    std::vector<Rect> blocks;
    ForEachFieldLine(path, 5, [&](const QStringList& f) {
        // Field 0 is the kind; how the four numbers are read depends on it.
        const int a = f[1].toInt(), b = f[2].toInt(), c = f[3].toInt(), d = f[4].toInt();
        const QString& kind = f[0];
        if (kind == QLatin1String("textblock") || kind == QLatin1String("halftone"))
            blocks.emplace_back(a, b, a + c, b + d);  // x y w h
        else if (kind != QLatin1String("textline") && !kind.endsWith(QLatin1String("_LINE")) &&
                 kind != QLatin1String("NOISE"))
            blocks.emplace_back(a, b, c, d);  // x0 y0 x1 y1
    });
    return blocks;
}

std::vector<Rect> ReadPeerPictures(const QString& path)
{
    std::vector<Rect> blocks;
    ForEachFieldLine(path, 5, [&](const QStringList& f) {
        const int a = f[1].toInt(), b = f[2].toInt(), c = f[3].toInt(), d = f[4].toInt();
        if (f[0] == QLatin1String("halftone"))
            blocks.emplace_back(a, b, a + c, b + d);  // x y w h
        else if (f[0].endsWith(QLatin1String("_IMAGE")))
            blocks.emplace_back(a, b, c, d);  // x0 y0 x1 y1
    });
    return blocks;
}

namespace {

// The pieces lying inside each whole: at least 60 % of the piece in it and under 20 % in
// any other whole.
std::vector<std::vector<int>> PiecesInside(const std::vector<Rect>& pieces, const std::vector<Rect>& wholes)
{
    std::vector<std::vector<int>> inside(wholes.size());
    for (int p = 0; p < static_cast<int>(pieces.size()); ++p) {
        const long long area = pieces[p].Area();
        if (area <= 0) continue;
        int home = -1;
        bool elsewhere = false;
        for (int w = 0; w < static_cast<int>(wholes.size()); ++w) {
            const long long common = Rect::OverlapArea(pieces[p], wholes[w]);
            // The first whole holding at least 60 % becomes the home. Any other whole holding at
            // least 20 %, including a second 60 % holder, marks the piece as elsewhere and
            // excludes it. For example, a piece of area 100 with 70 in whole 0 and 25 in whole 1
            // lies inside neither.
            if (common * 10 >= area * 6 && home < 0)
                home = w;
            else if (common * 5 >= area)
                elsewhere = true;
        }
        if (home >= 0 && !elsewhere) inside[home].push_back(p);
    }
    return inside;
}

double IoU(const Rect& a, const Rect& b)
{
    const long long common = Rect::OverlapArea(a, b);
    // Returns 0 when the rectangles do not overlap, which also avoids dividing by zero when both
    // are empty.
    return common ? static_cast<double>(common) / (a.Area() + b.Area() - common) : 0;
}

}  // namespace

RoleScore ScoreRoles(const std::vector<Rect>& found, const std::vector<Rect>& textFound,
                     const std::vector<Rect>& pictureFound, const std::vector<RoleZone>& zones)
{
    RoleScore score;
    std::vector<Rect> rects, textRects;
    for (const RoleZone& z : zones) {
        rects.push_back(z.rect);
        if (z.IsText()) textRects.push_back(z.rect);
    }
    // Matches against the zones of every role; the counts below are then tallied under each zone's
    // role.
    const std::vector<int> match = MatchOneToOne(found, rects);
    for (std::size_t i = 0; i < zones.size(); ++i) {
        ++score.regions[zones[i].role];
        if (match[i] >= 0) ++score.matched[zones[i].role];
    }
    for (const Rect& f : found) {
        std::vector<QString> held;
        // A found rectangle holds a zone when it covers at least half of the zone's area;
        // separators are ignored and each role is recorded once. The roles are sorted, so the key
        // is alphabetical, e.g. "body + heading".
        for (const RoleZone& z : zones)
            if (z.role != QLatin1String("separator") && Rect::OverlapArea(f, z.rect) * 2 >= z.rect.Area() &&
                std::find(held.begin(), held.end(), z.role) == held.end())
                held.push_back(z.role);
        std::sort(held.begin(), held.end());
        for (std::size_t a = 0; a < held.size(); ++a)
            for (std::size_t b = a + 1; b < held.size(); ++b) ++score.joins[held[a] + " + " + held[b]];
    }
    const auto box = [](const std::vector<Rect>& rects, const std::vector<int>& members) {
        Rect united;
        for (int m : members) united.Union(united, rects[m]);
        return united;
    };
    const std::vector<std::vector<int>> inside = PiecesInside(found, rects);
    for (std::size_t i = 0; i < zones.size(); ++i) {
        // A zone counts as found tolerantly when the found rectangles lying inside it, boxed
        // together, reach IoU 0.5 with it. A zone covered this way by more than one rectangle is
        // also listed as split.
        if (IoU(box(found, inside[i]), zones[i].rect) < 0.5) continue;
        ++score.foundTolerant[zones[i].role];
        score.piecesOfFound[zones[i].role] += static_cast<int>(inside[i].size());
        if (inside[i].size() > 1)
            score.foundSplit.push_back({zones[i].rect, zones[i].role, static_cast<int>(inside[i].size())});
    }
    // The regions of one role inside one found rectangle (paragraphs of one text block).
    std::map<QString, std::vector<int>> byRole;
    for (int i = 0; i < static_cast<int>(zones.size()); ++i) byRole[zones[i].role].push_back(i);
    for (const auto& [role, members] : byRole) {
        std::vector<Rect> own;
        for (int i : members) own.push_back(rects[i]);
        // The roles swap places here: the zones of one role are the pieces and the found
        // rectangles are the wholes. Zones count as joined when their box matches the found
        // rectangle that contains them.
        const std::vector<std::vector<int>> held = PiecesInside(own, found);
        for (std::size_t f = 0; f < found.size(); ++f)
            if (!held[f].empty() && IoU(box(own, held[f]), found[f]) >= 0.5)
                score.foundJoined[role] += static_cast<int>(held[f].size());
    }
    std::vector<Rect> labelled, pictures;
    for (const RoleZone& z : zones) {
        if (z.role != QLatin1String("separator")) labelled.push_back(z.rect);
        if (z.role == QLatin1String("picture")) pictures.push_back(z.rect);
    }
    score.found = static_cast<int>(found.size());
    for (const Rect& f : found)
        score.unlabelled += UnionArea(Intersections({f}, labelled)) * 2 < f.Area();
    score.pictures = static_cast<int>(pictures.size());
    score.pictureFound = static_cast<int>(pictureFound.size());
    for (int m : MatchOneToOne(pictureFound, pictures)) score.picturesMatched += m >= 0;
    // The F1 compares text-only found rectangles with text zones, while coverage measures all
    // found rectangles against the text zones.
    const ZoneScore text = ScoreAgainstZones(textFound, textRects);
    score.coverage = ScoreAgainstZones(found, textRects).coverage;
    score.textF1 = text.f1;
    return score;
}

std::vector<Rect> ReadUznZones(const QString& path)
{
    std::vector<Rect> zones;
    ForEachFieldLine(path, 4, [&](const QStringList& f) {
        const int left = f[0].toInt(), top = f[1].toInt(), width = f[2].toInt(), height = f[3].toInt();
        if (width > 0 && height > 0) zones.emplace_back(left, top, left + width, top + height);
    });
    return zones;
}

std::vector<Rect> ReadPeerTextBlocks(const QString& path)
{
    std::vector<Rect> blocks;
    ForEachFieldLine(path, 5, [&](const QStringList& f) {
        const int a = f[1].toInt(), b = f[2].toInt(), c = f[3].toInt(), d = f[4].toInt();
        if (f[0] == QLatin1String("textblock"))
            blocks.emplace_back(a, b, a + c, b + d);  // x y w h
        else if (f[0].endsWith(QLatin1String("_TEXT")))
            blocks.emplace_back(a, b, c, d);  // x0 y0 x1 y1
    });
    return blocks;
}

ZoneScore ScoreAgainstZones(const std::vector<Rect>& found, const std::vector<Rect>& zones)
{
    ZoneScore s;
    s.found = static_cast<int>(found.size());
    s.zones = static_cast<int>(zones.size());
    const long long zoneArea = UnionArea(zones);
    // Coverage is the union of the overlap pieces over the union of the zones; if the zones have
    // no area, coverage keeps its default.
    if (zoneArea > 0) s.coverage = static_cast<double>(UnionArea(Intersections(found, zones))) / zoneArea;

    int matches = 0;
    for (int m : MatchOneToOne(found, zones)) matches += m >= 0;
    // An empty side gives 0 instead of dividing by zero.
    s.precision = s.found ? static_cast<double>(matches) / s.found : 0;
    s.recall = s.zones ? static_cast<double>(matches) / s.zones : 0;
    s.f1 = s.precision + s.recall > 0 ? 2 * s.precision * s.recall / (s.precision + s.recall) : 0;

    for (const Rect& z : zones) {
        int holders = 0;
        // A zone counts as split when two or more found rectangles each hold at least 10 % of its
        // area.
        for (const Rect& f : found) holders += Rect::OverlapArea(f, z) * 10 >= z.Area();
        s.splits += holders >= 2;
    }
    for (const Rect& f : found) {
        int held = 0;
        // A found rectangle counts as a merge when it covers at least half of each of two or more
        // zones.
        for (const Rect& z : zones) held += Rect::OverlapArea(f, z) * 2 >= z.Area();
        s.merges += held >= 2;
    }
    return s;
}

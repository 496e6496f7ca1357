/*
 * Turns a layout's sections and columns into fact texts of the description language, and turns
 * correction operations into target facts. DescriptionList has Describe fill one Collections per
 * kind of area, then writes them predicate by predicate, sections before columns. UnknownTargets
 * and KnownTargets walk the same group candidates and area names through AllGroupCandidates and
 * AllAreaNames, so their facts come in the same order. KnownTargets and CheckOperations both parse
 * operations through OperationTarget, so any operation CheckOperations passes yields a target.
 */
#include "relational/AreaDescription.h"

#include "layout/model/Layout.h"
#include "relational/language/DescriptionLanguage.h"

#include <charconv>
#include <optional>

namespace AreaDescription {

namespace {

// OperationTarget matches these endings and strips them by their length to find the area list.
const QString kGroupEnding = QStringLiteral(") =. true");
const QString kVerticalEnding = QStringLiteral(") =. vertical");
const QString kHorizontalEnding = QStringLiteral(") =. horizontal");

using Description::AtomTerm;
using Description::Fact;
using Description::NumberTerm;
using Description::Term;

// Built once on first use and shared as the value of every relation fact.
const Term& True()
{
    static const Term value = AtomTerm(QStringLiteral("true"));
    return value;
}

// The target an operation text stands for, none for a text of no known form.
std::optional<QString> OperationTarget(const QString& operation)
{
    // The area list is the text between the first '(' and the ending, split on commas. For
    // "split(s3) =. vertical" (21 characters, ending 13), open is 5 and mid(6, 21 - 13 - 5 - 1 =
    // 2) gives "s3".
    const auto target = [&](const QString& ending, const char* value) {
        const int open = int(operation.indexOf(QLatin1Char('(')));
        std::vector<Term> areas;
        for (const QString& area : operation.mid(open + 1, operation.size() - ending.size() - open - 1).split(QLatin1Char(',')))
            areas.push_back(AtomTerm(area));
        return Fact(operation.left(open), std::move(areas), AtomTerm(QLatin1String(value))).ToText();
    };
    // A "split(" text with neither ending, or any other form, falls through to none.
    if (operation.startsWith(QLatin1String("group(")) && operation.endsWith(kGroupEnding))
        return target(kGroupEnding, "true");
    if (operation.startsWith(QLatin1String("split(")) && operation.endsWith(kVerticalEnding))
        return target(kVerticalEnding, "vertical");
    if (operation.startsWith(QLatin1String("split(")) && operation.endsWith(kHorizontalEnding))
        return target(kHorizontalEnding, "horizontal");
    return std::nullopt;
}

// The text share of an area: text blocks / blocks (1 when none) * 100 in single precision,
// rounded as printf's "%.0f" does.
Term TextShare(const CRegionArea& area)
{
    // Blocks that are null or not text add nothing to count but still add to the divisor. For 3
    // text blocks of 4 the share is 75; for 2 of 3 it is 66.67, written as 67; an area with no
    // blocks gives 0.
    float count = 0;
    for (const CBlock* block : area.GetBlocks()) {
        if (block && block->GetType() == kBlockText) count += 1;
    }
    const int blocks = static_cast<int>(area.GetBlocks().size());
    float share = count / static_cast<float>(blocks > 0 ? blocks : 1);
    share = share * 100;
    // With precision 0 the text has no decimal point, so it parses whole as a long long.
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(share), std::chars_format::fixed, 0);
    return NumberTerm(QString::fromLatin1(buffer, result.ptr - buffer).toLongLong());
}

// A lies on top of B: B starts below A's bottom, the extents overlap horizontally and no
// other area of the kind lies in the gap.
bool OnTop(const CLayout& layout, int kind, const Rect& a, const Rect& b)
{
    // Equal rectangles are excluded, and the gap check must answer exactly 1.
    return a.bottom < b.top && !(a == b) && a.left < b.right && b.left < a.right &&
           layout.IsGapFreeOnTop(kind, a, b) == 1;
}

// L lies to the left of R, with overlapping vertical extents and nothing of the kind between.
bool LeftOf(const CLayout& layout, int kind, const Rect& l, const Rect& r)
{
    // The gap check takes the right rectangle first, then the left.
    return r.left > l.right && !(l == r) && l.top < r.bottom && r.top < l.bottom &&
           layout.IsGapFreeToRight(kind, r, l) == 1;
}

// The fact collections of one kind of area, in the order they are written.
struct Collections {
    // One entry per area in each list (per found pair for onTop and toRight), so DescriptionList
    // can write every width before any height.
    QStringList type, width, height, x, y, onTop, toRight, partOf, noBlocks, perText;
};

template <typename List>
void Describe(const CLayout& layout, const List& areas, int kind, QChar prefix, Vocabulary vocabulary, Collections& out)
{
    // In the training vocabulary, for prefix 's', "width" becomes "width_s" and "on_top" becomes
    // "s_on_top_s", and no type facts are written; otherwise the names stay plain.
    const bool training = vocabulary == Vocabulary::Training;
    const QString suffix = training ? QStringLiteral("_") + prefix : QString();
    const QString kindWord = prefix == QLatin1Char('s') ? QStringLiteral("section") : QStringLiteral("column");
    const QString relationPrefix = training ? QString(prefix) + QStringLiteral("_") : QString();
    const QString relationSuffix = training ? QStringLiteral("_") + prefix : QString();
    // An area's atom is the kind's letter before its name, the same naming AllAreaNames and
    // GroupCandidates use.
    const auto named = [&](const auto& area) { return AtomTerm(prefix + area->GetName()); };
    const auto unary = [&](const char* predicate, const Term& name, const Term& value) {
        return Fact(QLatin1String(predicate) + suffix, name, value).ToText();
    };
    const auto binary = [&](const char* predicate, const Term& a, const Term& b) {
        return Fact(relationPrefix + QLatin1String(predicate) + relationSuffix, a, b, True()).ToText();
    };

    for (const auto& area : areas) {
        const Rect& r = area->GetRect();
        const Term name = named(area);
        if (!training) out.type.append(Fact(QStringLiteral("type"), name, AtomTerm(kindWord)).ToText());
        out.width.append(unary("width", name, NumberTerm(r.Width())));
        out.height.append(unary("height", name, NumberTerm(r.Height())));
        out.x.append(unary("x_pos_centre", name, NumberTerm((r.left + r.right) / 2)));
        out.y.append(unary("y_pos_centre", name, NumberTerm((r.top + r.bottom) / 2)));
        // The area under way is the upper one here and the right one below, so each ordered pair
        // gives at most one fact of each relation.
        for (const auto& below : areas) {
            if (OnTop(layout, kind, r, below->GetRect())) out.onTop.append(binary("on_top", name, named(below)));
        }
        for (const auto& left : areas) {
            if (LeftOf(layout, kind, left->GetRect(), r)) out.toRight.append(binary("to_right", named(left), name));
        }
        // Compiled for section lists only; a section whose parent number matches no column gets no
        // part_of fact, and only the first match counts.
        if constexpr (std::is_same_v<List, CSectionList>) {
            for (const auto& column : layout.GetColumns()) {
                if (column->GetNumber() != area->GetParentNumber()) continue;
                // The fact names the column the section was cut from by the section's own
                // record of it.
                out.partOf.append(
                    Fact(QStringLiteral("part_of"), AtomTerm(QLatin1Char('c') + area->GetParentName()), name, True())
                        .ToText());
                break;
            }
        }
        // Counts all blocks, null ones included.
        out.noBlocks.append(unary("no_blocks", name, NumberTerm(qint64(area->GetBlocks().size()))));
        out.perText.append(unary("per_text", name, TextShare(*area)));
    }
}

// The pairs of areas of one kind that could be grouped: B after A in the list, their
// enclosing rectangle meets no other area of the kind, and both were cut from one region.
template <typename List, typename Visit>
void GroupCandidates(const CLayout& layout, const List& areas, int kind, QChar prefix, Visit visit)
{
    // Starting b after a visits each unordered pair once; callers that need both orders write
    // them.
    for (std::size_t a = 0; a < areas.size(); ++a) {
        for (std::size_t b = a + 1; b < areas.size(); ++b) {
            const auto& first = areas[a];
            const auto& second = areas[b];
            if (layout.CanGroup(kind, first->GetRect(), second->GetRect()) != 1) continue;
            // Sections of different regions are never offered as a group even when nothing lies
            // between them.
            if (first->GetParentName() != second->GetParentName()) continue;
            visit(prefix + first->GetName(), prefix + second->GetName());
        }
    }
}

// Sections are visited before columns, as in AllAreaNames.
template <typename Visit> void AllGroupCandidates(const CLayout& layout, Visit visit)
{
    GroupCandidates(layout, layout.GetSections(), kRegionSections, QLatin1Char('s'), visit);
    GroupCandidates(layout, layout.GetColumns(), kRegionColumns, QLatin1Char('c'), visit);
}

template <typename Visit> void AllAreaNames(const CLayout& layout, Visit visit)
{
    for (const auto& section : layout.GetSections()) visit(QLatin1Char('s') + section->GetName());
    for (const auto& column : layout.GetColumns()) visit(QLatin1Char('c') + column->GetName());
}

bool AnyContains(const QStringList& operations, const QString& text)
{
    for (const QString& operation : operations) {
        if (operation.contains(text)) return true;
    }
    return false;
}

}  // namespace

QString DescriptionList(const CLayout& layout, Vocabulary vocabulary)
{
    Collections sections;
    Collections columns;
    Describe(layout, layout.GetSections(), kRegionSections, QLatin1Char('s'), vocabulary, sections);
    Describe(layout, layout.GetColumns(), kRegionColumns, QLatin1Char('c'), vocabulary, columns);
    QStringList facts;
    // The fixed order interleaves the kinds per predicate; part_of has sections only.
    facts << sections.type << columns.type << sections.width << columns.width << sections.height << columns.height
          << sections.x << columns.x << sections.y << columns.y << sections.onTop << columns.onTop << sections.toRight
          << columns.toRight << sections.partOf << sections.noBlocks << columns.noBlocks << sections.perText
          << columns.perText;
    if (vocabulary == Vocabulary::Recognition) {
        // The recogniser's rules were learnt on pages read from TIFF files with one strip.
        const Term page = NumberTerm(1);
        facts << Fact(QStringLiteral("image_format"), page, AtomTerm(QStringLiteral("tif"))).ToText()
              << Fact(QStringLiteral("image_lenght"), page, NumberTerm(layout.GetImageLength())).ToText()
              << Fact(QStringLiteral("image_width"), page, NumberTerm(layout.GetImageWidth())).ToText()
              << Fact(QStringLiteral("strip_offset"), page, NumberTerm(178)).ToText()
              << Fact(QStringLiteral("resolution"), page, NumberTerm(layout.GetResolution())).ToText();
    }
    // With no areas in the training vocabulary the result is an empty string.
    return facts.join(QStringLiteral(",\n"));
}

QString UnknownTargets(const CLayout& layout)
{
    // Each item begins with a newline and items are joined by commas, so the text starts with a
    // newline and has no trailing comma; it is empty when the layout has no areas.
    QStringList items;
    const Term null = AtomTerm(QStringLiteral("null"));
    // Every candidate pair in both orders, and every area as a split, with the unknown value null.
    AllGroupCandidates(layout, [&](const QString& a, const QString& b) {
        items << QLatin1Char('\n') + Fact(QStringLiteral("group"), AtomTerm(a), AtomTerm(b), null).ToText();
        items << QLatin1Char('\n') + Fact(QStringLiteral("group"), AtomTerm(b), AtomTerm(a), null).ToText();
    });
    AllAreaNames(layout, [&](const QString& name) {
        items << QLatin1Char('\n') + Fact(QStringLiteral("split"), AtomTerm(name), null).ToText();
    });
    return items.join(QLatin1Char(','));
}

// Operations of no known form add no target here; CheckOperations is what refuses them.
QString KnownTargets(const CLayout& layout, const QStringList& operations)
{
    QStringList items;
    for (const QString& operation : operations) {
        if (const auto target = OperationTarget(operation)) items << *target;
    }
    // A pair named in either order by any operation gets no false facts; for example an operation
    // containing "(s1,s2)" removes both group(s1,s2) and group(s2,s1).
    AllGroupCandidates(layout, [&](const QString& a, const QString& b) {
        if (AnyContains(operations, QLatin1Char('(') + a + QLatin1Char(',') + b + QLatin1Char(')')) ||
            AnyContains(operations, QLatin1Char('(') + b + QLatin1Char(',') + a + QLatin1Char(')')))
            return;
        const Term no = AtomTerm(QStringLiteral("false"));
        items << QLatin1Char('\n') + Fact(QStringLiteral("group"), AtomTerm(a), AtomTerm(b), no).ToText();
        items << QLatin1Char('\n') + Fact(QStringLiteral("group"), AtomTerm(b), AtomTerm(a), no).ToText();
    });
    AllAreaNames(layout, [&](const QString& name) {
        // An area named alone in parentheses by any operation is not marked nosplit.
        if (AnyContains(operations, QLatin1Char('(') + name + QLatin1Char(')'))) return;
        items << QLatin1Char('\n') + Fact(QStringLiteral("split"), AtomTerm(name), AtomTerm(QStringLiteral("nosplit"))).ToText();
    });
    return items.join(QLatin1Char(','));
}

WriteResult CheckOperations(const QStringList& operations)
{
    // Stops at the first operation of no known form; an empty list passes.
    for (const QString& operation : operations) {
        if (!OperationTarget(operation))
            return WriteResult::Failed(
                QStringLiteral("The correction \"%1\" is neither a split nor a group of sections or columns.")
                    .arg(operation));
    }
    return WriteResult::Ok();
}

}  // namespace AreaDescription

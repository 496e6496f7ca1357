// The bounds a label clause found is given beyond what the search set: room past the taught
// extremes, halfway to another label's areas, and the sizes of area and type it keeps to.
#include "tools/naxo/Learning.h"

#include "relational/rules/PageRelative.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Naxo {

namespace {

// The room a bound learnt from the values [low, high] of the areas a clause was taught leaves
// beyond the extreme it bounds: half their spread, and at least a tenth of the extreme, as the
// next volume's three-digit page numbers are a digit wider than the widest taught.
constexpr double kRoomOfSpread = 0.5;
constexpr double kRoomOfExtreme = 0.1;

double RoomBeyond(double low, double high, bool above)
{
    return std::max(kRoomOfSpread * (high - low), kRoomOfExtreme * std::fabs(above ? high : low));
}

}  // namespace

// Widens each bound of a label clause on a size or position of the area past the extreme
// of the areas it covers by the room RoomBeyond leaves, up to halfway to the nearest
// negative example the widened clause would take: a bound at the taught extremes leaves
// the next volume's wider page numbers to the body. Ranks are counts and stay; the label
// of most areas is the default, which takes the areas its rules do not reach anyway.
void Learner::LeaveRoom(const Concept& c, std::vector<Lit>& body)
{
    for (Lit& literal : body) {
        const Predicate& predicate = m_training.predicates[size_t(literal.predicate)];
        if (literal.value.kind != Slot::Kind::Interval || literal.args.size() != 1 ||
            literal.args.front() != Rules::VariableSlot(0) || predicate.name.endsWith(QLatin1String("_rank")))
            continue;
        double low = std::numeric_limits<double>::infinity(), high = -low;
        for (const Example& e : m_examples)
            if (e.positive && Covers(c, body, e, true))
                if (const auto v = NumberOf(e, literal.predicate)) {
                    low = std::min(low, *v);
                    high = std::max(high, *v);
                }
        if (low > high) continue;
        for (const bool above : {true, false}) {
            double& bound = above ? literal.value.high : literal.value.low;
            const double edge = above ? predicate.DomainHigh() : predicate.DomainLow();
            const double extreme = above ? high : low;
            const double room = RoomBeyond(low, high, above);
            const double wanted = above ? extreme + room : extreme - room;
            if (bound == edge || (above ? wanted <= bound : wanted >= bound)) continue;
            // The negatives the clause takes with this side open, beyond the bound.
            const double kept = bound;
            bound = edge;
            double nearest = edge;
            for (const Example& e : m_examples)
                if (!e.positive && Covers(c, body, e, false))
                    if (const auto v = NumberOf(e, literal.predicate); v && (above ? *v > kept : *v < kept))
                        nearest = above ? std::min(nearest, *v) : std::max(nearest, *v);
            bound = above ? std::min(wanted, nearest == edge ? wanted : ThresholdBetween(extreme, nearest))
                          : std::max(wanted, nearest == edge ? wanted : ThresholdBetween(extreme, nearest));
            bound = above ? std::max(bound, kept) : std::min(bound, kept);
        }
    }
}

// The body of a clause of no role as it may answer the label false: each numeric bound
// beyond which all the label's areas lie is drawn back to halfway between the areas of no
// role it covers and the nearest of the label's. The clause's bounds were set against the
// default label's areas; that it holds for none of this label's does not show that an area
// a little short of them is none of the label's.
std::vector<Lit> Learner::HeldOff(const Concept& noRole, const Concept& label, std::vector<Lit> body)
{
    const std::vector<Lit> whole = body;
    for (Lit& literal : body) {
        if (literal.value.kind != Slot::Kind::Interval || literal.args.size() != 1) continue;
        const auto ofLabel = LabelValues(label, literal.predicate);
        if (!ofLabel) continue;
        const auto [low, high] = *ofLabel;
        double least = std::numeric_limits<double>::infinity(), most = -least;
        for (const Example& e : m_examples) {
            if (!e.positive || !Covers(noRole, whole, e, true)) continue;
            if (const auto v = NumberOf(e, literal.predicate)) {
                least = std::min(least, *v);
                most = std::max(most, *v);
            }
        }
        if (least > most) continue;
        if (literal.value.high < low && most < low)
            literal.value.high = std::min(literal.value.high, ThresholdBetween(most, low, true));
        if (literal.value.low > high && least > high)
            literal.value.low = std::max(literal.value.low, ThresholdBetween(least, high, true));
    }
    return body;
}

// The values the training pages give the label's areas for a numeric fact of one area, as
// [low, high]; none where no area of the label has it.
std::optional<std::pair<double, double>> Learner::LabelValues(const Concept& label, int predicate)
{
    std::optional<std::pair<double, double>> values;
    for (const Example& area : AreasOfLabel(label))
        if (const auto v = NumberOf(area, predicate))
            values = values ? std::pair{std::min(values->first, *v), std::max(values->second, *v)} : std::pair{*v, *v};
    return values;
}

// A label goes to no area much narrower than the areas it was learnt from: a speck, a rule
// line beside lines of type, a bar beside pictures. A clause holds for no area whose
// narrower side is less than half the narrowest of the positives it covers, where the
// training pages show some area that narrow (of another label or of none).
void Learner::KeepToSize(const Concept& c, std::vector<Lit>& body)
{
    const double bound = HalfLeastSide([&](const Example& e) { return Covers(c, body, e, true); });
    if (bound <= 0) return;
    for (const int predicate : {m_widthPredicate, m_heightPredicate})
        NarrowSize(body, predicate, bound, std::numeric_limits<double>::infinity());
}

// Half the narrowest side of the positive examples `covered` takes, but no more than half
// the median side of all the examples (a bound above that would take print for specks:
// one picture taught sets no size for the pictures of another book); where some negative
// example is narrower than that. 0 when none is or some example has no size.
double Learner::HalfLeastSide(const std::function<bool(const Example&)>& covered) const
{
    double least = std::numeric_limits<double>::infinity();
    std::vector<double> sides;
    for (const Example& e : m_examples) {
        const double side = Side(e);
        if (side < 0) return 0;
        sides.push_back(side);
        if (e.positive && covered(e)) least = std::min(least, side);
    }
    if (!std::isfinite(least)) return 0;
    std::nth_element(sides.begin(), sides.begin() + long(sides.size() / 2), sides.end());
    const double half = std::min(least, sides[sides.size() / 2]) / 2;
    const bool narrower = std::any_of(m_examples.begin(), m_examples.end(), [&](const Example& e) {
        const double side = e.positive ? -1 : Side(e);
        return side >= 0 && side < half;
    });
    return narrower ? half : 0;
}

// The narrower side of an area (its least of width and height), or a negative number when
// the description gives it no size.
double Learner::Side(const Example& e) const
{
    double side = std::numeric_limits<double>::infinity();
    for (const int predicate : {m_widthPredicate, m_heightPredicate}) {
        const int value = predicate == kNone ? kNone : NominalValue(e, predicate, 0);
        if (value == kNone || !m_training.symbols.IsNumber(value)) return -1;
        side = std::min(side, m_training.symbols.Number(value));
    }
    return side;
}

// Narrows the clause's tests of the area's size by `predicate` that meet [low, high] to
// it, or adds that test where the clause has none.
void Learner::NarrowSize(std::vector<Lit>& body, int predicate, double low, double high) const
{
    bool narrowed = false;
    for (Lit& literal : body)
        if (literal.predicate == predicate && literal.value.kind == Slot::Kind::Interval &&
            literal.args.front() == Rules::VariableSlot(0) && literal.value.high >= low && literal.value.low <= high) {
            literal.value.low = std::max(literal.value.low, low);
            literal.value.high = std::min(literal.value.high, high);
            narrowed = true;
        }
    if (!narrowed) body.push_back(SizeTest(predicate, low, high));
}

// A size test of the head's area: its width or height within [low..high].
Lit Learner::SizeTest(int predicate, double low, double high) const
{
    Lit literal;
    literal.predicate = predicate;
    literal.args.push_back(Rules::VariableSlot(0));
    literal.value.kind = Slot::Kind::Interval;
    // Open above: an area larger than any the file declares is no smaller for it.
    literal.value.low = std::max(low, m_training.predicates[size_t(predicate)].DomainLow());
    literal.value.high = std::min(high, std::max(m_training.predicates[size_t(predicate)].DomainHigh(), 1e6));
    return literal;
}

// A row of type is as wide and as high as its type and its words make it, a rule as its
// rows: a clause learnt from such areas alone (a signature mark, a speck of a figure)
// holds for no area more than twice as wide or as high as the widest and the highest it
// covers, where a paragraph or a note of a few rows of another book, the same type in
// another place, would otherwise be taken for one. Pictures come in every size, and an
// area of rows is as high as its rows are many: their clauses stay open above.
void Learner::KeepToRowsOfTheirSize(const Concept& c, std::vector<Lit>& body)
{
    constexpr double kLargest = 2;
    double most[2] = {0, 0};
    const int predicates[2] = {m_widthPredicate, m_heightPredicate};
    for (const Example& e : m_examples) {
        if (!e.positive || !Covers(c, body, e, true)) continue;
        if (!OneRowOfPrint(e)) return;
        for (int d = 0; d < 2; ++d) {
            const int value = predicates[d] == kNone ? kNone : NominalValue(e, predicates[d], 0);
            if (value == kNone || !m_training.symbols.IsNumber(value)) return;
            most[d] = std::max(most[d], m_training.symbols.Number(value));
        }
    }
    for (int d = 0; d < 2; ++d) {
        if (most[d] <= 0) return;
        NarrowSize(body, predicates[d], -std::numeric_limits<double>::infinity(), kLargest * most[d]);
    }
}

// Whether the area is a row of type or a rule at most: print (text or a rule, no picture)
// of fewer than two rows. Where the pages give no line pitch (a description written
// without it), no kind nor type, it is not known to be.
bool Learner::OneRowOfPrint(const Example& e) const
{
    if (m_linePitchPredicate == kNone || NominalValue(e, m_linePitchPredicate, 0) != kNone) return false;
    const int predicate = m_kindPredicate != kNone ? m_kindPredicate : m_typePredicate;
    const int kind = predicate == kNone ? kNone : NominalValue(e, predicate, 0);
    if (kind == kNone || m_training.symbols.IsNumber(kind)) return false;
    static const QStringList print{QString::fromLatin1(PageRelative::kKinds[0]), QStringLiteral("text"),
                                   QStringLiteral("mixed"), QStringLiteral("hor_line"), QStringLiteral("ver_line")};
    return print.contains(m_training.symbols.Text(kind));
}

// Type is as large as a book sets a kind of text, in any book: a label learnt from lines of
// type holds for no area set in type less than half the smallest it covers (dots, a line
// of tiny figures, the lettering of a plate), where the training pages show type that
// small. Like every test of type, the bound asks for rows of type, as all the areas the
// clause was learnt from had.
void Learner::KeepToTypeOfTheirSize(const Concept& c, std::vector<Lit>& body)
{
    if (m_typeHeightPredicate == kNone) return;
    double least = std::numeric_limits<double>::infinity();
    for (const Example& e : m_examples) {
        if (!e.positive || !Covers(c, body, e, true)) continue;
        const double type = TypeOf(e);
        if (type < 0) return;
        least = std::min(least, type);
    }
    if (!std::isfinite(least)) return;
    const double half = least / 2;
    if (SomeNegativeSetSmallerThan(half))
        NarrowSize(body, m_typeHeightPredicate, half, std::numeric_limits<double>::infinity());
}

// An area's type in thousandths of the page's body type, or a negative number where it has
// no rows of type.
double Learner::TypeOf(const Example& e) const
{
    const int value = m_typeHeightPredicate == kNone ? kNone : NominalValue(e, m_typeHeightPredicate, 0);
    return value == kNone || !m_training.symbols.IsNumber(value) ? -1.0 : m_training.symbols.Number(value);
}

// Half the median type of the positive examples, where some negative example is set in
// type smaller than that; 0 otherwise.
double Learner::HalfMedianType() const
{
    std::vector<double> types;
    for (const Example& e : m_examples)
        if (e.positive && TypeOf(e) >= 0) types.push_back(TypeOf(e));
    if (types.empty()) return 0;
    std::nth_element(types.begin(), types.begin() + long(types.size() / 2), types.end());
    const double half = types[types.size() / 2] / 2;
    return SomeNegativeSetSmallerThan(half) ? half : 0;
}

// Whether the training pages show an area of another label or of none set in type smaller
// than `type`.
bool Learner::SomeNegativeSetSmallerThan(double type) const
{
    return std::any_of(m_examples.begin(), m_examples.end(),
                       [&](const Example& e) { return !e.positive && TypeOf(e) >= 0 && TypeOf(e) < type; });
}

}  // namespace Naxo

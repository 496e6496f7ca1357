/*
 * Scores and picks candidate literals. Gain rates a refinement by how far it raises the log share
 * of positives among covered examples, weighted by the positives kept; CriterionValue and RangeOf
 * give the numbers the criteria compare; LefBest narrows a pool by successive filters to one
 * index.
 */
#include "tools/naxo/Scoring.h"

#include <cmath>
#include <functional>

namespace Naxo {

namespace {

double Info(int p, int n)
{
    return std::log2(double(p) / double(p + n));
}

}  // namespace

double Gain(int p, int n, int p0, int n0)
{
    // No positive covered scores 0, which also avoids log2(0). Example: from 10 positives and 10
    // negatives (Info -1), covering 8 and 2 gives 8 × (log2 0.8 + 1) ≈ 5.42.
    if (p == 0) return 0;
    return double(p) * (Info(p, n) - Info(p0, n0));
}

double Ranking::CriterionValue(const QString& name, const Candidate& c) const
{
    if (name == QLatin1String("poscov")) return c.p;
    if (name == QLatin1String("negcov")) return c.n;
    if (name == QLatin1String("posiniz")) return c.pAll;
    // Percentage of all negatives, 0 when there are none rather than dividing by zero.
    if (name == QLatin1String("perneg")) return m_negatives == 0 ? 0 : 100.0 * c.n / m_negatives;
    if (name == QLatin1String("numlet")) return c.literals;
    if (name == QLatin1String("cost")) return c.literals + c.variables;
    if (name == QLatin1String("range")) return c.range;
    // Of the names ReadLef allows only domain reaches here, so its filter keeps every candidate.
    return 0;  // domain
}

double Ranking::RangeOf(const std::vector<Lit>& body) const
{
    double share = 0;
    for (const Lit& literal : body) {
        if (literal.value.kind != Slot::Kind::Interval) continue;
        const Predicate& p = m_predicates[size_t(literal.predicate)];
        const double spread = p.DomainHigh() - p.DomainLow();
        // An interval of 20..70 on a domain of 0..100 adds 0.5; a domain of no width adds 1.
        share += spread > 0 ? (literal.value.high - literal.value.low) / spread : 1;
    }
    return share;
}

// The index of the best candidate of `pool` by the score (when asked), then by the
// criteria in order, each keeping the candidates within its tolerance of the best, then by
// order of generation.
size_t Ranking::LefBest(const std::vector<size_t>& pool, const std::vector<Candidate>& candidates,
                        const std::vector<Criterion>& lef, bool scoreFirst, bool gainAfter,
                        bool fewerNegativesAfter) const
{
    std::vector<size_t> kept = pool;
    auto filter = [&](const std::function<double(const Candidate&)>& value, bool maximise, double tolerance) {
        double best = maximise ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        double low = std::numeric_limits<double>::infinity(), high = -low;
        for (size_t k : kept) {
            const double v = value(candidates[k]);
            best = maximise ? std::max(best, v) : std::min(best, v);
            low = std::min(low, v);
            high = std::max(high, v);
        }
        // Slack is the tolerance times the spread of the values still kept, plus a tiny margin for
        // rounding. Example: maximising over 10, 8, 4 with tolerance 0.5 gives slack 3 and keeps
        // 10 and 8; tolerance 0 keeps 10 only.
        const double slack = tolerance * (high - low) + 1e-9 * std::max(1.0, std::fabs(best));
        std::vector<size_t> next;
        for (size_t k : kept)
            if (std::fabs(value(candidates[k]) - best) <= slack) next.push_back(k);
        kept = std::move(next);
    };
    if (scoreFirst) filter([](const Candidate& c) { return c.score; }, true, 0);
    // The candidates that pass the test, where some do.
    auto prefer = [&](const std::function<bool(const Candidate&)>& passes) {
        std::vector<size_t> passing;
        for (size_t k : kept)
            if (passes(candidates[k])) passing.push_back(k);
        // Narrows only when something passes, so the pool never empties here.
        if (!passing.empty()) kept = std::move(passing);
    };
    if (gainAfter && m_leastGap > 0) prefer([&](const Candidate& c) { return c.margin >= m_leastGap; });
    if (gainAfter && m_leastPlaceGap > 0)
        prefer([&](const Candidate& c) { return c.places == 0 || c.margin >= m_leastPlaceGap; });
    for (const Criterion& criterion : lef)
        filter([&](const Candidate& c) { return CriterionValue(criterion.name, c); }, criterion.maximise,
               criterion.tolerance);
    if (fewerNegativesAfter) filter([](const Candidate& c) { return c.n; }, false, 0);
    if (gainAfter) {
        filter([](const Candidate& c) { return c.uncarried; }, false, 0);
        filter([](const Candidate& c) { return c.windows; }, false, 0);
        filter([](const Candidate& c) { return c.margin; }, true, 0);
        filter([](const Candidate& c) { return c.gain; }, true, 0);
    }
    // pool must not be empty; each filter keeps its best value, so kept never empties, and ties
    // left go to the lowest order.
    size_t best = kept.front();
    for (size_t k : kept)
        if (candidates[k].order < candidates[best].order) best = k;
    return best;
}

}  // namespace Naxo

#include "tools/naxo/Refinement.h"

#include "relational/rules/PageRelative.h"

#include <algorithm>
#include <cmath>

namespace Naxo {

double ThresholdBetween(double admitted, double left, bool admitHalfway)
{
    const double halfway = (admitted + left) / 2;
    const auto whole = [](double v) { return v == std::floor(v); };
    if (!whole(admitted) || !whole(left) || !whole(halfway)) return halfway;
    return halfway + ((admitted > left) != admitHalfway ? 0.5 : -0.5);
}

// Every literal that refines the clause: each predicate with each way of placing the
// clause's variables and new ones among its arguments (at least one old variable, a new
// one only where the predicate is nominal), with each value seen for a nominal
// predicate, and with the best thresholds at midpoints for a numeric one. onlyVariablesFrom
// > 0 asks for literals on the variables from that index on, with no new variable.
void Refiner::Refinements(const State& state, int onlyVariablesFrom, const std::function<void(Candidate&&)>& add)
{
    m_states.Used(state);
    for (const int index : m_training.searchOrder) {
        const size_t pi = size_t(index);
        const Predicate& predicate = m_training.predicates[pi];
        if (!predicate.seen ||
            (!m_areaConcept && predicate.name.startsWith(QLatin1String("print_")) &&
             predicate.name.endsWith(QLatin1String("_rel_centre"))) ||
            (m_areaConcept && predicate.arity == 1 && PageRelative::IsPageLayout(predicate.name)))
            continue;
        std::vector<int> placement(size_t(predicate.arity), 0);
        // Each position: 0..variables-1 an old variable, `variables` a new one.
        const int choices = state.variables + 1;
        std::function<void(int)> place = [&](int position) {
            if (position == predicate.arity) {
                EmitShape(state, int(pi), placement, onlyVariablesFrom, add);
                return;
            }
            for (int choice = 0; choice < choices; ++choice) {
                placement[size_t(position)] = choice;
                place(position + 1);
            }
        };
        place(0);
    }
}

void Refiner::EmitShape(const State& state, int pi, const std::vector<int>& placement, int onlyVariablesFrom,
                        const std::function<void(Candidate&&)>& add)
{
    const Predicate& predicate = m_training.predicates[size_t(pi)];
    const int fresh = state.variables;
    int newVariables = 0;
    bool old = false, focus = onlyVariablesFrom <= 0;
    for (auto at = placement.begin(); at != placement.end(); ++at) {
        const int choice = *at;
        if (choice == fresh) {
            ++newVariables;
            continue;
        }
        if (std::find(placement.begin(), at, choice) != at) return;  // one variable twice
        old = true;
        if (onlyVariablesFrom > 0 && choice >= onlyVariablesFrom) focus = true;
    }
    if (!old || !focus) return;
    if (newVariables > 0 && (predicate.numeric || onlyVariablesFrom > 0)) return;
    if (state.variables + newVariables > m_training.limits.maxVariables ||
        state.variables + newVariables > kVariableNameCount)
        return;
    Lit shape;
    shape.predicate = pi;
    int next = fresh;
    for (int choice : placement) shape.args.push_back(Rules::VariableSlot(choice == fresh ? next++ : choice));
    shape.value = Rules::VariableSlot(next);
    if (++m_candidatesTried > m_training.limits.maxCandidatesPerSearch) return;
    const ShapeValues& values = m_states.EvaluateShape(state, shape, predicate.numeric);
    if (!predicate.numeric) {
        for (size_t vi = 0; vi < values.values.size(); ++vi) {
            const int value = values.values[vi];
            // A value the file leaves blank tells nothing of other pages.
            if (!m_training.symbols.IsNumber(value) && m_training.symbols.Text(value).trimmed().isEmpty()) continue;
            const std::span<const int> covers = values.coversByValue.Run(vi);
            Lit literal = shape;
            literal.value = Slot();
            literal.value.id = value;
            if (std::find(state.body.begin(), state.body.end(), literal) != state.body.end()) continue;
            const Counts counts = m_states.CountCovers(state, covers);
            if (counts.p == 0) continue;
            if (counts.p == state.p && counts.n == state.n && newVariables == 0) continue;
            Candidate candidate;
            candidate.literal = literal;
            candidate.newVariables = newVariables;
            candidate.p = counts.p;
            candidate.n = counts.n;
            candidate.pAll = counts.pAll;
            candidate.margin = state.margin;
            add(std::move(candidate));
        }
        return;
    }
    Thresholds(state, shape, values, add);
}

// The numeric tests value <= t and value >= t with t at a midpoint between two values
// seen: for each side the one of best gain and the widest that covers no negative.
void Refiner::Thresholds(const State& state, const Lit& shape, const ShapeValues& values,
                         const std::function<void(Candidate&&)>& add)
{
    const Predicate& predicate = m_training.predicates[size_t(shape.predicate)];
    for (int side = 0; side < 2; ++side) {
        // side 0: value <= t, the covers by their smallest value; side 1: value >= t, by their largest.
        const std::vector<std::pair<int, int>>& covers = side == 0 ? values.byLow : values.byHigh;
        const auto value = [&](size_t i) { return m_training.symbols.Number(covers[i].first); };
        Counts counts, bestCounts, pureCounts;
        double bestGain = -1;
        int bestEnd = -1;
        int pureEnd = -1;
        for (size_t i = 0; i < covers.size(); ++i) {
            const Example& e = m_examples[size_t(state.examples[size_t(covers[i].second)])];
            if (!e.positive) {
                ++counts.n;
            } else {
                ++counts.pAll;
                if (e.remaining) ++counts.p;
            }
            const bool cut = i + 1 == covers.size() || value(i + 1) != value(i);
            if (!cut || counts.p == 0) continue;
            const double gain = Gain(counts.p, counts.n, state.p, state.n);
            if (gain > bestGain + 1e-12) {
                bestGain = gain;
                bestEnd = int(i);
                bestCounts = counts;
            }
            if (counts.n == 0) {
                pureEnd = int(i);
                pureCounts = counts;
            }
        }
        // The two thresholds of a side are one literal where they meet.
        const std::pair<int, const Counts*> ends[] = {{bestEnd, &bestCounts},
                                                      {pureEnd == bestEnd ? -1 : pureEnd, &pureCounts}};
        for (const auto& [end, counted] : ends) {
            if (end < 0) continue;
            const Counts& c = *counted;
            if (c.p == state.p && c.n == state.n) continue;
            const double here = value(size_t(end));
            double threshold, gap = 1;
            if (size_t(end) + 1 < covers.size()) {
                const double next = value(size_t(end) + 1);
                threshold = ThresholdBetween(here, next, m_noRoleConcept);
                gap = std::fabs(next - here) / std::max({std::fabs(here), std::fabs(next), 1.0});
            } else {
                threshold = side == 0 ? predicate.DomainHigh() : predicate.DomainLow();
            }
            Lit literal = shape;
            literal.value = Slot();
            literal.value.kind = Slot::Kind::Interval;
            literal.value.low = side == 0 ? predicate.DomainLow() : threshold;
            literal.value.high = side == 0 ? threshold : predicate.DomainHigh();
            if (TooNarrow(state.body, literal)) continue;
            if (std::find(state.body.begin(), state.body.end(), literal) != state.body.end()) continue;
            Candidate candidate;
            candidate.literal = literal;
            candidate.p = c.p;
            candidate.n = c.n;
            candidate.pAll = c.pAll;
            candidate.margin = std::min(state.margin, gap);
            add(std::move(candidate));
        }
    }
}

// Whether the test leaves, with the clause's other tests of the same value, a window
// narrower than a fiftieth of the values the predicate takes: such a window picks out a
// few examples rather than a property.
bool Refiner::TooNarrow(const std::vector<Lit>& body, const Lit& test) const
{
    double low = test.value.low, high = test.value.high;
    bool both = false;
    for (const Lit& other : body) {
        if (other.predicate != test.predicate || other.value.kind != Slot::Kind::Interval || other.args != test.args)
            continue;
        low = std::max(low, other.value.low);
        high = std::min(high, other.value.high);
        both = true;
    }
    const Predicate& predicate = m_training.predicates[size_t(test.predicate)];
    return both && high - low < (predicate.observedHigh - predicate.observedLow) / 50;
}

}  // namespace Naxo

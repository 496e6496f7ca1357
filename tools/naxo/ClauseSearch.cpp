// The search for one clause of a concept: a beam of partial clauses grown one literal at a
// time, the clause chosen among the consistent and the noise-tolerant ones, then pruned and
// given the kinds its positives share.
#include "tools/naxo/Learning.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <string>

namespace Naxo {

namespace {

// The gap the tests of a clause of the label of most areas leave, where some clause found
// leaves it: a threshold between values a tenth apart or closer (one book's column measure
// and its notes, 2 units narrower) separates the areas of the books learnt from, and the
// label of most areas, the body of every book, is told by what holds in any book.
constexpr double kLeastCommonestGap = 0.1;

// The gap a clause of another label must leave where it tests where the area lies, where some
// clause found leaves it or tests no such place: notes below one book's body by a margin of
// a few units lie within the body of another book, where their type and pitch still tell them.
constexpr double kLeastPlaceGap = kLeastCommonestGap;

}  // namespace

// Beam search for one consistent clause over the positives left; false when none is found.
bool Learner::FindClause(const Concept& c, std::vector<Lit>& body)
{
    m_refiner.StartSearch();
    const bool otherLabel = m_training.IsLabel(c) && !m_learningNoRole && &c != m_mostAreas;
    const Ranking ranking(m_training.predicates, m_negatives, &c == m_mostAreas ? kLeastCommonestGap : 0,
                          otherLabel ? kLeastPlaceGap : 0);
    std::vector<StatePtr> beam{m_states.StartState(c)};
    std::vector<char> endsInLink{0};  // per clause of the beam: its last literal only links
    if (beam[0]->n == 0) {
        body.clear();
        if (m_training.parameters.verbosity[2])
            m_report << QStringLiteral("  selection: the empty body covers no negative");
        return true;
    }
    const int startPositives = beam[0]->p;
    std::vector<Candidate> consistent, noisy;
    std::vector<std::vector<Lit>> consistentBodies, noisyBodies;
    int order = 0;
    for (int depth = 1; depth <= m_training.parameters.maxPs; ++depth) {
        std::vector<Candidate> candidates;
        std::set<std::vector<std::string>> seen;
        std::vector<std::string> keys;
        for (size_t b = 0; b < beam.size(); ++b) {
            m_refiner.Refinements(*beam[b], 0, [&](Candidate&& candidate) {
                std::vector<Lit> whole = beam[b]->body;
                whole.push_back(candidate.literal);
                // The same clause reached through another order of its literals.
                keys.assign(whole.size(), std::string());
                for (size_t i = 0; i < whole.size(); ++i) AppendKey(keys[i], whole[i]);
                std::sort(keys.begin(), keys.end());
                if (!seen.insert(keys).second) return;
                candidate.parent = int(b);
                candidate.order = order++;
                candidate.literals = int(whole.size());
                candidate.variables = beam[b]->variables + candidate.newVariables;
                candidate.range = ranking.RangeOf(whole);
                candidate.gain = Gain(candidate.p, candidate.n, beam[b]->p, beam[b]->n);
                candidate.score = candidate.gain;
                candidates.push_back(std::move(candidate));
            });
        }
        std::vector<size_t> open;
        for (size_t i = 0; i < candidates.size(); ++i) {
            Candidate& candidate = candidates[i];
            const State& parent = *beam[size_t(candidate.parent)];
            if (candidate.n == 0) {
                if (candidate.p < m_minPositives) continue;
                std::vector<Lit> whole = parent.body;
                whole.push_back(candidate.literal);
                // Bindings dropped on the way: make sure on the examples themselves.
                if (parent.truncated && NegativesCovered(c, whole, 1) > 0) continue;
                if (m_training.parameters.verbosity[4])
                    m_report << QStringLiteral("  consistent: %1 (%2 positive, %3 in all)")
                                    .arg(m_writer.ClauseText(c, whole))
                                    .arg(candidate.p)
                                    .arg(candidate.pAll);
                consistent.push_back(candidate);
                consistentBodies.push_back(std::move(whole));
                continue;
            }
            if (candidate.p >= m_minPositives && candidate.newVariables == 0 &&
                Acceptable(candidate.pAll, candidate.n)) {
                // A clause that tolerates a few negatives; it still grows, as a consistent
                // one may be found further on.
                std::vector<Lit> whole = parent.body;
                whole.push_back(candidate.literal);
                if (!parent.truncated || Acceptable(candidate.pAll, NegativesCovered(c, whole, m_negatives + 1))) {
                    if (m_training.parameters.verbosity[4])
                        m_report << QStringLiteral("  accepted: %1 (%2 positive, %3 in all, %4 negative)")
                                        .arg(m_writer.ClauseText(c, whole))
                                        .arg(candidate.p)
                                        .arg(candidate.pAll)
                                        .arg(candidate.n);
                    noisy.push_back(candidate);
                    noisyBodies.push_back(std::move(whole));
                }
            }
            // Refinements cover no more positives: one below min_pos leads nowhere.
            if (depth == m_training.parameters.maxPs || candidate.p < m_minPositives) continue;
            // A literal that only links a new variable gains nothing itself: it is worth
            // what it allows one literal further, and that literal comes next, not another
            // link (chains of links only multiply the bindings a clause carries).
            if (candidate.newVariables > 0 && candidate.gain <= 1e-12) {
                if (endsInLink[size_t(candidate.parent)]) continue;
                candidate.score = LookAhead(parent, candidate);
            }
            if (candidate.score > 1e-12) open.push_back(i);
        }
        if (int(consistent.size()) >= m_training.parameters.consistent || open.empty()) break;
        // A longer clause covers no more than its parent: once one covers every positive
        // left, the search cannot find one that covers more.
        bool coversAll = false;
        for (const Candidate& candidate : consistent) coversAll = coversAll || candidate.p == startPositives;
        if (coversAll) break;
        std::vector<StatePtr> next;
        std::vector<char> nextEndsInLink;
        std::vector<size_t> pool = open;
        while (!pool.empty() && int(next.size()) < m_training.parameters.maxstar) {
            const size_t best = ranking.LefBest(pool, candidates, m_training.parameters.psLef, true, false);
            const Candidate& chosen = candidates[best];
            next.push_back(
                m_states.Extend(*beam[size_t(chosen.parent)], chosen.literal, chosen.newVariables, chosen.margin));
            nextEndsInLink.push_back(chosen.newVariables > 0 && chosen.gain <= 1e-12);
            if (m_training.parameters.verbosity[3])
                m_report << QStringLiteral("  beam %1.%2: %3 (gain %4, %5 positive, %6 negative)")
                                .arg(depth)
                                .arg(next.size())
                                .arg(m_writer.ClauseText(c, next.back()->body))
                                .arg(QString::number(chosen.score, 'f', 3))
                                .arg(chosen.p)
                                .arg(chosen.n);
            pool.erase(std::find(pool.begin(), pool.end(), best));
        }
        beam = std::move(next);
        endsInLink = std::move(nextEndsInLink);
        if (m_refiner.Exhausted()) {
            m_report << QStringLiteral("  warning: the search stopped after %1 literal shapes")
                            .arg(m_training.limits.maxCandidatesPerSearch);
            break;
        }
    }
    if (consistent.empty() && noisy.empty()) return false;
    for (size_t i = 0; i < consistent.size(); ++i) {
        consistent[i].windows = Windows(c, consistentBodies[i]);
        consistent[i].places = Places(c, consistentBodies[i]);
        consistent[i].uncarried = Uncarried(consistentBodies[i]);
    }
    for (size_t i = 0; i < noisy.size(); ++i) {
        noisy[i].windows = Windows(c, noisyBodies[i]);
        noisy[i].places = Places(c, noisyBodies[i]);
        noisy[i].uncarried = Uncarried(noisyBodies[i]);
    }
    if (noisy.empty()) {
        std::vector<size_t> pool(consistent.size());
        for (size_t i = 0; i < pool.size(); ++i) pool[i] = i;
        const size_t best = ranking.LefBest(pool, consistent, m_training.parameters.bestLef, false, true);
        body = consistentBodies[best];
        if (m_training.parameters.verbosity[2])
            m_report << QStringLiteral("  selection: %1 of %2 consistent clauses (%3 positive)")
                            .arg(m_writer.ClauseText(c, body))
                            .arg(consistent.size())
                            .arg(consistent[best].p);
        return true;
    }
    // Consistent and noise-tolerant clauses compete by best_lef; of those it cannot tell
    // apart the one covering fewer negatives is taken.
    const size_t consistentCount = consistent.size();
    std::vector<Candidate> all = std::move(consistent);
    all.insert(all.end(), noisy.begin(), noisy.end());
    std::vector<size_t> pool(all.size());
    for (size_t i = 0; i < pool.size(); ++i) pool[i] = i;
    const size_t best = ranking.LefBest(pool, all, m_training.parameters.bestLef, false, true, true);
    body = best < consistentCount ? consistentBodies[best] : noisyBodies[best - consistentCount];
    if (m_training.parameters.verbosity[2])
        m_report << QStringLiteral("  selection: %1 of %2 clauses (%3 positive, %4 negative)")
                        .arg(m_writer.ClauseText(c, body))
                        .arg(all.size())
                        .arg(all[best].p)
                        .arg(all[best].n);
    return true;
}

// The best gain one literal further, over the new variables of the candidate.
double Learner::LookAhead(const State& parent, const Candidate& candidate)
{
    const StatePtr linked = m_states.Extend(parent, candidate.literal, candidate.newVariables, candidate.margin);
    double best = 0;
    m_refiner.Refinements(*linked, parent.variables,
                          [&](Candidate&& next) { best = std::max(best, Gain(next.p, next.n, parent.p, parent.n)); });
    return best;
}

// Drops literals, last first, that the clause does not need to exclude the negatives it
// excludes.
void Learner::Prune(const Concept& c, std::vector<Lit>& body)
{
    const int allowed = NegativesCovered(c, body, std::numeric_limits<int>::max());
    for (int i = int(body.size()) - 1; i >= 0; --i) {
        std::vector<Lit> shorter = body;
        shorter.erase(shorter.begin() + i);
        // A literal that introduces a variable another literal uses stays.
        bool needed = false;
        for (const Slot& slot : body[size_t(i)].args) {
            if (slot.kind != Slot::Kind::Variable || slot.id < c.arity) continue;
            bool introducedHere = true;
            for (int j = 0; j < i; ++j)
                for (const Slot& other : body[size_t(j)].args)
                    if (other.kind == Slot::Kind::Variable && other.id == slot.id) introducedHere = false;
            if (!introducedHere) continue;
            for (size_t j = size_t(i) + 1; j < body.size(); ++j)
                for (const Slot& other : body[j].args)
                    if (other.kind == Slot::Kind::Variable && other.id == slot.id) needed = true;
        }
        if (needed) continue;
        if (NegativesCovered(c, shorter, allowed + 1) <= allowed) body = std::move(shorter);
    }
    Renumber(c, body);
}

// Variables numbered in the order they first appear, after the head's.
void Learner::Renumber(const Concept& c, std::vector<Lit>& body)
{
    std::map<int, int> map;
    for (int i = 0; i < c.arity; ++i) map[i] = i;
    int next = c.arity;
    for (Lit& literal : body)
        for (Slot& slot : literal.args)
            if (slot.kind == Slot::Kind::Variable) {
                auto it = map.find(slot.id);
                if (it == map.end()) it = map.emplace(slot.id, next++).first;
                slot.id = it->second;
            }
}

// Adds the nominal properties of the head's arguments that every positive the clause covers
// shares and some negative lacks (an area's block type): the training pages may hold no
// negative the clause would cover without them, but other pages do. Such a test costs the
// clause none of its positives.
void Learner::Characterise(const Concept& c, std::vector<Lit>& body)
{
    std::vector<const Example*> positives;
    for (const Example& e : m_examples)
        if (e.positive && Covers(c, body, e, true)) positives.push_back(&e);
    if (positives.empty()) return;
    for (size_t pi = 0; pi < m_training.predicates.size(); ++pi) {
        const Predicate& predicate = m_training.predicates[pi];
        if (!predicate.seen || predicate.numeric || predicate.arity != 1 || predicate.shownByKind) continue;
        for (int argument = 0; argument < c.arity; ++argument) {
            const int value = NominalValue(*positives.front(), int(pi), argument);
            bool shared = value != kNone, lacked = false;
            for (const Example* e : positives) shared = shared && NominalValue(*e, int(pi), argument) == value;
            for (const Example& e : m_examples)
                lacked = lacked || (!e.positive && NominalValue(e, int(pi), argument) != value);
            // A value the file leaves blank tells nothing of other pages.
            if (!shared || !lacked ||
                (!m_training.symbols.IsNumber(value) && m_training.symbols.Text(value).trimmed().isEmpty()))
                continue;
            Lit literal;
            literal.predicate = int(pi);
            literal.args.push_back(Rules::VariableSlot(argument));
            literal.value = Slot();
            literal.value.id = value;
            if (std::find(body.begin(), body.end(), literal) == body.end()) body.push_back(literal);
        }
    }
}

// The negative examples the clause covers, counted up to `enough`.
int Learner::NegativesCovered(const Concept& c, const std::vector<Lit>& body, int enough)
{
    int n = 0;
    for (const Example& e : m_examples)
        if (!e.positive && Covers(c, body, e, false) && ++n >= enough) break;
    return n;
}

// Whether a clause that covers p positive and n negative training examples may be kept.
bool Learner::Acceptable(int p, int n) const
{
    return n == 0 || double(n) <= m_training.parameters.noise * double(p + n) + 1e-9;
}

// Tests of where the head's own blocks lie: a page's class may well be told by where
// some block of it lies, an area's label by where the area lies only within one book.
// And windows, a value bounded on both sides: a bound on one side states a property
// (small, near the top), a window picks out the areas of one book's layout.
int Learner::Windows(const Concept& c, const std::vector<Lit>& body) const
{
    int windows = Places(c, body);
    for (size_t i = 0; i < body.size(); ++i) {
        const Lit& literal = body[i];
        if (literal.value.kind != Slot::Kind::Interval) continue;
        const Predicate& predicate = m_training.predicates[size_t(literal.predicate)];
        // Each value's bounds counted at its last test.
        const auto sameValue = [&](const Lit& other) {
            return other.predicate == literal.predicate && other.args == literal.args &&
                   other.value.kind == Slot::Kind::Interval;
        };
        if (std::any_of(body.begin() + long(i) + 1, body.end(), sameValue)) continue;
        bool above = false, below = false;
        for (size_t j = 0; j <= i; ++j)
            if (sameValue(body[j])) {
                above = above || body[j].value.low > predicate.DomainLow();
                below = below || body[j].value.high < predicate.DomainHigh();
            }
        windows += above && below ? 1 : 0;
    }
    return windows;
}

// Tests of where the head's own blocks lie.
int Learner::Places(const Concept& c, const std::vector<Lit>& body) const
{
    return int(std::count_if(body.begin(), body.end(), [&](const Lit& literal) {
        const Slot& block = literal.args.front();
        return literal.value.kind == Slot::Kind::Interval && block.kind == Slot::Kind::Variable && block.id < c.arity &&
               IsPosition(m_training.predicates[size_t(literal.predicate)].name);
    }));
}

// Tests of a page concept that change with how the page was scanned or cut into areas: a
// count of blocks, a block's rank among them, a size or position in layout units. Where a
// share of the page's print tells the pages apart as well, it tells those of another
// volume of the book too.
int Learner::Uncarried(const std::vector<Lit>& body) const
{
    static const char* const kUncarried[] = {"blocks",         "side_by_side",      "top_rank",     "bottom_rank",
                                             "print_top_rank", "print_bottom_rank", "width",        "height",
                                             "x_pos_centre",   "y_pos_centre",      "image_lenght", "image_width"};
    if (!m_pageConcept) return 0;
    int uncarried = 0;
    for (const Lit& literal : body) {
        const Predicate& predicate = m_training.predicates[size_t(literal.predicate)];
        for (const char* name : kUncarried)
            uncarried += predicate.arity == 1 && predicate.name == QLatin1String(name) ? 1 : 0;
    }
    return uncarried;
}

bool Learner::IsPosition(const QString& name)
{
    return name == QLatin1String("x_rel_centre") || name == QLatin1String("y_rel_centre") ||
           name == QLatin1String("print_x_rel_centre") || name == QLatin1String("print_y_rel_centre") ||
           name == QLatin1String("x_pos_centre") || name == QLatin1String("y_pos_centre");
}

}  // namespace Naxo

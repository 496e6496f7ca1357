#include "tools/naxo/ClauseStates.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <tuple>
#include <utility>

namespace Naxo {

namespace {

// What a node of a map or hash takes besides its key and value, for the cache's account.
constexpr std::size_t kNodeBytes = 64;
// What the clause searches keep for the next ones (Limits::cacheBytes at most): twice what
// the facts take, so a run's memory grows with its training file, and at least all that the
// searches of the benchmark's training sets of 80 pages keep.
constexpr std::size_t kCachePerFactByte = 2;
constexpr std::size_t kCacheFloorBytes = std::size_t(48) << 20;
// A shape's keys that share their first value are served by that value's rows read once
// where those rows are at most this many per key.
constexpr std::size_t kRowsReadOnce = 8;

// Whether the row holds, past the first, the values of one of the `count` keys of k values
// from `keys` (ascending): the row's value for key value b is row[bound[b].second].
bool KeyOf(const int* keys, size_t count, size_t k, const int* row, const std::vector<std::pair<int, int>>& bound)
{
    size_t low = 0, high = count;
    while (low < high) {
        const size_t middle = (low + high) / 2;
        const int* key = keys + middle * k;
        int order = 0;
        for (size_t b = 1; order == 0 && b < k; ++b) {
            const int value = row[bound[b].second];
            order = key[b] < value ? -1 : key[b] > value ? 1 : 0;
        }
        if (order == 0) return true;
        if (order < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return false;
}

void AppendKey(std::string& key, const Slot& slot)
{
    key.push_back(char(slot.kind));
    key.append(reinterpret_cast<const char*>(&slot.id), sizeof slot.id);
    if (slot.kind == Slot::Kind::Interval) {
        key.append(reinterpret_cast<const char*>(&slot.low), sizeof slot.low);
        key.append(reinterpret_cast<const char*>(&slot.high), sizeof slot.high);
    }
}

// Sorts covers given in ascending order by their values, ties in that order. Many covers are
// sorted a byte of the number at a time, lowest first, each pass keeping the order of the
// last (the bytes all covers share are passed over); a few, by comparison.
void SortByValue(std::vector<CoverValue>& covers, std::vector<CoverValue>& buffer)
{
    constexpr size_t kFew = 64;
    if (covers.size() <= kFew) {
        std::sort(covers.begin(), covers.end());
        return;
    }
    // The number's bits in an order that is the numbers' order: -0 as 0, negatives reversed.
    const auto keyOf = [](double value) {
        const auto bits = std::bit_cast<std::uint64_t>(value + 0.0);
        return bits >> 63 ? ~bits : bits | (std::uint64_t(1) << 63);
    };
    std::array<std::array<std::uint32_t, 256>, 8> counts{};
    for (const CoverValue& cover : covers) {
        const std::uint64_t key = keyOf(cover.value);
        for (size_t b = 0; b < 8; ++b) ++counts[b][(key >> (8 * b)) & 0xff];
    }
    buffer.resize(covers.size());
    const std::uint64_t first = keyOf(covers.front().value);
    for (size_t b = 0; b < 8; ++b) {
        std::array<std::uint32_t, 256>& count = counts[b];
        if (count[(first >> (8 * b)) & 0xff] == covers.size()) continue;
        std::uint32_t at = 0;
        for (std::uint32_t& slot : count) at += std::exchange(slot, at);
        for (const CoverValue& cover : covers) buffer[count[(keyOf(cover.value) >> (8 * b)) & 0xff]++] = cover;
        covers.swap(buffer);
    }
}

}  // namespace

void AppendKey(std::string& key, const Lit& literal)
{
    key.append(reinterpret_cast<const char*>(&literal.predicate), sizeof literal.predicate);
    key.push_back(char(literal.args.size()));
    for (const Slot& slot : literal.args) AppendKey(key, slot);
    AppendKey(key, literal.value);
}

ClauseStates::ClauseStates(Training& training, const std::vector<Example>& examples)
    : m_training(training),
      m_examples(examples)
{
}

void ClauseStates::Bound(std::size_t factBytes)
{
    m_cacheBound = std::min(m_training.limits.cacheBytes, std::max(kCacheFloorBytes, kCachePerFactByte * factBytes));
}

void ClauseStates::Clear()
{
    m_stateCache.clear();
    m_cachedBytes = 0;
    m_root.reset();
    m_headShapes.clear();
    m_links.clear();
}

StatePtr ClauseStates::StartState(const Concept& c)
{
    // Every search of a concept starts from the same clause, so what its shapes give is
    // kept with the others.
    if (auto it = m_stateCache.find(std::string()); it != m_stateCache.end()) {
        Count(*it->second);
        Used(*it->second);
        m_root = it->second;
        return it->second;
    }
    auto made = std::make_shared<State>();
    State& state = *made;
    m_root = made;
    state.variables = c.arity;
    for (size_t i = 0; i < m_examples.size(); ++i) {
        state.examples.push_back(int(i));
        state.tuples.numbers.insert(state.tuples.numbers.end(), m_examples[i].args.begin(), m_examples[i].args.end());
        state.tuples.EndRun();
    }
    state.tuples.Fit();
    Count(state);
    Keep(made);
    return made;
}

void ClauseStates::Count(State& state) const
{
    state.p = state.n = state.pAll = 0;
    for (const int example : state.examples) {
        const Example& e = m_examples[size_t(example)];
        if (!e.positive) {
            ++state.n;
        } else {
            ++state.pAll;
            if (e.remaining) ++state.p;
        }
    }
}

// The state of the clause with one more literal. What a body covers does not change while
// a concept is learnt, only which of its positives are left, so states are kept for the
// searches that follow, within the cache's bound.
StatePtr ClauseStates::Extend(const State& parent, const Lit& literal, int newVariables, double margin)
{
    std::string key = parent.key;
    AppendKey(key, literal);
    if (auto it = m_stateCache.find(key); it != m_stateCache.end()) {
        Count(*it->second);
        Used(*it->second);
        return it->second;
    }
    auto made = std::make_shared<State>();
    State& state = *made;
    state.key = std::move(key);
    state.body = parent.body;
    state.body.push_back(literal);
    state.variables = parent.variables + newVariables;
    state.truncated = parent.truncated;
    state.margin = margin;
    state.linkedFromHead = newVariables > 0 && m_root && parent.variables == m_root->variables;
    const std::vector<Lit> body{literal};
    const size_t width = size_t(parent.variables);
    bool sameBindings = newVariables == 0;
    std::vector<int> fromParent(parent.examples.size(), -1);
    // The distinct bindings of a cover found, side by side, and their indexes by value.
    const size_t newWidth = size_t(state.variables);
    std::vector<int>& found = m_scratchFound;
    const auto less = [&](int a, int b) {
        const auto row = [&](int i) { return found.begin() + std::ptrdiff_t(size_t(i) * newWidth); };
        return std::lexicographical_compare(row(a), row(a + 1), row(b), row(b + 1));
    };
    // The indexes in that order: a cover holds few bindings, so a sorted vector.
    std::vector<int>& tuples = m_scratchTuples;
    std::vector<int>& binding = m_scratchBinding;
    bool full = false;
    // Made once for all the covers' bindings.
    const std::function<bool()> onSolution = [&] {
        found.insert(found.end(), binding.begin(), binding.end());
        const int added = int(tuples.size());
        const auto at = std::lower_bound(tuples.begin(), tuples.end(), added, less);
        if (at != tuples.end() && !less(added, *at))
            found.resize(found.size() - newWidth);
        else
            tuples.insert(at, added);
        full = int(tuples.size()) >= m_training.limits.maxTuples;
        return full;
    };
    for (size_t ci = 0; ci < parent.examples.size(); ++ci) {
        const int example = parent.examples[ci];
        const World& world = m_training.worlds[size_t(m_examples[size_t(example)].world)];
        const std::span<const int> bindings = parent.tuples.Run(ci);
        found.clear();
        tuples.clear();
        full = false;
        m_training.budget.Reset(m_training.limits.maxSteps);
        try {
            for (size_t t = 0; t + width <= bindings.size() && !full; t += width) {
                binding.assign(bindings.begin() + std::ptrdiff_t(t), bindings.begin() + std::ptrdiff_t(t + width));
                binding.resize(newWidth, kNone);
                m_training.matcher.Solve(world.facts, body, binding, onSolution);
            }
        } catch (const Rules::StepLimit&) {
            full = true;
        }
        if (full) state.truncated = true;
        if (tuples.empty()) continue;
        sameBindings = sameBindings && tuples.size() * width == bindings.size();
        fromParent[ci] = int(state.examples.size());
        state.examples.push_back(example);
        for (const int i : tuples)
            state.tuples.numbers.insert(state.tuples.numbers.end(), found.begin() + std::ptrdiff_t(size_t(i) * newWidth),
                                        found.begin() + std::ptrdiff_t(size_t(i + 1) * newWidth));
        state.tuples.EndRun();
    }
    state.examples.shrink_to_fit();
    state.tuples.Fit();
    if (sameBindings) {
        state.sameBindingsAs = parent.weak_from_this();
        state.fromParent = std::move(fromParent);
    }
    Count(state);
    Keep(made);
    return made;
}

// Keeps a state for later searches. What the cache holds stays within its bound: past
// it, the states used longest ago are let go (those a search still holds live on with it).
void ClauseStates::Keep(const StatePtr& made)
{
    State& state = *made;
    state.bytes = sizeof(State) + 2 * state.key.capacity() + state.body.capacity() * sizeof(Lit) +
                  (state.examples.capacity() + state.fromParent.capacity()) * sizeof(int) + state.tuples.Bytes();
    for (const Lit& literal : state.body) state.bytes += literal.args.capacity() * sizeof(Slot);
    state.cached = true;
    Used(state);
    m_cachedBytes += state.bytes;
    m_stateCache.emplace(state.key, made);
    Trim();
}

// Counts what a state gained; a state the cache holds makes the cache grow.
void ClauseStates::Grew(const State& state, std::size_t bytes)
{
    state.bytes += bytes;
    if (!state.cached) return;
    m_cachedBytes += bytes;
    Trim();
}

void ClauseStates::Used(const State& state)
{
    ++state.uses;
    state.lastUse = ++m_uses;
}

// The searches of a concept come back to the same clauses in the same order, so the
// states used longest ago are those the next search needs first: the ones let go are
// those used least, the oldest of them first.
void ClauseStates::Trim()
{
    if (m_cachedBytes <= m_cacheBound) return;
    // Down to three quarters of the bound, so the sorting is paid once per many states.
    std::vector<std::tuple<int, std::uint64_t, const std::string*>> byUse;
    byUse.reserve(m_stateCache.size());
    for (const auto& [key, state] : m_stateCache) byUse.emplace_back(state->uses, state->lastUse, &key);
    std::sort(byUse.begin(), byUse.end());
    const std::size_t target = m_cacheBound / 4 * 3;
    for (const auto& [uses, last, key] : byUse) {
        if (m_cachedBytes <= target) break;
        const auto it = m_stateCache.find(*key);
        m_cachedBytes -= it->second->bytes;
        it->second->cached = false;
        m_stateCache.erase(it);
    }
}

const ShapeValues& ClauseStates::EvaluateShape(const State& state, const Lit& shape, bool numeric)
{
    std::string key;
    AppendKey(key, shape);
    if (auto it = state.shapes.find(key); it != state.shapes.end()) return *it->second;
    std::unique_ptr<ShapeValues> made = OfTheParent(state, key);
    if (!made) made = OfTheLink(state, shape, numeric);
    if (!made) made = OfTheHead(state, shape, numeric);
    if (!made) made = Compute(state, shape, numeric);
    Grew(state, made->Bytes() + 2 * key.capacity() + kNodeBytes);
    return *state.shapes.emplace(std::move(key), std::move(made)).first->second;
}

// A shape that binds none but the head's variables gives a cover what it gives that example
// as a cover of the empty body: the head's variables hold the example's arguments in every
// binding. Its values over a clause's covers are those over all examples, kept to the
// clause's covers in the same order, once the clause covers enough examples that keeping
// them costs less than looking them up.
std::unique_ptr<ShapeValues> ClauseStates::OfTheHead(const State& state, const Lit& shape, bool numeric)
{
    if (!m_root || &state == m_root.get() || state.examples.size() * 32 < m_root->examples.size()) return nullptr;
    std::string pattern;
    pattern.append(reinterpret_cast<const char*>(&shape.predicate), sizeof shape.predicate);
    pattern.push_back(char(numeric));
    for (const Slot& slot : shape.args) {
        if (slot.id >= m_root->variables && slot.id < state.variables) return nullptr;
        pattern.push_back(char(slot.id < m_root->variables ? slot.id : -1));
    }
    auto it = m_headShapes.find(pattern);
    if (it == m_headShapes.end()) it = m_headShapes.emplace(std::move(pattern), Compute(*m_root, shape, numeric)).first;
    const ShapeValues& all = *it->second;
    std::vector<int>& coverOf = m_scratchCoverOf;
    coverOf.resize(m_examples.size(), -1);
    for (size_t ci = 0; ci < state.examples.size(); ++ci) coverOf[size_t(state.examples[ci])] = int(ci);
    // The empty body's covers are the examples in order.
    std::unique_ptr<ShapeValues> made = KeptTo(all, coverOf);
    for (const int example : state.examples) coverOf[size_t(example)] = -1;
    return made;
}

// A clause whose last literal links new variables to the head's, where the head's were all it
// bound before, gives each cover the bindings the link alone gives that example: a shape gives
// it what it gives the example over the empty body with the link. Its values over the clause's
// covers are those, kept to the clause's covers, once the clause covers enough examples that
// keeping them costs less than looking them up.
std::unique_ptr<ShapeValues> ClauseStates::OfTheLink(const State& state, const Lit& shape, bool numeric)
{
    // The link from the empty body itself has its shapes computed.
    if (!state.linkedFromHead || state.body.size() == 1 || state.examples.size() * 32 < m_root->examples.size())
        return nullptr;
    // Held for the concept whatever the cache lets go.
    std::string key;
    AppendKey(key, state.body.back());
    StatePtr& link = m_links[key];
    if (!link) link = Extend(*m_root, state.body.back(), state.variables - m_root->variables, m_root->margin);
    const ShapeValues& all = EvaluateShape(*link, shape, numeric);
    // The clause's covers are some of the link's, in the same order.
    std::vector<int>& coverOf = m_scratchLinkCoverOf;
    coverOf.assign(link->examples.size(), -1);
    size_t at = 0;
    for (size_t ci = 0; ci < state.examples.size(); ++ci, ++at) {
        while (at < coverOf.size() && link->examples[at] != state.examples[ci]) ++at;
        if (at == coverOf.size()) return nullptr;
        coverOf[at] = int(ci);
    }
    return KeptTo(all, coverOf);
}

// What the shape gives the clause without its last literal, where that literal kept every
// binding and the shape was evaluated there.
std::unique_ptr<ShapeValues> ClauseStates::OfTheParent(const State& state, const std::string& key)
{
    const std::shared_ptr<const State> parent = state.sameBindingsAs.lock();
    if (!parent) return nullptr;
    const auto it = parent->shapes.find(key);
    if (it == parent->shapes.end()) return nullptr;
    return KeptTo(*it->second, state.fromParent);
}

// The values of `all` kept to the covers that coverOf maps to a cover (its index by a cover
// of `all`, -1 for none), in the same order: coverOf keeps the covers' order.
std::unique_ptr<ShapeValues> ClauseStates::KeptTo(const ShapeValues& all, const std::vector<int>& coverOf)
{
    auto made = std::make_unique<ShapeValues>();
    for (const auto& [from, to] : {std::pair{&all.byLow, &made->byLow}, std::pair{&all.byHigh, &made->byHigh}}) {
        for (const auto& [value, cover] : *from)
            if (const int kept = coverOf[size_t(cover)]; kept >= 0) to->emplace_back(value, kept);
        to->shrink_to_fit();
    }
    for (size_t vi = 0; vi < all.values.size(); ++vi) {
        const size_t before = made->coversByValue.numbers.size();
        for (const int cover : all.coversByValue.Run(vi))
            if (const int kept = coverOf[size_t(cover)]; kept >= 0) made->coversByValue.numbers.push_back(kept);
        if (made->coversByValue.numbers.size() == before) continue;
        made->values.push_back(all.values[vi]);
        made->coversByValue.EndRun();
    }
    made->values.shrink_to_fit();
    made->coversByValue.Fit();
    return made;
}

// What the shape gives over the state's covers, looked up in their facts.
std::unique_ptr<ShapeValues> ClauseStates::Compute(const State& state, const Lit& shape, bool numeric)
{
    auto made = std::make_unique<ShapeValues>();
    ShapeValues& values = *made;
    // The literal's variables are all distinct and only those of the clause are bound, so
    // what it gives an example depends on the tuples' values of those variables alone:
    // each distinct combination is looked up once.
    std::vector<std::pair<int, int>>& bound = m_scratchBound;  // variable, argument position
    bound.clear();
    unsigned mask = 0;
    for (size_t i = 0; i < shape.args.size(); ++i)
        if (shape.args[i].id < state.variables) {
            bound.emplace_back(shape.args[i].id, int(i));
            mask |= 1u << unsigned(shape.args[i].id);
        }
    std::sort(bound.begin(), bound.end());
    const size_t k = bound.size();
    const Runs& projection = Projection(state, mask);
    std::vector<int>& seen = m_scratchSeen;
    std::vector<std::pair<int, int>>& valueCovers = m_scratchValueCovers;
    valueCovers.clear();
    // Per cover with a value, its smallest and (negated) largest, ascending once sorted.
    std::vector<CoverValue>& lows = m_scratchLows;
    std::vector<CoverValue>& highs = m_scratchHighs;
    lows.clear();
    highs.clear();
    for (size_t ci = 0; ci < state.examples.size(); ++ci) {
        const World& world = m_training.worlds[size_t(m_examples[size_t(state.examples[ci])].world)];
        const Rules::Relation* relation = world.facts.Find(shape.predicate);
        if (!relation || relation->Width() != int(shape.args.size()) + 1) continue;
        const std::span<const int> keys = projection.Run(ci);
        double low = std::numeric_limits<double>::infinity(), high = -low;
        int lowId = kNone, highId = kNone;
        seen.clear();
        m_training.budget.Reset(m_training.limits.maxSteps);
        const auto visit = [&](int r) {
            m_training.budget.Step();
            const int value = relation->Row(r)[shape.args.size()];
            if (numeric) {
                const double n = m_training.symbols.Number(value);
                if (n < low) {
                    low = n;
                    lowId = value;
                }
                if (n > high) {
                    high = n;
                    highId = value;
                }
            } else {
                seen.push_back(value);
            }
        };
        try {
            if (k == 1) {
                // One bound argument: its keys come ascending, and one pass finds them all.
                relation->RowsWithEach(bound[0].second, keys, [&](size_t, std::span<const int> rows) {
                    for (const int r : rows) visit(r);
                });
            } else {
                // Keys come ascending: those of one first value are a run, which that value's rows
                // serve. A few rows are read once, each looked up among the run's keys; many are
                // left for the fewest rows of each key's other values.
                for (size_t at = 0, end = 0; at < keys.size(); at = end) {
                    const int firstValue = keys[at];
                    for (end = at + k; end < keys.size() && keys[end] == firstValue;) end += k;
                    const std::span<const int> firstRows = relation->RowsWith(bound[0].second, firstValue);
                    if (firstRows.empty()) continue;
                    if (firstRows.size() <= kRowsReadOnce * ((end - at) / k)) {
                        for (const int r : firstRows)
                            if (KeyOf(keys.data() + at, (end - at) / k, k, relation->Row(r), bound))
                                visit(r);
                            else
                                m_training.budget.Step();
                        continue;
                    }
                    for (size_t a = at; a < end; a += k) {
                        const int* key = keys.data() + a;
                        // The fewest rows among those of the bound arguments.
                        std::span<const int> candidates = firstRows;
                        bool none = false;
                        for (size_t b = 1; b < k; ++b) {
                            const std::span<const int> rows = relation->RowsWith(bound[b].second, key[b]);
                            if (rows.empty()) {
                                none = true;
                                break;
                            }
                            if (rows.size() < candidates.size()) candidates = rows;
                        }
                        if (none) continue;
                        for (const int r : candidates) {
                            const int* row = relation->Row(r);
                            bool match = true;
                            for (size_t b = 0; match && b < k; ++b) match = row[bound[b].second] == key[b];
                            if (match) {
                                visit(r);
                            } else {
                                m_training.budget.Step();
                            }
                        }
                    }
                }
            }
        } catch (const Rules::StepLimit&) {
        }
        if (numeric && low <= high) {
            lows.push_back({low, int(ci), lowId});
            highs.push_back({-high, int(ci), highId});
        }
        std::sort(seen.begin(), seen.end());
        seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
        for (int value : seen) valueCovers.emplace_back(value, int(ci));
    }
    // Each cover once, so ties keep the covers' order.
    for (auto [sorted, to] : {std::pair{&lows, &values.byLow}, std::pair{&highs, &values.byHigh}}) {
        SortByValue(*sorted, m_scratchSorted);
        to->reserve(sorted->size());
        for (const CoverValue& cover : *sorted) to->emplace_back(cover.id, cover.cover);
    }
    // Covers came in ascending order, and each value's covers stay in that order.
    std::sort(valueCovers.begin(), valueCovers.end());
    // Each of the value's runs sized once.
    size_t distinct = 0;
    for (size_t i = 0; i < valueCovers.size(); ++i)
        distinct += i == 0 || valueCovers[i].first != valueCovers[i - 1].first ? 1 : 0;
    values.values.reserve(distinct);
    values.coversByValue.starts.reserve(distinct + 1);
    values.coversByValue.numbers.reserve(valueCovers.size());
    for (size_t i = 0; i < valueCovers.size(); ++i) {
        if (i > 0 && valueCovers[i].first != valueCovers[i - 1].first) values.coversByValue.EndRun();
        if (i == 0 || valueCovers[i].first != valueCovers[i - 1].first) values.values.push_back(valueCovers[i].first);
        values.coversByValue.numbers.push_back(valueCovers[i].second);
    }
    if (!valueCovers.empty()) values.coversByValue.EndRun();
    values.values.shrink_to_fit();
    values.coversByValue.Fit();
    return made;
}

// Per cover of the state, the distinct values its tuples give the variables of `mask`, in
// the order of the variables, k values per key; made once per state and set of variables.
const Runs& ClauseStates::Projection(const State& state, unsigned mask)
{
    auto it = state.projections.find(mask);
    if (it != state.projections.end()) return it->second;
    std::vector<int> variables;
    for (int v = 0; v < state.variables; ++v)
        if (mask & (1u << unsigned(v))) variables.push_back(v);
    const size_t width = size_t(state.variables);
    Runs projection;
    projection.starts.reserve(state.examples.size() + 1);
    std::vector<int>& keys = m_scratchKeys;
    for (size_t ci = 0; ci < state.examples.size(); ++ci) {
        const std::span<const int> tuples = state.tuples.Run(ci);
        keys.clear();
        for (size_t t = 0; t + width <= tuples.size(); t += width)
            for (int v : variables) keys.push_back(tuples[t + size_t(v)]);
        UniqueKeys(keys, variables.size());
        projection.numbers.insert(projection.numbers.end(), keys.begin(), keys.end());
        projection.EndRun();
    }
    projection.Fit();
    Grew(state, projection.Bytes() + kNodeBytes);
    return state.projections.emplace(mask, std::move(projection)).first->second;
}

// Sorts the keys of k values each and keeps each once.
void ClauseStates::UniqueKeys(std::vector<int>& keys, size_t k)
{
    if (k == 1) {
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        return;
    }
    if (k == 2) {
        // A key as one number, its first value's bits above, which sorts as the keys do.
        const auto bits = [](int value) { return std::uint32_t(value) ^ 0x80000000u; };
        std::vector<std::uint64_t>& packed = m_scratchPacked;
        packed.resize(keys.size() / 2);
        for (size_t i = 0; i < packed.size(); ++i)
            packed[i] = std::uint64_t(bits(keys[2 * i])) << 32 | bits(keys[2 * i + 1]);
        std::sort(packed.begin(), packed.end());
        packed.erase(std::unique(packed.begin(), packed.end()), packed.end());
        keys.resize(2 * packed.size());
        for (size_t i = 0; i < packed.size(); ++i) {
            keys[2 * i] = int(bits(int(std::uint32_t(packed[i] >> 32))));
            keys[2 * i + 1] = int(bits(int(std::uint32_t(packed[i]))));
        }
        return;
    }
    const size_t count = keys.size() / k;
    std::vector<int>& order = m_scratchOrder;
    order.resize(count);
    for (size_t i = 0; i < count; ++i) order[i] = int(i);
    const int* data = keys.data();
    auto less = [&](int a, int b) {
        return std::lexicographical_compare(data + size_t(a) * k, data + size_t(a + 1) * k, data + size_t(b) * k,
                                            data + size_t(b + 1) * k);
    };
    std::sort(order.begin(), order.end(), less);
    std::vector<int>& unique = m_scratchUnique;
    unique.clear();
    for (size_t i = 0; i < count; ++i) {
        const int* key = data + size_t(order[i]) * k;
        if (!unique.empty() && std::equal(key, key + k, unique.end() - std::ptrdiff_t(k))) continue;
        unique.insert(unique.end(), key, key + k);
    }
    keys.swap(unique);
}

Counts ClauseStates::CountCovers(const State& state, std::span<const int> coverIndexes) const
{
    Counts counts;
    for (int ci : coverIndexes) {
        const Example& e = m_examples[size_t(state.examples[size_t(ci)])];
        if (!e.positive) {
            ++counts.n;
        } else {
            ++counts.pAll;
            if (e.remaining) ++counts.p;
        }
    }
    return counts;
}

}  // namespace Naxo

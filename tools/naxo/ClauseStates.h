// The clauses of a search with what they cover: for every example a clause still covers, the
// bindings of its variables that satisfy it, and what each literal shape gives over those
// covers. What a body covers does not change while a concept is learnt, only which of its
// positives are left, so the states are kept for the searches that follow, within a bound.
#pragma once

#include "tools/naxo/Training.h"

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>

namespace Naxo {

// Runs of numbers side by side, one run per item: item i holds the numbers from starts[i] to
// starts[i + 1]. The search keeps many short runs; one allocation for all of them keeps them
// small.
struct Runs {
    std::vector<int> starts{0};
    std::vector<int> numbers;

    size_t Count() const { return starts.size() - 1; }
    std::span<const int> Run(size_t i) const { return {numbers.data() + starts[i], numbers.data() + starts[i + 1]}; }
    void EndRun() { starts.push_back(int(numbers.size())); }
    void Fit()
    {
        starts.shrink_to_fit();
        numbers.shrink_to_fit();
    }
    std::size_t Bytes() const { return (starts.capacity() + numbers.capacity()) * sizeof(int); }
};

// A clause while it grows: its body and, for every example it still covers, the bindings of
// its variables that satisfy it (at most Limits::maxTuples of them).
struct State : std::enable_shared_from_this<State> {
    std::vector<Lit> body;
    int variables = 0;
    // Per cover: the example, and its bindings (`variables` values each).
    std::vector<int> examples;
    Runs tuples;
    int p = 0;     // remaining positives covered
    int n = 0;     // negatives covered
    int pAll = 0;  // positives covered, those already covered by earlier clauses too
    bool truncated = false;
    double margin = 1;  // the narrowest gap of its numeric tests (see Candidate::margin)
    std::string key;    // the body, literal by literal, as bytes
    // Where the last literal kept every binding of each cover it kept (a test of the head's
    // own facts, say): the clause without it, and per cover of that clause its cover here,
    // or -1. A shape gives each cover here what it gives the cover there.
    std::weak_ptr<const State> sameBindingsAs;
    // Whether the last literal brought new variables to a clause that bound the head's alone.
    bool linkedFromHead = false;
    std::vector<int> fromParent;
    // The distinct values of some of its variables per cover (in the order of the variables,
    // sorted), by the set of variables.
    mutable std::map<unsigned, Runs> projections;
    // What each literal shape gives over the covers, by the shape's key.
    mutable std::unordered_map<std::string, std::unique_ptr<const struct ShapeValues>> shapes;
    // What it holds, and whether the cache counts it (see Learner::m_stateCache).
    mutable std::size_t bytes = 0;
    mutable bool cached = false;
    mutable int uses = 0;  // searches that came back to it
    mutable std::uint64_t lastUse = 0;
};
using StatePtr = std::shared_ptr<State>;

// What one literal shape (a predicate with its arguments, the value left open) gives over the
// examples a clause covers: for a nominal predicate the covers per value, for a numeric one
// the smallest and largest value per cover.
struct ShapeValues {
    // Nominal: the values seen, ascending, each with the covers (indexes) that have it.
    std::vector<int> values;
    Runs coversByValue;
    // Numeric: the covers with a value, each with its smallest value (a constant of the table),
    // ascending, and each with its largest, descending; ties in the order of the covers:
    // every search's thresholds walk them in these orders.
    std::vector<std::pair<int, int>> byLow, byHigh;

    std::size_t Bytes() const
    {
        return sizeof(ShapeValues) + values.capacity() * sizeof(int) + coversByValue.Bytes() +
               (byLow.capacity() + byHigh.capacity()) * sizeof(std::pair<int, int>);
    }
};

// Appends the literal's bytes to a key: equal keys, equal literals.
void AppendKey(std::string& key, const Lit& literal);

// A cover's number for a shape, with the number's constant: ordered by the number, then the
// cover.
struct CoverValue {
    double value;
    int cover;
    int id;
    bool operator<(const CoverValue& other) const
    {
        return value < other.value || (value == other.value && cover < other.cover);
    }
};

struct Counts {
    int p = 0, n = 0, pAll = 0;
};

class ClauseStates {
public:
    ClauseStates(Training& training, const std::vector<Example>& examples);

    // Sets the bound once the training facts are read: it grows with them.
    void Bound(std::size_t factBytes);
    // Lets go of every state: a new concept's examples cover otherwise.
    void Clear();

    StatePtr StartState(const Concept& c);
    StatePtr Extend(const State& parent, const Lit& literal, int newVariables, double margin);
    const ShapeValues& EvaluateShape(const State& state, const Lit& shape, bool numeric);
    void Used(const State& state);
    Counts CountCovers(const State& state, std::span<const int> coverIndexes) const;

private:
    void Count(State& state) const;
    void Keep(const StatePtr& made);
    void Grew(const State& state, std::size_t bytes);
    void Trim();
    std::unique_ptr<ShapeValues> Compute(const State& state, const Lit& shape, bool numeric);
    std::unique_ptr<ShapeValues> OfTheHead(const State& state, const Lit& shape, bool numeric);
    std::unique_ptr<ShapeValues> OfTheLink(const State& state, const Lit& shape, bool numeric);
    std::unique_ptr<ShapeValues> OfTheParent(const State& state, const std::string& key);
    static std::unique_ptr<ShapeValues> KeptTo(const ShapeValues& all, const std::vector<int>& coverOf);
    const Runs& Projection(const State& state, unsigned mask);
    void UniqueKeys(std::vector<int>& keys, size_t k);

    Training& m_training;
    const std::vector<Example>& m_examples;
    // The states of the concept being learnt by their bodies (the empty body too), with what
    // they hold, and a count of uses to let go of those used longest ago.
    std::unordered_map<std::string, StatePtr> m_stateCache;
    // The clause of the empty body, every example a cover of it, and what the shapes that bind
    // the head's variables alone give over it: a longer clause's covers take theirs from it.
    StatePtr m_root;
    std::unordered_map<std::string, std::unique_ptr<const ShapeValues>> m_headShapes;
    // The empty body with one literal that links new variables, by the literal's key.
    std::unordered_map<std::string, StatePtr> m_links;
    std::size_t m_cachedBytes = 0;
    std::uint64_t m_uses = 0;
    std::size_t m_cacheBound = 0;
    // Buffers reused by every shape evaluated.
    std::vector<std::pair<int, int>> m_scratchBound;
    std::vector<int> m_scratchSeen, m_scratchOrder, m_scratchUnique, m_scratchKeys, m_scratchFound, m_scratchBinding;
    std::vector<std::pair<int, int>> m_scratchValueCovers;
    std::vector<int> m_scratchCoverOf;      // per example, its cover in the state at hand, or -1
    std::vector<int> m_scratchLinkCoverOf;  // per cover of a link from the head, the clause's cover
    std::vector<int> m_scratchTuples;
    std::vector<std::uint64_t> m_scratchPacked;
    std::vector<CoverValue> m_scratchLows, m_scratchHighs, m_scratchSorted;
};

}  // namespace Naxo

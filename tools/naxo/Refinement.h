// The literals that refine a clause of the search, each with what it covers.
#pragma once

#include "tools/naxo/ClauseStates.h"
#include "tools/naxo/Scoring.h"

#include <functional>

namespace Naxo {

// The threshold of a numeric test between the value `admitted`, the last the test admits,
// and `left`, the nearest it leaves out: halfway between them. Facts are whole numbers (layout
// units, thousandths), so where halfway is itself a whole number an area of another page may
// have it, as far from the one side as from the other. Such an area is given no label on the
// strength of the test: the threshold lies half a unit towards `admitted`, or, with
// `admitHalfway` (a test of the areas that get no label), towards `left`.
double ThresholdBetween(double admitted, double left, bool admitHalfway = false);

class Refiner {
public:
    Refiner(const Training& training, ClauseStates& states, const std::vector<Example>& examples)
        : m_training(training),
          m_states(states),
          m_examples(examples)
    {
    }

    // Every literal that refines the clause, handed to `add`.
    void Refinements(const State& state, int onlyVariablesFrom, const std::function<void(Candidate&&)>& add);
    // Whether the concept's examples are areas of pages (labels): where an area lies within the
    // page's print says what it is; a page's class is told by its arrangement (its layout),
    // not by where one of its blocks lies, and an area's label not by the page's layout.
    void SetAreaConcept(bool areas) { m_areaConcept = areas; }
    // Whether the concept's examples are the areas of no label: its tests take in an area
    // halfway (see ThresholdBetween).
    void SetNoRoleConcept(bool noRole) { m_noRoleConcept = noRole; }
    // Counts the literal shapes of one clause search afresh.
    void StartSearch() { m_candidatesTried = 0; }
    bool Exhausted() const { return m_candidatesTried > m_training.limits.maxCandidatesPerSearch; }

private:
    void EmitShape(const State& state, int pi, const std::vector<int>& placement, int onlyVariablesFrom,
                   const std::function<void(Candidate&&)>& add);
    void Thresholds(const State& state, const Lit& shape, const ShapeValues& values,
                    const std::function<void(Candidate&&)>& add);
    bool TooNarrow(const std::vector<Lit>& body, const Lit& test) const;

    const Training& m_training;
    ClauseStates& m_states;
    const std::vector<Example>& m_examples;
    int m_candidatesTried = 0;
    bool m_areaConcept = true;
    bool m_noRoleConcept = false;
};

}  // namespace Naxo

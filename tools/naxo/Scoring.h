// How refinements are scored and ranked: information gain, and the lexicographic evaluation
// functions (best_lef, ps_lef) that choose among candidates.
#pragma once

#include "tools/naxo/Training.h"

namespace Naxo {

struct Candidate {
    int parent = 0;  // index into the beam
    Lit literal;
    int newVariables = 0;
    int p = 0, n = 0, pAll = 0;
    int literals = 0;   // of the refined clause's body
    int variables = 0;  // of the refined clause, head included
    double range = 0;   // the share of their domains its numeric tests admit
    // The narrowest gap its numeric tests leave between the values they admit and the nearest
    // they exclude, as a share of the larger: a test at a wide gap states a property, one at
    // a narrow gap separates a few examples of one book.
    double margin = 1;
    // Tests of where a block lies (its centre's share of the page's extent or its position):
    // a window that holds for one book's layout, where a rank, a size or a neighbour says
    // what the area is.
    int windows = 0;
    // Of those, the tests of where the head's own block lies.
    int places = 0;
    // Tests of a page's class by a count of its blocks or a measure in layout units, which
    // change with the scan and the cuts where shares of the page's print do not.
    int uncarried = 0;
    double gain = 0;
    double score = 0;  // the gain, or the gain one literal further for a literal that only links
    int order = 0;
};

// A refinement's information gain: p' * (log2(p'/(p'+n')) - log2(p/(p+n))).
double Gain(int p, int n, int p0, int n0);

// Ranks candidates by the criteria of an evaluation function.
class Ranking {
public:
    // leastGap: where some candidate's tests all leave at least that gap, the final choice
    // is among those (0: no such preference). leastPlaceGap: the final choice leaves out the
    // candidates that test where the area lies and leave less than that gap, where others
    // remain (0: none left out).
    Ranking(const std::vector<Predicate>& predicates, int negatives, double leastGap = 0, double leastPlaceGap = 0)
        : m_predicates(predicates),
          m_negatives(negatives),
          m_leastGap(leastGap),
          m_leastPlaceGap(leastPlaceGap)
    {
    }

    double RangeOf(const std::vector<Lit>& body) const;
    size_t LefBest(const std::vector<size_t>& pool, const std::vector<Candidate>& candidates,
                   const std::vector<Criterion>& lef, bool scoreFirst, bool gainAfter,
                   bool fewerNegativesAfter = false) const;

private:
    double CriterionValue(const QString& name, const Candidate& c) const;

    const std::vector<Predicate>& m_predicates;
    int m_negatives;  // of the concept being learnt
    double m_leastGap;
    double m_leastPlaceGap;
};

}  // namespace Naxo

/*
 * Orders learnt rules so that, between rules of different concepts sharing training targets, the
 * one whose concept is right on more of them comes first, with precision deciding the rest. It
 * sorts by precision, builds a precedence graph from pairwise comparisons, then emits a
 * topological order that always takes the earliest free rule.
 */
#include "tools/naxo/RuleOrder.h"

#include <iterator>

namespace Naxo {

std::vector<LearntClause> OrderRules(std::vector<LearntClause> learnt, const std::multimap<int, int>& positiveConcepts)
{
    // Stable, so equal precisions keep their incoming order; afterwards a lower index means higher
    // precision.
    std::stable_sort(learnt.begin(), learnt.end(),
                     [](const LearntClause& a, const LearntClause& b) { return a.precision > b.precision; });
    const size_t count = learnt.size();
    const auto right = [&](const LearntClause& rule, int target) {
        const auto [first, last] = positiveConcepts.equal_range(target);
        for (auto it = first; it != last; ++it)
            if (it->second == rule.conceptIndex) return 1;
        return 0;
    };
    std::vector<std::vector<size_t>> after(count);  // i goes before each of after[i]
    std::vector<int> before(count, 0);
    for (size_t i = 0; i < count; ++i)
        for (size_t j = i + 1; j < count; ++j) {
            if (learnt[i].conceptIndex == learnt[j].conceptIndex) continue;
            std::vector<int> both;
            // set_intersection needs both targets lists sorted ascending.
            std::set_intersection(learnt[i].targets.begin(), learnt[i].targets.end(), learnt[j].targets.begin(),
                                  learnt[j].targets.end(), std::back_inserter(both));
            int rightI = 0, rightJ = 0;
            for (int target : both) {
                rightI += right(learnt[i], target);
                rightJ += right(learnt[j], target);
            }
            // Example: A and B share targets 3 and 5, and B's concept is positive for both, A's
            // for neither, so B precedes A whatever their precisions.
            if (rightI == rightJ) continue;
            const size_t winner = rightI > rightJ ? i : j, loser = rightI > rightJ ? j : i;
            after[winner].push_back(loser);
            ++before[loser];
        }
    std::vector<LearntClause> ordered;
    std::vector<bool> placed(count, false);
    while (ordered.size() < count) {
        size_t next = count;
        for (size_t i = 0; i < count && next == count; ++i)
            if (!placed[i] && before[i] == 0) next = i;
        // Reached only when every unplaced rule still waits on another (a cycle): the most precise
        // unplaced rule is taken.
        for (size_t i = 0; i < count && next == count; ++i)
            if (!placed[i]) next = i;
        placed[next] = true;
        for (size_t k : after[next]) --before[k];
        ordered.push_back(std::move(learnt[next]));
    }
    return ordered;
}
}  // namespace Naxo

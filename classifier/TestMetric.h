// The gain-ratio choice of a decision node's test. Every candidate test of every variable
// is scored (scaled to whole numbers and stored as floats in the value nodes); among the
// tests whose gain reaches the mean gain less 0.0001, the highest ratio of gain to split
// information wins, the first in ascending name and value order on a tie.
#pragma once

#include "classifier/Stores.h"

#include <memory>
#include <utility>
#include <vector>

class CTestMetric {
public:
    // owner gives back the value trees of variables whose kept cuts hold them, where the
    // cuts have to be forgotten.
    explicit CTestMetric(CVariableList* owner = nullptr);
    virtual ~CTestMetric() = default;

    // The variable of the best test at the node, with its best value (SYMBOLIC) or best cut
    // (NUMERIC) set; null when no test qualifies or the node has no variables.
    Variable_Node* Best_Variable(Tree_Node* node, bool keepCuts = false);

    // Kept cuts are scored by the vector kernel where the processor has it (CutScorer.h);
    // the scores are the same either way (tests compare them).
    static inline bool vector_kernel = true;

    // ln(x), from a table for the counts of nodes up to 65,535 instances.
    double L(int x) const;

    // The cuts of one variable gathered from its value counts, classes in the order of
    // labels; false where a count is not a whole number or the counts are more than the
    // cuts hold (kMaxKeptCount).
    static bool Gather_Cuts(Variable_Node* var, const std::vector<const char*>& labels, Kept_Cuts& cuts);

private:
    void Score_Symbolic(Variable_Node* var, int missing);
    bool Score_Numeric(Variable_Node* var, int missing, bool keep, double& sum, int& counted);
    bool Score_Numeric_Running(Variable_Node* var, int missing, bool keep, double& sum, int& counted);
    void Score_Numeric_Merged(Variable_Node* var, int missing);
    float Plain_Split(int nl, int nk, int missing) const;
    static bool Whole_Counts(const Class_Count_Node* tree, std::vector<const char*>& labels, int* out);

    template <class F> void Each_Value(Variable_Node* var, F&& f);
    void Forget_Kept(Variable_Node* var);

    CVariableList* m_owner;

    const std::vector<double>& m_log;
    // The cuts gathered in this scoring, by variable (a node has few); those not kept live
    // in m_scratch.
    std::vector<std::pair<const Variable_Node*, const Kept_Cuts*>> m_cuts;
    const Kept_Cuts* Cuts_Of(const Variable_Node* var) const;
    std::vector<std::unique_ptr<Kept_Cuts>> m_scratch;
    // Per left count, for the known and missing counts they were made for (see
    // Score_Numeric_Running).
    int m_byLeftKnown = -1, m_byLeftMissing = -1;
    std::vector<int64_t> m_sidesByLeft;
    std::vector<float> m_splitByLeft;
    std::vector<const char*> m_labels;
    std::vector<int> m_known, m_below;
    CClassCounts m_store;
};

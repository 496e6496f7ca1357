#include "classifier/TestMetric.h"

#include "classifier/DecisionTree.h"

#include <algorithm>
#include <cmath>

namespace {

// Whole counts in 32 bits, fraction dropped. Counts from a damaged file are held to a
// range whose sums cannot overflow.
int Whole(double x)
{
    constexpr double kLimit = 1 << 29;
    if (!(x > -kLimit)) return x != x ? 0 : -(1 << 29);
    if (x > kLimit) return 1 << 29;
    return static_cast<int>(x);
}

// Counts become whole numbers before use: x + 0.5, fraction dropped.
int R(double x)
{
    return Whole(x + 0.5);
}

float Scaled(double raw, int n)
{
    if (n == 0) return 0.0f;
    return static_cast<float>(std::floor(raw / n * 100000.0 + 0.5));
}

template <class N, class F> void Ascending(N* n, F&& f)
{
    if (!n) return;
    Ascending(n->left, f);
    f(n);
    Ascending(n->right, f);
}

double Lowest_Key(const Value_Count_Node* n)
{
    while (n && n->left) n = n->left;
    return n ? n->number : 0.0;
}

double Highest_Key(const Value_Count_Node* n)
{
    while (n && n->right) n = n->right;
    return n ? n->number : 0.0;
}

// ln(x) for the counts a node can hold, computed once: the same values std::log gives, so
// every score stays what it was when each logarithm was taken afresh.
const std::vector<double>& Log_Table()
{
    static const std::vector<double> table = [] {
        std::vector<double> t(1 << 16);
        for (size_t i = 1; i < t.size(); ++i) t[i] = std::log(static_cast<double>(i));
        return t;
    }();
    return table;
}

}  // namespace

CTestMetric::CTestMetric() : log_(Log_Table()) {}

double CTestMetric::L(int x) const
{
    return x >= 1 && static_cast<size_t>(x) < log_.size() ? log_[static_cast<size_t>(x)]
                                                          : std::log(static_cast<double>(x));
}

void CTestMetric::Score_Symbolic(Variable_Node* var, int m)
{
    int nk = R(var->known_total);
    Ascending(var->values, [&](Value_Count_Node* v) {
        int nv = R(v->count);
        int nn = nk - nv;
        int N = nk + m;
        double split = 0.0;
        if (nv != 0) split -= nv * (L(nv) - L(nk));
        if (nn != 0) split -= nn * (L(nn) - L(nk));
        if (m != 0) split -= m * (L(m) - L(N));
        double hk = 0.0, hv = 0.0, hn = 0.0;
        Walk_Tree(var->all_counts, [&](Class_Count_Node* c) {
            int t = R(c->count - R(CClassCounts::Class_Count(var->missing_counts, c->label)));
            int u = R(CClassCounts::Class_Count(v->class_counts, c->label));
            int w = t - u;
            if (t != 0) hk -= t * (L(t) - L(nk)) / nk;
            if (nv != 0 && u != 0) hv -= u * (L(u) - L(nv)) / nv;
            if (nn != 0 && w != 0) hn -= w * (L(w) - L(nn)) / nn;
        });
        double gain = nk == 0 ? 0.0 : nk * (hk - (nv * hv + nn * hn) / nk);
        v->gain = Scaled(gain, N);
        v->split_info = Scaled(split, N);
    });
}

// Counts as whole numbers in ints, where they are whole and small enough to be summed in
// floats without loss; false otherwise.
bool CTestMetric::Whole_Counts(const Class_Count_Node* tree, std::vector<const char*>& labels, int* out)
{
    bool ok = true;
    Walk_Tree(const_cast<Class_Count_Node*>(tree), [&](Class_Count_Node* c) {
        if (!ok) return;
        if (!(c->count >= 0.0f && c->count < 16777216.0f) || c->count != std::floor(c->count)) {
            ok = false;
            return;
        }
        size_t k = 0;
        while (k < labels.size() && labels[k] != c->label) ++k;
        if (k == labels.size()) {
            ok = false;
            return;
        }
        out[k] += static_cast<int>(c->count);
    });
    return ok;
}

// The cuts of one variable gathered from its value counts; false where a count is not a
// whole number.
bool CTestMetric::Gather_Cuts(Variable_Node* var, const std::vector<const char*>& labels, Kept_Cuts& cuts)
{
    const size_t classes = labels.size();
    cuts = Kept_Cuts{};
    cuts.labels = labels;
    std::vector<int> all(classes, 0);
    if (!Whole_Counts(var->all_counts, cuts.labels, all.data())) return false;
    bool ok = true;
    std::vector<int> running(classes, 0);
    int nl = 0;
    Ascending(var->values, [&](Value_Count_Node* v) {
        if (!ok) return;
        cuts.numbers.push_back(v->number);
        cuts.nodes.push_back(v);
        cuts.below.insert(cuts.below.end(), running.begin(), running.end());
        cuts.nl.push_back(nl);
        cuts.counts.resize(cuts.counts.size() + classes, 0);
        int* own = cuts.counts.data() + cuts.counts.size() - classes;
        ok = Whole_Counts(v->class_counts, cuts.labels, own);
        for (size_t k = 0; k < classes; ++k) {
            running[k] += own[k];
            nl += own[k];
        }
    });
    cuts.known = nl;
    cuts.hl.assign(cuts.numbers.size(), 0.0);
    cuts.hr.assign(cuts.numbers.size(), 0.0);
    cuts.valid.assign(cuts.numbers.size(), 0);
    return ok;
}

// The cuts of one variable scored from running class counts kept in ints. Gives exactly the
// figures of Score_Numeric_Merged (the same terms, summed in the same order); false, with
// nothing scored, where a count is not a whole number. With keep, the counts and the side
// entropies stay with the variable, and the next scoring computes only the sides that
// instances added since have changed.
bool CTestMetric::Score_Numeric_Running(Variable_Node* var, int m, bool keep)
{
    std::vector<const char*> labels;
    std::vector<int> known;
    Walk_Tree(var->all_counts, [&](Class_Count_Node* c) {
        labels.push_back(c->label);
        known.push_back(R(c->count - R(CClassCounts::Class_Count(var->missing_counts, c->label))));
    });
    const int nk = R(var->known_total);
    Kept_Cuts local;
    Kept_Cuts* cuts = var->kept.get();
    cuts_.erase(var);
    if (cuts && (cuts->labels != labels || cuts->known != nk || static_cast<float>(nk) != var->known_total)) {
        var->kept.reset();
        cuts = nullptr;
    }
    if (!cuts) {
        if (!Gather_Cuts(var, labels, local)) return false;
        if (keep) {
            var->kept = std::make_unique<Kept_Cuts>(std::move(local));
            cuts = var->kept.get();
        } else {
            scratch_.push_back(std::make_unique<Kept_Cuts>(std::move(local)));
            cuts = scratch_.back().get();
        }
    }
    cuts_[var] = cuts;

    const size_t classes = labels.size();
    const int N = nk + m;
    double hk = 0.0;
    for (size_t k = 0; k < classes; ++k) {
        int t = known[k];
        if (t != 0) hk -= t * (L(t) - L(nk)) / nk;
    }
    for (size_t i = 1; i < cuts->numbers.size(); ++i) {
        const int nl = cuts->nl[i];
        const int nr = nk - nl;
        const int* below = cuts->below.data() + i * classes;
        double split = 0.0;
        if (nl != 0) split -= nl * (L(nl) - L(N));
        if (nr != 0) split -= nr * (L(nr) - L(N));
        if (m != 0) split -= m * (L(m) - L(N));
        if (!(cuts->valid[i] & 1)) {
            double hl = 0.0;
            for (size_t k = 0; k < classes; ++k) {
                int u = below[k];
                if (nl != 0 && u != 0) hl -= u * (L(u) - L(nl)) / nl;
            }
            cuts->hl[i] = hl;
        }
        if (!(cuts->valid[i] & 2)) {
            double hr = 0.0;
            for (size_t k = 0; k < classes; ++k) {
                int w = known[k] - below[k];
                if (nr != 0 && w != 0) hr -= w * (L(w) - L(nr)) / nr;
            }
            cuts->hr[i] = hr;
        }
        cuts->valid[i] = 3;
        const double hl = cuts->hl[i], hr = cuts->hr[i];
        double gain = nk == 0 ? 0.0 : nk * (hk - (nl * hl + nr * hr) / nk);
        cuts->nodes[i]->gain = Scaled(gain, N);
        cuts->nodes[i]->split_info = Scaled(split, N);
    }
    return true;
}

void CVariableList::Keep_Count(Variable_Node* var, double number, const char* label)
{
    Kept_Cuts* cuts = var->kept.get();
    if (!cuts) return;
    const size_t classes = cuts->labels.size();
    size_t c = 0;
    while (c < classes && cuts->labels[c] != label) ++c;
    const size_t i = static_cast<size_t>(std::lower_bound(cuts->numbers.begin(), cuts->numbers.end(), number) -
                                         cuts->numbers.begin());
    const bool fresh = i == cuts->numbers.size() || cuts->numbers[i] != number;
    Value_Count_Node* node = fresh ? CValueCounts::Find_Numeric_Value(var->values, number) : nullptr;
    if (c == classes || (fresh && !node)) {
        // A new class changes the order the classes are summed in: gather afresh next time.
        var->kept.reset();
        return;
    }
    if (fresh) {
        std::vector<int> start(classes, 0);
        int nl = 0;
        if (i > 0) {
            for (size_t k = 0; k < classes; ++k)
                start[k] = cuts->below[(i - 1) * classes + k] + cuts->counts[(i - 1) * classes + k];
            nl = cuts->nl[i - 1];
            for (size_t k = 0; k < classes; ++k) nl += cuts->counts[(i - 1) * classes + k];
        }
        const auto at = static_cast<std::ptrdiff_t>(i);
        const auto row = static_cast<std::ptrdiff_t>(i * classes);
        cuts->numbers.insert(cuts->numbers.begin() + at, number);
        cuts->nodes.insert(cuts->nodes.begin() + at, node);
        cuts->counts.insert(cuts->counts.begin() + row, classes, 0);
        cuts->below.insert(cuts->below.begin() + row, start.begin(), start.end());
        cuts->nl.insert(cuts->nl.begin() + at, nl);
        cuts->hl.insert(cuts->hl.begin() + at, 0.0);
        cuts->hr.insert(cuts->hr.begin() + at, 0.0);
        cuts->valid.insert(cuts->valid.begin() + at, 0);
    }
    cuts->counts[i * classes + c] += 1;
    cuts->known += 1;
    // Cuts above the value gain the instance below them; the others above them.
    for (size_t j = 0; j <= i; ++j) cuts->valid[j] &= 1;
    for (size_t j = i + 1; j < cuts->numbers.size(); ++j) {
        cuts->below[j * classes + c] += 1;
        cuts->nl[j] += 1;
        cuts->valid[j] &= 2;
    }
}

void CTestMetric::Score_Numeric(Variable_Node* var, int m, bool keep)
{
    if (!Score_Numeric_Running(var, m, keep)) Score_Numeric_Merged(var, m);
}

void CTestMetric::Score_Numeric_Merged(Variable_Node* var, int m)
{
    int nk = R(var->known_total);
    Class_Count_Node* below = nullptr;
    bool first = true;
    Ascending(var->values, [&](Value_Count_Node* v) {
        if (!first) {
            int nl = 0;
            Walk_Tree(below, [&](Class_Count_Node* c) { nl += R(c->count); });
            int nr = nk - nl;
            int N = nk + m;
            double split = 0.0;
            if (nl != 0) split -= nl * (L(nl) - L(N));
            if (nr != 0) split -= nr * (L(nr) - L(N));
            if (m != 0) split -= m * (L(m) - L(N));
            double hk = 0.0, hl = 0.0, hr = 0.0;
            Walk_Tree(var->all_counts, [&](Class_Count_Node* c) {
                int t = R(c->count - R(CClassCounts::Class_Count(var->missing_counts, c->label)));
                int u = R(CClassCounts::Class_Count(below, c->label));
                int w = t - u;
                if (t != 0) hk -= t * (L(t) - L(nk)) / nk;
                if (nl != 0 && u != 0) hl -= u * (L(u) - L(nl)) / nl;
                if (nr != 0 && w != 0) hr -= w * (L(w) - L(nr)) / nr;
            });
            double gain = nk == 0 ? 0.0 : nk * (hk - (nl * hl + nr * hr) / nk);
            v->gain = Scaled(gain, N);
            v->split_info = Scaled(split, N);
        }
        first = false;
        below = store_.Merge_Class_Counts(below, v->class_counts);
    });
    store_.Delete_Class_Counts(below);
}

// Calls f(value, previous value or null) in ascending value order, from the gathered cuts
// where the variable has them.
template <class F> void CTestMetric::Each_Value(Variable_Node* var, F&& f)
{
    auto found = cuts_.find(var);
    if (found != cuts_.end()) {
        const std::vector<Value_Count_Node*>& nodes = found->second->nodes;
        for (size_t i = 0; i < nodes.size(); ++i) f(nodes[i], i ? nodes[i - 1] : nullptr);
        return;
    }
    Value_Count_Node* previous = nullptr;
    Ascending(var->values, [&](Value_Count_Node* v) {
        f(v, previous);
        previous = v;
    });
}

Variable_Node* CTestMetric::Best_Variable(Tree_Node* node, bool keepCuts)
{
    if (!node->variables) return nullptr;

    // First pass: score every test; the threshold is the mean gain of the tests that split.
    double sum = 0.0;
    int counted = 0;
    Ascending(node->variables, [&](Variable_Node* var) {
        int m = Whole(static_cast<double>(node->total) - var->known_total);
        if (var->vartype == SYMBOLIC)
            Score_Symbolic(var, m);
        else if (var->vartype == NUMERIC)
            Score_Numeric(var, m, keepCuts);
        else
            return;
        Each_Value(var, [&](Value_Count_Node* v, Value_Count_Node* previous) {
            bool holdsTest = var->vartype == SYMBOLIC || previous;
            if (holdsTest && v->split_info > 0.0f) {
                ++counted;
                sum += v->gain;
            }
        });
    });
    double threshold = counted ? sum / counted - 0.0001 : 0.0;

    // Second pass: the highest ratio among the tests that reach the threshold.
    float bestRatio = -1.0f;
    Variable_Node* best = nullptr;
    Ascending(node->variables, [&](Variable_Node* var) {
        if (var->vartype != SYMBOLIC && var->vartype != NUMERIC) return;
        const double lowest = Lowest_Key(var->values), highest = Highest_Key(var->values);
        Each_Value(var, [&](Value_Count_Node* v, Value_Count_Node* previous) {
            bool holdsTest = var->vartype == SYMBOLIC || previous;
            // A float cut that rounds past every known value would send all instances one
            // way and the node would split for ever.
            if (holdsTest && var->vartype == NUMERIC) {
                float cut = static_cast<float>((previous->number + v->number) / 2);
                holdsTest = cut > lowest && cut <= highest;
            }
            if (holdsTest && v->gain >= threshold && v->split_info > 0.0f) {
                float ratio = v->gain / v->split_info;
                if (ratio > bestRatio) {
                    bestRatio = ratio;
                    best = var;
                    if (var->vartype == SYMBOLIC)
                        var->best_value = v;
                    else
                        var->best_cut = static_cast<float>((previous->number + v->number) / 2);
                }
            }
        });
    });
    return best;
}

Variable_Node* CVariableList::Best_Variable(Tree_Node* node, bool keepCuts)
{
    CTestMetric metric;
    return metric.Best_Variable(node, keepCuts);
}

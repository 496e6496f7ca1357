#include "classifier/TestMetric.h"

#include "classifier/DecisionTree.h"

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

// The cuts of one variable scored from running class counts kept in ints. Gives exactly the
// figures of Score_Numeric_Merged (the same terms, summed in the same order); false, with
// nothing scored, where a count is not a whole number.
bool CTestMetric::Score_Numeric_Running(Variable_Node* var, int m)
{
    std::vector<const char*> labels;
    std::vector<int> known;
    Walk_Tree(var->all_counts, [&](Class_Count_Node* c) {
        labels.push_back(c->label);
        known.push_back(R(c->count - R(CClassCounts::Class_Count(var->missing_counts, c->label))));
    });
    const size_t classes = labels.size();
    std::vector<int> all(classes, 0);
    if (!Whole_Counts(var->all_counts, labels, all.data())) return false;
    std::vector<Value_Count_Node*> values;
    std::vector<int> counts;  // classes entries per value, ascending values
    bool ok = true;
    Ascending(var->values, [&](Value_Count_Node* v) {
        values.push_back(v);
        counts.resize(counts.size() + classes, 0);
        ok = ok && Whole_Counts(v->class_counts, labels, counts.data() + counts.size() - classes);
    });
    if (!ok) return false;

    const int nk = R(var->known_total);
    const int N = nk + m;
    double hk = 0.0;
    for (size_t k = 0; k < classes; ++k) {
        int t = known[k];
        if (t != 0) hk -= t * (L(t) - L(nk)) / nk;
    }
    std::vector<int> below(classes, 0);
    int nl = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) {
            int nr = nk - nl;
            double split = 0.0;
            if (nl != 0) split -= nl * (L(nl) - L(N));
            if (nr != 0) split -= nr * (L(nr) - L(N));
            if (m != 0) split -= m * (L(m) - L(N));
            double hl = 0.0, hr = 0.0;
            for (size_t k = 0; k < classes; ++k) {
                int t = known[k];
                int u = below[k];
                int w = t - u;
                if (nl != 0 && u != 0) hl -= u * (L(u) - L(nl)) / nl;
                if (nr != 0 && w != 0) hr -= w * (L(w) - L(nr)) / nr;
            }
            double gain = nk == 0 ? 0.0 : nk * (hk - (nl * hl + nr * hr) / nk);
            values[i]->gain = Scaled(gain, N);
            values[i]->split_info = Scaled(split, N);
        }
        const int* own = counts.data() + i * classes;
        for (size_t k = 0; k < classes; ++k) {
            below[k] += own[k];
            nl += own[k];
        }
    }
    return true;
}

void CTestMetric::Score_Numeric(Variable_Node* var, int m)
{
    if (!Score_Numeric_Running(var, m)) Score_Numeric_Merged(var, m);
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

Variable_Node* CTestMetric::Best_Variable(Tree_Node* node)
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
            Score_Numeric(var, m);
        else
            return;
        bool first = true;
        Ascending(var->values, [&](Value_Count_Node* v) {
            bool holdsTest = var->vartype == SYMBOLIC || !first;
            first = false;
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
        const Value_Count_Node* previous = nullptr;
        const double lowest = Lowest_Key(var->values), highest = Highest_Key(var->values);
        Ascending(var->values, [&](Value_Count_Node* v) {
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
            previous = v;
        });
    });
    return best;
}

Variable_Node* CVariableList::Best_Variable(Tree_Node* node)
{
    CTestMetric metric;
    return metric.Best_Variable(node);
}

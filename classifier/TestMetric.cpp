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
    int known = 0;
    Ascending(var->values, [&](Value_Count_Node* v) {
        if (!ok) return;
        cuts.numbers.push_back(v->number);
        cuts.nodes.push_back(v);
        cuts.counts.resize(cuts.counts.size() + classes, 0);
        int* own = cuts.counts.data() + cuts.counts.size() - classes;
        ok = Whole_Counts(v->class_counts, cuts.labels, own);
        for (size_t k = 0; k < classes; ++k) known += own[k];
    });
    cuts.known = known;
    cuts.gain.assign(cuts.numbers.size(), 0.0f);
    cuts.split.assign(cuts.numbers.size(), 0.0f);
    return ok;
}

namespace {

// x ln x for the counts a node can hold (0 for 0).
const std::vector<double>& X_Log_X_Table()
{
    static const std::vector<double> table = [] {
        std::vector<double> t(1 << 16, 0.0);
        for (size_t i = 1; i < t.size(); ++i) t[i] = static_cast<double>(i) * std::log(static_cast<double>(i));
        return t;
    }();
    return table;
}

// A score computed the quick way rounds as the plain computation's does unless it lies
// this close to a rounding boundary (the two differ by far less); then the plain way decides.
constexpr double kRoundingMargin = 1e-5;

// floor(x + 0.5) of a quick score, or -1 when the plain computation must decide.
double Rounded_Or_Unsure(double x)
{
    const double y = x + 0.5;
    const double f = std::floor(y);
    return y - f < kRoundingMargin || f + 1.0 - y < kRoundingMargin ? -1.0 : f;
}

}  // namespace

// The cuts of one variable scored from running class counts kept in ints. Stores exactly
// the figures of Score_Numeric_Merged: each score is taken as a sum of n ln n terms, which
// is the plain entropy formula rearranged, and where that quick figure lies too close to a
// rounding boundary for the two to be sure to agree, the plain formula (the same terms
// summed in the same order) gives it. False, with nothing scored, where a count is not a
// whole number. With keep, the counts stay with the variable for the next scoring; without,
// the scores go straight to the value nodes.
bool CTestMetric::Score_Numeric_Running(Variable_Node* var, int m, bool keep, double& sum, int& counted)
{
    std::vector<const char*>& labels = labels_;
    std::vector<int>& known = known_;
    labels.clear();
    known.clear();
    Walk_Tree(var->all_counts, [&](Class_Count_Node* c) {
        labels.push_back(c->label);
        known.push_back(R(c->count - R(CClassCounts::Class_Count(var->missing_counts, c->label))));
    });
    const int nk = R(var->known_total);
    Kept_Cuts* cuts = var->kept.get();
    if (!keep && cuts) {
        CVariableList::Drop_Kept(var);
        cuts = nullptr;
    }
    if (cuts && (cuts->labels != labels || cuts->known != nk || static_cast<float>(nk) != var->known_total)) {
        CVariableList::Drop_Kept(var);
        cuts = nullptr;
    }
    if (!cuts) {
        auto fresh = std::make_unique<Kept_Cuts>();
        if (!Gather_Cuts(var, labels, *fresh)) return false;
        if (keep) {
            var->kept = std::move(fresh);
            cuts = var->kept.get();
        } else {
            scratch_.push_back(std::move(fresh));
            cuts = scratch_.back().get();
        }
    }
    cuts_[var] = cuts;

    const size_t classes = labels.size();
    if (cuts->whole_sums < 0) {
        // The quick way needs each class's counts over the values to make its known count.
        std::vector<int>& sums = below_;
        sums.assign(classes, 0);
        for (size_t j = 0; j < cuts->counts.size(); ++j) sums[j % classes] += cuts->counts[j];
        cuts->whole_sums = sums == known ? 1 : 0;
    }
    const size_t count = cuts->numbers.size();
    const int N = nk + m;
    double hk = 0.0;
    int sumT = 0;
    for (size_t k = 0; k < classes; ++k) {
        int t = known[k];
        sumT += t;
        if (t != 0) hk -= t * (L(t) - L(nk)) / nk;
    }
    const std::vector<double>& xlx = X_Log_X_Table();
    auto X = [&](int x) {
        return x >= 0 && static_cast<size_t>(x) < xlx.size() ? xlx[static_cast<size_t>(x)]
                                                             : (x <= 0 ? 0.0 : x * std::log(static_cast<double>(x)));
    };
    // The quick way needs the known counts to add up to the known total, as whole counts do.
    const bool quick = cuts->whole_sums == 1 && sumT == nk && m >= 0 && N > 0 && N < static_cast<int>(xlx.size());
    double fk = 0.0;
    if (quick) {
        fk = X(nk);
        for (size_t k = 0; k < classes; ++k) fk -= X(known[k]);
    }
    const double scale = N > 0 ? 100000.0 / N : 0.0;
    const double xN = quick ? X(N) : 0.0, xm = quick ? X(m) : 0.0;

    std::vector<int>& below = below_;
    below.assign(classes, 0);
    int nl = 0;
    float* gainOut = cuts->gain.data();
    float* splitOut = cuts->split.data();
    const int* own = cuts->counts.data();
    for (size_t i = 0; i < count; ++i, own += classes) {
        if (i > 0) {
            const int nr = nk - nl;
            double g = -1.0, sp = -1.0;
            if (quick) {
                double fl = X(nl), fr = X(nr);
                for (size_t k = 0; k < classes; ++k) {
                    fl -= xlx[static_cast<size_t>(below[k])];
                    fr -= xlx[static_cast<size_t>(known[k] - below[k])];
                }
                g = nk == 0 ? 0.0 : Rounded_Or_Unsure((fk - fl - fr) * scale);
                sp = Rounded_Or_Unsure((xN - X(nl) - X(nr) - xm) * scale);
            }
            if (sp < 0.0) {
                double split = 0.0;
                if (nl != 0) split -= nl * (L(nl) - L(N));
                if (nr != 0) split -= nr * (L(nr) - L(N));
                if (m != 0) split -= m * (L(m) - L(N));
                sp = Scaled(split, N);
            }
            if (g < 0.0) {
                double hl = 0.0, hr = 0.0;
                for (size_t k = 0; k < classes; ++k) {
                    int u = below[k];
                    int w = known[k] - u;
                    if (nl != 0 && u != 0) hl -= u * (L(u) - L(nl)) / nl;
                    if (nr != 0 && w != 0) hr -= w * (L(w) - L(nr)) / nr;
                }
                double gain = nk == 0 ? 0.0 : nk * (hk - (nl * hl + nr * hr) / nk);
                g = Scaled(gain, N);
            }
            gainOut[i] = static_cast<float>(g);
            splitOut[i] = static_cast<float>(sp);
            if (splitOut[i] > 0.0f) {
                ++counted;
                sum += gainOut[i];
            }
        }
        for (size_t k = 0; k < classes; ++k) {
            below[k] += own[k];
            nl += own[k];
        }
    }
    cuts->stored = false;
    if (!keep) CVariableList::Store_Kept_Scores(*cuts);
    return true;
}

void CVariableList::Store_Kept_Scores(Kept_Cuts& cuts)
{
    if (cuts.stored) return;
    for (size_t i = 1; i < cuts.nodes.size(); ++i) {
        cuts.nodes[i]->gain = cuts.gain[i];
        cuts.nodes[i]->split_info = cuts.split[i];
    }
    cuts.stored = true;
}

void CVariableList::Store_Kept_Scores(Variable_Node* var)
{
    if (var->kept) Store_Kept_Scores(*var->kept);
}

void CVariableList::Drop_Kept(Variable_Node* var)
{
    Store_Kept_Scores(var);
    var->kept.reset();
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
        Drop_Kept(var);
        return;
    }
    if (fresh) {
        const auto at = static_cast<std::ptrdiff_t>(i);
        cuts->numbers.insert(cuts->numbers.begin() + at, number);
        cuts->nodes.insert(cuts->nodes.begin() + at, node);
        cuts->counts.insert(cuts->counts.begin() + static_cast<std::ptrdiff_t>(i * classes), classes, 0);
        cuts->gain.insert(cuts->gain.begin() + at, 0.0f);
        cuts->split.insert(cuts->split.begin() + at, 0.0f);
    }
    cuts->counts[i * classes + c] += 1;
    cuts->known += 1;
}

// False when the scores went to the value nodes only (see Each_Value).
bool CTestMetric::Score_Numeric(Variable_Node* var, int m, bool keep, double& sum, int& counted)
{
    if (Score_Numeric_Running(var, m, keep, sum, counted)) return true;
    cuts_.erase(var);
    Score_Numeric_Merged(var, m);
    return false;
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

// Calls f(value, previous value or null) in ascending value order.
template <class F> void CTestMetric::Each_Value(Variable_Node* var, F&& f)
{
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
    // The gains are whole numbers, so their sum is exact in any order.
    double sum = 0.0;
    int counted = 0;
    Ascending(node->variables, [&](Variable_Node* var) {
        int m = Whole(static_cast<double>(node->total) - var->known_total);
        if (var->vartype == NUMERIC && Score_Numeric(var, m, keepCuts, sum, counted)) return;
        if (var->vartype == SYMBOLIC)
            Score_Symbolic(var, m);
        else if (var->vartype != NUMERIC)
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
        auto found = cuts_.find(var);
        if (found != cuts_.end()) {
            const Kept_Cuts& cuts = *found->second;
            const size_t count = cuts.numbers.size();
            if (count == 0) return;
            const double lowest = cuts.numbers.front(), highest = cuts.numbers.back();
            for (size_t i = 1; i < count; ++i) {
                const float gain = cuts.gain[i], split = cuts.split[i];
                if (!(gain >= threshold && split > 0.0f)) continue;
                const float ratio = gain / split;
                if (!(ratio > bestRatio)) continue;
                // A float cut that rounds past every known value would send all instances
                // one way and the node would split for ever.
                const float cut = static_cast<float>((cuts.numbers[i - 1] + cuts.numbers[i]) / 2);
                if (!(cut > lowest && cut <= highest)) continue;
                bestRatio = ratio;
                best = var;
                var->best_cut = cut;
            }
            return;
        }
        const double lowest = Lowest_Key(var->values), highest = Highest_Key(var->values);
        Each_Value(var, [&](Value_Count_Node* v, Value_Count_Node* previous) {
            bool holdsTest = var->vartype == SYMBOLIC || previous;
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

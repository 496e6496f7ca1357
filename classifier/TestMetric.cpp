#include "classifier/TestMetric.h"

#include "classifier/CutScorer.h"
#include "classifier/DecisionTree.h"
#include "classifier/KeptCuts.h"

#include <algorithm>
#include <cmath>
#include <limits>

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

CTestMetric::CTestMetric(CVariableList* owner) : m_owner(owner), m_log(Log_Table()) {}

double CTestMetric::L(int x) const
{
    return x >= 1 && static_cast<size_t>(x) < m_log.size() ? m_log[static_cast<size_t>(x)]
                                                           : std::log(static_cast<double>(x));
}

// The split information of a numeric cut with nl of the nk known counts on its left.
float CTestMetric::Plain_Split(int nl, int nk, int m) const
{
    const int nr = nk - nl, N = nk + m;
    double split = 0.0;
    if (nl != 0) split -= nl * (L(nl) - L(N));
    if (nr != 0) split -= nr * (L(nr) - L(N));
    if (m != 0) split -= m * (L(m) - L(N));
    return Scaled(split, N);
}

void CTestMetric::Score_Symbolic(Variable_Node* var, int m)
{
    int nk = R(var->known_total);
    Walk_Ascending(var->values, [&](Value_Count_Node* v) {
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
// whole number or the counts are more than the cuts hold.
bool CTestMetric::Gather_Cuts(Variable_Node* var, const std::vector<const char*>& labels, Kept_Cuts& cuts)
{
    const size_t classes = labels.size();
    cuts = Kept_Cuts{};
    cuts.labels = labels;
    std::vector<int> all(classes, 0);
    if (!Whole_Counts(var->all_counts, cuts.labels, all.data())) return false;
    cuts.below.assign(classes, Slack_Vector<Cut_Count>(1, 0));
    cuts.left.assign(1, 0);
    std::vector<int> own(classes);
    bool ok = true;
    int known = 0;
    Walk_Ascending(var->values, [&](Value_Count_Node* v) {
        if (!ok) return;
        cuts.numbers.push_back(v->number);
        std::fill(own.begin(), own.end(), 0);
        ok = Whole_Counts(v->class_counts, cuts.labels, own.data());
        bool negative = false;
        for (size_t k = 0; k < classes; ++k) {
            negative = negative || own[k] < 0;
            known += own[k];
            cuts.below[k].push_back(static_cast<Cut_Count>(cuts.below[k].back() + own[k]));
        }
        cuts.left.push_back(static_cast<Cut_Count>(known));
        // The arrays hold the counts of nodes the kept cuts are made for.
        ok = ok && !negative && known <= kMaxKeptCount;
    });
    if (!ok) return false;
    cuts.known = known;
    const size_t count = cuts.numbers.size();
    Fill_Sums(cuts);
    cuts.gain.assign(count, 0.0f);
    cuts.split.assign(count, 0.0f);
    return true;
}

namespace {

// The most the fixed-point quick score may differ from the exact figure through the table's
// rounding: far below the margin, so the margin keeps covering the plain computation's own
// rounding as it did for the quick score in doubles.
constexpr double kFixedError = 1e-8;

// floor(x + 0.5) of a quick score, or -1 when the plain computation must decide.
double Rounded_Or_Unsure(double x)
{
    const double y = x + 0.5;
    if (!(y >= 0.0 && y < 0x1p62)) return -1.0;
    const double f = static_cast<double>(static_cast<int64_t>(y));
    return std::abs(y - f - 0.5) > 0.5 - kRoundingMargin ? -1.0 : f;
}



// The kept classes put in the order the scoring walks them, a class met nowhere gone; the
// sums are of all classes, so they stay. False when a class with counts is not in labels.
bool Order_Classes(Kept_Cuts& cuts, const std::vector<const char*>& labels)
{
    // Looked at before anything moves: the cuts may be all there is of the counts.
    for (size_t j = 0; j < cuts.labels.size(); ++j)
        if (cuts.below[j].back() != 0 && std::find(labels.begin(), labels.end(), cuts.labels[j]) == labels.end())
            return false;
    std::vector<Slack_Vector<Cut_Count>> below(labels.size());
    for (size_t k = 0; k < labels.size(); ++k) {
        const auto at = std::find(cuts.labels.begin(), cuts.labels.end(), labels[k]);
        if (at == cuts.labels.end())
            below[k].assign(cuts.left.size(), 0);
        else
            below[k] = std::move(cuts.below[static_cast<size_t>(at - cuts.labels.begin())]);
    }
    cuts.below = std::move(below);
    cuts.labels = labels;
    return true;
}


// One added instance whose counts the scoring takes in as it passes each cut, so that the
// arrays are walked once: the value's position is made and both ends are counted; the cuts
// between still lack it, those up to at on their right side, the others on their left.
struct Deferred_Count {
    size_t at = 0;
    size_t cls = 0;
    int whole = 0;  // the class's whole count before the instance
    bool active = false;
};

// Defers the single pending addition where the sums are kept and stay within the table.
Deferred_Count Defer_Count(Kept_Cuts& cuts)
{
    Deferred_Count d;
    if (cuts.pending.size() != 1 || cuts.pending[0].delta <= 0 || cuts.known >= kMaxKeptCount) return d;
    const Kept_Change change = cuts.pending[0];
    cuts.pending.clear();
    const size_t c = change.cls;
    const size_t p = static_cast<size_t>(std::lower_bound(cuts.numbers.begin(), cuts.numbers.end(), change.number) -
                                         cuts.numbers.begin());
    d = Deferred_Count{p, c, cuts.below[c].back(), true};
    if (p == cuts.numbers.size() || cuts.numbers[p] != change.number) {
        // The new value's cut starts as a copy of the cut at its position.
        const auto at = static_cast<std::ptrdiff_t>(p);
        cuts.numbers.insert(cuts.numbers.begin() + at, change.number);
        for (Slack_Vector<Cut_Count>& b : cuts.below) b.insert(b.begin() + at, b[p]);
        cuts.left.insert(cuts.left.begin() + at, cuts.left[p]);
        cuts.sums.insert(cuts.sums.begin() + at, cuts.sums[p]);
    }
    const int64_t* step = Fixed_Step_Table().data();
    const size_t n = cuts.numbers.size();
    Slack_Vector<Cut_Count>& b = cuts.below[c];
    cuts.sums[0] += step[d.whole - b[0]];
    cuts.sums[n] += step[b[n]];
    ++b[n];
    ++cuts.left[n];
    cuts.known += 1;
    return d;
}

// The deferred counts taken in at the cuts from..to (excluded) of one side.
template <bool Left> void Count_Deferred(Kept_Cuts& cuts, const Deferred_Count& d, size_t from, size_t to)
{
    const int64_t* step = Fixed_Step_Table().data();
    Cut_Count* b = cuts.below[d.cls].data();
    int64_t* sums = cuts.sums.data();
    if constexpr (Left) {
        Cut_Count* left = cuts.left.data();
        for (size_t i = from; i < to; ++i) {
            sums[i] += step[b[i]];
            ++b[i];
            ++left[i];
        }
    } else {
        for (size_t i = from; i < to; ++i) sums[i] += step[d.whole - b[i]];
    }
}

void Finish_Deferred(Kept_Cuts& cuts, Deferred_Count& d)
{
    if (!d.active) return;
    Count_Deferred<false>(cuts, d, 1, d.at + 1);
    Count_Deferred<true>(cuts, d, d.at + 1, cuts.numbers.size());
    d.active = false;
}

// The scorer of kept cuts: the vector kernel where the processor has it and it is wanted.
const CCutScorer& Cut_Scorer()
{
    const CCutScorer* vector = CTestMetric::vector_kernel ? CCutScorer::Vector() : nullptr;
    return vector ? *vector : CCutScorer::Plain();
}


// The largest float no greater than x.
float Float_At_Most(double x)
{
    const float f = static_cast<float>(x);
    return static_cast<double>(f) > x ? std::nextafter(f, -std::numeric_limits<float>::infinity()) : f;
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
    std::vector<const char*>& labels = m_labels;
    std::vector<int>& known = m_known;
    labels.clear();
    known.clear();
    Walk_Tree(var->all_counts, [&](Class_Count_Node* c) {
        labels.push_back(c->label);
        known.push_back(R(c->count - R(CClassCounts::Class_Count(var->missing_counts, c->label))));
    });
    const int nk = R(var->known_total);
    Kept_Cuts* cuts = var->kept.get();
    if (!keep && cuts) {
        Forget_Kept(var);
        cuts = nullptr;
    }
    // Cuts whose counts no longer fit are gathered afresh. The scores are made again below,
    // so the cuts need not stay in step with them.
    Deferred_Count deferred;
    if (cuts && cuts->labels == labels) deferred = Defer_Count(*cuts);
    if (cuts && (!CVariableList::Take_In_Changes(*cuts) || (cuts->labels != labels && !Order_Classes(*cuts, labels)) ||
                 cuts->known != nk || static_cast<float>(nk) != var->known_total)) {
        // The arrays hold the counts, but the scores are not theirs.
        Finish_Deferred(*cuts, deferred);
        cuts->stored = true;
        Forget_Kept(var);
        cuts = nullptr;
    }
    if (!cuts) {
        auto fresh = std::make_unique<Kept_Cuts>();
        if (!Gather_Cuts(var, labels, *fresh)) return false;
        if (keep) {
            var->kept = std::move(fresh);
            cuts = var->kept.get();
        } else {
            m_scratch.push_back(std::move(fresh));
            cuts = m_scratch.back().get();
        }
    }
    m_cuts.emplace_back(var, cuts);

    const size_t classes = labels.size();
    const size_t count = cuts->numbers.size();
    // The quick way needs each class's counts over the values to make its known count.
    bool whole = true;
    for (size_t k = 0; k < classes; ++k) whole = whole && cuts->below[k][count] == known[k];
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
    const bool quick = whole && sumT == nk && m >= 0 && N > 0 && N < static_cast<int>(xlx.size());
    const double scale = N > 0 ? 100000.0 / N : 0.0;
    // Each quick score sums at most 3 per class and 4 more table entries, each off by half a unit.
    const bool fixed =
        quick && static_cast<double>(3 * classes + 4) * (kFixedUnit / 2) * scale <= kFixedError;

    cuts->gain.resize(count);
    cuts->split.resize(count);
    float* gainOut = cuts->gain.data();
    float* splitOut = cuts->split.data();
    const Cut_Count* left = cuts->left.data();
    cuts->most_gain = -1.0f;
    // The plain formula at cut i, for the scores the quick way left unsure (below 0).
    auto plain = [&](size_t i, double& g, double& sp) __attribute__((noinline))
    {
        const int nl = left[i], nr = nk - nl;
        if (sp < 0.0) sp = Plain_Split(nl, nk, m);
        if (g < 0.0) {
            double hl = 0.0, hr = 0.0;
            for (size_t k = 0; k < classes; ++k) {
                int u = cuts->below[k][i];
                int w = known[k] - u;
                if (nl != 0 && u != 0) hl -= u * (L(u) - L(nl)) / nl;
                if (nr != 0 && w != 0) hr -= w * (L(w) - L(nr)) / nr;
            }
            double gain = nk == 0 ? 0.0 : nk * (hk - (nl * hl + nr * hr) / nk);
            g = Scaled(gain, N);
        }
    };
    auto store = [&](size_t i, double g, double sp) {
        gainOut[i] = static_cast<float>(g);
        splitOut[i] = static_cast<float>(sp);
        if (splitOut[i] > 0.0f) {
            ++counted;
            sum += gainOut[i];
            cuts->most_gain = std::max(cuts->most_gain, gainOut[i]);
        }
    };

    if (!fixed) Finish_Deferred(*cuts, deferred);
    if (fixed) {
        const int64_t* x = Fixed_X_Log_X_Table().data();
        int64_t fk = x[nk];
        for (size_t k = 0; k < classes; ++k) fk -= x[known[k]];
        const int64_t xNm = x[N] - x[m];
        const double unit = scale * kFixedUnit;
        // Sums kept apart from the caller's and in whole numbers, as the gains are, so the
        // loop carries them in registers without waiting on floating-point additions.
        int64_t gains = 0;
        int splitting = 0;
        float most = -1.0f;
        // A cut's split information and its sides' x ln x depend on its left count only:
        // every variable with the same known and missing counts shares them.
        if (m_byLeftKnown != nk || m_byLeftMissing != m) {
            m_byLeftKnown = nk;
            m_byLeftMissing = m;
            m_sidesByLeft.resize(static_cast<size_t>(nk) + 1);
            m_splitByLeft.resize(static_cast<size_t>(nk) + 1);
            struct Splits final : CPlainSplits {
                const CTestMetric& metric;
                int nk, m;
                Splits(const CTestMetric& t, int k, int missing) : metric(t), nk(k), m(missing) {}
                float Split(int nl) override { return metric.Plain_Split(nl, nk, m); }
            } plainSplits(*this, nk, m);
            Cut_Scorer().Fill_By_Left(x, nk, xNm, unit, m_sidesByLeft.data(), m_splitByLeft.data(), plainSplits);
        }
        const int64_t* sides = m_sidesByLeft.data();
        const float* splits = m_splitByLeft.data();
        // The gain at cut i where its quick figure gx may round otherwise than the plain one.
        using Plain = decltype(plain);
        struct Unsure final : CUnsureGains {
            Plain& formula;
            explicit Unsure(Plain& f) : formula(f) {}
            double Gain(size_t i, double gx) override
            {
                double g = 0.0, sp = 0.0;
                if (!Rounded(gx, g)) {
                    g = -1.0;
                    formula(i, g, sp);
                }
                return g;
            }
        } unsure(plain);
        // The cuts scored; with a deferred count, each first takes it in on its side.
        Cut_Run run;
        run.fk = fk;
        run.unit = unit;
        run.sides = sides;
        run.splits = splits;
        run.by_left = nk + 1;
        run.step = Fixed_Step_Table().data();
        run.steps = static_cast<int>(Fixed_Step_Table().size());
        run.sums = cuts->sums.data();
        run.lefts = cuts->left.data();
        run.deferred_below = deferred.active ? cuts->below[deferred.cls].data() : nullptr;
        run.whole = deferred.whole;
        run.gain = gainOut;
        run.split = splitOut;
        run.unsure = &unsure;
        const CCutScorer& scorer = Cut_Scorer();
        if (deferred.active) {
            scorer.Score_Cuts(run, 1, deferred.at + 1, kRight);
            scorer.Score_Cuts(run, deferred.at + 1, count, kLeft);
        } else {
            scorer.Score_Cuts(run, 1, count, kNeither);
        }
        gains = run.gains;
        splitting = run.splitting;
        most = run.most;
        cuts->most_gain = std::max(cuts->most_gain, most);
        sum += static_cast<double>(gains);
        counted += splitting;
    } else {
        double fk = 0.0;
        if (quick) {
            fk = X(nk);
            for (size_t k = 0; k < classes; ++k) fk -= X(known[k]);
        }
        const double xN = quick ? X(N) : 0.0, xm = quick ? X(m) : 0.0;
        for (size_t i = 1; i < count; ++i) {
            const int nl = left[i], nr = nk - nl;
            double g = -1.0, sp = -1.0;
            if (quick) {
                double fl = X(nl), fr = X(nr);
                for (size_t k = 0; k < classes; ++k) {
                    const int u = cuts->below[k][i];
                    fl -= xlx[static_cast<size_t>(u)];
                    fr -= xlx[static_cast<size_t>(known[k] - u)];
                }
                g = nk == 0 ? 0.0 : Rounded_Or_Unsure((fk - fl - fr) * scale);
                sp = Rounded_Or_Unsure((xN - X(nl) - X(nr) - xm) * scale);
            }
            plain(i, g, sp);
            store(i, g, sp);
        }
    }
    cuts->stored = false;
    if (!keep) CVariableList::Store_Kept_Scores(*cuts, var->values);
    return true;
}

void CTestMetric::Forget_Kept(Variable_Node* var)
{
    if (m_owner) {
        m_owner->Drop_Kept(var);
        return;
    }
    if (var->kept) CVariableList::Store_Kept_Scores(*var->kept, var->values);
    var->kept.reset();
}

bool CTestMetric::Score_Numeric(Variable_Node* var, int m, bool keep, double& sum, int& counted)
{
    if (Score_Numeric_Running(var, m, keep, sum, counted)) return true;
    m_cuts.erase(std::remove_if(m_cuts.begin(), m_cuts.end(), [&](const auto& c) { return c.first == var; }),
                 m_cuts.end());
    Score_Numeric_Merged(var, m);
    return false;
}

void CTestMetric::Score_Numeric_Merged(Variable_Node* var, int m)
{
    int nk = R(var->known_total);
    Class_Count_Node* below = nullptr;
    bool first = true;
    Walk_Ascending(var->values, [&](Value_Count_Node* v) {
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
        below = m_store.Merge_Class_Counts(below, v->class_counts);
    });
    m_store.Delete_Class_Counts(below);
}

const Kept_Cuts* CTestMetric::Cuts_Of(const Variable_Node* var) const
{
    for (const auto& [of, cuts] : m_cuts)
        if (of == var) return cuts;
    return nullptr;
}

// Calls f(value, previous value or null) in ascending value order.
template <class F> void CTestMetric::Each_Value(Variable_Node* var, F&& f)
{
    Value_Count_Node* previous = nullptr;
    Walk_Ascending(var->values, [&](Value_Count_Node* v) {
        f(v, previous);
        previous = v;
    });
}

Variable_Node* CTestMetric::Best_Variable(Tree_Node* node, bool keepCuts)
{
    // The cuts of the previous choice are done with.
    m_cuts.clear();
    m_scratch.clear();
    if (!node->variables) return nullptr;

    // First pass: score every test; the threshold is the mean gain of the tests that split.
    // The gains are whole numbers, so their sum is exact in any order.
    double sum = 0.0;
    int counted = 0;
    Walk_Ascending(node->variables, [&](Variable_Node* var) {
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
    const CCutScorer& scorer = Cut_Scorer();
    Walk_Ascending(node->variables, [&](Variable_Node* var) {
        if (var->vartype != SYMBOLIC && var->vartype != NUMERIC) return;
        if (const Kept_Cuts* found = Cuts_Of(var)) {
            const Kept_Cuts& cuts = *found;
            const size_t count = cuts.numbers.size();
            // No cut of the variable reaches the threshold.
            if (count == 0 || !(cuts.most_gain >= threshold)) return;
            const double lowest = cuts.numbers.front(), highest = cuts.numbers.back();
            const float* gains = cuts.gain.data();
            const float* splits = cuts.split.data();
            const float low = Float_At_Most(threshold);
            for (size_t i = scorer.Next_Candidate(gains, splits, 1, count, low, bestRatio); i < count;
                 i = scorer.Next_Candidate(gains, splits, i + 1, count, low, bestRatio)) {
                const float gain = gains[i], split = splits[i];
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

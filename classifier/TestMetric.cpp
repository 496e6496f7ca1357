#include "classifier/TestMetric.h"

#include "classifier/DecisionTree.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif
#include <type_traits>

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

CTestMetric::CTestMetric(CVariableList* owner) : owner_(owner), log_(Log_Table()) {}

double CTestMetric::L(int x) const
{
    return x >= 1 && static_cast<size_t>(x) < log_.size() ? log_[static_cast<size_t>(x)]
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

// The same in whole units of 2^-40 (below 2^60 for every entry), so that sums of entries are
// exact in any order.
constexpr double kFixedUnit = 0x1p-40;

const std::vector<int64_t>& Fixed_X_Log_X_Table()
{
    static const std::vector<int64_t> table = [] {
        const std::vector<double>& x = X_Log_X_Table();
        std::vector<int64_t> t(x.size());
        for (size_t i = 0; i < t.size(); ++i) t[i] = std::llround(x[i] / kFixedUnit);
        return t;
    }();
    return table;
}

// What one more count at x adds: fixed x ln x at x + 1 less at x.
const std::vector<int64_t>& Fixed_Step_Table()
{
    static const std::vector<int64_t> table = [] {
        const std::vector<int64_t>& x = Fixed_X_Log_X_Table();
        std::vector<int64_t> t(x.size() - 1);
        for (size_t i = 0; i < t.size(); ++i) t[i] = x[i + 1] - x[i];
        return t;
    }();
    return table;
}

// The kept sum at position i from the counts.
int64_t Fixed_Sum(const Kept_Cuts& cuts, size_t i)
{
    const std::vector<int64_t>& x = Fixed_X_Log_X_Table();
    const size_t n = cuts.numbers.size();
    int64_t s = 0;
    for (const Slack_Vector<Cut_Count>& b : cuts.below)
        s += x[static_cast<size_t>(b[i])] + x[static_cast<size_t>(b[n] - b[i])];
    return s;
}

// The kept sums made from the counts: every class at the first cut, then from one cut to
// the next only the classes of the value between them change sides.
void Fill_Sums(Kept_Cuts& cuts)
{
    const int64_t* x = Fixed_X_Log_X_Table().data();
    const size_t count = cuts.numbers.size();
    cuts.sums.resize(count + 1);
    cuts.sums[0] = Fixed_Sum(cuts, 0);
    for (size_t v = 0; v < count; ++v) {
        int64_t s = cuts.sums[v];
        for (const Slack_Vector<Cut_Count>& b : cuts.below) {
            const int was = b[v], now = b[v + 1], whole = b[count];
            if (now != was) s += x[now] - x[was] + x[whole - now] - x[whole - was];
        }
        cuts.sums[v + 1] = s;
    }
}

}  // namespace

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
    Ascending(var->values, [&](Value_Count_Node* v) {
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

// A score computed the quick way rounds as the plain computation's does unless it lies
// this close to a rounding boundary (the two differ by far less); then the plain way decides.
constexpr double kRoundingMargin = 1e-5;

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

// The same for 0 <= x < 2^51 without leaving the floating-point unit: adding and taking
// away 2^52 leaves the nearest whole number, which is floor(x + 0.5) wherever the two could
// differ only at a tie, and a tie is unsure.
inline bool Rounded(double x, double& r)
{
    r = (x + 0x1p52) - 0x1p52;
    return r >= 0.0 && x < 0x1p51 && std::abs(x - r) <= 0.5 - kRoundingMargin;
}

}  // namespace

namespace {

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

}  // namespace

namespace {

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

// Which side of the cuts a deferred count goes to as the scoring passes them.
enum Deferred_Side {
    kNeither,
    kRight,
    kLeft
};

// What the scoring of a run of cuts reads and writes (see Score_Numeric_Running).
struct Cut_Run {
    int64_t fk = 0;  // the node's known counts' part of every gain, fixed point
    double unit = 0.0;
    const int64_t* sides = nullptr;  // by left count
    const float* splits = nullptr;   // by left count
    const int64_t* step = nullptr;
    int64_t* sums = nullptr;
    Cut_Count* lefts = nullptr;
    Cut_Count* deferred_below = nullptr;
    int whole = 0;
    float* gain = nullptr;
    float* split = nullptr;
    // Sums of the run's scores, kept in whole numbers as the gains are.
    int64_t gains = 0;
    int splitting = 0;
    float most = -1.0f;
};

// The figures stay far below 2^51 (a gain at most 10^5 ln of the classes, a split at most
// 10^5 ln N), where adding and taking away 2^52 rounds them.
constexpr double kRoundAway = 0x1p52;
constexpr double kSure = 0.5 - kRoundingMargin;

// One cut: the deferred count taken in, the gain scored (unsure(i, quick figure) where the
// quick figure may round otherwise than the plain one) and the run's sums kept.
template <Deferred_Side kSide, class Unsure> inline void Score_Cut(Cut_Run& r, size_t i, Unsure& unsure)
{
    int64_t si = r.sums[i];
    if constexpr (kSide == kRight) {
        si += r.step[r.whole - r.deferred_below[i]];
        r.sums[i] = si;
    } else if constexpr (kSide == kLeft) {
        const int was = r.deferred_below[i];
        si += r.step[was];
        r.sums[i] = si;
        r.deferred_below[i] = static_cast<Cut_Count>(was + 1);
        ++r.lefts[i];
    }
    const int nl = r.lefts[i];
    const double gx = static_cast<double>(r.fk - r.sides[nl] + si) * r.unit;
    double g = (gx + kRoundAway) - kRoundAway;
    if (!(std::abs(gx - g) <= kSure && g >= 0.0)) [[unlikely]]
        g = unsure(i, gx);
    const float gf = static_cast<float>(g), sf = r.splits[nl];
    r.gain[i] = gf;
    r.split[i] = sf;
    const bool splitsHere = sf > 0.0f;
    r.splitting += splitsHere;
    r.gains += splitsHere ? static_cast<int64_t>(g) : 0;
    r.most = std::max(r.most, gf);
}

template <Deferred_Side kSide, class Unsure> void Score_Cuts(Cut_Run& r, size_t from, size_t to, Unsure& unsure)
{
    Cut_Run local = r;  // in registers, not written through the arrays' pointers
    for (size_t i = from; i < to; ++i) Score_Cut<kSide>(local, i, unsure);
    r.gains = local.gains;
    r.splitting = local.splitting;
    r.most = local.most;
}

#if defined(__x86_64__) && defined(__GNUC__)
#define VELTRA_FOUR_CUTS_AT_ONCE 1

// The end of a run scored many cuts at a time: the lanes' sums taken in, the cuts left over
// scored one at a time, and the run's sums handed back.
template <Deferred_Side kSide, class Unsure, size_t kLanes>
void Finish_Run(Cut_Run& r, Cut_Run& local, const double (&gainLanes)[kLanes], const float (&mostLanes)[kLanes],
                int splitting, size_t i, size_t to, Unsure& unsure)
{
    for (size_t k = 0; k < kLanes; ++k) {
        local.gains += static_cast<int64_t>(gainLanes[k]);
        local.most = std::max(local.most, mostLanes[k]);
    }
    local.splitting += splitting;
    for (; i < to; ++i) Score_Cut<kSide>(local, i, unsure);
    r.gains = local.gains;
    r.splitting = local.splitting;
    r.most = local.most;
}

// Four counts widened to 32 bits, and back.
__attribute__((target("avx2"))) inline __m128i Load_Four_Counts(const Cut_Count* at)
{
    return _mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)));
}

__attribute__((target("avx2"))) inline void Store_Four_Counts(Cut_Count* at, __m128i counts)
{
    _mm_storel_epi64(reinterpret_cast<__m128i*>(at), _mm_packus_epi32(counts, counts));
}

// Score_Cuts four cuts at a time with the wider vector unit; every figure is the one
// Score_Cut makes: the fixed-point sum becomes a double in one rounding, as a plain
// conversion does, and the same operations follow in the same order (no fused
// multiply-add). A cut whose quick figure is unsure goes to unsure as there.
template <Deferred_Side kSide, class Unsure>
__attribute__((target("avx2"))) void Score_Cuts_Four(Cut_Run& r, size_t from, size_t to, Unsure& unsure)
{
    Cut_Run local = r;
    const __m256i fk = _mm256_set1_epi64x(local.fk);
    const __m256d unit = _mm256_set1_pd(local.unit);
    const __m256d away = _mm256_set1_pd(kRoundAway);
    const __m256d sure = _mm256_set1_pd(kSure);
    const __m256d zero = _mm256_setzero_pd();
    const __m256d signless = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffffLL));
    const __m256i lowBits = _mm256_set1_epi64x(0xffffffffLL);
    const __m256i magic = _mm256_set1_epi64x(0x4330000000000000LL);  // 2^52 as a double
    const __m256d twoTo32 = _mm256_set1_pd(0x1p32);
    const __m256i highHalves = _mm256_setr_epi32(1, 3, 5, 7, 0, 0, 0, 0);
    const __m128i one = _mm_set1_epi32(1);
    const __m128i whole = _mm_set1_epi32(local.whole);
    __m256d gains = _mm256_setzero_pd();  // whole numbers below 2^53: exact in any order
    __m128 most = _mm_set1_ps(-1.0f);
    int splitting = 0;
    size_t i = from;
    for (; i + 4 <= to; i += 4) {
        __m256i si = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(local.sums + i));
        __m128i nl = Load_Four_Counts(local.lefts + i);
        if constexpr (kSide != kNeither) {
            const __m128i was = Load_Four_Counts(local.deferred_below + i);
            const __m128i at = kSide == kRight ? _mm_sub_epi32(whole, was) : was;
            si = _mm256_add_epi64(si, _mm256_i32gather_epi64(reinterpret_cast<const long long*>(local.step), at, 8));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(local.sums + i), si);
            if constexpr (kSide == kLeft) {
                Store_Four_Counts(local.deferred_below + i, _mm_add_epi32(was, one));
                nl = _mm_add_epi32(nl, one);
                Store_Four_Counts(local.lefts + i, nl);
            }
        }
        const __m256i sides = _mm256_i32gather_epi64(reinterpret_cast<const long long*>(local.sides), nl, 8);
        const __m256i v = _mm256_add_epi64(_mm256_sub_epi64(fk, sides), si);
        // v = high * 2^32 + low, high signed and low unsigned, each a double exactly; their
        // sum rounds once.
        const __m128i high = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(v, highHalves));
        const __m256d highD = _mm256_mul_pd(_mm256_cvtepi32_pd(high), twoTo32);
        const __m256d lowD =
            _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(_mm256_and_si256(v, lowBits), magic)), away);
        const __m256d gx = _mm256_mul_pd(_mm256_add_pd(highD, lowD), unit);
        __m256d g = _mm256_sub_pd(_mm256_add_pd(gx, away), away);
        const __m256d ok = _mm256_and_pd(_mm256_cmp_pd(_mm256_and_pd(_mm256_sub_pd(gx, g), signless), sure, _CMP_LE_OQ),
                                         _mm256_cmp_pd(g, zero, _CMP_GE_OQ));
        if (_mm256_movemask_pd(ok) != 0xf) [[unlikely]] {
            alignas(32) double lanes[4], quick[4];
            _mm256_store_pd(lanes, g);
            _mm256_store_pd(quick, gx);
            const int sureLanes = _mm256_movemask_pd(ok);
            for (int k = 0; k < 4; ++k)
                if (!(sureLanes >> k & 1)) lanes[k] = unsure(i + static_cast<size_t>(k), quick[k]);
            g = _mm256_load_pd(lanes);
        }
        const __m128 gf = _mm256_cvtpd_ps(g);
        const __m128 sf = _mm_i32gather_ps(local.splits, nl, 4);
        _mm_storeu_ps(local.gain + i, gf);
        _mm_storeu_ps(local.split + i, sf);
        const __m128 splitsHere = _mm_cmpgt_ps(sf, _mm_setzero_ps());
        splitting += __builtin_popcount(static_cast<unsigned>(_mm_movemask_ps(splitsHere)));
        gains = _mm256_add_pd(
            gains, _mm256_and_pd(g, _mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm_castps_si128(splitsHere)))));
        most = _mm_max_ps(gf, most);
    }
    alignas(32) double gainLanes[4];
    _mm256_store_pd(gainLanes, gains);
    alignas(16) float mostLanes[4];
    _mm_store_ps(mostLanes, most);
    Finish_Run<kSide>(r, local, gainLanes, mostLanes, splitting, i, to, unsure);
}

// Score_Cuts_Four eight cuts at a time with the widest vector unit, which converts the
// fixed-point sums to doubles directly, in the one rounding a plain conversion makes.
#if !defined(__clang__)
// The unit's gather and narrowing start from a deliberately unset register.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
template <Deferred_Side kSide, class Unsure>
__attribute__((target("avx2,avx512f,avx512dq,avx512vl"))) void Score_Cuts_Eight(Cut_Run& r, size_t from, size_t to,
                                                                                Unsure& unsure)
{
    Cut_Run local = r;
    const __m512i fk = _mm512_set1_epi64(local.fk);
    const __m512d unit = _mm512_set1_pd(local.unit);
    const __m512d away = _mm512_set1_pd(kRoundAway);
    const __m512d sure = _mm512_set1_pd(kSure);
    const __m512d zero = _mm512_setzero_pd();
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i whole = _mm256_set1_epi32(local.whole);
    __m512d gains = _mm512_setzero_pd();  // whole numbers below 2^53: exact in any order
    __m256 most = _mm256_set1_ps(-1.0f);
    int splitting = 0;
    size_t i = from;
    for (; i + 8 <= to; i += 8) {
        __m512i si = _mm512_loadu_si512(local.sums + i);
        __m256i nl = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(local.lefts + i)));
        if constexpr (kSide != kNeither) {
            const __m256i was =
                _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(local.deferred_below + i)));
            const __m256i at = kSide == kRight ? _mm256_sub_epi32(whole, was) : was;
            si = _mm512_add_epi64(si, _mm512_i32gather_epi64(at, local.step, 8));
            _mm512_storeu_si512(local.sums + i, si);
            if constexpr (kSide == kLeft) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(local.deferred_below + i),
                                 _mm256_cvtepi32_epi16(_mm256_add_epi32(was, one)));
                nl = _mm256_add_epi32(nl, one);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(local.lefts + i), _mm256_cvtepi32_epi16(nl));
            }
        }
        const __m512i sides = _mm512_i32gather_epi64(nl, local.sides, 8);
        const __m512i v = _mm512_add_epi64(_mm512_sub_epi64(fk, sides), si);
        const __m512d gx = _mm512_mul_pd(_mm512_cvtepi64_pd(v), unit);
        __m512d g = _mm512_sub_pd(_mm512_add_pd(gx, away), away);
        const __mmask8 sureLanes = _mm512_cmp_pd_mask(_mm512_abs_pd(_mm512_sub_pd(gx, g)), sure, _CMP_LE_OQ) &
                                   _mm512_cmp_pd_mask(g, zero, _CMP_GE_OQ);
        if (sureLanes != 0xff) [[unlikely]] {
            alignas(64) double lanes[8], quick[8];
            _mm512_store_pd(lanes, g);
            _mm512_store_pd(quick, gx);
            for (int k = 0; k < 8; ++k)
                if (!(sureLanes >> k & 1)) lanes[k] = unsure(i + static_cast<size_t>(k), quick[k]);
            g = _mm512_load_pd(lanes);
        }
        const __m256 gf = _mm512_cvtpd_ps(g);
        const __m256 sf = _mm256_i32gather_ps(local.splits, nl, 4);
        _mm256_storeu_ps(local.gain + i, gf);
        _mm256_storeu_ps(local.split + i, sf);
        const __mmask8 splitsHere = _mm256_cmp_ps_mask(sf, _mm256_setzero_ps(), _CMP_GT_OQ);
        splitting += __builtin_popcount(static_cast<unsigned>(splitsHere));
        gains = _mm512_mask_add_pd(gains, splitsHere, gains, g);
        most = _mm256_max_ps(gf, most);
    }
    alignas(64) double gainLanes[8];
    _mm512_store_pd(gainLanes, gains);
    alignas(32) float mostLanes[8];
    _mm256_store_ps(mostLanes, most);
    Finish_Run<kSide>(r, local, gainLanes, mostLanes, splitting, i, to, unsure);
}
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

// The most cuts this processor may score at once (see CTestMetric::cuts_at_once).
int Cuts_At_Once()
{
#ifdef VELTRA_FOUR_CUTS_AT_ONCE
    static const int widest =
        __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl")
            ? 8
        : __builtin_cpu_supports("avx2") ? 4
                                         : 1;
    return std::min(widest, CTestMetric::cuts_at_once);
#else
    return 1;
#endif
}

// The first cut from i on (before count) whose gain reaches low and whose ratio of gain to a
// split above 0 exceeds best, or count: with low no more than the threshold, the cuts the
// choice of the best test has to look at.
size_t Next_Candidate_Plain(const float* gain, const float* split, size_t i, size_t count, float low, float best)
{
    for (; i < count; ++i)
        if (gain[i] >= low && split[i] > 0.0f && gain[i] / split[i] > best) return i;
    return count;
}

#ifdef VELTRA_FOUR_CUTS_AT_ONCE
// The same eight cuts at a time.
__attribute__((target("avx2"))) size_t Next_Candidate_Eight(const float* gain, const float* split, size_t i,
                                                            size_t count, float low, float best)
{
    const __m256 lowV = _mm256_set1_ps(low), bestV = _mm256_set1_ps(best), zero = _mm256_setzero_ps();
    for (; i + 8 <= count; i += 8) {
        const __m256 g = _mm256_loadu_ps(gain + i), s = _mm256_loadu_ps(split + i);
        const __m256 reach = _mm256_and_ps(_mm256_cmp_ps(g, lowV, _CMP_GE_OQ), _mm256_cmp_ps(s, zero, _CMP_GT_OQ));
        const __m256 better = _mm256_cmp_ps(_mm256_div_ps(g, s), bestV, _CMP_GT_OQ);
        const int lanes = _mm256_movemask_ps(_mm256_and_ps(reach, better));
        if (lanes) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(lanes)));
    }
    return Next_Candidate_Plain(gain, split, i, count, low, best);
}
#endif

template <Deferred_Side kSide, class Unsure> void Score_Run(Cut_Run& r, size_t from, size_t to, Unsure& unsure)
{
#ifdef VELTRA_FOUR_CUTS_AT_ONCE
    switch (Cuts_At_Once()) {
    case 8: Score_Cuts_Eight<kSide>(r, from, to, unsure); return;
    case 4: Score_Cuts_Four<kSide>(r, from, to, unsure); return;
    default: break;
    }
#endif
    Score_Cuts<kSide>(r, from, to, unsure);
}

size_t Next_Candidate(const float* gain, const float* split, size_t i, size_t count, float low, float best)
{
#ifdef VELTRA_FOUR_CUTS_AT_ONCE
    if (Cuts_At_Once() >= 4) return Next_Candidate_Eight(gain, split, i, count, low, best);
#endif
    return Next_Candidate_Plain(gain, split, i, count, low, best);
}

// What a cut shows by its left count nl alone, for every nl from 0 to nk: both sides' fixed
// x ln x (sides) and the split information (splits), the quick figure where it surely rounds
// as the plain one does and plain(nl) where it may not.
template <class Plain>
void Fill_By_Left_Plain(const int64_t* x, int nk, int64_t xNm, double unit, int64_t* sides, float* splits, int from,
                        Plain& plain)
{
    // Both sides' figures are the same for nl and nk - nl; the plain split, where needed,
    // is taken for each.
    for (int nl = from; nl <= nk - nl; ++nl) {
        const int nr = nk - nl;
        const int64_t xs = x[nl] + x[nr];
        const double sx = static_cast<double>(xNm - xs) * unit;
        double sp = 0.0;
        const bool rounded = Rounded(sx, sp);
        sides[nl] = sides[nr] = xs;
        splits[nl] = rounded ? static_cast<float>(sp) : plain(nl);
        splits[nr] = rounded ? static_cast<float>(sp) : plain(nr);
    }
}

#ifdef VELTRA_FOUR_CUTS_AT_ONCE
// The same eight left counts at a time, from both ends of the table towards its middle.
#if !defined(__clang__)
// The unit's narrowing starts from a deliberately unset register.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
template <class Plain>
__attribute__((target("avx2,avx512f,avx512dq,avx512vl"))) void
Fill_By_Left_Eight(const int64_t* x, int nk, int64_t xNm, double unit, int64_t* sides, float* splits, Plain& plain)
{
    const __m512i reverse = _mm512_setr_epi64(7, 6, 5, 4, 3, 2, 1, 0);
    const __m512i xNmV = _mm512_set1_epi64(xNm);
    const __m512d unitV = _mm512_set1_pd(unit);
    const __m512d away = _mm512_set1_pd(kRoundAway);
    const __m512d sure = _mm512_set1_pd(0.5 - kRoundingMargin);
    const __m512d limit = _mm512_set1_pd(0x1p51);
    const __m512d zero = _mm512_setzero_pd();
    int nl = 0;
    for (; nl + 7 <= nk - nl - 7; nl += 8) {
        const int nr = nk - nl - 7;  // the lowest of the eight right counts
        const __m512i xs = _mm512_add_epi64(_mm512_loadu_si512(x + nl),
                                            _mm512_permutexvar_epi64(reverse, _mm512_loadu_si512(x + nr)));
        const __m512d sx = _mm512_mul_pd(_mm512_cvtepi64_pd(_mm512_sub_epi64(xNmV, xs)), unitV);
        const __m512d r = _mm512_sub_pd(_mm512_add_pd(sx, away), away);
        const __mmask8 ok = _mm512_cmp_pd_mask(r, zero, _CMP_GE_OQ) & _mm512_cmp_pd_mask(sx, limit, _CMP_LT_OQ) &
                            _mm512_cmp_pd_mask(_mm512_abs_pd(_mm512_sub_pd(sx, r)), sure, _CMP_LE_OQ);
        const __m256 sp = _mm512_cvtpd_ps(r);
        _mm512_storeu_si512(sides + nl, xs);
        _mm512_storeu_si512(sides + nr, _mm512_permutexvar_epi64(reverse, xs));
        _mm256_storeu_ps(splits + nl, sp);
        _mm256_storeu_ps(splits + nr, _mm256_permutevar8x32_ps(sp, _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0)));
        if (ok != 0xff) [[unlikely]]
            for (int k = 0; k < 8; ++k)
                if (!(ok >> k & 1)) {
                    splits[nl + k] = plain(nl + k);
                    splits[nk - nl - k] = plain(nk - nl - k);
                }
    }
    Fill_By_Left_Plain(x, nk, xNm, unit, sides, splits, nl, plain);
}
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

template <class Plain>
void Fill_By_Left(const int64_t* x, int nk, int64_t xNm, double unit, int64_t* sides, float* splits, Plain&& plain)
{
#ifdef VELTRA_FOUR_CUTS_AT_ONCE
    if (Cuts_At_Once() == 8) return Fill_By_Left_Eight(x, nk, xNm, unit, sides, splits, plain);
#endif
    Fill_By_Left_Plain(x, nk, xNm, unit, sides, splits, 0, plain);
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
            scratch_.push_back(std::move(fresh));
            cuts = scratch_.back().get();
        }
    }
    cuts_.emplace_back(var, cuts);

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
        if (by_left_known_ != nk || by_left_missing_ != m) {
            by_left_known_ = nk;
            by_left_missing_ = m;
            sides_by_left_.resize(static_cast<size_t>(nk) + 1);
            split_by_left_.resize(static_cast<size_t>(nk) + 1);
            Fill_By_Left(x, nk, xNm, unit, sides_by_left_.data(), split_by_left_.data(),
                         [&](int nl) { return Plain_Split(nl, nk, m); });
        }
        const int64_t* sides = sides_by_left_.data();
        const float* splits = split_by_left_.data();
        // The gain at cut i where its quick figure gx may round otherwise than the plain one.
        auto unsure = [&](size_t i, double gx) __attribute__((noinline))
        {
            double g = 0.0, sp = 0.0;
            if (!Rounded(gx, g)) {
                g = -1.0;
                plain(i, g, sp);
            }
            return g;
        };
        // The cuts scored; with a deferred count, each first takes it in on its side.
        Cut_Run run;
        run.fk = fk;
        run.unit = unit;
        run.sides = sides;
        run.splits = splits;
        run.step = Fixed_Step_Table().data();
        run.sums = cuts->sums.data();
        run.lefts = cuts->left.data();
        run.deferred_below = deferred.active ? cuts->below[deferred.cls].data() : nullptr;
        run.whole = deferred.whole;
        run.gain = gainOut;
        run.split = splitOut;
        if (deferred.active) {
            Score_Run<kRight>(run, 1, deferred.at + 1, unsure);
            Score_Run<kLeft>(run, deferred.at + 1, count, unsure);
        } else {
            Score_Run<kNeither>(run, 1, count, unsure);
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

void CVariableList::Store_Kept_Scores(Kept_Cuts& cuts, Value_Count_Node* values)
{
    if (cuts.stored) return;
    // A value whose node was made since the latest scoring keeps its score of 0.
    std::vector<double> created;
    for (const Kept_Change& c : cuts.pending)
        if (c.created) created.push_back(c.number);
    std::sort(created.begin(), created.end());
    const size_t count = std::min(cuts.numbers.size(), cuts.gain.size());
    size_t i = 0;
    Ascending(values, [&](Value_Count_Node* v) {
        while (i < count && cuts.numbers[i] < v->number) ++i;
        if (i >= 1 && i < count && cuts.numbers[i] == v->number &&
            !std::binary_search(created.begin(), created.end(), v->number)) {
            v->gain = cuts.gain[i];
            v->split_info = cuts.split[i];
        }
    });
    cuts.stored = true;
}

void CVariableList::Store_Kept_Scores(Variable_Node* var)
{
    Sync_Values(var);
    if (var->kept) Store_Kept_Scores(*var->kept, var->values);
}

void CVariableList::Drop_Kept(Variable_Node* var)
{
    Store_Kept_Scores(var);
    var->kept.reset();
}

void CTestMetric::Forget_Kept(Variable_Node* var)
{
    if (owner_) {
        owner_->Drop_Kept(var);
        return;
    }
    if (var->kept) CVariableList::Store_Kept_Scores(*var->kept, var->values);
    var->kept.reset();
}

// A balanced tree of the values at positions low..high (excluded) of the cuts.
Value_Count_Node* CVariableList::Values_From_Cuts(const Kept_Cuts& cuts, size_t low, size_t high)
{
    if (low >= high) return nullptr;
    const size_t mid = low + (high - low) / 2;
    Value_Count_Node* n = values_.Get_Value_Count_Node();
    n->number = cuts.numbers[mid];
    for (size_t k = 0; k < cuts.labels.size(); ++k) {
        const int own = cuts.below[k][mid + 1] - cuts.below[k][mid];
        if (own == 0) continue;
        n->count += static_cast<float>(own);
        n->class_counts = classes_.Add_Class_Count(n->class_counts, cuts.labels[k], static_cast<float>(own));
    }
    n->left = Values_From_Cuts(cuts, low, mid);
    n->right = Values_From_Cuts(cuts, mid + 1, high);
    n->height = static_cast<int16_t>(1 + std::max(Height_Of(n->left), Height_Of(n->right)));
    return n;
}

void CVariableList::Sync_Values(Variable_Node* var)
{
    Kept_Cuts* cuts = var->kept.get();
    if (!cuts || !cuts->holds_values) return;
    // The arrays count the values as they stood at the latest scoring, whose scores they
    // keep; the changes since are counted into the tree as they would have been.
    cuts->holds_values = false;
    values_.Delete_Value_Counts(var->values);
    var->values = Values_From_Cuts(*cuts, 0, cuts->numbers.size());
    Store_Kept_Scores(*cuts, var->values);
    for (const Kept_Change& c : cuts->pending) {
        const char* label = cuts->labels[c.cls];
        if (c.delta > 0) {
            var->values = values_.Add_Numeric_Value(var->values, c.number, label, 1.0f);
        } else {
            Value_Count_Node* gone = nullptr;
            var->values = values_.Subtract_Numeric_Value(var->values, c.number, label, 1.0f, &gone);
        }
    }
}

bool CVariableList::Hold_Sorted_Values(Variable_Node* var, const std::vector<std::pair<double, const char*>>& pairs,
                                       const std::vector<size_t>& starts)
{
    if (pairs.size() > static_cast<size_t>(kMaxKeptCount)) return false;
    auto cuts = std::make_unique<Kept_Cuts>();
    // The classes in the order the scoring walks them.
    Walk_Tree(var->all_counts, [&](Class_Count_Node* c) { cuts->labels.push_back(c->label); });
    const size_t classes = cuts->labels.size(), count = starts.size() - 1;
    cuts->numbers.reserve(count);
    cuts->below.assign(classes, Slack_Vector<Cut_Count>());
    for (Slack_Vector<Cut_Count>& b : cuts->below) {
        b.reserve(count + 1);
        b.push_back(0);
    }
    cuts->left.reserve(count + 1);
    cuts->left.push_back(0);
    for (size_t v = 0; v < count; ++v) {
        cuts->numbers.push_back(pairs[starts[v]].first);
        for (Slack_Vector<Cut_Count>& b : cuts->below) b.push_back(b.back());
        for (size_t p = starts[v]; p < starts[v + 1]; ++p) {
            const auto at = std::find(cuts->labels.begin(), cuts->labels.end(), pairs[p].second);
            if (at == cuts->labels.end()) return false;
            ++cuts->below[static_cast<size_t>(at - cuts->labels.begin())].back();
        }
        cuts->left.push_back(static_cast<Cut_Count>(cuts->left.back() + (starts[v + 1] - starts[v])));
    }
    cuts->known = cuts->left.back();
    Fill_Sums(*cuts);
    cuts->gain.assign(count, 0.0f);
    cuts->split.assign(count, 0.0f);
    cuts->holds_values = true;
    var->kept = std::move(cuts);
    return true;
}

int CVariableList::Count_Present_Values(const Variable_Node* var)
{
    const Kept_Cuts* cuts = var->kept.get();
    if (!cuts || !cuts->holds_values) return CValueCounts::Count_Present_Values(var->values);
    // Every value of the arrays counts something; the pending changes may bring values or
    // take them away.
    std::vector<Kept_Change> changes = cuts->pending;
    std::sort(changes.begin(), changes.end(),
              [](const Kept_Change& a, const Kept_Change& b) { return a.number < b.number; });
    int present = static_cast<int>(cuts->numbers.size());
    for (size_t j = 0; j < changes.size();) {
        const double number = changes[j].number;
        int delta = 0;
        for (; j < changes.size() && changes[j].number == number; ++j) delta += changes[j].delta;
        const auto at = std::lower_bound(cuts->numbers.begin(), cuts->numbers.end(), number);
        int was = 0;
        if (at != cuts->numbers.end() && *at == number) {
            const auto p = static_cast<size_t>(at - cuts->numbers.begin());
            was = cuts->left[p + 1] - cuts->left[p];
        }
        present += (was + delta > 0 ? 1 : 0) - (was > 0 ? 1 : 0);
    }
    return present;
}

void CVariableList::Let_Values_Go(Variable_Node* var)
{
    Kept_Cuts* cuts = var->kept.get();
    if (!cuts || cuts->holds_values || var->vartype != NUMERIC || !cuts->pending.empty() || var->chosen_value ||
        var->best_value || static_cast<float>(cuts->known) != var->known_total)
        return;
    // Only where every value counts something: the arrays then hold the tree whole.
    for (size_t i = 0; i < cuts->numbers.size(); ++i)
        if (cuts->left[i + 1] <= cuts->left[i]) return;
    values_.Delete_Value_Counts(var->values);
    var->values = nullptr;
    cuts->holds_values = true;
}

void CVariableList::Apply_Kept_Changes(Variable_Node* var)
{
    if (!var->kept || var->kept->pending.empty()) return;
    Store_Kept_Scores(var);
    if (!Take_In_Changes(*var->kept)) var->kept.reset();
}

void CVariableList::Count_Numeric(Variable_Node* var, double number, const char* label)
{
    Kept_Cuts* cuts = var->kept.get();
    if (!cuts) {
        var->values = values_.Add_Numeric_Value(var->values, number, label, 1.0f);
        return;
    }
    bool created = false;
    if (!cuts->holds_values) {
        const bool likelyNew = !std::binary_search(cuts->numbers.begin(), cuts->numbers.end(), number);
        var->values = values_.Add_Numeric_Value(var->values, number, label, 1.0f, likelyNew, &created);
    }
    const size_t classes = cuts->labels.size();
    size_t c = 0;
    while (c < classes && cuts->labels[c] != label) ++c;
    if (c == classes) {
        // A class the cuts have not met yet: it has counted nothing below any of them.
        cuts->labels.push_back(label);
        cuts->below.emplace_back(cuts->left.size(), 0);
    }
    cuts->pending.push_back(Kept_Change{number, static_cast<uint32_t>(c), 1, created});
}

void CVariableList::Uncount_Numeric(Variable_Node* var, double number, const char* label, Value_Count_Node** gone)
{
    *gone = nullptr;
    Kept_Cuts* cuts = var->kept.get();
    size_t c = 0;
    if (cuts) {
        const size_t classes = cuts->labels.size();
        while (c < classes && cuts->labels[c] != label) ++c;
        if (cuts->holds_values && c < classes) {
            cuts->pending.push_back(Kept_Change{number, static_cast<uint32_t>(c), -1, false});
            return;
        }
        // A class the cuts never counted: the tree takes the change as it would any other.
        if (c == classes) Sync_Values(var);
    }
    var->values = values_.Subtract_Numeric_Value(var->values, number, label, 1.0f, gone);
    if (!cuts) return;
    // Not what the counts hold: gathered afresh at the next scoring. The value node may
    // have gone already, so no score is written back.
    if (c == cuts->labels.size())
        var->kept.reset();
    else
        cuts->pending.push_back(Kept_Change{number, static_cast<uint32_t>(c), -1, false});
}

namespace {

// One more instance of class c at the value: it joins the left side of every cut above its
// value and the right side of the rest, one table step of its class on that side. A new
// value takes position p and the cut there has the counts of the cut now at p; the arrays
// of the instance's class are moved up and counted in one pass. The cuts hold fewer than
// kMaxKeptCount counts before it (Take_In_Changes sees to it), so every step is in the table.
void Count_One(Kept_Cuts& cuts, double number, size_t c)
{
    const size_t p =
        static_cast<size_t>(std::lower_bound(cuts.numbers.begin(), cuts.numbers.end(), number) - cuts.numbers.begin());
    const bool fresh = p == cuts.numbers.size() || cuts.numbers[p] != number;
    const size_t classes = cuts.labels.size();
    const size_t n = cuts.numbers.size() + (fresh ? 1 : 0);
    Slack_Vector<Cut_Count>& below = cuts.below[c];
    const int whole = below.back();
    if (fresh) {
        const auto at = static_cast<std::ptrdiff_t>(p);
        cuts.numbers.insert(cuts.numbers.begin() + at, number);
        for (size_t k = 0; k < classes; ++k) {
            if (k == c) continue;
            Slack_Vector<Cut_Count>& b = cuts.below[k];
            const int same = b[p];
            b.insert(b.begin() + at, same);
        }
        below.push_back(0);
        cuts.left.push_back(0);
        cuts.sums.push_back(0);
    }
    Cut_Count* b = below.data();
    Cut_Count* left = cuts.left.data();
    const size_t shift = fresh ? 1 : 0;
    const int64_t* step = Fixed_Step_Table().data();
    int64_t* sums = cuts.sums.data();
    for (size_t i = n; i > p; --i) {
        const int was = b[i - shift];
        sums[i] = sums[i - shift] + step[was];
        b[i] = static_cast<Cut_Count>(was + 1);
        left[i] = static_cast<Cut_Count>(left[i - shift] + 1);
    }
    for (size_t i = 0; i <= p; ++i) sums[i] += step[whole - b[i]];
    cuts.known += 1;
}

// Count_One undone: the instance leaves the right side of every cut up to its value and the
// left side of the rest; a value left with nothing loses its cut. False when the counts hold
// no such instance.
bool Uncount_One(Kept_Cuts& cuts, double number, size_t c)
{
    const size_t n = cuts.numbers.size();
    const size_t p =
        static_cast<size_t>(std::lower_bound(cuts.numbers.begin(), cuts.numbers.end(), number) - cuts.numbers.begin());
    if (p == n || cuts.numbers[p] != number || cuts.below[c][p + 1] <= cuts.below[c][p]) return false;
    Cut_Count* b = cuts.below[c].data();
    Cut_Count* left = cuts.left.data();
    const int64_t* step = Fixed_Step_Table().data();
    int64_t* sums = cuts.sums.data();
    const int whole = b[n];
    for (size_t i = 0; i <= p; ++i) sums[i] -= step[whole - b[i] - 1];
    for (size_t i = p + 1; i <= n; ++i) sums[i] -= step[b[i] - 1];
    for (size_t i = p + 1; i <= n; ++i) {
        --b[i];
        --left[i];
    }
    cuts.known -= 1;
    // The value holds nothing now: its cut and the one above it are the same; one goes.
    for (const Slack_Vector<Cut_Count>& below : cuts.below)
        if (below[p + 1] != below[p]) return true;
    const auto at = static_cast<std::ptrdiff_t>(p);
    cuts.numbers.erase(cuts.numbers.begin() + at);
    for (Slack_Vector<Cut_Count>& below : cuts.below) below.erase(below.begin() + at);
    cuts.left.erase(cuts.left.begin() + at);
    cuts.sums.erase(cuts.sums.begin() + at);
    return true;
}

// Many changes at once, in one pass over the arrays: between the values the changes meet,
// each cut keeps its counts, every class's moved by the changes below it, and those values
// are counted anew; a value left with nothing has no cut. False, with the cuts as they
// were, where a change takes off more than its value holds.
bool Recount(Kept_Cuts& cuts, std::vector<Kept_Change>& changes)
{
    const size_t classes = cuts.labels.size();
    const size_t n = cuts.numbers.size();
    std::sort(changes.begin(), changes.end(),
              [](const Kept_Change& a, const Kept_Change& b) { return a.number < b.number; });
    // The values the changes meet: where each stands among the old values, whether it is one
    // of them, and its counts after the changes (classes per value).
    struct Met {
        double number;
        size_t at;
        bool old;
        int sum;
    };
    std::vector<Met> met;
    std::vector<int> own;
    std::vector<int> whole(classes);
    for (size_t k = 0; k < classes; ++k) whole[k] = cuts.below[k][n];
    size_t at = 0, count = n;
    for (size_t j = 0; j < changes.size();) {
        const double number = changes[j].number;
        at = static_cast<size_t>(
            std::lower_bound(cuts.numbers.begin() + static_cast<std::ptrdiff_t>(at), cuts.numbers.end(), number) -
            cuts.numbers.begin());
        const bool old = at < n && cuts.numbers[at] == number;
        const size_t base = own.size();
        own.resize(base + classes, 0);
        if (old)
            for (size_t k = 0; k < classes; ++k) own[base + k] = cuts.below[k][at + 1] - cuts.below[k][at];
        for (; j < changes.size() && changes[j].number == number; ++j) {
            own[base + changes[j].cls] += changes[j].delta;
            whole[changes[j].cls] += changes[j].delta;
        }
        int sum = 0;
        for (size_t k = 0; k < classes; ++k) {
            if (own[base + k] < 0) return false;
            sum += own[base + k];
        }
        met.push_back(Met{number, at, old, sum});
        if (old && sum == 0) --count;
        if (!old && sum != 0) ++count;
    }

    // Made anew, with room for the values that added instances bring one at a time.
    Slack_Vector<double> numbers(count);
    std::vector<Slack_Vector<Cut_Count>> below(classes);
    for (Slack_Vector<Cut_Count>& b : below) b.resize(count + 1);
    Slack_Vector<Cut_Count> left(count + 1);
    // Every class's shift below the cut being made, and their sum.
    std::vector<int> shift(classes, 0);
    int shifted = 0;
    // New cuts from the old ones, run of them: to (on) from from (on).
    auto copy = [&](size_t to, size_t from, size_t run) {
        for (size_t k = 0; k < classes; ++k) {
            const Cut_Count* b = cuts.below[k].data() + from;
            Cut_Count* out = below[k].data() + to;
            const int by = shift[k];
            for (size_t t = 0; t < run; ++t) out[t] = static_cast<Cut_Count>(b[t] + by);
        }
        const Cut_Count* l = cuts.left.data() + from;
        for (size_t t = 0; t < run; ++t) left[to + t] = static_cast<Cut_Count>(l[t] + shifted);
    };
    // The old values o on that no change meets, up to end, keep their counts.
    size_t j = 0, o = 0;  // values placed so far: new cut j stands for old cut o, shifted
    auto keep = [&](size_t end) {
        std::copy(cuts.numbers.begin() + static_cast<std::ptrdiff_t>(o),
                  cuts.numbers.begin() + static_cast<std::ptrdiff_t>(end),
                  numbers.begin() + static_cast<std::ptrdiff_t>(j));
        copy(j + 1, o + 1, end - o);
        j += end - o;
        o = end;
    };
    copy(0, 0, 1);
    for (size_t g = 0; g < met.size(); ++g) {
        const Met& m = met[g];
        keep(m.at);
        for (size_t k = 0; k < classes; ++k) {
            const int by = own[g * classes + k] - (m.old ? cuts.below[k][o + 1] - cuts.below[k][o] : 0);
            shift[k] += by;
            shifted += by;
        }
        // A value left with nothing takes its cut with it: the cut below it, shifted by its
        // changes, is the cut above it.
        if (m.old) ++o;
        if (m.sum == 0) continue;
        numbers[j] = m.number;
        ++j;
        copy(j, o, 1);
    }
    keep(n);
    cuts.numbers = std::move(numbers);
    cuts.below = std::move(below);
    cuts.left = std::move(left);
    cuts.known = std::accumulate(whole.begin(), whole.end(), 0);
    Fill_Sums(cuts);
    return true;
}

// Up to this many changes are taken in one at a time; more are recounted in one pass.
constexpr size_t kOneByOne = 4;

// Whether every removal among the changes, taken in one at a time, finds an instance of its
// class at its value.
bool Removals_Fit(const Kept_Cuts& cuts, const std::vector<Kept_Change>& changes)
{
    for (size_t j = 0; j < changes.size(); ++j) {
        const Kept_Change& removal = changes[j];
        if (removal.delta > 0) continue;
        int count = 0;
        for (size_t i = 0; i < j; ++i)
            if (changes[i].number == removal.number && changes[i].cls == removal.cls) count += changes[i].delta;
        const auto at = std::lower_bound(cuts.numbers.begin(), cuts.numbers.end(), removal.number);
        if (at != cuts.numbers.end() && *at == removal.number) {
            const auto p = static_cast<size_t>(at - cuts.numbers.begin());
            count += cuts.below[removal.cls][p + 1] - cuts.below[removal.cls][p];
        }
        if (count < 1) return false;
    }
    return true;
}

}  // namespace

bool CVariableList::Take_In_Changes(Kept_Cuts& cuts)
{
    std::vector<Kept_Change>& changes = cuts.pending;
    // Cuts that hold the values change all at once or not at all: when the changes do not
    // fit, the value tree is made again from the arrays as they stood and the changes.
    if (cuts.holds_values && changes.size() <= kOneByOne && !Removals_Fit(cuts, changes)) return false;
    // Nor do they take in counts past what they hold, on the way or at the end.
    int running = cuts.known, most = cuts.known;
    for (const Kept_Change& c : changes) most = std::max(most, running += c.delta);
    if (most > kMaxKeptCount) return false;
    bool ok = true;
    if (changes.size() > kOneByOne) {
        ok = Recount(cuts, changes);
        if (!ok && cuts.holds_values) return false;
    } else {
        for (const Kept_Change& c : changes) {
            if (c.delta > 0)
                Count_One(cuts, c.number, c.cls);
            else
                ok = ok && Uncount_One(cuts, c.number, c.cls);
        }
    }
    changes.clear();
    return ok;
}

// False when the scores went to the value nodes only (see Each_Value).
bool CTestMetric::Score_Numeric(Variable_Node* var, int m, bool keep, double& sum, int& counted)
{
    if (Score_Numeric_Running(var, m, keep, sum, counted)) return true;
    cuts_.erase(std::remove_if(cuts_.begin(), cuts_.end(), [&](const auto& c) { return c.first == var; }), cuts_.end());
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

const Kept_Cuts* CTestMetric::Cuts_Of(const Variable_Node* var) const
{
    for (const auto& [of, cuts] : cuts_)
        if (of == var) return cuts;
    return nullptr;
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
    // The cuts of the previous choice are done with.
    cuts_.clear();
    scratch_.clear();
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
        if (const Kept_Cuts* found = Cuts_Of(var)) {
            const Kept_Cuts& cuts = *found;
            const size_t count = cuts.numbers.size();
            // No cut of the variable reaches the threshold.
            if (count == 0 || !(cuts.most_gain >= threshold)) return;
            const double lowest = cuts.numbers.front(), highest = cuts.numbers.back();
            const float* gains = cuts.gain.data();
            const float* splits = cuts.split.data();
            const float low = Float_At_Most(threshold);
            for (size_t i = Next_Candidate(gains, splits, 1, count, low, bestRatio); i < count;
                 i = Next_Candidate(gains, splits, i + 1, count, low, bestRatio)) {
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

CVariableList::CVariableList(CClassCounts& classCounts, CValueCounts& valueCounts)
    : classes_(classCounts), values_(valueCounts)
{
}

CVariableList::~CVariableList() = default;

Variable_Node* CVariableList::Best_Variable(Tree_Node* node, bool keepCuts)
{
    if (!metric_) metric_ = std::make_unique<CTestMetric>(this);
    Variable_Node* best = metric_->Best_Variable(node, keepCuts);
    if (keepCuts) Walk_Tree(node->variables, [&](Variable_Node* var) { Let_Values_Go(var); });
    return best;
}

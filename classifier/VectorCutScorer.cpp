/*
 * Scores runs of candidate cuts eight at a time with vector instructions, behind the same
 * CCutScorer interface as the plain scorer. Any lane it cannot settle, and any tail shorter than
 * eight, goes to CCutScorer::Plain(). Score_Cuts, Fill_By_Left and Next_Candidate each forward to
 * one vector routine, and Eight_Of is their table lookup. CCutScorer::Vector() hands out the
 * single scorer only when the processor reports every feature the routines are compiled for, and
 * null otherwise.
 */
#include "classifier/CutScorer.h"

#include <algorithm>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

// The features each vector routine is compiled for; Vector() checks the same four at run time
// before any routine can be reached.
#define VELTRA_VECTOR_UNIT "avx2,avx512f,avx512dq,avx512vl"

namespace {

#if !defined(__clang__)
// The unit's gathers and narrowings start from a deliberately unset register.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// The entries of a table at eight indices from lowest to highest: where they lie within
// sixteen entries, two plain loads and a permutation, which the unit does far faster than
// a gather (the cuts' counts rise from lane to lane, mostly by little).
__attribute__((target(VELTRA_VECTOR_UNIT))) inline __m512i Eight_Of(const int64_t* table, int entries,
                                                                    __m256i index, int lowest, int highest)
{
    // A gather is used when the eight indices span sixteen or more entries, or when two
    // eight-entry loads from lowest would pass the table's end. Otherwise every lane must lie in
    // [lowest, highest]. With lowest 100 and highest 105, table[100..115] is loaded, and a lane
    // holding 103 picks entry 3 of those sixteen.
    if (highest - lowest >= 16 || lowest + 16 > entries) return _mm512_i32gather_epi64(index, table, 8);
    const __m512i at = _mm512_cvtepi32_epi64(_mm256_sub_epi32(index, _mm256_set1_epi32(lowest)));
    return _mm512_permutex2var_epi64(_mm512_loadu_si512(table + lowest), at, _mm512_loadu_si512(table + lowest + 8));
}

__attribute__((target(VELTRA_VECTOR_UNIT))) inline __m256 Eight_Of(const float* table, int entries, __m256i index,
                                                                   int lowest, int highest)
{
    if (highest - lowest >= 16 || lowest + 16 > entries) return _mm256_i32gather_ps(table, index, 4);
    const __m256i at = _mm256_sub_epi32(index, _mm256_set1_epi32(lowest));
    return _mm256_permutex2var_ps(_mm256_loadu_ps(table + lowest), at, _mm256_loadu_ps(table + lowest + 8));
}

// The plain scorer's figures eight cuts at a time: the fixed-point sums become doubles in the
// one rounding a plain conversion makes, and the same operations follow in the same order.
// A cut whose quick figure is unsure goes to the plain formula as there; the cuts left over
// at the end go to the plain scorer.
template <Deferred_Side kSide>
__attribute__((target(VELTRA_VECTOR_UNIT))) void Score_Eight_At_Once(Cut_Run& run, size_t from, size_t to)
{
    const Cut_Run r = run;  // in registers, not read again through the arrays' pointers
    const __m512i fk = _mm512_set1_epi64(r.fk);
    const __m512d unit = _mm512_set1_pd(r.unit);
    const __m512d away = _mm512_set1_pd(kRoundAway);
    const __m512d sure = _mm512_set1_pd(kSure);
    const __m512d zero = _mm512_setzero_pd();
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i whole = _mm256_set1_epi32(r.whole);
    __m512d gains = _mm512_setzero_pd();  // whole numbers below 2^53: exact in any order
    __m256 most = _mm256_set1_ps(-1.0f);
    int splitting = 0;
    size_t i = from;
    // Each step scores cuts i to i+7. Lanes 0 and 7 of lefts and deferred_below are taken as the
    // lowest and highest of the eight, so the counts must not fall from lane to lane within a
    // step.
    for (; i + 8 <= to; i += 8) {
        __m512i si = _mm512_loadu_si512(r.sums + i);
        __m256i nl = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r.lefts + i)));
        // Taken before the counts of the left side move up by one.
        const int leftLowest = r.lefts[i] + (kSide == kLeft ? 1 : 0);
        const int leftHighest = r.lefts[i + 7] + (kSide == kLeft ? 1 : 0);
        // A deferred side adds each cut's step entry to its sum and writes the sums back. The left
        // side indexes step by deferred_below and the right by whole minus it, which reverses the
        // order, so there the lowest index comes from lane 7.
        if constexpr (kSide != kNeither) {
            const __m256i was =
                _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r.deferred_below + i)));
            const __m256i at = kSide == kRight ? _mm256_sub_epi32(whole, was) : was;
            const int low = r.deferred_below[i], high = r.deferred_below[i + 7];
            si = _mm512_add_epi64(si, kSide == kRight ? Eight_Of(r.step, r.steps, at, r.whole - high, r.whole - low)
                                                      : Eight_Of(r.step, r.steps, at, low, high));
            _mm512_storeu_si512(r.sums + i, si);
            // The raised left counts, stored back here, are the ones that index the sides and
            // splits tables below.
            if constexpr (kSide == kLeft) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(r.deferred_below + i),
                                 _mm256_cvtepi32_epi16(_mm256_add_epi32(was, one)));
                nl = _mm256_add_epi32(nl, one);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(r.lefts + i), _mm256_cvtepi32_epi16(nl));
            }
        }
        const __m512i sides = Eight_Of(r.sides, r.by_left, nl, leftLowest, leftHighest);
        // fk minus the side sum plus the cut's sum, scaled by unit, is the quick gain. Adding then
        // taking away kRoundAway rounds it to a whole number.
        const __m512i v = _mm512_add_epi64(_mm512_sub_epi64(fk, sides), si);
        const __m512d gx = _mm512_mul_pd(_mm512_cvtepi64_pd(v), unit);
        __m512d g = _mm512_sub_pd(_mm512_add_pd(gx, away), away);
        // A lane is sure when rounding moved it by at most kSure and the result is not negative.
        // Only the other lanes are recomputed by the unsure scorer from their index and quick
        // figure.
        const __mmask8 sureLanes = _mm512_cmp_pd_mask(_mm512_abs_pd(_mm512_sub_pd(gx, g)), sure, _CMP_LE_OQ) &
                                   _mm512_cmp_pd_mask(g, zero, _CMP_GE_OQ);
        if (sureLanes != 0xff) [[unlikely]] {
            alignas(64) double lanes[8], quick[8];
            _mm512_store_pd(lanes, g);
            _mm512_store_pd(quick, gx);
            for (int k = 0; k < 8; ++k)
                if (!(sureLanes >> k & 1)) lanes[k] = r.unsure->Gain(i + static_cast<size_t>(k), quick[k]);
            g = _mm512_load_pd(lanes);
        }
        const __m256 gf = _mm512_cvtpd_ps(g);
        const __m256 sf = Eight_Of(r.splits, r.by_left, nl, leftLowest, leftHighest);
        _mm256_storeu_ps(r.gain + i, gf);
        _mm256_storeu_ps(r.split + i, sf);
        // Only cuts whose split is above zero count as splitting and add their gain; the largest
        // gain is taken over all eight lanes.
        const __mmask8 splitsHere = _mm256_cmp_ps_mask(sf, _mm256_setzero_ps(), _CMP_GT_OQ);
        splitting += __builtin_popcount(static_cast<unsigned>(splitsHere));
        gains = _mm512_mask_add_pd(gains, splitsHere, gains, g);
        most = _mm256_max_ps(gf, most);
    }
    alignas(64) double gainLanes[8];
    _mm512_store_pd(gainLanes, gains);
    alignas(32) float mostLanes[8];
    _mm256_store_ps(mostLanes, most);
    // The lanes fold into run, and the plain scorer keeps adding to it for the fewer than eight
    // cuts from i to to. When to - from is under eight, the loop never runs and the plain scorer
    // does them all.
    for (size_t k = 0; k < 8; ++k) {
        run.gains += static_cast<int64_t>(gainLanes[k]);
        run.most = std::max(run.most, mostLanes[k]);
    }
    run.splitting += splitting;
    CCutScorer::Plain().Score_Cuts(run, i, to, kSide);
}

// Fill_By_Left eight left counts at a time from both ends of the tables towards their middle,
// with the plain scorer's figures; the middle is left to the plain scorer.
__attribute__((target(VELTRA_VECTOR_UNIT))) void Fill_Eight_At_Once(const int64_t* x, int nk, int64_t xNm,
                                                                    double unit, int64_t* sides, float* splits,
                                                                    CPlainSplits& plain)
{
    // Lane k holds x[nl+k] + x[nk-nl-k], the same sum for left counts nl+k and nk-nl-k. So each
    // step fills eight entries at each end of sides and splits, storing the right eight reversed.
    const __m512i reverse = _mm512_setr_epi64(7, 6, 5, 4, 3, 2, 1, 0);
    const __m512i xNmV = _mm512_set1_epi64(xNm);
    const __m512d unitV = _mm512_set1_pd(unit);
    const __m512d away = _mm512_set1_pd(kRoundAway);
    const __m512d sure = _mm512_set1_pd(kSure);
    const __m512d limit = _mm512_set1_pd(0x1p51);
    const __m512d zero = _mm512_setzero_pd();
    int nl = 0;
    // With nk 20, one step fills 0..7 and 13..20, and Fill_By_Left_From completes 8..12.
    for (; nl + 7 <= nk - nl - 7; nl += 8) {
        const int nr = nk - nl - 7;  // the lowest of the eight right counts
        const __m512i xs = _mm512_add_epi64(_mm512_loadu_si512(x + nl),
                                            _mm512_permutexvar_epi64(reverse, _mm512_loadu_si512(x + nr)));
        const __m512d sx = _mm512_mul_pd(_mm512_cvtepi64_pd(_mm512_sub_epi64(xNmV, xs)), unitV);
        const __m512d r = _mm512_sub_pd(_mm512_add_pd(sx, away), away);
        // A vector split is kept only when it is not negative, its figure is below 2^51 and
        // rounding moved it by at most kSure. Each other lane is recomputed by plain.Split at both
        // of its ends.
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
                    splits[nl + k] = plain.Split(nl + k);
                    splits[nk - nl - k] = plain.Split(nk - nl - k);
                }
    }
    Fill_By_Left_From(x, nk, xNm, unit, sides, splits, plain, nl);
}

#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// Returns the first cut from i whose gain reaches low, whose split is above zero and whose gain
// per split exceeds best. Lanes with a zero split are masked out by reach. After the last whole
// block, the plain scorer searches on from the first unchecked index.
__attribute__((target(VELTRA_VECTOR_UNIT))) size_t Next_Eight_At_Once(const float* gain, const float* split, size_t i,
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
    return CCutScorer::Plain().Next_Candidate(gain, split, i, count, low, best);
}

class CVectorCutScorer final : public CCutScorer {
public:
    void Score_Cuts(Cut_Run& run, size_t from, size_t to, Deferred_Side side) const override
    {
        switch (side) {
        case kNeither: Score_Eight_At_Once<kNeither>(run, from, to); return;
        case kRight: Score_Eight_At_Once<kRight>(run, from, to); return;
        case kLeft: Score_Eight_At_Once<kLeft>(run, from, to); return;
        }
    }

    size_t Next_Candidate(const float* gain, const float* split, size_t i, size_t count, float low,
                          float best) const override
    {
        return Next_Eight_At_Once(gain, split, i, count, low, best);
    }

    void Fill_By_Left(const int64_t* x, int nk, int64_t xNm, double unit, int64_t* sides, float* splits,
                      CPlainSplits& plain) const override
    {
        Fill_Eight_At_Once(x, nk, xNm, unit, sides, splits, plain);
    }
};

}  // namespace

const CCutScorer* CCutScorer::Vector()
{
    static const CVectorCutScorer vector;
    // Checked once, on the first call. A processor missing any of the four features gets null, as
    // does a build for another target below.
    static const bool runs = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") &&
                             __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl");
    return runs ? &vector : nullptr;
}

#else

const CCutScorer* CCutScorer::Vector()
{
    return nullptr;
}

#endif

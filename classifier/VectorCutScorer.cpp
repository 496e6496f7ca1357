#include "classifier/CutScorer.h"

#include <algorithm>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

namespace {

// Four counts widened to 32 bits, and back.
__attribute__((target("avx2"))) inline __m128i Load_Four_Counts(const Cut_Count* at)
{
    return _mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)));
}

__attribute__((target("avx2"))) inline void Store_Four_Counts(Cut_Count* at, __m128i counts)
{
    _mm_storel_epi64(reinterpret_cast<__m128i*>(at), _mm_packus_epi32(counts, counts));
}

// The plain scorer's figures four cuts at a time: the fixed-point sum becomes a double in
// one rounding, as a plain conversion does, and the same operations follow in the same
// order. A cut whose quick figure is unsure goes to the plain formula as there; the cuts
// left over at the end go to the plain scorer.
template <Deferred_Side kSide>
__attribute__((target("avx2"))) void Score_Four_At_Once(Cut_Run& r, size_t from, size_t to)
{
    const __m256i fk = _mm256_set1_epi64x(r.fk);
    const __m256d unit = _mm256_set1_pd(r.unit);
    const __m256d away = _mm256_set1_pd(kRoundAway);
    const __m256d sure = _mm256_set1_pd(kSure);
    const __m256d zero = _mm256_setzero_pd();
    const __m256d signless = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffffLL));
    const __m256i lowBits = _mm256_set1_epi64x(0xffffffffLL);
    const __m256i magic = _mm256_set1_epi64x(0x4330000000000000LL);  // 2^52 as a double
    const __m256d twoTo32 = _mm256_set1_pd(0x1p32);
    const __m256i highHalves = _mm256_setr_epi32(1, 3, 5, 7, 0, 0, 0, 0);
    const __m128i one = _mm_set1_epi32(1);
    const __m128i whole = _mm_set1_epi32(r.whole);
    const int64_t* sums = r.sums;
    Cut_Count* lefts = r.lefts;
    Cut_Count* deferredBelow = r.deferred_below;
    __m256d gains = _mm256_setzero_pd();  // whole numbers below 2^53: exact in any order
    __m128 most = _mm_set1_ps(-1.0f);
    int splitting = 0;
    size_t i = from;
    for (; i + 4 <= to; i += 4) {
        __m256i si = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sums + i));
        __m128i nl = Load_Four_Counts(lefts + i);
        if constexpr (kSide != kNeither) {
            const __m128i was = Load_Four_Counts(deferredBelow + i);
            const __m128i at = kSide == kRight ? _mm_sub_epi32(whole, was) : was;
            si = _mm256_add_epi64(si, _mm256_i32gather_epi64(reinterpret_cast<const long long*>(r.step), at, 8));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(r.sums + i), si);
            if constexpr (kSide == kLeft) {
                Store_Four_Counts(deferredBelow + i, _mm_add_epi32(was, one));
                nl = _mm_add_epi32(nl, one);
                Store_Four_Counts(lefts + i, nl);
            }
        }
        const __m256i sides = _mm256_i32gather_epi64(reinterpret_cast<const long long*>(r.sides), nl, 8);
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
                if (!(sureLanes >> k & 1)) lanes[k] = r.unsure->Gain(i + static_cast<size_t>(k), quick[k]);
            g = _mm256_load_pd(lanes);
        }
        const __m128 gf = _mm256_cvtpd_ps(g);
        const __m128 sf = _mm_i32gather_ps(r.splits, nl, 4);
        _mm_storeu_ps(r.gain + i, gf);
        _mm_storeu_ps(r.split + i, sf);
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
    for (size_t k = 0; k < 4; ++k) {
        r.gains += static_cast<int64_t>(gainLanes[k]);
        r.most = std::max(r.most, mostLanes[k]);
    }
    r.splitting += splitting;
    CCutScorer::Plain().Score_Cuts(r, i, to, kSide);
}

__attribute__((target("avx2"))) size_t Next_Eight_At_Once(const float* gain, const float* split, size_t i,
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
        case kNeither: Score_Four_At_Once<kNeither>(run, from, to); return;
        case kRight: Score_Four_At_Once<kRight>(run, from, to); return;
        case kLeft: Score_Four_At_Once<kLeft>(run, from, to); return;
        }
    }

    size_t Next_Candidate(const float* gain, const float* split, size_t i, size_t count, float low,
                          float best) const override
    {
        return Next_Eight_At_Once(gain, split, i, count, low, best);
    }
};

}  // namespace

const CCutScorer* CCutScorer::Vector()
{
    static const CVectorCutScorer vector;
    static const bool runs = __builtin_cpu_supports("avx2");
    return runs ? &vector : nullptr;
}

#else

const CCutScorer* CCutScorer::Vector()
{
    return nullptr;
}

#endif

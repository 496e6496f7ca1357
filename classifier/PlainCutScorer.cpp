#include "classifier/CutScorer.h"

#include <algorithm>
#include <cmath>

namespace {

// One cut: the deferred count taken in, the gain scored (by the plain formula where the
// quick figure may round otherwise than the plain one) and the run's sums kept.
template <Deferred_Side kSide> inline void Score_Cut(Cut_Run& r, size_t i)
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
        g = r.unsure->Gain(i, gx);
    const float gf = static_cast<float>(g), sf = r.splits[nl];
    r.gain[i] = gf;
    r.split[i] = sf;
    const bool splitsHere = sf > 0.0f;
    r.splitting += splitsHere;
    r.gains += splitsHere ? static_cast<int64_t>(g) : 0;
    r.most = std::max(r.most, gf);
}

template <Deferred_Side kSide> void Score_Each(Cut_Run& r, size_t from, size_t to)
{
    Cut_Run local = r;  // in registers, not written through the arrays' pointers
    for (size_t i = from; i < to; ++i) Score_Cut<kSide>(local, i);
    r.gains = local.gains;
    r.splitting = local.splitting;
    r.most = local.most;
}

}  // namespace

// Both sides' figures are the same for nl and nk - nl; the plain split, where needed, is
// taken for each.
void Fill_By_Left_From(const int64_t* x, int nk, int64_t xNm, double unit, int64_t* sides, float* splits,
                       CPlainSplits& plain, int from)
{
    for (int nl = from; nl <= nk - nl; ++nl) {
        const int nr = nk - nl;
        const int64_t xs = x[nl] + x[nr];
        const double sx = static_cast<double>(xNm - xs) * unit;
        double sp = 0.0;
        const bool rounded = Rounded(sx, sp);
        sides[nl] = sides[nr] = xs;
        splits[nl] = rounded ? static_cast<float>(sp) : plain.Split(nl);
        splits[nr] = rounded ? static_cast<float>(sp) : plain.Split(nr);
    }
}

namespace {

class CPlainCutScorer final : public CCutScorer {
public:
    void Score_Cuts(Cut_Run& run, size_t from, size_t to, Deferred_Side side) const override
    {
        switch (side) {
        case kNeither: Score_Each<kNeither>(run, from, to); return;
        case kRight: Score_Each<kRight>(run, from, to); return;
        case kLeft: Score_Each<kLeft>(run, from, to); return;
        }
    }

    size_t Next_Candidate(const float* gain, const float* split, size_t i, size_t count, float low,
                          float best) const override
    {
        for (; i < count; ++i)
            if (gain[i] >= low && split[i] > 0.0f && gain[i] / split[i] > best) return i;
        return count;
    }

    void Fill_By_Left(const int64_t* x, int nk, int64_t xNm, double unit, int64_t* sides, float* splits,
                      CPlainSplits& plain) const override
    {
        Fill_By_Left_From(x, nk, xNm, unit, sides, splits, plain, 0);
    }
};

}  // namespace

const CCutScorer& CCutScorer::Plain()
{
    static const CPlainCutScorer plain;
    return plain;
}

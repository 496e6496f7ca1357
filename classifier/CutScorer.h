// Scoring a run of a numeric variable's kept cuts from their fixed-point sums, and finding
// the cuts the choice of a test has to look at. The plain scorer takes one cut at a time;
// the vector kernel takes several at once, where the processor has its unit, and gives
// every figure the plain scorer gives (the same operations in the same order, no fused
// multiply-add), so that the trees and their files do not depend on the processor.
#pragma once

#include "classifier/Stores.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

// The gain of cut i by the plain formula, where the quick figure may round otherwise.
class CUnsureGains {
public:
    virtual double Gain(size_t i, double quick) = 0;

protected:
    ~CUnsureGains() = default;
};

// Which side of the cuts a deferred count goes to as the scoring passes them: one added
// instance, taken in at each cut on the way so that the arrays are walked once.
enum Deferred_Side {
    kNeither,
    kRight,
    kLeft
};

// The split information of a cut with nl known instances on its left by the plain formula,
// where the quick figure may round otherwise.
class CPlainSplits {
public:
    virtual float Split(int nl) = 0;

protected:
    ~CPlainSplits() = default;
};

// What the scoring of a run of cuts reads and writes.
struct Cut_Run {
    int64_t fk = 0;  // the node's known counts' part of every gain, fixed point
    double unit = 0.0;
    const int64_t* sides = nullptr;  // both sides' fixed x ln x, by left count
    const float* splits = nullptr;   // split information, by left count
    int by_left = 0;                 // the entries of sides and splits
    const int64_t* step = nullptr;   // Fixed_Step_Table
    int steps = 0;                   // its entries
    int64_t* sums = nullptr;
    Cut_Count* lefts = nullptr;
    Cut_Count* deferred_below = nullptr;  // the deferred count's class
    int whole = 0;                        // that class's whole count before the count
    float* gain = nullptr;
    float* split = nullptr;
    CUnsureGains* unsure = nullptr;
    // Sums of the run's scores, kept in whole numbers as the gains are.
    int64_t gains = 0;
    int splitting = 0;
    float most = -1.0f;
};

// A score computed the quick way rounds as the plain computation's does unless it lies
// this close to a rounding boundary (the two differ by far less); then the plain way decides.
constexpr double kRoundingMargin = 1e-5;

// The figures stay far below 2^51 (a gain at most 10^5 ln of the classes, a split at most
// 10^5 ln N), where adding and taking away 2^52 rounds them.
constexpr double kRoundAway = 0x1p52;
constexpr double kSure = 0.5 - kRoundingMargin;

// floor(x + 0.5) of a quick figure 0 <= x < 2^51 in r, without leaving the floating-point
// unit: adding and taking away 2^52 leaves the nearest whole number, which is floor(x + 0.5)
// wherever the two could differ only at a tie, and a tie is unsure (false).
inline bool Rounded(double x, double& r)
{
    r = (x + kRoundAway) - kRoundAway;
    return r >= 0.0 && x < 0x1p51 && std::abs(x - r) <= kSure;
}

class CCutScorer {
public:
    virtual ~CCutScorer() = default;

    // Scores the cuts from..to (excluded): gain and split of each, the deferred count taken
    // in on side first, and the run's sums.
    virtual void Score_Cuts(Cut_Run& run, size_t from, size_t to, Deferred_Side side) const = 0;
    // The first cut from i on (before count) whose gain reaches low and whose ratio of gain
    // to a split above 0 exceeds best, or count.
    virtual size_t Next_Candidate(const float* gain, const float* split, size_t i, size_t count, float low,
                                  float best) const = 0;
    // What a cut shows by its left count nl alone, for every nl from 0 to nk: both sides'
    // fixed x ln x (sides, from the table x) and the split information (splits), the quick
    // figure (xNm less both sides, times unit) where it surely rounds as the plain one does.
    virtual void Fill_By_Left(const int64_t* x, int nk, int64_t xNm, double unit, int64_t* sides, float* splits,
                              CPlainSplits& plain) const = 0;

    static const CCutScorer& Plain();
    // Null where the processor lacks the vector unit (AVX-512).
    static const CCutScorer* Vector();
};

// The plain scorer's Fill_By_Left for the left counts from..nk - from, where a vector kernel
// leaves off.
void Fill_By_Left_From(const int64_t* x, int nk, int64_t xNm, double unit, int64_t* sides, float* splits,
                       CPlainSplits& plain, int from);

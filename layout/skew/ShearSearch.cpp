#include "layout/skew/ShearSearch.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int kFineStep = 10;
constexpr int kMaxRefinements = 64;

}  // namespace

int SearchShearPeak(int w, const std::function<std::int64_t(int)>& score)
{
    // Coarse search over the whole range.
    std::int64_t best = 0;
    int bestShear = 0;
    for (int shear = -w; shear <= w; shear += kShearCoarseStep) {
        const std::int64_t s = score(shear);
        if (s > best) {
            best = s;
            bestShear = shear;
        }
    }
    if (best == 0) return 0;

    // Fine walk toward the coarse best from its far side, up to a local peak that is the
    // best seen. Its current point never leaves -W..W and it takes a bounded number of steps.
    const int step = bestShear >= 0 ? kFineStep : -kFineStep;
    int previous = bestShear - 4 * step;
    int current = previous + step;
    int next = current + step;
    const int maxSteps = (2 * w) / kFineStep + 8;
    for (int steps = 0;; ++steps) {
        const std::int64_t yp = score(previous);
        const std::int64_t yc = score(current);
        const std::int64_t yn = score(next);
        best = std::max({best, yp, yc, yn});
        const bool goOn = yn > yc || yc < best;
        if (!goOn || steps >= maxSteps || std::abs(next) >= w) break;
        previous = current;
        current = next;
        next += step;
    }

    // Parabolic refinement through (previous, current, next), exact in 128 bits.
    for (int round = 0; round < kMaxRefinements; ++round) {
        const __int128 x1 = previous, x2 = current, x3 = next;
        const __int128 y1 = score(previous), y2 = score(current), y3 = score(next);
        const __int128 numerator = x1 * x1 * (y2 - y3) + x2 * x2 * (y3 - y1) + x3 * x3 * (y1 - y2);
        const __int128 denominator = y1 * x2 + x1 * y3 + y2 * x3 - y3 * x2 - y1 * x3 - y2 * x1;
        if (denominator == 0) break;
        const __int128 vertex = -numerator / (2 * denominator);  // truncates toward zero
        if (vertex > w || vertex < -w) break;
        const int x = static_cast<int>(vertex);
        if (score(x) > best) return x;
        if (std::abs(x - current) <= 1) break;
        if (x > std::min(previous, current) && x < std::max(previous, current))
            previous = x;
        else
            next = x;
    }
    return current;
}

int ScaledRows(double rows, float scale)
{
    const double s = (scale > 0.0f && std::isfinite(scale)) ? static_cast<double>(scale) : 1.0;
    const double value = rows / s;
    return value >= static_cast<double>(INT_MAX / 2) ? INT_MAX / 2 : static_cast<int>(value);
}

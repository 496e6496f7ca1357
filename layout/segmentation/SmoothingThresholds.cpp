#include "layout/segmentation/SmoothingThresholds.h"

#include "layout/image/ReducedBitmap.h"

#include <algorithm>
#include <cmath>

namespace {

// Text lines a proposal from the measurements accepts, in points, and the line a proposal
// from the resolution assumes.
constexpr double kSmallestLinePoints = 5;
constexpr double kLargestLinePoints = 40;
constexpr double kUsualLinePoints = 10;
constexpr double kLargestSpreadFactor = 4;
constexpr double kUsualSpreadFactor = 0.5;
constexpr int kUsualResolution = 300;

// Points as rows of the reduced bitmap at `resolution` dpi.
double ReducedRows(double points, int resolution)
{
    return points / 72.0 * resolution / kReductionFactor;
}

int ResolutionOrUsual(int resolution)
{
    return resolution > 0 ? resolution : kUsualResolution;
}

}  // namespace

SmoothingThresholds EstimateSmoothingThresholds(int cols, double spreadFactor, int bandHeight)
{
    // Rounded by adding 0.5 and truncating, as the thresholds always were.
    auto rounded = [](double value) {
        return std::isnan(value) ? 0 : static_cast<int>(std::clamp(value + 0.5, -1e9, 1e9));
    };
    const double c = bandHeight;
    SmoothingThresholds thresholds;
    thresholds.ch = cols / 15;
    thresholds.cv = std::max(rounded(20 - (1 - spreadFactor) * c), 1);
    thresholds.ca = std::max(rounded(std::min(20 - c * (spreadFactor + 1) / 10, c * spreadFactor)), 4);
    return thresholds;
}

bool PlausibleTextLines(double spreadFactor, int bandHeight, int resolution)
{
    resolution = ResolutionOrUsual(resolution);
    if (!(spreadFactor > 0.0) || spreadFactor > kLargestSpreadFactor) return false;
    return bandHeight >= ReducedRows(kSmallestLinePoints, resolution) &&
           bandHeight <= ReducedRows(kLargestLinePoints, resolution);
}

SmoothingThresholds ProposeSmoothingThresholds(int cols, double spreadFactor, int bandHeight, int resolution)
{
    if (PlausibleTextLines(spreadFactor, bandHeight, resolution))
        return EstimateSmoothingThresholds(cols, spreadFactor, bandHeight);
    const int usualHeight = static_cast<int>(std::lround(ReducedRows(kUsualLinePoints, ResolutionOrUsual(resolution))));
    return EstimateSmoothingThresholds(cols, kUsualSpreadFactor, usualHeight);
}

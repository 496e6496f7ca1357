/*
 * Converts between a shear in rows over the page width and a skew angle, formats skew regions and
 * verdicts as display text, and gives the spread limit and the page names the analysis uses. The
 * conversions share Width16, so every one of them sees the same narrowed width.
 */
#include "pipeline/SkewValues.h"

#include "platform/TextFile.h"

#include <cmath>
#include <cstdint>

namespace {
// Keeps the low 16 bits of the width as a signed value.
int Width16(int pageWidth)
{
    return static_cast<std::int16_t>(pageWidth);
}
}  // namespace

long double SkewAngleRadians(int skew, int pageWidth)
{
    const int w = Width16(pageWidth);
    // A zero width gives angle 0 instead of dividing by it.
    if (w == 0) return 0.0L;
    return std::atan(static_cast<long double>(skew) / w);
}

double SkewAngleDegrees(int skew, int pageWidth)
{
    // Scales by 90 over an approximation of pi/2. For example, shear 10 on width 1000 gives
    // atan(0.01), about 0.573 degrees.
    return static_cast<double>(SkewAngleRadians(skew, pageWidth) * 90.0L / 1.5708L);
}

int SkewFromAngle(long double radians, int pageWidth)
{
    return static_cast<int>(std::lround(static_cast<double>(std::sin(radians) * Width16(pageWidth))));
}

double TruncateDecimals(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    // Truncates toward zero. For example, 1.2389 with 2 decimals becomes 123.89, then 123, then
    // 1.23.
    return std::trunc(value * scale) / scale;
}

QString SkewRegionText(int firstRow, int lastRow)
{
    return QStringLiteral("[") + QString::number(firstRow) + QStringLiteral("-") + QString::number(lastRow) +
           QStringLiteral("]");
}

QString SkewRegionTypeText(int type)
{
    switch (type) {
    case 1: return QStringLiteral("Text");
    case 2: return QStringLiteral("Horizontal Line");
    case 3: return QStringLiteral("Image");
    default: return QStringLiteral("Unrecognized");
    }
}

QString NoSkewFoundText(TextSkewVerdict verdict)
{
    switch (verdict) {
    case TextSkewVerdict::kText: return {};
    case TextSkewVerdict::kNoShear: return QStringLiteral("No skew found: no shear of these rows scores above 0.");
    case TextSkewVerdict::kPicture:
        return QStringLiteral("No skew found: these rows hold a picture, not lines of text.");
    case TextSkewVerdict::kRule:
        return QStringLiteral("No skew found: these rows hold a rule or a single line, not lines of text.");
    }
    return {};
}

SmoothingThresholds ComputeThresholds(int columns, double spreadFactor, int bandHeight)
{
    return EstimateSmoothingThresholds(columns, spreadFactor, bandHeight);
}

double MaxSpreadFactor(int rows, int bandHeight)
{
    const int c = bandHeight > 0 ? bandHeight : 1;
    // A band height of 0 or less counts as 1. For example, 16 rows and band height 8 give 1 - 4/8
    // = 0.5.
    return 1.0 - static_cast<double>(20 - rows) / c;
}

QString PageObjectName(const QString& documentName, int pageNumber, int pageCount)
{
    // A single page keeps the bare document name; otherwise page 3 of 10 gives "name_3-10".
    if (pageCount == 1) return documentName;
    return documentName + QStringLiteral("_") + IntToString(pageNumber) + QStringLiteral("-") + IntToString(pageCount);
}

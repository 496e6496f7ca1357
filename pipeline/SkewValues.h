// The arithmetic of the skew and threshold commands, kept apart from the commands so it
// can be checked on its own. The skew is a vertical displacement in image
// pixels across the page width W (bytes per row x 8, taken as a 16-bit signed value).
#pragma once

#include "layout/image/ReducedBitmap.h"
#include "layout/segmentation/SmoothingThresholds.h"
#include "layout/skew/TextSkew.h"

#include <QString>

// atan(skew / W) in radians; 0 for a page without width.
long double SkewAngleRadians(int skew, int pageWidth);
// The angle in degrees as the commands show it: atan(skew / W) x 90 / 1.5708.
double SkewAngleDegrees(int skew, int pageWidth);
// sin(angle) x W rounded to the nearest integer, halves away from zero.
int SkewFromAngle(long double radians, int pageWidth);
// The value truncated toward zero to `decimals` decimals.
double TruncateDecimals(double value, int decimals);
// "[" + first + "-" + last + "]".
QString SkewRegionText(int firstRow, int lastRow);
// "Text", "Horizontal Line", "Image", or "Unrecognized".
QString SkewRegionTypeText(int type);
// Why no skew was found on the rows measured; empty when the verdict is text.
QString NoSkewFoundText(TextSkewVerdict verdict);

// The thresholds proposed from the reduced bitmap's columns, a spread factor and the mean
// text-band height c of the reduced bitmap.
SmoothingThresholds ComputeThresholds(int columns, double spreadFactor, int bandHeight);
// The largest spread factor the thresholds dialog accepts: 1 - (20 - rows) / c. A page
// without text bands (c = 0) is taken as bands one row high rather than divided by zero.
double MaxSpreadFactor(int rows, int bandHeight);
// The name of the page's object in learner descriptions: the document name for a one-page
// document, else name + "_" + page number + "-" + page count.
QString PageObjectName(const QString& documentName, int pageNumber, int pageCount);

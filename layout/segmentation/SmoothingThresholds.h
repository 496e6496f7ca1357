// The smoothing thresholds of the segmentation (Segmentation.h), and those proposed for a page.
#pragma once

// The smoothing thresholds proposed for a page from the reduced bitmap's columns, the
// page's spread factor and the mean text-line height measured on the reduced bitmap:
// Ch = cols / 15; Cv = 20 - (1 - sf) x c, rounded, at least 1; Ca = the smaller of
// 20 - c (sf + 1) / 10 and c x sf, rounded, at least 4.
struct SmoothingThresholds {
    int ch = 2;
    int cv = 1;
    int ca = 1;
    friend bool operator==(const SmoothingThresholds&, const SmoothingThresholds&) = default;
};
SmoothingThresholds EstimateSmoothingThresholds(int cols, double spreadFactor, int bandHeight);

// Whether a measured mean text-line height (reduced rows) and spread factor are what text
// lines look like on a page of `resolution` dpi: lines of 5 to 40 points, gaps between
// lines of at most four line heights. A page with no band, or whose bands are pictures,
// fails. A resolution of 0 or below counts as 300 dpi.
bool PlausibleTextLines(double spreadFactor, int bandHeight, int resolution);

// The thresholds proposed for a page: EstimateSmoothingThresholds when the measurements
// are plausible for text lines at `resolution` dpi, else the same rule on the lines of
// 10-point text at that resolution (spread factor 0.5), so a page whose measurement failed
// still gets thresholds of its scale.
SmoothingThresholds ProposeSmoothingThresholds(int cols, double spreadFactor, int bandHeight, int resolution);

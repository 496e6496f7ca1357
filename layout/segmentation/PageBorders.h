// The dark borders of a scanned page: the scanner's background beyond the sheet, the edges
// of a book's leaves, a gutter's shadow, the edge of a facing page. They touch the page edge
// and, left in, join everything they reach into one block, so the page analysis makes them
// paper before it segments the reduced page.
//
// Two measurements find them, both from the page edges inward:
//   - line profiles: rows and columns at an edge that are nearly all black, whole or along
//     stretches that follow each other from a corner, then the mostly black lines after them;
//   - a flood of the page's dark regions (windows mostly black) from the pixels touching an
//     edge: a region is a border when it stays near the edges it touches and runs along them
//     far more than it reaches in; dark pictures and rules inside the page are never reached,
//     and one bled off an edge reaches in too far for its length along it;
//   - frame lines: thin dark lines in the outer part of the page, whole or broken, that
//     need not touch its edge (a book's edge or a scanner's border with paper or a ruler
//     beyond it): long runs of black along the edge, nearly as long as the page or meeting
//     another such line at a corner, with the margin's paper inside them. A rule of the
//     print is shorter and meets no other or has print close inside it; lines closing a box
//     on all four sides are the print's own border.
// All lengths are pixels of the plane (layout units on the reduced page).
#pragma once

#include "layout/image/PixelPlane.h"
#include "platform/Rect.h"

struct PageBorderSettings {
    // A line at a page edge this black (numerator / denominator) belongs to the surround;
    // after it, lines this black go on with it.
    int darkLineNumerator = 9;
    int darkLineDenominator = 10;
    int mostlyDarkNumerator = 1;
    int mostlyDarkDenominator = 2;
    // The surround found by the profiles reaches at most this part of the page inward.
    int marginDivisor = 4;
    // Blank lines passed over at the very edge, the ragged inner edge cleared past a
    // surround, and the band of the edge strips: this part of the page.
    int edgeBandDivisor = 40;
    // Stretches an edge is cut into for a surround along part of it.
    int edgeStretches = 8;
    // An edge strip spans at least this part of its edge.
    int edgeStripSpanDivisor = 4;

    // The flood: the share of black pixels in the window of this radius around a pixel makes
    // it dark enough to start (seed) or to carry (grow) a border region.
    int densityRadius = 3;
    double seedDensity = 0.75;
    double growDensity = 0.5;
    // Blank lines at the very edge that a flooded region may start behind: this part of
    // the page (a scan's white padding, not the page's own margin).
    int paddingDivisor = 64;
    // A flooded border reaches at most this part of the page inward from the edges it
    // touches, runs along them at least `elongation` times as far as it reaches in, and at
    // least this part of an edge.
    int floodDepthDivisor = 8;
    int elongation = 3;
    int floodContactDivisor = 8;

    // Frame lines are looked for.
    bool frameLines = true;
    // They lie within this part of the page from an edge, and are no thicker than this part
    // of it.
    int frameZoneDivisor = 5;
    int frameThicknessDivisor = 40;
    // A line may wander across its course by twice this (a wavy or askew edge).
    int frameWander = 2;
    // A line's pieces are runs of black along the edge at least this part of the page long,
    // together at least this part of it.
    int framePieceDivisor = 24;
    int frameTotalDivisor = 4;
    // Its longest piece is at least this part of the page long.
    int frameLongestDivisor = 8;
    // A line alone spans this much of its edge (numerator / denominator); shorter, its end
    // meets the end of another within the edge band.
    int frameSpanNumerator = 9;
    int frameSpanDenominator = 10;
    // Inside a line, within the edge band, less than this part of the pixels is ink.
    int frameInsideInkDivisor = 6;

    bool operator==(const PageBorderSettings&) const = default;
};

// Whitens the dark borders of `plane` (1 black, 0 white), frame lines too where the settings
// ask. Returns how many black pixels became paper; a plane without borders is left as it was.
long long ClearPageBorders(PixelPlane& plane, const PageBorderSettings& settings = {});

// The profile step alone (what ClearPageBorders runs first). Returns the pixels it whitened.
long long ClearDarkMargins(PixelPlane& plane, const PageBorderSettings& settings = {});
// The flood step alone (what ClearPageBorders runs second). Returns the pixels it whitened.
long long ClearEdgeDarkRegions(PixelPlane& plane, const PageBorderSettings& settings = {});

// The frame-line step alone (what ClearPageBorders runs third). Returns the pixels it
// whitened.
long long ClearFrameLines(PixelPlane& plane, const PageBorderSettings& settings = {});

// Whether a block of a page of rows x cols lies wholly within the outer edge band of the
// page along one edge and stretches over at least the edge strip span of that edge: the
// edge of the sheet or of a facing page, not content.
bool IsEdgeStrip(const Rect& rect, int rows, int cols, const PageBorderSettings& settings = {});

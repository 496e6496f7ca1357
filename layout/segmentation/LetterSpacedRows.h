// Letter-spaced rows: type set with a space after every letter (a title in spaced capitals,
// a word spaced out for emphasis) stands in letters further apart than the smoothing closes,
// so each letter is a block of its own or, in light type, a speck the block filter drops.
// A row of such letters is one block, as a word of close-set type is.
//
// Every length is measured against the row's own letters: their height, and the gaps between
// them.
#pragma once

#include "layout/image/PixelPlane.h"
#include "layout/segmentation/SegmentationSteps.h"
#include "platform/Rect.h"

#include <functional>
#include <vector>

struct LetterSpacedRowSettings {
    bool joined = true;
    // A row holds at least this many letters: fewer are a short word or an abbreviation.
    int fewestLetters = 4;
    // Letters are at least this high (layout units): a row of dots or dashes is no type.
    int lowestLetter = 3;
    // A letter is at most this many tenths of its height wide (wider pieces are words); on the
    // median the row's letters are no wider than high, and no more than this many times as
    // high as wide (a row of rules down a table is no type).
    int widestLetterTenths = 15;
    int tallestLetters = 3;
    // Letters on one row share their foot or their head within a quarter of their height, and
    // no letter is more than this many times as high as the next.
    int heightRatio = 2;
    // The letters stand at least a letter's width apart on the median (the letters of a word
    // of light type that the reduction parts stand closer), and no further apart than this
    // many times their height...
    int widestSpacing = 2;
    // ... and a gap wider than this many times the median gap (in tenths) ends the row; up to
    // it a letter lost to the reduction or a word space leaves the row whole.
    int widestGapTenths = 25;
    // Evenly spaced: at least this share of the gaps (in tenths) lies within half the median
    // gap of it.
    int evenGapsTenths = 6;

    bool operator==(const LetterSpacedRowSettings&) const = default;
};

// The pieces of ink of `block` on `page` that white columns part, left to right, each as high
// as its ink.
std::vector<Rect> InkPiecesOf(const PixelPlane& page, const Rect& block);
// Whether pieces of ink, left to right, are one letter-spaced row (specks lower than a letter
// aside).
bool IsLetterSpacedRow(const std::vector<Rect>& pieces, const LetterSpacedRowSettings& settings);

// Unites every letter-spaced row among `candidates` (admitted or not) into one candidate,
// counted again on `reduced`, where the united candidate passes `isAdmitted` and its
// rectangle reaches no admitted candidate outside the row (the letters' own specks inside it
// go with them). The united candidate takes the
// place of the row's first letter in the list.
void JoinLetterSpacedRows(std::vector<BlockCandidate>& candidates, const PixelPlane& reduced,
                          const std::function<bool(const BlockCandidate&)>& isAdmitted,
                          const LetterSpacedRowSettings& settings);

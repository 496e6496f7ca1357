// Scores a list of rectangles found on a page against the page's zones (.uzn ground
// truth), all in image pixels, right and bottom exclusive:
//   coverage   share of the zones' area (their union) that the found rectangles cover;
//   precision  share of the found rectangles matched one-to-one to a zone at IoU >= 0.5;
//   recall     share of the zones so matched; F1 their harmonic mean;
//   splits     zones of which two or more found rectangles each hold at least 10 %;
//   merges     found rectangles that hold at least half of each of two or more zones.
#pragma once

#include "platform/Rect.h"

#include <QString>
#include <vector>

struct ZoneScore {
    double coverage = 0;
    double precision = 0;
    double recall = 0;
    double f1 = 0;
    int splits = 0;
    int merges = 0;
    int found = 0;
    int zones = 0;
};

// The text zones of a .uzn file ("left top width height type" a line); empty when it
// cannot be read.
std::vector<Rect> ReadUznZones(const QString& path);
// The text blocks of a peer's reference output in data/pages/peers: Tesseract's
// "TYPE x0 y0 x1 y1" lines whose type is a text kind, or Leptonica's "textblock x y w h".
std::vector<Rect> ReadPeerTextBlocks(const QString& path);

ZoneScore ScoreAgainstZones(const std::vector<Rect>& found, const std::vector<Rect>& zones);

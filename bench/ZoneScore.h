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
#include <map>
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

// ---- Scoring by role ---------------------------------------------------------------------

// A ground-truth region with the role a reader gives it: "body", "heading", "running-head",
// "page-number", "footnote", "marginal-note", "caption", "signature-mark", "picture",
// "separator", "table", "other".
struct RoleZone {
    Rect rect;
    QString role;
    bool IsText() const;
};

// The regions of a page's ground truth: a structure file ("left top width height
// KIND[:type]", inclusive boxes) or a .uzn file ("left top width height type": Text is body,
// Header/Footer running-head, Caption caption). Empty when neither can be read.
std::vector<RoleZone> ReadRoleZones(const QString& path);
// Every block of a peer's reference output that stands for a region: all of Tesseract's
// blocks but rules and noise; Leptonica's text blocks and halftones.
std::vector<Rect> ReadPeerRegions(const QString& path);
// A peer's blocks that it takes for pictures: Tesseract's image blocks, Leptonica's halftones.
std::vector<Rect> ReadPeerPictures(const QString& path);

// What the found rectangles of one page make of its roles.
struct RoleScore {
    std::map<QString, int> regions;  // regions of each role
    std::map<QString, int> matched;  // of them, matched one-to-one at IoU >= 0.5
    // Of them, found split-tolerantly: the found rectangles lying inside the region (at
    // least 60 % of each in it, under 20 % in any other region) together make a box of
    // IoU >= 0.5 with it; a rectangle across two regions belongs to neither.
    std::map<QString, int> foundTolerant;
    std::map<QString, int> piecesOfFound;  // rectangles lying inside the regions so found
    // The regions so found from more than one rectangle, in the order of the regions.
    struct SplitRegion {
        Rect rect;
        QString role;
        int pieces = 0;
    };
    std::vector<SplitRegion> foundSplit;
    // Of them, found where the regions are finer than the areas sought (the paragraphs of one
    // text block): the regions of the role lying inside one found rectangle (60 % of each in
    // it, under 20 % in any other) together make a box of IoU >= 0.5 with it.
    std::map<QString, int> foundJoined;
    // Found rectangles a reader would leave unlabelled: under half of each lies in regions
    // other than rules (rules, specks, the paper between regions).
    int unlabelled = 0;
    int found = 0;
    // Found rectangles that hold at least half of each of two regions of different roles
    // (separators aside), by the pair of roles ("body + footnote", names in order).
    std::map<QString, int> joins;
    double coverage = 0;  // share of the text regions' area that the found rectangles cover
    double textF1 = 0;    // F1 of the found rectangles against the text regions
    // The found rectangles taken for pictures against the picture regions (one-to-one at
    // IoU >= 0.5): pictures found, pictures, and rectangles taken for pictures.
    int picturesMatched = 0, pictures = 0, pictureFound = 0;
};
// `found` in image pixels; `textFound` the found rectangles taken for text (for the F1),
// `pictureFound` those taken for pictures.
RoleScore ScoreRoles(const std::vector<Rect>& found, const std::vector<Rect>& textFound,
                     const std::vector<Rect>& pictureFound, const std::vector<RoleZone>& zones);

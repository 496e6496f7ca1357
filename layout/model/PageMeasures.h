// What a page's typed basic blocks show of it, measured before any line is built: the height
// of its type and its pictures as the boxes of their ink, with the relations of rectangles
// they are measured by. Block typing, the global analysis and the local analysis's builds all
// measure by them.
#pragma once

#include "layout/model/Layout.h"

#include <vector>

namespace PageMeasures {

// A rule or a dash is at most this many layout units high; a row of type is higher.
inline constexpr int kRuleMaxHeight = 2;

// (smaller left, smaller top, larger right, larger bottom); degenerate rectangles count.
Rect Union(const Rect& a, const Rect& b);

// 1 when a and b overlap horizontally / vertically (touching edges do not).
bool OverlapHorizontally(const Rect& a, const Rect& b);
bool OverlapVertically(const Rect& a, const Rect& b);

// The median height of the page's basic blocks typed text, rules and dashes left out: the
// height of its type's words, measured before any line is built (a line of the lines build
// may hold a book's edge beside the text).
int PageTypeHeight(const CLayout& layout);
// The same of a level of basic blocks.
int TypeHeightOf(const CLevelLay& blocks);

// A picture of the page: the image and graphic basic blocks that make it, and their box.
struct Picture {
    Rect box;
    std::vector<Rect> pieces;
};

// A piece of a picture is at least this many of the page's type heights high and wide (no
// word the tree took for an image, no rule down a gutter), a picture four.
inline constexpr int kLeastPieceTypeHeights = 2;

// Whether a box is large enough for the page's type to be a piece of a picture: at least two
// of its type heights high and wide. A speck, a dash, a rule or a row of type is less.
bool AtLeastPieceSize(const Rect& r, int typeHeight);

// Whether two boxes come within `reach` of each other both ways.
bool WithinReach(const Rect& a, const Rect& b, int reach);

// The pictures, each with the pieces of those lying within `reach` of it both ways (or of a
// picture so grown) taken in.
std::vector<Picture> JoinedWithinReach(std::vector<Picture> pictures, int reach);

// The page's pictures: its image and graphic basic blocks at least two of the page's type
// heights high and wide, those within a type height of one another (or of a picture so
// grown) taken as one picture, at least four type heights high and wide. A word or a rule
// the tree took for an image is no picture.
std::vector<Picture> Pictures(const CLayout& layout);

}  // namespace PageMeasures

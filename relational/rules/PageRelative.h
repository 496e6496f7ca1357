// Page descriptions give the blocks of a page in layout units, so a rule learnt on one book's
// pages tests sizes and positions of that book's resolution and format. The learner and the
// recogniser both derive from them where a block lies within the page's blocks, in shares
// and ranks that carry over to pages of other sizes (docs/description-language.md, "Facts
// derived from a page").
#pragma once

#include "relational/rules/RuleEngine.h"

namespace PageRelative {

// The derived predicates, each of one argument: of a block, six thousandths (0 to 1000): its
// centre and size within the extent of the page's blocks, and its centre within the extent of
// the page's print (rules and specks left out); two ranks (whole numbers from 1 up); of the page, the count of its blocks, the height of
// their extent in thousandths of its width, the most blocks side by side, and where the page
// gives its size, its height in thousandths of its width; of a block again, its two ranks
// among the page's print, rules and specks left out, and its thickness: its narrower side in
// thousandths of the median of the page's blocks' narrower sides; of the page again, its
// layout: in thousandths, the print's width and height in the page's where the page gives its
// size and the print above and below its largest block of text, the body, and the most blocks
// of text side by side among its print, its columns; last its kind, a name: its `type_of`
// with "text" and "mixed" both `text_like`.
constexpr int kCount = 21;
extern const char* const kPredicates[kCount];
// The kind's predicate and every value it takes.
inline constexpr const char* kKindOf = "kind_of";
inline constexpr const char* kKinds[] = {"text_like", "hor_line", "image", "ver_line", "graphic"};
constexpr int kThousandths = 6;
// Image pixels per layout unit each way: a description gives the page's size in image pixels
// and its blocks in layout units.
constexpr int kImagePixelsPerUnit = 4;

// Whether a derived predicate is one of the page's layout (the print's share of the page, what
// stands above and below the body, the columns): what tells a page's class, where an area's
// label is told by the area and its neighbours.
bool IsPageLayout(const QString& predicate);

// Adds to a page object's facts the derived facts of every block the page has a rectangle for
// (`part_of(1,B)=.true` with width, height, x_pos_centre and y_pos_centre of B), and those of
// the page. Objects of no page leave the facts as they are.
void Derive(Rules::Facts& facts, Rules::Symbols& symbols, Rules::Predicates& predicates);

}  // namespace PageRelative

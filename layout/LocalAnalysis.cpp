/*
 * Runs BuildLines, then BuildSetsOfLines, BuildFrame1 and BuildFrame2, in that order, passing
 * frame2 the gutter strips that BuildLines filled, and gathers every build's problems into one
 * list.
 */
#include "layout/LocalAnalysis.h"

Problems LocalAnalysis(CLayout& layout, const LayoutRules& rules)
{
    SectionGutterStrips gutters;
    Problems problems = BuildLines(layout, rules.lines, &gutters);
    for (const Problems& more : {BuildSetsOfLines(layout, rules.setsOfLines), BuildFrame1(layout, rules.frame1),
                                 BuildFrame2(layout, rules.frame2, gutters)})
        problems.insert(problems.end(), more.begin(), more.end());
    return problems;
}

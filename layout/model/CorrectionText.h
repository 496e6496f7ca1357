// The text form of a correction operation, shared by the user's corrections, the
// recogniser's answers, training examples and stored steps:
//   split(c<name>) =. vertical        split(s<name>) =. horizontal
//   group(c<first>,c<second>) =. true group(s<first>,s<second>) =. true
// with one blank on each side of "=." and no line end. Names are region names
// ("_left_top_right_bottom"), so the order of operations is part of their meaning.
#pragma once

#include "platform/Rect.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// kind is kRegionColumns or kRegionSections (any other kind writes the section form).
QString SplitCorrectionText(int kind, const QString& name, bool vertical);
QString GroupCorrectionText(int kind, const QString& firstName, const QString& secondName);

// The operation text of an operation named by its predicate ("group" or "split"), its
// areas and its value, as the recogniser's answers give them.
QString CorrectionOperationText(const QString& operation, const QStringList& areas, const QString& value);
// An area of an operation: "s" or "c" followed by a region name "_left_top_right_bottom"
// of whole numbers (negative ones allowed).
bool IsCorrectionAreaName(const QString& name);

// The names an operation text names, as the applicability test reads them: for a group the
// text after its first 7 characters up to the first ",", then after 2 more characters up
// to the next ")"; for a split the text after its first 7 characters up to the first ")".
// A missing delimiter gives an empty name.
struct CorrectionNames {
    QString first;
    QString second;  // groups only
};
CorrectionNames ReadGroupNames(const QString& operation);
QString ReadSplitName(const QString& operation);

// The rectangles of the regions an operation names, when its text is exactly one of the six
// forms above with names of whole numbers from 0 (both areas of one kind); nothing for any
// other text.
std::optional<std::vector<Rect>> CorrectionTextRegions(const QString& operation);

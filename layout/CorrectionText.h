// The text form of a correction operation, shared by the user's corrections, the
// recogniser's answers, training examples and stored steps:
//   split(c<name>) =. vertical        split(s<name>) =. horizontal
//   group(c<first>,c<second>) =. true group(s<first>,s<second>) =. true
// with one blank on each side of "=." and no line end. Names are region names
// ("_left_top_right_bottom"), so the order of operations is part of their meaning.
#pragma once

#include <QString>

// kind is kRegionColumns or kRegionSections (any other kind writes the section form).
QString SplitCorrectionText(int kind, const QString& name, bool vertical);
QString GroupCorrectionText(int kind, const QString& firstName, const QString& secondName);

// The recogniser answers without blanks around "=.": "group(A,B)=.true", "split(A)=.vertical"
// or "split(A)=.horizontal", where A and B are area names ("s" or "c" and a region name),
// blanks and a CR around the line allowed. Such a line gives its operation text; any other
// line (another value, a false answer, a malformed or cut line) gives "".
QString CorrectionFromRecogniserAnswer(const QString& line);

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

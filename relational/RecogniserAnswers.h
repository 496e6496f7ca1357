// Readers of the recogniser's answer file ("RecogOutput.dat"), one per task. Every line is
// read as a literal of the description language and taken only when it is written exactly as
// the recogniser writes literals (blanks around the line allowed); a line that does not read
// so is never applied. Line ends may be LF or CR LF.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace RecogniserAnswers {

// Classification: lines predicate(object)=.class, the object a number of digits and the class
// an atom that begins with a small letter ("class(1)=.invoice", "class(1)=.écrit"). The
// classes in the order of their first appearance, each once; "null" and "false" are no classes.
QStringList Classes(const QString& answer);

// Understanding: lines label + "(" + identifier + ")=.true" up to the first empty line. The
// identifier of a frame2 block is its position in level 4 plus 2; answers with another value
// and identifiers that name no block of the level (blockCount blocks) are left out.
struct Label {
    QString label;
    int position = 0;  // in level 4
};
std::vector<Label> Labels(const QString& answer, int blockCount);

// Correct global analysis: the operation texts of the lines group(A,B)=.true,
// split(A)=.vertical and split(A)=.horizontal up to the first empty line, A and B area names
// (IsCorrectionAreaName); other lines are left out.
QStringList Corrections(const QString& answer);

}  // namespace RecogniserAnswers

// Readers of the recogniser's answer file ("RecogOutput.dat"), each by its grammar. A line
// that does not follow it is never applied. Line ends may be LF or CR LF.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace RecogniserAnswers {

// Classification: one record per line, characters that are no digits, a decimal number,
// punctuation, then the class as a word that begins with a lower-case letter
// ("class(1)=.invoice"); a line that does not read so is left out. The classes in the order of their first
// appearance, each once; "null" and "false" are no classes.
QStringList Classes(const QString& answer);

// Understanding: lines label + "(" + identifier + ")=.true" up to the first empty line. The
// identifier of a frame2 block is its position in level 4 plus 2; answers with another value
// and identifiers that name no block of the level (blockCount blocks) are left out.
struct Label {
    QString label;
    int position = 0;  // in level 4
};
std::vector<Label> Labels(const QString& answer, int blockCount);

// Correct global analysis: the operation texts of the lines up to the first empty line
// (CorrectionFromRecogniserAnswer), lines that give none left out.
QStringList Corrections(const QString& answer);

}  // namespace RecogniserAnswers

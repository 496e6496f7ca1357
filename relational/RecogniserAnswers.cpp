#include "relational/RecogniserAnswers.h"

#include "layout/CorrectionText.h"

#include <QRegularExpression>

namespace RecogniserAnswers {

namespace {

// The lines without their line ends (a CR before the LF goes too).
QStringList Lines(const QString& answer)
{
    QStringList lines = answer.split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// The lines before the first empty one, which ends the answer.
QStringList LinesToFirstEmpty(const QString& answer)
{
    QStringList lines;
    for (const QString& line : Lines(answer)) {
        if (line.trimmed().isEmpty()) break;
        lines.append(line);
    }
    return lines;
}

}  // namespace

QStringList Classes(const QString& answer)
{
    // Letters are any script's, as class names allow: "class(1)=.écrit" names "écrit".
    static const QRegularExpression record(QStringLiteral("^[^0-9]+[0-9]+[^\\p{L}\\p{N}\\s]+(\\p{Ll}\\S*)$"));
    QStringList classes;
    for (const QString& line : Lines(answer)) {
        const QRegularExpressionMatch match = record.match(line.trimmed());
        if (!match.hasMatch()) continue;
        const QString name = match.captured(1);
        if (name == QLatin1String("null") || name == QLatin1String("false")) continue;
        if (!classes.contains(name)) classes.append(name);
    }
    return classes;
}

std::vector<Label> Labels(const QString& answer, int blockCount)
{
    static const QRegularExpression line(QStringLiteral("^([^()\\s,=.]+)\\(([0-9]{1,9})\\)=\\.true$"));
    std::vector<Label> labels;
    for (const QString& text : LinesToFirstEmpty(answer)) {
        const QRegularExpressionMatch match = line.match(text.trimmed());
        if (!match.hasMatch()) continue;
        const int position = match.captured(2).toInt() - 2;
        if (position < 0 || position >= blockCount) continue;
        labels.push_back({match.captured(1), position});
    }
    return labels;
}

QStringList Corrections(const QString& answer)
{
    QStringList operations;
    for (const QString& line : LinesToFirstEmpty(answer)) {
        const QString operation = CorrectionFromRecogniserAnswer(line);
        if (!operation.isEmpty()) operations.append(operation);
    }
    return operations;
}

}  // namespace RecogniserAnswers

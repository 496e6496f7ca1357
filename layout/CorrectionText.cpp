#include "layout/CorrectionText.h"

#include "layout/Layout.h"

#include <QRegularExpression>

namespace {

QString KindLetter(int kind)
{
    return kind == kRegionColumns ? QStringLiteral("c") : QStringLiteral("s");
}

// An area of a correction: "s" or "c" and the region name "_left_top_right_bottom".
constexpr const char* kAreaName = "[sc]_-?[0-9]+_-?[0-9]+_-?[0-9]+_-?[0-9]+";

// The text from `from` up to (not including) the first `delimiter` after it; "" when
// there is none.
QString UpTo(const QString& text, qsizetype from, QChar delimiter)
{
    if (from >= text.size()) return QString();
    const qsizetype end = text.indexOf(delimiter, from);
    return end < 0 ? QString() : text.mid(from, end - from);
}

// "group(" or "split(" and the kind letter.
constexpr qsizetype kOperationPrefix = 7;

}  // namespace

QString SplitCorrectionText(int kind, const QString& name, bool vertical)
{
    return QStringLiteral("split(") + KindLetter(kind) + name +
           (vertical ? QStringLiteral(") =. vertical") : QStringLiteral(") =. horizontal"));
}

QString GroupCorrectionText(int kind, const QString& firstName, const QString& secondName)
{
    const QString letter = KindLetter(kind);
    return QStringLiteral("group(") + letter + firstName + QStringLiteral(",") + letter + secondName +
           QStringLiteral(") =. true");
}

QString CorrectionFromRecogniserAnswer(const QString& line)
{
    static const QRegularExpression group(QStringLiteral("^(group\\(%1,%1\\))=\\.true$").arg(QLatin1String(kAreaName)));
    static const QRegularExpression split(
        QStringLiteral("^(split\\(%1\\))=\\.(vertical|horizontal)$").arg(QLatin1String(kAreaName)));
    const QString answer = line.trimmed();
    QRegularExpressionMatch match = group.match(answer);
    if (match.hasMatch()) return match.captured(1) + QStringLiteral(" =. true");
    match = split.match(answer);
    if (match.hasMatch()) return match.captured(1) + QStringLiteral(" =. ") + match.captured(2);
    return QString();
}

CorrectionNames ReadGroupNames(const QString& operation)
{
    CorrectionNames names;
    names.first = UpTo(operation, kOperationPrefix, QLatin1Char(','));
    const qsizetype comma = operation.indexOf(QLatin1Char(','), kOperationPrefix);
    if (comma >= 0) names.second = UpTo(operation, comma + 2, QLatin1Char(')'));
    return names;
}

QString ReadSplitName(const QString& operation)
{
    return UpTo(operation, kOperationPrefix, QLatin1Char(')'));
}

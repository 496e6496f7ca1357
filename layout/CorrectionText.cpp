#include "layout/CorrectionText.h"

#include "layout/Layout.h"

namespace {

QString KindLetter(int kind)
{
    return kind == kRegionColumns ? QStringLiteral("c") : QStringLiteral("s");
}

// The line without its last n characters; nothing when it is shorter than n.
QString DropLast(const QString& line, int n)
{
    return line.size() >= n ? line.left(line.size() - n) : QString();
}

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
    if (line.contains(QStringLiteral("group"))) return DropLast(line, 7) + QStringLiteral(") =. true");
    if (line.contains(QStringLiteral("vertical"))) return DropLast(line, 11) + QStringLiteral(") =. vertical");
    if (line.contains(QStringLiteral("horizontal"))) return DropLast(line, 13) + QStringLiteral(") =. horizontal");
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

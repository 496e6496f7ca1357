/*
 * Writes correction operations as "operation(areas) =. value" text and reads the region names back
 * out of it. Split and group texts put a kind letter before each region name. The readers skip the
 * operation word and that letter by fixed offsets, so they depend on the exact form the writers
 * produce.
 */
#include "layout/CorrectionText.h"

#include "layout/Layout.h"


namespace {

QString KindLetter(int kind)
{
    return kind == kRegionColumns ? QStringLiteral("c") : QStringLiteral("s");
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
    return CorrectionOperationText(QStringLiteral("split"), {KindLetter(kind) + name},
                                   vertical ? QStringLiteral("vertical") : QStringLiteral("horizontal"));
}

QString GroupCorrectionText(int kind, const QString& firstName, const QString& secondName)
{
    const QString letter = KindLetter(kind);
    return CorrectionOperationText(QStringLiteral("group"), {letter + firstName, letter + secondName},
                                   QStringLiteral("true"));
}

QString CorrectionOperationText(const QString& operation, const QStringList& areas, const QString& value)
{
    // Example: "group" with areas {"c_1_2_3_4", "c_5_6_7_8"} and value "true" gives
    // "group(c_1_2_3_4,c_5_6_7_8) =. true".
    return operation + QLatin1Char('(') + areas.join(QLatin1Char(',')) + QStringLiteral(") =. ") + value;
}

bool IsCorrectionAreaName(const QString& name)
{
    if (!name.startsWith(QLatin1Char('s')) && !name.startsWith(QLatin1Char('c'))) return false;
    // Example: "s_10_-2_30_40" splits after its letter into "", "10", "-2", "30" and "40", which
    // is five parts with an empty first.
    const QStringList numbers = name.mid(1).split(QLatin1Char('_'));
    // The text before the first "_" is empty: the name goes on with "_" at once.
    if (numbers.size() != 5 || !numbers[0].isEmpty()) return false;
    for (qsizetype i = 1; i < numbers.size(); ++i) {
        QStringView digits(numbers[i]);
        // Each number may carry one leading minus, but a lone "-" leaves no digits and fails.
        if (digits.startsWith(QLatin1Char('-'))) digits = digits.mid(1);
        if (digits.isEmpty()) return false;
        for (QChar c : digits)
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    }
    return true;
}

CorrectionNames ReadGroupNames(const QString& operation)
{
    CorrectionNames names;
    // The offset skips "group(" and the first kind letter, so the name comes back without its
    // letter.
    names.first = UpTo(operation, kOperationPrefix, QLatin1Char(','));
    const qsizetype comma = operation.indexOf(QLatin1Char(','), kOperationPrefix);
    // The +2 passes the comma and the second name's kind letter.
    if (comma >= 0) names.second = UpTo(operation, comma + 2, QLatin1Char(')'));
    return names;
}

QString ReadSplitName(const QString& operation)
{
    return UpTo(operation, kOperationPrefix, QLatin1Char(')'));
}

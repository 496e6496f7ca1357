/*
 * Writes correction operation texts and reads them back. The writers put a predicate, areas made
 * of a kind letter and a region name, and a value together as "pred(areas) =. value".
 * ReadGroupNames and ReadSplitName cut names at fixed offsets past the 7-character prefix.
 * CorrectionTextRegions accepts only the exact split and group forms and turns each name into a
 * rectangle.
 */
#include "layout/model/CorrectionText.h"

#include "layout/model/Layout.h"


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

// The rectangle of a region name "_left_top_right_bottom" of whole numbers from 0.
std::optional<Rect> RegionOfName(QStringView name)
{
    // Example: "_10_20_300_400" splits into "", "10", "20", "300", "400" and gives Rect(10, 20,
    // 300, 400); a sign, a missing number or a sixth part rejects it.
    const QList<QStringView> numbers = name.split(QLatin1Char('_'));
    if (numbers.size() != 5 || !numbers[0].isEmpty()) return std::nullopt;
    int values[4] = {};
    for (int i = 0; i < 4; ++i) {
        const QStringView digits = numbers[i + 1];
        // Nine digits hold any layout coordinate and cannot overflow.
        if (digits.isEmpty() || digits.size() > 9) return std::nullopt;
        for (QChar c : digits)
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        values[i] = digits.toInt();
    }
    return Rect(values[0], values[1], values[2], values[3]);
}

}  // namespace

QString SplitCorrectionText(int kind, const QString& name, bool vertical)
{
    // Example: columns, "_0_0_100_200" and vertical give "split(c_0_0_100_200) =. vertical".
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
    // Areas are joined by "," alone, with no blank; the readers find the second name two
    // characters after the comma, past the comma and its kind letter.
    return operation + QLatin1Char('(') + areas.join(QLatin1Char(',')) + QStringLiteral(") =. ") + value;
}

bool IsCorrectionAreaName(const QString& name)
{
    if (!name.startsWith(QLatin1Char('s')) && !name.startsWith(QLatin1Char('c'))) return false;
    // Example: "c_-4_0_10_10" splits into "", "-4", "0", "10", "10" and passes, since each number
    // may carry one leading minus.
    const QStringList numbers = name.mid(1).split(QLatin1Char('_'));
    // The text before the first "_" is empty: the name goes on with "_" at once.
    if (numbers.size() != 5 || !numbers[0].isEmpty()) return false;
    for (qsizetype i = 1; i < numbers.size(); ++i) {
        QStringView digits(numbers[i]);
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
    // Example: "group(c_1_2_3_4,c_5_6_7_8) =. true" gives "_1_2_3_4" and, skipping the comma and
    // the letter "c", "_5_6_7_8". Without a comma both names are empty.
    names.first = UpTo(operation, kOperationPrefix, QLatin1Char(','));
    const qsizetype comma = operation.indexOf(QLatin1Char(','), kOperationPrefix);
    if (comma >= 0) names.second = UpTo(operation, comma + 2, QLatin1Char(')'));
    return names;
}

QString ReadSplitName(const QString& operation)
{
    return UpTo(operation, kOperationPrefix, QLatin1Char(')'));
}

std::optional<std::vector<Rect>> CorrectionTextRegions(const QString& operation)
{
    const QStringView text(operation);
    const qsizetype close = text.indexOf(QStringLiteral(") =. "));
    // The first ") =. " must start at 7 or later so that the 7-character head exists, and no ")"
    // may follow it.
    if (close < kOperationPrefix || text.indexOf(QLatin1Char(')'), close + 1) >= 0) return std::nullopt;
    const QStringView head = text.left(kOperationPrefix);
    const QStringView value = text.mid(close + 5);
    // The seventh character is the kind letter; the "split(" or "group(" before it is tested
    // below.
    const QChar kind = head.back();
    if (kind != QLatin1Char('c') && kind != QLatin1Char('s')) return std::nullopt;
    QList<QStringView> areas;
    if (head.startsWith(QLatin1String("split(")) &&
        (value == QLatin1String("vertical") || value == QLatin1String("horizontal"))) {
        areas = {text.mid(kOperationPrefix, close - kOperationPrefix)};
    } else if (head.startsWith(QLatin1String("group(")) && value == QLatin1String("true")) {
        const QStringView pair = text.mid(kOperationPrefix, close - kOperationPrefix);
        const qsizetype comma = pair.indexOf(QLatin1Char(','));
        // The second area must start with the first area's letter, so a column is never grouped
        // with a section.
        if (comma < 0 || comma + 1 >= pair.size() || pair[comma + 1] != kind) return std::nullopt;
        areas = {pair.left(comma), pair.mid(comma + 2)};
    } else {
        return std::nullopt;
    }
    std::vector<Rect> regions;
    for (QStringView area : areas) {
        const std::optional<Rect> region = RegionOfName(area);
        // One unreadable name rejects the whole operation.
        if (!region) return std::nullopt;
        regions.push_back(*region);
    }
    return regions;
}

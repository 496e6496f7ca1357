#include "processes/LearnParameters.h"

namespace {

QString LefLine(const char* name, const QStringList& items)
{
    if (items.isEmpty()) return QString();
    return QLatin1String(name) + QStringLiteral("([") + items.join(QLatin1Char(',')) + QStringLiteral("]). \n");
}

QString OnOff(int flag)
{
    return flag ? QStringLiteral("on") : QStringLiteral("off");
}

}  // namespace

QString CLearnParameters::GetBestLefLine() const
{
    return LefLine("best_lef", bestLefItems);
}

QString CLearnParameters::GetPsLefLine() const
{
    return LefLine("ps_lef", psLefItems);
}

QString CLearnParameters::GetMaxStarLine() const
{
    return QStringLiteral("maxstar(%1).\n").arg(maxstar);
}

QString CLearnParameters::GetConsistentLine() const
{
    return QStringLiteral("consistent(%1).\n").arg(consistent);
}

QString CLearnParameters::GetMaxPsLine() const
{
    return QStringLiteral("max_ps(%1).\n").arg(maxPs);
}

QString CLearnParameters::GetVerbosityLine() const
{
    return QStringLiteral("verbosity(") + OnOff(verbosityObjects) + QLatin1Char(',') + OnOff(verbosityExamples) +
           QLatin1Char(',') + OnOff(verbosityClauseSelection) + QLatin1Char(',') + OnOff(verbosityGeneratedClauses) +
           QLatin1Char(',') + OnOff(verbosityConsistentClauses) + QStringLiteral(").\n");
}

QString CLearnParameters::MakeItem(const QString& criterion, const QString& mode, const QString& tolerance)
{
    return QLatin1Char('[') + criterion + QLatin1Char(',') + mode + QLatin1Char(',') + tolerance + QLatin1Char(']');
}

QString CLearnParameters::CriterionOf(const QString& item)
{
    const qsizetype open = item.indexOf(QLatin1Char('['));
    const qsizetype comma = item.indexOf(QLatin1Char(','), open + 1);
    return item.mid(open + 1, comma < 0 ? -1 : comma - open - 1);
}

QString CLearnParameters::ModeOf(const QString& item)
{
    const qsizetype first = item.indexOf(QLatin1Char(','));
    if (first < 0) return QString();
    const qsizetype second = item.indexOf(QLatin1Char(','), first + 1);
    return item.mid(first + 1, second < 0 ? -1 : second - first - 1);
}

QString CLearnParameters::ToleranceOf(const QString& item)
{
    const qsizetype first = item.indexOf(QLatin1Char(','));
    const qsizetype second = first < 0 ? -1 : item.indexOf(QLatin1Char(','), first + 1);
    if (second < 0) return QString();
    const qsizetype close = item.indexOf(QLatin1Char(']'), second + 1);
    return item.mid(second + 1, close < 0 ? -1 : close - second - 1);
}

bool CLearnParameters::RemoveFirstContaining(QStringList& list, const QString& word)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].contains(word)) {
            list.removeAt(i);
            return true;
        }
    }
    return false;
}

void CLearnParameters::AddItem(QStringList& items, const QString& criterion, const QString& mode,
                               const QString& tolerance)
{
    RemoveFirstContaining(items, criterion);
    items.append(MakeItem(criterion, mode, tolerance));
}

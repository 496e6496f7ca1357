/*
 * Turns the learning parameters into directive lines for the training file, each built as a term
 * and printed by the description language. It also cuts and replaces the
 * "[criterion,mode,tolerance]" item texts the wizard edits. The lef lines parse those stored texts
 * back into list terms before printing.
 */
#include "processes/LearnParameters.h"

#include "relational/language/DescriptionLanguage.h"

namespace {

using Description::AtomTerm;
using Description::CompoundTerm;
using Description::Term;

QString Line(const Term& clause, const char* end = "\n")
{
    return Description::ClauseTermText(clause) + QLatin1String(end);
}

// The items are the lists MakeItem writes; an item that is no such list is left out, as the
// learner could not read the line.
QString LefLine(const char* name, const QStringList& items)
{
    std::vector<Term> lists;
    for (const QString& item : items) {
        try {
            // Each item is read as a clause by adding the period. Only a text that parses to
            // exactly one list is kept, and a syntax error drops just that item.
            std::vector<Term> read = Description::ParseClauses(QString(item + QLatin1Char('.')));
            if (read.size() == 1 && read[0].kind == Term::Kind::List) lists.push_back(std::move(read[0]));
        } catch (const Description::SyntaxError&) {
        }
    }
    // With no usable item the whole line is left out, not written with an empty list.
    if (lists.empty()) return QString();
    return Line(CompoundTerm(QLatin1String(name), {Description::ListTerm(std::move(lists))}), " \n");
}

Term Count(const char* name, int value)
{
    return CompoundTerm(QLatin1String(name), {Description::NumberTerm(value)});
}

Term OnOff(int flag)
{
    return AtomTerm(flag ? QStringLiteral("on") : QStringLiteral("off"));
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
    return Line(Count("maxstar", maxstar));
}

QString CLearnParameters::GetConsistentLine() const
{
    return Line(Count("consistent", consistent));
}

QString CLearnParameters::GetMaxPsLine() const
{
    return Line(Count("max_ps", maxPs));
}

QString CLearnParameters::GetVerbosityLine() const
{
    return Line(CompoundTerm(QStringLiteral("verbosity"),
                             {OnOff(verbosityObjects), OnOff(verbosityExamples), OnOff(verbosityClauseSelection),
                              OnOff(verbosityGeneratedClauses), OnOff(verbosityConsistentClauses)}));
}

QString CLearnParameters::GetDefaultLabelLine() const
{
    return Line(CompoundTerm(QStringLiteral("default_label"), {OnOff(defaultLabel)}));
}

QString CLearnParameters::GetPageMeasuresLine(bool classes) const
{
    // With pageMeasures at -1, a run of classes writes all and any other run writes relative; 0
    // and 1 override the task's choice.
    return Line(CompoundTerm(QStringLiteral("page_measures"),
                             {AtomTerm(PageMeasuresAll(classes) ? QStringLiteral("all") : QStringLiteral("relative"))}));
}

QString CLearnParameters::MakeItem(const QString& criterion, const QString& mode, const QString& tolerance)
{
    Term number = AtomTerm(tolerance);
    number.kind = Term::Kind::Number;
    number.number = tolerance.toDouble();
    return Description::ListTerm({AtomTerm(criterion), AtomTerm(mode), number}).ToText();
}

QString CLearnParameters::CriterionOf(const QString& item)
{
    const qsizetype open = item.indexOf(QLatin1Char('['));
    const qsizetype comma = item.indexOf(QLatin1Char(','), open + 1);
    // For "[poscov,max,0.0]", open is 0 and comma is 7, so mid(1, 6) gives "poscov". With no
    // comma, everything after "[" is taken.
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
    // For "[poscov,max,0.0]", the second comma is at 11 and "]" is at 15, so mid(12, 3) gives
    // "0.0". Without "]", the rest of the text is taken.
    return item.mid(second + 1, close < 0 ? -1 : close - second - 1);
}

bool CLearnParameters::RemoveFirstContaining(QStringList& list, const QString& word)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        // This is a substring match: an entry counts when the word appears anywhere in its text,
        // not only as its criterion.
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
    // An item already holding the criterion is dropped first, so its replacement moves to the end
    // of the order.
    RemoveFirstContaining(items, criterion);
    items.append(MakeItem(criterion, mode, tolerance));
}

/*
 * Reads the learner's settings from the compound clauses of a training description into a
 * Parameters value, leaving the defaults for anything not given. ReadParameters walks the clauses
 * in order and dispatches on each clause's name. Two helpers check the shapes that recur: ReadLef
 * for a list of ranking criteria and ReadCount for a whole number forced into a range. Malformed
 * values are reported through Fail with the clause's line, while names it does not know are passed
 * over silently.
 */
#include "tools/naxo/Training.h"

#include <cmath>

namespace Naxo {

namespace {

// The names ReadLef accepts; Ranking::CriterionValue gives every one but domain its own value.
const char* const kCriteria[] = {"poscov", "negcov", "cost", "domain", "numlet", "perneg", "posiniz", "range"};

// Turns the clause's single list of [name, max or min, tolerance] triples into criteria in the
// order written, which is the order LefBest applies them; a name may repeat and an empty list
// gives no criteria.
std::vector<Criterion> ReadLef(const Term& clause)
{
    if (clause.args.size() != 1 || clause.args[0].kind != Term::Kind::List)
        Fail(clause.line, QStringLiteral("%1 needs one list of criteria").arg(clause.text));
    std::vector<Criterion> lef;
    for (const Term& item : clause.args[0].args) {
        if (item.kind != Term::Kind::List || item.args.size() != 3 || item.args[0].kind != Term::Kind::Atom ||
            item.args[1].kind != Term::Kind::Atom || item.args[2].kind != Term::Kind::Number)
            Fail(item.line, QStringLiteral("a criterion of %1 must read [name,max or min,tolerance]").arg(clause.text));
        Criterion criterion;
        criterion.name = item.args[0].text;
        bool known = false;
        for (const char* name : kCriteria) known = known || criterion.name == QLatin1String(name);
        if (!known) Fail(item.line, QStringLiteral("unknown criterion %1 in %2").arg(criterion.name, clause.text));
        if (item.args[1].text != QLatin1String("max") && item.args[1].text != QLatin1String("min"))
            Fail(item.line, QStringLiteral("the mode of %1 must be max or min").arg(criterion.name));
        criterion.maximise = item.args[1].text == QLatin1String("max");
        criterion.tolerance = item.args[2].number;
        // Written as a negated range test so that a NaN tolerance is rejected too.
        if (!(criterion.tolerance >= 0 && criterion.tolerance <= 1))
            Fail(item.line, QStringLiteral("the tolerance of %1 must lie between 0 and 1").arg(criterion.name));
        lef.push_back(criterion);
    }
    return lef;
}

// Takes only a single non-negative whole number and clamps it into [lowest, highest] instead of
// rejecting it: with 1..100, maxstar(500) becomes 100 and maxstar(0) becomes 1, while 2.5 or -3
// fail.
int ReadCount(const Term& clause, int lowest, int highest)
{
    if (clause.args.size() != 1 || clause.args[0].kind != Term::Kind::Number ||
        clause.args[0].number != std::floor(clause.args[0].number))
        Fail(clause.line, QStringLiteral("%1 needs one whole number").arg(clause.text));
    const double n = clause.args[0].number;
    if (n < 0) Fail(clause.line, QStringLiteral("%1 cannot be negative").arg(clause.text));
    return int(std::clamp(n, double(lowest), double(highest)));
}

}  // namespace

Parameters ReadParameters(const Description::File& training)
{
    Parameters parameters;
    // Clauses are read in order, so a setting given twice keeps its last value; non-compound terms
    // are skipped.
    for (const Term& clause : training.others) {
        if (clause.kind != Term::Kind::Compound) continue;
        const QString& name = clause.text;
        if (name == QLatin1String("best_lef")) {
            parameters.bestLef = ReadLef(clause);
        } else if (name == QLatin1String("ps_lef")) {
            parameters.psLef = ReadLef(clause);
        } else if (name == QLatin1String("maxstar")) {
            parameters.maxstar = ReadCount(clause, 1, 100);  // a beam of none would search nothing
        } else if (name == QLatin1String("consistent")) {
            parameters.consistent = ReadCount(clause, 1, 1000);
        } else if (name == QLatin1String("noise")) {
            // Unlike the counts, a noise outside 0..0.5 is rejected rather than clamped.
            if (clause.args.size() != 1 || clause.args[0].kind != Term::Kind::Number ||
                !(clause.args[0].number >= 0 && clause.args[0].number <= 0.5))
                Fail(clause.line, QStringLiteral("noise needs one number from 0 to 0.5"));
            parameters.noise = clause.args[0].number;
        } else if (name == QLatin1String("min_pos")) {
            parameters.minPos = ReadCount(clause, 1, 1000);
        } else if (name == QLatin1String("default_label")) {
            if (clause.args.size() != 1 || clause.args[0].kind != Term::Kind::Atom ||
                (clause.args[0].text != QLatin1String("on") && clause.args[0].text != QLatin1String("off")))
                Fail(clause.line, QStringLiteral("default_label needs one switch, on or off"));
            parameters.defaultLabel = clause.args[0].text == QLatin1String("on");
        } else if (name == QLatin1String("page_measures")) {
            if (clause.args.size() != 1 || clause.args[0].kind != Term::Kind::Atom ||
                (clause.args[0].text != QLatin1String("relative") && clause.args[0].text != QLatin1String("all")))
                Fail(clause.line, QStringLiteral("page_measures needs one of relative or all"));
            parameters.absoluteMeasures = clause.args[0].text == QLatin1String("all");
        } else if (name == QLatin1String("max_ps")) {
            // The lower bound is 0 here, so max_ps(0) stays as written.
            parameters.maxPs = ReadCount(clause, 0, 20);
        } else if (name == QLatin1String("verbosity")) {
            // The switches fill verbosity by position: the first argument sets verbosity[0].
            if (clause.args.size() != 5) Fail(clause.line, QStringLiteral("verbosity needs five switches, on or off"));
            for (size_t i = 0; i < 5; ++i) {
                const Term& flag = clause.args[i];
                if (flag.kind != Term::Kind::Atom ||
                    (flag.text != QLatin1String("on") && flag.text != QLatin1String("off")))
                    Fail(flag.line, QStringLiteral("verbosity needs five switches, on or off"));
                parameters.verbosity[i] = flag.text == QLatin1String("on");
            }
        }
    }
    return parameters;
}

}  // namespace Naxo

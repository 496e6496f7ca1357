/*
 * Applies the compiled clauses of a rule file to each object of a test file and, for each target
 * of an object, answers with the value given by the first clause that holds. Engine compiles the
 * background clauses of both files, then the rules and then the defaults, all into one shared
 * symbol table and predicate table, so clause ids and fact ids agree. Run hands each object to
 * RunObject, which builds its facts, derives more, forward chains the background clauses, and then
 * tries the rules, the exclusive groups and the defaults in that order. Any failure becomes a
 * RunError, which Recognise turns into a Status.
 */
#include "tools/recog/Recogniser.h"

#include <QSet>
#include <algorithm>

#include "relational/correction/TrainingVocabulary.h"
#include "relational/rules/PageRelative.h"
#include "relational/rules/RuleEngine.h"

#include <vector>

namespace Recog {

namespace {

using Description::Clause;
using Description::Literal;
using Description::Term;
using Rules::kUnbound;
using Rules::Slot;

// A run that cannot finish: limits exceeded, a clause the engine cannot use.
class RunError : public VeltraError {
public:
    using VeltraError::VeltraError;
};

QString Where(const char* kind, const Clause& clause)
{
    return QStringLiteral("%1 %2 (line %3)").arg(QLatin1String(kind)).arg(clause.number).arg(clause.line);
}

// Turns a ClauseError into a RunError that names the clause. The IntervalInHead fault has its own
// text, and every other fault is reported as a head variable missing from the body, using
// e.variable().
Rules::CompiledClause Compile(const Clause& clause, const char* kind, Rules::ClauseKind clauseKind,
                              Rules::Symbols& symbols, Rules::Predicates& predicates)
{
    try {
        return Rules::Compile(clause, clauseKind, symbols, predicates);
    } catch (const Rules::ClauseError& e) {
        if (e.fault() == Rules::ClauseError::Fault::IntervalInHead)
            throw RunError(QStringLiteral("%1: an interval cannot be the value of a head").arg(Where(kind, clause)));
        throw RunError(QStringLiteral("%1: the variable %2 of the head does not occur in the body")
                           .arg(Where(kind, clause), e.variable()));
    }
}

// Joins the argument texts with commas and no spaces, e.g. arguments a and b give "a,b". This
// string is the key by which answers for the same arguments are grouped, matched against the
// answered set and ranked within exclusive groups.
QString ArgumentsText(const Literal& literal)
{
    QString text;
    for (size_t i = 0; i < literal.arguments.size(); ++i) {
        if (i > 0) text += QLatin1Char(',');
        text += literal.arguments[i].ToText();
    }
    return text;
}

class Engine {
public:
    // Background clauses of the rule file come first, then those of the test file, then rules,
    // then defaults. A clause that cannot be compiled throws here, so the run fails before any
    // object is read.
    Engine(const Description::File& rules, const Description::File& test, size_t objectCount, const Limits& limits)
        : m_limits(limits),
          m_budget(limits.maxSeconds)
    {
        for (const Clause& clause : rules.background)
            m_background.push_back(Compile(clause, "bk", Rules::ClauseKind::Background, m_symbols, m_predicates));
        for (const Clause& clause : test.background)
            m_background.push_back(Compile(clause, "bk", Rules::ClauseKind::Background, m_symbols, m_predicates));
        for (const Clause& clause : rules.rules)
            m_rules.push_back(Compile(clause, "rule", Rules::ClauseKind::Rule, m_symbols, m_predicates));
        for (const Clause& clause : rules.defaults)
            m_defaults.push_back(Compile(clause, "default", Rules::ClauseKind::Rule, m_symbols, m_predicates));
        // Each exclusive entry becomes a set of AnswerKeys, e.g. the item label(A)=title gives
        // "label/1=title".
        for (const std::vector<Literal>& items : rules.exclusive) {
            QSet<QString> group;
            for (const Literal& item : items)
                group.insert(AnswerKey(item.predicate, int(item.arguments.size()), item.value.ToText()));
            m_exclusive.push_back(group);
        }
        // The defaults part is an empty string when there are no defaults, giving e.g. "rules: 5,
        // background clauses: 2, objects: 10".
        m_result.report << QStringLiteral("rules: %1, %2background clauses: %3, objects: %4")
                               .arg(m_rules.size())
                               .arg(m_defaults.empty() ? QString()
                                                       : QStringLiteral("defaults: %1, ").arg(m_defaults.size()))
                               .arg(m_background.size())
                               .arg(objectCount);
    }

    // A RuleError raised while chaining or matching becomes a RunError. Anything the source throws
    // passes through unchanged, and the result is returned only after every object has been run.
    Result Run(const ObjectSource& objects)
    {
        try {
            objects([this](const Description::Object& object) { RunObject(object); });
        } catch (const Rules::RuleError& e) {
            throw RunError(e.text());
        }
        m_result.report << QStringLiteral("answers: %1").arg(m_result.answers.size());
        return m_result;
    }

private:
    void RunObject(const Description::Object& object)
    {
        m_budget.CheckTime();
        Rules::Facts facts;
        QStringList warnings;
        Rules::AddObjectFacts(object, m_symbols, m_predicates, facts, warnings);
        // The count is taken before the derivations, so the "derived" figure in the report covers
        // vocabulary, page-relative and chained facts together.
        const std::int64_t given = facts.Count();
        // Both derivations run before chaining, so the background clauses see their facts.
        TrainingVocabulary::Derive(facts, m_symbols, m_predicates);
        PageRelative::Derive(facts, m_symbols, m_predicates);
        // One matcher per object serves the chaining and every rule application for that object.
        Rules::Matcher matcher(m_symbols, m_budget);
        Rules::Chain(facts, m_background, matcher, m_budget, m_limits.maxSteps, m_limits.maxFacts, object.name);
        m_result.report << QStringLiteral("object '%1' (line %2): %3 facts, %4 derived")
                               .arg(object.name)
                               .arg(object.line)
                               .arg(given)
                               .arg(facts.Count() - given);
        for (const QString& warning : warnings) m_result.report << QStringLiteral("  warning: ") + warning;

        std::vector<Answer> answers;
        for (size_t t = 0; t < object.targets.size(); ++t) {
            Answer answer;
            if (FirstAnswer(m_rules, 0, "rule", object.targets[t], t, facts, matcher, answer))
                answers.push_back(answer);
        }
        // Exclusive groups filter only the rule answers; default answers added below are never
        // filtered by them.
        KeepFirstOfExclusive(answers);
        // A default answers for the objects of the page (areas) no rule has answered for.
        QSet<QString> answered;
        for (const Answer& answer : answers) answered.insert(answer.arguments);
        // A target whose arguments already have an answer gets no default. `answered` also grows
        // with each default answer, so targets that share arguments get at most one default
        // between them.
        for (size_t t = 0; t < object.targets.size() && !m_defaults.empty(); ++t) {
            Answer answer;
            if (answered.contains(ArgumentsText(object.targets[t])) ||
                !FirstAnswer(m_defaults, m_rules.size(), "default", object.targets[t], t, facts, matcher, answer))
                continue;
            answers.push_back(answer);
            answered.insert(answer.arguments);
        }
        // The sort is stable, so answers are ordered by their place in the target list and equal
        // places keep their order.
        std::stable_sort(answers.begin(), answers.end(),
                         [](const Answer& a, const Answer& b) { return a.target < b.target; });
        // Several answers for one object of the page (labels of one area) come in the order of
        // the rules that gave them, so the first is the one of the rule written first: the
        // learner writes its best supported rules first.
        QHash<QString, std::vector<size_t>> places;
        std::vector<QString> order;
        // `places` maps each arguments text to the answer positions that carry it, and `order`
        // records each arguments text at its first appearance.
        for (size_t i = 0; i < answers.size(); ++i) {
            std::vector<size_t>& at = places[answers[i].arguments];
            if (at.empty()) order.push_back(answers[i].arguments);
            at.push_back(i);
        }
        // Within one arguments text the answers are reordered by rule place, but they stay in the
        // positions the group already holds. E.g. positions 1 and 4 holding rules 7 and 2 end with
        // rule 2's answer at 1 and rule 7's at 4.
        for (const QString& arguments : order) {
            const std::vector<size_t>& same = places[arguments];
            if (same.size() < 2) continue;
            std::vector<Answer> sorted;
            for (size_t j : same) sorted.push_back(answers[j]);
            std::stable_sort(sorted.begin(), sorted.end(),
                             [](const Answer& a, const Answer& b) { return a.rule < b.rule; });
            for (size_t k = 0; k < same.size(); ++k) answers[same[k]] = sorted[k];
        }
        for (const Answer& answer : answers) {
            m_result.answers << answer.text;
            m_result.report
                << QStringLiteral("  %1 (%2 %3)").arg(answer.text, QLatin1String(answer.kind)).arg(answer.number);
        }
    }

    // `arguments` is the ArgumentsText grouping key, `number` is the clause number shown in the
    // report, and `kind` is "rule" or "default".
    struct Answer {
        QString arguments;
        int rule = 0;  // its place among the clauses of the rule file, defaults after the rules
        QString key;   // AnswerKey of the answer's predicate and value
        QString text;
        int number = 0;
        const char* kind = "rule";
        size_t target = 0;  // its place in the target list
    };

    // E.g. predicate label, arity 1, value title gives "label/1=title". Two answers match a group
    // only if predicate, arity and value text are all the same.
    static QString AnswerKey(const QString& predicate, int arity, const QString& value)
    {
        return QStringLiteral("%1/%2=%3").arg(predicate).arg(arity).arg(value);
    }

    // Of the answers of one exclusive group for the same arguments (the labels of one area),
    // the one of the rule written first stands; the others are left out, as the report says.
    void KeepFirstOfExclusive(std::vector<Answer>& answers)
    {
        // Each group filters the answers left over by the groups before it.
        for (const QSet<QString>& group : m_exclusive) {
            QHash<QString, size_t> standing;
            // The first pass picks, for each arguments text, the group member with the lowest rule
            // place; on a tie the earlier index stands.
            for (size_t i = 0; i < answers.size(); ++i) {
                if (!group.contains(answers[i].key)) continue;
                const auto first = standing.find(answers[i].arguments);
                if (first == standing.end())
                    standing.insert(answers[i].arguments, i);
                else if (answers[i].rule < answers[first.value()].rule)
                    first.value() = i;
            }
            std::vector<Answer> kept;
            // The second pass keeps the answers outside the group and the one that stands, in
            // their existing order. Each dropped answer is reported beside the answer it yields
            // to.
            for (size_t i = 0; i < answers.size(); ++i) {
                if (!group.contains(answers[i].key) || standing.value(answers[i].arguments) == i) {
                    kept.push_back(answers[i]);
                    continue;
                }
                const Answer& first = answers[standing.value(answers[i].arguments)];
                m_result.report << QStringLiteral("  left out: %1 (%2 %3), exclusive of %4 (%5 %6)")
                                       .arg(answers[i].text, QLatin1String(answers[i].kind))
                                       .arg(answers[i].number)
                                       .arg(first.text, QLatin1String(first.kind))
                                       .arg(first.number);
            }
            answers = std::move(kept);
        }
    }

    // The answer of the first of `clauses` that holds for the target, `first` being the place
    // of the first of them; false when the target is not ground or none of them holds.
    bool FirstAnswer(const std::vector<Rules::CompiledClause>& clauses, size_t first, const char* kind,
                     const Literal& target, size_t place, const Rules::Facts& facts, Rules::Matcher& matcher,
                     Answer& answer)
    {
        // A target with any non-constant argument gets no answer, and nothing is looked up for it.
        for (const Term& argument : target.arguments)
            if (!argument.IsConstant()) return false;
        std::vector<int> candidate;
        // The target is converted into the same symbol and predicate ids the clauses were compiled
        // with, keyed by predicate name and arity.
        for (const Term& argument : target.arguments) candidate.push_back(m_symbols.Of(argument));
        const int predicate = m_predicates.Of(target.predicate, int(candidate.size()));
        // The first clause that gives a bound value wins. Its place is `first + c`, so defaults,
        // passed `first = m_rules.size()`, always rank after every rule.
        for (size_t c = 0; c < clauses.size(); ++c) {
            const int value = Apply(clauses[c], predicate, candidate, facts, matcher, target);
            if (value == kUnbound) continue;
            const QString arguments = ArgumentsText(target);
            const Term valueTerm = m_symbols.ToTerm(value);
            answer = {arguments,
                      int(first + c),
                      AnswerKey(target.predicate, int(target.arguments.size()), valueTerm.ToText()),
                      Description::Fact(target.predicate, target.arguments, valueTerm).ToText(),
                      clauses[c].number,
                      kind,
                      place};
            return true;
        }
        return false;
    }

    // The value the rule gives the candidate, or kUnbound when it does not hold.
    int Apply(const Rules::CompiledClause& rule, int predicate, const std::vector<int>& candidate,
              const Rules::Facts& facts, Rules::Matcher& matcher, const Literal& target)
    {
        // The head literal used is the one whose predicate id equals the target's; a clause with
        // no such head does not hold for this target.
        const Rules::CompiledLiteral* head = nullptr;
        for (const Rules::CompiledLiteral& literal : rule.head)
            if (literal.predicate == predicate) {
                head = &literal;
                break;
            }
        if (!head) return kUnbound;
        std::vector<int> binding(rule.variableNames.size(), kUnbound);
        // A constant slot must equal the candidate symbol. A repeated variable must receive the
        // same symbol each time, e.g. head p(X,X) fails for candidate (a,b).
        for (size_t i = 0; i < candidate.size(); ++i) {
            const Slot& slot = head->args[i];
            if (slot.kind == Slot::Kind::Constant) {
                if (slot.id != candidate[i]) return kUnbound;
            } else {
                int& bound = binding[size_t(slot.id)];
                if (bound != kUnbound && bound != candidate[i]) return kUnbound;
                bound = candidate[i];
            }
        }
        int value = kUnbound;
        // The step budget is reset for each application, so maxSteps limits one rule against one
        // target.
        m_budget.Reset(m_limits.maxSteps);
        try {
            // The callback reads the head value from its constant slot or from the binding of its
            // variable. It returns whether that value is bound, and `value` keeps what the last
            // call set.
            matcher.Solve(facts, rule.body, binding, [&] {
                value = head->value.kind == Slot::Kind::Constant ? head->value.id : binding[size_t(head->value.id)];
                return value != kUnbound;
            });
        } catch (const Rules::StepLimit&) {
            m_result.report << QStringLiteral("  warning: rule %1 (line %2) abandoned for %3: more than %4 steps")
                                   .arg(rule.number)
                                   .arg(rule.line)
                                   .arg(target.ToText())
                                   .arg(m_limits.maxSteps);
            return kUnbound;
        }
        return value;
    }

    Limits m_limits;
    // Shared by the per-object chaining and every rule application, and built from maxSeconds;
    // CheckTime is called once per object.
    Rules::Budget m_budget;
    Rules::Symbols m_symbols;
    Rules::Predicates m_predicates;
    std::vector<Rules::CompiledClause> m_background;
    std::vector<Rules::CompiledClause> m_rules;
    std::vector<Rules::CompiledClause> m_defaults;
    std::vector<QSet<QString>> m_exclusive;  // AnswerKeys of each exclusive clause
    // Collects answers and report lines across all objects; Run returns a copy of it.
    Result m_result;
};

}  // namespace

// Runs over an in-memory test file: the source visits test.objects in file order, and the count is
// their number.
Status Recognise(const Description::File& rules, const Description::File& test, const Limits& limits, Result& result)
{
    return Recognise(
        rules, test, test.objects.size(),
        [&](const ObjectVisitor& visit) {
            for (const Description::Object& object : test.objects) visit(object);
        },
        limits, result);
}

Status Recognise(const Description::File& rules, const Description::File& test, size_t objectCount,
                 const ObjectSource& objects, const Limits& limits, Result& result)
{
    // `result` is assigned only when construction and Run both return, so a run that throws leaves
    // it untouched.
    return CatchAsStatus([&] { result = Engine(rules, test, objectCount, limits).Run(objects); });
}

}  // namespace Recog

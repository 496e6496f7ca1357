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
    Engine(const Description::File& rules, const Description::File& test, size_t objectCount, const Limits& limits)
        : limits_(limits),
          budget_(limits.maxSeconds)
    {
        for (const Clause& clause : rules.background)
            background_.push_back(Compile(clause, "bk", Rules::ClauseKind::Background, symbols_, predicates_));
        for (const Clause& clause : test.background)
            background_.push_back(Compile(clause, "bk", Rules::ClauseKind::Background, symbols_, predicates_));
        for (const Clause& clause : rules.rules)
            rules_.push_back(Compile(clause, "rule", Rules::ClauseKind::Rule, symbols_, predicates_));
        for (const Clause& clause : rules.defaults)
            defaults_.push_back(Compile(clause, "default", Rules::ClauseKind::Rule, symbols_, predicates_));
        result_.report << QStringLiteral("rules: %1, %2background clauses: %3, objects: %4")
                              .arg(rules_.size())
                              .arg(defaults_.empty() ? QString()
                                                     : QStringLiteral("defaults: %1, ").arg(defaults_.size()))
                              .arg(background_.size())
                              .arg(objectCount);
    }

    Result Run(const ObjectSource& objects)
    {
        try {
            objects([this](const Description::Object& object) { RunObject(object); });
        } catch (const Rules::RuleError& e) {
            throw RunError(e.text());
        }
        result_.report << QStringLiteral("answers: %1").arg(result_.answers.size());
        return result_;
    }

private:
    void RunObject(const Description::Object& object)
    {
        budget_.CheckTime();
        Rules::Facts facts;
        QStringList warnings;
        Rules::AddObjectFacts(object, symbols_, predicates_, facts, warnings);
        const std::int64_t given = facts.Count();
        TrainingVocabulary::Derive(facts, symbols_, predicates_);
        PageRelative::Derive(facts, symbols_, predicates_);
        Rules::Matcher matcher(symbols_, budget_);
        Rules::Chain(facts, background_, matcher, budget_, limits_.maxSteps, limits_.maxFacts, object.name);
        result_.report << QStringLiteral("object '%1' (line %2): %3 facts, %4 derived")
                              .arg(object.name)
                              .arg(object.line)
                              .arg(given)
                              .arg(facts.Count() - given);
        for (const QString& warning : warnings) result_.report << QStringLiteral("  warning: ") + warning;

        std::vector<Answer> answers;
        for (size_t t = 0; t < object.targets.size(); ++t) {
            Answer answer;
            if (FirstAnswer(rules_, 0, "rule", object.targets[t], t, facts, matcher, answer))
                answers.push_back(answer);
        }
        // A default answers for the objects of the page (areas) no rule has answered for.
        QSet<QString> answered;
        for (const Answer& answer : answers) answered.insert(answer.arguments);
        for (size_t t = 0; t < object.targets.size() && !defaults_.empty(); ++t) {
            Answer answer;
            if (answered.contains(ArgumentsText(object.targets[t])) ||
                !FirstAnswer(defaults_, rules_.size(), "default", object.targets[t], t, facts, matcher, answer))
                continue;
            answers.push_back(answer);
            answered.insert(answer.arguments);
        }
        std::stable_sort(answers.begin(), answers.end(),
                         [](const Answer& a, const Answer& b) { return a.target < b.target; });
        // Several answers for one object of the page (labels of one area) come in the order of
        // the rules that gave them, so the first is the one of the rule written first: the
        // learner writes its best supported rules first.
        QHash<QString, std::vector<size_t>> places;
        std::vector<QString> order;
        for (size_t i = 0; i < answers.size(); ++i) {
            std::vector<size_t>& at = places[answers[i].arguments];
            if (at.empty()) order.push_back(answers[i].arguments);
            at.push_back(i);
        }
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
            result_.answers << answer.text;
            result_.report
                << QStringLiteral("  %1 (%2 %3)").arg(answer.text, QLatin1String(answer.kind)).arg(answer.number);
        }
    }

    struct Answer {
        QString arguments;
        int rule = 0;  // its place among the clauses of the rule file, defaults after the rules
        QString text;
        int number = 0;
        const char* kind = "rule";
        size_t target = 0;  // its place in the target list
    };

    // The answer of the first of `clauses` that holds for the target, `first` being the place
    // of the first of them; false when the target is not ground or none of them holds.
    bool FirstAnswer(const std::vector<Rules::CompiledClause>& clauses, size_t first, const char* kind,
                     const Literal& target, size_t place, const Rules::Facts& facts, Rules::Matcher& matcher,
                     Answer& answer)
    {
        for (const Term& argument : target.arguments)
            if (!argument.IsConstant()) return false;
        std::vector<int> candidate;
        for (const Term& argument : target.arguments) candidate.push_back(symbols_.Of(argument));
        const int predicate = predicates_.Of(target.predicate, int(candidate.size()));
        for (size_t c = 0; c < clauses.size(); ++c) {
            const int value = Apply(clauses[c], predicate, candidate, facts, matcher, target);
            if (value == kUnbound) continue;
            const QString arguments = ArgumentsText(target);
            answer = {arguments, int(first + c),
                      Description::Fact(target.predicate, target.arguments, symbols_.ToTerm(value)).ToText(),
                      clauses[c].number, kind, place};
            return true;
        }
        return false;
    }

    // The value the rule gives the candidate, or kUnbound when it does not hold.
    int Apply(const Rules::CompiledClause& rule, int predicate, const std::vector<int>& candidate,
              const Rules::Facts& facts, Rules::Matcher& matcher, const Literal& target)
    {
        const Rules::CompiledLiteral* head = nullptr;
        for (const Rules::CompiledLiteral& literal : rule.head)
            if (literal.predicate == predicate) {
                head = &literal;
                break;
            }
        if (!head) return kUnbound;
        std::vector<int> binding(rule.variableNames.size(), kUnbound);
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
        budget_.Reset(limits_.maxSteps);
        try {
            matcher.Solve(facts, rule.body, binding, [&] {
                value = head->value.kind == Slot::Kind::Constant ? head->value.id : binding[size_t(head->value.id)];
                return value != kUnbound;
            });
        } catch (const Rules::StepLimit&) {
            result_.report << QStringLiteral("  warning: rule %1 (line %2) abandoned for %3: more than %4 steps")
                                  .arg(rule.number)
                                  .arg(rule.line)
                                  .arg(target.ToText())
                                  .arg(limits_.maxSteps);
            return kUnbound;
        }
        return value;
    }

    Limits limits_;
    Rules::Budget budget_;
    Rules::Symbols symbols_;
    Rules::Predicates predicates_;
    std::vector<Rules::CompiledClause> background_;
    std::vector<Rules::CompiledClause> rules_;
    std::vector<Rules::CompiledClause> defaults_;
    Result result_;
};

}  // namespace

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
    return CatchAsStatus([&] { result = Engine(rules, test, objectCount, limits).Run(objects); });
}

}  // namespace Recog

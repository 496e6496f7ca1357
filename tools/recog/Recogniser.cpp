#include "tools/recog/Recogniser.h"

#include <QElapsedTimer>
#include <QHash>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

namespace Recog {

namespace {

using Description::Clause;
using Description::Literal;
using Description::Term;

constexpr int kUnbound = -1;

// Every constant once, so facts are rows of small numbers. Numbers are keyed by their value,
// so 42 and 42.0 are the same constant.
class Symbols {
public:
    int Of(const Term& term)
    {
        QString key;
        if (term.kind == Term::Kind::Number) {
            const double n = term.number;
            key =
                (n == std::floor(n) && std::fabs(n) < 1e15) ? QString::number(qint64(n)) : QString::number(n, 'g', 17);
        } else {
            key = term.text;
        }
        auto it = ids_.constFind(key);
        if (it != ids_.constEnd()) return *it;
        const int id = int(texts_.size());
        ids_.insert(key, id);
        texts_.push_back(term.kind == Term::Kind::Number ? key : term.ToText());
        numbers_.push_back(term.kind == Term::Kind::Number ? term.number : std::numeric_limits<double>::quiet_NaN());
        return id;
    }
    int OfName(const QString& name)
    {
        Term term;
        term.text = name;
        return Of(term);
    }
    // The id of a constant already known, or kUnbound.
    int Find(const QString& name) const { return ids_.value(name, kUnbound); }
    const QString& Text(int id) const { return texts_[size_t(id)]; }
    double Number(int id) const { return numbers_[size_t(id)]; }

private:
    QHash<QString, int> ids_;
    std::vector<QString> texts_;
    std::vector<double> numbers_;
};

using Row = std::vector<int>;  // the arguments, then the value

struct Relation {
    std::vector<Row> rows;
    std::set<Row> seen;
    std::unordered_map<int, std::vector<size_t>> byFirst;  // rows by their first argument

    bool Add(Row row)
    {
        if (!seen.insert(row).second) return false;
        byFirst[row[0]].push_back(rows.size());
        rows.push_back(std::move(row));
        return true;
    }
};

class Database {
public:
    // Adds a fact; false when it was there already.
    bool Add(int predicate, Row row)
    {
        const int arity = int(row.size()) - 1;
        if (relations_[{predicate, arity}].Add(std::move(row))) {
            ++count_;
            return true;
        }
        return false;
    }
    const Relation* Find(int predicate, int arity) const
    {
        auto it = relations_.find({predicate, arity});
        return it == relations_.end() ? nullptr : &it->second;
    }
    std::int64_t count() const { return count_; }

private:
    std::map<std::pair<int, int>, Relation> relations_;
    std::int64_t count_ = 0;
};

struct Slot {
    enum class Kind {
        Variable,
        Constant,
        Interval
    };
    Kind kind = Kind::Constant;
    int id = 0;  // variable index or constant id
    double low = 0;
    double high = 0;
};

struct CompiledLiteral {
    int predicate = 0;
    std::vector<Slot> args;
    Slot value;
};

struct CompiledClause {
    int number = 0;
    int line = 0;
    std::vector<CompiledLiteral> head;
    std::vector<CompiledLiteral> body;
    std::vector<QString> variableNames;
};

// Thrown when one match tries more facts than its budget allows.
struct StepLimit {};

class Budget {
public:
    Budget(const QElapsedTimer& clock, int maxSeconds) : clock_(clock), maxMs_(qint64(maxSeconds) * 1000) {}

    void Reset(std::int64_t steps) { left_ = steps; }
    void Step()
    {
        if (--left_ < 0) throw StepLimit{};
        if ((++ticks_ & 0xfff) == 0) CheckTime();
    }
    void CheckTime() const
    {
        if (clock_.elapsed() > maxMs_)
            throw RunError(QStringLiteral("time limit of %1 seconds exceeded").arg(maxMs_ / 1000));
    }

private:
    const QElapsedTimer& clock_;
    qint64 maxMs_;
    std::int64_t left_ = 0;
    std::uint64_t ticks_ = 0;
};

QString Where(const char* kind, const Clause& clause)
{
    return QStringLiteral("%1 %2 (line %3)").arg(QLatin1String(kind)).arg(clause.number).arg(clause.line);
}

class Compiler {
public:
    explicit Compiler(Symbols& symbols) : symbols_(symbols) {}

    CompiledClause Compile(const Clause& clause, const char* kind, bool headValueMayBeBound)
    {
        names_.clear();
        CompiledClause compiled;
        compiled.number = clause.number;
        compiled.line = clause.line;
        for (const Literal& literal : clause.body) compiled.body.push_back(CompileLiteral(literal, true, clause, kind));
        const size_t bodyVariables = names_.size();
        for (const Literal& literal : clause.head) {
            CompiledLiteral head = CompileLiteral(literal, false, clause, kind);
            compiled.head.push_back(head);
            // Rules bind their head's arguments to the candidate; background clauses must get
            // every head variable from their body.
            if (headValueMayBeBound) continue;
            for (size_t v = bodyVariables; v < names_.size(); ++v)
                throw RunError(QStringLiteral("%1: the variable %2 of the head does not occur in the body")
                                   .arg(Where(kind, clause), names_[v]));
        }
        compiled.variableNames = names_;
        return compiled;
    }

private:
    CompiledLiteral CompileLiteral(const Literal& literal, bool inBody, const Clause& clause, const char* kind)
    {
        CompiledLiteral compiled;
        compiled.predicate = symbols_.OfName(literal.predicate);
        for (const Term& argument : literal.arguments) compiled.args.push_back(SlotOf(argument));
        if (literal.value.kind == Term::Kind::Interval) {
            if (!inBody)
                throw RunError(
                    QStringLiteral("%1: an interval cannot be the value of a head").arg(Where(kind, clause)));
            compiled.value.kind = Slot::Kind::Interval;
            compiled.value.low = literal.value.args[0].number;
            compiled.value.high = literal.value.args[1].number;
        } else {
            compiled.value = SlotOf(literal.value);
        }
        return compiled;
    }

    Slot SlotOf(const Term& term)
    {
        Slot slot;
        if (term.kind != Term::Kind::Variable) {
            slot.id = symbols_.Of(term);
            return slot;
        }
        slot.kind = Slot::Kind::Variable;
        // Every "_" is a variable of its own.
        if (term.text != QLatin1String("_")) {
            for (size_t i = 0; i < names_.size(); ++i)
                if (names_[i] == term.text) {
                    slot.id = int(i);
                    return slot;
                }
        }
        slot.id = int(names_.size());
        names_.push_back(term.text);
        return slot;
    }

    Symbols& symbols_;
    std::vector<QString> names_;
};

// Backtracking over the body literals in the order written.
class Matcher {
public:
    Matcher(const Database& facts, const Symbols& symbols, Budget& budget)
        : facts_(facts),
          symbols_(symbols),
          budget_(budget)
    {
    }

    // Calls onSolution for each solution until it answers true; true when it did.
    bool Solve(const std::vector<CompiledLiteral>& body, std::vector<int>& binding,
               const std::function<bool()>& onSolution)
    {
        return SolveFrom(body, 0, binding, onSolution);
    }

private:
    bool SolveFrom(const std::vector<CompiledLiteral>& body, size_t at, std::vector<int>& binding,
                   const std::function<bool()>& onSolution)
    {
        if (at == body.size()) return onSolution();
        const CompiledLiteral& literal = body[at];
        const Relation* relation = facts_.Find(literal.predicate, int(literal.args.size()));
        if (!relation) return false;
        const int first = literal.args.empty() ? kUnbound : Bound(literal.args[0], binding);
        std::vector<int> trail;
        auto tryRow = [&](const Row& row) {
            budget_.Step();
            trail.clear();
            bool ok = true;
            for (size_t i = 0; ok && i < literal.args.size(); ++i) ok = Unify(literal.args[i], row[i], binding, trail);
            if (ok) ok = Unify(literal.value, row.back(), binding, trail);
            const bool solved = ok && SolveFrom(body, at + 1, binding, onSolution);
            for (int v : trail) binding[size_t(v)] = kUnbound;
            return solved;
        };
        if (first != kUnbound) {
            auto it = relation->byFirst.find(first);
            if (it == relation->byFirst.end()) return false;
            for (size_t index : it->second)
                if (tryRow(relation->rows[index])) return true;
            return false;
        }
        for (const Row& row : relation->rows)
            if (tryRow(row)) return true;
        return false;
    }

    static int Bound(const Slot& slot, const std::vector<int>& binding)
    {
        if (slot.kind == Slot::Kind::Constant) return slot.id;
        if (slot.kind == Slot::Kind::Variable) return binding[size_t(slot.id)];
        return kUnbound;
    }

    bool Unify(const Slot& slot, int value, std::vector<int>& binding, std::vector<int>& trail) const
    {
        switch (slot.kind) {
        case Slot::Kind::Constant: return slot.id == value;
        case Slot::Kind::Interval: {
            const double n = symbols_.Number(value);
            return n >= slot.low && n <= slot.high;  // false for a value that is no number
        }
        case Slot::Kind::Variable: {
            int& bound = binding[size_t(slot.id)];
            if (bound == kUnbound) {
                bound = value;
                trail.push_back(slot.id);
                return true;
            }
            return bound == value;
        }
        }
        return false;
    }

    const Database& facts_;
    const Symbols& symbols_;
    Budget& budget_;
};

// Rules learnt on the training vocabulary of correct global analysis name the kind of area
// in the predicate (width_s, s_on_top_s); descriptions for recognition say it with a type
// fact (type(X)=.section, width(X)). The training forms are derived here so both kinds of
// rule apply to a recognition description.
void AddTrainingVocabulary(Database& facts, Symbols& symbols)
{
    const int type = symbols.Find(QStringLiteral("type"));
    if (type == kUnbound) return;
    const Relation* types = facts.Find(type, 1);
    if (!types) return;
    const int section = symbols.Find(QStringLiteral("section"));
    const int column = symbols.Find(QStringLiteral("column"));
    std::unordered_map<int, QString> kindOf;
    for (const Row& row : types->rows) {
        if (row[1] == section && section != kUnbound) kindOf[row[0]] = QStringLiteral("s");
        if (row[1] == column && column != kUnbound) kindOf[row[0]] = QStringLiteral("c");
    }
    if (kindOf.empty()) return;
    auto kind = [&](int area) {
        auto it = kindOf.find(area);
        return it == kindOf.end() ? QString() : it->second;
    };
    for (const char* name : {"width", "height", "x_pos_centre", "y_pos_centre", "no_blocks", "per_text"}) {
        const int predicate = symbols.Find(QLatin1String(name));
        const Relation* relation = predicate == kUnbound ? nullptr : facts.Find(predicate, 1);
        if (!relation) continue;
        const std::vector<Row> rows = relation->rows;
        for (const Row& row : rows) {
            const QString k = kind(row[0]);
            if (!k.isEmpty()) facts.Add(symbols.OfName(QLatin1String(name) + QLatin1Char('_') + k), row);
        }
    }
    for (const char* name : {"on_top", "to_right"}) {
        const int predicate = symbols.Find(QLatin1String(name));
        const Relation* relation = predicate == kUnbound ? nullptr : facts.Find(predicate, 2);
        if (!relation) continue;
        const std::vector<Row> rows = relation->rows;
        for (const Row& row : rows) {
            const QString k = kind(row[0]);
            if (!k.isEmpty() && k == kind(row[1]))
                facts.Add(symbols.OfName(k + QLatin1Char('_') + QLatin1String(name) + QLatin1Char('_') + k), row);
        }
    }
}

bool AllConstant(const Literal& literal)
{
    for (const Term& argument : literal.arguments)
        if (!argument.IsConstant()) return false;
    return literal.value.IsConstant();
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
    Engine(const Description::File& rules, const Description::File& test, const Limits& limits)
        : test_(test),
          limits_(limits),
          budget_(clock_, limits.maxSeconds)
    {
        clock_.start();
        Compiler compiler(symbols_);
        for (const Clause& clause : rules.background) background_.push_back(compiler.Compile(clause, "bk", false));
        for (const Clause& clause : test.background) background_.push_back(compiler.Compile(clause, "bk", false));
        for (const Clause& clause : rules.rules) rules_.push_back(compiler.Compile(clause, "rule", true));
        result_.report << QStringLiteral("rules: %1, background clauses: %2, objects: %3")
                              .arg(rules_.size())
                              .arg(background_.size())
                              .arg(test.objects.size());
    }

    Result Run()
    {
        for (const Description::Object& object : test_.objects) RunObject(object);
        result_.report << QStringLiteral("answers: %1").arg(result_.answers.size());
        return result_;
    }

private:
    void RunObject(const Description::Object& object)
    {
        budget_.CheckTime();
        Database facts;
        QStringList warnings;
        for (const Literal& fact : object.facts) {
            if (!AllConstant(fact)) {
                warnings << QStringLiteral("line %1: %2 is no ground fact; left out").arg(fact.line).arg(fact.ToText());
                continue;
            }
            Row row;
            for (const Term& argument : fact.arguments) row.push_back(symbols_.Of(argument));
            row.push_back(symbols_.Of(fact.value));
            facts.Add(symbols_.OfName(fact.predicate), std::move(row));
        }
        const std::int64_t given = facts.count();
        AddTrainingVocabulary(facts, symbols_);
        Chain(facts, object);
        result_.report << QStringLiteral("object '%1' (line %2): %3 facts, %4 derived")
                              .arg(object.name)
                              .arg(object.line)
                              .arg(given)
                              .arg(facts.count() - given);
        for (const QString& warning : warnings) result_.report << QStringLiteral("  warning: ") + warning;

        Matcher matcher(facts, symbols_, budget_);
        for (const Literal& target : object.targets) {
            bool ground = true;
            for (const Term& argument : target.arguments) ground = ground && argument.IsConstant();
            if (!ground) continue;
            Row candidate;
            for (const Term& argument : target.arguments) candidate.push_back(symbols_.Of(argument));
            const int predicate = symbols_.OfName(target.predicate);
            for (const CompiledClause& rule : rules_) {
                const int value = Apply(rule, predicate, candidate, matcher, target);
                if (value == kUnbound) continue;
                const QString answer = target.predicate + QLatin1Char('(') + ArgumentsText(target) +
                                       QStringLiteral(")=.") + symbols_.Text(value);
                result_.answers << answer;
                result_.report << QStringLiteral("  %1 (rule %2)").arg(answer).arg(rule.number);
                break;
            }
        }
    }

    // The value the rule gives the candidate, or kUnbound when it does not hold.
    int Apply(const CompiledClause& rule, int predicate, const Row& candidate, Matcher& matcher, const Literal& target)
    {
        const CompiledLiteral* head = nullptr;
        for (const CompiledLiteral& literal : rule.head)
            if (literal.predicate == predicate && literal.args.size() == candidate.size()) {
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
            matcher.Solve(rule.body, binding, [&] {
                value = head->value.kind == Slot::Kind::Constant ? head->value.id : binding[size_t(head->value.id)];
                return value != kUnbound;
            });
        } catch (const StepLimit&) {
            result_.report << QStringLiteral("  warning: rule %1 (line %2) abandoned for %3: more than %4 steps")
                                  .arg(rule.number)
                                  .arg(rule.line)
                                  .arg(target.ToText())
                                  .arg(limits_.maxSteps);
            return kUnbound;
        }
        return value;
    }

    // Forward chaining of the background clauses to a fixed point.
    void Chain(Database& facts, const Description::Object& object)
    {
        if (background_.empty()) return;
        budget_.Reset(limits_.maxSteps);
        Matcher matcher(facts, symbols_, budget_);
        try {
            for (bool changed = true; changed;) {
                changed = false;
                for (const CompiledClause& clause : background_) {
                    std::vector<std::pair<int, Row>> derived;
                    std::vector<int> binding(clause.variableNames.size(), kUnbound);
                    matcher.Solve(clause.body, binding, [&] {
                        for (const CompiledLiteral& head : clause.head) {
                            Row row;
                            for (const Slot& slot : head.args)
                                row.push_back(slot.kind == Slot::Kind::Constant ? slot.id : binding[size_t(slot.id)]);
                            row.push_back(head.value.kind == Slot::Kind::Constant ? head.value.id
                                                                                  : binding[size_t(head.value.id)]);
                            derived.emplace_back(head.predicate, std::move(row));
                        }
                        return false;  // every solution
                    });
                    for (auto& [predicate, row] : derived)
                        if (facts.Add(predicate, std::move(row))) changed = true;
                    if (facts.count() > limits_.maxFacts)
                        throw RunError(QStringLiteral("object '%1': the background clauses derive more than %2 facts")
                                           .arg(object.name)
                                           .arg(limits_.maxFacts));
                }
            }
        } catch (const StepLimit&) {
            throw RunError(QStringLiteral("object '%1': the background clauses need more than %2 steps")
                               .arg(object.name)
                               .arg(limits_.maxSteps));
        }
    }

    const Description::File& test_;
    Limits limits_;
    QElapsedTimer clock_;
    Budget budget_;
    Symbols symbols_;
    std::vector<CompiledClause> background_;
    std::vector<CompiledClause> rules_;
    Result result_;
};

}  // namespace

Result Recognise(const Description::File& rules, const Description::File& test, const Limits& limits)
{
    return Engine(rules, test, limits).Run();
}

}  // namespace Recog

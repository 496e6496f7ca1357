// The rules engine the recogniser and the learner share: constants as small numbers, the facts
// of one object with an index on every argument, background and rule clauses compiled to
// slots, matching by backtracking within a budget of facts tried and a time limit, and
// forward chaining of background clauses to a fixed point (docs/rule-language.md).
//
// Errors are exceptions inside the engine (RuleError, and StepLimit for one match past its
// budget); the programs built on it turn them into their own reports.
#pragma once

#include "relational/language/DescriptionLanguage.h"

#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <vector>

namespace Rules {

constexpr int kUnbound = -1;

// A run the engine cannot finish: a limit passed, a clause it cannot use.
class RuleError : public VeltraError {
public:
    using VeltraError::VeltraError;
};

// One match tried more facts than its budget allows.
struct StepLimit {};

// Every constant once, so facts are rows of small numbers. Numbers are keyed by their value,
// so 42 and 42.0 are one constant.
class Symbols {
public:
    int Of(const Description::Term& constant);
    int OfName(const QString& name);
    // The id of a name already known, or kUnbound.
    int Find(const QString& name) const;
    // The constant as the language writes it (a number whole when it is whole, else with
    // every digit it needs).
    const QString& Text(int id) const { return m_texts[size_t(id)]; }
    double Number(int id) const { return m_numbers[size_t(id)]; }
    bool IsNumber(int id) const;
    // The constant as a term of the language, to write it (a name quoted where it must be).
    Description::Term ToTerm(int id) const;

private:
    QHash<QString, int> m_names;
    QHash<double, int> m_numberIds;
    std::vector<QString> m_texts;
    std::vector<double> m_numbers;
};

// Predicates by name and arity, numbered in the order they are first met.
class Predicates {
public:
    int Of(const QString& name, int arity);
    // The index of a predicate already known, or kUnbound.
    int Find(const QString& name, int arity) const;
    const QString& Name(int predicate) const { return m_names[size_t(predicate)]; }
    int Arity(int predicate) const { return m_arities[size_t(predicate)]; }
    int Count() const { return int(m_names.size()); }

private:
    std::map<std::pair<QString, int>, int> m_index;
    std::vector<QString> m_names;
    std::vector<int> m_arities;
};

// The facts of one predicate in one object: rows of its arguments then its value, in the
// order they were added, each once. Every argument is indexed: the rows of one of its values,
// in the order they were added, lie side by side, so an object's facts take little more than
// their rows once it is read.
class Relation {
public:
    explicit Relation(int width = 0) : m_width(width) {}
    int Width() const { return m_width; }
    int Rows() const { return m_width == 0 ? 0 : int(m_data.size()) / m_width; }
    const int* Row(int r) const { return m_data.data() + size_t(r) * size_t(m_width); }
    // Adds a row of Width() values; false when it was there already.
    bool Add(const int* row);

    // The rows whose argument `position` holds `value`, in the order they were added.
    std::span<const int> RowsWith(int position, int value) const;
    // RowsWith for each of `values` (ascending, each once) in turn, in one pass over the
    // index: onRows(i, rows) for every value i that some row holds.
    template <class OnRows>
    void RowsWithEach(int position, std::span<const int> values, OnRows&& onRows) const
    {
        if (values.empty() || !Indexed()) return;
        const int* block = m_index.data() + m_index[size_t(position)];
        const int distinct = block[0];
        const int* held = block + 1;
        const int* starts = held + distinct;
        const int* rows = starts + distinct + 1;
        const int* at = held;
        const int* const end = held + distinct;
        for (size_t i = 0; i < values.size(); ++i) {
            // A few steps where the values lie close, else a search.
            for (int step = 0; step < 4 && at != end && *at < values[i]; ++step) ++at;
            if (at != end && *at < values[i]) at = std::lower_bound(at, end, values[i]);
            if (at == end) return;
            if (*at == values[i]) {
                const ptrdiff_t group = at - held;
                onRows(i, std::span<const int>(rows + starts[group], rows + starts[group + 1]));
            }
        }
    }
    // Gives back what adding rows needed and left unused, for facts kept a long time.
    void Compact();
    // Bytes held, for the accounts of a run.
    std::size_t Bytes() const;

private:
    static size_t Hash(const int* values, int count);
    size_t FindRow(const int* row) const;
    void GrowRows();
    void BuildIndex() const;
    // Makes the index where rows were added since; false without rows.
    bool Indexed() const;

    int m_width = 0;
    std::vector<int> m_data;
    // While rows are added: open addressing over row indexes, kUnbound where free, so each
    // row is kept once. Made again should rows be added after Compact.
    std::vector<int> m_rowTable;
    // Made when first asked after rows were added. Per argument, from m_index[position]: the
    // count d of its distinct values, the d values in ascending order, d + 1 starts into the
    // rows that follow, then the row numbers grouped by value.
    mutable std::vector<int> m_index;
    mutable int m_indexedRows = 0;
};

// The facts of one object, by predicate index.
class Facts {
public:
    const Relation* Find(int predicate) const
    {
        return size_t(predicate) < m_relations.size() && m_relations[size_t(predicate)].Width() > 0
                   ? &m_relations[size_t(predicate)]
                   : nullptr;
    }
    // Adds a fact; false when it was there already.
    bool Add(int predicate, const std::vector<int>& row);
    std::int64_t Count() const { return m_count; }
    int PredicateSlots() const { return int(m_relations.size()); }
    // Relation::Compact for every relation: for the facts of objects held through a whole run.
    void Compact();
    std::size_t Bytes() const;

private:
    std::vector<Relation> m_relations;
    std::int64_t m_count = 0;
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

    bool operator==(const Slot& o) const
    {
        return kind == o.kind && id == o.id && (kind != Kind::Interval || (low == o.low && high == o.high));
    }
};

Slot VariableSlot(int index);

struct CompiledLiteral {
    int predicate = 0;  // index into Predicates
    std::vector<Slot> args;
    Slot value;

    bool operator==(const CompiledLiteral& o) const
    {
        return predicate == o.predicate && args == o.args && value == o.value;
    }
};

struct CompiledClause {
    int number = 0;
    int line = 0;
    std::vector<CompiledLiteral> head;
    std::vector<CompiledLiteral> body;
    std::vector<QString> variableNames;
};

// A clause the engine cannot use; what names the fault, the program words it.
class ClauseError : public RuleError {
public:
    enum class Fault {
        IntervalInHead,
        HeadVariableNotInBody
    };
    ClauseError(Fault fault, const QString& variable)
        : RuleError(QStringLiteral("unusable clause")),
          m_fault(fault),
          m_variable(variable)
    {
    }
    Fault fault() const { return m_fault; }
    const QString& variable() const { return m_variable; }

private:
    Fault m_fault;
    QString m_variable;
};

enum class ClauseKind {
    Background,  // every head variable comes from the body
    Rule         // head variables are bound to the candidate
};

// Throws ClauseError.
CompiledClause Compile(const Description::Clause& clause, ClauseKind kind, Symbols& symbols, Predicates& predicates);

// Every argument and the value are constants.
bool IsGround(const Description::Literal& literal);

// The ground facts of an object into `facts`; each fact that is not ground is left out with a
// warning line.
void AddObjectFacts(const Description::Object& object, Symbols& symbols, Predicates& predicates, Facts& facts,
                    QStringList& warnings);

// Facts tried within one match, and the time of the whole run.
class Budget {
public:
    explicit Budget(int maxSeconds);
    void Reset(std::int64_t steps) { m_left = steps; }
    void Step()
    {
        if (--m_left < 0) throw StepLimit{};
        if ((++m_ticks & 0xfff) == 0) CheckTime();
    }
    // Throws RuleError past the time limit.
    void CheckTime() const;

private:
    QElapsedTimer m_clock;
    qint64 m_maxMs;
    std::int64_t m_left = 0;
    std::uint64_t m_ticks = 0;
};

// Backtracking over literals in the order written; an argument bound on the way narrows the
// rows tried to those of its value.
class Matcher {
public:
    Matcher(const Symbols& symbols, Budget& budget) : m_symbols(symbols), m_budget(budget) {}

    // Calls onSolution for each solution until it answers true; true when it did. Throws
    // StepLimit past the budget.
    bool Solve(const Facts& facts, const std::vector<CompiledLiteral>& body, std::vector<int>& binding,
               const std::function<bool()>& onSolution);

private:
    bool SolveFrom(const Facts& facts, const std::vector<CompiledLiteral>& body, size_t at, std::vector<int>& binding,
                   const std::function<bool()>& onSolution);
    bool Unify(const Slot& slot, int value, std::vector<int>& binding);

    const Symbols& m_symbols;
    Budget& m_budget;
    std::vector<int> m_trail;  // variables bound on the way down, undone on the way back
};

// Forward chaining of the background clauses to a fixed point within maxSteps facts tried
// and maxFacts facts. Throws RuleError naming the object past either.
void Chain(Facts& facts, const std::vector<CompiledClause>& background, Matcher& matcher, Budget& budget,
           std::int64_t maxSteps, std::int64_t maxFacts, const QString& objectName);

}  // namespace Rules

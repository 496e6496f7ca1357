/*
 * Carries the engine's work. Symbols and Predicates turn constants and predicates into dense ids,
 * and Relation keeps each predicate's rows flat, with a hash table so each row is kept once and a
 * per-argument index built when first asked for. Compile turns clauses into slots over those ids,
 * so facts and clauses must be read with the same Symbols and Predicates for their ids to agree.
 * Matcher backtracks over a compiled body through the index, charging each row tried to a Budget,
 * and Chain runs the background clauses in passes, adding their heads until a pass adds nothing.
 */
#include "relational/rules/RuleEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Rules {

using Description::Clause;
using Description::Literal;
using Description::Term;

// ---- symbols ----

int Symbols::Of(const Term& constant)
{
    // Numbers and names draw ids from the one m_texts sequence, so ids are dense over both kinds.
    // m_numbers holds NaN for every name, which IsNumber relies on.
    if (constant.kind == Term::Kind::Number) {
        const double n = constant.number == 0 ? 0.0 : constant.number;  // -0 is 0
        auto it = m_numberIds.constFind(n);
        if (it != m_numberIds.constEnd()) return *it;
        const int id = int(m_texts.size());
        m_numberIds.insert(n, id);
        // A whole value below 1e15 in magnitude is written as an integer (42.0 gives "42"); any
        // other is written with 17 significant digits, so 0.5 gives "0.5".
        m_texts.push_back((n == std::floor(n) && std::fabs(n) < 1e15) ? QString::number(qint64(n))
                                                                      : QString::number(n, 'g', 17));
        m_numbers.push_back(n);
        return id;
    }
    // Names and numbers are keyed apart, so the name "42" and the number 42 get two ids.
    auto it = m_names.constFind(constant.text);
    if (it != m_names.constEnd()) return *it;
    const int id = int(m_texts.size());
    m_names.insert(constant.text, id);
    m_texts.push_back(constant.ToText());
    m_numbers.push_back(std::numeric_limits<double>::quiet_NaN());
    return id;
}

int Symbols::OfName(const QString& name)
{
    Term term;
    term.text = name;
    return Of(term);
}

int Symbols::Find(const QString& name) const
{
    return m_names.value(name, kUnbound);
}

bool Symbols::IsNumber(int id) const
{
    // A NaN entry marks a name, set when the name was interned.
    return !std::isnan(m_numbers[size_t(id)]);
}

Term Symbols::ToTerm(int id) const
{
    if (!IsNumber(id)) return Description::NameTerm(Text(id));
    Term term;
    term.kind = Term::Kind::Number;
    term.text = Text(id);
    term.number = Number(id);
    return term;
}

// ---- predicates ----

int Predicates::Of(const QString& name, int arity)
{
    // Name and arity together make the key, so p with one argument and p with two are two
    // predicates.
    const auto key = std::make_pair(name, arity);
    auto it = m_index.find(key);
    if (it != m_index.end()) return it->second;
    const int index = int(m_names.size());
    m_names.push_back(name);
    m_arities.push_back(arity);
    m_index.emplace(key, index);
    return index;
}

int Predicates::Find(const QString& name, int arity) const
{
    auto it = m_index.find(std::make_pair(name, arity));
    return it == m_index.end() ? kUnbound : it->second;
}

// ---- facts ----

size_t Relation::Hash(const int* values, int count)
{
    std::uint64_t h = 1469598103934665603ull;
    for (int i = 0; i < count; ++i) {
        h ^= std::uint32_t(values[i]);
        h *= 1099511628211ull;
        // The shift after each multiply folds high bits down, since FindRow keeps only the low
        // bits under its mask.
        h ^= h >> 29;
    }
    return size_t(h);
}

size_t Relation::FindRow(const int* row) const
{
    // The table size is a power of two and is kept at most half full, so the linear probe always
    // ends, either at the slot of an equal row or at the first free one.
    const size_t mask = m_rowTable.size() - 1;
    for (size_t at = Hash(row, m_width) & mask;; at = (at + 1) & mask) {
        const int r = m_rowTable[at];
        if (r == kUnbound || std::equal(row, row + m_width, Row(r))) return at;
    }
}

void Relation::GrowRows()
{
    size_t size = 4;
    while (size < size_t(Rows() + 1) * 2) size *= 2;
    m_rowTable.assign(size, kUnbound);
    const size_t mask = size - 1;
    // Only the table is made again; the rows stay where they are in m_data and are hashed in anew.
    for (int r = 0; r < Rows(); ++r) {
        size_t at = Hash(Row(r), m_width) & mask;
        while (m_rowTable[at] != kUnbound) at = (at + 1) & mask;
        m_rowTable[at] = r;
    }
}

bool Relation::Add(const int* row)
{
    // A new or compacted table has size 0, so it grows here first. Example: with 8 slots and 3
    // rows, (3 + 1) * 2 = 8 leaves it; with 4 rows, 10 > 8 grows it to 16.
    if (size_t(Rows() + 1) * 2 > m_rowTable.size()) GrowRows();
    const size_t slot = FindRow(row);
    if (m_rowTable[slot] != kUnbound) return false;
    // The new row's number is the row count before its values are appended.
    m_rowTable[slot] = Rows();
    m_data.insert(m_data.end(), row, row + m_width);
    return true;
}

void Relation::BuildIndex() const
{
    const int rows = Rows();
    // The last column, the value, gets no index; RowsWith positions run over the arguments only.
    const int positions = m_width - 1;
    m_index.assign(size_t(positions), 0);
    std::vector<std::pair<int, int>> byValue(static_cast<size_t>(rows));  // value, row
    for (int position = 0; position < positions; ++position) {
        // Sorting pairs by value, then row, keeps the rows of one value in the order they were
        // added.
        for (int r = 0; r < rows; ++r) byValue[size_t(r)] = {Row(r)[position], r};
        std::sort(byValue.begin(), byValue.end());
        // Offsets are from the start of m_index. Example: argument values 7, 3, 7, 9 in rows 0 to
        // 3 sort to (3,1), (7,0), (7,2), (9,3) and give the block 3 | 3 7 9 | 0 1 3 4 | 1 0 2 3.
        m_index[size_t(position)] = int(m_index.size());
        const size_t countAt = m_index.size();
        m_index.push_back(0);
        for (int r = 0; r < rows; ++r)
            if (r == 0 || byValue[size_t(r)].first != byValue[size_t(r) - 1].first)
                m_index.push_back(byValue[size_t(r)].first);
        const int distinct = int(m_index.size() - countAt - 1);
        m_index[countAt] = distinct;
        for (int r = 0; r < rows; ++r)
            if (r == 0 || byValue[size_t(r)].first != byValue[size_t(r) - 1].first) m_index.push_back(r);
        m_index.push_back(rows);
        for (const auto& entry : byValue) m_index.push_back(entry.second);
    }
    m_index.shrink_to_fit();
    // The row count at build time tells Indexed whether rows were added since.
    m_indexedRows = rows;
}

bool Relation::Indexed() const
{
    // An empty relation gets no index and matches nothing.
    if (m_indexedRows != Rows() || m_index.empty()) {
        if (Rows() == 0) return false;
        BuildIndex();
    }
    return true;
}

std::span<const int> Relation::RowsWith(int position, int value) const
{
    if (!Indexed()) return {};
    const int* block = m_index.data() + m_index[size_t(position)];
    const int distinct = block[0];
    const int* values = block + 1;
    // The distinct values are ascending, so a binary search finds the group of `value`.
    const int* found = std::lower_bound(values, values + distinct, value);
    if (found == values + distinct || *found != value) return {};
    const int* starts = values + distinct;
    const int* rows = starts + distinct + 1;
    const ptrdiff_t at = found - values;
    // The span holds row numbers for Row(), not row values: in the example above, value 7 gives
    // starts 1 and 3 and so rows 0 and 2.
    return {rows + starts[at], rows + starts[at + 1]};
}

void Relation::Compact()
{
    m_data.shrink_to_fit();
    // The row table is freed outright; a later Add finds it empty and GrowRows builds it again
    // from the rows, while the index is kept.
    std::vector<int>().swap(m_rowTable);
}

std::size_t Relation::Bytes() const
{
    // Capacities, not sizes, so space reserved but unused counts too.
    return (m_data.capacity() + m_rowTable.capacity() + m_index.capacity()) * sizeof(int);
}

void Facts::Compact()
{
    m_relations.shrink_to_fit();
    for (Relation& relation : m_relations) relation.Compact();
}

std::size_t Facts::Bytes() const
{
    std::size_t bytes = m_relations.capacity() * sizeof(Relation);
    for (const Relation& relation : m_relations) bytes += relation.Bytes();
    return bytes;
}

bool Facts::Add(int predicate, const std::vector<int>& row)
{
    // Slots are made up to the predicate's index; the ones between stay width 0, which Facts::Find
    // treats as absent.
    if (size_t(predicate) >= m_relations.size()) m_relations.resize(size_t(predicate) + 1);
    Relation& relation = m_relations[size_t(predicate)];
    // The first row fixes the width, arity + 1.
    if (relation.Width() == 0) relation = Relation(int(row.size()));
    if (!relation.Add(row.data())) return false;
    // Only new facts count; a duplicate leaves m_count as it was.
    ++m_count;
    return true;
}

// ---- clauses ----

Slot VariableSlot(int index)
{
    Slot slot;
    slot.kind = Slot::Kind::Variable;
    slot.id = index;
    return slot;
}

namespace {

class ClauseCompiler {
public:
    ClauseCompiler(Symbols& symbols, Predicates& predicates) : m_symbols(symbols), m_predicates(predicates) {}

    // Each Compile call makes a fresh compiler, so variable indexes start from 0 for every clause.
    CompiledClause Compile(const Clause& clause, ClauseKind kind)
    {
        CompiledClause compiled;
        compiled.number = clause.number;
        compiled.line = clause.line;
        // The body goes first, so its variables take the lowest indexes and any index from
        // bodyVariables up belongs to a variable first met in the head.
        for (const Literal& literal : clause.body) compiled.body.push_back(CompileLiteral(literal, true));
        const size_t bodyVariables = m_names.size();
        for (const Literal& literal : clause.head) {
            compiled.head.push_back(CompileLiteral(literal, false));
            // For a background clause the first such head variable is named in the error; a rule
            // clause may have them.
            if (kind == ClauseKind::Background && m_names.size() > bodyVariables)
                throw ClauseError(ClauseError::Fault::HeadVariableNotInBody, m_names[bodyVariables]);
        }
        compiled.variableNames = m_names;
        return compiled;
    }

private:
    CompiledLiteral CompileLiteral(const Literal& literal, bool inBody)
    {
        CompiledLiteral compiled;
        compiled.predicate = m_predicates.Of(literal.predicate, int(literal.arguments.size()));
        for (const Term& argument : literal.arguments) compiled.args.push_back(SlotOf(argument));
        if (literal.value.kind == Term::Kind::Interval) {
            if (!inBody) throw ClauseError(ClauseError::Fault::IntervalInHead, QString());
            compiled.value.kind = Slot::Kind::Interval;
            // The bounds are inclusive, as Unify tests them.
            compiled.value.low = literal.value.args[0].number;
            compiled.value.high = literal.value.args[1].number;
        } else {
            compiled.value = SlotOf(literal.value);
        }
        return compiled;
    }

    Slot SlotOf(const Term& term)
    {
        if (term.kind != Term::Kind::Variable) {
            Slot slot;
            slot.id = m_symbols.Of(term);
            return slot;
        }
        // Every "_" is a variable of its own.
        if (term.text != QLatin1String("_"))
            for (size_t i = 0; i < m_names.size(); ++i)
                if (m_names[i] == term.text) return VariableSlot(int(i));
        // Each "_" falls through to here and gets its own index, so two in one literal need not
        // match the same value.
        m_names.push_back(term.text);
        return VariableSlot(int(m_names.size()) - 1);
    }

    Symbols& m_symbols;
    Predicates& m_predicates;
    std::vector<QString> m_names;
};

}  // namespace

CompiledClause Compile(const Clause& clause, ClauseKind kind, Symbols& symbols, Predicates& predicates)
{
    return ClauseCompiler(symbols, predicates).Compile(clause, kind);
}

bool IsGround(const Literal& literal)
{
    for (const Term& argument : literal.arguments)
        if (!argument.IsConstant()) return false;
    return literal.value.IsConstant();
}

void AddObjectFacts(const Description::Object& object, Symbols& symbols, Predicates& predicates, Facts& facts,
                    QStringList& warnings)
{
    std::vector<int> row;
    for (const Literal& fact : object.facts) {
        if (!IsGround(fact)) {
            warnings << QStringLiteral("line %1: %2 is no ground fact; left out").arg(fact.line).arg(fact.ToText());
            continue;
        }
        row.clear();
        // The row is the argument ids then the value id, the layout Relation keeps with width
        // arity + 1.
        for (const Term& argument : fact.arguments) row.push_back(symbols.Of(argument));
        row.push_back(symbols.Of(fact.value));
        // A fact given twice is kept once, without a warning.
        facts.Add(predicates.Of(fact.predicate, int(fact.arguments.size())), row);
    }
}

// ---- matching ----

Budget::Budget(int maxSeconds) : m_maxMs(qint64(maxSeconds) * 1000)
{
    // The clock starts once here, and Reset sets only the steps, so the time limit spans the whole
    // run.
    m_clock.start();
}

void Budget::CheckTime() const
{
    if (m_clock.elapsed() > m_maxMs)
        throw RuleError(QStringLiteral("time limit of %1 seconds exceeded").arg(m_maxMs / 1000));
}

bool Matcher::Solve(const Facts& facts, const std::vector<CompiledLiteral>& body, std::vector<int>& binding,
                    const std::function<bool()>& onSolution)
{
    m_trail.clear();  // what a match cut short by its budget left
    return SolveFrom(facts, body, 0, binding, onSolution);
}

bool Matcher::SolveFrom(const Facts& facts, const std::vector<CompiledLiteral>& body, size_t at,
                        std::vector<int>& binding, const std::function<bool()>& onSolution)
{
    // onSolution answers true to stop the search or false to backtrack for more.
    if (at == body.size()) return onSolution();
    const CompiledLiteral& literal = body[at];
    const Relation* relation = facts.Find(literal.predicate);
    // A missing relation, or one whose width differs from arity + 1, matches nothing, and the
    // width check keeps Row reads within each row.
    if (!relation || relation->Width() != int(literal.args.size()) + 1) return false;
    // The fewest rows among those of the bound arguments, or every row.
    bool narrowed = false;
    std::span<const int> candidates;
    for (size_t i = 0; i < literal.args.size(); ++i) {
        const Slot& slot = literal.args[i];
        // An interval slot never narrows the rows; only a constant or a bound variable does.
        const int bound = slot.kind == Slot::Kind::Constant   ? slot.id
                          : slot.kind == Slot::Kind::Variable ? binding[size_t(slot.id)]
                                                              : kUnbound;
        if (bound == kUnbound) continue;
        const std::span<const int> rows = relation->RowsWith(int(i), bound);
        // An argument value that no row holds means the literal cannot match.
        if (rows.empty()) return false;
        // The smallest group wins: a bound argument with 40 rows and another with 3 leave 3 to
        // try, and Unify still checks every argument.
        if (!narrowed || rows.size() < candidates.size()) {
            narrowed = true;
            candidates = rows;
        }
    }
    auto tryRow = [&](int r) {
        // Each row tried costs a step, matched or not.
        m_budget.Step();
        const int* row = relation->Row(r);
        const size_t mark = m_trail.size();
        bool ok = true;
        for (size_t i = 0; ok && i < literal.args.size(); ++i) ok = Unify(literal.args[i], row[i], binding);
        if (ok) ok = Unify(literal.value, row[literal.args.size()], binding);
        const bool solved = ok && SolveFrom(facts, body, at + 1, binding, onSolution);
        // Bindings made for this row are undone whether or not it solved, so after Solve returns,
        // `binding` is as it was and onSolution must read it while it is called.
        while (m_trail.size() > mark) {
            binding[size_t(m_trail.back())] = kUnbound;
            m_trail.pop_back();
        }
        return solved;
    };
    if (narrowed) {
        for (const int r : candidates)
            if (tryRow(r)) return true;
        return false;
    }
    for (int r = 0; r < relation->Rows(); ++r)
        if (tryRow(r)) return true;
    return false;
}

bool Matcher::Unify(const Slot& slot, int value, std::vector<int>& binding)
{
    switch (slot.kind) {
    // Constant ids compare directly, since Symbols gives one id per constant.
    case Slot::Kind::Constant: return slot.id == value;
    case Slot::Kind::Interval: {
        const double n = m_symbols.Number(value);
        return n >= slot.low && n <= slot.high;  // false for a value that is no number
    }
    case Slot::Kind::Variable: {
        int& bound = binding[size_t(slot.id)];
        if (bound == kUnbound) {
            bound = value;
            m_trail.push_back(slot.id);
            return true;
        }
        return bound == value;
    }
    }
    return false;
}

void Chain(Facts& facts, const std::vector<CompiledClause>& background, Matcher& matcher, Budget& budget,
           std::int64_t maxSteps, std::int64_t maxFacts, const QString& objectName)
{
    // With no clauses the budget is left as it was.
    if (background.empty()) return;
    // The steps are counted over the whole chaining of this object, not per match.
    budget.Reset(maxSteps);
    try {
        for (bool changed = true; changed;) {
            changed = false;
            for (const CompiledClause& clause : background) {
                // Heads are gathered during the match and added after, since adding rows while
                // matching would grow the vectors that Row pointers and index spans read from.
                std::vector<std::pair<int, std::vector<int>>> derived;
                std::vector<int> binding(clause.variableNames.size(), kUnbound);
                matcher.Solve(facts, clause.body, binding, [&] {
                    for (const CompiledLiteral& head : clause.head) {
                        std::vector<int> row;
                        for (const Slot& slot : head.args)
                            row.push_back(slot.kind == Slot::Kind::Constant ? slot.id : binding[size_t(slot.id)]);
                        row.push_back(head.value.kind == Slot::Kind::Constant ? head.value.id
                                                                              : binding[size_t(head.value.id)]);
                        derived.emplace_back(head.predicate, std::move(row));
                    }
                    return false;  // every solution
                });
                for (const auto& [predicate, row] : derived)
                    if (facts.Add(predicate, row)) changed = true;
                // Checked after each clause, so the count can pass maxFacts by one clause's facts
                // before the error.
                if (facts.Count() > maxFacts)
                    throw RuleError(QStringLiteral("object '%1': the background clauses derive more than %2 facts")
                                        .arg(objectName)
                                        .arg(maxFacts));
            }
        }
    } catch (const StepLimit&) {
        // Only the step limit is reworded; a time-limit RuleError from CheckTime passes through as
        // it is.
        throw RuleError(
            QStringLiteral("object '%1': the background clauses need more than %2 steps").arg(objectName).arg(maxSteps));
    }
}

}  // namespace Rules

#include "tools/naxo/Learner.h"

#include "relational/rules/PageRelative.h"
#include "relational/rules/RuleEngine.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>

namespace Naxo {

// The parameters the file's parameter clauses set (the others keep their defaults). Throws,
// naming the line of a malformed one.
Parameters ReadParameters(const Description::File& training);

namespace {

using Description::Clause;
using Description::Literal;
using Description::Term;

constexpr int kNone = Rules::kUnbound;
// What a node of a map or hash takes besides its key and value, for the cache's account.
constexpr std::size_t kNodeBytes = 64;
// What the clause searches keep for the next ones (Limits::cacheBytes at most): twice what
// the facts take, so a run's memory grows with its training file, and at least all that the
// searches of the benchmark's training sets of 80 pages keep.
constexpr std::size_t kCachePerFactByte = 2;
constexpr std::size_t kCacheFloorBytes = std::size_t(48) << 20;
const char* const kVariableNames[] = {"X", "Y", "Z", "U", "V", "W", "A", "B", "C", "D", "E", "F", "G", "H"};
constexpr int kVariableNameCount = int(sizeof(kVariableNames) / sizeof(kVariableNames[0]));
const char* const kCriteria[] = {"poscov", "negcov", "cost", "domain", "numlet", "perneg", "posiniz", "range"};

// A training file the learner cannot use, or a run past its limits.
class LearnError : public VeltraError {
public:
    using VeltraError::VeltraError;
};

[[noreturn]] void Fail(int line, const QString& what)
{
    throw LearnError(line > 0 ? QStringLiteral("line %1: %2").arg(line).arg(what) : what);
}

// Numbers of rules and reports: six decimals at most.
constexpr int kDecimals = 6;

QString NumberText(double value)
{
    return Description::DecimalTerm(value, kDecimals).text;
}

// Using aliases kept short: the clause search speaks of literals and slots all the time.
using Rules::Slot;
using Lit = Rules::CompiledLiteral;

// The facts of one object.
struct World {
    QString name;
    int line = 0;
    Rules::Facts facts;
    std::int64_t given = 0;
};

// What the search knows of a predicate of the engine's table.
struct Predicate {
    QString name;
    int arity = 0;
    bool numeric = true;  // every value seen is a number
    bool seen = false;    // some object holds a fact of it
    double observedLow = std::numeric_limits<double>::infinity();
    double observedHigh = -std::numeric_limits<double>::infinity();
    bool declared = false;  // a descriptor gives its range real(low,high)
    double declaredLow = 0;
    double declaredHigh = 0;
    int derivedBy = kNone;  // the first background clause whose head it is

    double DomainLow() const { return declared ? std::min(declaredLow, observedLow) : std::min(0.0, observedLow); }
    double DomainHigh() const { return declared ? std::max(declaredHigh, observedHigh) : std::max(1e6, observedHigh); }
};

struct Concept {
    Literal item;  // as the concept list gives it
    int predicateName = 0;
    int arity = 0;
    int value = 0;
};

struct LearntClause {
    int number = 0;
    int conceptIndex = 0;  // in the concept list
    int order = 0;         // in the order of learning
    int covered = 0;       // training examples it covers
    double precision = 1;  // of its positives among them, corrected for few: (p + 1) / (p + n + 2)
    std::vector<Lit> body;
    std::vector<int> targets;  // the training targets it covers (see Learner::m_targetKey), sorted
    QString text;
};

struct Background {
    Rules::CompiledClause clause;
    QString text;
};

struct Example {
    int world = 0;
    int target = 0;  // the object and arguments of its target, one number per pair
    std::vector<int> args;
    bool positive = false;
    bool remaining = true;
    QString text;
};

// Runs of numbers side by side, one run per item: item i holds the numbers from starts[i] to
// starts[i + 1]. The search keeps many short runs; one allocation for all of them keeps them
// small.
struct Runs {
    std::vector<int> starts{0};
    std::vector<int> numbers;

    size_t Count() const { return starts.size() - 1; }
    std::span<const int> Run(size_t i) const
    {
        return {numbers.data() + starts[i], numbers.data() + starts[i + 1]};
    }
    void EndRun() { starts.push_back(int(numbers.size())); }
    void Fit()
    {
        starts.shrink_to_fit();
        numbers.shrink_to_fit();
    }
    std::size_t Bytes() const { return (starts.capacity() + numbers.capacity()) * sizeof(int); }
};

// A clause while it grows: its body and, for every example it still covers, the bindings of
// its variables that satisfy it (at most Limits::maxTuples of them).
struct State {
    std::vector<Lit> body;
    int variables = 0;
    // Per cover: the example, and its bindings (`variables` values each).
    std::vector<int> examples;
    Runs tuples;
    int p = 0;     // remaining positives covered
    int n = 0;     // negatives covered
    int pAll = 0;  // positives covered, those already covered by earlier clauses too
    bool truncated = false;
    std::string key;  // the body, literal by literal, as bytes
    // The distinct values of some of its variables per cover (in the order of the variables,
    // sorted), by the set of variables.
    mutable std::map<unsigned, Runs> projections;
    // What each literal shape gives over the covers, by the shape's key.
    mutable std::unordered_map<std::string, std::unique_ptr<const struct ShapeValues>> shapes;
    // What it holds, and whether the cache counts it (see Learner::m_stateCache).
    mutable std::size_t bytes = 0;
    mutable bool cached = false;
    mutable int uses = 0;  // searches that came back to it
    mutable std::uint64_t lastUse = 0;
};
using StatePtr = std::shared_ptr<State>;

// What one literal shape (a predicate with its arguments, the value left open) gives over the
// examples a clause covers: for a nominal predicate the covers per value, for a numeric one
// the smallest and largest value per cover.
struct ShapeValues {
    // Nominal: the values seen, ascending, each with the covers (indexes) that have it.
    std::vector<int> values;
    Runs coversByValue;
    // Numeric: per cover with a value, its smallest and largest (constants of the table).
    struct Extremes {
        int cover;
        int low;
        int high;
    };
    std::vector<Extremes> extremes;

    std::size_t Bytes() const
    {
        return sizeof(ShapeValues) + values.capacity() * sizeof(int) + coversByValue.Bytes() +
               extremes.capacity() * sizeof(Extremes);
    }
};

void AppendKey(std::string& key, const Slot& slot)
{
    key.push_back(char(slot.kind));
    key.append(reinterpret_cast<const char*>(&slot.id), sizeof slot.id);
    if (slot.kind == Slot::Kind::Interval) {
        key.append(reinterpret_cast<const char*>(&slot.low), sizeof slot.low);
        key.append(reinterpret_cast<const char*>(&slot.high), sizeof slot.high);
    }
}

void AppendKey(std::string& key, const Lit& literal)
{
    key.append(reinterpret_cast<const char*>(&literal.predicate), sizeof literal.predicate);
    key.push_back(char(literal.args.size()));
    for (const Slot& slot : literal.args) AppendKey(key, slot);
    AppendKey(key, literal.value);
}

struct Candidate {
    int parent = 0;  // index into the beam
    Lit literal;
    int newVariables = 0;
    int p = 0, n = 0, pAll = 0;
    int literals = 0;   // of the refined clause's body
    int variables = 0;  // of the refined clause, head included
    double range = 0;   // the share of their domains its numeric tests admit
    double gain = 0;
    double score = 0;  // the gain, or the gain one literal further for a literal that only links
    int order = 0;
};

double Info(int p, int n)
{
    return std::log2(double(p) / double(p + n));
}

double Gain(int p, int n, int p0, int n0)
{
    if (p == 0) return 0;
    return double(p) * (Info(p, n) - Info(p0, n0));
}

class Learner {
public:
    Learner(const Description::File& training, const ObjectSource& objects, const Limits& limits,
            const StatusSink& status)
        : m_training(training),
          m_objects(objects),
          m_limits(limits),
          m_status(status),
          m_budget(limits.maxSeconds),
          m_matcher(m_symbols, m_budget)
    {
    }

    void Prepare()
    {
        m_parameters = ReadParameters(m_training);
        ReadConcepts();
        ReadDescriptors();
        CompileBackground();
        ReadObjects();
        if (m_worlds.empty()) Fail(0, QStringLiteral("the training file holds no object"));
        std::size_t factBytes = 0;
        for (const World& world : m_worlds) factBytes += world.facts.Bytes();
        m_cacheBound = std::min(m_limits.cacheBytes, std::max(kCacheFloorBytes, kCachePerFactByte * factBytes));
    }

    Result Run()
    {
        Prepare();
        WriteHeaderReport();
        int number = 0;
        std::vector<LearntClause> learnt;
        for (size_t c = 0; c < m_concepts.size(); ++c) {
            Status(QStringLiteral("concept %1 of %2: %3")
                       .arg(c + 1)
                       .arg(m_concepts.size())
                       .arg(ConceptText(m_concepts[c])));
            for (LearntClause& clause : LearnConcept(m_concepts[c])) {
                clause.conceptIndex = int(c);
                clause.order = int(learnt.size());
                learnt.push_back(std::move(clause));
            }
        }
        std::vector<std::pair<const Concept*, LearntClause>> rules;
        for (LearntClause& clause : OrderRules(std::move(learnt)))
            rules.emplace_back(&m_concepts[size_t(clause.conceptIndex)], std::move(clause));
        for (auto& rule : rules) rule.second.number = ++number;
        // Labels are learnt one against the others, so an area no rule labels is the one a
        // peer's multi-class model would give its default: the label most areas have.
        // Areas of none of the labels count as a label of their own: when they are the most,
        // an area no rule labels is best left without.
        int labels = 0, unlabelled = 0;
        for (const Concept& c : m_concepts) labels += IsLabel(c) ? 1 : 0;
        for (const auto& area : m_areaLabelled) unlabelled += area.second ? 0 : 1;
        if (!m_parameters.defaultLabel || labels < 2 || m_defaultPositives <= unlabelled) m_defaultLabel = nullptr;
        Result result;
        result.rules = number;
        result.ruleText = RuleText(rules);
        m_report << QString() << QStringLiteral("rules: %1").arg(number);
        if (m_defaultLabel)
            m_report << QStringLiteral(
                            "default %1: %2, the label of most areas (%3 of %4), for the areas no rule labels")
                            .arg(number + 1)
                            .arg(ConceptText(*m_defaultLabel))
                            .arg(m_defaultPositives)
                            .arg(m_areaLabelled.size());
        result.report = m_report;
        Status(QStringLiteral("learnt %1 rules").arg(number));
        return result;
    }

private:
    void Status(const QString& line)
    {
        if (m_status) m_status(line);
    }

    // ---- reading ----

    int PredicateIndex(const QString& name, int arity)
    {
        const int index = m_table.Of(name, arity);
        SyncPredicates();
        return index;
    }

    // Search data for every predicate of the engine's table.
    void SyncPredicates()
    {
        while (int(m_predicates.size()) < m_table.Count()) {
            Predicate predicate;
            predicate.name = m_table.Name(int(m_predicates.size()));
            predicate.arity = m_table.Arity(int(m_predicates.size()));
            m_predicates.push_back(predicate);
        }
    }

    static QString ConceptText(const Concept& c) { return c.item.ToText(); }

    // label(_)=.true: one of the labels an area may have.
    bool IsLabel(const Concept& c) const { return c.arity == 1 && m_symbols.Text(c.value) == QLatin1String("true"); }

    void ReadConcepts()
    {
        if (!m_training.hasConceptList) Fail(0, QStringLiteral("the training file has no concept_list"));
        if (m_training.concepts.empty()) Fail(0, QStringLiteral("the concept list names no concept to learn"));
        for (const Literal& item : m_training.concepts) {
            if (item.arguments.empty())
                Fail(item.line, QStringLiteral("the concept %1 has no argument").arg(item.ToText()));
            if (int(item.arguments.size()) > m_limits.maxVariables || int(item.arguments.size()) > kVariableNameCount)
                Fail(item.line, QStringLiteral("the concept %1 has too many arguments").arg(item.ToText()));
            for (const Term& argument : item.arguments)
                if (argument.kind != Term::Kind::Variable)
                    Fail(item.line, QStringLiteral("the arguments of the concept %1 must be \"_\"").arg(item.ToText()));
            if (!item.value.IsConstant())
                Fail(item.line, QStringLiteral("the concept %1 needs a value").arg(item.ToText()));
            Concept c;
            c.item = item;
            c.predicateName = m_symbols.OfName(item.predicate);
            c.arity = int(item.arguments.size());
            c.value = m_symbols.Of(item.value);
            bool repeated = false;
            for (const Concept& other : m_concepts)
                repeated = repeated ||
                           (other.predicateName == c.predicateName && other.arity == c.arity && other.value == c.value);
            if (!repeated) m_concepts.push_back(c);
        }
    }

    // descriptor(width(block)=.width,real(1,640),0): the range of a numeric predicate.
    void ReadDescriptors()
    {
        for (const Term& descriptor : m_training.descriptors) {
            if (descriptor.args.size() < 2 || descriptor.args[0].kind != Term::Kind::Fact) continue;
            const Term& left = descriptor.args[0].args[0];
            const Term& kind = descriptor.args[1];
            if (kind.kind != Term::Kind::Compound || kind.text != QLatin1String("real") || kind.args.size() != 2 ||
                kind.args[0].kind != Term::Kind::Number || kind.args[1].kind != Term::Kind::Number)
                continue;
            const int arity = left.kind == Term::Kind::Compound ? int(left.args.size()) : 0;
            Predicate& predicate = m_predicates[size_t(PredicateIndex(left.text, arity))];
            predicate.declared = true;
            predicate.declaredLow = std::min(kind.args[0].number, kind.args[1].number);
            predicate.declaredHigh = std::max(kind.args[0].number, kind.args[1].number);
        }
        // Shares of the page's extent cannot leave it; ranks are left open, since other pages
        // have more blocks than the training pages.
        for (int i = 0; i < PageRelative::kThousandths; ++i) {
            Predicate& predicate = m_predicates[size_t(PredicateIndex(QLatin1String(PageRelative::kPredicates[i]), 1))];
            if (predicate.declared) continue;
            predicate.declared = true;
            predicate.declaredLow = 0;
            predicate.declaredHigh = 1000;
        }
    }

    void CompileBackground()
    {
        for (const Clause& clause : m_training.background) {
            Background compiled;
            try {
                compiled.clause = Rules::Compile(clause, Rules::ClauseKind::Background, m_symbols, m_table);
            } catch (const Rules::ClauseError& e) {
                if (e.fault() == Rules::ClauseError::Fault::IntervalInHead)
                    Fail(clause.line,
                         QStringLiteral("bk %1: an interval cannot be the value of a head").arg(clause.number));
                Fail(clause.line, QStringLiteral("bk %1: the variable %2 of the head does not occur in the body")
                                      .arg(clause.number)
                                      .arg(e.variable()));
            }
            SyncPredicates();
            for (const Lit& head : compiled.clause.head) {
                Predicate& predicate = m_predicates[size_t(head.predicate)];
                if (predicate.derivedBy == kNone) predicate.derivedBy = int(m_background.size());
            }
            compiled.text = Description::BackgroundClauseText(clause);
            m_background.push_back(std::move(compiled));
            m_backgroundClauses.push_back(m_background.back().clause);
        }
    }

    void ReadObjects()
    {
        m_objects([this](const Description::Object& object) {
            World world;
            world.name = object.name;
            world.line = object.line;
            Rules::AddObjectFacts(object, m_symbols, m_table, world.facts, m_warnings);
            SyncPredicates();
            world.given = world.facts.Count();
            PageRelative::Derive(world.facts, m_symbols, m_table);
            Rules::Chain(world.facts, m_backgroundClauses, m_matcher, m_budget, m_limits.maxSteps, m_limits.maxFacts,
                         world.name);
            SyncPredicates();
            world.facts.Compact();
            const int index = int(m_worlds.size());
            m_worlds.push_back(std::move(world));
            for (const Literal& target : object.targets) {
                if (!Rules::IsGround(target)) {
                    m_warnings << QStringLiteral("line %1: the target %2 is not ground; left out")
                                      .arg(target.line)
                                      .arg(target.ToText());
                    continue;
                }
                m_targets.push_back({index, target});
            }
        });
        for (const World& world : m_worlds)
            for (int p = 0; p < world.facts.PredicateSlots(); ++p) {
                const Rules::Relation* relation = world.facts.Find(p);
                if (!relation) continue;
                Predicate& predicate = m_predicates[size_t(p)];
                predicate.seen = true;
                for (int r = 0; r < relation->Rows(); ++r) {
                    const int value = relation->Row(r)[relation->Width() - 1];
                    if (!m_symbols.IsNumber(value)) {
                        predicate.numeric = false;
                        continue;
                    }
                    predicate.observedLow = std::min(predicate.observedLow, m_symbols.Number(value));
                    predicate.observedHigh = std::max(predicate.observedHigh, m_symbols.Number(value));
                }
            }
        // A predicate of no argument cannot take a variable of the clause.
        for (Predicate& predicate : m_predicates)
            if (predicate.arity == 0) predicate.seen = false;
        // A page's shares and ranks carry to pages of other books, its blocks' layout units do
        // not: the shares are tried first, so they win ties, and with page_measures(relative)
        // the measures they stand for are not tested where a page has them.
        bool relative = false;
        for (const Predicate& predicate : m_predicates)
            relative = relative || (predicate.seen && IsPageRelative(predicate));
        for (int pass = 0; pass < 2; ++pass)
            for (size_t p = 0; p < m_predicates.size(); ++p) {
                if (IsPageRelative(m_predicates[p]) != (pass == 0)) continue;
                if (relative && !m_parameters.absoluteMeasures && IsPageMeasure(m_predicates[p])) continue;
                m_searchOrder.push_back(int(p));
            }
    }

    // Where a page's blocks lie in layout units. Pages are held at one resolution, so a block's
    // size in layout units measures its type and lines alike in every book; where it lies
    // depends on the book's format and margins.
    static bool IsPageMeasure(const Predicate& predicate)
    {
        return predicate.arity == 1 &&
               (predicate.name == QLatin1String("x_pos_centre") || predicate.name == QLatin1String("y_pos_centre"));
    }

    static bool IsPageRelative(const Predicate& predicate)
    {
        if (predicate.arity != 1) return false;
        for (const char* name : PageRelative::kPredicates)
            if (predicate.name == QLatin1String(name)) return true;
        return false;
    }

    // ---- report ----

    static QString LefText(const std::vector<Criterion>& lef)
    {
        QStringList items;
        for (const Criterion& c : lef)
            items << QStringLiteral("[%1,%2,%3]")
                         .arg(c.name, c.maximise ? QStringLiteral("max") : QStringLiteral("min"),
                              QString::number(c.tolerance, 'f', 1));
        return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
    }

    void WriteHeaderReport()
    {
        const Parameters& p = m_parameters;
        QStringList flags;
        for (bool on : p.verbosity) flags << (on ? QStringLiteral("on") : QStringLiteral("off"));
        m_report << QStringLiteral("parameters: best_lef %1, ps_lef %2, maxstar %3, consistent %4, max_ps %5, "
                                   "verbosity(%6)")
                        .arg(LefText(p.bestLef), LefText(p.psLef))
                        .arg(p.maxstar)
                        .arg(p.consistent)
                        .arg(p.maxPs)
                        .arg(flags.join(QLatin1Char(',')));
        m_report << QStringLiteral("noise %1, min_pos %2: a clause may cover negative examples up to that share of "
                                   "the examples it covers, and covers at least min_pos positives not covered "
                                   "before (at most a fifth of the concept's positives, at least one)")
                        .arg(NumberText(p.noise))
                        .arg(p.minPos);
        m_report << QStringLiteral("page_measures %1: %2")
                        .arg(p.absoluteMeasures ? QStringLiteral("all") : QStringLiteral("relative"),
                             p.absoluteMeasures
                                 ? QStringLiteral("clauses may test the blocks' positions in layout units")
                                 : QStringLiteral("where pages have the shares and ranks of their blocks, clauses test "
                                                  "those, not the blocks' positions in layout units"));
        m_report << QStringLiteral("how they are used: a clause grows one literal at a time; the partial clauses "
                                   "of the beam (at most maxstar) are ranked by information gain, ties broken by "
                                   "ps_lef; a clause that covers no negative example is consistent and grows no "
                                   "further; the search for one clause stops once it has found `consistent` "
                                   "consistent clauses or its clauses hold max_ps literals, and the consistent "
                                   "clause chosen is the best by best_lef, then by information gain; a tolerance "
                                   "is a share of the criterion's spread over the candidates.");
        m_report << QStringLiteral("criteria: poscov positives still uncovered that the clause covers; negcov "
                                   "negatives covered; posiniz all positives covered; perneg percentage of the "
                                   "negatives covered; numlet body literals; cost body literals plus the variables "
                                   "they introduce; range the share of their domains the numeric tests admit; "
                                   "domain is not used (it never separates two clauses).");
        std::int64_t facts = 0, derived = 0;
        for (const World& world : m_worlds) {
            facts += world.given;
            derived += world.facts.Count() - world.given;
        }
        m_report << QStringLiteral("objects: %1, facts: %2, derived by background clauses: %3, background clauses: %4")
                        .arg(m_worlds.size())
                        .arg(facts)
                        .arg(derived)
                        .arg(m_background.size());
        if (p.verbosity[0])
            for (const World& world : m_worlds)
                m_report << QStringLiteral("  object '%1' (line %2): %3 facts, %4 derived")
                                .arg(world.name)
                                .arg(world.line)
                                .arg(world.given)
                                .arg(world.facts.Count() - world.given);
        for (const QString& warning : m_warnings) m_report << QStringLiteral("  warning: ") + warning;
        Status(QStringLiteral("read %1 objects").arg(m_worlds.size()));
    }

    // ---- learning ----

    std::vector<LearntClause> LearnConcept(const Concept& c)
    {
        m_examples.clear();
        m_stateCache.clear();
        m_cachedBytes = 0;
        for (const auto& [world, target] : m_targets) {
            if (m_symbols.OfName(target.predicate) != c.predicateName || int(target.arguments.size()) != c.arity)
                continue;
            Example example;
            example.world = world;
            for (const Term& argument : target.arguments) example.args.push_back(m_symbols.Of(argument));
            example.positive = m_symbols.Of(target.value) == c.value;
            std::vector<int> key{world};
            key.insert(key.end(), example.args.begin(), example.args.end());
            example.target = int(m_targetKey.emplace(std::move(key), int(m_targetKey.size())).first->second);
            if (example.positive) m_positiveConcepts.emplace(example.target, int(&c - m_concepts.data()));
            example.text = QStringLiteral("'%1' %2").arg(m_worlds[size_t(world)].name, target.ToText());
            m_examples.push_back(std::move(example));
        }
        int positives = 0;
        for (const Example& e : m_examples) positives += e.positive ? 1 : 0;
        m_negatives = int(m_examples.size()) - positives;
        if (IsLabel(c)) {
            if (positives > m_defaultPositives) {
                m_defaultLabel = &c;
                m_defaultPositives = positives;
            }
            for (const Example& e : m_examples) m_areaLabelled[{e.world, e.args[0]}] |= e.positive;
        }
        m_report << QString()
                 << QStringLiteral("concept %1: %2 positive, %3 negative examples")
                        .arg(ConceptText(c))
                        .arg(positives)
                        .arg(m_negatives);
        if (m_parameters.verbosity[1])
            for (const Example& e : m_examples)
                m_report << QStringLiteral("  %1 %2").arg(e.positive ? "+" : "-", e.text);
        std::vector<LearntClause> clauses;
        if (positives == 0) {
            m_report << QStringLiteral("  no positive example: no rule");
            return clauses;
        }
        // A clause that covers fewer positives than this memorises rather than generalises.
        m_minPositives = std::clamp(positives / 5, 1, std::max(1, m_parameters.minPos));
        int left = positives;
        while (left > 0) {
            m_budget.CheckTime();
            std::vector<Lit> body;
            if (!FindClause(c, body)) {
                if (m_minPositives > 1)
                    m_report << QStringLiteral("  no clause covers %1 or more of the %2 positive examples left")
                                    .arg(m_minPositives)
                                    .arg(left);
                else
                    m_report << QStringLiteral("  no consistent clause covers the %1 positive examples left").arg(left);
                if (m_parameters.verbosity[1])
                    for (const Example& e : m_examples)
                        if (e.positive && e.remaining) m_report << QStringLiteral("    uncovered: %1").arg(e.text);
                break;
            }
            Prune(c, body);
            Characterise(c, body);
            int newlyCovered = 0, allCovered = 0, negativesCovered = 0;
            std::vector<int> covered;
            for (Example& e : m_examples) {
                if (!Covers(c, body, e, e.positive)) continue;
                covered.push_back(e.target);
                if (!e.positive) {
                    ++negativesCovered;
                } else {
                    ++allCovered;
                    if (e.remaining) {
                        e.remaining = false;
                        ++newlyCovered;
                    }
                }
            }
            if (newlyCovered == 0 || !Acceptable(allCovered, negativesCovered)) {
                m_report << QStringLiteral("  the clause found does not hold up on the examples: %1 left uncovered")
                                .arg(left);
                break;
            }
            left -= newlyCovered;
            LearntClause clause;
            clause.body = body;
            clause.covered = allCovered + negativesCovered;
            clause.precision = double(allCovered + 1) / double(clause.covered + 2);
            std::sort(covered.begin(), covered.end());
            clause.targets = std::move(covered);
            clause.text = ClauseText(c, body);
            m_report << QStringLiteral("  clause %1: %2").arg(clauses.size() + 1).arg(clause.text)
                     << QStringLiteral("    covers %1 positive (%2 not covered before), %3 negative; %4 left")
                            .arg(allCovered)
                            .arg(newlyCovered)
                            .arg(negativesCovered)
                            .arg(left);
            Status(QStringLiteral("  clause %1 covers %2 positive examples, %3 left")
                       .arg(clauses.size() + 1)
                       .arg(newlyCovered)
                       .arg(left));
            clauses.push_back(std::move(clause));
        }
        return clauses;
    }

    // The order of the rules. The recogniser gives an area the labels of the rules that hold
    // in their order and a page the class of the first, so the first rule that holds should be
    // the one most likely right. Rules go by their precision on the training examples, corrected
    // for rules of few examples; where two rules of different concepts both hold for training
    // examples, the one right on more of those goes first, whatever their precisions: that is
    // what the training pages tell of the areas they compete for. Conflicting evidence (a cycle)
    // is settled by precision.
    std::vector<LearntClause> OrderRules(std::vector<LearntClause> learnt) const
    {
        std::stable_sort(learnt.begin(), learnt.end(),
                         [](const LearntClause& a, const LearntClause& b) { return a.precision > b.precision; });
        const size_t count = learnt.size();
        const auto right = [&](const LearntClause& rule, int target) {
            const auto [first, last] = m_positiveConcepts.equal_range(target);
            for (auto it = first; it != last; ++it)
                if (it->second == rule.conceptIndex) return 1;
            return 0;
        };
        std::vector<std::vector<size_t>> after(count);  // i goes before each of after[i]
        std::vector<int> before(count, 0);
        for (size_t i = 0; i < count; ++i)
            for (size_t j = i + 1; j < count; ++j) {
                if (learnt[i].conceptIndex == learnt[j].conceptIndex) continue;
                std::vector<int> both;
                std::set_intersection(learnt[i].targets.begin(), learnt[i].targets.end(), learnt[j].targets.begin(),
                                      learnt[j].targets.end(), std::back_inserter(both));
                int rightI = 0, rightJ = 0;
                for (int target : both) {
                    rightI += right(learnt[i], target);
                    rightJ += right(learnt[j], target);
                }
                if (rightI == rightJ) continue;
                const size_t winner = rightI > rightJ ? i : j, loser = rightI > rightJ ? j : i;
                after[winner].push_back(loser);
                ++before[loser];
            }
        std::vector<LearntClause> ordered;
        std::vector<bool> placed(count, false);
        while (ordered.size() < count) {
            size_t next = count;
            for (size_t i = 0; i < count && next == count; ++i)
                if (!placed[i] && before[i] == 0) next = i;
            for (size_t i = 0; i < count && next == count; ++i)
                if (!placed[i]) next = i;
            placed[next] = true;
            for (size_t k : after[next]) --before[k];
            ordered.push_back(std::move(learnt[next]));
        }
        return ordered;
    }

    // Whether the clause holds for the example, by backtracking. A match past the step budget
    // counts as covering a negative example and as not covering a positive one.
    bool Covers(const Concept& c, const std::vector<Lit>& body, const Example& e, bool positive)
    {
        int variables = c.arity;
        for (const Lit& literal : body)
            for (const Slot& slot : literal.args)
                if (slot.kind == Slot::Kind::Variable) variables = std::max(variables, slot.id + 1);
        std::vector<int> binding(size_t(variables), kNone);
        for (int i = 0; i < c.arity; ++i) binding[size_t(i)] = e.args[size_t(i)];
        m_budget.Reset(m_limits.maxSteps);
        try {
            return m_matcher.Solve(m_worlds[size_t(e.world)].facts, body, binding, [] { return true; });
        } catch (const Rules::StepLimit&) {
            return !positive;
        }
    }

    // Drops literals, last first, that the clause does not need to exclude the negatives it
    // excludes.
    void Prune(const Concept& c, std::vector<Lit>& body)
    {
        const int allowed = NegativesCovered(c, body, std::numeric_limits<int>::max());
        for (int i = int(body.size()) - 1; i >= 0; --i) {
            std::vector<Lit> shorter = body;
            shorter.erase(shorter.begin() + i);
            // A literal that introduces a variable another literal uses stays.
            bool needed = false;
            for (const Slot& slot : body[size_t(i)].args) {
                if (slot.kind != Slot::Kind::Variable || slot.id < c.arity) continue;
                bool introducedHere = true;
                for (int j = 0; j < i; ++j)
                    for (const Slot& other : body[size_t(j)].args)
                        if (other.kind == Slot::Kind::Variable && other.id == slot.id) introducedHere = false;
                if (!introducedHere) continue;
                for (size_t j = size_t(i) + 1; j < body.size(); ++j)
                    for (const Slot& other : body[j].args)
                        if (other.kind == Slot::Kind::Variable && other.id == slot.id) needed = true;
            }
            if (needed) continue;
            if (NegativesCovered(c, shorter, allowed + 1) <= allowed) body = std::move(shorter);
        }
        Renumber(c, body);
    }

    // The one value an example's argument has for a nominal predicate of one argument, or
    // kNone when it has none or several.
    int NominalValue(const Example& e, int predicate, int argument) const
    {
        const Rules::Relation* relation = m_worlds[size_t(e.world)].facts.Find(predicate);
        if (!relation || relation->Width() != 2) return kNone;
        const std::span<const int> rows = relation->RowsWith(0, e.args[size_t(argument)]);
        return rows.size() == 1 ? relation->Row(rows[0])[1] : kNone;
    }

    // Adds the nominal properties of the head's arguments that every positive the clause covers
    // shares and some negative lacks (an area's block type): the training pages may hold no
    // negative the clause would cover without them, but other pages do. Such a test costs the
    // clause none of its positives.
    void Characterise(const Concept& c, std::vector<Lit>& body)
    {
        std::vector<const Example*> positives;
        for (const Example& e : m_examples)
            if (e.positive && Covers(c, body, e, true)) positives.push_back(&e);
        if (positives.empty()) return;
        for (size_t pi = 0; pi < m_predicates.size(); ++pi) {
            const Predicate& predicate = m_predicates[pi];
            if (!predicate.seen || predicate.numeric || predicate.arity != 1) continue;
            for (int argument = 0; argument < c.arity; ++argument) {
                const int value = NominalValue(*positives.front(), int(pi), argument);
                bool shared = value != kNone, lacked = false;
                for (const Example* e : positives) shared = shared && NominalValue(*e, int(pi), argument) == value;
                for (const Example& e : m_examples)
                    lacked = lacked || (!e.positive && NominalValue(e, int(pi), argument) != value);
                // A value the file leaves blank tells nothing of other pages.
                if (!shared || !lacked || (!m_symbols.IsNumber(value) && m_symbols.Text(value).trimmed().isEmpty()))
                    continue;
                Lit literal;
                literal.predicate = int(pi);
                literal.args.push_back(Rules::VariableSlot(argument));
                literal.value = Slot();
                literal.value.id = value;
                if (std::find(body.begin(), body.end(), literal) == body.end()) body.push_back(literal);
            }
        }
    }

    // The negative examples the clause covers, counted up to `enough`.
    int NegativesCovered(const Concept& c, const std::vector<Lit>& body, int enough)
    {
        int n = 0;
        for (const Example& e : m_examples)
            if (!e.positive && Covers(c, body, e, false) && ++n >= enough) break;
        return n;
    }

    // Whether a clause that covers p positive and n negative training examples may be kept.
    bool Acceptable(int p, int n) const { return n == 0 || double(n) <= m_parameters.noise * double(p + n) + 1e-9; }

    // Variables numbered in the order they first appear, after the head's.
    static void Renumber(const Concept& c, std::vector<Lit>& body)
    {
        std::map<int, int> map;
        for (int i = 0; i < c.arity; ++i) map[i] = i;
        int next = c.arity;
        for (Lit& literal : body)
            for (Slot& slot : literal.args)
                if (slot.kind == Slot::Kind::Variable) {
                    auto it = map.find(slot.id);
                    if (it == map.end()) it = map.emplace(slot.id, next++).first;
                    slot.id = it->second;
                }
    }

    StatePtr StartState(const Concept& c)
    {
        // Every search of a concept starts from the same clause, so what its shapes give is
        // kept with the others.
        if (auto it = m_stateCache.find(std::string()); it != m_stateCache.end()) {
            Count(*it->second);
            Used(*it->second);
            return it->second;
        }
        auto made = std::make_shared<State>();
        State& state = *made;
        state.variables = c.arity;
        for (size_t i = 0; i < m_examples.size(); ++i) {
            state.examples.push_back(int(i));
            state.tuples.numbers.insert(state.tuples.numbers.end(), m_examples[i].args.begin(),
                                        m_examples[i].args.end());
            state.tuples.EndRun();
        }
        state.tuples.Fit();
        Count(state);
        Keep(made);
        return made;
    }

    void Count(State& state) const
    {
        state.p = state.n = state.pAll = 0;
        for (const int example : state.examples) {
            const Example& e = m_examples[size_t(example)];
            if (!e.positive) {
                ++state.n;
            } else {
                ++state.pAll;
                if (e.remaining) ++state.p;
            }
        }
    }

    // The state of the clause with one more literal. What a body covers does not change while
    // a concept is learnt, only which of its positives are left, so states are kept for the
    // searches that follow, within the cache's bound.
    StatePtr Extend(const State& parent, const Lit& literal, int newVariables)
    {
        std::string key = parent.key;
        AppendKey(key, literal);
        if (auto it = m_stateCache.find(key); it != m_stateCache.end()) {
            Count(*it->second);
            Used(*it->second);
            return it->second;
        }
        auto made = std::make_shared<State>();
        State& state = *made;
        state.key = std::move(key);
        state.body = parent.body;
        state.body.push_back(literal);
        state.variables = parent.variables + newVariables;
        state.truncated = parent.truncated;
        const std::vector<Lit> body{literal};
        const size_t width = size_t(parent.variables);
        for (size_t ci = 0; ci < parent.examples.size(); ++ci) {
            const int example = parent.examples[ci];
            const World& world = m_worlds[size_t(m_examples[size_t(example)].world)];
            const std::span<const int> bindings = parent.tuples.Run(ci);
            std::set<std::vector<int>> tuples;
            bool full = false;
            m_budget.Reset(m_limits.maxSteps);
            try {
                std::vector<int> binding;
                for (size_t t = 0; t + width <= bindings.size() && !full; t += width) {
                    binding.assign(bindings.begin() + std::ptrdiff_t(t), bindings.begin() + std::ptrdiff_t(t + width));
                    binding.resize(size_t(state.variables), kNone);
                    m_matcher.Solve(world.facts, body, binding, [&] {
                        tuples.insert(binding);
                        full = int(tuples.size()) >= m_limits.maxTuples;
                        return full;
                    });
                }
            } catch (const Rules::StepLimit&) {
                full = true;
            }
            if (full) state.truncated = true;
            if (tuples.empty()) continue;
            state.examples.push_back(example);
            for (const std::vector<int>& tuple : tuples)
                state.tuples.numbers.insert(state.tuples.numbers.end(), tuple.begin(), tuple.end());
            state.tuples.EndRun();
        }
        state.examples.shrink_to_fit();
        state.tuples.Fit();
        Count(state);
        Keep(made);
        return made;
    }

    // Keeps a state for later searches. What the cache holds stays within its bound: past
    // it, the states used longest ago are let go (those a search still holds live on with it).
    void Keep(const StatePtr& made)
    {
        State& state = *made;
        state.bytes = sizeof(State) + 2 * state.key.capacity() + state.body.capacity() * sizeof(Lit) +
                      state.examples.capacity() * sizeof(int) + state.tuples.Bytes();
        for (const Lit& literal : state.body) state.bytes += literal.args.capacity() * sizeof(Slot);
        state.cached = true;
        Used(state);
        m_cachedBytes += state.bytes;
        m_stateCache.emplace(state.key, made);
        Trim();
    }

    // Counts what a state gained; a state the cache holds makes the cache grow.
    void Grew(const State& state, std::size_t bytes)
    {
        state.bytes += bytes;
        if (!state.cached) return;
        m_cachedBytes += bytes;
        Trim();
    }

    void Used(const State& state)
    {
        ++state.uses;
        state.lastUse = ++m_uses;
    }

    // The searches of a concept come back to the same clauses in the same order, so the
    // states used longest ago are those the next search needs first: the ones let go are
    // those used least, the oldest of them first.
    void Trim()
    {
        if (m_cachedBytes <= m_cacheBound) return;
        // Down to three quarters of the bound, so the sorting is paid once per many states.
        std::vector<std::tuple<int, std::uint64_t, const std::string*>> byUse;
        byUse.reserve(m_stateCache.size());
        for (const auto& [key, state] : m_stateCache) byUse.emplace_back(state->uses, state->lastUse, &key);
        std::sort(byUse.begin(), byUse.end());
        const std::size_t target = m_cacheBound / 4 * 3;
        for (const auto& [uses, last, key] : byUse) {
            if (m_cachedBytes <= target) break;
            const auto it = m_stateCache.find(*key);
            m_cachedBytes -= it->second->bytes;
            it->second->cached = false;
            m_stateCache.erase(it);
        }
    }

    const ShapeValues& EvaluateShape(const State& state, const Lit& shape, bool numeric)
    {
        std::string key;
        AppendKey(key, shape);
        if (auto it = state.shapes.find(key); it != state.shapes.end()) return *it->second;
        auto made = std::make_unique<ShapeValues>();
        ShapeValues& values = *made;
        // The literal's variables are all distinct and only those of the clause are bound, so
        // what it gives an example depends on the tuples' values of those variables alone:
        // each distinct combination is looked up once.
        std::vector<std::pair<int, int>>& bound = m_scratchBound;  // variable, argument position
        bound.clear();
        unsigned mask = 0;
        for (size_t i = 0; i < shape.args.size(); ++i)
            if (shape.args[i].id < state.variables) {
                bound.emplace_back(shape.args[i].id, int(i));
                mask |= 1u << unsigned(shape.args[i].id);
            }
        std::sort(bound.begin(), bound.end());
        const size_t k = bound.size();
        const Runs& projection = Projection(state, mask);
        std::vector<int>& seen = m_scratchSeen;
        std::vector<std::pair<int, int>>& valueCovers = m_scratchValueCovers;
        valueCovers.clear();
        for (size_t ci = 0; ci < state.examples.size(); ++ci) {
            const World& world = m_worlds[size_t(m_examples[size_t(state.examples[ci])].world)];
            const Rules::Relation* relation = world.facts.Find(shape.predicate);
            if (!relation || relation->Width() != int(shape.args.size()) + 1) continue;
            const std::span<const int> keys = projection.Run(ci);
            double low = std::numeric_limits<double>::infinity(), high = -low;
            int lowId = kNone, highId = kNone;
            seen.clear();
            m_budget.Reset(m_limits.maxSteps);
            try {
                for (size_t at = 0; at < keys.size(); at += k) {
                    const int* key = keys.data() + at;
                    // The fewest rows among those of the bound arguments.
                    std::span<const int> candidates;
                    bool none = false;
                    for (size_t b = 0; b < k; ++b) {
                        const std::span<const int> rows = relation->RowsWith(bound[b].second, key[b]);
                        if (rows.empty()) {
                            none = true;
                            break;
                        }
                        if (b == 0 || rows.size() < candidates.size()) candidates = rows;
                    }
                    if (none) continue;
                    for (const int r : candidates) {
                        m_budget.Step();
                        const int* row = relation->Row(r);
                        bool match = true;
                        for (size_t b = 0; match && b < k; ++b) match = row[bound[b].second] == key[b];
                        if (!match) continue;
                        const int value = row[shape.args.size()];
                        if (numeric) {
                            const double n = m_symbols.Number(value);
                            if (n < low) {
                                low = n;
                                lowId = value;
                            }
                            if (n > high) {
                                high = n;
                                highId = value;
                            }
                        } else {
                            seen.push_back(value);
                        }
                    }
                }
            } catch (const Rules::StepLimit&) {
            }
            if (numeric && low <= high) values.extremes.push_back({int(ci), lowId, highId});
            std::sort(seen.begin(), seen.end());
            seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
            for (int value : seen) valueCovers.emplace_back(value, int(ci));
        }
        values.extremes.shrink_to_fit();
        // Covers came in ascending order, so each value's covers stay in that order.
        std::stable_sort(valueCovers.begin(), valueCovers.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t i = 0; i < valueCovers.size(); ++i) {
            if (i > 0 && valueCovers[i].first != valueCovers[i - 1].first) values.coversByValue.EndRun();
            if (i == 0 || valueCovers[i].first != valueCovers[i - 1].first) values.values.push_back(valueCovers[i].first);
            values.coversByValue.numbers.push_back(valueCovers[i].second);
        }
        if (!valueCovers.empty()) values.coversByValue.EndRun();
        values.values.shrink_to_fit();
        values.coversByValue.Fit();
        Grew(state, values.Bytes() + 2 * key.capacity() + kNodeBytes);
        return *state.shapes.emplace(std::move(key), std::move(made)).first->second;
    }

    // Per cover of the state, the distinct values its tuples give the variables of `mask`, in
    // the order of the variables, k values per key; made once per state and set of variables.
    const Runs& Projection(const State& state, unsigned mask)
    {
        auto it = state.projections.find(mask);
        if (it != state.projections.end()) return it->second;
        std::vector<int> variables;
        for (int v = 0; v < state.variables; ++v)
            if (mask & (1u << unsigned(v))) variables.push_back(v);
        const size_t width = size_t(state.variables);
        Runs projection;
        projection.starts.reserve(state.examples.size() + 1);
        std::vector<int>& keys = m_scratchKeys;
        for (size_t ci = 0; ci < state.examples.size(); ++ci) {
            const std::span<const int> tuples = state.tuples.Run(ci);
            keys.clear();
            for (size_t t = 0; t + width <= tuples.size(); t += width)
                for (int v : variables) keys.push_back(tuples[t + size_t(v)]);
            UniqueKeys(keys, variables.size());
            projection.numbers.insert(projection.numbers.end(), keys.begin(), keys.end());
            projection.EndRun();
        }
        projection.Fit();
        Grew(state, projection.Bytes() + kNodeBytes);
        return state.projections.emplace(mask, std::move(projection)).first->second;
    }

    // Sorts the keys of k values each and keeps each once.
    void UniqueKeys(std::vector<int>& keys, size_t k)
    {
        if (k == 1) {
            std::sort(keys.begin(), keys.end());
            keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
            return;
        }
        const size_t count = keys.size() / k;
        std::vector<int>& order = m_scratchOrder;
        order.resize(count);
        for (size_t i = 0; i < count; ++i) order[i] = int(i);
        const int* data = keys.data();
        auto less = [&](int a, int b) {
            return std::lexicographical_compare(data + size_t(a) * k, data + size_t(a + 1) * k, data + size_t(b) * k,
                                                data + size_t(b + 1) * k);
        };
        std::sort(order.begin(), order.end(), less);
        std::vector<int>& unique = m_scratchUnique;
        unique.clear();
        for (size_t i = 0; i < count; ++i) {
            const int* key = data + size_t(order[i]) * k;
            if (!unique.empty() && std::equal(key, key + k, unique.end() - std::ptrdiff_t(k))) continue;
            unique.insert(unique.end(), key, key + k);
        }
        keys.swap(unique);
    }

    struct Counts {
        int p = 0, n = 0, pAll = 0;
    };

    Counts CountCovers(const State& state, std::span<const int> coverIndexes) const
    {
        Counts counts;
        for (int ci : coverIndexes) {
            const Example& e = m_examples[size_t(state.examples[size_t(ci)])];
            if (!e.positive) {
                ++counts.n;
            } else {
                ++counts.pAll;
                if (e.remaining) ++counts.p;
            }
        }
        return counts;
    }

    // Every literal that refines the clause: each predicate with each way of placing the
    // clause's variables and new ones among its arguments (at least one old variable, a new
    // one only where the predicate is nominal), with each value seen for a nominal
    // predicate, and with the best thresholds at midpoints for a numeric one. onlyVariablesFrom
    // > 0 asks for literals on the variables from that index on, with no new variable.
    void Refinements(const State& state, int onlyVariablesFrom, const std::function<void(Candidate&&)>& add)
    {
        Used(state);
        for (const int index : m_searchOrder) {
            const size_t pi = size_t(index);
            const Predicate& predicate = m_predicates[pi];
            if (!predicate.seen) continue;
            std::vector<int> placement(size_t(predicate.arity), 0);
            // Each position: 0..variables-1 an old variable, `variables` a new one.
            const int choices = state.variables + 1;
            std::function<void(int)> place = [&](int position) {
                if (position == predicate.arity) {
                    EmitShape(state, int(pi), placement, onlyVariablesFrom, add);
                    return;
                }
                for (int choice = 0; choice < choices; ++choice) {
                    placement[size_t(position)] = choice;
                    place(position + 1);
                }
            };
            place(0);
        }
    }

    void EmitShape(const State& state, int pi, const std::vector<int>& placement, int onlyVariablesFrom,
                   const std::function<void(Candidate&&)>& add)
    {
        const Predicate& predicate = m_predicates[size_t(pi)];
        const int fresh = state.variables;
        int newVariables = 0;
        bool old = false, focus = onlyVariablesFrom <= 0;
        std::set<int> used;
        for (int choice : placement) {
            if (choice == fresh) {
                ++newVariables;
                continue;
            }
            if (!used.insert(choice).second) return;  // one variable twice
            old = true;
            if (onlyVariablesFrom > 0 && choice >= onlyVariablesFrom) focus = true;
        }
        if (!old || !focus) return;
        if (newVariables > 0 && (predicate.numeric || onlyVariablesFrom > 0)) return;
        if (state.variables + newVariables > m_limits.maxVariables ||
            state.variables + newVariables > kVariableNameCount)
            return;
        Lit shape;
        shape.predicate = pi;
        int next = fresh;
        for (int choice : placement) shape.args.push_back(Rules::VariableSlot(choice == fresh ? next++ : choice));
        shape.value = Rules::VariableSlot(next);
        if (++m_candidatesTried > m_limits.maxCandidatesPerSearch) return;
        const ShapeValues& values = EvaluateShape(state, shape, predicate.numeric);
        if (!predicate.numeric) {
            for (size_t vi = 0; vi < values.values.size(); ++vi) {
                const int value = values.values[vi];
                const std::span<const int> covers = values.coversByValue.Run(vi);
                Lit literal = shape;
                literal.value = Slot();
                literal.value.id = value;
                if (std::find(state.body.begin(), state.body.end(), literal) != state.body.end()) continue;
                const Counts counts = CountCovers(state, covers);
                if (counts.p == 0) continue;
                if (counts.p == state.p && counts.n == state.n && newVariables == 0) continue;
                Candidate candidate;
                candidate.literal = literal;
                candidate.newVariables = newVariables;
                candidate.p = counts.p;
                candidate.n = counts.n;
                candidate.pAll = counts.pAll;
                add(std::move(candidate));
            }
            return;
        }
        Thresholds(state, shape, values, add);
    }

    // The numeric tests value <= t and value >= t with t at a midpoint between two values
    // seen: for each side the one of best gain and the widest that covers no negative.
    void Thresholds(const State& state, const Lit& shape, const ShapeValues& values,
                    const std::function<void(Candidate&&)>& add)
    {
        const Predicate& predicate = m_predicates[size_t(shape.predicate)];
        for (int side = 0; side < 2; ++side) {
            // side 0: value <= t, the examples by their smallest value; side 1: value >= t, by their largest.
            std::vector<std::pair<double, int>> order;
            for (const ShapeValues::Extremes& e : values.extremes)
                order.emplace_back(side == 0 ? m_symbols.Number(e.low) : -m_symbols.Number(e.high), e.cover);
            std::stable_sort(order.begin(), order.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            Counts counts;
            std::set<std::pair<double, double>> emitted;
            double bestGain = -1;
            int bestEnd = -1;
            int pureEnd = -1;
            std::vector<Counts> prefix;
            for (size_t i = 0; i < order.size(); ++i) {
                const Example& e = m_examples[size_t(state.examples[size_t(order[i].second)])];
                if (!e.positive) {
                    ++counts.n;
                } else {
                    ++counts.pAll;
                    if (e.remaining) ++counts.p;
                }
                prefix.push_back(counts);
                const bool cut = i + 1 == order.size() || order[i + 1].first > order[i].first;
                if (!cut || counts.p == 0) continue;
                const double gain = Gain(counts.p, counts.n, state.p, state.n);
                if (gain > bestGain + 1e-12) {
                    bestGain = gain;
                    bestEnd = int(i);
                }
                if (counts.n == 0) pureEnd = int(i);
            }
            for (int end : {bestEnd, pureEnd}) {
                if (end < 0) continue;
                const Counts& c = prefix[size_t(end)];
                if (c.p == state.p && c.n == state.n) continue;
                const double here = side == 0 ? order[size_t(end)].first : -order[size_t(end)].first;
                double threshold;
                if (size_t(end) + 1 < order.size()) {
                    const double next = side == 0 ? order[size_t(end) + 1].first : -order[size_t(end) + 1].first;
                    threshold = (here + next) / 2;
                } else {
                    threshold = side == 0 ? predicate.DomainHigh() : predicate.DomainLow();
                }
                Lit literal = shape;
                literal.value = Slot();
                literal.value.kind = Slot::Kind::Interval;
                literal.value.low = side == 0 ? predicate.DomainLow() : threshold;
                literal.value.high = side == 0 ? threshold : predicate.DomainHigh();
                if (!emitted.insert({literal.value.low, literal.value.high}).second) continue;
                if (TooNarrow(state.body, literal)) continue;
                if (std::find(state.body.begin(), state.body.end(), literal) != state.body.end()) continue;
                Candidate candidate;
                candidate.literal = literal;
                candidate.p = c.p;
                candidate.n = c.n;
                candidate.pAll = c.pAll;
                add(std::move(candidate));
            }
        }
    }

    // Whether the test leaves, with the clause's other tests of the same value, a window
    // narrower than a fiftieth of the values the predicate takes: such a window picks out a
    // few examples rather than a property.
    bool TooNarrow(const std::vector<Lit>& body, const Lit& test) const
    {
        double low = test.value.low, high = test.value.high;
        bool both = false;
        for (const Lit& other : body) {
            if (other.predicate != test.predicate || other.value.kind != Slot::Kind::Interval || other.args != test.args)
                continue;
            low = std::max(low, other.value.low);
            high = std::min(high, other.value.high);
            both = true;
        }
        const Predicate& predicate = m_predicates[size_t(test.predicate)];
        return both && high - low < (predicate.observedHigh - predicate.observedLow) / 50;
    }

    double CriterionValue(const QString& name, const Candidate& c) const
    {
        if (name == QLatin1String("poscov")) return c.p;
        if (name == QLatin1String("negcov")) return c.n;
        if (name == QLatin1String("posiniz")) return c.pAll;
        if (name == QLatin1String("perneg")) return m_negatives == 0 ? 0 : 100.0 * c.n / m_negatives;
        if (name == QLatin1String("numlet")) return c.literals;
        if (name == QLatin1String("cost")) return c.literals + c.variables;
        if (name == QLatin1String("range")) return c.range;
        return 0;  // domain
    }

    double RangeOf(const std::vector<Lit>& body) const
    {
        double share = 0;
        for (const Lit& literal : body) {
            if (literal.value.kind != Slot::Kind::Interval) continue;
            const Predicate& p = m_predicates[size_t(literal.predicate)];
            const double spread = p.DomainHigh() - p.DomainLow();
            share += spread > 0 ? (literal.value.high - literal.value.low) / spread : 1;
        }
        return share;
    }

    // The index of the best candidate of `pool` by the score (when asked), then by the
    // criteria in order, each keeping the candidates within its tolerance of the best, then by
    // order of generation.
    size_t LefBest(const std::vector<size_t>& pool, const std::vector<Candidate>& candidates,
                   const std::vector<Criterion>& lef, bool scoreFirst, bool gainAfter,
                   bool fewerNegativesAfter = false) const
    {
        std::vector<size_t> kept = pool;
        auto filter = [&](const std::function<double(const Candidate&)>& value, bool maximise, double tolerance) {
            double best = maximise ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
            double low = std::numeric_limits<double>::infinity(), high = -low;
            for (size_t k : kept) {
                const double v = value(candidates[k]);
                best = maximise ? std::max(best, v) : std::min(best, v);
                low = std::min(low, v);
                high = std::max(high, v);
            }
            const double slack = tolerance * (high - low) + 1e-9 * std::max(1.0, std::fabs(best));
            std::vector<size_t> next;
            for (size_t k : kept)
                if (std::fabs(value(candidates[k]) - best) <= slack) next.push_back(k);
            kept = std::move(next);
        };
        if (scoreFirst) filter([](const Candidate& c) { return c.score; }, true, 0);
        for (const Criterion& criterion : lef)
            filter([&](const Candidate& c) { return CriterionValue(criterion.name, c); }, criterion.maximise,
                   criterion.tolerance);
        if (fewerNegativesAfter) filter([](const Candidate& c) { return c.n; }, false, 0);
        if (gainAfter) filter([](const Candidate& c) { return c.gain; }, true, 0);
        size_t best = kept.front();
        for (size_t k : kept)
            if (candidates[k].order < candidates[best].order) best = k;
        return best;
    }

    // The best gain one literal further, over the new variables of the candidate.
    double LookAhead(const State& parent, const Candidate& candidate)
    {
        const StatePtr linked = Extend(parent, candidate.literal, candidate.newVariables);
        double best = 0;
        Refinements(*linked, parent.variables,
                    [&](Candidate&& next) { best = std::max(best, Gain(next.p, next.n, parent.p, parent.n)); });
        return best;
    }

    // Beam search for one consistent clause over the positives left; false when none is found.
    bool FindClause(const Concept& c, std::vector<Lit>& body)
    {
        m_candidatesTried = 0;
        std::vector<StatePtr> beam{StartState(c)};
        std::vector<char> endsInLink{0};  // per clause of the beam: its last literal only links
        if (beam[0]->n == 0) {
            body.clear();
            if (m_parameters.verbosity[2]) m_report << QStringLiteral("  selection: the empty body covers no negative");
            return true;
        }
        const int startPositives = beam[0]->p;
        std::vector<Candidate> consistent, noisy;
        std::vector<std::vector<Lit>> consistentBodies, noisyBodies;
        int order = 0;
        for (int depth = 1; depth <= m_parameters.maxPs; ++depth) {
            std::vector<Candidate> candidates;
            std::set<QString> seen;
            for (size_t b = 0; b < beam.size(); ++b) {
                Refinements(*beam[b], 0, [&](Candidate&& candidate) {
                    std::vector<Lit> whole = beam[b]->body;
                    whole.push_back(candidate.literal);
                    // The same clause reached through another order of its literals.
                    QStringList texts;
                    for (const Lit& literal : whole) texts << LiteralText(literal);
                    texts.sort();
                    if (!seen.insert(texts.join(QLatin1Char(';'))).second) return;
                    candidate.parent = int(b);
                    candidate.order = order++;
                    candidate.literals = int(whole.size());
                    candidate.variables = beam[b]->variables + candidate.newVariables;
                    candidate.range = RangeOf(whole);
                    candidate.gain = Gain(candidate.p, candidate.n, beam[b]->p, beam[b]->n);
                    candidate.score = candidate.gain;
                    candidates.push_back(std::move(candidate));
                });
            }
            std::vector<size_t> open;
            for (size_t i = 0; i < candidates.size(); ++i) {
                Candidate& candidate = candidates[i];
                const State& parent = *beam[size_t(candidate.parent)];
                if (candidate.n == 0) {
                    if (candidate.p < m_minPositives) continue;
                    std::vector<Lit> whole = parent.body;
                    whole.push_back(candidate.literal);
                    // Bindings dropped on the way: make sure on the examples themselves.
                    if (parent.truncated && NegativesCovered(c, whole, 1) > 0) continue;
                    if (m_parameters.verbosity[4])
                        m_report << QStringLiteral("  consistent: %1 (%2 positive, %3 in all)")
                                        .arg(ClauseText(c, whole))
                                        .arg(candidate.p)
                                        .arg(candidate.pAll);
                    consistent.push_back(candidate);
                    consistentBodies.push_back(std::move(whole));
                    continue;
                }
                if (candidate.p >= m_minPositives && candidate.newVariables == 0 &&
                    Acceptable(candidate.pAll, candidate.n)) {
                    // A clause that tolerates a few negatives; it still grows, as a consistent
                    // one may be found further on.
                    std::vector<Lit> whole = parent.body;
                    whole.push_back(candidate.literal);
                    if (!parent.truncated || Acceptable(candidate.pAll, NegativesCovered(c, whole, m_negatives + 1))) {
                        if (m_parameters.verbosity[4])
                            m_report << QStringLiteral("  accepted: %1 (%2 positive, %3 in all, %4 negative)")
                                            .arg(ClauseText(c, whole))
                                            .arg(candidate.p)
                                            .arg(candidate.pAll)
                                            .arg(candidate.n);
                        noisy.push_back(candidate);
                        noisyBodies.push_back(std::move(whole));
                    }
                }
                if (depth == m_parameters.maxPs) continue;
                // A literal that only links a new variable gains nothing itself: it is worth
                // what it allows one literal further, and that literal comes next, not another
                // link (chains of links only multiply the bindings a clause carries).
                if (candidate.newVariables > 0 && candidate.gain <= 1e-12) {
                    if (endsInLink[size_t(candidate.parent)]) continue;
                    candidate.score = LookAhead(parent, candidate);
                }
                if (candidate.score > 1e-12) open.push_back(i);
            }
            if (int(consistent.size()) >= m_parameters.consistent || open.empty()) break;
            // A longer clause covers no more than its parent: once one covers every positive
            // left, the search cannot find one that covers more.
            bool coversAll = false;
            for (const Candidate& candidate : consistent) coversAll = coversAll || candidate.p == startPositives;
            if (coversAll) break;
            std::vector<StatePtr> next;
            std::vector<char> nextEndsInLink;
            std::vector<size_t> pool = open;
            while (!pool.empty() && int(next.size()) < m_parameters.maxstar) {
                const size_t best = LefBest(pool, candidates, m_parameters.psLef, true, false);
                const Candidate& chosen = candidates[best];
                next.push_back(Extend(*beam[size_t(chosen.parent)], chosen.literal, chosen.newVariables));
                nextEndsInLink.push_back(chosen.newVariables > 0 && chosen.gain <= 1e-12);
                if (m_parameters.verbosity[3])
                    m_report << QStringLiteral("  beam %1.%2: %3 (gain %4, %5 positive, %6 negative)")
                                    .arg(depth)
                                    .arg(next.size())
                                    .arg(ClauseText(c, next.back()->body))
                                    .arg(QString::number(chosen.score, 'f', 3))
                                    .arg(chosen.p)
                                    .arg(chosen.n);
                pool.erase(std::find(pool.begin(), pool.end(), best));
            }
            beam = std::move(next);
            endsInLink = std::move(nextEndsInLink);
            if (m_candidatesTried > m_limits.maxCandidatesPerSearch) {
                m_report << QStringLiteral("  warning: the search stopped after %1 literal shapes")
                                .arg(m_limits.maxCandidatesPerSearch);
                break;
            }
        }
        if (consistent.empty() && noisy.empty()) return false;
        if (noisy.empty()) {
            std::vector<size_t> pool(consistent.size());
            for (size_t i = 0; i < pool.size(); ++i) pool[i] = i;
            const size_t best = LefBest(pool, consistent, m_parameters.bestLef, false, true);
            body = consistentBodies[best];
            if (m_parameters.verbosity[2])
                m_report << QStringLiteral("  selection: %1 of %2 consistent clauses (%3 positive)")
                                .arg(ClauseText(c, body))
                                .arg(consistent.size())
                                .arg(consistent[best].p);
            return true;
        }
        // Consistent and noise-tolerant clauses compete by best_lef; of those it cannot tell
        // apart the one covering fewer negatives is taken.
        const size_t consistentCount = consistent.size();
        std::vector<Candidate> all = std::move(consistent);
        all.insert(all.end(), noisy.begin(), noisy.end());
        std::vector<size_t> pool(all.size());
        for (size_t i = 0; i < pool.size(); ++i) pool[i] = i;
        const size_t best = LefBest(pool, all, m_parameters.bestLef, false, true, true);
        body = best < consistentCount ? consistentBodies[best] : noisyBodies[best - consistentCount];
        if (m_parameters.verbosity[2])
            m_report << QStringLiteral("  selection: %1 of %2 clauses (%3 positive, %4 negative)")
                            .arg(ClauseText(c, body))
                            .arg(all.size())
                            .arg(all[best].p)
                            .arg(all[best].n);
        return true;
    }

    // ---- writing ----

    static QString VariableName(int index) { return QLatin1String(kVariableNames[index]); }

    // Numbers as the rule files write them; a name quoted when it cannot be a bare atom.
    Term ConstantTerm(int id) const
    {
        return m_symbols.IsNumber(id) ? Description::DecimalTerm(m_symbols.Number(id), kDecimals)
                                      : Description::NameTerm(m_symbols.Text(id));
    }

    Term SlotTerm(const Slot& slot) const
    {
        switch (slot.kind) {
        case Slot::Kind::Variable: return Description::VariableTerm(VariableName(slot.id));
        case Slot::Kind::Constant: return ConstantTerm(slot.id);
        case Slot::Kind::Interval:
            return Description::IntervalTerm(Description::DecimalTerm(slot.low, kDecimals),
                                             Description::DecimalTerm(slot.high, kDecimals));
        }
        return Term();
    }

    Literal WrittenLiteral(const Lit& literal) const
    {
        std::vector<Term> args;
        for (const Slot& slot : literal.args) args.push_back(SlotTerm(slot));
        return Description::Fact(m_predicates[size_t(literal.predicate)].name, std::move(args),
                                 SlotTerm(literal.value));
    }

    QString LiteralText(const Lit& literal) const { return WrittenLiteral(literal).ToText(); }

    Literal HeadOf(const Concept& c) const
    {
        std::vector<Term> args;
        for (int i = 0; i < c.arity; ++i) args.push_back(Description::VariableTerm(VariableName(i)));
        return Description::Fact(c.item.predicate, std::move(args), ConstantTerm(c.value));
    }

    Description::Clause ClauseOf(const Concept& c, const std::vector<Lit>& body, int number) const
    {
        Description::Clause clause;
        clause.number = number;
        clause.head.push_back(HeadOf(c));
        for (const Lit& literal : body) clause.body.push_back(WrittenLiteral(literal));
        return clause;
    }

    // The head and body lists of a clause, as the reports name a clause.
    QString ClauseText(const Concept& c, const std::vector<Lit>& body) const
    {
        const Description::Clause clause = ClauseOf(c, body, 0);
        return Description::ListText(clause.head) + QLatin1Char(',') + Description::ListText(clause.body);
    }

    QString RuleText(const std::vector<std::pair<const Concept*, LearntClause>>& rules) const
    {
        std::vector<Literal> items;
        for (const Concept& c : m_concepts) items.push_back(c.item);
        QString text = Description::ConceptListText(items) + QStringLiteral("\n\n");
        // The background clauses the rules rely on, and those these rely on in turn.
        std::vector<bool> used(m_background.size(), false);
        std::vector<int> pending;
        auto need = [&](const std::vector<Lit>& body) {
            for (const Lit& literal : body)
                for (size_t b = 0; b < m_background.size(); ++b)
                    for (const Lit& head : m_background[b].clause.head)
                        if (head.predicate == literal.predicate && !used[b]) {
                            used[b] = true;
                            pending.push_back(int(b));
                        }
        };
        for (const auto& rule : rules) need(rule.second.body);
        while (!pending.empty()) {
            const int b = pending.back();
            pending.pop_back();
            need(m_background[size_t(b)].clause.body);
        }
        bool any = false;
        for (size_t b = 0; b < m_background.size(); ++b)
            if (used[b]) {
                text += m_background[b].text + QLatin1Char('\n');
                any = true;
            }
        if (any) text += QLatin1Char('\n');
        for (const auto& [c, clause] : rules)
            text += Description::RuleClauseText(ClauseOf(*c, clause.body, clause.number)) + QLatin1Char('\n');
        if (m_defaultLabel)
            text += Description::DefaultClauseText(ClauseOf(*m_defaultLabel, {}, int(rules.size()) + 1)) +
                    QLatin1Char('\n');
        return text;
    }

    const Description::File& m_training;
    ObjectSource m_objects;
    Limits m_limits;
    StatusSink m_status;
    Rules::Budget m_budget;
    Rules::Symbols m_symbols;
    Rules::Predicates m_table;
    Rules::Matcher m_matcher;
    Parameters m_parameters;
    std::vector<Concept> m_concepts;
    std::vector<Predicate> m_predicates;
    std::vector<int> m_searchOrder;  // predicates as refinements try them
    std::map<std::pair<QString, int>, int> m_predicateIndex;
    std::vector<Background> m_background;
    std::vector<Rules::CompiledClause> m_backgroundClauses;
    std::vector<World> m_worlds;
    std::vector<std::pair<int, Literal>> m_targets;
    std::vector<Example> m_examples;
    int m_negatives = 0;
    int m_minPositives = 1;                   // of the concept being learnt
    const Concept* m_defaultLabel = nullptr;  // the label of most positive examples
    int m_defaultPositives = 0;
    std::map<std::pair<int, int>, bool> m_areaLabelled;  // (world, area): some label is true
    // The object and arguments of each target, numbered, and the concepts each is an example of.
    std::map<std::vector<int>, int> m_targetKey;
    std::multimap<int, int> m_positiveConcepts;  // target -> concept
    int m_candidatesTried = 0;
    // The states of the concept being learnt by their bodies (the empty body too), with what
    // they hold, and a count of uses to let go of those used longest ago.
    std::unordered_map<std::string, StatePtr> m_stateCache;
    std::size_t m_cachedBytes = 0;
    std::uint64_t m_uses = 0;
    std::size_t m_cacheBound = 0;
    // Buffers reused by every shape evaluated.
    std::vector<std::pair<int, int>> m_scratchBound;
    std::vector<int> m_scratchSeen, m_scratchOrder, m_scratchUnique, m_scratchKeys;
    std::vector<std::pair<int, int>> m_scratchValueCovers;
    QStringList m_warnings;
    QStringList m_report;
};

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
        if (!(criterion.tolerance >= 0 && criterion.tolerance <= 1))
            Fail(item.line, QStringLiteral("the tolerance of %1 must lie between 0 and 1").arg(criterion.name));
        lef.push_back(criterion);
    }
    return lef;
}

int ReadCount(const Term& clause, int lowest, int highest)
{
    if (clause.args.size() != 1 || clause.args[0].kind != Term::Kind::Number ||
        clause.args[0].number != std::floor(clause.args[0].number))
        Fail(clause.line, QStringLiteral("%1 needs one whole number").arg(clause.text));
    const double n = clause.args[0].number;
    if (n < 0) Fail(clause.line, QStringLiteral("%1 cannot be negative").arg(clause.text));
    return int(std::clamp(n, double(lowest), double(highest)));
}

ObjectSource ObjectsOf(const Description::File& training)
{
    return [&training](const ObjectVisitor& visit) {
        for (const Description::Object& object : training.objects) visit(object);
    };
}

}  // namespace

Parameters ReadParameters(const Description::File& training)
{
    Parameters parameters;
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
            parameters.maxPs = ReadCount(clause, 0, 20);
        } else if (name == QLatin1String("verbosity")) {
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

Status Learn(const Description::File& training, const ObjectSource& objects, const Limits& limits,
             const StatusSink& status, Result& result)
{
    return CatchAsStatus([&] { result = Learner(training, objects, limits, status).Run(); });
}

Status CheckTraining(const Description::File& training, const Limits& limits)
{
    return CatchAsStatus([&] { Learner(training, ObjectsOf(training), limits, {}).Prepare(); });
}

Status Learn(const Description::File& training, const Limits& limits, const StatusSink& status, Result& result)
{
    return CatchAsStatus([&] { result = Learner(training, ObjectsOf(training), limits, status).Run(); });
}

}  // namespace Naxo

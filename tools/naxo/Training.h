// What the learner reads from a training file and what every part of the clause search
// shares: the concepts, the predicates with their ranges, the background clauses, and the
// objects as worlds of facts, each with its targets.
#pragma once

#include "tools/naxo/Learner.h"

#include "relational/rules/RuleEngine.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace Naxo {

using Description::Clause;
using Description::Literal;
using Description::Term;

constexpr int kNone = Rules::kUnbound;
inline const char* const kVariableNames[] = {"X", "Y", "Z", "U", "V", "W", "A", "B", "C", "D", "E", "F", "G", "H"};
constexpr int kVariableNameCount = int(sizeof(kVariableNames) / sizeof(kVariableNames[0]));

// A training file the learner cannot use, or a run past its limits.
class LearnError : public VeltraError {
public:
    using VeltraError::VeltraError;
};

[[noreturn]] void Fail(int line, const QString& what);

// Numbers of rules and reports: six decimals at most.
constexpr int kDecimals = 6;
QString NumberText(double value);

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
    bool shownByKind = false;  // a block's type where pages derive its kind: labels keep to the kind's values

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

// The parameters the file's parameter clauses set (the others keep their defaults). Throws,
// naming the line of a malformed one.
Parameters ReadParameters(const Description::File& training);

// The training file as the search sees it. Read throws a LearnError, naming the line where it
// can, when the file cannot be learnt from or a limit is passed.
struct Training {
    Training(const Description::File& training, const Limits& runLimits)
        : file(training),
          limits(runLimits),
          budget(runLimits.maxSeconds),
          matcher(symbols, budget)
    {
    }

    void Read(const ObjectSource& objects);

    // label(_)=.true: one of the labels an area may have.
    bool IsLabel(const Concept& c) const { return c.arity == 1 && symbols.Text(c.value) == QLatin1String("true"); }
    static QString ConceptText(const Concept& c) { return c.item.ToText(); }

    const Description::File& file;
    Limits limits;
    Rules::Budget budget;
    Rules::Symbols symbols;
    Rules::Predicates table;
    Rules::Matcher matcher;
    Parameters parameters;
    std::vector<Concept> concepts;
    std::vector<Predicate> predicates;
    std::vector<int> searchOrder;  // predicates as refinements try them
    std::vector<Background> background;
    std::vector<Rules::CompiledClause> backgroundClauses;
    std::vector<World> worlds;
    std::vector<std::pair<int, Literal>> targets;
    QStringList warnings;

private:
    int PredicateIndex(const QString& name, int arity);
    void SyncPredicates();
    void ReadConcepts();
    void ReadDescriptors();
    void CompileBackground();
    void ReadObjects(const ObjectSource& objects);
    static bool IsPageMeasure(const Predicate& predicate);
    static bool IsPageRelative(const Predicate& predicate);
};

}  // namespace Naxo

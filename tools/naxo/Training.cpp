#include "tools/naxo/Training.h"

#include "relational/rules/PageRelative.h"

namespace Naxo {

[[noreturn]] void Fail(int line, const QString& what)
{
    throw LearnError(line > 0 ? QStringLiteral("line %1: %2").arg(line).arg(what) : what);
}

QString NumberText(double value)
{
    return Description::DecimalTerm(value, kDecimals).text;
}

void Training::Read(const ObjectSource& objects)
{
    parameters = ReadParameters(file);
    ReadConcepts();
    if (!parameters.absoluteMeasures) {
        // A page's class may be told by its format, as the description gives it.
        const bool classes = std::any_of(concepts.begin(), concepts.end(), [](const Concept& c) {
            return c.arity == 1 && c.item.predicate == QLatin1String("class");
        });
        parameters.absoluteMeasures = classes;
    }
    ReadDescriptors();
    CompileBackground();
    ReadObjects(objects);
    if (worlds.empty()) Fail(0, QStringLiteral("the training file holds no object"));
}

int Training::PredicateIndex(const QString& name, int arity)
{
    const int index = table.Of(name, arity);
    SyncPredicates();
    return index;
}

// Search data for every predicate of the engine's table.
void Training::SyncPredicates()
{
    while (int(predicates.size()) < table.Count()) {
        Predicate predicate;
        predicate.name = table.Name(int(predicates.size()));
        predicate.arity = table.Arity(int(predicates.size()));
        predicates.push_back(predicate);
    }
}

void Training::ReadConcepts()
{
    if (!file.hasConceptList) Fail(0, QStringLiteral("the training file has no concept_list"));
    if (file.concepts.empty()) Fail(0, QStringLiteral("the concept list names no concept to learn"));
    for (const Literal& item : file.concepts) {
        if (item.arguments.empty())
            Fail(item.line, QStringLiteral("the concept %1 has no argument").arg(item.ToText()));
        if (int(item.arguments.size()) > limits.maxVariables || int(item.arguments.size()) > kVariableNameCount)
            Fail(item.line, QStringLiteral("the concept %1 has too many arguments").arg(item.ToText()));
        for (const Term& argument : item.arguments)
            if (argument.kind != Term::Kind::Variable)
                Fail(item.line, QStringLiteral("the arguments of the concept %1 must be \"_\"").arg(item.ToText()));
        if (!item.value.IsConstant())
            Fail(item.line, QStringLiteral("the concept %1 needs a value").arg(item.ToText()));
        Concept c;
        c.item = item;
        c.predicateName = symbols.OfName(item.predicate);
        c.arity = int(item.arguments.size());
        c.value = symbols.Of(item.value);
        bool repeated = false;
        for (const Concept& other : concepts)
            repeated = repeated ||
                       (other.predicateName == c.predicateName && other.arity == c.arity && other.value == c.value);
        if (!repeated) concepts.push_back(c);
    }
}

// descriptor(width(block)=.width,real(1,640),0): the range of a numeric predicate.
void Training::ReadDescriptors()
{
    for (const Term& descriptor : file.descriptors) {
        if (descriptor.args.size() < 2 || descriptor.args[0].kind != Term::Kind::Fact) continue;
        const Term& left = descriptor.args[0].args[0];
        const Term& kind = descriptor.args[1];
        if (kind.kind != Term::Kind::Compound || kind.text != QLatin1String("real") || kind.args.size() != 2 ||
            kind.args[0].kind != Term::Kind::Number || kind.args[1].kind != Term::Kind::Number)
            continue;
        const int arity = left.kind == Term::Kind::Compound ? int(left.args.size()) : 0;
        Predicate& predicate = predicates[size_t(PredicateIndex(left.text, arity))];
        predicate.declared = true;
        predicate.declaredLow = std::min(kind.args[0].number, kind.args[1].number);
        predicate.declaredHigh = std::max(kind.args[0].number, kind.args[1].number);
    }
    // Shares of the page's extent cannot leave it; ranks are left open, since other pages
    // have more blocks than the training pages.
    for (int i = 0; i < PageRelative::kThousandths; ++i) {
        Predicate& predicate = predicates[size_t(PredicateIndex(QLatin1String(PageRelative::kPredicates[i]), 1))];
        if (predicate.declared) continue;
        predicate.declared = true;
        predicate.declaredLow = 0;
        predicate.declaredHigh = 1000;
    }
}

void Training::CompileBackground()
{
    for (const Clause& clause : file.background) {
        Background compiled;
        try {
            compiled.clause = Rules::Compile(clause, Rules::ClauseKind::Background, symbols, table);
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
            Predicate& predicate = predicates[size_t(head.predicate)];
            if (predicate.derivedBy == kNone) predicate.derivedBy = int(background.size());
        }
        compiled.text = Description::BackgroundClauseText(clause);
        background.push_back(std::move(compiled));
        backgroundClauses.push_back(background.back().clause);
    }
}

void Training::ReadObjects(const ObjectSource& objects)
{
    objects([this](const Description::Object& object) {
        World world;
        world.name = object.name;
        world.line = object.line;
        // A predicate with a numeric range takes numbers only: a name among its values ("nan",
        // "inf", a word) would make it a symbolic one for every object.
        for (const Literal& fact : object.facts) {
            if (fact.value.kind == Term::Kind::Number) continue;
            const int p = table.Find(fact.predicate, int(fact.arguments.size()));
            if (p != kNone && size_t(p) < predicates.size() && predicates[size_t(p)].declared)
                Fail(fact.line, QStringLiteral("the value of %1 is not a number").arg(fact.ToText()));
        }
        Rules::AddObjectFacts(object, symbols, table, world.facts, warnings);
        SyncPredicates();
        world.given = world.facts.Count();
        PageRelative::Derive(world.facts, symbols, table);
        Rules::Chain(world.facts, backgroundClauses, matcher, budget, limits.maxSteps, limits.maxFacts, world.name);
        SyncPredicates();
        world.facts.Compact();
        const int index = int(worlds.size());
        worlds.push_back(std::move(world));
        for (const Literal& target : object.targets) {
            if (!Rules::IsGround(target)) {
                warnings << QStringLiteral("line %1: the target %2 is not ground; left out")
                                .arg(target.line)
                                .arg(target.ToText());
                continue;
            }
            targets.push_back({index, target});
        }
    });
    for (const World& world : worlds)
        for (int p = 0; p < world.facts.PredicateSlots(); ++p) {
            const Rules::Relation* relation = world.facts.Find(p);
            if (!relation) continue;
            Predicate& predicate = predicates[size_t(p)];
            predicate.seen = true;
            for (int r = 0; r < relation->Rows(); ++r) {
                const int value = relation->Row(r)[relation->Width() - 1];
                if (!symbols.IsNumber(value)) {
                    predicate.numeric = false;
                    continue;
                }
                predicate.observedLow = std::min(predicate.observedLow, symbols.Number(value));
                predicate.observedHigh = std::max(predicate.observedHigh, symbols.Number(value));
            }
        }
    // A predicate of no argument cannot take a variable of the clause.
    for (Predicate& predicate : predicates)
        if (predicate.arity == 0) predicate.seen = false;
    // A page's shares and ranks carry to pages of other books, its blocks' layout units do
    // not: the shares are tried first, so they win ties, and with page_measures(relative)
    // the measures they stand for are not tested where a page has them.
    bool relative = false, kinds = false;
    for (const Predicate& predicate : predicates) {
        relative = relative || (predicate.seen && IsPageRelative(predicate));
        kinds = kinds || (predicate.seen && predicate.arity == 1 && predicate.name == QLatin1String(PageRelative::kKindOf));
    }
    // Whether the block classifier calls a block of text "text" or "mixed" depends on the
    // book's type and paper: where pages derive the kind, the kinds a label keeps to are the
    // kind's. Clauses may still test the type (a form's blocks of boxes and text are mixed).
    for (Predicate& predicate : predicates)
        predicate.shownByKind = kinds && !*parameters.absoluteMeasures && predicate.arity == 1 &&
                                predicate.name == QLatin1String("type_of");
    for (int pass = 0; pass < 2; ++pass)
        for (size_t p = 0; p < predicates.size(); ++p) {
            if (IsPageRelative(predicates[p]) != (pass == 0)) continue;
            if (relative && !*parameters.absoluteMeasures && IsPageMeasure(predicates[p])) continue;
            searchOrder.push_back(int(p));
        }
}

// Where a page's blocks lie in layout units, and the page's size. Pages are held at one
// resolution, so a block's size in layout units measures its type and lines alike in every
// book; where it lies depends on the book's format and margins, and the page's size on the
// format and on how the volume was scanned.
bool Training::IsPageMeasure(const Predicate& predicate)
{
    static const char* const kMeasures[] = {"x_pos_centre", "y_pos_centre", "image_lenght", "image_width"};
    if (predicate.arity != 1) return false;
    for (const char* name : kMeasures)
        if (predicate.name == QLatin1String(name)) return true;
    return false;
}

bool Training::IsPageRelative(const Predicate& predicate)
{
    if (predicate.arity != 1) return false;
    for (const char* name : PageRelative::kPredicates)
        if (predicate.name == QLatin1String(name)) return true;
    return false;
}

}  // namespace Naxo

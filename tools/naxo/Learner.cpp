/*
 * Runs one learning run from start to end. Prepare reads the training objects, notes which
 * predicates give an area's size, row pitch, type height, kind and block type, and bounds the
 * clause-state cache. Run then learns each concept in turn by sequential covering in LearnConcept,
 * orders the clauses, and puts kind rules, no-role rules and size rules around them before writing
 * the rule text and report. LearnConcept fills shared maps that later steps read: areas to their
 * count of true labels, targets to numbers, and targets to the concepts they are positive for. For
 * that reason m_mostAreas must be chosen before any concept is learnt.
 */
#include "tools/naxo/Learner.h"

#include "relational/rules/PageRelative.h"
#include "tools/naxo/Learning.h"
#include "tools/naxo/RuleOrder.h"

#include <algorithm>
#include <limits>
#include <map>
#include <span>

namespace Naxo {

namespace {

// The fact a page description gives an area of two rows of type or more: the distance from
// one row to the next.
constexpr const char* kLinePitch = "line_pitch";
// The name of the numeric one-argument fact giving an area's type height. Prepare looks for it
// alongside kLinePitch.
constexpr const char* kTypeHeight = "type_height";

}  // namespace

// A predicate index stays kNone unless the named predicate is seen and has one argument of the
// required kind. If two predicates pass with the same name, the later one wins.
void Learner::Prepare()
{
    m_training.Read(m_objects);
    for (size_t pi = 0; pi < m_training.predicates.size(); ++pi) {
        const Predicate& predicate = m_training.predicates[pi];
        // Width, height, line pitch and type height count only as numeric predicates. Kind and
        // block type are looked up in the second loop, among the nominal ones.
        if (predicate.arity != 1 || !predicate.numeric || !predicate.seen) continue;
        if (predicate.name == QLatin1String("width")) m_widthPredicate = int(pi);
        if (predicate.name == QLatin1String("height")) m_heightPredicate = int(pi);
        if (predicate.name == QLatin1String(kLinePitch)) m_linePitchPredicate = int(pi);
        if (predicate.name == QLatin1String(kTypeHeight)) m_typeHeightPredicate = int(pi);
    }
    for (size_t pi = 0; pi < m_training.predicates.size(); ++pi) {
        const Predicate& predicate = m_training.predicates[pi];
        if (predicate.arity != 1 || predicate.numeric || !predicate.seen) continue;
        if (predicate.name == QLatin1String(PageRelative::kKindOf)) m_kindPredicate = int(pi);
        if (predicate.name == QLatin1String("type_of")) m_typePredicate = int(pi);
    }
    std::size_t factBytes = 0;
    for (const World& world : m_training.worlds) factBytes += world.facts.Bytes();
    // The cache of clause states gets a bound in proportion to the facts of all objects taken
    // together.
    m_states.Bound(factBytes);
}

Result Learner::Run()
{
    // Prepare and the header report come first, because the report reads the worlds, background
    // clauses and warnings that Prepare loads.
    Prepare();
    WriteHeaderReport();
    // This must come before LearnConcept. LearnConcept records m_defaultPositives,
    // m_defaultHalfSide and m_defaultHalfType only while it learns the concept this returns.
    m_mostAreas = CommonestLabel();
    int number = 0;
    std::vector<LearntClause> learnt;
    for (size_t c = 0; c < m_training.concepts.size(); ++c) {
        Status(QStringLiteral("concept %1 of %2: %3")
                   .arg(c + 1)
                   .arg(m_training.concepts.size())
                   .arg(Training::ConceptText(m_training.concepts[c])));
        for (LearntClause& clause : LearnConcept(m_training.concepts[c])) {
            clause.conceptIndex = int(c);
            // order numbers clauses across all concepts in the order they were learnt.
            // conceptIndex maps each clause back to its concept.
            clause.order = int(learnt.size());
            learnt.push_back(std::move(clause));
        }
    }
    for (Concept label : m_training.concepts) {
        // Each concept is copied with its value replaced by the atom false. The copies are kept in
        // the same order as m_training.concepts.
        label.item.value = Description::AtomTerm(QStringLiteral("false"));
        label.value = m_training.symbols.Of(label.item.value);
        m_falseLabels.push_back(label);
    }
    std::vector<std::pair<const Concept*, LearntClause>> rules;
    // The concept pointers point into m_training.concepts, so they stay valid only while that
    // vector is not resized.
    for (LearntClause& clause : OrderRules(std::move(learnt), m_positiveConcepts))
        rules.emplace_back(&m_training.concepts[size_t(clause.conceptIndex)], std::move(clause));
    // Labels are learnt one against the others, so an area no rule labels is the one a
    // peer's multi-class model would give its default: the label most areas have.
    // Areas of none of the labels count as a label of their own: when they are the most,
    // an area no rule labels is best left without.
    int labels = 0, unlabelled = 0;
    // unlabelled counts the areas seen as examples of some label but positive for none. For
    // example, counts {1, 0, 2} give 1.
    for (const Concept& c : m_training.concepts) labels += m_training.IsLabel(c) ? 1 : 0;
    for (const auto& area : m_areaLabelled) unlabelled += area.second ? 0 : 1;
    // The default is given only if the commonest label's positives outnumber the areas of no
    // label. For example, 40 against 55 gives no default. With no m_mostAreas, m_defaultPositives
    // stays 0 and this test fails.
    if (m_training.parameters.defaultLabel && labels >= 2 && m_defaultPositives > unlabelled)
        m_defaultLabel = m_mostAreas;
    // A label goes only to areas of the kinds that carried it: rules ahead of the others
    // answer it false for the rest.
    const std::vector<std::pair<const Concept*, LearntClause>> kinds = KindRules();
    // Kind rules go to the front, so they are written ahead of every learnt rule.
    rules.insert(rules.begin(), kinds.begin(), kinds.end());
    if (labels >= 2 && unlabelled > 0 && m_mostAreas) AddNoRoleRules(kinds, unlabelled, rules);
    if (m_defaultLabel) AddSizeRules(rules);
    // Rules are numbered 1 to n in their final order. number ends as n, and the default is
    // reported as rule n+1.
    for (auto& rule : rules) rule.second.number = ++number;
    // Where no training area carries two labels, an area gets one: the label of the rule
    // written first, the best supported, of those that hold.
    std::vector<const Concept*> exclusive;
    // all_of holds on an empty map too, so with two labels and no recorded areas every label is
    // still treated as exclusive.
    if (labels >= 2 &&
        std::all_of(m_areaLabelled.begin(), m_areaLabelled.end(), [](const auto& area) { return area.second <= 1; }))
        for (const Concept& c : m_training.concepts)
            if (m_training.IsLabel(c)) exclusive.push_back(&c);
    Result result;
    result.rules = number;
    result.ruleText = m_writer.RuleText(rules, m_defaultLabel, exclusive);
    m_report << QString() << QStringLiteral("rules: %1").arg(number);
    if (m_defaultLabel)
        m_report << QStringLiteral("default %1: %2, the label of most areas (%3 of %4), for the areas no rule labels")
                        .arg(number + 1)
                        .arg(Training::ConceptText(*m_defaultLabel))
                        .arg(m_defaultPositives)
                        .arg(m_areaLabelled.size());
    if (!exclusive.empty())
        m_report << QStringLiteral("one label an area: no training area has two, so of the labels whose rules "
                                   "hold for an area only the first rule's is given");
    result.report = m_report;
    Status(QStringLiteral("learnt %1 rules").arg(number));
    return result;
}

// Writes each criterion as name, max or min, and tolerance with one decimal. For example, the
// default bestLef gives [[poscov,max,0.0],[cost,min,0.0]].
QString Learner::LefText(const std::vector<Criterion>& lef)
{
    QStringList items;
    for (const Criterion& c : lef)
        items << QStringLiteral("[%1,%2,%3]")
                     .arg(c.name, c.maximise ? QStringLiteral("max") : QStringLiteral("min"),
                          QString::number(c.tolerance, 'f', 1));
    return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
}

void Learner::WriteHeaderReport()
{
    const Parameters& p = m_training.parameters;
    QStringList flags;
    // One word per verbosity flag, so the defaults read on,off,on,on,on.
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
    // absoluteMeasures is dereferenced here, so it must hold a value by this point.
    m_report << QStringLiteral("page_measures %1: %2")
                    .arg(*p.absoluteMeasures ? QStringLiteral("all") : QStringLiteral("relative"),
                         *p.absoluteMeasures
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
    for (const World& world : m_training.worlds) {
        facts += world.given;
        // Derived facts are those an object holds beyond the ones it was given, that is, those
        // added by background clauses.
        derived += world.facts.Count() - world.given;
    }
    m_report << QStringLiteral("objects: %1, facts: %2, derived by background clauses: %3, background clauses: %4")
                    .arg(m_training.worlds.size())
                    .arg(facts)
                    .arg(derived)
                    .arg(m_training.background.size());
    // The first verbosity flag lists each object with its own counts.
    if (p.verbosity[0])
        for (const World& world : m_training.worlds)
            m_report << QStringLiteral("  object '%1' (line %2): %3 facts, %4 derived")
                            .arg(world.name)
                            .arg(world.line)
                            .arg(world.given)
                            .arg(world.facts.Count() - world.given);
    for (const QString& warning : m_training.warnings) m_report << QStringLiteral("  warning: ") + warning;
    Status(QStringLiteral("read %1 objects").arg(m_training.worlds.size()));
}

// The clauses of a concept. With noRole, the concept's examples are the areas of its
// targets and the positives those no label is true for.
std::vector<LearntClause> Learner::LearnConcept(const Concept& c, bool noRole)
{
    // The examples and clause states are reset for each concept. m_targetKey, m_areaLabelled and
    // m_positiveConcepts carry over from one concept to the next.
    m_examples.clear();
    m_states.Clear();
    for (const auto& [world, target] : m_training.targets) {
        // Only targets with the concept's predicate name and arity become its examples.
        if (m_training.symbols.OfName(target.predicate) != c.predicateName || int(target.arguments.size()) != c.arity)
            continue;
        Example example;
        example.world = world;
        for (const Term& argument : target.arguments) example.args.push_back(m_training.symbols.Of(argument));
        if (noRole) {
            // The default label's areas against those of no label: an area of another
            // label is left to its own rules, whatever it looks like.
            const auto labelled = m_areaLabelled.find({world, example.args[0]});
            const bool ofDefault = m_training.symbols.Of(target.value) == m_mostAreas->value;
            const bool ofNone = labelled != m_areaLabelled.end() && !labelled->second;
            if (!ofDefault && !ofNone) continue;
            example.positive = !ofDefault;
        } else {
            example.positive = m_training.symbols.Of(target.value) == c.value;
        }
        std::vector<int> key{world};
        key.insert(key.end(), example.args.begin(), example.args.end());
        // The size is read before the insertion, so a new key gets the next number, starting at 0.
        // The same object and arguments keep the same number in every concept.
        example.target = int(m_targetKey.emplace(std::move(key), int(m_targetKey.size())).first->second);
        if (example.positive && !noRole)
            m_positiveConcepts.emplace(example.target, int(&c - m_training.concepts.data()));
        example.text = QStringLiteral("'%1' %2").arg(m_training.worlds[size_t(world)].name, target.ToText());
        m_examples.push_back(std::move(example));
    }
    int positives = 0;
    for (const Example& e : m_examples) positives += e.positive ? 1 : 0;
    m_negatives = int(m_examples.size()) - positives;
    if (m_training.IsLabel(c)) {
        // Negative examples create an area's entry with 0. That is how areas of no label come to
        // be counted in Run.
        for (const Example& e : m_examples) m_areaLabelled[{e.world, e.args[0]}] += e.positive ? 1 : 0;
        // The default label's statistics are taken here, while m_examples holds that label's
        // examples.
        if (m_mostAreas == &c) {
            m_defaultPositives = positives;
            m_defaultHalfSide = HalfLeastSide([](const Example&) { return true; });
            m_defaultHalfType = HalfMedianType();
        }
    }
    m_report << QString()
             << QStringLiteral("concept %1: %2 positive, %3 negative examples")
                    .arg(Training::ConceptText(c))
                    .arg(positives)
                    .arg(m_negatives);
    if (m_training.parameters.verbosity[1])
        for (const Example& e : m_examples) m_report << QStringLiteral("  %1 %2").arg(e.positive ? "+" : "-", e.text);
    std::vector<LearntClause> clauses;
    if (positives == 0) {
        m_report << QStringLiteral("  no positive example: no rule");
        return clauses;
    }
    m_refiner.SetAreaConcept(noRole || m_training.IsLabel(c));
    m_refiner.SetNoRoleConcept(noRole);
    m_learningNoRole = noRole;
    // Object 1 of a description is its page.
    m_pageConcept = c.arity == 1 && std::all_of(m_examples.begin(), m_examples.end(), [&](const Example& e) {
                        return m_training.symbols.IsNumber(e.args[0]) && m_training.symbols.Number(e.args[0]) == 1;
                    });
    // A clause that covers fewer positives than this memorises rather than generalises.
    m_minPositives = std::clamp(positives / 5, 1, std::max(1, m_training.parameters.minPos));
    int left = positives;
    while (left > 0) {
        // The run's time budget is checked before each clause is sought.
        m_training.budget.CheckTime();
        std::vector<Lit> body;
        // When no clause is found, the concept ends with its remaining positives uncovered.
        if (!FindClause(c, body)) {
            if (m_minPositives > 1)
                m_report << QStringLiteral("  no clause covers %1 or more of the %2 positive examples left")
                                .arg(m_minPositives)
                                .arg(left);
            else
                m_report << QStringLiteral("  no consistent clause covers the %1 positive examples left").arg(left);
            if (m_training.parameters.verbosity[1])
                for (const Example& e : m_examples)
                    if (e.positive && e.remaining) m_report << QStringLiteral("    uncovered: %1").arg(e.text);
            break;
        }
        // Prune and Characterise run first. Label clauses other than no-role clauses are then
        // bounded by size, rows and type, and all but the commonest label also get LeaveRoom.
        Prune(c, body);
        Characterise(c, body);
        if (m_training.IsLabel(c) && !noRole) {
            if (&c != m_mostAreas) LeaveRoom(c, body);
            KeepToSize(c, body);
            KeepToRowsOfTheirSize(c, body);
            KeepToTypeOfTheirSize(c, body);
        }
        int newlyCovered = 0, allCovered = 0, negativesCovered = 0;
        std::vector<int> covered;
        for (Example& e : m_examples) {
            // Passing e.positive makes a match stopped by the step limit count against the clause.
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
        // A clause that covers nothing new ends the loop. So every accepted clause lowers left by
        // at least one, and the loop always ends.
        if (newlyCovered == 0 || !Acceptable(allCovered, negativesCovered)) {
            m_report
                << QStringLiteral("  the clause found does not hold up on the examples: %1 left uncovered").arg(left);
            break;
        }
        left -= newlyCovered;
        LearntClause clause;
        clause.body = body;
        clause.covered = allCovered + negativesCovered;
        // Precision is (positives + 1) / (covered + 2). For example, 8 positives and 1 negative
        // give 9/11, about 0.82.
        clause.precision = double(allCovered + 1) / double(clause.covered + 2);
        // The covered targets are kept sorted.
        std::sort(covered.begin(), covered.end());
        clause.targets = std::move(covered);
        clause.text = m_writer.ClauseText(c, body);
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

// Whether the clause holds for the example, by backtracking. A match past the step budget
// counts as covering a negative example and as not covering a positive one.
bool Learner::Covers(const Concept& c, const std::vector<Lit>& body, const Example& e, bool positive)
{
    // There are as many variable slots as the larger of the arity and the highest variable id plus
    // one. For example, arity 1 with variables 0 and 2 in the body gives 3 slots.
    int variables = c.arity;
    for (const Lit& literal : body)
        for (const Slot& slot : literal.args)
            if (slot.kind == Slot::Kind::Variable) variables = std::max(variables, slot.id + 1);
    std::vector<int> binding(size_t(variables), kNone);
    // Head variables are bound to the example's arguments. All others start as kNone.
    for (int i = 0; i < c.arity; ++i) binding[size_t(i)] = e.args[size_t(i)];
    // Each example gets a fresh allowance of maxSteps.
    m_training.budget.Reset(m_training.limits.maxSteps);
    try {
        return m_training.matcher.Solve(m_training.worlds[size_t(e.world)].facts, body, binding, [] { return true; });
    } catch (const Rules::StepLimit&) {
        return !positive;
    }
}

// The one value an example's argument has for a nominal predicate of one argument, or
// kNone when it has none or several.
int Learner::NominalValue(const Example& e, int predicate, int argument) const
{
    const Rules::Relation* relation = m_training.worlds[size_t(e.world)].facts.Find(predicate);
    // The relation's rows are pairs of an argument and its value.
    if (!relation || relation->Width() != 2) return kNone;
    const std::span<const int> rows = relation->RowsWith(0, e.args[size_t(argument)]);
    // Two or more rows for the argument give kNone, just as no row does.
    return rows.size() == 1 ? relation->Row(rows[0])[1] : kNone;
}

// The number an example's area has for a numeric fact of one argument, if it has one.
std::optional<double> Learner::NumberOf(const Example& e, int predicate) const
{
    const int value = NominalValue(e, predicate, 0);
    // A value that is not a number gives no result.
    if (value == kNone || !m_training.symbols.IsNumber(value)) return std::nullopt;
    return m_training.symbols.Number(value);
}

namespace {

ObjectSource ObjectsOf(const Description::File& training)
{
    // The source keeps a reference to training, so it must not outlive that file. Both callers use
    // it within one call.
    return [&training](const ObjectVisitor& visit) {
        for (const Description::Object& object : training.objects) visit(object);
    };
}

}  // namespace

Status Learn(const Description::File& training, const ObjectSource& objects, const Limits& limits,
             const StatusSink& status, Result& result)
{
    // The result is assigned only when Run returns, so a throw leaves `result` unchanged and is
    // turned into the returned Status.
    return CatchAsStatus([&] { result = Learner(training, objects, limits, status).Run(); });
}

Status CheckTraining(const Description::File& training, const Limits& limits)
{
    // Only Prepare runs, so the file is read and checked without any learning.
    return CatchAsStatus([&] { Learner(training, ObjectsOf(training), limits, {}).Prepare(); });
}

Status Learn(const Description::File& training, const Limits& limits, const StatusSink& status, Result& result)
{
    return CatchAsStatus([&] { result = Learner(training, ObjectsOf(training), limits, status).Run(); });
}

}  // namespace Naxo

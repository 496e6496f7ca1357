#include "tools/naxo/Learner.h"

#include "relational/rules/PageRelative.h"
#include "tools/naxo/ClauseStates.h"
#include "tools/naxo/Refinement.h"
#include "tools/naxo/RuleOrder.h"
#include "tools/naxo/RuleWriter.h"
#include "tools/naxo/Scoring.h"
#include "tools/naxo/Training.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <span>

namespace Naxo {

namespace {

// The gap the tests of a clause of the label of most areas leave, where some clause found
// leaves it: a threshold between values a tenth apart or closer (one book's column measure
// and its notes, 2 units narrower) separates the areas of the books learnt from, and the
// label of most areas, the body of every book, is told by what holds in any book.
constexpr double kLeastCommonestGap = 0.1;

// The gap a clause of another label must leave where it tests where the area lies, where some
// clause found leaves it or tests no such place: notes below one book's body by a margin of
// a few units lie within the body of another book, where their type and pitch still tell them.
constexpr double kLeastPlaceGap = kLeastCommonestGap;

// The room a bound learnt from the values [low, high] of the areas a clause was taught leaves
// beyond the extreme it bounds: half their spread, and at least a tenth of the extreme, as the
// next volume's three-digit page numbers are a digit wider than the widest taught.
constexpr double kRoomOfSpread = 0.5;
constexpr double kRoomOfExtreme = 0.1;

double RoomBeyond(double low, double high, bool above)
{
    return std::max(kRoomOfSpread * (high - low), kRoomOfExtreme * std::fabs(above ? high : low));
}

// The fact a page description gives an area of two rows of type or more: the distance from
// one row to the next.
constexpr const char* kLinePitch = "line_pitch";
constexpr const char* kTypeHeight = "type_height";

// Learns the concepts one after the other by sequential covering, and writes the rules and
// the report.
class Learner {
public:
    Learner(const Description::File& training, const ObjectSource& objects, const Limits& limits,
            const StatusSink& status)
        : m_training(training, limits),
          m_objects(objects),
          m_status(status),
          m_states(m_training, m_examples),
          m_refiner(m_training, m_states, m_examples),
          m_writer(m_training)
    {
    }

    void Prepare()
    {
        m_training.Read(m_objects);
        for (size_t pi = 0; pi < m_training.predicates.size(); ++pi) {
            const Predicate& predicate = m_training.predicates[pi];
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
        m_states.Bound(factBytes);
    }

    Result Run()
    {
        Prepare();
        WriteHeaderReport();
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
                clause.order = int(learnt.size());
                learnt.push_back(std::move(clause));
            }
        }
        for (Concept label : m_training.concepts) {
            label.item.value = Description::AtomTerm(QStringLiteral("false"));
            label.value = m_training.symbols.Of(label.item.value);
            m_falseLabels.push_back(label);
        }
        std::vector<std::pair<const Concept*, LearntClause>> rules;
        for (LearntClause& clause : OrderRules(std::move(learnt), m_positiveConcepts))
            rules.emplace_back(&m_training.concepts[size_t(clause.conceptIndex)], std::move(clause));
        // Labels are learnt one against the others, so an area no rule labels is the one a
        // peer's multi-class model would give its default: the label most areas have.
        // Areas of none of the labels count as a label of their own: when they are the most,
        // an area no rule labels is best left without.
        int labels = 0, unlabelled = 0;
        for (const Concept& c : m_training.concepts) labels += m_training.IsLabel(c) ? 1 : 0;
        for (const auto& area : m_areaLabelled) unlabelled += area.second ? 0 : 1;
        if (m_training.parameters.defaultLabel && labels >= 2 && m_defaultPositives > unlabelled)
            m_defaultLabel = m_mostAreas;
        // A label goes only to areas of the kinds that carried it: rules ahead of the others
        // answer it false for the rest.
        const std::vector<std::pair<const Concept*, LearntClause>> kinds = KindRules();
        rules.insert(rules.begin(), kinds.begin(), kinds.end());
        if (labels >= 2 && unlabelled > 0 && m_mostAreas) AddNoRoleRules(kinds, unlabelled, rules);
        if (m_defaultLabel) AddSizeRules(rules);
        for (auto& rule : rules) rule.second.number = ++number;
        // Where no training area carries two labels, an area gets one: the label of the rule
        // written first, the best supported, of those that hold.
        std::vector<const Concept*> exclusive;
        if (labels >= 2 && std::all_of(m_areaLabelled.begin(), m_areaLabelled.end(),
                                       [](const auto& area) { return area.second <= 1; }))
            for (const Concept& c : m_training.concepts)
                if (m_training.IsLabel(c)) exclusive.push_back(&c);
        Result result;
        result.rules = number;
        result.ruleText = m_writer.RuleText(rules, m_defaultLabel, exclusive);
        m_report << QString() << QStringLiteral("rules: %1").arg(number);
        if (m_defaultLabel)
            m_report << QStringLiteral(
                            "default %1: %2, the label of most areas (%3 of %4), for the areas no rule labels")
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

private:
    void Status(const QString& line)
    {
        if (m_status) m_status(line);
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
        const Parameters& p = m_training.parameters;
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
            derived += world.facts.Count() - world.given;
        }
        m_report << QStringLiteral("objects: %1, facts: %2, derived by background clauses: %3, background clauses: %4")
                        .arg(m_training.worlds.size())
                        .arg(facts)
                        .arg(derived)
                        .arg(m_training.background.size());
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

    // ---- learning ----

    // The label true for the most areas of the training pages (the first of the list on a
    // tie), or none where the list holds fewer than two labels or no area has one.
    const Concept* CommonestLabel()
    {
        std::map<const Concept*, int> areas;
        for (const auto& [world, target] : m_training.targets)
            for (const Concept& c : m_training.concepts)
                if (m_training.IsLabel(c) && m_training.symbols.OfName(target.predicate) == c.predicateName &&
                    int(target.arguments.size()) == c.arity && m_training.symbols.Of(target.value) == c.value)
                    ++areas[&c];
        const Concept* commonest = nullptr;
        int labels = 0;
        for (const Concept& c : m_training.concepts) {
            if (!m_training.IsLabel(c)) continue;
            ++labels;
            if (!commonest || areas[&c] > areas[commonest]) commonest = &c;
        }
        return labels >= 2 && areas[commonest] > 0 ? commonest : nullptr;
    }

    // The clauses of a concept. With noRole, the concept's examples are the areas of its
    // targets and the positives those no label is true for.
    std::vector<LearntClause> LearnConcept(const Concept& c, bool noRole = false)
    {
        m_examples.clear();
        m_states.Clear();
        for (const auto& [world, target] : m_training.targets) {
            if (m_training.symbols.OfName(target.predicate) != c.predicateName ||
                int(target.arguments.size()) != c.arity)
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
            for (const Example& e : m_examples) m_areaLabelled[{e.world, e.args[0]}] += e.positive ? 1 : 0;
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
            for (const Example& e : m_examples)
                m_report << QStringLiteral("  %1 %2").arg(e.positive ? "+" : "-", e.text);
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
            m_training.budget.CheckTime();
            std::vector<Lit> body;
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
    bool Covers(const Concept& c, const std::vector<Lit>& body, const Example& e, bool positive)
    {
        int variables = c.arity;
        for (const Lit& literal : body)
            for (const Slot& slot : literal.args)
                if (slot.kind == Slot::Kind::Variable) variables = std::max(variables, slot.id + 1);
        std::vector<int> binding(size_t(variables), kNone);
        for (int i = 0; i < c.arity; ++i) binding[size_t(i)] = e.args[size_t(i)];
        m_training.budget.Reset(m_training.limits.maxSteps);
        try {
            return m_training.matcher.Solve(m_training.worlds[size_t(e.world)].facts, body, binding,
                                            [] { return true; });
        } catch (const Rules::StepLimit&) {
            return !positive;
        }
    }

    std::vector<std::pair<const Concept*, LearntClause>> KindRules()
    {
        std::vector<std::pair<const Concept*, LearntClause>> kinds;
        for (auto& [c, body] : OtherKinds()) {
            LearntClause clause;
            clause.body = std::move(body);
            m_report << QStringLiteral("  of a kind no %1 area is: %2")
                            .arg(Training::ConceptText(m_training.concepts[size_t(c)]),
                                 m_writer.ClauseText(m_falseLabels[size_t(c)], clause.body));
            kinds.emplace_back(&m_falseLabels[size_t(c)], std::move(clause));
        }
        return kinds;
    }

    // The areas the user left without a label (rules, specks) are learnt as a concept of their
    // own against the areas of the label most areas have. A clause that tests only what an
    // area is answers false, ahead of the label rules, every label none of whose areas it
    // holds for; the others, after the label rules, keep the default off (an area answered
    // gets no default).
    void AddNoRoleRules(const std::vector<std::pair<const Concept*, LearntClause>>& kinds, int unlabelled,
                        std::vector<std::pair<const Concept*, LearntClause>>& rules)
    {
        const Concept& noRole = m_falseLabels[size_t(m_mostAreas - m_training.concepts.data())];
        Status(QStringLiteral("areas of no role: %1").arg(unlabelled));
        std::vector<std::pair<const Concept*, LearntClause>> ahead;
        for (LearntClause& clause : LearnConcept(noRole, true)) {
            const bool kind = std::any_of(kinds.begin(), kinds.end(), [&](const auto& rule) {
                return rule.first == &noRole && rule.second.body == clause.body;
            });
            if (kind) continue;
            const bool ownMake = OfTheAreasOwnMake(clause.body);
            bool aheadOfMost = false;
            for (size_t c = 0; c < m_training.concepts.size(); ++c) {
                const Concept& label = m_training.concepts[c];
                if (!ownMake || !m_training.IsLabel(label) || CoversPositive(label, clause.body)) continue;
                LearntClause held = clause;
                held.body = HeldOff(noRole, label, clause.body);
                ahead.emplace_back(&m_falseLabels[c], std::move(held));
                aheadOfMost = aheadOfMost || &label == m_mostAreas;
            }
            if (m_defaultLabel && !aheadOfMost) rules.emplace_back(&noRole, std::move(clause));
        }
        rules.insert(rules.begin() + long(kinds.size()), ahead.begin(), ahead.end());
    }

    // Whether every test of the body is of the area's own make (its size, thickness, kind), none
    // of where it lies (positions, ranks) nor of its neighbours.
    bool OfTheAreasOwnMake(const std::vector<Lit>& body) const
    {
        return std::all_of(body.begin(), body.end(), [&](const Lit& literal) {
            return literal.args.size() == 1 && literal.args.front() == Rules::VariableSlot(0) &&
                   !TellsWhere(m_training.predicates[size_t(literal.predicate)].name);
        });
    }

    // The training areas the label is true for.
    std::vector<Example> AreasOfLabel(const Concept& label)
    {
        std::vector<Example> areas;
        for (const auto& [world, target] : m_training.targets) {
            if (m_training.symbols.OfName(target.predicate) != label.predicateName ||
                int(target.arguments.size()) != label.arity || m_training.symbols.Of(target.value) != label.value)
                continue;
            Example& area = areas.emplace_back();
            area.world = world;
            for (const Term& argument : target.arguments) area.args.push_back(m_training.symbols.Of(argument));
        }
        return areas;
    }

    // The number an example's area has for a numeric fact of one argument, if it has one.
    std::optional<double> NumberOf(const Example& e, int predicate) const
    {
        const int value = NominalValue(e, predicate, 0);
        if (value == kNone || !m_training.symbols.IsNumber(value)) return std::nullopt;
        return m_training.symbols.Number(value);
    }

    // The values the training pages give the label's areas for a numeric fact of one area, as
    // [low, high]; none where no area of the label has it.
    std::optional<std::pair<double, double>> LabelValues(const Concept& label, int predicate)
    {
        std::optional<std::pair<double, double>> values;
        for (const Example& area : AreasOfLabel(label))
            if (const auto v = NumberOf(area, predicate))
                values = values ? std::pair{std::min(values->first, *v), std::max(values->second, *v)}
                                : std::pair{*v, *v};
        return values;
    }

    // The body of a clause of no role as it may answer the label false: each numeric bound
    // beyond which all the label's areas lie is drawn back to halfway between the areas of no
    // role it covers and the nearest of the label's. The clause's bounds were set against the
    // default label's areas; that it holds for none of this label's does not show that an area
    // a little short of them is none of the label's.
    std::vector<Lit> HeldOff(const Concept& noRole, const Concept& label, std::vector<Lit> body)
    {
        const std::vector<Lit> whole = body;
        for (Lit& literal : body) {
            if (literal.value.kind != Slot::Kind::Interval || literal.args.size() != 1) continue;
            const auto ofLabel = LabelValues(label, literal.predicate);
            if (!ofLabel) continue;
            const auto [low, high] = *ofLabel;
            double least = std::numeric_limits<double>::infinity(), most = -least;
            for (const Example& e : m_examples) {
                if (!e.positive || !Covers(noRole, whole, e, true)) continue;
                if (const auto v = NumberOf(e, literal.predicate)) {
                    least = std::min(least, *v);
                    most = std::max(most, *v);
                }
            }
            if (least > most) continue;
            if (literal.value.high < low && most < low)
                literal.value.high = std::min(literal.value.high, ThresholdBetween(most, low, true));
            if (literal.value.low > high && least > high)
                literal.value.low = std::max(literal.value.low, ThresholdBetween(least, high, true));
        }
        return body;
    }

    // Widens each bound of a label clause on a size or position of the area past the extreme
    // of the areas it covers by the room RoomBeyond leaves, up to halfway to the nearest
    // negative example the widened clause would take: a bound at the taught extremes leaves
    // the next volume's wider page numbers to the body. Ranks are counts and stay; the label
    // of most areas is the default, which takes the areas its rules do not reach anyway.
    void LeaveRoom(const Concept& c, std::vector<Lit>& body)
    {
        for (Lit& literal : body) {
            const Predicate& predicate = m_training.predicates[size_t(literal.predicate)];
            if (literal.value.kind != Slot::Kind::Interval || literal.args.size() != 1 ||
                literal.args.front() != Rules::VariableSlot(0) || predicate.name.endsWith(QLatin1String("_rank")))
                continue;
            double low = std::numeric_limits<double>::infinity(), high = -low;
            for (const Example& e : m_examples)
                if (e.positive && Covers(c, body, e, true))
                    if (const auto v = NumberOf(e, literal.predicate)) {
                        low = std::min(low, *v);
                        high = std::max(high, *v);
                    }
            if (low > high) continue;
            for (const bool above : {true, false}) {
                double& bound = above ? literal.value.high : literal.value.low;
                const double edge = above ? predicate.DomainHigh() : predicate.DomainLow();
                const double extreme = above ? high : low;
                const double room = RoomBeyond(low, high, above);
                const double wanted = above ? extreme + room : extreme - room;
                if (bound == edge || (above ? wanted <= bound : wanted >= bound)) continue;
                // The negatives the clause takes with this side open, beyond the bound.
                const double kept = bound;
                bound = edge;
                double nearest = edge;
                for (const Example& e : m_examples)
                    if (!e.positive && Covers(c, body, e, false))
                        if (const auto v = NumberOf(e, literal.predicate); v && (above ? *v > kept : *v < kept))
                            nearest = above ? std::min(nearest, *v) : std::max(nearest, *v);
                bound = above ? std::min(wanted, nearest == edge ? wanted : ThresholdBetween(extreme, nearest))
                              : std::max(wanted, nearest == edge ? wanted : ThresholdBetween(extreme, nearest));
                bound = above ? std::max(bound, kept) : std::min(bound, kept);
            }
        }
    }

    // Whether the body holds for some area the training pages give the label.
    bool CoversPositive(const Concept& label, const std::vector<Lit>& body)
    {
        for (const Example& area : AreasOfLabel(label))
            if (Covers(label, body, area, true)) return true;
        return false;
    }

    // Per label, one body per value of a nominal property an area is given (its block type)
    // that some training area has and no area of the label, nor of the default label: the
    // label's answer false for them keeps the label to the kinds of area that carried it and
    // takes no default from an area of a kind the default label may have.
    std::vector<std::pair<int, std::vector<Lit>>> OtherKinds()
    {
        std::vector<std::pair<int, std::vector<Lit>>> bodies;
        for (size_t pi = 0; pi < m_training.predicates.size(); ++pi) {
            const Predicate& predicate = m_training.predicates[pi];
            if (!predicate.seen || predicate.numeric || predicate.arity != 1 || predicate.derivedBy != kNone ||
                predicate.shownByKind)
                continue;
            // The values of the areas, and those of each label's areas.
            std::set<int> values;
            std::map<int, std::set<int>> ofLabel;
            for (const auto& [world, target] : m_training.targets) {
                if (target.arguments.size() != 1) continue;
                const int name = m_training.symbols.OfName(target.predicate);
                for (size_t c = 0; c < m_training.concepts.size(); ++c) {
                    const Concept& label = m_training.concepts[c];
                    if (!m_training.IsLabel(label) || label.predicateName != name) continue;
                    Example area;
                    area.world = world;
                    area.args = {m_training.symbols.Of(target.arguments[0])};
                    const int value = NominalValue(area, int(pi), 0);
                    if (value == kNone) continue;
                    values.insert(value);
                    if (m_training.symbols.Of(target.value) == label.value) ofLabel[int(c)].insert(value);
                }
            }
            // Kinds the training pages do not show carried no label either.
            if (predicate.name == QLatin1String(PageRelative::kKindOf))
                for (const char* kind : PageRelative::kKinds)
                    values.insert(m_training.symbols.Of(Description::AtomTerm(QLatin1String(kind))));
            const int defaultIndex = m_defaultLabel ? int(m_defaultLabel - m_training.concepts.data()) : -1;
            for (const auto& [c, kinds] : ofLabel)
                for (const int value : values) {
                    if (kinds.count(value) || (defaultIndex >= 0 && ofLabel[defaultIndex].count(value))) continue;
                    Lit literal;
                    literal.predicate = int(pi);
                    literal.args.push_back(Rules::VariableSlot(0));
                    literal.value = Slot();
                    literal.value.id = value;
                    bodies.push_back({c, {literal}});
                }
        }
        return bodies;
    }

    static bool IsPosition(const QString& name)
    {
        return name == QLatin1String("x_rel_centre") || name == QLatin1String("y_rel_centre") ||
               name == QLatin1String("print_x_rel_centre") || name == QLatin1String("print_y_rel_centre") ||
               name == QLatin1String("x_pos_centre") || name == QLatin1String("y_pos_centre");
    }

    // Where a block lies: its position, or its rank among the page's blocks.
    static bool TellsWhere(const QString& name) { return IsPosition(name) || name.endsWith(QLatin1String("_rank")); }

    // Tests of where the head's own blocks lie: a page's class may well be told by where
    // some block of it lies, an area's label by where the area lies only within one book.
    // And windows, a value bounded on both sides: a bound on one side states a property
    // (small, near the top), a window picks out the areas of one book's layout.
    int Windows(const Concept& c, const std::vector<Lit>& body) const
    {
        int windows = Places(c, body);
        for (size_t i = 0; i < body.size(); ++i) {
            const Lit& literal = body[i];
            if (literal.value.kind != Slot::Kind::Interval) continue;
            const Predicate& predicate = m_training.predicates[size_t(literal.predicate)];
            // Each value's bounds counted at its last test.
            const auto sameValue = [&](const Lit& other) {
                return other.predicate == literal.predicate && other.args == literal.args &&
                       other.value.kind == Slot::Kind::Interval;
            };
            if (std::any_of(body.begin() + long(i) + 1, body.end(), sameValue)) continue;
            bool above = false, below = false;
            for (size_t j = 0; j <= i; ++j)
                if (sameValue(body[j])) {
                    above = above || body[j].value.low > predicate.DomainLow();
                    below = below || body[j].value.high < predicate.DomainHigh();
                }
            windows += above && below ? 1 : 0;
        }
        return windows;
    }

    // Tests of where the head's own blocks lie.
    int Places(const Concept& c, const std::vector<Lit>& body) const
    {
        return int(std::count_if(body.begin(), body.end(), [&](const Lit& literal) {
            const Slot& block = literal.args.front();
            return literal.value.kind == Slot::Kind::Interval && block.kind == Slot::Kind::Variable &&
                   block.id < c.arity && IsPosition(m_training.predicates[size_t(literal.predicate)].name);
        }));
    }

    // Tests of a page concept that change with how the page was scanned or cut into areas: a
    // count of blocks, a block's rank among them, a size or position in layout units. Where a
    // share of the page's print tells the pages apart as well, it tells those of another
    // volume of the book too.
    int Uncarried(const std::vector<Lit>& body) const
    {
        static const char* const kUncarried[] = {"blocks",         "side_by_side",      "top_rank",     "bottom_rank",
                                                 "print_top_rank", "print_bottom_rank", "width",        "height",
                                                 "x_pos_centre",   "y_pos_centre",      "image_lenght", "image_width"};
        if (!m_pageConcept) return 0;
        int uncarried = 0;
        for (const Lit& literal : body) {
            const Predicate& predicate = m_training.predicates[size_t(literal.predicate)];
            for (const char* name : kUncarried)
                uncarried += predicate.arity == 1 && predicate.name == QLatin1String(name) ? 1 : 0;
        }
        return uncarried;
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
        const Rules::Relation* relation = m_training.worlds[size_t(e.world)].facts.Find(predicate);
        if (!relation || relation->Width() != 2) return kNone;
        const std::span<const int> rows = relation->RowsWith(0, e.args[size_t(argument)]);
        return rows.size() == 1 ? relation->Row(rows[0])[1] : kNone;
    }

    // The narrower side of an area (its least of width and height), or a negative number when
    // the description gives it no size.
    double Side(const Example& e) const
    {
        double side = std::numeric_limits<double>::infinity();
        for (const int predicate : {m_widthPredicate, m_heightPredicate}) {
            const int value = predicate == kNone ? kNone : NominalValue(e, predicate, 0);
            if (value == kNone || !m_training.symbols.IsNumber(value)) return -1;
            side = std::min(side, m_training.symbols.Number(value));
        }
        return side;
    }

    // Half the narrowest side of the positive examples `covered` takes, but no more than half
    // the median side of all the examples (a bound above that would take print for specks:
    // one picture taught sets no size for the pictures of another book); where some negative
    // example is narrower than that. 0 when none is or some example has no size.
    double HalfLeastSide(const std::function<bool(const Example&)>& covered) const
    {
        double least = std::numeric_limits<double>::infinity();
        std::vector<double> sides;
        for (const Example& e : m_examples) {
            const double side = Side(e);
            if (side < 0) return 0;
            sides.push_back(side);
            if (e.positive && covered(e)) least = std::min(least, side);
        }
        if (!std::isfinite(least)) return 0;
        std::nth_element(sides.begin(), sides.begin() + long(sides.size() / 2), sides.end());
        const double half = std::min(least, sides[sides.size() / 2]) / 2;
        const bool narrower = std::any_of(m_examples.begin(), m_examples.end(), [&](const Example& e) {
            const double side = e.positive ? -1 : Side(e);
            return side >= 0 && side < half;
        });
        return narrower ? half : 0;
    }

    // A size test of the head's area: its width or height within [low..high].
    Lit SizeTest(int predicate, double low, double high) const
    {
        Lit literal;
        literal.predicate = predicate;
        literal.args.push_back(Rules::VariableSlot(0));
        literal.value.kind = Slot::Kind::Interval;
        // Open above: an area larger than any the file declares is no smaller for it.
        literal.value.low = std::max(low, m_training.predicates[size_t(predicate)].DomainLow());
        literal.value.high = std::min(high, std::max(m_training.predicates[size_t(predicate)].DomainHigh(), 1e6));
        return literal;
    }

    // A label goes to no area much narrower than the areas it was learnt from: a speck, a rule
    // line beside lines of type, a bar beside pictures. A clause holds for no area whose
    // narrower side is less than half the narrowest of the positives it covers, where the
    // training pages show some area that narrow (of another label or of none).
    void KeepToSize(const Concept& c, std::vector<Lit>& body)
    {
        const double bound = HalfLeastSide([&](const Example& e) { return Covers(c, body, e, true); });
        if (bound <= 0) return;
        for (const int predicate : {m_widthPredicate, m_heightPredicate})
            NarrowSize(body, predicate, bound, std::numeric_limits<double>::infinity());
    }

    // Narrows the clause's tests of the area's size by `predicate` that meet [low, high] to
    // it, or adds that test where the clause has none.
    void NarrowSize(std::vector<Lit>& body, int predicate, double low, double high) const
    {
        bool narrowed = false;
        for (Lit& literal : body)
            if (literal.predicate == predicate && literal.value.kind == Slot::Kind::Interval &&
                literal.args.front() == Rules::VariableSlot(0) && literal.value.high >= low &&
                literal.value.low <= high) {
                literal.value.low = std::max(literal.value.low, low);
                literal.value.high = std::min(literal.value.high, high);
                narrowed = true;
            }
        if (!narrowed) body.push_back(SizeTest(predicate, low, high));
    }

    // Whether the area is a row of type or a rule at most: print (text or a rule, no picture)
    // of fewer than two rows. Where the pages give no line pitch (a description written
    // without it), no kind nor type, it is not known to be.
    bool OneRowOfPrint(const Example& e) const
    {
        if (m_linePitchPredicate == kNone || NominalValue(e, m_linePitchPredicate, 0) != kNone) return false;
        const int predicate = m_kindPredicate != kNone ? m_kindPredicate : m_typePredicate;
        const int kind = predicate == kNone ? kNone : NominalValue(e, predicate, 0);
        if (kind == kNone || m_training.symbols.IsNumber(kind)) return false;
        static const QStringList print{QString::fromLatin1(PageRelative::kKinds[0]), QStringLiteral("text"),
                                       QStringLiteral("mixed"), QStringLiteral("hor_line"),
                                       QStringLiteral("ver_line")};
        return print.contains(m_training.symbols.Text(kind));
    }

    // A row of type is as wide and as high as its type and its words make it, a rule as its
    // rows: a clause learnt from such areas alone (a signature mark, a speck of a figure)
    // holds for no area more than twice as wide or as high as the widest and the highest it
    // covers, where a paragraph or a note of a few rows of another book, the same type in
    // another place, would otherwise be taken for one. Pictures come in every size, and an
    // area of rows is as high as its rows are many: their clauses stay open above.
    void KeepToRowsOfTheirSize(const Concept& c, std::vector<Lit>& body)
    {
        constexpr double kLargest = 2;
        double most[2] = {0, 0};
        const int predicates[2] = {m_widthPredicate, m_heightPredicate};
        for (const Example& e : m_examples) {
            if (!e.positive || !Covers(c, body, e, true)) continue;
            if (!OneRowOfPrint(e)) return;
            for (int d = 0; d < 2; ++d) {
                const int value = predicates[d] == kNone ? kNone : NominalValue(e, predicates[d], 0);
                if (value == kNone || !m_training.symbols.IsNumber(value)) return;
                most[d] = std::max(most[d], m_training.symbols.Number(value));
            }
        }
        for (int d = 0; d < 2; ++d) {
            if (most[d] <= 0) return;
            NarrowSize(body, predicates[d], -std::numeric_limits<double>::infinity(), kLargest * most[d]);
        }
    }

    // Type is as large as a book sets a kind of text, in any book: a label learnt from lines of
    // type holds for no area set in type less than half the smallest it covers (dots, a line
    // of tiny figures, the lettering of a plate), where the training pages show type that
    // small. Like every test of type, the bound asks for rows of type, as all the areas the
    // clause was learnt from had.
    void KeepToTypeOfTheirSize(const Concept& c, std::vector<Lit>& body)
    {
        if (m_typeHeightPredicate == kNone) return;
        double least = std::numeric_limits<double>::infinity();
        for (const Example& e : m_examples) {
            if (!e.positive || !Covers(c, body, e, true)) continue;
            const double type = TypeOf(e);
            if (type < 0) return;
            least = std::min(least, type);
        }
        if (!std::isfinite(least)) return;
        const double half = least / 2;
        if (SomeNegativeSetSmallerThan(half))
            NarrowSize(body, m_typeHeightPredicate, half, std::numeric_limits<double>::infinity());
    }

    // An area's type in thousandths of the page's body type, or a negative number where it has
    // no rows of type.
    double TypeOf(const Example& e) const
    {
        const int value = m_typeHeightPredicate == kNone ? kNone : NominalValue(e, m_typeHeightPredicate, 0);
        return value == kNone || !m_training.symbols.IsNumber(value) ? -1.0 : m_training.symbols.Number(value);
    }

    // Half the median type of the positive examples, where some negative example is set in
    // type smaller than that; 0 otherwise.
    double HalfMedianType() const
    {
        std::vector<double> types;
        for (const Example& e : m_examples)
            if (e.positive && TypeOf(e) >= 0) types.push_back(TypeOf(e));
        if (types.empty()) return 0;
        std::nth_element(types.begin(), types.begin() + long(types.size() / 2), types.end());
        const double half = types[types.size() / 2] / 2;
        return SomeNegativeSetSmallerThan(half) ? half : 0;
    }

    // Whether the training pages show an area of another label or of none set in type smaller
    // than `type`.
    bool SomeNegativeSetSmallerThan(double type) const
    {
        return std::any_of(m_examples.begin(), m_examples.end(), [&](const Example& e) {
            return !e.positive && TypeOf(e) >= 0 && TypeOf(e) < type;
        });
    }

    // The default label's answer false for areas narrower than half the narrowest of its areas,
    // as its clauses keep to the areas they cover, and for areas set in type less than half
    // its areas' type: dots, tiny figures, the lettering of a plate are no paragraph.
    void AddSizeRules(std::vector<std::pair<const Concept*, LearntClause>>& rules)
    {
        const size_t c = size_t(m_defaultLabel - m_training.concepts.data());
        if (m_defaultHalfType > 0) {
            m_report << QStringLiteral("the default goes to no area set in type smaller than %1, half its areas' type")
                            .arg(NumberText(m_defaultHalfType));
            LearntClause clause;
            clause.body = {SizeTest(m_typeHeightPredicate, -std::numeric_limits<double>::infinity(), m_defaultHalfType)};
            rules.emplace_back(&m_falseLabels[c], std::move(clause));
        }
        if (m_defaultHalfSide <= 0) return;
        m_report << QStringLiteral("the default goes to no area narrower than %1, half the narrowest of its areas")
                        .arg(NumberText(m_defaultHalfSide));
        for (const int predicate : {m_widthPredicate, m_heightPredicate}) {
            LearntClause clause;
            clause.body = {SizeTest(predicate, -std::numeric_limits<double>::infinity(), m_defaultHalfSide)};
            rules.emplace_back(&m_falseLabels[c], std::move(clause));
        }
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
        for (size_t pi = 0; pi < m_training.predicates.size(); ++pi) {
            const Predicate& predicate = m_training.predicates[pi];
            if (!predicate.seen || predicate.numeric || predicate.arity != 1 || predicate.shownByKind) continue;
            for (int argument = 0; argument < c.arity; ++argument) {
                const int value = NominalValue(*positives.front(), int(pi), argument);
                bool shared = value != kNone, lacked = false;
                for (const Example* e : positives) shared = shared && NominalValue(*e, int(pi), argument) == value;
                for (const Example& e : m_examples)
                    lacked = lacked || (!e.positive && NominalValue(e, int(pi), argument) != value);
                // A value the file leaves blank tells nothing of other pages.
                if (!shared || !lacked ||
                    (!m_training.symbols.IsNumber(value) && m_training.symbols.Text(value).trimmed().isEmpty()))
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
    bool Acceptable(int p, int n) const
    {
        return n == 0 || double(n) <= m_training.parameters.noise * double(p + n) + 1e-9;
    }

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

    // The best gain one literal further, over the new variables of the candidate.
    double LookAhead(const State& parent, const Candidate& candidate)
    {
        const StatePtr linked = m_states.Extend(parent, candidate.literal, candidate.newVariables, candidate.margin);
        double best = 0;
        m_refiner.Refinements(*linked, parent.variables, [&](Candidate&& next) {
            best = std::max(best, Gain(next.p, next.n, parent.p, parent.n));
        });
        return best;
    }

    // Beam search for one consistent clause over the positives left; false when none is found.
    bool FindClause(const Concept& c, std::vector<Lit>& body)
    {
        m_refiner.StartSearch();
        const bool otherLabel = m_training.IsLabel(c) && !m_learningNoRole && &c != m_mostAreas;
        const Ranking ranking(m_training.predicates, m_negatives, &c == m_mostAreas ? kLeastCommonestGap : 0,
                              otherLabel ? kLeastPlaceGap : 0);
        std::vector<StatePtr> beam{m_states.StartState(c)};
        std::vector<char> endsInLink{0};  // per clause of the beam: its last literal only links
        if (beam[0]->n == 0) {
            body.clear();
            if (m_training.parameters.verbosity[2])
                m_report << QStringLiteral("  selection: the empty body covers no negative");
            return true;
        }
        const int startPositives = beam[0]->p;
        std::vector<Candidate> consistent, noisy;
        std::vector<std::vector<Lit>> consistentBodies, noisyBodies;
        int order = 0;
        for (int depth = 1; depth <= m_training.parameters.maxPs; ++depth) {
            std::vector<Candidate> candidates;
            std::set<std::vector<std::string>> seen;
            std::vector<std::string> keys;
            for (size_t b = 0; b < beam.size(); ++b) {
                m_refiner.Refinements(*beam[b], 0, [&](Candidate&& candidate) {
                    std::vector<Lit> whole = beam[b]->body;
                    whole.push_back(candidate.literal);
                    // The same clause reached through another order of its literals.
                    keys.assign(whole.size(), std::string());
                    for (size_t i = 0; i < whole.size(); ++i) AppendKey(keys[i], whole[i]);
                    std::sort(keys.begin(), keys.end());
                    if (!seen.insert(keys).second) return;
                    candidate.parent = int(b);
                    candidate.order = order++;
                    candidate.literals = int(whole.size());
                    candidate.variables = beam[b]->variables + candidate.newVariables;
                    candidate.range = ranking.RangeOf(whole);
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
                    if (m_training.parameters.verbosity[4])
                        m_report << QStringLiteral("  consistent: %1 (%2 positive, %3 in all)")
                                        .arg(m_writer.ClauseText(c, whole))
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
                        if (m_training.parameters.verbosity[4])
                            m_report << QStringLiteral("  accepted: %1 (%2 positive, %3 in all, %4 negative)")
                                            .arg(m_writer.ClauseText(c, whole))
                                            .arg(candidate.p)
                                            .arg(candidate.pAll)
                                            .arg(candidate.n);
                        noisy.push_back(candidate);
                        noisyBodies.push_back(std::move(whole));
                    }
                }
                // Refinements cover no more positives: one below min_pos leads nowhere.
                if (depth == m_training.parameters.maxPs || candidate.p < m_minPositives) continue;
                // A literal that only links a new variable gains nothing itself: it is worth
                // what it allows one literal further, and that literal comes next, not another
                // link (chains of links only multiply the bindings a clause carries).
                if (candidate.newVariables > 0 && candidate.gain <= 1e-12) {
                    if (endsInLink[size_t(candidate.parent)]) continue;
                    candidate.score = LookAhead(parent, candidate);
                }
                if (candidate.score > 1e-12) open.push_back(i);
            }
            if (int(consistent.size()) >= m_training.parameters.consistent || open.empty()) break;
            // A longer clause covers no more than its parent: once one covers every positive
            // left, the search cannot find one that covers more.
            bool coversAll = false;
            for (const Candidate& candidate : consistent) coversAll = coversAll || candidate.p == startPositives;
            if (coversAll) break;
            std::vector<StatePtr> next;
            std::vector<char> nextEndsInLink;
            std::vector<size_t> pool = open;
            while (!pool.empty() && int(next.size()) < m_training.parameters.maxstar) {
                const size_t best = ranking.LefBest(pool, candidates, m_training.parameters.psLef, true, false);
                const Candidate& chosen = candidates[best];
                next.push_back(
                    m_states.Extend(*beam[size_t(chosen.parent)], chosen.literal, chosen.newVariables, chosen.margin));
                nextEndsInLink.push_back(chosen.newVariables > 0 && chosen.gain <= 1e-12);
                if (m_training.parameters.verbosity[3])
                    m_report << QStringLiteral("  beam %1.%2: %3 (gain %4, %5 positive, %6 negative)")
                                    .arg(depth)
                                    .arg(next.size())
                                    .arg(m_writer.ClauseText(c, next.back()->body))
                                    .arg(QString::number(chosen.score, 'f', 3))
                                    .arg(chosen.p)
                                    .arg(chosen.n);
                pool.erase(std::find(pool.begin(), pool.end(), best));
            }
            beam = std::move(next);
            endsInLink = std::move(nextEndsInLink);
            if (m_refiner.Exhausted()) {
                m_report << QStringLiteral("  warning: the search stopped after %1 literal shapes")
                                .arg(m_training.limits.maxCandidatesPerSearch);
                break;
            }
        }
        if (consistent.empty() && noisy.empty()) return false;
        for (size_t i = 0; i < consistent.size(); ++i) {
            consistent[i].windows = Windows(c, consistentBodies[i]);
            consistent[i].places = Places(c, consistentBodies[i]);
            consistent[i].uncarried = Uncarried(consistentBodies[i]);
        }
        for (size_t i = 0; i < noisy.size(); ++i) {
            noisy[i].windows = Windows(c, noisyBodies[i]);
            noisy[i].places = Places(c, noisyBodies[i]);
            noisy[i].uncarried = Uncarried(noisyBodies[i]);
        }
        if (noisy.empty()) {
            std::vector<size_t> pool(consistent.size());
            for (size_t i = 0; i < pool.size(); ++i) pool[i] = i;
            const size_t best = ranking.LefBest(pool, consistent, m_training.parameters.bestLef, false, true);
            body = consistentBodies[best];
            if (m_training.parameters.verbosity[2])
                m_report << QStringLiteral("  selection: %1 of %2 consistent clauses (%3 positive)")
                                .arg(m_writer.ClauseText(c, body))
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
        const size_t best = ranking.LefBest(pool, all, m_training.parameters.bestLef, false, true, true);
        body = best < consistentCount ? consistentBodies[best] : noisyBodies[best - consistentCount];
        if (m_training.parameters.verbosity[2])
            m_report << QStringLiteral("  selection: %1 of %2 clauses (%3 positive, %4 negative)")
                            .arg(m_writer.ClauseText(c, body))
                            .arg(all.size())
                            .arg(all[best].p)
                            .arg(all[best].n);
        return true;
    }

    Training m_training;
    ObjectSource m_objects;
    StatusSink m_status;
    std::vector<Example> m_examples;  // of the concept being learnt
    ClauseStates m_states;
    Refiner m_refiner;
    RuleWriter m_writer;
    int m_negatives = 0;
    int m_minPositives = 1;                   // of the concept being learnt
    bool m_pageConcept = false;               // of the concept being learnt: its examples are pages
    bool m_learningNoRole = false;            // the concept being learnt is that of the areas of no label
    const Concept* m_mostAreas = nullptr;     // the label of most positive examples, of two labels or more
    const Concept* m_defaultLabel = nullptr;  // the one the default gives, if any
    std::vector<Concept> m_falseLabels;       // per concept, its label false
    int m_defaultPositives = 0;
    std::map<std::pair<int, int>, int> m_areaLabelled;  // (world, area): how many labels are true
    // The object and arguments of each target, numbered, and the concepts each is an example of.
    std::map<std::vector<int>, int> m_targetKey;
    std::multimap<int, int> m_positiveConcepts;               // target -> concept
    int m_widthPredicate = kNone, m_heightPredicate = kNone;  // of the areas' sizes, where seen
    int m_linePitchPredicate = kNone;                        // an area's rows' pitch: two rows or more
    int m_typeHeightPredicate = kNone;                       // its rows' type, where it has rows
    int m_kindPredicate = kNone, m_typePredicate = kNone;     // an area's kind and block type, where seen
    double m_defaultHalfSide = 0;  // half the narrowest side of the default label's areas (0: none)
    double m_defaultHalfType = 0;  // half the median type of the default label's areas (0: none)
    QStringList m_report;
};

ObjectSource ObjectsOf(const Description::File& training)
{
    return [&training](const ObjectVisitor& visit) {
        for (const Description::Object& object : training.objects) visit(object);
    };
}

}  // namespace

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

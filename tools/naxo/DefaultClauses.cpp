// The rules beside the learnt clauses: the label of most areas as the default, the kinds of
// area a label never had, and the clauses of the areas of no role.
#include "tools/naxo/Learning.h"

#include "relational/rules/PageRelative.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>

namespace Naxo {

// The label true for the most areas of the training pages (the first of the list on a
// tie), or none where the list holds fewer than two labels or no area has one.
const Concept* Learner::CommonestLabel()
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

std::vector<std::pair<const Concept*, LearntClause>> Learner::KindRules()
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

// Per label, one body per value of a nominal property an area is given (its block type)
// that some training area has and no area of the label, nor of the default label: the
// label's answer false for them keeps the label to the kinds of area that carried it and
// takes no default from an area of a kind the default label may have.
std::vector<std::pair<int, std::vector<Lit>>> Learner::OtherKinds()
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

// The areas the user left without a label (rules, specks) are learnt as a concept of their
// own against the areas of the label most areas have. A clause that tests only what an
// area is answers false, ahead of the label rules, every label none of whose areas it
// holds for; the others, after the label rules, keep the default off (an area answered
// gets no default).
void Learner::AddNoRoleRules(const std::vector<std::pair<const Concept*, LearntClause>>& kinds, int unlabelled,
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
bool Learner::OfTheAreasOwnMake(const std::vector<Lit>& body) const
{
    return std::all_of(body.begin(), body.end(), [&](const Lit& literal) {
        return literal.args.size() == 1 && literal.args.front() == Rules::VariableSlot(0) &&
               !TellsWhere(m_training.predicates[size_t(literal.predicate)].name);
    });
}

// Whether the body holds for some area the training pages give the label.
bool Learner::CoversPositive(const Concept& label, const std::vector<Lit>& body)
{
    for (const Example& area : AreasOfLabel(label))
        if (Covers(label, body, area, true)) return true;
    return false;
}

// The training areas the label is true for.
std::vector<Example> Learner::AreasOfLabel(const Concept& label)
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

// The default label's answer false for areas narrower than half the narrowest of its areas,
// as its clauses keep to the areas they cover, and for areas set in type less than half
// its areas' type: dots, tiny figures, the lettering of a plate are no paragraph.
void Learner::AddSizeRules(std::vector<std::pair<const Concept*, LearntClause>>& rules)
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

}  // namespace Naxo

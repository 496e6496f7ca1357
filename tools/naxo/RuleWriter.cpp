/*
 * Renders learnt clauses in the rule language through the Description term builders: slots become
 * variables, constants or intervals, literals become facts named by their predicate, and concepts
 * become heads. RuleText assembles the whole rule file from these with the training's concept list
 * and background clauses.
 */
#include "tools/naxo/RuleWriter.h"

namespace Naxo {

QString RuleWriter::VariableName(int index)
{
    // index must lie within kVariableNames; the refiner caps a clause's variables at
    // kVariableNameCount.
    return QLatin1String(kVariableNames[index]);
}

// Numbers as the rule files write them; a name quoted when it cannot be a bare atom.
Term RuleWriter::ConstantTerm(int id) const
{
    // Numbers are written with kDecimals places; any other symbol is written from its text.
    return m_training.symbols.IsNumber(id) ? Description::DecimalTerm(m_training.symbols.Number(id), kDecimals)
                                           : Description::NameTerm(m_training.symbols.Text(id));
}

Term RuleWriter::SlotTerm(const Slot& slot) const
{
    switch (slot.kind) {
    case Slot::Kind::Variable: return Description::VariableTerm(VariableName(slot.id));
    case Slot::Kind::Constant: return ConstantTerm(slot.id);
    case Slot::Kind::Interval:
        return Description::IntervalTerm(Description::DecimalTerm(slot.low, kDecimals),
                                         Description::DecimalTerm(slot.high, kDecimals));
    }
    // Reached only for a slot kind outside the three cases, giving an empty term.
    return Term();
}

Literal RuleWriter::WrittenLiteral(const Lit& literal) const
{
    std::vector<Term> args;
    for (const Slot& slot : literal.args) args.push_back(SlotTerm(slot));
    // The value slot goes in apart from the arguments, as the fact's value.
    return Description::Fact(m_training.predicates[size_t(literal.predicate)].name, std::move(args),
                             SlotTerm(literal.value));
}

QString RuleWriter::LiteralText(const Lit& literal) const
{
    return WrittenLiteral(literal).ToText();
}

Literal RuleWriter::HeadOf(const Concept& c) const
{
    std::vector<Term> args;
    for (int i = 0; i < c.arity; ++i) args.push_back(Description::VariableTerm(VariableName(i)));
    return Description::Fact(c.item.predicate, std::move(args), ConstantTerm(c.value));
}

Description::Clause RuleWriter::ClauseOf(const Concept& c, const std::vector<Lit>& body, int number) const
{
    Description::Clause clause;
    clause.number = number;
    clause.head.push_back(HeadOf(c));
    for (const Lit& literal : body) clause.body.push_back(WrittenLiteral(literal));
    return clause;
}

// The head and body lists of a clause, as the reports name a clause.
QString RuleWriter::ClauseText(const Concept& c, const std::vector<Lit>& body) const
{
    // Number 0 serves only to build the clause; this text leaves the number out.
    const Description::Clause clause = ClauseOf(c, body, 0);
    return Description::ListText(clause.head) + QLatin1Char(',') + Description::ListText(clause.body);
}

QString RuleWriter::RuleText(const std::vector<std::pair<const Concept*, LearntClause>>& rules,
                             const Concept* defaultLabel, const std::vector<const Concept*>& exclusive) const
{
    std::vector<Literal> items;
    for (const Concept& c : m_training.concepts) items.push_back(c.item);
    QString text = Description::ConceptListText(items) + QStringLiteral("\n\n");
    if (!exclusive.empty()) {
        std::vector<Literal> labels;
        for (const Concept* c : exclusive) labels.push_back(c->item);
        text += Description::ExclusiveClauseText(labels) + QStringLiteral("\n\n");
    }
    // The background clauses the rules rely on, and those these rely on in turn.
    std::vector<bool> used(m_training.background.size(), false);
    std::vector<int> pending;
    // Matches by predicate alone: every background clause with a head on a predicate of body is
    // marked and queued once, since used stops it being queued again, so recursive background
    // clauses still end.
    auto need = [&](const std::vector<Lit>& body) {
        for (const Lit& literal : body)
            for (size_t b = 0; b < m_training.background.size(); ++b)
                for (const Lit& head : m_training.background[b].clause.head)
                    if (head.predicate == literal.predicate && !used[b]) {
                        used[b] = true;
                        pending.push_back(int(b));
                    }
    };
    for (const auto& rule : rules) need(rule.second.body);
    // Closes over dependencies: a rule using q, with background clause 2 defining q from r and
    // clause 0 defining r, marks both.
    while (!pending.empty()) {
        const int b = pending.back();
        pending.pop_back();
        need(m_training.background[size_t(b)].clause.body);
    }
    bool any = false;
    // Written in the background's own order, not the order found, so clause 0 precedes clause 2.
    for (size_t b = 0; b < m_training.background.size(); ++b)
        if (used[b]) {
            text += m_training.background[b].text + QLatin1Char('\n');
            any = true;
        }
    if (any) text += QLatin1Char('\n');
    for (const auto& [c, clause] : rules)
        text += Description::RuleClauseText(ClauseOf(*c, clause.body, clause.number)) + QLatin1Char('\n');
    if (defaultLabel)
        text += Description::DefaultClauseText(ClauseOf(*defaultLabel, {}, int(rules.size()) + 1)) + QLatin1Char('\n');
    return text;
}

}  // namespace Naxo

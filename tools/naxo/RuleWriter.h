// The clauses as the rule language writes them: in the reports and in the rule file.
#pragma once

#include "tools/naxo/Training.h"

namespace Naxo {

class RuleWriter {
public:
    explicit RuleWriter(const Training& training) : m_training(training) {}

    QString LiteralText(const Lit& literal) const;
    // The head and body lists of a clause, as the reports name a clause.
    QString ClauseText(const Concept& c, const std::vector<Lit>& body) const;
    // The whole rule file: the concept list, the exclusive clause of the labels an area gets
    // one of (none when empty), the background clauses the rules rely on, the rules in their
    // order and the default label's clause when there is one.
    QString RuleText(const std::vector<std::pair<const Concept*, LearntClause>>& rules, const Concept* defaultLabel,
                     const std::vector<const Concept*>& exclusive = {}) const;

private:
    static QString VariableName(int index);
    Term ConstantTerm(int id) const;
    Term SlotTerm(const Slot& slot) const;
    Literal WrittenLiteral(const Lit& literal) const;
    Literal HeadOf(const Concept& c) const;
    Description::Clause ClauseOf(const Concept& c, const std::vector<Lit>& body, int number) const;

    const Training& m_training;
};

}  // namespace Naxo

// Rules learnt for correction of global analysis name the kind of area in the predicate
// (width_s, s_on_top_s); descriptions for recognition say it with a type fact
// (type(X)=.section, width(X)). The training forms are derived from the recognition ones so
// both kinds of rule apply to a recognition description.
#pragma once

#include "relational/rules/RuleEngine.h"

namespace TrainingVocabulary {

// Adds to the object's facts the training forms of its area facts.
void Derive(Rules::Facts& facts, Rules::Symbols& symbols, Rules::Predicates& predicates);

}  // namespace TrainingVocabulary

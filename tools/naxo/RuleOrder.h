// The order of the rules in the rule file.
#pragma once

#include "tools/naxo/Training.h"

#include <map>

namespace Naxo {

// The order of the rules. The recogniser gives an area the labels of the rules that hold
// in their order and a page the class of the first, so the first rule that holds should be
// the one most likely right. Rules go by their precision on the training examples, corrected
// for rules of few examples; where two rules of different concepts both hold for training
// examples, the one right on more of those goes first, whatever their precisions: that is
// what the training pages tell of the areas they compete for. Conflicting evidence (a cycle)
// is settled by precision.
// positiveConcepts: per training target, the concepts it is a positive example of.
std::vector<LearntClause> OrderRules(std::vector<LearntClause> learnt, const std::multimap<int, int>& positiveConcepts);

}  // namespace Naxo

// The recogniser's engine: applies the first-order rules of a rule file to every object of a
// test file and answers, for each candidate target of an object, with the head of the first
// rule that holds for it. See docs/rule-language.md.
#pragma once

#include "relational/language/DescriptionLanguage.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace Recog {

struct Limits {
    // Facts tried while matching one rule against one candidate, and while forward chaining
    // the background clauses of one object; past it the rule (or the object's chaining) is
    // abandoned.
    std::int64_t maxSteps = 2'000'000;
    // Facts one object may hold after forward chaining.
    std::int64_t maxFacts = 1'000'000;
    // The whole run; past it the run fails and gives no answer.
    int maxSeconds = 30;
};

struct Result {
    QStringList answers;  // lines of the answer file, in object and target-list order
    QStringList report;   // lines of the report
};

// Applies the rules (and the background clauses of both files) to the test file's objects.
// A run that cannot finish (limits exceeded, a clause the engine cannot use, an object that
// cannot be read) fails with the text for the report; nothing is thrown, and `result` is
// only set by a run that finished.
Status Recognise(const Description::File& rules, const Description::File& test, const Limits& limits, Result& result);

// The same with the test file's objects read one at a time: `objects` hands each of the
// objectCount objects to its visitor in file order, so only one is held at once. What the
// source throws (a VeltraError) fails the run the same way.
using ObjectVisitor = std::function<void(const Description::Object&)>;
using ObjectSource = std::function<void(const ObjectVisitor&)>;
Status Recognise(const Description::File& rules, const Description::File& test, size_t objectCount,
                 const ObjectSource& objects, const Limits& limits, Result& result);

}  // namespace Recog

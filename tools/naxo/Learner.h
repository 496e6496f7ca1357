// The learner's engine: reads a training file (concept list, descriptors, background
// clauses, parameters, objects) and learns, for every concept of the list, first-order
// clauses by sequential covering: a clause grows from an empty body, one literal at a time,
// in a beam of partial clauses ranked by information gain, until it covers no negative
// example; the positives it covers are then set aside and the next clause is sought. The
// rules it gives are written in the rule language the recogniser applies (see
// docs/learner.md and docs/rule-language.md).
#pragma once

#include "platform/Errors.h"
#include "relational/language/DescriptionLanguage.h"

#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace Naxo {

// One criterion of a lexicographic evaluation function: [poscov,max,0.0].
struct Criterion {
    QString name;
    bool maximise = true;
    double tolerance = 0;  // a share of the criterion's spread over the candidates, 0 to 1
};

struct Parameters {
    // Chooses the clause to accept among the consistent ones found.
    std::vector<Criterion> bestLef{{QStringLiteral("poscov"), true, 0}, {QStringLiteral("cost"), false, 0}};
    // Breaks ties of information gain when the beam (the partial star) is chosen.
    std::vector<Criterion> psLef{
        {QStringLiteral("negcov"), false, 0}, {QStringLiteral("poscov"), true, 0}, {QStringLiteral("cost"), false, 0}};
    int maxstar = 15;     // beam width
    int consistent = 50;  // consistent clauses gathered before a search stops
    int maxPs = 10;       // body literals of a clause at most
    // The largest share of negatives among the examples a clause covers: real pages hold odd
    // and mislabelled areas that a clause of no tolerance must memorise around; a wider
    // tolerance lets broad clauses take areas of other labels.
    double noise = 0.05;
    // Positives not covered before that a clause must cover; capped by a fifth of the
    // concept's positives, so a concept of few examples still learns.
    int minPos = 4;
    // Areas no label rule answers for get the label of most training areas (a default rule
    // after the others) when the concepts are two or more labels.
    bool defaultLabel = true;
    // Whether clauses may test where a page's blocks lie in layout units and the page's size
    // (page_measures(all)) or, where pages have them, only their shares and ranks of the page
    // (page_measures(relative)): positions differ between books of other formats and margins.
    // Without the clause, classes keep the page's own facts (classes told apart by format) and
    // labels test shares.
    std::optional<bool> absoluteMeasures;
    // Objects, examples, clause selection, generated clauses, consistent clauses.
    bool verbosity[5] = {true, false, true, true, true};
};

// What keeps a run bounded whatever the file holds.
struct Limits {
    int maxSeconds = 600;                 // the whole run; past it the run fails
    int maxTuples = 256;                  // variable bindings kept per example while a clause grows
    int maxVariables = 8;                 // variables of a clause, head included
    std::int64_t maxSteps = 1'000'000;    // facts tried to match one clause against one example
    std::int64_t maxFacts = 1'000'000;    // facts of one object once the background clauses are applied
    int maxCandidatesPerSearch = 200000;  // literals evaluated while one clause is sought
    // What clause searches keep for the next ones at most; within it the learner keeps an
    // amount in proportion to the training file's facts.
    std::size_t cacheBytes = std::size_t(512) << 20;
};

struct Result {
    QString ruleText;    // the whole rule file, LF line ends
    QStringList report;  // lines of the report
    int rules = 0;
};

// Receives one status line as soon as the learner reaches a step.
using StatusSink = std::function<void(const QString&)>;

// Reads what learning relies on (concepts, parameters, background clauses applied to every
// object, examples) without learning. Fails, naming the line where it can, when the file
// cannot be learnt from or a limit is passed; nothing is thrown.
Status CheckTraining(const Description::File& training, const Limits& limits);

// Learns the rules of every concept into `result`, failing as CheckTraining does; `result`
// is only set by a run that finished.
Status Learn(const Description::File& training, const Limits& limits, const StatusSink& status, Result& result);

// The same with the training file's objects read one at a time: `objects` hands each to its
// visitor in file order, so the file's text need not be held whole as terms. What the source
// throws (a VeltraError) fails the run the same way.
using ObjectVisitor = std::function<void(const Description::Object&)>;
using ObjectSource = std::function<void(const ObjectVisitor&)>;
Status Learn(const Description::File& training, const ObjectSource& objects, const Limits& limits,
             const StatusSink& status, Result& result);

}  // namespace Naxo

// One learning run: the training read, the concept being learnt and the rules found so far,
// shared by the clause search (ClauseSearch.cpp), the bounds a clause found is given
// (ClauseBounds.cpp) and the clauses of the default label and of the areas of no role
// (DefaultClauses.cpp).
#pragma once

#include "tools/naxo/ClauseStates.h"
#include "tools/naxo/Learner.h"
#include "tools/naxo/Refinement.h"
#include "tools/naxo/RuleWriter.h"
#include "tools/naxo/Scoring.h"
#include "tools/naxo/Training.h"

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace Naxo {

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

    void Prepare();
    Result Run();

private:
    void Status(const QString& line)
    {
        if (m_status) m_status(line);
    }

    // ---- report, learning (Learner.cpp) ----
    static QString LefText(const std::vector<Criterion>& lef);
    void WriteHeaderReport();
    std::vector<LearntClause> LearnConcept(const Concept& c, bool noRole = false);
    bool Covers(const Concept& c, const std::vector<Lit>& body, const Example& e, bool positive);
    int NominalValue(const Example& e, int predicate, int argument) const;
    std::optional<double> NumberOf(const Example& e, int predicate) const;

    // ---- the search for one clause (ClauseSearch.cpp) ----
    bool FindClause(const Concept& c, std::vector<Lit>& body);
    double LookAhead(const State& parent, const Candidate& candidate);
    void Prune(const Concept& c, std::vector<Lit>& body);
    static void Renumber(const Concept& c, std::vector<Lit>& body);
    void Characterise(const Concept& c, std::vector<Lit>& body);
    int NegativesCovered(const Concept& c, const std::vector<Lit>& body, int enough);
    bool Acceptable(int p, int n) const;
    int Windows(const Concept& c, const std::vector<Lit>& body) const;
    int Places(const Concept& c, const std::vector<Lit>& body) const;
    int Uncarried(const std::vector<Lit>& body) const;
    static bool IsPosition(const QString& name);
    // Where a block lies: its position, or its rank among the page's blocks.
    static bool TellsWhere(const QString& name) { return IsPosition(name) || name.endsWith(QLatin1String("_rank")); }

    // ---- the bounds of a clause found (ClauseBounds.cpp) ----
    void LeaveRoom(const Concept& c, std::vector<Lit>& body);
    std::vector<Lit> HeldOff(const Concept& noRole, const Concept& label, std::vector<Lit> body);
    std::optional<std::pair<double, double>> LabelValues(const Concept& label, int predicate);
    void KeepToSize(const Concept& c, std::vector<Lit>& body);
    double HalfLeastSide(const std::function<bool(const Example&)>& covered) const;
    double Side(const Example& e) const;
    void NarrowSize(std::vector<Lit>& body, int predicate, double low, double high) const;
    Lit SizeTest(int predicate, double low, double high) const;
    void KeepToRowsOfTheirSize(const Concept& c, std::vector<Lit>& body);
    bool OneRowOfPrint(const Example& e) const;
    void KeepToTypeOfTheirSize(const Concept& c, std::vector<Lit>& body);
    double TypeOf(const Example& e) const;
    double HalfMedianType() const;
    bool SomeNegativeSetSmallerThan(double type) const;

    // ---- the default label, kinds and areas of no role (DefaultClauses.cpp) ----
    const Concept* CommonestLabel();
    std::vector<std::pair<const Concept*, LearntClause>> KindRules();
    std::vector<std::pair<int, std::vector<Lit>>> OtherKinds();
    void AddNoRoleRules(const std::vector<std::pair<const Concept*, LearntClause>>& kinds, int unlabelled,
                        std::vector<std::pair<const Concept*, LearntClause>>& rules);
    bool OfTheAreasOwnMake(const std::vector<Lit>& body) const;
    bool CoversPositive(const Concept& label, const std::vector<Lit>& body);
    std::vector<Example> AreasOfLabel(const Concept& label);
    void AddSizeRules(std::vector<std::pair<const Concept*, LearntClause>>& rules);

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
    int m_linePitchPredicate = kNone;                         // an area's rows' pitch: two rows or more
    int m_typeHeightPredicate = kNone;                        // its rows' type, where it has rows
    int m_kindPredicate = kNone, m_typePredicate = kNone;     // an area's kind and block type, where seen
    double m_defaultHalfSide = 0;  // half the narrowest side of the default label's areas (0: none)
    double m_defaultHalfType = 0;  // half the median type of the default label's areas (0: none)
    QStringList m_report;
};

}  // namespace Naxo

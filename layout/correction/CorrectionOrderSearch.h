// The orders in which a page's correction operations could have been applied. Given a
// layout with its global-analysis regions and its stored operations, the search drops the
// operations the corrected regions do not need, tries the orders of the rest, keeps those
// that apply cleanly and end in the corrected regions, and collects every intermediate
// state met along them with the operations applied from it: the examples of a
// "CorrectGlobalAnalysis" learning task.
//
// Every operation is applied with local analysis, on copies: the given layout is never
// changed, kept or released. Orders are made one at a time; with more than
// kMaxPermutedOperations operations only the stored order is tried.
#pragma once

#include "layout/model/Layout.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

// One layout state of an accepted order and the operations applied from it.
struct CCorrectionState {
    QStringList operations;
    std::unique_ptr<CLayout> layout;
};

class CCorrectionOrderSearch {
public:
    static constexpr int kMaxPermutedOperations = 7;

    CCorrectionOrderSearch() = default;
    virtual ~CCorrectionOrderSearch() = default;
    CCorrectionOrderSearch(const CCorrectionOrderSearch&) = delete;
    CCorrectionOrderSearch& operator=(const CCorrectionOrderSearch&) = delete;

    // 1 when the layout had operations (states and target are then filled), 0 when it had
    // none (nothing else happens). The layout is only read.
    int Search(const CLayout& source);

    // The source with the needed operations applied; nullptr before a search.
    CLayout* GetTarget() const { return m_target.get(); }
    // The states, newest first (the order in which the example writer reads them).
    const std::vector<CCorrectionState>& GetStates() const { return m_states; }
    // The operations searched: the layout's, cut to the prefix the corrected regions need.
    const QStringList& GetOperations() const { return m_operations; }
    // The orders that reproduced the target, in the order they were tried.
    const std::vector<QStringList>& GetAcceptedOrders() const { return m_accepted; }

    QString GetName() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }
    // The local analyses' reports since the last call, oldest first.
    Problems TakeProblems() { return std::exchange(m_problems, {}); }

private:
    // Tries every order of the operations (or only the stored one); true when a prefix of
    // an order already reached the target and the operations were cut to it.
    bool TryOrders();
    void Reset();
    void CollectStates();
    // A copy of the source whose operations are those applied to it since.
    std::unique_ptr<CLayout> FreshCopy() const;
    void Apply(CLayout& layout, const QString& operation);

    const CLayout* m_source = nullptr;
    QStringList m_operations;
    std::vector<QStringList> m_accepted;
    std::vector<CCorrectionState> m_states;
    std::unique_ptr<CLayout> m_target;
    QString m_name;
    Problems m_problems;
};

/*
 * Finds the orders in which a layout's stored corrections, replayed on a fresh copy of its source,
 * reach the same regions as replaying them in stored order. Orders are walked as permutations. An
 * order that meets an operation that cannot apply skips every order sharing that prefix, and one
 * that reaches the target early shortens the operation list and restarts the search. The accepted
 * orders are then replayed to gather the distinct layouts met along the way, each with the
 * operations applied from it.
 */
#include "layout/correction/CorrectionOrderSearch.h"

#include <algorithm>
#include <numeric>

namespace {

// Orders of n operations as permutations of their positions, in lexicographic order of
// positions, made one at a time. Above the bound only the stored order is offered.
class OrderGenerator {
public:
    OrderGenerator(int n, bool permute) : m_positions(static_cast<size_t>(n)), m_permute(permute)
    {
        std::iota(m_positions.begin(), m_positions.end(), 0);
    }

    const std::vector<int>& Current() const { return m_positions; }

    // Moves to the next order; false when there is none.
    bool Next() { return m_permute && std::next_permutation(m_positions.begin(), m_positions.end()); }

    // Moves past every order that shares the first `length` positions of the current one.
    bool SkipPrefix(int length)
    {
        // The largest arrangement of the rest is the last order with this prefix.
        std::sort(m_positions.begin() + length, m_positions.end(), std::greater<int>());
        return Next();
    }

private:
    std::vector<int> m_positions;
    bool m_permute;
};

}  // namespace

int CCorrectionOrderSearch::Search(const CLayout& source)
{
    Reset();
    m_states.clear();
    m_operations.clear();
    // m_source is held only during the call and cleared before returning, so the source must stay
    // alive through it.
    if (source.GetCorrections().isEmpty()) return 0;
    m_source = &source;

    m_operations = source.GetCorrections();
    while (TryOrders()) Reset();
    CollectStates();
    m_source = nullptr;
    return 1;
}

void CCorrectionOrderSearch::Reset()
{
    m_accepted.clear();
    m_target.reset();
}

std::unique_ptr<CLayout> CCorrectionOrderSearch::FreshCopy() const
{
    auto copy = std::make_unique<CLayout>();
    copy->CopyFrom(*m_source);
    // Corrections are cleared so AddCorrection in Apply records only those replayed.
    copy->GetCorrections().clear();
    return copy;
}

void CCorrectionOrderSearch::Apply(CLayout& layout, const QString& operation)
{
    layout.AddCorrection(operation);
    const Problems problems = layout.ApplyCorrection(1, operation, layout.GetRegionRows(), layout.GetRegionCols());
    m_problems.insert(m_problems.end(), problems.begin(), problems.end());
}

bool CCorrectionOrderSearch::TryOrders()
{
    m_target = FreshCopy();
    for (const QString& operation : m_operations) Apply(*m_target, operation);

    const int n = static_cast<int>(m_operations.size());
    OrderGenerator orders(n, n <= kMaxPermutedOperations);
    bool more = true;
    while (more) {
        const std::vector<int>& positions = orders.Current();
        std::unique_ptr<CLayout> work = FreshCopy();
        int abandonedAt = -1;
        for (int i = 0; i < n; ++i) {
            const QString& operation = m_operations[positions[static_cast<size_t>(i)]];
            if (work->CanApplyCorrection(operation) != 1) {
                abandonedAt = i;
                break;
            }
            // Tested before operation i is applied, so a match means the first i operations alone
            // already reach the target.
            if (work->SameRegions(m_target->GetColumns(), m_target->GetSections())) {
                QStringList prefix;
                for (int k = 0; k < i; ++k) prefix.append(m_operations[positions[static_cast<size_t>(k)]]);
                m_operations = prefix;
                return true;
            }
            Apply(*work, operation);
        }
        if (abandonedAt >= 0) {
            // The operation at abandonedAt fails whatever follows it: with positions 0 2 1 3
            // failing at index 1, the rest after prefix 0 2 is sorted to 0 2 3 1 and the next
            // order is 0 3 1 2.
            more = orders.SkipPrefix(abandonedAt + 1);
            continue;
        }
        if (work->SameRegions(m_target->GetColumns(), m_target->GetSections())) {
            QStringList order;
            for (int position : positions) order.append(m_operations[position]);
            m_accepted.push_back(order);
        }
        more = orders.Next();
    }
    return false;
}

void CCorrectionOrderSearch::CollectStates()
{
    for (const QStringList& order : m_accepted) {
        std::unique_ptr<CLayout> work = FreshCopy();
        for (const QString& operation : order) {
            // A state is found by equal regions and new states go to the front; the operation is
            // recorded once on the state it is applied from, and the layout after the last
            // operation gets no state.
            auto node = std::find_if(m_states.begin(), m_states.end(), [&](const CCorrectionState& s) {
                return s.layout->SameRegions(work->GetColumns(), work->GetSections()) == 1;
            });
            if (node != m_states.end()) {
                if (!node->operations.contains(operation)) node->operations.append(operation);
            } else {
                auto snapshot = std::make_unique<CLayout>();
                snapshot->CopyFrom(*work);
                m_states.insert(m_states.begin(), CCorrectionState{{operation}, std::move(snapshot)});
            }
            Apply(*work, operation);
        }
    }
}

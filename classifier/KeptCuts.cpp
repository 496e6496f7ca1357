#include "classifier/KeptCuts.h"

#include "classifier/DecisionTree.h"
#include "classifier/TestMetric.h"
#include "classifier/TreeStream.h"

#include <algorithm>
#include <cmath>
#include <numeric>

const std::vector<double>& X_Log_X_Table()
{
    static const std::vector<double> table = [] {
        std::vector<double> t(1 << 16, 0.0);
        for (size_t i = 1; i < t.size(); ++i) t[i] = static_cast<double>(i) * std::log(static_cast<double>(i));
        return t;
    }();
    return table;
}

const std::vector<int64_t>& Fixed_X_Log_X_Table()
{
    static const std::vector<int64_t> table = [] {
        const std::vector<double>& x = X_Log_X_Table();
        std::vector<int64_t> t(x.size());
        for (size_t i = 0; i < t.size(); ++i) t[i] = std::llround(x[i] / kFixedUnit);
        return t;
    }();
    return table;
}

const std::vector<int64_t>& Fixed_Step_Table()
{
    static const std::vector<int64_t> table = [] {
        const std::vector<int64_t>& x = Fixed_X_Log_X_Table();
        std::vector<int64_t> t(x.size() - 1);
        for (size_t i = 0; i < t.size(); ++i) t[i] = x[i + 1] - x[i];
        return t;
    }();
    return table;
}

namespace {

// The kept sum at position i from the counts.
int64_t Fixed_Sum(const Kept_Cuts& cuts, size_t i)
{
    const std::vector<int64_t>& x = Fixed_X_Log_X_Table();
    const size_t n = cuts.numbers.size();
    int64_t s = 0;
    for (const Slack_Vector<Cut_Count>& b : cuts.below)
        s += x[static_cast<size_t>(b[i])] + x[static_cast<size_t>(b[n] - b[i])];
    return s;
}

}  // namespace

void Fill_Sums(Kept_Cuts& cuts)
{
    const int64_t* x = Fixed_X_Log_X_Table().data();
    const size_t count = cuts.numbers.size();
    cuts.sums.resize(count + 1);
    cuts.sums[0] = Fixed_Sum(cuts, 0);
    for (size_t v = 0; v < count; ++v) {
        int64_t s = cuts.sums[v];
        for (const Slack_Vector<Cut_Count>& b : cuts.below) {
            const int was = b[v], now = b[v + 1], whole = b[count];
            if (now != was) s += x[now] - x[was] + x[whole - now] - x[whole - was];
        }
        cuts.sums[v + 1] = s;
    }
}

void CVariableList::Store_Kept_Scores(Kept_Cuts& cuts, Value_Count_Node* values)
{
    if (cuts.stored) return;
    // A value whose node was made since the latest scoring keeps its score of 0.
    std::vector<double> created;
    for (const Kept_Change& c : cuts.pending)
        if (c.created) created.push_back(c.number);
    std::sort(created.begin(), created.end());
    const size_t count = std::min(cuts.numbers.size(), cuts.gain.size());
    size_t i = 0;
    Walk_Ascending(values, [&](Value_Count_Node* v) {
        while (i < count && cuts.numbers[i] < v->number) ++i;
        if (i >= 1 && i < count && cuts.numbers[i] == v->number &&
            !std::binary_search(created.begin(), created.end(), v->number)) {
            v->gain = cuts.gain[i];
            v->split_info = cuts.split[i];
        }
    });
    cuts.stored = true;
}

void CVariableList::Store_Kept_Scores(Variable_Node* var)
{
    Sync_Values(var);
    if (var->kept) Store_Kept_Scores(*var->kept, var->values);
}

void CVariableList::Drop_Kept(Variable_Node* var)
{
    Store_Kept_Scores(var);
    var->kept.reset();
}

namespace {

// Calls f(label, count) for every class counted at the value at position i: in the order
// the counting met them where that was recorded and still names exactly these classes,
// else in the order of the cuts' labels.
template <class F> void Each_Class_At(const Kept_Cuts& cuts, size_t i, F&& f)
{
    const size_t classes = cuts.labels.size();
    auto own = [&](size_t k) { return static_cast<int>(cuts.below[k][i + 1]) - static_cast<int>(cuts.below[k][i]); };
    const auto at = std::lower_bound(cuts.met_numbers.begin(), cuts.met_numbers.end(), cuts.numbers[i]);
    if (at != cuts.met_numbers.end() && *at == cuts.numbers[i]) {
        const auto j = static_cast<size_t>(at - cuts.met_numbers.begin());
        const uint32_t from = cuts.met_starts[j], to = cuts.met_starts[j + 1];
        size_t present = 0;
        for (size_t k = 0; k < classes; ++k) present += own(k) != 0 ? 1 : 0;
        bool fits = present == to - from;
        for (uint32_t m = from; m < to && fits; ++m) {
            const auto k = static_cast<size_t>(std::find(cuts.labels.begin(), cuts.labels.end(), cuts.met_labels[m]) -
                                               cuts.labels.begin());
            fits = k < classes && own(k) != 0;
        }
        if (fits) {
            for (uint32_t m = from; m < to; ++m) {
                const auto k = static_cast<size_t>(
                    std::find(cuts.labels.begin(), cuts.labels.end(), cuts.met_labels[m]) - cuts.labels.begin());
                f(cuts.met_labels[m], own(k));
            }
            return;
        }
    }
    for (size_t k = 0; k < classes; ++k)
        if (own(k) != 0) f(cuts.labels[k], own(k));
}

// The height of the balanced tree of n values that halving at the middle makes: the left
// half is never the smaller, so it is that of the left half plus one.
int16_t Balanced_Height(size_t n)
{
    int16_t h = -1;
    for (; n > 0; n /= 2) ++h;
    return h;
}

}  // namespace

// A balanced tree of the values at positions low..high (excluded) of the cuts.
Value_Count_Node* CVariableList::Values_From_Cuts(const Kept_Cuts& cuts, size_t low, size_t high)
{
    if (low >= high) return nullptr;
    const size_t mid = low + (high - low) / 2;
    Value_Count_Node* n = m_values.Get_Value_Count_Node();
    n->number = cuts.numbers[mid];
    Each_Class_At(cuts, mid, [&](const char* label, int own) {
        n->count += static_cast<float>(own);
        n->class_counts = m_classes.Add_Class_Count(n->class_counts, label, static_cast<float>(own));
    });
    n->left = Values_From_Cuts(cuts, low, mid);
    n->right = Values_From_Cuts(cuts, mid + 1, high);
    n->height = static_cast<int16_t>(1 + std::max(Height_Of(n->left), Height_Of(n->right)));
    return n;
}

bool CVariableList::Writes_From_Cuts(const Variable_Node* var)
{
    const Kept_Cuts* cuts = var->kept.get();
    return var->vartype == NUMERIC && cuts && cuts->holds_values && cuts->pending.empty() && !var->values;
}

void CVariableList::Write_Cut_Values(CTreeOutStream& out, const Kept_Cuts& cuts, size_t low, size_t high,
                                     const CSymbolTable& symbols)
{
    if (low >= high) {
        out.Int16(1);
        return;
    }
    const size_t mid = low + (high - low) / 2;
    const bool left = mid > low, right = high > mid + 1;
    out.Int16(left && right ? 2 : left ? 3 : right ? 4 : 5);
    out.Double(cuts.numbers[mid]);
    // The scores Store_Kept_Scores would give the node.
    const size_t scored = std::min(cuts.numbers.size(), cuts.gain.size());
    const bool hasScore = !cuts.stored && mid >= 1 && mid < scored;
    out.Float(hasScore ? cuts.gain[mid] : 0.0f);
    out.Float(hasScore ? cuts.split[mid] : 0.0f);
    float count = 0.0f;
    Class_Count_Node* classes = nullptr;
    Each_Class_At(cuts, mid, [&](const char* label, int own) {
        count += static_cast<float>(own);
        classes = m_classes.Add_Class_Count(classes, label, static_cast<float>(own));
    });
    out.Float(count);
    out.Int16(Balanced_Height(high - low));
    m_classes.Write_Class_Counts(out, classes, symbols);
    m_classes.Free_Class_Counts(classes);
    if (left) Write_Cut_Values(out, cuts, low, mid, symbols);
    if (right) Write_Cut_Values(out, cuts, mid + 1, high, symbols);
}

void CVariableList::Sync_Values(Variable_Node* var)
{
    Kept_Cuts* cuts = var->kept.get();
    if (!cuts || !cuts->holds_values) return;
    // The arrays count the values as they stood at the latest scoring, whose scores they
    // keep; the changes since are counted into the tree as they would have been.
    cuts->holds_values = false;
    m_values.Delete_Value_Counts(var->values);
    var->values = Values_From_Cuts(*cuts, 0, cuts->numbers.size());
    Store_Kept_Scores(*cuts, var->values);
    for (const Kept_Change& c : cuts->pending) {
        const char* label = cuts->labels[c.cls];
        if (c.delta > 0) {
            var->values = m_values.Add_Numeric_Value(var->values, c.number, label, 1.0f);
        } else {
            Value_Count_Node* gone = nullptr;
            var->values = m_values.Subtract_Numeric_Value(var->values, c.number, label, 1.0f, &gone);
        }
    }
}

bool CVariableList::Hold_Sorted_Values(Variable_Node* var, const std::vector<std::pair<double, const char*>>& pairs,
                                       const std::vector<size_t>& starts)
{
    if (pairs.size() > static_cast<size_t>(kMaxKeptCount)) return false;
    auto cuts = std::make_unique<Kept_Cuts>();
    // The classes in the order the scoring walks them.
    Walk_Tree(var->all_counts, [&](Class_Count_Node* c) { cuts->labels.push_back(c->label); });
    const size_t classes = cuts->labels.size(), count = starts.size() - 1;
    cuts->numbers.resize(count);
    cuts->below.assign(classes, Slack_Vector<Cut_Count>(count + 1, 0));
    cuts->left.resize(count + 1);
    cuts->left[0] = 0;
    std::vector<Cut_Count*> below(classes);
    for (size_t k = 0; k < classes; ++k) below[k] = cuts->below[k].data();
    Cut_Count* left = cuts->left.data();
    // Values mostly come in long runs of one class.
    size_t last = 0;
    for (size_t v = 0; v < count; ++v) {
        cuts->numbers[v] = pairs[starts[v]].first;
        for (size_t k = 0; k < classes; ++k) below[k][v + 1] = below[k][v];
        const size_t metFrom = cuts->met_labels.size();
        for (size_t p = starts[v]; p < starts[v + 1]; ++p) {
            if ((p == starts[v] || pairs[p].second != pairs[p - 1].second) &&
                std::find(cuts->met_labels.begin() + static_cast<std::ptrdiff_t>(metFrom), cuts->met_labels.end(),
                          pairs[p].second) == cuts->met_labels.end())
                cuts->met_labels.push_back(pairs[p].second);
            if (last >= classes || cuts->labels[last] != pairs[p].second) {
                const auto at = std::find(cuts->labels.begin(), cuts->labels.end(), pairs[p].second);
                if (at == cuts->labels.end()) return false;
                last = static_cast<size_t>(at - cuts->labels.begin());
            }
            ++below[last][v + 1];
        }
        left[v + 1] = static_cast<Cut_Count>(left[v] + (starts[v + 1] - starts[v]));
        // Only values of several classes need their order.
        if (cuts->met_labels.size() - metFrom < 2) {
            cuts->met_labels.resize(metFrom);
        } else {
            if (cuts->met_starts.empty()) cuts->met_starts.push_back(0);
            cuts->met_numbers.push_back(cuts->numbers[v]);
            cuts->met_starts.push_back(static_cast<uint32_t>(cuts->met_labels.size()));
        }
    }
    cuts->known = left[count];
    Fill_Sums(*cuts);
    cuts->gain.assign(count, 0.0f);
    cuts->split.assign(count, 0.0f);
    cuts->holds_values = true;
    var->kept = std::move(cuts);
    return true;
}

int CVariableList::Count_Present_Values(const Variable_Node* var)
{
    const Kept_Cuts* cuts = var->kept.get();
    if (!cuts || !cuts->holds_values) return CValueCounts::Count_Present_Values(var->values);
    // Every value of the arrays counts something; the pending changes may bring values or
    // take them away.
    std::vector<Kept_Change> changes = cuts->pending;
    std::sort(changes.begin(), changes.end(),
              [](const Kept_Change& a, const Kept_Change& b) { return a.number < b.number; });
    int present = static_cast<int>(cuts->numbers.size());
    for (size_t j = 0; j < changes.size();) {
        const double number = changes[j].number;
        int delta = 0;
        for (; j < changes.size() && changes[j].number == number; ++j) delta += changes[j].delta;
        const auto at = std::lower_bound(cuts->numbers.begin(), cuts->numbers.end(), number);
        int was = 0;
        if (at != cuts->numbers.end() && *at == number) {
            const auto p = static_cast<size_t>(at - cuts->numbers.begin());
            was = cuts->left[p + 1] - cuts->left[p];
        }
        present += (was + delta > 0 ? 1 : 0) - (was > 0 ? 1 : 0);
    }
    return present;
}

void CVariableList::Let_Values_Go(Variable_Node* var)
{
    Kept_Cuts* cuts = var->kept.get();
    if (!cuts || cuts->holds_values || var->vartype != NUMERIC || !cuts->pending.empty() || var->chosen_value ||
        var->best_value || static_cast<float>(cuts->known) != var->known_total)
        return;
    // Only where every value counts something: the arrays then hold the tree whole.
    for (size_t i = 0; i < cuts->numbers.size(); ++i)
        if (cuts->left[i + 1] <= cuts->left[i]) return;
    m_values.Delete_Value_Counts(var->values);
    var->values = nullptr;
    cuts->holds_values = true;
}

void CVariableList::Apply_Kept_Changes(Variable_Node* var)
{
    if (!var->kept || var->kept->pending.empty()) return;
    Store_Kept_Scores(var);
    if (!Take_In_Changes(*var->kept)) var->kept.reset();
}

void CVariableList::Count_Numeric(Variable_Node* var, double number, const char* label)
{
    Kept_Cuts* cuts = var->kept.get();
    if (!cuts) {
        var->values = m_values.Add_Numeric_Value(var->values, number, label, 1.0f);
        return;
    }
    bool created = false;
    if (!cuts->holds_values) {
        const bool likelyNew = !std::binary_search(cuts->numbers.begin(), cuts->numbers.end(), number);
        var->values = m_values.Add_Numeric_Value(var->values, number, label, 1.0f, likelyNew, &created);
    }
    const size_t classes = cuts->labels.size();
    size_t c = 0;
    while (c < classes && cuts->labels[c] != label) ++c;
    if (c == classes) {
        // A class the cuts have not met yet: it has counted nothing below any of them.
        cuts->labels.push_back(label);
        cuts->below.emplace_back(cuts->left.size(), 0);
    }
    cuts->pending.push_back(Kept_Change{number, static_cast<uint32_t>(c), 1, created});
}

void CVariableList::Uncount_Numeric(Variable_Node* var, double number, const char* label, Value_Count_Node** gone)
{
    *gone = nullptr;
    Kept_Cuts* cuts = var->kept.get();
    size_t c = 0;
    if (cuts) {
        const size_t classes = cuts->labels.size();
        while (c < classes && cuts->labels[c] != label) ++c;
        if (cuts->holds_values && c < classes) {
            cuts->pending.push_back(Kept_Change{number, static_cast<uint32_t>(c), -1, false});
            return;
        }
        // A class the cuts never counted: the tree takes the change as it would any other.
        if (c == classes) Sync_Values(var);
    }
    var->values = m_values.Subtract_Numeric_Value(var->values, number, label, 1.0f, gone);
    if (!cuts) return;
    // Not what the counts hold: gathered afresh at the next scoring. The value node may
    // have gone already, so no score is written back.
    if (c == cuts->labels.size())
        var->kept.reset();
    else
        cuts->pending.push_back(Kept_Change{number, static_cast<uint32_t>(c), -1, false});
}

namespace {

// One more instance of class c at the value: it joins the left side of every cut above its
// value and the right side of the rest, one table step of its class on that side. A new
// value takes position p and the cut there has the counts of the cut now at p; the arrays
// of the instance's class are moved up and counted in one pass. The cuts hold fewer than
// kMaxKeptCount counts before it (Take_In_Changes sees to it), so every step is in the table.
void Count_One(Kept_Cuts& cuts, double number, size_t c)
{
    const size_t p =
        static_cast<size_t>(std::lower_bound(cuts.numbers.begin(), cuts.numbers.end(), number) - cuts.numbers.begin());
    const bool fresh = p == cuts.numbers.size() || cuts.numbers[p] != number;
    const size_t classes = cuts.labels.size();
    const size_t n = cuts.numbers.size() + (fresh ? 1 : 0);
    Slack_Vector<Cut_Count>& below = cuts.below[c];
    const int whole = below.back();
    if (fresh) {
        const auto at = static_cast<std::ptrdiff_t>(p);
        cuts.numbers.insert(cuts.numbers.begin() + at, number);
        for (size_t k = 0; k < classes; ++k) {
            if (k == c) continue;
            Slack_Vector<Cut_Count>& b = cuts.below[k];
            const int same = b[p];
            b.insert(b.begin() + at, same);
        }
        below.push_back(0);
        cuts.left.push_back(0);
        cuts.sums.push_back(0);
    }
    Cut_Count* b = below.data();
    Cut_Count* left = cuts.left.data();
    const size_t shift = fresh ? 1 : 0;
    const int64_t* step = Fixed_Step_Table().data();
    int64_t* sums = cuts.sums.data();
    for (size_t i = n; i > p; --i) {
        const int was = b[i - shift];
        sums[i] = sums[i - shift] + step[was];
        b[i] = static_cast<Cut_Count>(was + 1);
        left[i] = static_cast<Cut_Count>(left[i - shift] + 1);
    }
    for (size_t i = 0; i <= p; ++i) sums[i] += step[whole - b[i]];
    cuts.known += 1;
}

// Count_One undone: the instance leaves the right side of every cut up to its value and the
// left side of the rest; a value left with nothing loses its cut. False when the counts hold
// no such instance.
bool Uncount_One(Kept_Cuts& cuts, double number, size_t c)
{
    const size_t n = cuts.numbers.size();
    const size_t p =
        static_cast<size_t>(std::lower_bound(cuts.numbers.begin(), cuts.numbers.end(), number) - cuts.numbers.begin());
    if (p == n || cuts.numbers[p] != number || cuts.below[c][p + 1] <= cuts.below[c][p]) return false;
    Cut_Count* b = cuts.below[c].data();
    Cut_Count* left = cuts.left.data();
    const int64_t* step = Fixed_Step_Table().data();
    int64_t* sums = cuts.sums.data();
    const int whole = b[n];
    for (size_t i = 0; i <= p; ++i) sums[i] -= step[whole - b[i] - 1];
    for (size_t i = p + 1; i <= n; ++i) sums[i] -= step[b[i] - 1];
    for (size_t i = p + 1; i <= n; ++i) {
        --b[i];
        --left[i];
    }
    cuts.known -= 1;
    // The value holds nothing now: its cut and the one above it are the same; one goes.
    for (const Slack_Vector<Cut_Count>& below : cuts.below)
        if (below[p + 1] != below[p]) return true;
    const auto at = static_cast<std::ptrdiff_t>(p);
    cuts.numbers.erase(cuts.numbers.begin() + at);
    for (Slack_Vector<Cut_Count>& below : cuts.below) below.erase(below.begin() + at);
    cuts.left.erase(cuts.left.begin() + at);
    cuts.sums.erase(cuts.sums.begin() + at);
    return true;
}

// Many changes at once, in one pass over the arrays: between the values the changes meet,
// each cut keeps its counts, every class's moved by the changes below it, and those values
// are counted anew; a value left with nothing has no cut. False, with the cuts as they
// were, where a change takes off more than its value holds.
bool Recount(Kept_Cuts& cuts, std::vector<Kept_Change>& changes)
{
    const size_t classes = cuts.labels.size();
    const size_t n = cuts.numbers.size();
    std::sort(changes.begin(), changes.end(),
              [](const Kept_Change& a, const Kept_Change& b) { return a.number < b.number; });
    // The values the changes meet: where each stands among the old values, whether it is one
    // of them, and its counts after the changes (classes per value).
    struct Met {
        double number;
        size_t at;
        bool old;
        int sum;
    };
    std::vector<Met> met;
    std::vector<int> own;
    std::vector<int> whole(classes);
    for (size_t k = 0; k < classes; ++k) whole[k] = cuts.below[k][n];
    size_t at = 0, count = n;
    for (size_t j = 0; j < changes.size();) {
        const double number = changes[j].number;
        at = static_cast<size_t>(
            std::lower_bound(cuts.numbers.begin() + static_cast<std::ptrdiff_t>(at), cuts.numbers.end(), number) -
            cuts.numbers.begin());
        const bool old = at < n && cuts.numbers[at] == number;
        const size_t base = own.size();
        own.resize(base + classes, 0);
        if (old)
            for (size_t k = 0; k < classes; ++k) own[base + k] = cuts.below[k][at + 1] - cuts.below[k][at];
        for (; j < changes.size() && changes[j].number == number; ++j) {
            own[base + changes[j].cls] += changes[j].delta;
            whole[changes[j].cls] += changes[j].delta;
        }
        int sum = 0;
        for (size_t k = 0; k < classes; ++k) {
            if (own[base + k] < 0) return false;
            sum += own[base + k];
        }
        met.push_back(Met{number, at, old, sum});
        if (old && sum == 0) --count;
        if (!old && sum != 0) ++count;
    }

    // Made anew, with room for the values that added instances bring one at a time.
    Slack_Vector<double> numbers(count);
    std::vector<Slack_Vector<Cut_Count>> below(classes);
    for (Slack_Vector<Cut_Count>& b : below) b.resize(count + 1);
    Slack_Vector<Cut_Count> left(count + 1);
    // Every class's shift below the cut being made, and their sum.
    std::vector<int> shift(classes, 0);
    int shifted = 0;
    // New cuts from the old ones, run of them: to (on) from from (on).
    auto copy = [&](size_t to, size_t from, size_t run) {
        for (size_t k = 0; k < classes; ++k) {
            const Cut_Count* b = cuts.below[k].data() + from;
            Cut_Count* out = below[k].data() + to;
            const int by = shift[k];
            for (size_t t = 0; t < run; ++t) out[t] = static_cast<Cut_Count>(b[t] + by);
        }
        const Cut_Count* l = cuts.left.data() + from;
        for (size_t t = 0; t < run; ++t) left[to + t] = static_cast<Cut_Count>(l[t] + shifted);
    };
    // The old values o on that no change meets, up to end, keep their counts.
    size_t j = 0, o = 0;  // values placed so far: new cut j stands for old cut o, shifted
    auto keep = [&](size_t end) {
        std::copy(cuts.numbers.begin() + static_cast<std::ptrdiff_t>(o),
                  cuts.numbers.begin() + static_cast<std::ptrdiff_t>(end),
                  numbers.begin() + static_cast<std::ptrdiff_t>(j));
        copy(j + 1, o + 1, end - o);
        j += end - o;
        o = end;
    };
    copy(0, 0, 1);
    for (size_t g = 0; g < met.size(); ++g) {
        const Met& m = met[g];
        keep(m.at);
        for (size_t k = 0; k < classes; ++k) {
            const int by = own[g * classes + k] - (m.old ? cuts.below[k][o + 1] - cuts.below[k][o] : 0);
            shift[k] += by;
            shifted += by;
        }
        // A value left with nothing takes its cut with it: the cut below it, shifted by its
        // changes, is the cut above it.
        if (m.old) ++o;
        if (m.sum == 0) continue;
        numbers[j] = m.number;
        ++j;
        copy(j, o, 1);
    }
    keep(n);
    cuts.numbers = std::move(numbers);
    cuts.below = std::move(below);
    cuts.left = std::move(left);
    cuts.known = std::accumulate(whole.begin(), whole.end(), 0);
    Fill_Sums(cuts);
    return true;
}

// Up to this many changes are taken in one at a time; more are recounted in one pass.
constexpr size_t kOneByOne = 4;

// Whether every removal among the changes, taken in one at a time, finds an instance of its
// class at its value.
bool Removals_Fit(const Kept_Cuts& cuts, const std::vector<Kept_Change>& changes)
{
    for (size_t j = 0; j < changes.size(); ++j) {
        const Kept_Change& removal = changes[j];
        if (removal.delta > 0) continue;
        int count = 0;
        for (size_t i = 0; i < j; ++i)
            if (changes[i].number == removal.number && changes[i].cls == removal.cls) count += changes[i].delta;
        const auto at = std::lower_bound(cuts.numbers.begin(), cuts.numbers.end(), removal.number);
        if (at != cuts.numbers.end() && *at == removal.number) {
            const auto p = static_cast<size_t>(at - cuts.numbers.begin());
            count += cuts.below[removal.cls][p + 1] - cuts.below[removal.cls][p];
        }
        if (count < 1) return false;
    }
    return true;
}

}  // namespace

bool CVariableList::Take_In_Changes(Kept_Cuts& cuts)
{
    std::vector<Kept_Change>& changes = cuts.pending;
    // Cuts that hold the values change all at once or not at all: when the changes do not
    // fit, the value tree is made again from the arrays as they stood and the changes.
    if (cuts.holds_values && changes.size() <= kOneByOne && !Removals_Fit(cuts, changes)) return false;
    // Nor do they take in counts past what they hold, on the way or at the end.
    int running = cuts.known, most = cuts.known;
    for (const Kept_Change& c : changes) most = std::max(most, running += c.delta);
    if (most > kMaxKeptCount) return false;
    bool ok = true;
    if (changes.size() > kOneByOne) {
        ok = Recount(cuts, changes);
        if (!ok && cuts.holds_values) return false;
    } else {
        for (const Kept_Change& c : changes) {
            if (c.delta > 0)
                Count_One(cuts, c.number, c.cls);
            else
                ok = ok && Uncount_One(cuts, c.number, c.cls);
        }
    }
    changes.clear();
    return ok;
}

CVariableList::CVariableList(CClassCounts& classCounts, CValueCounts& valueCounts)
    : m_classes(classCounts),
      m_values(valueCounts)
{
}

CVariableList::~CVariableList() = default;

Variable_Node* CVariableList::Best_Variable(Tree_Node* node, bool keepCuts)
{
    if (!m_metric) m_metric = std::make_unique<CTestMetric>(this);
    Variable_Node* best = m_metric->Best_Variable(node, keepCuts);
    if (keepCuts) Walk_Tree(node->variables, [&](Variable_Node* var) { Let_Values_Go(var); });
    return best;
}

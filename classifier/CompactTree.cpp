/*
 * Turns a decision tree into flat arrays, stores them as bytes checked by a SHA-256 digest, reads
 * them back and classifies instances against them. FromTree lays the nodes out root first with
 * each child after its parent, interns variable names and symbols in a shared text list and ranks
 * class labels in strcmp order, so counts refer to labels by index. Bytes writes those arrays
 * after a header holding the tree file's stamp; FromBytes accepts the bytes only when digest,
 * header and stamp agree and every index stays in range, which is what lets Classify and
 * Tally_Node index the arrays directly.
 */
#include "classifier/CompactTree.h"

#include "classifier/DecisionTree.h"
#include "classifier/TreeStream.h"
#include "platform/Errors.h"
#include "platform/Paths.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>


#include <cstring>
#include <map>

namespace {

const QByteArray kMagic = QByteArrayLiteral("VDTC");
constexpr int32_t kFormat = 1;
constexpr QCryptographicHash::Algorithm kCheck = QCryptographicHash::Sha256;
// Fixed bytes of a node record.
constexpr qint64 kNodeBytes = 2 + 2 + 4 + 4 + 4 + 4 + 4 + 4 + 4;

// In-order walk of the count tree; the order only decides where each count lands in m_counts, as
// labels are ranked afterwards.
void Entries(const Class_Count_Node* n, std::vector<const Class_Count_Node*>& out)
{
    if (!n) return;
    Entries(n->left, out);
    out.push_back(n);
    Entries(n->right, out);
}

}  // namespace

QString CompactTreeFilePath(const QString& treeFilePath)
{
    const QString compact = Paths::WithExtension(treeFilePath, QStringLiteral(".dtc"));
    // A tree file that itself ends in ".dtc" has no compact file: it would be written over.
    return QFileInfo(compact).absoluteFilePath() == QFileInfo(treeFilePath).absoluteFilePath() ? QString() : compact;
}

CCompactTree CCompactTree::FromTree(CDecisionTree& tree)
{
    tree.Ensure_Tree();
    CCompactTree compact;
    std::map<std::string, int32_t> texts;
    // Equal texts share the index of their first occurrence in m_texts; null gives -1, the absent
    // value FromBytes allows.
    const auto text = [&](const char* t) -> int32_t {
        if (!t) return -1;
        const auto [at, added] = texts.try_emplace(t, static_cast<int32_t>(compact.m_texts.size()));
        if (added) compact.m_texts.emplace_back(t);
        return at->second;
    };
    // Labels are ranked once all are known.
    std::vector<const char*> countLabels;
    std::vector<const Class_Count_Node*> entries;
    // A node's counts become one contiguous run [countsBegin, countsEnd) with placeholder label 0;
    // countLabels holds the real label at the same position until ranking.
    const auto counts = [&](Node& node, const Class_Count_Node* tree) {
        entries.clear();
        Entries(tree, entries);
        node.countsBegin = static_cast<int32_t>(compact.m_counts.size());
        for (const Class_Count_Node* e : entries) {
            countLabels.push_back(e->label);
            compact.m_counts.push_back({0, e->count});
        }
        node.countsEnd = static_cast<int32_t>(compact.m_counts.size());
    };

    // Depth first, each node before its children: a long chain of nodes needs no deep calls.
    struct Pending {
        Tree_Node* node;
        int32_t parent;
        bool left;
    };
    // Right is pushed before left, so the left child is popped and numbered first. A node gets its
    // index when popped, always past its parent's, and patches the parent's link then; the root is
    // node 0.
    std::vector<Pending> pending;
    if (tree.root) pending.push_back({tree.root, -1, false});
    while (!pending.empty()) {
        const Pending p = pending.back();
        pending.pop_back();
        const auto index = static_cast<int32_t>(compact.m_nodes.size());
        if (p.parent >= 0) (p.left ? compact.m_nodes[p.parent].left : compact.m_nodes[p.parent].right) = index;
        Node node;
        Tree_Node* n = p.node;
        if (!Is_Decision_Node(n)) {
            node.kind = kLeaf;
            counts(node, n->leaf_counts);
        } else if (Is_Pruned(n)) {
            // What a pruned node answers does not depend on the instance.
            node.kind = kPruned;
            // Pruned_Class runs before the node's leaf_counts are copied, and its children are
            // never pushed, so its subtree is left out.
            tree.Pruned_Class(n);
            counts(node, n->leaf_counts);
        } else {
            node.kind = kDecision;
            counts(node, n->decision_counts);
            if (const Variable_Node* var = n->best_variable) {
                node.variable = text(var->name);
                node.vartype = var->vartype;
                node.cut = var->installed_cut;
                node.symbol = var->chosen_value ? text(var->chosen_value->symbol) : -1;
            }
            if (n->right) pending.push_back({n->right, index, false});
            if (n->left) pending.push_back({n->left, index, true});
        }
        compact.m_nodes.push_back(node);
    }

    // Ranked by strcmp without duplicates: counts labelled text, image, text give labels [image,
    // text] and count labels 1, 0, 1. FromBytes insists on this strictly ascending order.
    std::vector<const char*> labels = countLabels;
    std::sort(labels.begin(), labels.end(), [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
    labels.erase(std::unique(labels.begin(), labels.end(), [](const char* a, const char* b) { return std::strcmp(a, b) == 0; }),
                 labels.end());
    for (const char* l : labels) compact.m_labels.emplace_back(l);
    for (size_t k = 0; k < countLabels.size(); ++k) {
        const auto at = std::lower_bound(labels.begin(), labels.end(), countLabels[k],
                                         [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
        compact.m_counts[k].label = static_cast<int32_t>(at - labels.begin());
    }
    return compact;
}

QByteArray CCompactTree::Bytes(const CTreeFileStamp& treeFile) const
{
    CTreeOutStream out;
    // The stamp ties the bytes to one state of the tree file; FromBytes refuses them when the
    // stamp it is given differs.
    out.Raw(kMagic);
    out.Int32(kFormat);
    out.Int64(treeFile.size);
    out.Int64(treeFile.seconds);
    out.Int64(treeFile.nanoseconds);
    out.Int32(static_cast<int32_t>(m_labels.size()));
    for (const std::string& l : m_labels) out.String(l);
    out.Int32(static_cast<int32_t>(m_texts.size()));
    for (const std::string& t : m_texts) out.String(t);
    out.Int32(static_cast<int32_t>(m_counts.size()));
    for (const Count& c : m_counts) {
        out.Int32(c.label);
        out.Float(c.count);
    }
    out.Int32(static_cast<int32_t>(m_nodes.size()));
    for (const Node& n : m_nodes) {
        out.Int16(n.kind);
        out.Int16(n.vartype);
        out.Int32(n.variable);
        out.Int32(n.symbol);
        out.Float(n.cut);
        out.Int32(n.left);
        out.Int32(n.right);
        out.Int32(n.countsBegin);
        out.Int32(n.countsEnd);
    }
    QByteArray bytes = out.data();
    bytes += QCryptographicHash::hash(bytes, kCheck);
    return bytes;
}

std::optional<CCompactTree> CCompactTree::FromBytes(const QByteArray& bytes, const CTreeFileStamp& treeFile)
{
    const qsizetype checkSize = QCryptographicHash::hashLength(kCheck);
    // The digest over everything before it is checked before any field is parsed, so an altered or
    // cut file is refused whole.
    if (bytes.size() < checkSize + kMagic.size()) return std::nullopt;
    const QByteArray body = bytes.left(bytes.size() - checkSize);
    if (QCryptographicHash::hash(body, kCheck) != bytes.right(checkSize)) return std::nullopt;
    try {
        CTreeInStream in(body);
        if (in.Raw(kMagic.size()) != kMagic || in.Int32() != kFormat) return std::nullopt;
        CTreeFileStamp stamp;
        stamp.size = in.Int64();
        stamp.seconds = in.Int64();
        stamp.nanoseconds = in.Int64();
        if (!(stamp == treeFile)) return std::nullopt;
        CCompactTree compact;
        const auto strings = [&](std::vector<std::string>& into) {
            const int32_t n = in.Int32();
            // Need gets each stored count with the fewest bytes an item takes (1 per string, 8 per
            // count, kNodeBytes per node) before anything is sized from it.
            in.Need(n, 1);
            into.reserve(static_cast<size_t>(n));
            for (int32_t k = 0; k < n; ++k) into.emplace_back(in.String());
        };
        strings(compact.m_labels);
        // Strictly ascending, as FromTree writes them, which also excludes duplicate labels.
        for (size_t k = 1; k < compact.m_labels.size(); ++k)
            if (std::strcmp(compact.m_labels[k - 1].c_str(), compact.m_labels[k].c_str()) >= 0) return std::nullopt;
        strings(compact.m_texts);
        const auto labels = static_cast<int32_t>(compact.m_labels.size());
        const auto texts = static_cast<int32_t>(compact.m_texts.size());
        const int32_t counts = in.Int32();
        in.Need(counts, 8);
        compact.m_counts.resize(static_cast<size_t>(counts));
        for (Count& c : compact.m_counts) {
            c.label = in.Int32();
            c.count = in.Float();
            if (c.label < 0 || c.label >= labels) return std::nullopt;
        }
        const int32_t nodes = in.Int32();
        in.Need(nodes, kNodeBytes);
        compact.m_nodes.resize(static_cast<size_t>(nodes));
        for (int32_t k = 0; k < nodes; ++k) {
            Node& n = compact.m_nodes[static_cast<size_t>(k)];
            n.kind = in.Int16();
            n.vartype = in.Int16();
            n.variable = in.Int32();
            n.symbol = in.Int32();
            n.cut = in.Float();
            n.left = in.Int32();
            n.right = in.Int32();
            n.countsBegin = in.Int32();
            n.countsEnd = in.Int32();
            // Children come after their parent, so every walk ends.
            const auto child = [&](int32_t c) { return c == -1 || (c > k && c < nodes); };
            // Every index a walk or tally follows is checked here, -1 allowed for variable and
            // symbol; vartype is not, and Branch reports an unknown one when classifying.
            if ((n.kind != kLeaf && n.kind != kDecision && n.kind != kPruned) || n.variable < -1 ||
                n.variable >= texts || n.symbol < -1 || n.symbol >= texts || !child(n.left) || !child(n.right) ||
                n.countsBegin < 0 || n.countsBegin > n.countsEnd || n.countsEnd > counts)
                return std::nullopt;
        }
        // Leftover bytes, or any CTreeFileError from the stream, refuse the file.
        if (in.remaining() != 0) return std::nullopt;
        return compact;
    } catch (const CTreeFileError&) {
        return std::nullopt;
    }
}

CCompactTree::Tally CCompactTree::Empty() const
{
    return Tally{std::vector<float>(m_labels.size(), 0.0f), std::vector<uint8_t>(m_labels.size(), 0)};
}

void CCompactTree::Add(Tally& tally, const Node& node) const
{
    for (int32_t k = node.countsBegin; k < node.countsEnd; ++k) {
        const Count& c = m_counts[static_cast<size_t>(k)];
        tally.counts[static_cast<size_t>(c.label)] += c.count;
        tally.present[static_cast<size_t>(c.label)] = 1;
    }
}

// Only a strictly larger count replaces the best, so a tie keeps the earlier label in strcmp
// order: present counts [2, 5, 5] give 1. Nothing present gives -1.
int CCompactTree::Majority(const Tally& tally)
{
    int best = -1;
    for (size_t k = 0; k < tally.counts.size(); ++k)
        if (tally.present[k] && (best < 0 || tally.counts[k] > tally.counts[static_cast<size_t>(best)]))
            best = static_cast<int>(k);
    return best;
}

// Answers 1 for left, 2 for right, 3 for both. The value is found by name, first match, and an
// unknown name throws. A missing value or MISSING test goes both ways; a symbolic test goes left
// only on an equal symbol; a numeric one goes left below the cut, so with cut 2.5 a value of 2
// goes left and 2.5 right.
int CCompactTree::Branch(const Node& node, const Instance_Node& instance, Problems& problems) const
{
    if (node.variable < 0) throw VeltraError(QStringLiteral("Error in Apply_test, best_variable is NIL"));
    const std::string& name = m_texts[static_cast<size_t>(node.variable)];
    const Instance_Value* value = instance.values;
    while (value && (!value->name || name != value->name)) value = value->next;
    if (!value) throw VeltraError(QStringLiteral("Error: unknown variable:") + QString::fromStdString(name));
    if (value->kind == MISSING || node.vartype == MISSING) return 3;
    if (node.vartype == SYMBOLIC)
        return node.symbol >= 0 && value->symbol && m_texts[static_cast<size_t>(node.symbol)] == value->symbol ? 1 : 2;
    if (node.vartype == NUMERIC) return node.cut > value->number ? 1 : 2;
    // An unrecognised vartype is reported and goes both ways.
    problems.push_back(Problem{QStringLiteral("Unknown vartype"), PromptIcon::Exclamation});
    return 3;
}

// A non-decision or childless node adds its own counts; one child is followed without a test. When
// the test goes both ways each subtree is tallied apart and the sums halved: left text 4, right
// text 2 and image 6 give text 3, image 3.
void CCompactTree::Tally_Node(int at, const Instance_Node& instance, Tally& tally, Problems& problems) const
{
    const Node& node = m_nodes[static_cast<size_t>(at)];
    if (node.kind != kDecision || (node.left < 0 && node.right < 0)) {
        Add(tally, node);
        return;
    }
    const int branch = node.left < 0 ? 2 : node.right < 0 ? 1 : Branch(node, instance, problems);
    if (branch == 1 || branch == 2) {
        Tally_Node(branch == 1 ? node.left : node.right, instance, tally, problems);
        return;
    }
    // Both ways, each counted half.
    Tally left = Empty();
    Tally right = Empty();
    Tally_Node(node.left, instance, left, problems);
    Tally_Node(node.right, instance, right, problems);
    for (size_t k = 0; k < tally.counts.size(); ++k) {
        float sum = tally.counts[k];
        if (left.present[k]) sum += left.counts[k];
        if (right.present[k]) sum += right.counts[k];
        tally.counts[k] = sum / 2;
        tally.present[k] = tally.present[k] | left.present[k] | right.present[k];
    }
}

// Follows the tests until a leaf, a pruned or childless node, or a both-ways test stops it, and
// answers the majority tallied from there; null for an empty tree or no present label, else a
// pointer into m_labels that lives as long as this tree.
const char* CCompactTree::Classify(const Instance_Node& instance, Problems& problems) const
{
    if (m_nodes.empty()) return nullptr;
    // Down the instance's one way, as far as a test sends it one way.
    int at = 0;
    for (;;) {
        const Node& node = m_nodes[static_cast<size_t>(at)];
        if (node.kind != kDecision || (node.left < 0 && node.right < 0)) break;
        const int branch = node.left < 0 ? 2 : node.right < 0 ? 1 : Branch(node, instance, problems);
        if (branch != 1 && branch != 2) break;
        at = branch == 1 ? node.left : node.right;
    }
    const auto label = [&](int k) { return k < 0 ? nullptr : m_labels[static_cast<size_t>(k)].c_str(); };
    const auto fromRoot = [&] {
        Tally all = Empty();
        Tally_Node(0, instance, all, problems);
        return label(Majority(all));
    };
    Tally tally = Empty();
    Tally_Node(at, instance, tally, problems);
    const int best = Majority(tally);
    // Below the root, a leaf answers only when its winning count is positive and any other stop
    // only when some present label counts above zero; otherwise the tally starts again from the
    // root.
    if (m_nodes[static_cast<size_t>(at)].kind == kLeaf) {
        if (at == 0 || (best >= 0 && tally.counts[static_cast<size_t>(best)] > 0.0f)) return label(best);
        return fromRoot();
    }
    bool positive = false;
    for (size_t k = 0; k < tally.counts.size(); ++k) positive = positive || (tally.present[k] && tally.counts[k] > 0.0f);
    if (at == 0 || positive) return label(best);
    return fromRoot();
}

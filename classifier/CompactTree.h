// A decision tree cut down to what classifying a block reads: each node's test and the class
// counts its answer comes from, in flat arrays. Its file (".dtc", beside the tree file) holds
// a few kilobytes where the tree file holds every instance and statistic incremental learning
// needs, so an analysis reads it in well under a millisecond. It names the state of the tree
// file it was made from; one made from another state is not used.
#pragma once

#include "classifier/Instances.h"
#include "platform/Problem.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <string>
#include <vector>

class CDecisionTree;

// What tells one state of a tree file from another: its size and modification time.
struct CTreeFileStamp {
    qint64 size = -1;
    qint64 seconds = 0;
    qint64 nanoseconds = 0;
    friend bool operator==(const CTreeFileStamp&, const CTreeFileStamp&) = default;
};

// The compact file of the tree file at `treeFilePath`: the same name ending in ".dtc"; "" for
// a tree file of that name.
QString CompactTreeFilePath(const QString& treeFilePath);

class CCompactTree {
public:
    // The tree as it classifies (stale tests are chosen again first).
    static CCompactTree FromTree(CDecisionTree& tree);
    // The form written by Bytes; none when the bytes are damaged or were made from a tree
    // file of another stamp.
    static std::optional<CCompactTree> FromBytes(const QByteArray& bytes, const CTreeFileStamp& treeFile);
    QByteArray Bytes(const CTreeFileStamp& treeFile) const;

    // The label CDecisionTree::Classify_Instance gives the instance on the tree this was made
    // from, as the tree answers a first classification after it is read; null for an empty
    // tree. Throws VeltraError as Classify_Instance does (a test variable the instance lacks,
    // a test without its variable); a variable of unknown type is told in `problems`.
    const char* Classify(const Instance_Node& instance, Problems& problems) const;

private:
    enum Kind : int16_t { kLeaf = 0, kDecision = 1, kPruned = 2 };
    struct Node {
        int16_t kind = kLeaf;
        int16_t vartype = MISSING;  // of the test variable
        int32_t variable = -1;      // the test variable's name in m_texts; -1 for no test
        int32_t symbol = -1;        // a symbolic test's value in m_texts; -1 for none
        float cut = 0.0f;           // a numeric test's cut
        int32_t left = -1;          // children of a decision node; -1 for none
        int32_t right = -1;
        // The node's counts in m_counts: a leaf's, a pruned node's majority counts, a
        // decision node's own (read only when it has no child).
        int32_t countsBegin = 0;
        int32_t countsEnd = 0;
    };
    struct Count {
        int32_t label;  // in m_labels
        float count;
    };
    // Counts over the labels by their index, with which labels have an entry.
    struct Tally {
        std::vector<float> counts;
        std::vector<uint8_t> present;
    };

    void Add(Tally& tally, const Node& node) const;
    // The walk of CDecisionTree::classify below `node`, ending with the node's counts.
    void Tally_Node(int node, const Instance_Node& instance, Tally& tally, Problems& problems) const;
    // 1 or 2 for the child the instance goes to, 3 when its value is missing.
    int Branch(const Node& node, const Instance_Node& instance, Problems& problems) const;
    // The majority label of the tally (ascending labels, so the smallest of equal counts), or -1.
    static int Majority(const Tally& tally);
    Tally Empty() const;

    std::vector<std::string> m_labels;  // ascending text order
    std::vector<std::string> m_texts;   // variable names and symbolic values
    std::vector<Count> m_counts;
    std::vector<Node> m_nodes;  // the root first, each node before its children
};

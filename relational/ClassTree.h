// Where the entries of a class or label hierarchy go in a tree shown under a "ROOT" item: a
// top entry (parent "ROOT") under the root item, every other entry under the item of the
// first entry that carries its parent's name. An entry is placed only after its parent, so
// the order of the hierarchy does not matter; entries whose parent never gets an item (an
// unknown parent, a cycle) go to the top level, beside the root item, in their order.
#pragma once

#include <QStringList>
#include <vector>

namespace ClassTree {

inline constexpr int kUnderRoot = -1;
inline constexpr int kTopLevel = -2;

struct Placement {
    int entry = 0;            // index into the names
    int parent = kUnderRoot;  // index of the parent entry, kUnderRoot or kTopLevel
};

// The entries in the order to insert them, each after its parent. names and parents are
// parallel lists.
std::vector<Placement> Place(const QStringList& names, const QStringList& parents);

}  // namespace ClassTree

/*
 * Orders hierarchy entries for insertion by repeated sweeps: each sweep places every entry whose
 * parent is the root name or an already placed first occurrence of that name, until a sweep places
 * nothing; whatever is left goes to the top level.
 */
#include "relational/ClassTree.h"

#include "platform/ClassLabelName.h"
#include <QHash>

namespace ClassTree {

std::vector<Placement> Place(const QStringList& names, const QStringList& parents)
{
    // When the lists differ in length, the extra entries of the longer one are ignored.
    const qsizetype count = std::min(names.size(), parents.size());
    // The entry whose item stands for a name: its first occurrence.
    QHash<QString, int> first;
    for (qsizetype i = 0; i < count; ++i)
        if (!first.contains(names[i])) first.insert(names[i], static_cast<int>(i));

    std::vector<Placement> placements;
    std::vector<bool> placed(static_cast<size_t>(count), false);
    bool progress = true;
    // Example: names a,b with parents b,ROOT: the first sweep skips a, because b is not yet
    // placed, and places b under the root; the second places a under entry 1.
    while (progress) {
        progress = false;
        for (qsizetype i = 0; i < count; ++i) {
            if (placed[static_cast<size_t>(i)]) continue;
            int parent = kUnderRoot;
            if (parents[i] != ClassLabelName::Root().Stored()) {
                const auto found = first.constFind(parents[i]);
                if (found == first.constEnd() || !placed[static_cast<size_t>(*found)]) continue;
                parent = *found;
            }
            placements.push_back({static_cast<int>(i), parent});
            placed[static_cast<size_t>(i)] = true;
            progress = true;
        }
    }
    for (qsizetype i = 0; i < count; ++i)
        if (!placed[static_cast<size_t>(i)]) placements.push_back({static_cast<int>(i), kTopLevel});
    return placements;
}

}  // namespace ClassTree

// Decision trees kept while the program runs, in the compact form classification reads: a
// tree file is read once and read again only when it changed (another modification time,
// size or file). The compact form comes from its own file beside the tree file when that was
// made from the tree file as it is; otherwise the tree file is read whole and the compact file
// made again for the next time. Classification runs share a kept tree: it is never written.
#pragma once

#include "classifier/CompactTree.h"

#include <QByteArray>
#include <QString>
#include <memory>

class CDecisionTree;

// The kept tree of the file at `path`, read now when none is kept for it or its file
// changed since. Null when the file cannot be read, with `refusal` set to "Decision tree
// file could not be opened" or "Old/Incorrect version of the decision tree"; a kept tree
// of an earlier state of the file is then dropped. Safe to call from several threads.
std::shared_ptr<const CCompactTree> CachedTree(const QString& path, QString& refusal);

// Writes the compact file of `tree`, just written to the tree file at `path`, beside it.
// A compact file that cannot be written is left out: the tree file is read instead.
void WriteCompactTree(const QString& path, CDecisionTree& tree);

// Starts reading the tree of the file at `path` on a thread of its own, unless it is kept
// already, so that the first run using it finds it read or waits only for the rest of the
// read. A file that cannot be read is left for that run to report.
void PreloadTree(const QString& path);

// The bytes of the file at `path` (a names file, which every classification run reads), kept
// like the trees and read again only when the file changed. False when the file cannot be
// opened; a file that fails while being read gives what was read and is not kept.
bool CachedFileText(const QString& path, QByteArray& text);

// Drops every kept tree (runs holding one keep theirs until they end); waits for the reads
// under way.
void ForgetCachedTrees();

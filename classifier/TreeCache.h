// Decision trees kept while the program runs: a tree file is read once and read again only
// when it changed (another modification time, size or file). Classification runs share a
// kept tree, one at a time: classifying writes the tree's scratch counts.
#pragma once

#include "classifier/DecisionTree.h"
#include "classifier/SymbolTable.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <mutex>

struct CKeptTree {
    // The tree refers to the table's strings: the table is made first and goes last.
    std::unique_ptr<CSymbolTable> symbols = std::make_unique<CSymbolTable>();
    std::unique_ptr<CDecisionTree> tree = std::make_unique<CDecisionTree>();
    std::mutex use;  // held by the run that classifies with the tree
};

// The kept tree of the file at `path`, read now when none is kept for it or its file
// changed since. Null when the file cannot be read, with `refusal` set to "Decision tree
// file could not be opened" or "Old/Incorrect version of the decision tree"; a kept tree
// of an earlier state of the file is then dropped. Safe to call from several threads.
std::shared_ptr<CKeptTree> CachedTree(const QString& path, QString& refusal);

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

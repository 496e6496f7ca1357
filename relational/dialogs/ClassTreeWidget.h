// A tree widget filled with a class or label hierarchy under a "ROOT" item, as the class and
// label choosers show it (placement in relational/ClassTree.h).
#pragma once

#include <QStringList>

class QTreeWidget;
class QTreeWidgetItem;

// Empties the tree and fills it: "ROOT" first, then every entry under its parent's item.
// With `expand` every item that has children is opened. Answers the ROOT item.
QTreeWidgetItem* FillClassTree(QTreeWidget* tree, const QStringList& names, const QStringList& parents,
                               bool expand = true);

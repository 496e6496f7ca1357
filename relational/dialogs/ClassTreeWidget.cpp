/*
 * Fills a QTreeWidget with a class hierarchy. It clears the tree, adds the ROOT item, and creates
 * each entry where ClassTree::Place puts it: under ROOT, at the top level, or under an item
 * already made. It then optionally expands every item that has children.
 */
#include "relational/dialogs/ClassTreeWidget.h"

#include "platform/ClassLabelName.h"
#include "relational/ClassTree.h"

#include <QTreeWidget>
#include <vector>

QTreeWidgetItem* FillClassTree(QTreeWidget* tree, const QStringList& names, const QStringList& parents, bool expand)
{
    tree->clear();
    auto* root = new QTreeWidgetItem(tree, QStringList{ClassLabelName::Root().Stored()});
    // Indexed by entry. A child's parent item must already be created when the child's placement
    // comes.
    std::vector<QTreeWidgetItem*> items(static_cast<size_t>(names.size()), nullptr);
    for (const ClassTree::Placement& placement : ClassTree::Place(names, parents)) {
        const QStringList text{names[placement.entry]};
        QTreeWidgetItem* item = nullptr;
        if (placement.parent == ClassTree::kUnderRoot)
            item = new QTreeWidgetItem(root, text);
        else if (placement.parent == ClassTree::kTopLevel)
            item = new QTreeWidgetItem(tree, text);
        else
            item = new QTreeWidgetItem(items[static_cast<size_t>(placement.parent)], text);
        items[static_cast<size_t>(placement.entry)] = item;
    }
    if (expand) {
        // Walks depth-first with its own stack, from ROOT and each other top-level item.
        std::vector<QTreeWidgetItem*> pending{root};
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tree->topLevelItem(i) != root) pending.push_back(tree->topLevelItem(i));
        while (!pending.empty()) {
            QTreeWidgetItem* item = pending.back();
            pending.pop_back();
            if (item->childCount() > 0) item->setExpanded(true);
            for (int i = 0; i < item->childCount(); ++i) pending.push_back(item->child(i));
        }
    }
    return root;
}

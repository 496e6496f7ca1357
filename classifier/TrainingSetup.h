// The settings of one block classifier run: which decision tree file to use, whether to
// turn virtual pruning on or off, and whether to measure the tree for the report. Passed
// by value; the sheet's radio buttons keep exactly one of the three pruning flags set.
#pragma once

#include <QString>

struct CTrainingSetup {
    QString treeFilePath;
    QString namesFilePath;  // carried along; the runs take the names file from their classifier
    int pruning = 0;
    int unpruning = 0;
    int none = 0;
    int test = 0;

    // The tree these settings name for `login`: an empty path means the user's own tree.
    QString TreeFileFor(const QString& login) const;
};

/*
 * Chooses a run's tree file: the set path, else the user's own.
 */
#include "classifier/TrainingSetup.h"

#include "platform/Paths.h"

QString CTrainingSetup::TreeFileFor(const QString& login) const
{
    return treeFilePath.isEmpty() ? Paths::UserTreeFile(login) : treeFilePath;
}

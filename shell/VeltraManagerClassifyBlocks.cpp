// The physical types of a new layout's basic blocks, by the user's decision tree.
#include "classifier/BlockClassifier.h"
#include "classifier/TrainingSetup.h"
#include "layout/Layout.h"
#include "platform/PromptService.h"
#include "shell/VeltraManager.h"

int CVeltraManager::ClassifyBasicBlocks(CLayout& layout, IProgress* progress)
{
    if (m_classifyBlocks) return m_classifyBlocks(layout, m_training, m_pathName, progress);
    CTrainingSetup settings;
    settings.treeFilePath = m_training.treePath;
    settings.namesFilePath = m_training.namesPath;
    settings.pruning = m_training.pruning;
    settings.unpruning = m_training.unpruning;
    settings.none = m_training.none;
    settings.test = m_training.test;
    CBlockClassifier classifier(m_pathName, m_training.namesPath, progress);
    const int classified = classifier.Classify(layout, settings);
    ShowProblems(classifier.TakeProblems());
    return classified;
}

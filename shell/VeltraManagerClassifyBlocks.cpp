// The physical types of a new layout's basic blocks, by the user's decision tree.
#include "classifier/BlockClassifier.h"
#include "classifier/TrainingSetup.h"
#include "layout/Layout.h"
#include "platform/PromptService.h"
#include "shell/VeltraManager.h"

int CVeltraManager::ClassifyBasicBlocks(CLayout& layout, IProgress* progress)
{
    if (m_classifyBlocks) return m_classifyBlocks(layout, m_training, m_pathName, progress);
    CBlockClassifier classifier(m_pathName, m_training.namesFilePath, progress);
    const int classified = classifier.Classify(layout, m_training);
    ShowProblems(classifier.TakeProblems());
    return classified;
}

// Analyze Layout: the spread factor and the reduced page, the thresholds dialog, the
// segmentation into basic blocks, the optional editing of the blocks (and its Cancel), and
// the chain that turns them into a layout of five levels under the progress window: block
// types by the user's decision tree, global analysis, correction by rules, local analysis.
#pragma once

#include "shell/ViewMode.h"

#include "platform/Problem.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>

class CCommandTable;
class CDocumentNavigation;
class CDocumentUser;
class CLayout;
class CPageState;
class CRecogniserCorrection;
class IDocumentEvents;
class IDocumentFile;
class IProgress;
struct CTrainingSetup;
namespace PageAnalysis {
class ICorrectionByRules;
}

class CAnalysisCommands {
public:
    // Gives every basic block of `layout` its physical type; 0 after the classifier's own
    // message.
    using BlockClassification = std::function<int(CLayout& layout, const CTrainingSetup& settings,
                                                  const QString& documentPath, IProgress* progress)>;

    CAnalysisCommands(CPageState& page, CDocumentNavigation& navigation, const CDocumentUser& user,
                      CTrainingSetup& training, IDocumentFile& file, IDocumentEvents& events);
    ~CAnalysisCommands();

    // Analyze Layout and its rule.
    void Register(CCommandTable& table);

    void OnAnalyzeLayout();
    // The chain after segmentation: a new layout from the basic blocks, features,
    // classification, global analysis, correction by rules, local analysis.
    void ContinueLayoutAnalysis();
    // Cancel of basic-block editing: the blocks and the page as they were.
    void RestoreBasicBlocks();

    // The block typing by the user's decision tree (or the one set for tools and tests),
    // showing its messages.
    int ClassifyBasicBlocks(CLayout& layout, IProgress* progress);
    // The same typing on any thread, with the given settings; the messages go to `problems`.
    int TypeBlocks(CLayout& layout, const CTrainingSetup& settings, const QString& documentPath, IProgress* progress,
                   Problems& problems) const;
    void SetBlockClassification(BlockClassification classify) { m_classifyBlocks = std::move(classify); }
    // The correction by rules between the global and the local analysis; null: the
    // recogniser's (CRecogniserCorrection).
    void SetCorrectionByRules(std::unique_ptr<PageAnalysis::ICorrectionByRules> rules);

private:
    // Asked by the recogniser's runs on the analysis worker.
    bool KeepWaitingForRecogniser() const;

    CPageState& m_page;
    CDocumentNavigation& m_navigation;
    const CDocumentUser& m_user;
    CTrainingSetup& m_training;
    IDocumentFile& m_file;
    IDocumentEvents& m_events;
    // The view mode the editing of the basic blocks returns to.
    ViewMode m_returnMode = ViewMode::Image;
    BlockClassification m_classifyBlocks;
    std::unique_ptr<PageAnalysis::ICorrectionByRules> m_correctionByRules;
    // Lives with the document, so what it has told the user stays told.
    std::unique_ptr<CRecogniserCorrection> m_recogniser;
    // The progress of the layout build running on the worker, else null.
    std::atomic<IProgress*> m_running{nullptr};
};

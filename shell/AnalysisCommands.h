// Analyze Layout: the spread factor and the reduced page, the thresholds dialog, the
// segmentation into basic blocks, the optional editing of the blocks (and its Cancel), and
// the chain that turns them into a layout of five levels under the progress window: block
// types by the user's decision tree, global analysis, correction by rules, local analysis.
#pragma once

#include "shell/PageViewDocument.h"
#include "shell/ViewMode.h"

#include <memory>

class CCommandTable;
class CDocumentNavigation;
class CDocumentUser;
class CPageState;
class CRecogniserCorrection;
class IDocumentEvents;
class IDocumentFile;
class IProgress;
struct CTrainingSetup;
namespace PageAnalysis {
class IBlockTyper;
class ICorrectionByRules;
}

class CAnalysisCommands : public IBlockEditing {
public:
    CAnalysisCommands(CPageState& page, CDocumentNavigation& navigation, const CDocumentUser& user,
                      CTrainingSetup& training, IDocumentFile& file, IDocumentEvents& events);
    ~CAnalysisCommands() override;

    // Analyze Layout and its rule.
    void Register(CCommandTable& table);

    void OnAnalyzeLayout();
    // The chain after segmentation: a new layout from the basic blocks, features,
    // classification, global analysis, correction by rules, local analysis.
    void ContinueLayoutAnalysis() override;
    // Cancel of basic-block editing: the blocks and the page as they were.
    void RestoreBasicBlocks() override;
    // The editing whitened page bits: the document's image is modified.
    void PageEdited() override;

    // The typing of the basic blocks; null: the decision tree of the training settings
    // (CDecisionTreeTyper).
    void SetBlockTyper(std::unique_ptr<PageAnalysis::IBlockTyper> typer);
    // The correction by rules between the global and the local analysis; null: the
    // recogniser's (CRecogniserCorrection).
    void SetCorrectionByRules(std::unique_ptr<PageAnalysis::ICorrectionByRules> rules);

private:
    // The command ends before the segmentation (the dialog's Cancel, or a Cancel of the work).
    void EndWithoutAnalysis();

    CPageState& m_page;
    CDocumentNavigation& m_navigation;
    const CDocumentUser& m_user;
    CTrainingSetup& m_training;
    IDocumentFile& m_file;
    IDocumentEvents& m_events;
    // The view mode the editing of the basic blocks returns to.
    ViewMode m_returnMode = ViewMode::Image;
    std::unique_ptr<PageAnalysis::IBlockTyper> m_blockTyper;
    std::unique_ptr<PageAnalysis::ICorrectionByRules> m_correctionByRules;
    // Lives with the document, so what it has told the user stays told.
    std::unique_ptr<CRecogniserCorrection> m_recogniser;
};

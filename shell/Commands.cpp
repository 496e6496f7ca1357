#include "shell/Commands.h"

#include "shell/AcquisitionCommands.h"
#include "shell/BlockClassifierCommands.h"
#include "shell/CommandIds.h"
#include "shell/CommandTable.h"
#include "shell/OcrCommands.h"
#include "shell/VeltraApp.h"
#include "shell/VeltraManager.h"

#include <QKeySequence>

void AddProgramCommands(CCommandTable& table, CVeltraApp& app, CVeltraManager& doc)
{
    CVeltraManager* d = &doc;
    CVeltraApp* a = &app;
    auto img = [d] { return d->IsImageLoaded() != 0; };
    auto lay = [d] { return d->IsLayoutPresent() != 0; };
    auto mode = [d] { return d->GetViewMode(); };
    auto modeNot = [d](std::initializer_list<ViewMode> modes) {
        std::vector<ViewMode> list(modes);
        return [d, list] {
            for (ViewMode m : list)
                if (d->GetViewMode() == m) return false;
            return true;
        };
    };
    auto admin = [a] { return a->IsAdministrator() != 0; };
    auto slot = [d](void (CVeltraManager::*member)()) { return [d, member] { (d->*member)(); }; };

    using S = CCommandTable::Spec;
    auto add = [&table](S spec) { table.Add(std::move(spec)); };
    auto keys = [](const char* text) { return QKeySequence(QString::fromLatin1(text)); };

    // File
    add({Cmd::FileOpen, "&OpenDocument...", keys("Ctrl+I"), "Open an existing document",
         [d] { d->DocumentCommands().OnFileOpen(); }});
    add({Cmd::FileClose, "&Close", keys("Ctrl+C"), "Close the active document", slot(&CVeltraManager::OnFileClose),
         [=] { return img() || lay(); }});
    add({Cmd::FileSave, "&Save Image", keys("Ctrl+S"), "Save the page image", [d] { d->OnFileSave(); },
         [=] { return img() && d->IsModified(); }});
    add({Cmd::FileSaveAs,
         "Save Image &As...",
         {},
         "Save the page image with a new name",
         slot(&CVeltraManager::OnFileSaveAs),
         [=] { return img() && d->IsModified(); }});
    add({Cmd::SaveLayout,
         "Save &Layout",
         {},
         "Save the layout of the page",
         [d] { d->DocumentCommands().OnSaveLayout(); },
         [=] { return lay() && d->IsLayoutModified() == 1; }});
    add({Cmd::CreateModifyDocument,
         "Create && &Modify Document",
         {},
         "Create or change a stored document",
         [d] { d->DocumentCommands().OnCreateModifyDocument(); },
         [=] { return !img() && !lay() && mode() != ViewMode::CorrectGlobalAnalysis; }});
    add({Cmd::ImportLayout, "&Import Layout", {}, "Import layout files", slot(&CVeltraManager::OnImportLayout), [=] {
             return !img() && !lay();
         }});
    add({Cmd::ExportLayout, "&Export Layout", {}, "Export layout files", slot(&CVeltraManager::OnExportLayout), [=] {
             return !img() && !lay();
         }});
    add({Cmd::ImportRules,
         "Import &Rules",
         {},
         "Import rules into the database",
         slot(&CVeltraManager::OnImportRules),
         admin,
         {},
         true});
    add({Cmd::ExportRules,
         "Export R&ules",
         {},
         "Export rules from the database",
         slot(&CVeltraManager::OnExportRules),
         admin,
         {},
         true});
    add({Cmd::Acquire,
         "&Acquire...",
         {},
         "Acquire a page from the scanner",
         [d] { d->AcquisitionCommands().OnAcquire(); },
         modeNot({ViewMode::CorrectGlobalAnalysis})});
    add({Cmd::SelectSource,
         "&Select Source...",
         {},
         "Choose the scanner",
         [d] { d->AcquisitionCommands().OnSelectSource(); },
         modeNot({ViewMode::CorrectGlobalAnalysis})});
    add({Cmd::AcquisitionSetup,
         "Acquisition Set&up...",
         {},
         "Scanner settings",
         [d] { d->AcquisitionCommands().OnAcquisitionSetup(); },
         modeNot({ViewMode::CorrectGlobalAnalysis})});
    add({Cmd::AppExit, "E&xit", {}, "Quit the application", [a] { a->OnAppExit(); }});

    // View
    add({Cmd::ViewImage, "&Image", keys("Alt+I"), "Show the page image", slot(&CVeltraManager::OnViewImage),
         [=] { return lay() && img() && (mode() == ViewMode::Layout || mode() == ViewMode::LayoutOverImage); }});
    add({Cmd::ViewLayout, "&Layout", keys("Alt+L"), "Show the layout", slot(&CVeltraManager::OnViewLayout), [=] {
             return lay() && (mode() == ViewMode::Image || mode() == ViewMode::LayoutOverImage ||
                              mode() == ViewMode::ImageInLayoutView);
         }});
    add({Cmd::ViewBackground, "&Background", keys("Alt+B"), "Show the layout over the page image",
         slot(&CVeltraManager::OnViewBackground), [=] {
             return lay() && img() &&
                    (mode() == ViewMode::Image || mode() == ViewMode::Layout || mode() == ViewMode::ImageInLayoutView);
         }});
    add({Cmd::ZoomIn, "Zoom &In", {}, "Zoom in", {}, [=] { return img() || lay(); }});
    add({Cmd::ZoomOut, "Zoom &Out", {}, "Zoom out", {}, [=] { return img() || lay(); }});
    // The layout view shows and hides the areas itself. Elsewhere there are no areas on
    // screen: sections and hiding are off, and the columns' id is the document's Evaluate
    // Region, which it shares.
    const auto never = [] { return false; };
    add({Cmd::ViewSections, "Document's &sections", {}, "Show the sections", {}, never});
    add({Cmd::ViewColumns,
         "Document's &columns",
         {},
         "Show the columns",
         slot(&CVeltraManager::OnEvaluateRegion),
         lay});
    add({Cmd::HideColumnsSections, "&Hide columns/sections", {}, "Hide columns and sections", {}, never});
    add({Cmd::ShowLabel, "Show &Label", keys("Alt+H"), "Show the labels of the frame2 blocks",
         slot(&CVeltraManager::OnShowLabel), [d] { return d->OcrCommands().IsShowLabelEnabled(); },
         [d] { return d->OcrCommands().IsShowLabelChecked(); }});
    add({Cmd::ImageInfo, "Image I&nfo", keys("Ctrl+M"), "Information on the page image",
         slot(&CVeltraManager::OnImageInfo), [=] { return img() && mode() != ViewMode::Skew; }});
    add({Cmd::LayoutInfo, "Layout In&fo", keys("Ctrl+Y"), "Information on the layout",
         [d] { d->DocumentCommands().OnLayoutInfo(); },
         [=] { return lay() && mode() != ViewMode::Skew && mode() != ViewMode::EditBasicBlocks; }});
    add({Cmd::ViewRuleDescription, "&Rule Description", keys("Alt+P"), "Show the rule description",
         slot(&CVeltraManager::OnViewRuleDescription),
         [=] { return lay() && mode() != ViewMode::CorrectGlobalAnalysis; }});
    add({Cmd::ViewDocumentDescription, "&Document Description", keys("Alt+D"), "Show the document description",
         slot(&CVeltraManager::OnViewDocumentDescription),
         [=] { return lay() && mode() != ViewMode::CorrectGlobalAnalysis; }});

    // Operate
    auto pageWork = [=] {
        return img() && mode() != ViewMode::Skew && mode() != ViewMode::EditBasicBlocks &&
               mode() != ViewMode::CorrectGlobalAnalysis;
    };
    add({Cmd::EvaluateSkew, "Evaluate &Skew", keys("Alt+S"), "Estimate the skew of the page",
         [d] { d->SkewCommands().OnEvaluateSkew(); }, pageWork});
    add({Cmd::Rotate, "&Rotate", keys("Alt+R"), "Rotate the page", [d] { d->SkewCommands().OnRotate(); }, pageWork});
    add({Cmd::AnalyzeLayout, "&Analyze Layout", keys("Alt+A"), "Analyse the layout of the page",
         [d] { d->AnalysisCommands().OnAnalyzeLayout(); }, pageWork});
    add({Cmd::BlockClassifierUpdate, "Update Block &Classifier", keys("Alt+E"), "Update the block classifier",
         [d] { d->BlockClassifierCommands().OnBlockClassifierUpdate(); },
         [=] {
             return lay() && d->IsFeaturesComputed() == 1 && mode() != ViewMode::Skew &&
                    mode() != ViewMode::EditBasicBlocks && mode() != ViewMode::CorrectGlobalAnalysis;
         }});
    add({Cmd::Classify, "C&lassify", keys("Alt+C"), "Classify the document", slot(&CVeltraManager::OnClassify), [=] {
             return lay() && mode() != ViewMode::EditBasicBlocks && mode() != ViewMode::CorrectGlobalAnalysis &&
                    (!d->IsStoredDocument() || d->GetCurrentPageIndex() == 0);
         }});
    add({Cmd::Understand, "&Understand", keys("Alt+U"), "Label the frame2 areas", slot(&CVeltraManager::OnUnderstand),
         [=] {
             const QString cls = d->GetDocumentClass();
             return lay() && mode() != ViewMode::EditBasicBlocks && mode() != ViewMode::CorrectGlobalAnalysis &&
                    !cls.isEmpty() && cls != QLatin1String("reject");
         }});
    add({Cmd::CorrectGlobalAnalysis, "Correct Global Analysis", keys("Alt+T"), "Correct sections and columns",
         slot(&CVeltraManager::OnCorrectGlobalAnalysis),
         [=] { return img() && lay() && mode() != ViewMode::CorrectGlobalAnalysis; }});
    add({Cmd::Ocr, "&OCR", keys("Alt+O"), "Read the text of the labelled areas", slot(&CVeltraManager::OnOcr), [=] {
             return d->IsUnderstood() == 1 && lay() && img() && mode() != ViewMode::Skew &&
                    mode() != ViewMode::EditBasicBlocks && mode() != ViewMode::CorrectGlobalAnalysis;
         }});
    add({Cmd::GenerateXml, "&Generate XML", keys("Alt+G"), "Generate the XML rendition of the page",
         slot(&CVeltraManager::OnGenerateXml), [=] { return lay() && mode() != ViewMode::CorrectGlobalAnalysis; }});
    add({Cmd::SkewInfo, "Skew Info", {}, "Information on the skew", [d] { d->SkewCommands().OnSkewInfo(); }});
    add({Cmd::AcceptValues, "Accept Values", {}, "Accept the skew values", slot(&CVeltraManager::OnAcceptValues)});
    add({Cmd::SystemDefault, "System Default", {}, "Estimate the skew again", [d] {
             d->SkewCommands().OnSystemDefault();
         }});

    // Parameters
    add({Cmd::SetUpOcr, "Set Up &OCR", keys("Alt+F3"), "OCR settings", slot(&CVeltraManager::OnSetUpOcr)});
    add({Cmd::SetUpTraining, "Set Up &Training", keys("Alt+F4"), "Decision-tree settings",
         [d] { d->BlockClassifierCommands().OnSetUpTraining(); }});
    add({Cmd::SetUpXml, "Set Up &Xml", keys("Alt+F5"), "XML rendition settings", slot(&CVeltraManager::OnSetUpXml)});

    // Learning
    auto blockLearning = [=] { return !img() && admin(); };
    add({Cmd::BlocksLearningBatch,
         "&1: Batch",
         keys("Alt+1"),
         "Learn the decision tree in batch",
         [d] { d->BlockClassifierCommands().OnBlocksLearningBatch(); },
         blockLearning,
         {},
         true});
    add({Cmd::BlocksLearningIncremental,
         "&2: Incremental",
         keys("Alt+2"),
         "Learn the decision tree incrementally",
         [d] { d->BlockClassifierCommands().OnBlocksLearningIncremental(); },
         blockLearning,
         {},
         true});
    add({Cmd::BlocksLearningErrorCorrection,
         "&3: Error Correction",
         keys("Alt+3"),
         "Learn the decision tree by error correction",
         [d] { d->BlockClassifierCommands().OnBlocksLearningErrorCorrection(); },
         blockLearning,
         {},
         true});
    add({Cmd::BlocksLearningTest,
         "&4: Test",
         keys("Alt+4"),
         "Test the decision tree",
         [d] { d->BlockClassifierCommands().OnBlocksLearningTest(); },
         blockLearning,
         {},
         true});
    add({Cmd::StartLearningProcess,
         "Start &Learning Process",
         keys("Alt+7"),
         "Start a learner run",
         [a] { a->OnStartLearningProcess(); },
         admin,
         {},
         true});
    add({Cmd::DisplayProcesses,
         "&Display Processes",
         keys("Alt+8"),
         "Show active and terminated processes",
         [a] { a->OnDisplayProcesses(); },
         [=] { return admin() && mode() != ViewMode::CorrectGlobalAnalysis; },
         {},
         true});
    add({Cmd::StartRecognitionProcess,
         "Start &Recognition Process",
         keys("Alt+9"),
         "Start a recognition run",
         [a] { a->OnStartRecognitionProcess(); },
         admin,
         {},
         true});

    // Management
    add({Cmd::UserAdd, "&Add", keys("Shift+A"), "Add a user", slot(&CVeltraManager::OnUserAdd), admin, {}, true});
    add({Cmd::UserDelete,
         "&Delete",
         keys("Shift+D"),
         "Delete a user",
         slot(&CVeltraManager::OnUserDelete),
         admin,
         {},
         true});
    add({Cmd::UserModify,
         "&Modify",
         keys("Shift+M"),
         "Modify a user",
         slot(&CVeltraManager::OnUserModify),
         admin,
         {},
         true});

    // Pages
    auto count = [d] { return d->GetPageCount(); };
    auto index = [d] { return d->GetCurrentPageIndex(); };
    add({Cmd::NextPage, "Next page", {}, "Goes to next page", slot(&CVeltraManager::OnNextPage), [=] {
             return count() >= 1 && index() < count() - 1;
         }});
    add({Cmd::PreviousPage, "Previous page", {}, "Goes to previous page", slot(&CVeltraManager::OnPreviousPage), [=] {
             return count() >= 1 && index() >= 1;
         }});
    add({Cmd::FirstPage, "First page", {}, "Goes to first page", slot(&CVeltraManager::OnFirstPage), [=] {
             return count() >= 1 && index() >= 1;
         }});
    add({Cmd::LastPage, "Last page", {}, "Goes to last page", slot(&CVeltraManager::OnLastPage), [=] {
             return count() >= 1 && index() < count() - 1;
         }});

    // Help (the help commands are the main window's own)
    add({Cmd::AppAbout, "&About Veltra++...", {}, "Display program information", [a] { a->OnAppAbout(); }});

    table.SetAdministratorQuery(admin);
}

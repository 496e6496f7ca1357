// The program's command numbers, one per command, so menus, toolbar, views and tests name
// a command the same way.
#pragma once

namespace Cmd {
enum : int {
    // File
    FileOpen = 57601,
    FileClose = 57602,
    FileSave = 57603,
    FileSaveAs = 57604,
    RecentFileFirst = 57616,  // 57616..57619
    AppExit = 57665,
    SaveLayout = 32777,
    CreateModifyDocument = 32856,
    ImportLayout = 32857,
    ExportLayout = 32858,
    ImportRules = 32874,
    ExportRules = 32875,
    Acquire = 32781,
    SelectSource = 32792,
    AcquisitionSetup = 32797,
    // View
    ViewImage = 32804,
    ViewLayout = 32793,
    ViewBackground = 32794,
    ZoomIn = 32825,
    ZoomOut = 32827,
    ViewSections = 32840,
    ViewColumns = 32841,  // also the skew view's Evaluate Region
    HideColumnsSections = 32842,
    ShowLabel = 32795,
    ImageInfo = 32803,
    LayoutInfo = 32778,
    ViewRuleDescription = 32798,
    ViewDocumentDescription = 32796,
    // Operate
    EvaluateSkew = 32782,
    Rotate = 32783,
    AnalyzeLayout = 32784,
    BlockClassifierUpdate = 32785,
    Classify = 32786,
    Understand = 32787,
    CorrectGlobalAnalysis = 32849,
    Ocr = 32788,
    GenerateXml = 32817,
    // Skew view pop-up entries handled by the document
    SkewInfo = 32832,
    AcceptValues = 32833,
    SystemDefault = 32843,
    // The skew view's Evaluate Region, in no menu: its popup entry carries ViewColumns'
    // number, which that view keeps disabled for the View menu.
    EvaluateRegion = 32900,
    // Parameters
    SetUpOcr = 32802,
    SetUpTraining = 32830,
    SetUpXml = 32813,
    // Learning
    BlocksLearningBatch = 32789,
    BlocksLearningIncremental = 32790,
    BlocksLearningErrorCorrection = 32791,
    BlocksLearningTest = 32799,
    StartLearningProcess = 32837,
    DisplayProcesses = 32838,
    StartRecognitionProcess = 32815,
    // Management
    UserAdd = 32771,
    UserDelete = 32772,
    UserModify = 32773,
    // Pages
    NextPage = 32811,
    PreviousPage = 32810,
    FirstPage = 32821,
    LastPage = 32822,
    // Help
    HelpTopics = 57667,
    ContextHelp = 57669,  // the next click picks the topic
    Help = 57670,         // the topic of the active view
    DefaultHelp = 57671,  // the book's opening page
    AppAbout = 57664,
};
}  // namespace Cmd

// Status bar panes.
namespace Pane {
enum : int {
    Document = 126,
    Page = 104,
    Level = 101,
    BlockType = 102,
    DocClass = 103,
    // The lock-key indicators.
    CapsLock = 59137,
    NumLock = 59138,
    ScrollLock = 59139
};
}  // namespace Pane

// The document: the file operations of the page image (open, save, save as, close), the
// view mode that picks the view in the main window, and the parts it owns:
//   CPageState          the page image and all computed on it, the current layout; the
//                       views draw it
//   CDocumentUser       whose files the document works on
//   CDocumentNavigation the open stored document, its pages and their stored layouts
//   CCorrectionSession  the correction of sections and columns by hand
//   command families    skew, analysis, documents, block classifier, acquisition, ... (each
//                       in its own files)
// Each part gets only the parts it uses, and tells the document what it changed through
// IDocumentEvents; each family puts its own commands and their rules in the command table
// (RegisterCommands), the only way a command is reached. The document reaches its window
// only through IDocumentWindow.
#pragma once

#include "classifier/TrainingSetup.h"
#include "shell/AnalysisCommands.h"
#include "shell/CorrectionSession.h"
#include "shell/DocumentCommands.h"
#include "shell/DocumentDialogs.h"
#include "shell/DocumentEvents.h"
#include "shell/DocumentFile.h"
#include "shell/DocumentNavigation.h"
#include "shell/DocumentUser.h"
#include "shell/DocumentWindow.h"
#include "shell/LayoutViewDocument.h"
#include "shell/PageState.h"
#include "shell/SkewCommands.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class CPageImage;
class CLayout;
class CLevelLay;
class CCommandTable;
class CReducedBitmap;
class IProgress;
class ISessionContext;
class CLayoutView;
class IDocumentWindow;
class CAcquisitionCommands;
class CBlockClassifierCommands;
class COcrCommands;
class CClassificationCommands;
class CXmlCommands;
#include <QWidget>

class CVeltraManager : public QObject, public IDocumentEvents, public IDocumentFile, public ILayoutViewDocument {
    Q_OBJECT
public:
    // `session` (the logged-in user; the application object) may be null for a short-lived
    // work object without views.
    explicit CVeltraManager(ISessionContext* session = nullptr, QObject* parent = nullptr);
    ~CVeltraManager() override;

    // Puts the document's commands and those of all its parts in the table, with their rules.
    void RegisterCommands(CCommandTable& table);

    // ---- The document's file operations --------------------------------------------
    bool OnNewDocument();
    // Opens a page image file; false (after the failure was shown) leaves the document empty.
    bool OnOpenDocument(const QString& path) override;
    // Writes the page image as TIFF to `path`; false after the failure was shown.
    bool OnSaveDocument(const QString& path);
    void DeleteContents() override;
    // The save questions: a modified layout, then a modified image. False means Cancel
    // (or a save that failed): the caller keeps everything as it is.
    bool SaveModified() override;

    bool KeepChangedPage() override;
    QString GetPageWorkPath() const override;
    bool IsModified() const override { return m_modified; }
    void SetModifiedFlag(bool modified = true) override;
    QString GetPathName() const override { return m_pathName; }
    void SetPathName(const QString& path) { m_pathName = path; }
    // The window title's document part: the file name, or "Untitled".
    QString GetTitle() const;

    // ---- The parts, and the state the window and the views read ----------------------
    void SetLogin(const QString& login) { m_user.SetLogin(login); }
    // Whose files the document works on.
    const CDocumentUser& User() const { return m_user; }
    // The page being worked on and what was computed on it.
    CPageState& Page() { return m_page; }
    const CPageState& Page() const { return m_page; }
    // The open stored document and its page navigation.
    CDocumentNavigation& Navigation() { return m_navigation; }
    const CDocumentNavigation& Navigation() const { return m_navigation; }
    // The decision-tree settings the document hands to the block classifier.
    CTrainingSetup& Training() { return m_training; }
    int GetLevel() const override { return m_layoutViewLevel; }
    void SetLevel(int level) override { m_layoutViewLevel = level; }
    int GetBlockTypeFilter() const override { return m_blockTypeFilter; }
    void SetBlockTypeFilter(int filter) override { m_blockTypeFilter = filter; }
    ViewMode GetViewMode() const override { return m_viewMode; }

    // The page file name: the path name without a final ".TIF" (any case), without its
    // folder when asked; empty becomes the user's Doc folder + "Untitled".
    QString GetPageFileName(bool withDirectory) const override;

    // ---- View modes ----------------------------------------------------------------
    // Switches the view mode (shell/ViewMode.h); a mode that needs another view widget is
    // announced by ViewModeChanged.
    void SetViewMode(ViewMode mode) override;
    // Another mode over the view that shows now (the modes that share the layout view).
    void SetViewModeKeepingView(ViewMode mode) override { m_viewMode = mode; }
    void ShowView(ViewMode mode) override;
    void RenewView() override;
    void UpdateAllViews() override;
    void StateChanged() override;

    // Open Document's and Create & Modify Document's dialogs, replaceable for tests.
    void SetDocumentDialogs(DocumentDialogs dialogs) { m_documentDialogs = std::move(dialogs); }
    const DocumentDialogs& GetDocumentDialogs() const { return m_documentDialogs; }

    // ---- Correction mode (CorrectionSession.cpp) and the window (DocumentWindow.cpp)
    void AddCorrection(const QString& operation) override { m_correction.AddCorrection(operation); }
    CCorrectionSession& Correction() { return m_correction; }
    void SetStatusPane(int paneId, const QString& text) override { m_window.SetPaneText(paneId, text); }
    // The window that shows the document (not owned; null without one). The document reaches
    // its window only through this.
    void SetWindow(IDocumentWindow* window) { m_window.SetWindow(window); }

    void SetLayoutModified(bool modified) override
    {
        m_page.SetLayoutModified(modified);
        emit Changed();
    }

    // Writes the page rows after the image was saved under a new name (stored documents).
    using PageRowRename =
        std::function<void(const QString& login, const QString& document, int pageNumber, const QString& newPath)>;
    void SetPageRowRename(PageRowRename rename) { m_pageRowRename = std::move(rename); }
    // The user-administration operations (a user manager for one command each).
    struct UserAdministration {
        std::function<void()> add, remove, modify;
    };
    void SetUserAdministration(UserAdministration admin) { m_userAdmin = std::move(admin); }

    // ---- Command families, for their replaceable parts (runners, dialogs, drivers) ------
    CDocumentCommands& DocumentCommands() { return m_documentCommands; }
    // Analyze Layout, with its replaceable block typing and correction by rules.
    CAnalysisCommands& AnalysisCommands() { return m_analysisCommands; }
    // The acquisition commands and the document's scanner object (made on first use: a
    // work object without a window never scans).
    CAcquisitionCommands& AcquisitionCommands();
    // The block classifier commands (BlockClassifierCommands.cpp).
    CBlockClassifierCommands& BlockClassifierCommands();
    // The OCR commands with the document's OCR driver (OcrCommands.cpp).
    COcrCommands& OcrCommands();
    // The block dialog's Recognize: offered wherever a page image is, read by the OCR driver.
    bool IsBlockOcrAvailable() const override { return true; }
    void OcrBlock(int level, int index) override;
    // Classification, understanding, and the layout and rule import and export commands
    // (ClassificationCommands.cpp).
    CClassificationCommands& ClassificationCommands();
    // The XML rendition commands and the document's generator (XmlCommands.cpp).
    CXmlCommands& XmlCommands();

signals:
    // Any change of the state the commands' rules and the status panes read.
    void Changed();
    // The view mode changed to one that needs another view widget.
    void ViewModeChanged(ViewMode mode);
    // The views should repaint from the document.
    void ViewsNeedUpdate();
    // A page image file was opened (for the recent-file list).
    void FileOpened(const QString& path);

private:
    // The document's own commands: Close, Save Image, Save Image As, the View menu's modes,
    // Image Info and the user administration.
    void RegisterOwnCommands(CCommandTable& table);
    void OnFileClose();
    // Save Image: writes the image to its own file, or asks for one.
    bool OnFileSave();
    void OnFileSaveAs();
    void OnImageInfo();
    bool AskToSaveImage();
    // The current page of the stored document is the image file at `path` from now on.
    bool MovePageTo(const QString& path);

    CDocumentUser m_user;
    CDocumentWindowLink m_window;
    CPageState m_page;
    ViewMode m_viewMode = ViewMode::Image;
    CTrainingSetup m_training;
    DocumentDialogs m_documentDialogs = DefaultDocumentDialogs();
    int m_layoutViewLevel = 4;
    int m_blockTypeFilter = 7;
    CDocumentNavigation m_navigation{m_page, m_user, *this, *this};
    CCorrectionSession m_correction{m_page, m_navigation, *this, m_window};
    CSkewCommands m_skewCommands{m_page, *this, *this, m_window};
    CAnalysisCommands m_analysisCommands{m_page, m_navigation, m_user, m_training, *this, *this};
    CDocumentCommands m_documentCommands{m_page, m_navigation, m_user, m_documentDialogs, *this, *this, m_window};

    bool m_modified = false;
    QString m_pathName;
    PageRowRename m_pageRowRename;
    UserAdministration m_userAdmin;
    std::unique_ptr<CAcquisitionCommands> m_acquisitionCommands;
    std::unique_ptr<CBlockClassifierCommands> m_blockClassifierCommands;
    std::unique_ptr<COcrCommands> m_ocrCommands;
    std::unique_ptr<CClassificationCommands> m_classificationCommands;
    std::unique_ptr<CXmlCommands> m_xmlCommands;
};

/*
 * Runs the document's file operations on the page image and puts every command family in the
 * command table. The constructor sets the training defaults, the default user-administration
 * operations and the page-row rename hook, and builds the OCR driver right away; the other
 * families are made the first time their accessor is called. Open and save run through RunLongWork
 * with a progress window, and their Status or thrown VeltraError is shown to the user.
 * SaveModified asks about the layout, then the image; a changed page of a stored document is
 * written under a new "_changed" name by KeepChangedPage, and MovePageTo then moves the page rows
 * and the path to that file. Most state changes emit Changed so that the command rules and the
 * status panes read the state again.
 */
#include "shell/VeltraManager.h"
#include "shell/AcquisitionCommands.h"
#include "shell/BlockClassifierCommands.h"
#include "shell/ClassificationCommands.h"
#include "shell/CommandIds.h"
#include "shell/CommandRules.h"
#include "shell/CommandTable.h"
#include "shell/OcrCommands.h"
#include "shell/XmlCommands.h"

#include "layout/image/PageImage.h"
#include "layout/image/ReducedBitmap.h"
#include "layout/model/Layout.h"
#include "layout/model/LevelLay.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/PromptService.h"
#include "shell/ProgressWindow.h"
#include "store/DocumentRecords.h"
#include "store/SessionContext.h"
#include "store/UserManager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QWidget>

CVeltraManager::CVeltraManager(ISessionContext* session, QObject* parent) : QObject(parent), m_user(session)
{
    m_training.treeFilePath = QString();
    m_training.namesFilePath = Paths::NamesFile();
    m_training.test = 1;
    // Each default operation builds a CUserManager for its single call, which reports problems
    // through ShowProblem; SetUserAdministration can replace all three.
    m_userAdmin = {[] { CUserManager(ShowProblem).AddUser(); }, [] { CUserManager(ShowProblem).DeleteUser(); },
                   [] { CUserManager(ShowProblem).ModifyUser(); }};
    // The default rename runs in one transaction on this thread's connection: it points the page
    // row at the new file, then renames the stored image record from the old path to the new one.
    m_pageRowRename = [](const QString& login, const QString& document, int pageNumber, const QString& newPath) {
        const QSqlDatabase db = Db::ThreadConnection();
        Db::Transaction transaction(db);
        CPaginaSet pages(db);
        const qint64 pageId = pages.GetPageId(login, document, pageNumber);
        // A page with no row (id 0) returns before Commit, so nothing is written.
        if (pageId == 0) return;
        // The old path has to be read before SetPageImage overwrites it, because RenameImage needs
        // both paths.
        const QString oldPath = pages.GetPageImage(pageId);
        pages.SetPageImage(pageId, newPath);
        CImmaginePaginaSet(db).RenameImage(newPath, oldPath);
        transaction.Commit();
    };
    // Building the OCR driver loads the OCR engine.
    OcrCommands();
}

CVeltraManager::~CVeltraManager() = default;

CAcquisitionCommands& CVeltraManager::AcquisitionCommands()
{
    // The folder and status lambdas are evaluated at each call, so the scanner saves into the Doc
    // folder of whoever is logged in at scan time, not at creation time.
    if (!m_acquisitionCommands)
        m_acquisitionCommands =
            std::make_unique<CAcquisitionCommands>([this] { return Paths::UserDocDir(m_user.Login()); },
                                                   [this](const QString& text) { m_window.ShowStatusMessage(text); });
    return *m_acquisitionCommands;
}

CBlockClassifierCommands& CVeltraManager::BlockClassifierCommands()
{
    // Built lazily like the other families; the document passes itself twice, once as each of its
    // interfaces.
    if (!m_blockClassifierCommands)
        m_blockClassifierCommands =
            std::make_unique<CBlockClassifierCommands>(m_page, m_user, m_training, *this, *this);
    return *m_blockClassifierCommands;
}

COcrCommands& CVeltraManager::OcrCommands()
{
    // The level callback reads m_layoutViewLevel when the driver calls it, so a later SetLevel
    // still reaches the driver.
    if (!m_ocrCommands)
        m_ocrCommands = std::make_unique<COcrCommands>(m_page, m_user, *this, m_window, [this] { return m_layoutViewLevel; });
    return *m_ocrCommands;
}

CClassificationCommands& CVeltraManager::ClassificationCommands()
{
    // Made on first use; it shares the document's dialogs, so dialogs set with SetDocumentDialogs
    // reach it.
    if (!m_classificationCommands)
        m_classificationCommands = std::make_unique<CClassificationCommands>(m_page, m_navigation, m_user, m_training,
                                                                             m_documentDialogs, *this, *this, m_window);
    return *m_classificationCommands;
}

CXmlCommands& CVeltraManager::XmlCommands()
{
    if (!m_xmlCommands) m_xmlCommands = std::make_unique<CXmlCommands>(m_page, m_navigation, m_user, *this, *this);
    return *m_xmlCommands;
}

void CVeltraManager::OcrBlock(int level, int index)
{
    OcrCommands().OcrBlock(level, index);
}

// Going through the accessors here creates every lazily made family, so all of them exist once
// registration is done.
void CVeltraManager::RegisterCommands(CCommandTable& table)
{
    RegisterOwnCommands(table);
    m_documentCommands.Register(table);
    m_navigation.Register(table);
    m_skewCommands.Register(table);
    m_analysisCommands.Register(table);
    m_correction.Register(table);
    AcquisitionCommands().Register(table, *this);
    BlockClassifierCommands().Register(table);
    ClassificationCommands().Register(table);
    OcrCommands().Register(table);
    XmlCommands().Register(table);
}

void CVeltraManager::RegisterOwnCommands(CCommandTable& table)
{
    using CommandRules::Keys;
    // img and lay are checked each time a rule is evaluated, not when the command is registered.
    auto img = [this] { return m_page.Image() != nullptr; };
    auto lay = [this] { return m_page.Layout() != nullptr; };
    table.Add({Cmd::FileClose, "&Close", Keys("Ctrl+C"), "Close the active document", [this] { OnFileClose(); },
               [=] { return img() || lay(); }});
    // Saving is offered only when there is an image and the modified flag is set; a layout change
    // alone does not enable it.
    table.Add({Cmd::FileSave, "&Save Image", Keys("Ctrl+S"), "Save the page image", [this] { OnFileSave(); },
               [=, this] { return img() && m_modified; }});
    table.Add({Cmd::FileSaveAs,
               "Save Image &As...",
               {},
               "Save the page image with a new name",
               [this] { OnFileSaveAs(); },
               [=, this] { return img() && m_modified; }});

    // View
    table.Add({Cmd::ViewImage, "&Image", Keys("Alt+I"), "Show the page image",
               [this] { ShowView(ViewMode::ImageInLayoutView); },
               [=, this] {
                   // With both an image and a layout, Image is enabled from Layout or
                   // LayoutOverImage mode, but not from Image mode.
                   return lay() && img() && (m_viewMode == ViewMode::Layout || m_viewMode == ViewMode::LayoutOverImage);
               }});
    table.Add({Cmd::ViewLayout, "&Layout", Keys("Alt+L"), "Show the layout", [this] { ShowView(ViewMode::Layout); },
               [=, this] {
                   return lay() && (m_viewMode == ViewMode::Image || m_viewMode == ViewMode::LayoutOverImage ||
                                    m_viewMode == ViewMode::ImageInLayoutView);
               }});
    table.Add({Cmd::ViewBackground, "&Background", Keys("Alt+B"), "Show the layout over the page image",
               [this] { ShowView(ViewMode::LayoutOverImage); },
               [=, this] {
                   return lay() && img() &&
                          (m_viewMode == ViewMode::Image || m_viewMode == ViewMode::Layout ||
                           m_viewMode == ViewMode::ImageInLayoutView);
               }});
    // The views zoom themselves; the layout view shows and hides the areas itself. Elsewhere
    // there are no areas on screen: sections and hiding are off.
    table.Add({Cmd::ZoomIn, "Zoom &In", {}, "Zoom in", {}, [=] { return img() || lay(); }});
    table.Add({Cmd::ZoomOut, "Zoom &Out", {}, "Zoom out", {}, [=] { return img() || lay(); }});
    // These rules always answer false, so the commands stay disabled and have no action.
    const auto never = [] { return false; };
    table.Add({Cmd::ViewSections, "Document's &sections", {}, "Show the sections", {}, never});
    table.Add({Cmd::HideColumnsSections, "&Hide columns/sections", {}, "Hide columns and sections", {}, never});
    table.Add({Cmd::ImageInfo, "Image I&nfo", Keys("Ctrl+M"), "Information on the page image",
               [this] { OnImageInfo(); }, [=, this] { return img() && m_viewMode != ViewMode::Skew; }});

    // Management
    auto administrator = [this] { return m_user.IsAdministrator(); };
    // run skips an empty function, so an administration set with one operation missing leaves that
    // command doing nothing.
    auto run = [](const std::function<void()>& operation) {
        if (operation) operation();
    };
    table.Add({Cmd::UserAdd,
               "&Add",
               Keys("Shift+A"),
               "Add a user",
               [this, run] { run(m_userAdmin.add); },
               administrator,
               {},
               true});
    table.Add({Cmd::UserDelete,
               "&Delete",
               Keys("Shift+D"),
               "Delete a user",
               [this, run] { run(m_userAdmin.remove); },
               administrator,
               {},
               true});
    table.Add({Cmd::UserModify,
               "&Modify",
               Keys("Shift+M"),
               "Modify a user",
               [this, run] { run(m_userAdmin.modify); },
               administrator,
               {},
               true});
}

// Emitting Changed makes the Save commands' rules read the new flag.
void CVeltraManager::SetModifiedFlag(bool modified)
{
    m_modified = modified;
    emit Changed();
}

QString CVeltraManager::GetTitle() const
{
    return m_pathName.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(m_pathName).fileName();
}

// The path is cleared as well, so GetTitle returns "Untitled" afterwards.
bool CVeltraManager::OnNewDocument()
{
    m_page.SetShowLabels(false);
    DeleteContents();
    m_modified = false;
    m_pathName.clear();
    emit Changed();
    return true;
}

// Only the page is cleared and the training's pruning fields are reset; the path and the modified
// flag are kept, and the callers change those themselves.
void CVeltraManager::DeleteContents()
{
    m_page.Clear();
    m_training.pruning = 0;
    m_training.unpruning = 0;
    m_training.none = 1;
    emit Changed();
}

bool CVeltraManager::OnOpenDocument(const QString& path)
{
    // The correction dialog is closed before the page it edits is replaced.
    if (m_viewMode == ViewMode::CorrectGlobalAnalysis) {
        m_correction.DestroyDialog();
        UpdateAllViews();
    }
    // The file is opened before DeleteContents, so a path that cannot be opened leaves the current
    // page untouched.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowMessage(QStringLiteral("Failed to open document.\n%1").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    DeleteContents();
    // The flag stays set only when no image gets loaded; SaveModified clears it then, because
    // there is no image.
    SetModifiedFlag(true);
    SetViewMode(ViewMode::Image);
    UpdateAllViews();
    try {
        auto image = std::make_unique<CPageImage>();
        Status loaded;
        // A Cancel opens no page.
        const WorkEnd end = RunLongWork(QStringLiteral("Loading ") + QFileInfo(path).fileName(),
                                        [&](IProgress& progress) { loaded = image->LoadFromArchive(file, &progress); });
        // Three outcomes: done and loaded keeps the image; done but failed shows the problem; a
        // Cancel shows nothing. In the last two cases no image is set and the check below returns
        // false.
        if (end == WorkEnd::Done && loaded)
            m_page.SetImage(std::move(image));
        else if (end == WorkEnd::Done)
            ShowProblem(loaded.problem());
    } catch (const VeltraError& error) {
        // A thrown error drops whatever the load left behind.
        DeleteContents();
        ShowMessage(error.text());
        return false;
    }
    file.close();
    if (!m_page.Image()) {
        UpdateAllViews();
        return false;
    }
    // The absolute path is kept, so the Save As name and the "_changed" names derived from it do
    // not depend on how the path was typed.
    m_pathName = QFileInfo(path).absoluteFilePath();
    SetModifiedFlag(false);
    emit FileOpened(m_pathName);
    UpdateAllViews();
    return true;
}

bool CVeltraManager::OnSaveDocument(const QString& path)
{
    CPageImage* page = m_page.Image();
    if (!page) return false;
    // A Cancel leaves the file as it was, and the page still changed; the file's answer, not
    // the window's, says whether it was written.
    Status saved = Status::Cancelled();
    RunLongWork(QStringLiteral("Saving ") + QFileInfo(path).fileName(),
                [&](IProgress& progress) { saved = page->SaveTiff(path, &progress); });
    // A Cancel returns false without a message; a failure has already been shown by ShowIfFailed.
    if (saved.cancelled() || !ShowIfFailed(saved)) return false;
    // A later Cancel of basic-block editing returns to the page as saved.
    if (m_viewMode == ViewMode::EditBasicBlocks && m_page.IsEditingBlocks()) m_page.SavePageBits();
    SetModifiedFlag(false);
    return true;
}

// For example, "scan.png" goes to Save As and "page.TIF" (lowercased to "tif") is saved in place.
bool CVeltraManager::OnFileSave()
{
    if (!m_page.Image()) return false;
    // The page is written as TIFF: a file of another format is not overwritten with it
    // (its name would no longer say what it holds), a TIFF name is asked for instead.
    const QString suffix = QFileInfo(m_pathName).suffix().toLower();
    if (m_pathName.isEmpty() || (suffix != QLatin1String("tif") && suffix != QLatin1String("tiff"))) {
        OnFileSaveAs();
        // OnFileSaveAs reports nothing, so the flag tells whether it saved: a Cancel leaves the
        // page modified and this returns false.
        return !m_modified;
    }
    return OnSaveDocument(m_pathName);
}

bool CVeltraManager::AskToSaveImage()
{
    // An unmodified image needs no question: the caller may go on.
    if (!m_modified) return true;
    const QString name = m_pathName.isEmpty() ? QStringLiteral("Untitled") : QDir::toNativeSeparators(m_pathName);
    // A page of a stored document is kept beside the file it came from, never over it.
    const bool storedPage = m_page.Image() && m_navigation.IsOpen() && m_navigation.GetCurrentPageIndex() >= 0;
    // A page of a document is named as the document's page, whose file the document keeps in
    // its own folder: not taken for the scan it was made from.
    QString question = storedPage ? QStringLiteral("Save changes to page %1 of %2 (%3)?")
                                        .arg(m_navigation.GetCurrentPageIndex() + 1)
                                        .arg(m_navigation.GetDocumentName(), name)
                                  : QStringLiteral("Save changes to %1?").arg(name);
    // For current page index 2 the question reads "page 3"; the numbering is 1-based for the user.
    if (storedPage)
        question += QStringLiteral("\n\nYes keeps the changed page in a new file of your Doc folder; %1 stays as it is.")
                        .arg(QFileInfo(m_pathName).fileName());
    switch (Prompt().MessageBox(question, kAppCaption, PromptIcon::Exclamation, PromptButtons::YesNoCancel)) {
    case PromptAnswer::Cancel: return false;
    case PromptAnswer::No: return true;
    // Yes on a stored page keeps the scan untouched and writes a new file; otherwise the normal
    // Save Image path runs.
    default: return storedPage ? KeepChangedPage() : OnFileSave();
    }
}

QString CVeltraManager::GetPageWorkPath() const
{
    // For example, "/d/scan" becomes "scan.tif" and an empty path becomes "Untitled.tif", both in
    // the user's Doc folder.
    QString name = m_pathName.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(m_pathName).fileName();
    // The derived names replace the extension: a name without one gets one.
    if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".tif");
    return m_user.DocFolder() + name;
}

bool CVeltraManager::KeepChangedPage()
{
    if (!m_page.Image() || !m_navigation.IsOpen()) return false;
    // A name no file and no stored image has yet, after the page's own.
    const QString folder = m_user.DocFolder();
    const QString base = QFileInfo(m_pathName).completeBaseName();
    QString path;
    try {
        CImmaginePaginaSet images(Db::ThreadConnection());
        // The first free name wins: n=1 tries "base_changed.tif", n=2 tries "base_changed_2.tif",
        // and so on. A name counts as taken if a file or a stored image record has it.
        for (int n = 1; path.isEmpty(); ++n) {
            const QString candidate = folder + base + QStringLiteral("_changed") +
                                      (n == 1 ? QString() : QStringLiteral("_%1").arg(n)) + QStringLiteral(".tif");
            std::int16_t width = 0, height = 0;
            int resolution = 0;
            QString format;
            if (!QFileInfo::exists(candidate) && !images.GetImageInfo(candidate, width, height, resolution, format))
                path = candidate;
        }
    } catch (const VeltraError& error) {
        ShowMessage(error.text(), PromptIcon::Stop);
        return false;
    }
    // The folder is created before the write, and the rows move only after the file exists.
    if (!QDir().mkpath(folder) || !OnSaveDocument(path)) return false;
    return MovePageTo(path);
}

bool CVeltraManager::MovePageTo(const QString& path)
{
    // With no open document or no hook, only the navigation and the path move.
    if (m_navigation.IsOpen() && m_pageRowRename) {
        try {
            m_pageRowRename(m_user.Login(), m_navigation.GetDocumentName(), m_navigation.GetCurrentPageIndex() + 1,
                            path);
        } catch (const VeltraError& error) {
            // The file is already written, but on this error the navigation and the path keep the
            // old page.
            ShowMessage(error.text(), PromptIcon::Stop);
            return false;
        }
    }
    m_navigation.SetCurrentPagePath(path);
    m_pathName = QFileInfo(path).absoluteFilePath();
    emit Changed();
    return true;
}

bool CVeltraManager::SaveModified()
{
    // With no image the modified flag is cleared, so AskToSaveImage returns true without asking.
    if (!m_page.Image()) m_modified = false;
    if (!m_page.Layout()) m_page.SetLayoutModified(false);
    // A layout with nowhere to be stored is not asked about: a Yes could only fail.
    if (m_page.LayoutModified() && m_documentCommands.IsLayoutStorable()) {
        const PromptAnswer answer = Prompt().MessageBox(QStringLiteral("Save modified layout of ") +
                                                            GetPageFileName(false) + QStringLiteral("?"),
                                                        kAppCaption, PromptIcon::None, PromptButtons::YesNoCancel);
        if (answer == PromptAnswer::Cancel) return false;
        if (answer == PromptAnswer::Yes) {
            // OnSaveLayout returns nothing; it reports success by clearing the layout-modified
            // flag.
            m_documentCommands.OnSaveLayout();
            // A layout still marked modified was not saved: keep everything.
            if (m_page.LayoutModified()) return false;
        }
    }
    return AskToSaveImage();
}

QString CVeltraManager::GetPageFileName(bool withDirectory) const
{
    QString name = m_pathName;
    // The ".TIF" is removed in any case, so that Save As can add ".tif" again without doubling it.
    if (name.endsWith(QLatin1String(".TIF"), Qt::CaseInsensitive)) name.chop(4);
    if (!withDirectory) {
        // Both separators are searched; with neither found lastIndexOf returns -1 and mid(0) keeps
        // the whole name. For example, "C:\\d\\page.tif" becomes "page".
        const int slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
        name = name.mid(slash + 1);
    }
    if (name.isEmpty()) name = m_user.DocFolder() + QStringLiteral("Untitled");
    return name;
}

void CVeltraManager::SetViewMode(ViewMode mode)
{
    const ViewMode previous = m_viewMode;
    m_viewMode = mode;
    // Modes 5 and 7 keep the view they are set over.
    if (mode != ViewMode::ImageInLayoutView && mode != ViewMode::CorrectGlobalAnalysis && mode != previous)
        emit ViewModeChanged(mode);
    emit Changed();
}

void CVeltraManager::UpdateAllViews()
{
    emit ViewsNeedUpdate();
}

void CVeltraManager::StateChanged()
{
    emit Changed();
}

void CVeltraManager::RenewView()
{
    // The current mode is announced again even though it did not change, so the window rebuilds
    // its view.
    emit ViewModeChanged(m_viewMode);
}

void CVeltraManager::OnFileClose()
{
    // The question comes first: Cancel keeps page, layout, page list and class as they are.
    if (!SaveModified()) return;
    // The carried class is cleared before the page list is reset.
    m_navigation.SetCarriedClass(std::nullopt);
    SetViewMode(ViewMode::Image);
    m_navigation.Reset();
    DeleteContents();
    m_modified = false;
    m_pathName.clear();
    UpdateAllViews();
    if (m_viewMode != ViewMode::CorrectGlobalAnalysis) m_correction.DestroyDialog();
    m_page.SetShowLabels(false);
    m_navigation.SetPageLayouts(nullptr);
    // An administrator who opened another user's document is back on his own files.
    m_user.ReturnToSessionLogin();
    emit Changed();
}

void CVeltraManager::OnFileSaveAs()
{
    // The suggested name is the page path without ".TIF" plus ".tif"; for example, "C:/d/page.TIF"
    // is offered as "C:/d/page.tif".
    const auto chosen = Prompt().SaveFileName(QStringLiteral("Save As"), GetPageFileName(true) + QStringLiteral(".tif"),
                                              QStringLiteral("Tiff files(*.tif);;All files(*.*)"));
    if (!chosen) return;
    QString path = *chosen;
    // A name typed without an extension gets ".tif", since the page is always written as TIFF.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".tif");
    // The page rows follow the file only once it exists.
    if (!OnSaveDocument(path)) return;
    MovePageTo(path);
}

// The document's stored documents and pages: Open Document, Create & Modify Document, the
// page navigation, Save Layout and Layout Info, and the loading of every page's stored
// layout with its corrections applied again.
#include "shell/VeltraManager.h"

#include "layout/Layout.h"
#include "layout/dialogs/LayoutInfoDlg.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/PromptService.h"
#include "shell/AcquisitionCommands.h"
#include "shell/ProgressWindow.h"
#include "shell/VeltraApp.h"
#include "shell/WaitCursor.h"
#include "store/DocumentRecords.h"
#include "store/LayoutDatabase.h"
#include "store/dialogs/CreateModifyDocumentDlg.h"
#include "store/dialogs/DocumentSelectDlgs.h"

#include <QApplication>
#include <QFile>

namespace {

void ReportDatabaseError(const VeltraError& error)
{
    // Every database failure in this file is shown as its text with the stop icon.
    ShowMessage(error.text(), PromptIcon::Stop);
}

// The page's stored layout with its corrections applied again, or nullptr when it cannot
// be loaded (the failure is reported).
std::unique_ptr<CLayout> LoadPageLayout(const QString& login, const QString& document, int pageNumber, int pageCount)
{
    // The page number, document, page count and user are set before Load, which receives only the
    // layout and the progress sink.
    auto layout = std::make_unique<CLayout>();
    layout->SetPageNumber(pageNumber);
    layout->SetDocumentName(document);
    layout->SetPageCount(pageCount);
    layout->SetUserName(login);
    try {
        {
            // The inner scope closes the busy cursor and the progress window before the
            // corrections are replayed and their problems shown.
            WaitCursor wait;
            std::unique_ptr<CProgressWindow> progress = ShowProgressWindow();
            // Any result other than 1 leaves the page without a stored layout.
            if (CLayoutStore(Db::ThreadConnection(), progress.get()).Load(*layout) != 1) return nullptr;
        }
        const QStringList operations = layout->GetCorrections();
        // Stored corrections are replayed in their stored order with first argument 0;
        // AddCorrection passes 1 when the user adds one.
        for (const QString& operation : operations)
            ShowProblems(layout->ApplyCorrection(0, operation, layout->GetRegionRows(), layout->GetRegionCols()));
    } catch (const VeltraError& error) {
        ReportDatabaseError(error);
        return nullptr;
    }
    return layout;
}

}  // namespace

DocumentDialogs DefaultDocumentDialogs()
{
    // Each callback returns nullopt when its dialog is not accepted. Only Create & Modify can ask
    // for the document to be opened afterwards, and selectAny returns no pages, so OnFileOpen
    // reads them from the database.
    DocumentDialogs dialogs;
    dialogs.openOwn = [](const QString& login) -> std::optional<ChosenDocument> {
        COpenDocumentDlg dialog(QApplication::activeWindow());
        dialog.m_userLogin = login;
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return ChosenDocument{dialog.m_documentName, login, dialog.m_pageImages, false};
    };
    dialogs.selectAny = [](const QString& loggedIn) -> std::optional<ChosenDocument> {
        CSelectUserDocumentDlg dialog(QApplication::activeWindow());
        dialog.SetCurrentLogin(loggedIn);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return ChosenDocument{dialog.m_documentName, dialog.m_userLogin, {}, false};
    };
    dialogs.createModify = [](const QString& login) -> std::optional<ChosenDocument> {
        CCreateModifyDocumentDlg dialog(QApplication::activeWindow());
        dialog.m_userLogin = login;
        dialog.SetPageScanner(ShellPageScanner());
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return ChosenDocument{dialog.m_documentName, login, dialog.m_pages, dialog.m_openWhenDone};
    };
    return dialogs;
}

CLayout* CVeltraManager::FindPageLayout(int pageNumber) const
{
    // Returns the first layout in memory matching the current document and the one-based page
    // number, or nullptr when no document's layouts are loaded.
    if (!m_pageLayouts) return nullptr;
    for (const auto& layout : *m_pageLayouts)
        if (layout->GetDocumentName() == m_documentName && layout->GetPageNumber() == pageNumber) return layout.get();
    return nullptr;
}

void CVeltraManager::OnFileOpen()
{
    std::optional<ChosenDocument> chosen;
    // An administrator may open any user's document; the page list then comes from the database
    // under the owner's login.
    const bool administrator = m_app && m_app->IsAdministrator();
    if (administrator) {
        m_page.Flags().returnOnClick = false;
        if (m_documentDialogs.selectAny) chosen = m_documentDialogs.selectAny(m_app->GetLogin());
        // A missing callback or a cancelled dialog returns before anything in the document
        // changes.
        if (!chosen) return;
        try {
            chosen->pages.clear();
            CPaginaSet(Db::ThreadConnection()).ListPageImages(chosen->user, chosen->name, chosen->pages);
        } catch (const VeltraError& error) {
            ReportDatabaseError(error);
            return;
        }
    } else {
        if (m_documentDialogs.openOwn) chosen = m_documentDialogs.openOwn(m_login);
        if (!chosen) return;
    }
    // The question is about the page on screen, saved under the login it was opened with.
    if (!SaveModified()) return;
    // The login switches to the document's owner only after the save question, so later loads and
    // saves use the owner's rows.
    if (administrator) m_login = chosen->user;
    OpenStoredDocument(chosen->name, chosen->pages);
}

void CVeltraManager::OpenStoredDocument(const QString& name, const QStringList& pages)
{
    // The modified marks are cleared first, so the reset and the page loads that follow do not ask
    // about saving again.
    m_page.Flags().layoutModified = false;
    SetModifiedFlag(false);
    ResetPages();
    SetStoredDocument(name, pages, 0);
    LoadStoredPages();
}

void CVeltraManager::LoadStoredPages()
{
    const int pageCount = GetPageCount();
    // The layouts are gathered in a new list and installed only after the loop. A database error
    // partway through keeps the pages loaded so far; for example, with three pages and only page 2
    // stored, the list holds one layout, page 2.
    auto layouts = std::make_unique<std::vector<std::unique_ptr<CLayout>>>();
    try {
        const QSqlDatabase db = Db::ThreadConnection();
        if (CDocumentoSet(db).IsClassified(m_login, m_documentName))
            m_carriedClass = CClassificazioneSet(db).GetDocumentClass(m_login, m_documentName);
        for (int i = 0; i < pageCount; ++i) {
            // Pages without a stored layout are skipped and later open as plain images through
            // LoadPage.
            if (CPaginaSet(db).PageHasLayout(m_login, m_documentName, i + 1) != 1) continue;
            // A layout that cannot be loaded leaves its page without one.
            if (auto layout = LoadPageLayout(m_login, m_documentName, i + 1, pageCount))
                layouts->push_back(std::move(layout));
        }
    } catch (const VeltraError& error) {
        ReportDatabaseError(error);
    }
    m_pageLayouts = std::move(layouts);
    // An empty layout is no layout until a page's own is shown.
    m_page.SetLayout(std::make_unique<CLayout>());
    m_page.InvalidateLayout();
    emit Changed();
    if (pageCount > 0) LoadPage(m_pages[0]);
}

int CVeltraManager::LoadPage(const QString& path)
{
    // The layout is looked up by m_currentPage, not by the path; the result is always 1.
    if (const CLayout* stored = FindPageLayout(m_currentPage + 1))
        OpenLayout(path, *stored);
    else
        OnOpenDocument(path);
    return 1;
}

int CVeltraManager::OpenLayout(const QString& path, const CLayout& stored)
{
    m_page.Flags().returnOnClick = false;
    // Returns 0 when the user cancels the save question, leaving the page as it was.
    if (!SaveModified()) return 0;
    m_page.Flags().layoutModified = false;
    SetModifiedFlag(false);
    // The copy is taken first: opening the image may replace what `stored` lives in.
    auto layout = std::make_unique<CLayout>();
    layout->CopyFrom(stored);
    QFile file(path);
    // The image file is only opened for reading and closed again, to check that it can be read
    // before loading it.
    const bool imageThere = file.open(QIODevice::ReadOnly);
    file.close();
    bool imageLoaded = imageThere && OnOpenDocument(path);
    // Without a readable image the document is cleared, and the stored layout is shown alone in
    // the layout view.
    if (!imageLoaded) DeleteContents();
    m_page.SetLayout(std::move(layout));
    SetViewMode(imageLoaded ? ViewMode::LayoutOverImage : ViewMode::Layout);
    UpdateAllViews();
    emit Changed();
    return 1;
}

// ---- Page navigation --------------------------------------------------------------------

void CVeltraManager::OnNextPage()
{
    // GoToPage ignores an index outside the pages, so Next on the last page and Previous on the
    // first do nothing.
    GoToPage(m_currentPage + 1);
}
void CVeltraManager::OnPreviousPage()
{
    GoToPage(m_currentPage - 1);
}
void CVeltraManager::OnFirstPage()
{
    GoToPage(0);
}
void CVeltraManager::OnLastPage()
{
    GoToPage(GetPageCount() - 1);
}

void CVeltraManager::GoToPage(int index)
{
    if (index < 0 || index >= GetPageCount()) return;
    // The mode is recorded before loading, because LoadPage can switch the view (OpenLayout always
    // does).
    const ViewMode previousMode = m_viewMode;
    if (!SaveModified()) return;
    m_page.Flags().layoutModified = false;
    SetModifiedFlag(false);
    m_currentPage = index;
    LoadPage(m_pages[index]);

    // The kind of view that was showing comes back.
    const ViewMode mode = m_viewMode;
    const PageFlags& flags = m_page.Flags();
    const bool layoutAndImage = flags.layoutExists && flags.imageLoaded;
    // The view kind shown before returns when the new page supports it; for example, from the
    // image view onto a page that opened in layout over image, the image view comes back with
    // labels off.
    if ((previousMode == ViewMode::Image || previousMode == ViewMode::ImageInLayoutView) && layoutAndImage &&
        mode != ViewMode::Image && mode != ViewMode::ImageInLayoutView && mode != ViewMode::Skew &&
        mode != ViewMode::EditBasicBlocks) {
        OnViewImage();
        m_page.Flags().showLabels = false;
    } else if (previousMode == ViewMode::Layout && flags.layoutExists && mode != ViewMode::Layout &&
               mode != ViewMode::Skew && mode != ViewMode::EditBasicBlocks) {
        OnViewLayout();
        ApplyShowLabelsRule();
    } else if (previousMode == ViewMode::LayoutOverImage && layoutAndImage && mode != ViewMode::LayoutOverImage &&
               mode != ViewMode::Skew && mode != ViewMode::EditBasicBlocks) {
        OnViewBackground();
        ApplyShowLabelsRule();
    }
    emit Changed();
}

void CVeltraManager::ApplyShowLabelsRule()
{
    // Labels stay shown only on a page whose first frame2 area is labelled.
    const CLayout* layout = GetLayout();
    // Level 4 block 0 is checked for a label list.
    const bool labelled = layout && layout->GetBlockCount(4) > 0 && layout->GetBlock(4, 0) &&
                          !layout->GetBlock(4, 0)->GetLabelList().isEmpty();
    // This rule can only keep labels on or turn them off, never turn them on.
    m_page.Flags().showLabels = labelled && m_page.Flags().showLabels;
}

// ---- Save Layout and Layout Info ------------------------------------------------------

bool CVeltraManager::IsLayoutStorable()
{
    // A layout is storable only when its page has a row in the database; when the database cannot
    // be asked, the save is attempted anyway.
    CLayout* layout = GetLayout();
    if (!layout) return false;
    try {
        return CLayoutStore(Db::ThreadConnection()).HasPageRow(*layout);
    } catch (const VeltraError&) {
        // A database that cannot be asked now: the save itself says what fails.
        return true;
    }
}

void CVeltraManager::OnSaveLayout()
{
    CLayout* current = GetLayout();
    if (!current) return;
    if (!IsLayoutStorable()) {
        ShowMessage(QStringLiteral("A layout is saved with a page of a document. This page image is not a page of a "
                                   "document, so its layout was not saved.\n\nTo keep a layout of this image, add the "
                                   "image to a document with Create & Modify Document (File menu), open that document "
                                   "with OpenDocument (File menu) and analyse the page there."),
                    PromptIcon::Information);
        return;
    }
    try {
        // A failed write keeps the modified mark and the stored copy as they were.
        Status saved;
        Problems problems;
        {
            WaitCursor wait;
            std::unique_ptr<CProgressWindow> progress = ShowProgressWindow();
            CLayoutStore store(Db::ThreadConnection(), progress.get());
            // Resave writes the layout back; its problems are shown even when it fails.
            saved = store.Resave(*current);
            problems = store.TakeProblems();
        }
        ShowProblems(problems);
        if (!ShowIfFailed(saved)) return;
    } catch (const VeltraError& error) {
        ReportDatabaseError(error);
        return;
    }
    const int pageNumber = m_currentPage + 1;
    // The in-memory copy of this page is replaced by a copy of the saved layout, so returning to
    // the page later shows what was saved. The replaced entry is erased and the new one appended
    // at the end.
    if (m_pageLayouts) {
        auto& list = *m_pageLayouts;
        for (auto it = list.begin(); it != list.end(); ++it) {
            if ((*it)->GetDocumentName() == m_documentName && (*it)->GetPageNumber() == pageNumber) {
                list.erase(it);
                break;
            }
        }
        auto copy = std::make_unique<CLayout>();
        copy->CopyFrom(*current);
        list.push_back(std::move(copy));
    }
    // Page 1's class is the document's: every page in memory takes it.
    if (m_storedDocument && current->GetPageNumber() == 1 && current->GetDocumentName() == m_documentName) {
        // Page 1's class becomes the carried class and is written into every page layout in
        // memory.
        m_carriedClass = current->GetDocumentClass();
        if (m_pageLayouts)
            for (auto& layout : *m_pageLayouts) layout->SetDocumentClass(m_carriedClass);
    }
    // The modified mark is cleared only after a successful write and list update.
    SetLayoutModified(false);
}

void CVeltraManager::OnLayoutInfo()
{
    if (CLayout* layout = GetLayout()) ShowLayoutInfo(*layout);
}

// ---- Create & Modify Document -----------------------------------------------------------

void CVeltraManager::OnCreateModifyDocument()
{
    std::optional<ChosenDocument> chosen;
    if (m_documentDialogs.createModify) chosen = m_documentDialogs.createModify(m_login);
    // Nothing happens unless the dialog was accepted with opening the document requested.
    if (!chosen || !chosen->openWhenDone) return;
    // Opening the document replaces the page on screen: its changes are asked about first.
    if (!SaveModified()) return;
    OpenStoredDocument(chosen->name, chosen->pages);
}

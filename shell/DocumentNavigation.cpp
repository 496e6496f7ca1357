#include "shell/DocumentNavigation.h"

#include "layout/Layout.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/PromptService.h"
#include "shell/ProgressWindow.h"
#include "shell/VeltraManager.h"
#include "shell/WaitCursor.h"
#include "store/DocumentRecords.h"
#include "store/LayoutDatabase.h"

#include <QFile>

namespace {

// The page's stored layout with its corrections applied again, or nullptr when it cannot
// be loaded (the failure is reported).
std::unique_ptr<CLayout> LoadPageLayout(const QString& login, const QString& document, int pageNumber, int pageCount)
{
    auto layout = std::make_unique<CLayout>();
    layout->SetPageNumber(pageNumber);
    layout->SetDocumentName(document);
    layout->SetPageCount(pageCount);
    layout->SetUserName(login);
    try {
        {
            WaitCursor wait;
            std::unique_ptr<CProgressWindow> progress = ShowProgressWindow();
            if (CLayoutStore(Db::ThreadConnection(), progress.get()).Load(*layout) != 1) return nullptr;
        }
        const QStringList operations = layout->GetCorrections();
        for (const QString& operation : operations)
            ShowProblems(layout->ApplyCorrection(0, operation, layout->GetRegionRows(), layout->GetRegionCols()));
    } catch (const VeltraError& error) {
        ShowMessage(error.text(), PromptIcon::Stop);
        return nullptr;
    }
    return layout;
}

}  // namespace

CDocumentNavigation::CDocumentNavigation(CVeltraManager& document) : m_document(document) {}

CDocumentNavigation::~CDocumentNavigation() = default;

void CDocumentNavigation::SetCurrentPagePath(const QString& path)
{
    if (m_currentPage >= 0 && m_currentPage < m_pages.size()) m_pages[m_currentPage] = path;
}

void CDocumentNavigation::Reset()
{
    m_pages.clear();
    m_currentPage = -1;
    m_open = false;
    m_documentName.clear();
    emit m_document.Changed();
}

void CDocumentNavigation::SetDocument(const QString& name, const QStringList& pages, int currentIndex)
{
    m_documentName = name;
    m_pages = pages;
    m_currentPage = currentIndex;
    m_open = true;
    emit m_document.Changed();
}

void CDocumentNavigation::SetPageLayouts(std::unique_ptr<PageLayouts> layouts)
{
    m_pageLayouts = std::move(layouts);
    m_unreadPages.clear();
}

CLayout* CDocumentNavigation::FindPageLayout(int pageNumber)
{
    ReadStoredLayout(pageNumber);
    if (!m_pageLayouts) return nullptr;
    for (const auto& layout : *m_pageLayouts)
        if (layout->GetDocumentName() == m_documentName && layout->GetPageNumber() == pageNumber) return layout.get();
    return nullptr;
}

void CDocumentNavigation::ReadStoredLayout(int pageNumber)
{
    const std::size_t index = static_cast<std::size_t>(pageNumber - 1);
    if (pageNumber < 1 || index >= m_unreadPages.size() || !m_unreadPages[index] || !m_pageLayouts) return;
    m_unreadPages[index] = false;
    const QString login = m_document.GetLogin();
    try {
        if (CPaginaSet(Db::ThreadConnection()).PageHasLayout(login, m_documentName, pageNumber) != 1) return;
    } catch (const VeltraError& error) {
        ShowMessage(error.text(), PromptIcon::Stop);
        return;
    }
    // A layout that cannot be loaded leaves its page without one.
    if (auto layout = LoadPageLayout(login, m_documentName, pageNumber, GetPageCount()))
        m_pageLayouts->push_back(std::move(layout));
}

void CDocumentNavigation::Open(const QString& name, const QStringList& pages)
{
    m_document.Page().SetLayoutModified(false);
    m_document.SetModifiedFlag(false);
    Reset();
    SetDocument(name, pages, 0);
    LoadStoredPages();
}

void CDocumentNavigation::LoadStoredPages()
{
    // A page's stored layout is read when the page is shown or a command needs it, so a long
    // document opens at the speed of its first page.
    const QString login = m_document.GetLogin();
    const int pageCount = GetPageCount();
    m_pageLayouts = std::make_unique<PageLayouts>();
    m_unreadPages.assign(static_cast<std::size_t>(pageCount), true);
    try {
        const QSqlDatabase db = Db::ThreadConnection();
        if (CDocumentoSet(db).IsClassified(login, m_documentName))
            m_carriedClass = CClassificazioneSet(db).GetDocumentClass(login, m_documentName);
    } catch (const VeltraError& error) {
        ShowMessage(error.text(), PromptIcon::Stop);
    }
    // An empty layout is no layout until a page's own is shown.
    m_document.Page().SetLayout(std::make_unique<CLayout>());
    m_document.Page().InvalidateLayout();
    emit m_document.Changed();
    if (pageCount > 0) LoadPage(m_pages[0]);
}

int CDocumentNavigation::LoadPage(const QString& path)
{
    if (const CLayout* stored = FindPageLayout(m_currentPage + 1))
        OpenLayout(path, *stored);
    else
        m_document.OnOpenDocument(path);
    return 1;
}

int CDocumentNavigation::OpenLayout(const QString& path, const CLayout& stored)
{
    CPageState& page = m_document.Page();
    page.SetReturnOnClick(false);
    if (!m_document.SaveModified()) return 0;
    page.SetLayoutModified(false);
    m_document.SetModifiedFlag(false);
    // The copy is taken first: opening the image may replace what `stored` lives in.
    auto layout = std::make_unique<CLayout>();
    layout->CopyFrom(stored);
    QFile file(path);
    const bool imageThere = file.open(QIODevice::ReadOnly);
    file.close();
    bool imageLoaded = imageThere && m_document.OnOpenDocument(path);
    if (!imageLoaded) m_document.DeleteContents();
    page.SetLayout(std::move(layout));
    m_document.SetViewMode(imageLoaded ? ViewMode::LayoutOverImage : ViewMode::Layout);
    m_document.UpdateAllViews();
    emit m_document.Changed();
    return 1;
}

void CDocumentNavigation::GoToPage(int index)
{
    if (index < 0 || index >= GetPageCount()) return;
    const ViewMode previousMode = m_document.GetViewMode();
    if (!m_document.SaveModified()) return;
    CPageState& page = m_document.Page();
    page.SetLayoutModified(false);
    m_document.SetModifiedFlag(false);
    m_currentPage = index;
    LoadPage(m_pages[index]);

    // The kind of view that was showing comes back.
    const ViewMode mode = m_document.GetViewMode();
    const bool layoutAndImage = page.Layout() && page.Image();
    if ((previousMode == ViewMode::Image || previousMode == ViewMode::ImageInLayoutView) && layoutAndImage &&
        mode != ViewMode::Image && mode != ViewMode::ImageInLayoutView && mode != ViewMode::Skew &&
        mode != ViewMode::EditBasicBlocks) {
        m_document.OnViewImage();
        page.SetShowLabels(false);
    } else if (previousMode == ViewMode::Layout && page.Layout() && mode != ViewMode::Layout &&
               mode != ViewMode::Skew && mode != ViewMode::EditBasicBlocks) {
        m_document.OnViewLayout();
        ApplyShowLabelsRule();
    } else if (previousMode == ViewMode::LayoutOverImage && layoutAndImage && mode != ViewMode::LayoutOverImage &&
               mode != ViewMode::Skew && mode != ViewMode::EditBasicBlocks) {
        m_document.OnViewBackground();
        ApplyShowLabelsRule();
    }
    emit m_document.Changed();
}

void CDocumentNavigation::ApplyShowLabelsRule()
{
    // Labels stay shown only on a page whose first frame2 area is labelled.
    const CLayout* layout = m_document.GetLayout();
    const bool labelled = layout && layout->GetBlockCount(4) > 0 && layout->GetBlock(4, 0) &&
                          !layout->GetBlock(4, 0)->GetLabelList().isEmpty();
    CPageState& page = m_document.Page();
    page.SetShowLabels(labelled && page.ShowLabels());
}

void CDocumentNavigation::KeepSavedLayout(const CLayout& saved)
{
    const int pageNumber = m_currentPage + 1;
    // The saved copy replaces whatever the database held for the page.
    if (pageNumber >= 1 && static_cast<std::size_t>(pageNumber) <= m_unreadPages.size())
        m_unreadPages[static_cast<std::size_t>(pageNumber - 1)] = false;
    if (m_pageLayouts) {
        auto& list = *m_pageLayouts;
        for (auto it = list.begin(); it != list.end(); ++it) {
            if ((*it)->GetDocumentName() == m_documentName && (*it)->GetPageNumber() == pageNumber) {
                list.erase(it);
                break;
            }
        }
        auto copy = std::make_unique<CLayout>();
        copy->CopyFrom(saved);
        list.push_back(std::move(copy));
    }
    // Page 1's class is the document's: every page in memory takes it.
    if (m_open && saved.GetPageNumber() == 1 && saved.GetDocumentName() == m_documentName) {
        m_carriedClass = saved.GetDocumentClass();
        if (m_pageLayouts)
            for (auto& layout : *m_pageLayouts) layout->SetDocumentClass(m_carriedClass);
    }
}

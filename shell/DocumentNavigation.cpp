#include "shell/DocumentNavigation.h"

#include "layout/image/PageImage.h"
#include "layout/model/Layout.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/PromptService.h"
#include "shell/CommandIds.h"
#include "shell/CommandTable.h"
#include "shell/DocumentEvents.h"
#include "shell/DocumentFile.h"
#include "shell/DocumentUser.h"
#include "shell/PageState.h"
#include "shell/ProgressWindow.h"
#include "store/DocumentRecords.h"
#include "store/LayoutDatabase.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The page's stored layout with its corrections applied again, or nullptr when it cannot
// be loaded (the failure is reported) or the user cancelled the loading (`cancelled`).
std::unique_ptr<CLayout> LoadPageLayout(const QString& login, const QString& document, int pageNumber, int pageCount,
                                        bool& cancelled)
{
    auto layout = std::make_unique<CLayout>();
    layout->SetPageNumber(pageNumber);
    layout->SetDocumentName(document);
    layout->SetPageCount(pageCount);
    layout->SetUserName(login);
    // Read on the worker through its own connection, the corrections applied there too; a
    // Cancel leaves the page without its stored layout.
    int loaded = 0;
    Problems problems;
    WorkEnd end = WorkEnd::Done;
    try {
        end = RunLongWork(QStringLiteral("Loading the layout of page %1").arg(pageNumber), [&](IProgress& progress) {
            loaded = CLayoutStore(Db::ThreadConnection(), &progress).Load(*layout);
            if (loaded != 1) return;
            const QStringList operations = layout->GetCorrections();
            for (const QString& operation : operations)
                for (Problem& problem :
                     layout->ApplyCorrection(0, operation, layout->GetRegionRows(), layout->GetRegionCols()))
                    problems.push_back(std::move(problem));
        });
    } catch (const VeltraError& error) {
        ShowMessage(error.text(), PromptIcon::Stop);
        return nullptr;
    }
    cancelled = end == WorkEnd::Cancelled;
    if (cancelled || loaded != 1) return nullptr;
    ShowProblems(problems);
    return layout;
}

// Whether `layout` was made from an image of the size of `image` (a layout that does not know
// its image's size is taken as it is).
bool MadeFrom(const CLayout& layout, const CPageImage& image)
{
    if (layout.GetImageWidth() <= 0 || layout.GetImageLength() <= 0) return true;
    return layout.GetImageWidth() == image.GetWidth() && layout.GetImageLength() == image.GetHeight();
}

}  // namespace

CDocumentNavigation::CDocumentNavigation(CPageState& page, const CDocumentUser& user, IDocumentFile& file,
                                         IDocumentEvents& events)
    : m_page(page),
      m_user(user),
      m_file(file),
      m_events(events)
{
}

void CDocumentNavigation::Register(CCommandTable& table)
{
    auto notLast = [this] { return GetPageCount() >= 1 && m_currentPage < GetPageCount() - 1; };
    auto notFirst = [this] { return GetPageCount() >= 1 && m_currentPage >= 1; };
    table.Add({Cmd::NextPage, "Next page", {}, "Goes to next page", [this] { NextPage(); }, notLast});
    table.Add({Cmd::PreviousPage, "Previous page", {}, "Goes to previous page", [this] { PreviousPage(); }, notFirst});
    table.Add({Cmd::FirstPage, "First page", {}, "Goes to first page", [this] { FirstPage(); }, notFirst});
    table.Add({Cmd::LastPage, "Last page", {}, "Goes to last page", [this] { LastPage(); }, notLast});
}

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
    m_events.StateChanged();
}

void CDocumentNavigation::SetDocument(const QString& name, const QStringList& pages, int currentIndex)
{
    m_documentName = name;
    m_pages = pages;
    m_currentPage = currentIndex;
    m_open = true;
    m_events.StateChanged();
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
    const QString login = m_user.Login();
    try {
        if (CPaginaSet(Db::ThreadConnection()).PageHasLayout(login, m_documentName, pageNumber) != 1) return;
    } catch (const VeltraError& error) {
        ShowMessage(error.text(), PromptIcon::Stop);
        return;
    }
    // A layout that cannot be loaded leaves its page without one; a cancelled loading is
    // tried again when the page is shown next.
    bool cancelled = false;
    if (auto layout = LoadPageLayout(login, m_documentName, pageNumber, GetPageCount(), cancelled))
        m_pageLayouts->push_back(std::move(layout));
    else if (cancelled)
        m_unreadPages[index] = true;
}

void CDocumentNavigation::Open(const QString& name, const QStringList& pages)
{
    m_page.SetLayoutModified(false);
    m_file.SetModifiedFlag(false);
    Reset();
    SetDocument(name, pages, 0);
    LoadStoredPages();
}

void CDocumentNavigation::LoadStoredPages()
{
    // A page's stored layout is read when the page is shown or a command needs it, so a long
    // document opens at the speed of its first page.
    const QString login = m_user.Login();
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
    m_page.SetLayout(std::make_unique<CLayout>());
    m_page.InvalidateLayout();
    m_events.StateChanged();
    if (pageCount > 0) LoadPage(m_pages[0]);
}

int CDocumentNavigation::LoadPage(const QString& path)
{
    if (const CLayout* stored = FindPageLayout(m_currentPage + 1))
        OpenLayout(path, *stored);
    else
        m_file.OnOpenDocument(path);
    return 1;
}

int CDocumentNavigation::OpenLayout(const QString& path, const CLayout& stored)
{
    CPageState& page = m_page;
    page.SetReturnOnClick(false);
    if (!m_file.SaveModified()) return 0;
    page.SetLayoutModified(false);
    m_file.SetModifiedFlag(false);
    // The copy is taken first: opening the image may replace what `stored` lives in.
    auto layout = std::make_unique<CLayout>();
    layout->CopyFrom(stored);
    QFile file(path);
    const bool imageThere = file.open(QIODevice::ReadOnly);
    file.close();
    bool imageLoaded = imageThere && m_file.OnOpenDocument(path);
    if (!imageLoaded) m_file.DeleteContents();
    if (imageLoaded && !MadeFrom(*layout, *page.Image())) {
        // Boxes drawn over pixels they were not found on would mislead every later step.
        ShowMessage(QStringLiteral("The stored layout of page %1 was made from an image of %2 x %3 pixels, but %4 is "
                                   "%5 x %6 pixels: the layout is not used with it.\nAnalyze the page again and save "
                                   "its layout.")
                        .arg(layout->GetPageNumber())
                        .arg(layout->GetImageWidth())
                        .arg(layout->GetImageLength())
                        .arg(QFileInfo(path).fileName())
                        .arg(page.Image()->GetWidth())
                        .arg(page.Image()->GetHeight()),
                    PromptIcon::Exclamation);
        m_events.SetViewMode(ViewMode::Image);
        m_events.UpdateAllViews();
        m_events.StateChanged();
        return 1;
    }
    page.SetLayout(std::move(layout));
    m_events.SetViewMode(imageLoaded ? ViewMode::LayoutOverImage : ViewMode::Layout);
    m_events.UpdateAllViews();
    m_events.StateChanged();
    return 1;
}

void CDocumentNavigation::GoToPage(int index)
{
    if (index < 0 || index >= GetPageCount()) return;
    const ViewMode previousMode = m_events.GetViewMode();
    if (!m_file.SaveModified()) return;
    CPageState& page = m_page;
    page.SetLayoutModified(false);
    m_file.SetModifiedFlag(false);
    m_currentPage = index;
    LoadPage(m_pages[index]);

    // The kind of view that was showing comes back.
    const ViewMode mode = m_events.GetViewMode();
    const bool layoutAndImage = page.Layout() && page.Image();
    if ((previousMode == ViewMode::Image || previousMode == ViewMode::ImageInLayoutView) && layoutAndImage &&
        mode != ViewMode::Image && mode != ViewMode::ImageInLayoutView && mode != ViewMode::Skew &&
        mode != ViewMode::EditBasicBlocks) {
        m_events.ShowView(ViewMode::ImageInLayoutView);
        page.SetShowLabels(false);
    } else if (previousMode == ViewMode::Layout && page.Layout() && mode != ViewMode::Layout &&
               mode != ViewMode::Skew && mode != ViewMode::EditBasicBlocks) {
        m_events.ShowView(ViewMode::Layout);
        ApplyShowLabelsRule();
    } else if (previousMode == ViewMode::LayoutOverImage && layoutAndImage && mode != ViewMode::LayoutOverImage &&
               mode != ViewMode::Skew && mode != ViewMode::EditBasicBlocks) {
        m_events.ShowView(ViewMode::LayoutOverImage);
        ApplyShowLabelsRule();
    }
    m_events.StateChanged();
}

void CDocumentNavigation::ApplyShowLabelsRule()
{
    // Labels stay shown only on a page whose first frame2 area is labelled.
    const CLayout* layout = m_page.Layout();
    const bool labelled = layout && layout->GetBlockCount(4) > 0 && layout->GetBlock(4, 0) &&
                          !layout->GetBlock(4, 0)->GetLabelList().isEmpty();
    CPageState& page = m_page;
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
        m_carriedClass = ClassLabelName::FromStoreIfAny(saved.GetDocumentClass());
        if (m_pageLayouts)
            for (auto& layout : *m_pageLayouts) layout->SetDocumentClass(saved.GetDocumentClass());
    }
}

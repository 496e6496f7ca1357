// The open stored document and the moves among its pages: its name and page list, the
// current page, one stored layout per page (read with its corrections applied again when the
// page is first shown or a command first needs it), the document class that page 1 gives the other pages, and Next,
// Previous, First and Last page, which bring back the kind of view that was showing.
#pragma once

#include "platform/ClassLabelName.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class CCommandTable;
class CDocumentUser;
class CLayout;
class CPageState;
class IDocumentEvents;
class IDocumentFile;

class CDocumentNavigation {
public:
    using PageLayouts = std::vector<std::unique_ptr<CLayout>>;

    CDocumentNavigation(CPageState& page, const CDocumentUser& user, IDocumentFile& file, IDocumentEvents& events);
    ~CDocumentNavigation();

    // Next, Previous, First and Last page, with their rules.
    void Register(CCommandTable& table);

    bool IsOpen() const { return m_open; }
    QString GetDocumentName() const { return m_documentName; }
    const QStringList& GetPages() const { return m_pages; }
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    // The current page's index, -1 without a stored document.
    int GetCurrentPageIndex() const { return m_currentPage; }
    // A new path for the current page (its image was saved under another name).
    void SetCurrentPagePath(const QString& path);
    // The class page 1 gives the document's other pages, none when it has none.
    const std::optional<ClassLabelName>& GetCarriedClass() const { return m_carriedClass; }
    void SetCarriedClass(const std::optional<ClassLabelName>& documentClass) { m_carriedClass = documentClass; }

    // Opens a stored document with its pages and shows the first page.
    void Open(const QString& name, const QStringList& pages);
    // The page list without loading anything.
    void SetDocument(const QString& name, const QStringList& pages, int currentIndex);
    // No stored document is open any more (the stored layouts stay until replaced).
    void Reset();

    // Shows the current page: its stored layout over the image, or the image alone.
    int LoadPage(const QString& path);
    // Shows a copy of a page's stored layout, over the image when the file opens
    // (LayoutOverImage), alone otherwise (Layout). 0 when the save question was cancelled.
    int OpenLayout(const QString& path, const CLayout& stored);

    void GoToPage(int index);
    void NextPage() { GoToPage(m_currentPage + 1); }
    void PreviousPage() { GoToPage(m_currentPage - 1); }
    void FirstPage() { GoToPage(0); }
    void LastPage() { GoToPage(GetPageCount() - 1); }

    // The stored layouts of the document's pages read so far.
    const PageLayouts* GetPageLayouts() const { return m_pageLayouts.get(); }
    // Layouts that stand for the pages' stored ones; no other page's is read any more.
    void SetPageLayouts(std::unique_ptr<PageLayouts> layouts);
    // The stored layout of a page of the open document (read on first asking), or nullptr.
    CLayout* FindPageLayout(int pageNumber);
    // A copy of the current page's layout, just saved, replaces its stored one; page 1's
    // class becomes every page's.
    void KeepSavedLayout(const CLayout& saved);

private:
    void LoadStoredPages();
    // Reads the page's stored layout into the list unless it was looked for already.
    void ReadStoredLayout(int pageNumber);
    void ApplyShowLabelsRule();

    CPageState& m_page;
    const CDocumentUser& m_user;
    IDocumentFile& m_file;
    IDocumentEvents& m_events;
    bool m_open = false;
    QString m_documentName;
    QStringList m_pages;
    int m_currentPage = -1;
    std::unique_ptr<PageLayouts> m_pageLayouts;
    std::vector<bool> m_unreadPages;  // by page number - 1: stored layout not looked for yet
    std::optional<ClassLabelName> m_carriedClass;
};

// The stored-document commands: Open Document (the login's own documents, or any user's for
// an administrator), Create & Modify Document, Save Layout (the layout written with its page
// of a document) and Layout Info.
#pragma once

#include "shell/DocumentDialogs.h"

class CCommandTable;
class CDocumentNavigation;
class CDocumentUser;
class CDocumentWindowLink;
class CPageState;
class IDocumentEvents;
class IDocumentFile;

class CDocumentCommands {
public:
    // `dialogs` are the document's, replaceable for tests.
    CDocumentCommands(CPageState& page, CDocumentNavigation& navigation, CDocumentUser& user,
                      const DocumentDialogs& dialogs, IDocumentFile& file, IDocumentEvents& events,
                      CDocumentWindowLink& window);

    // OpenDocument, Save Layout, Create & Modify Document and Layout Info, with their rules.
    void Register(CCommandTable& table);

    void OnFileOpen();
    void OnCreateModifyDocument();
    // Clears the layout-modified flag once the layout is stored; the save questions rely on it.
    void OnSaveLayout();
    void OnLayoutInfo();
    // Whether Save Layout has a place for the current layout: a page of a stored document.
    bool IsLayoutStorable();

private:
    CPageState& m_page;
    CDocumentNavigation& m_navigation;
    CDocumentUser& m_user;
    const DocumentDialogs& m_dialogs;
    IDocumentFile& m_file;
    IDocumentEvents& m_events;
    CDocumentWindowLink& m_window;
};

// The stored-document commands: Open Document (the login's own documents, or any user's for
// an administrator), Create & Modify Document, Save Layout (the layout written with its page
// of a document) and Layout Info.
#pragma once

#include "shell/DocumentDialogs.h"

class CVeltraManager;

class CDocumentCommands {
public:
    explicit CDocumentCommands(CVeltraManager& document);

    void OnFileOpen();
    void OnCreateModifyDocument();
    // Clears the layout-modified flag once the layout is stored; the save questions rely on it.
    void OnSaveLayout();
    void OnLayoutInfo();
    // Whether Save Layout has a place for the current layout: a page of a stored document.
    bool IsLayoutStorable();

    void SetDialogs(DocumentDialogs dialogs) { m_dialogs = std::move(dialogs); }
    const DocumentDialogs& GetDialogs() const { return m_dialogs; }

private:
    CVeltraManager& m_document;
    DocumentDialogs m_dialogs = DefaultDocumentDialogs();
};

// The document's page-image file as the command families see it: its path, whether it was
// changed, the save questions, and opening and dropping the page.
#pragma once

#include <QString>

class IDocumentFile {
public:
    virtual ~IDocumentFile() = default;

    virtual QString GetPathName() const = 0;
    virtual bool IsModified() const = 0;
    virtual void SetModifiedFlag(bool modified) = 0;
    // The save questions: a modified layout, then a modified image. False means Cancel (or
    // a save that failed): the caller keeps everything as it is.
    virtual bool SaveModified() = 0;
    // Where the page's working files go: the page file's name in the user's Doc folder (the
    // block description of the page is this with ".dat" for its extension), never beside a
    // scan that lies elsewhere.
    virtual QString GetPageWorkPath() const = 0;
    // Writes the changed page image of a stored document's page to a new file in the user's
    // Doc folder and moves the page there, so the file it came from stays as it was; false
    // after the failure was shown.
    virtual bool KeepChangedPage() = 0;
    // Opens a page image file; false (after the failure was shown) leaves the document empty.
    virtual bool OnOpenDocument(const QString& path) = 0;
    // Drops the page and all computed on it.
    virtual void DeleteContents() = 0;
    // The path name without a final ".TIF" (any case), without its folder when asked; empty
    // becomes the user's Doc folder + "Untitled".
    virtual QString GetPageFileName(bool withDirectory) const = 0;
};

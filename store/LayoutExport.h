// Layout export and import: a stored document's layouts leave the database as one ".lay"
// (and, with corrections, one ".op") file per page plus, for several pages, a multipage
// list ".mpd" naming them; import turns such files back into a document of the user.
#pragma once

#include "layout/stored/LayoutFiles.h"
#include "platform/ClassLabelName.h"
#include "platform/Problem.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace Db {
class Connection;
}
class CFileBatch;
class IProgress;

class CExportLayout {
public:
    CExportLayout();
    virtual ~CExportLayout();

    QStringList m_pageImages;  // the document's page image paths, page i at i - 1
    int m_pageCount = 0;
    QString m_documentName;
    QString m_userLogin;
    // The batch the files go to; null writes them at once.
    CFileBatch* m_output = nullptr;

    // The user's document folder, where every file of the export goes.
    QString ExportFolder() const;
    // Folder + name without extension of page `page` (from 1) of m_pageCount.
    QString PageBase(int page) const;

    // Writes <document>.mpd when there is more than one page. Throws FileError.
    void WriteMultipageList();
    // Loads each page's stored layout, replays its corrections and writes its files, telling
    // `progress` which page it is at; stops before the next page once it asks to cancel.
    // Throws FileError or DbError; files written before stay.
    void ExportPages(IProgress* progress = nullptr);

private:
    void CheckDocumentName() const;
};

class CImportLayout {
public:
    CImportLayout();  // opens the import's own connection; throws DbError
    virtual ~CImportLayout();

    QStringList m_pageNames;  // bare page names; an imported page's entry becomes its image path
    int m_pageCount = 0;
    QString m_documentName;
    QString m_userLogin;
    QString m_folder;         // the folder of the chosen file
    QString m_fileExtension;  // as chosen; kept for the caller
    // Puts a layout file's "Try to continue?" questions to the user.
    AskToContinue m_askToContinue;
    // Told which page is read; the import stops before the next page once it asks to
    // cancel, and Import then keeps nothing of it.
    IProgress* m_progress = nullptr;

    // The new document's row. A document of the same name is removed first, pages, page
    // images no other page uses and layouts included.
    void CreateDocument();
    // Imports each page; a page whose layout or correction file is refused is reported
    // ("Bad layout information!" with the file and line) and left out, and the document
    // counts only the pages imported. Answers 0 when the first page's class is not one of
    // the user's.
    int ImportPages();
    // The user's document class that `className` names, spelt as stored (a layout file may
    // spell it in another case); nothing when the user has no such class.
    std::optional<ClassLabelName> UserClass(const QString& login, const ClassLabelName& className);

    // CreateDocument and ImportPages in one transaction: an aborted, cancelled or failed
    // import leaves the database as it was (an earlier document of the name included).
    // Throws DbError.
    int Import();

    // The image path of an imported page, from its layout file's "fileName": a bare name is
    // taken inside the folder with its last three characters made "tif"; a path inside the
    // user's own tree is taken as written; any other path by its file name inside the
    // folder. Nothing when no usable name remains.
    std::optional<QString> ImagePathFor(const QString& fileName) const;

    int ImportedPageCount() const { return m_importedPages; }
    // The messages the import gathered ("Bad layout information!" per file refused, the
    // abort for a class that is not the user's), oldest first.
    Problems TakeProblems();

private:
    QSqlDatabase Database() const;
    void RemoveDocumentPages(const QString& document);

    std::unique_ptr<Db::Connection> m_connection;
    int m_importedPages = 0;
    Problems m_problems;
};

// The document-name rule of files named after documents.
bool IsExportableDocumentName(const QString& name);
// The page names of a multipage document list (".mpd"): one per line, LF or CR LF, up to
// the first empty line.
QStringList ParseMultipageList(const QByteArray& text);

// The text shown when a document's name cannot name its files.
inline const QString kBadDocumentFileName = QStringLiteral("The document name cannot be used as a file name.");

// The page names a multipage list file names, one a line, up to the first empty line.
QStringList ReadMultipageList(const QString& path);

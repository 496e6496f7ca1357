// Records of documents and pages: [Documento], [Pagina], [ImmaginePagina] and
// [Classificazione]. A page is identified by its IDPAGINA (numbered by the database) and,
// within its document, by its page number from 1; a page image by its path.
#pragma once

#include "platform/ClassLabelName.h"
#include "platform/Problem.h"
#include "store/RecordSet.h"

#include <cstdint>
#include <optional>

class CDocumentoSet : public RecordSet {
public:
    explicit CDocumentoSet(const QSqlDatabase& db = {});

    // Appends the user's document names in table order ("NULL" is left out).
    void ListDocuments(const QString& login, QStringList& list);
    void AddDocument(const QString& login, const QString& document, int pageCount);
    void SetPageCount(const QString& login, const QString& document, int pageCount);
    void DeleteDocument(const QString& login, const QString& document);
    void RenameUser(const QString& newLogin, const QString& oldLogin);
    void SetClassified(const QString& login, const QString& document);
    void SetNotClassified(const QString& login, const QString& document);
    bool IsClassified(const QString& login, const QString& document);
    // 0 when the document is not stored.
    int GetPageCount(const QString& login, const QString& document);
};

class CPaginaSet : public RecordSet {
public:
    explicit CPaginaSet(const QSqlDatabase& db = {});

    // Appends the document's image paths in ascending page number; pages with equal numbers
    // come in the order the selection sort leaves them.
    void ListPageImages(const QString& login, const QString& document, QStringList& list);
    // Answers the new page's id.
    qint64 AddPage(const QString& login, const QString& document, const QString& url, int pageNumber);
    // Deletes the page's row. A database error is shown (its text followed by "Errore
    // maledetto", stop icon) and answered false.
    // False when the database failed; its text + "Errore maledetto" is added to `problems`
    // when given.
    bool DeletePage(qint64 pageId, Problems* problems = nullptr);
    void RenameUser(const QString& newLogin, const QString& oldLogin);
    void SetPageNumber(qint64 pageId, int pageNumber);
    // 0 when the page is not stored.
    qint64 GetPageId(const QString& login, const QString& document, int pageNumber);
    // 1 when the page has at least one stored block, else 0.
    int PageHasLayout(const QString& login, const QString& document, int pageNumber);
    // 0 when exactly one page refers to the path, 1 otherwise (also when none does).
    bool IsImageShared(const QString& url);
    // "" when the page is not stored.
    QString GetPageImage(qint64 pageId);
    // levelTag "BB", "L", "SL", "F1" or "F2"; another tag changes nothing.
    void SetLevelCount(qint64 pageId, const QString& levelTag, int count);
    void ResetLevelCounts(qint64 pageId);
    // How global analysis cut the page's stored layout (a mark of StoredRules, LayoutRules.h); 0 for a layout
    // stored without that mark. Setting it upgrades a database made before the mark.
    int GetRegionCuts(qint64 pageId);
    void SetRegionCuts(qint64 pageId, int cuts);
    // Inside a write transaction: keeps every other writer of the page's layout waiting until
    // the transaction ends, so two saves of one page follow each other and the second one's
    // deletion sees all the rows of the first.
    void LockForLayoutWrite(qint64 pageId);
    void SetPageImage(qint64 pageId, const QString& url);
};

class CImmaginePaginaSet : public RecordSet {
public:
    explicit CImmaginePaginaSet(const QSqlDatabase& db = {});

    // Records the image of url unless a row exists for it. When the source file can be read,
    // it is loaded, saved to url as TIFF (unless source and url are the same file) and its
    // real resolution, size and format recorded; when it cannot be opened, the given values
    // are recorded if none is zero or empty. Answers whether url has a row afterwards
    // because of this call or an earlier one; false when nothing could be stored. Why the
    // source image could not be read or copied is added to `problems` when given.
    bool AddImage(const QString& sourcePath, int16_t width, int16_t height, int16_t resolution, const QString& format,
                  const QString& url, Problems* problems = nullptr);
    // Deletes the row of url only when exactly one page refers to url.
    void DeleteImageIfUnused(const QString& url);
    // From the first row of url; the out-arguments keep their values when there is none.
    // Answers whether a row was found.
    bool GetImageInfo(const QString& url, int16_t& width, int16_t& height, int& resolution, QString& format);
    void RenameImage(const QString& newUrl, const QString& oldUrl);
    void SetImageSize(const QString& url, int16_t width, int16_t height);

    // The format recorded for a source file: the text after the last "." of its file name
    // ("" when the name has none).
    static QString FormatOf(const QString& sourcePath);
};

class CClassificazioneSet : public RecordSet {
public:
    explicit CClassificazioneSet(const QSqlDatabase& db = {});

    // Inserts the row, or changes the first row's class when it differs.
    void SetDocumentClass(const QString& login, const QString& document, const ClassLabelName& documentClass);
    // Nothing when none is stored.
    std::optional<ClassLabelName> GetDocumentClass(const QString& login, const QString& document);
    void DeleteDocumentClass(const QString& login, const QString& document);
};

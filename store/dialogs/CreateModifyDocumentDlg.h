// The "Create & Modify Document" dialog: a new document or one of the user's documents,
// with its ordered list of page images; OK makes the database agree with the list in one
// transaction (document row, page rows, page images copied into the user's folder, the
// layouts of removed pages removed), as long work with progress and Cancel.
#pragma once

#include "platform/Progress.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <functional>

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;

// How the dialog scans a page: the program's shell supplies the scanner.
struct PageScanner {
    // Starts a scan; `pageReady` runs on the user-interface thread once the page has been
    // transferred, unless `receiver` is gone by then (the page is then dropped). False when
    // the scan could not start (the failure was shown).
    std::function<bool(QObject* receiver, std::function<void()> pageReady)> start;
    // Writes the transferred page to the path as a one-bit TIFF file and drops it; false when
    // the page was refused or not written (the reason was shown).
    std::function<bool(const QString& path)> save;
    // Drops the transferred page.
    std::function<void()> free;
};

class CCreateModifyDocumentDlg : public QDialog {
    Q_OBJECT
public:
    // Object names of the dialog and its controls, which tests and scripts find them by.
    static constexpr char kIdDialog[] = "222";
    static constexpr char kIdNames[] = "1190";
    static constexpr char kIdNewDocument[] = "1";
    static constexpr char kIdPages[] = "1187";
    static constexpr char kIdAddFile[] = "1184";
    static constexpr char kIdDeletePages[] = "1185";
    static constexpr char kIdAddScanner[] = "1008";
    static constexpr char kIdOpenWhenDone[] = "1186";
    static constexpr char kIdOk[] = "1194";
    // The dialog over `userLogin`'s documents, listed in the names box from the start.
    explicit CCreateModifyDocumentDlg(const QString& userLogin, QWidget* parent = nullptr);

    // What the dialog ended on: the document, its page images as listed in page order, and
    // whether it is to be opened.
    QString GetDocumentName() const { return m_documentName; }
    const QStringList& GetPages() const { return m_pages; }
    int GetPageCount() const { return m_pageCount; }
    bool GetOpenWhenDone() const { return m_openWhenDone; }

    void OnOkNewDocument();                      // 1 (also Enter)
    void OnSelectDocument(const QString& name);  // a name chosen in the names box
    void OnEditDocumentName();                   // typing in the names box
    void OnAddPageFromFile();
    void OnAddPageFromScanner();
    void OnAcquisitionDone();  // the scanned page has arrived
    void SetPageScanner(PageScanner scanner) { m_scanner = std::move(scanner); }
    // How OK's saving runs; empty: at once, with no progress and no Cancel.
    void SetLongWork(LongWorkRunner longWork) { m_longWork = std::move(longWork); }
    void OnDeleteSelectedPages();
    void OnOK();

    // Makes the page rows agree with the page list (inside the caller's transaction),
    // naming in `written` each page image it copied into the user's folder. Answers false,
    // after a message, when a removed page's layout could not be deleted, and without one
    // once `progress` asks to cancel.
    bool SaveDocument(IProgress& progress, QStringList& written);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Lists the user's documents; the name is empty and no page is listed.
    void ListDocuments();
    void ClearPages();
    // Leaves the listed pages of a stored document out of the list and keeps the pages added
    // here: those are stored nowhere yet, so typing, confirming or choosing a name never
    // throws them away; they go to the document the dialog ends on.
    void KeepAddedPages();
    // Takes the page rows for which goes(row) holds out of the list and the page lists.
    void RemovePageRows(const std::function<bool(int)>& goes);
    // Whether an entry of the list begins with the path, whatever the letter case.
    bool IsListed(const QString& path) const;
    void AppendPage(const QString& path, qint64 pageId);
    // Appends an image file unless the list holds it already; enables Delete when there are pages.
    void AddPageFile(const QString& path);
    void SetPageButtons(bool add, bool remove);
    bool Commit();
    // A path in the user's document folder for a new page's image that no image row or file holds yet.
    QString NewImagePath(const QString& source, const QStringList& taken) const;

    QString m_userLogin;
    QStringList m_pages;
    int m_pageCount = 0;
    QString m_documentName;
    bool m_openWhenDone = false;
    bool m_newDocument = true;
    QList<qint64> m_pageIds;  // per listed page: its page row, 0 for a page added here
    PageScanner m_scanner;
    LongWorkRunner m_longWork;
    QComboBox* m_names;
    QListWidget* m_list;
    QPushButton* m_addFile;
    QPushButton* m_addScanner;
    QPushButton* m_deletePages;
    QCheckBox* m_openWhenDoneBox;
};

// What "Add Page from Scanner" reports when the dialog was given no scanner.
inline const QString kNoScannerLayer =
    QStringLiteral("No scanner layer is present: pages cannot be acquired from a scanner.");

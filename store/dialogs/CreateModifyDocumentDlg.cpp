/*
 * Builds the dialog that creates a document or edits one of the user's stored documents, and then
 * saves its page list. Three stores hold the page list and are always changed together: the list
 * widget rows, m_pages (image paths) and m_pageIds (page row ids, where 0 marks a page added in
 * this session), with m_pageCount equal to their size. A name becomes the target document only
 * when it is confirmed with OK New Document or chosen in the names box, and typing in the box
 * clears it again. OK calls Commit, which runs SaveDocument inside one database transaction
 * through m_longWork. If the save fails or is cancelled, Commit restores the lists and deletes the
 * images it copied.
 */
#include "store/dialogs/CreateModifyDocumentDlg.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/PromptService.h"
#include "platform/dialogs/OkCancel.h"
#include "store/DocumentPages.h"
#include "store/DocumentRecords.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Auto-default is off on every button, so focusing a button does not make it the one that Enter
// presses. Enter is handled by keyPressEvent instead.
QPushButton* Button(QWidget* parent, const QString& text, const QString& id)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(id);
    button->setAutoDefault(false);
    return button;
}

// The file name of a page entry without its extension ("" when it has no ".").
QString BaseName(const QString& entry)
{
    // Both separators are tried, so a mixed path works: "a/b\\c.d.tif" gives "c.d.tif", and the
    // last dot then gives "c.d".
    QString name = entry.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.left(dot);
}

}  // namespace

CCreateModifyDocumentDlg::CCreateModifyDocumentDlg(const QString& userLogin, QWidget* parent)
    : QDialog(parent),
      m_userLogin(userLogin)
{
    setObjectName(QLatin1String(kIdDialog));
    setWindowTitle(QStringLiteral("Create & Modify Document"));

    m_names = new QComboBox(this);
    m_names->setObjectName(QLatin1String(kIdNames));
    m_names->setEditable(true);
    // NoInsert keeps typed names out of the items, so the items stay the stored documents that
    // OnOkNewDocument checks new names against.
    m_names->setInsertPolicy(QComboBox::NoInsert);
    auto* okNew = Button(this, QStringLiteral("OK New Document"), QLatin1String(kIdNewDocument));
    okNew->setDefault(true);

    auto* group = new QGroupBox(QStringLiteral("Document's Pages"), this);
    m_list = new QListWidget(group);
    m_list->setObjectName(QLatin1String(kIdPages));
    // Extended selection lets OnDeleteSelectedPages remove several rows in one click.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_addFile = Button(group, QStringLiteral("Add Page from File"), QLatin1String(kIdAddFile));
    m_deletePages = Button(group, QStringLiteral("Delete Selected Page(s)"), QLatin1String(kIdDeletePages));
    m_addScanner = Button(group, QStringLiteral("Add Page from Scanner"), QLatin1String(kIdAddScanner));
    m_openWhenDoneBox = new QCheckBox(QStringLiteral("Open Document when done"), this);
    m_openWhenDoneBox->setObjectName(QLatin1String(kIdOpenWhenDone));
    auto* ok = Button(this, QStringLiteral("OK"), QLatin1String(kIdOk));
    auto* cancel = Button(this, QStringLiteral("Cancel"), QLatin1String(kCancelButtonId));

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("Document Name   : "), this));
    nameRow->addWidget(m_names, 1);
    nameRow->addWidget(okNew);
    auto* pageButtons = new QVBoxLayout;
    pageButtons->addWidget(m_addFile);
    pageButtons->addWidget(m_deletePages);
    pageButtons->addWidget(m_addScanner);
    pageButtons->addStretch();
    auto* groupLayout = new QHBoxLayout(group);
    groupLayout->addWidget(m_list, 1);
    groupLayout->addLayout(pageButtons);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_openWhenDoneBox);
    bottom->addStretch();
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(nameRow);
    layout->addWidget(group, 1);
    layout->addLayout(bottom);

    connect(okNew, &QPushButton::clicked, this, &CCreateModifyDocumentDlg::OnOkNewDocument);
    connect(m_names, &QComboBox::textActivated, this, &CCreateModifyDocumentDlg::OnSelectDocument);
    // textEdited fires only on user typing, so the setEditText calls that clear the box in code do
    // not reach OnEditDocumentName.
    connect(m_names->lineEdit(), &QLineEdit::textEdited, this, &CCreateModifyDocumentDlg::OnEditDocumentName);
    connect(m_addFile, &QPushButton::clicked, this, &CCreateModifyDocumentDlg::OnAddPageFromFile);
    connect(m_addScanner, &QPushButton::clicked, this, &CCreateModifyDocumentDlg::OnAddPageFromScanner);
    connect(m_deletePages, &QPushButton::clicked, this, &CCreateModifyDocumentDlg::OnDeleteSelectedPages);
    connect(ok, &QPushButton::clicked, this, &CCreateModifyDocumentDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The dialog starts in the new-document state, with no name and both page buttons disabled.
    ListDocuments();
}

void CCreateModifyDocumentDlg::keyPressEvent(QKeyEvent* event)
{
    // Return and Enter both confirm the typed name instead of getting QDialog's default handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OnOkNewDocument();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CCreateModifyDocumentDlg::ListDocuments()
{
    // Every page is dropped here, including pages added in this session, unlike KeepAddedPages.
    ClearPages();
    m_names->clear();
    try {
        QStringList documents;
        CDocumentoSet().ListDocuments(m_userLogin, documents);
        m_names->addItems(documents);
    } catch (const VeltraError& error) {
        // If loading fails, the names box stays empty, but the dialog still opens.
        ShowMessage(error.text(), PromptIcon::Stop);
    }
    m_names->setEditText(QString());
    SetPageButtons(false, false);
    m_newDocument = true;
}

void CCreateModifyDocumentDlg::ClearPages()
{
    m_list->clear();
    m_pages.clear();
    m_pageIds.clear();
    m_pageCount = 0;
}

void CCreateModifyDocumentDlg::KeepAddedPages()
{
    // For example, stored A (id 7), added B (0) and stored C (9) leave only B.
    RemovePageRows([this](int row) { return m_pageIds[row] != 0; });
}

void CCreateModifyDocumentDlg::RemovePageRows(const std::function<bool(int)>& goes)
{
    // The row advances only when nothing was taken, because takeItem shifts the later rows up. The
    // predicate always sees the three stores aligned, since they lose the same index together.
    for (int row = 0; row < m_list->count();) {
        if (goes(row)) {
            delete m_list->takeItem(row);
            m_pages.removeAt(row);
            m_pageIds.removeAt(row);
        } else {
            ++row;
        }
    }
    m_pageCount = static_cast<int>(m_pages.size());
}

void CCreateModifyDocumentDlg::AppendPage(const QString& path, qint64 pageId)
{
    // Pages of one folder differ only in their file names: the list shows those, the full
    // path is the entry's tooltip.
    auto* item = new QListWidgetItem(QFileInfo(path).fileName(), m_list);
    // The native separators only affect the tooltip; m_pages keeps the path exactly as it was
    // given.
    item->setToolTip(QDir::toNativeSeparators(path));
    m_pages.append(path);
    m_pageIds.append(pageId);
    m_pageCount = static_cast<int>(m_pages.size());
}

void CCreateModifyDocumentDlg::SetPageButtons(bool add, bool remove)
{
    m_addFile->setEnabled(add);
    m_addScanner->setEnabled(add);
    m_deletePages->setEnabled(remove);
}

void CCreateModifyDocumentDlg::OnOkNewDocument()
{
    // currentText is the typed text, which may match an item or not.
    const QString text = m_names->currentText();
    // The name becomes part of file names when the document's layouts are exported.
    if (text.isEmpty() || !Paths::IsValidNamePart(text)) {
        ShowMessage(QStringLiteral("Insert a valid name"), PromptIcon::Stop);
        return;
    }
    // Stored pages of an earlier chosen document are dropped before the checks, so they never
    // carry over to a new name.
    KeepAddedPages();
    // The match is exact and case-sensitive: with "Doc" stored, "doc" passes as a new name.
    if (m_names->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0) {
        ShowMessage(QStringLiteral("Document already exists"), PromptIcon::Stop);
        m_names->setEditText(QString());
        // As after clearing the name by hand: a later OK must not take the emptied list
        // for the chosen document's pages and delete it.
        m_documentName.clear();
        SetPageButtons(false, false);
        return;
    }
    m_documentName = text;
    m_newDocument = true;
    m_list->setFocus();
    // Delete stays enabled if it already was, and is also enabled when added pages were kept.
    SetPageButtons(true, m_deletePages->isEnabled() || m_pageCount > 0);
}

void CCreateModifyDocumentDlg::OnSelectDocument(const QString& name)
{
    // This is set first, so Commit treats the chosen name as an existing document even if listing
    // its pages fails.
    m_newDocument = false;
    KeepAddedPages();
    // After KeepAddedPages this copy holds only the pages added here (id 0), which are appended
    // after the stored ones.
    const QStringList added = m_pages;
    ClearPages();
    m_documentName = name;
    try {
        for (const StoredPage& page : ListStoredPages(Db::ThreadConnection(), m_userLogin, name))
            if (page.image != QLatin1String("NULL")) AppendPage(page.image, page.id);
    } catch (const VeltraError& error) {
        ShowMessage(error.text(), PromptIcon::Stop);
    }
    for (const QString& path : added)
        if (!IsListed(path)) AppendPage(path, 0);
    m_list->setFocus();
    SetPageButtons(true, m_pageCount > 0);
}

void CCreateModifyDocumentDlg::OnEditDocumentName()
{
    // Typing makes the name unconfirmed, so OK refuses until the name is confirmed or chosen.
    // Pages added here survive.
    m_documentName.clear();
    SetPageButtons(false, false);
    KeepAddedPages();
}

void CCreateModifyDocumentDlg::OnAddPageFromFile()
{
    // Pages are looked for where the user keeps them; the program's own current folder says
    // nothing about the user.
    // Every format a page opens from is offered, and several pages may be chosen at once,
    // each added in the order chosen.
    const auto chosen = Prompt().OpenFileNames(
        QStringLiteral("Open"), Paths::UserDocDir(m_userLogin),
        QStringLiteral("All image files (*.bmp *.tif *.tiff *.jpg *.jpeg *.gif *.png *.pcx *.tga *.ico *.wbmp);;"
                       "Tif files (*.tif *.tiff);;Jpeg Files (*.jpg *.jpeg);;Gif Files (*.gif);;Bmp Files (*.bmp);;"
                       "Png Files (*.png)"));
    // An empty result means the user cancelled, so nothing is added.
    if (!chosen) return;
    for (const QString& path : *chosen) AddPageFile(path);
}

bool CCreateModifyDocumentDlg::IsListed(const QString& path) const
{
    // The test is a case-insensitive prefix test. "c:/d/p.tif" matches a listed "C:/D/p.tif", and
    // also "C:/d/p.tiff".
    return std::any_of(m_pages.cbegin(), m_pages.cend(),
                       [&](const QString& page) { return page.startsWith(path, Qt::CaseInsensitive); });
}

void CCreateModifyDocumentDlg::AddPageFile(const QString& path)
{
    if (!IsListed(path))
        AppendPage(path, 0);
    else
        ShowMessage(QStringLiteral("page ") + path + QStringLiteral(" already exists in the document"),
                    PromptIcon::Stop);
    // This only ever enables Delete. Removing rows never disables it.
    if (m_pageCount > 0) m_deletePages->setEnabled(true);
}

void CCreateModifyDocumentDlg::OnAddPageFromScanner()
{
    // Without a start function there is no scanner, so the user gets the kNoScannerLayer message.
    if (!m_scanner.start) {
        ShowMessage(kNoScannerLayer, PromptIcon::Exclamation);
        return;
    }
    // The scan completes later, when PageScanner runs the callback, which enters
    // OnAcquisitionDone.
    m_scanner.start(this, [this] { OnAcquisitionDone(); });
}

void CCreateModifyDocumentDlg::OnAcquisitionDone()
{
    const auto chosen = Prompt().SaveFileName(QStringLiteral("Insert tif name for acquiring document"),
                                              Paths::UserDocDir(m_userLogin), QStringLiteral("Tif files(*.tif)"));
    if (!chosen) {
        // If the save prompt is cancelled, the scanned page is dropped through free, when the
        // scanner supplies it.
        if (m_scanner.free) m_scanner.free();
        return;
    }
    QString path = *chosen;
    // A suffix is added only when none was typed: "scan1" becomes "scan1.tif", while "scan1.png"
    // is kept as it is.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".tif");
    // A page that was not written is not listed: the document would name a missing file.
    if (m_scanner.save && m_scanner.save(path)) AddPageFile(path);
}

void CCreateModifyDocumentDlg::OnDeleteSelectedPages()
{
    // Stored pages can be deleted here too. Their rows are then removed at commit, because
    // SaveDocument deletes every stored page whose id is gone from m_pageIds.
    RemovePageRows([this](int row) { return m_list->item(row)->isSelected(); });
}

void CCreateModifyDocumentDlg::OnOK()
{
    // The box is read before any check, so GetOpenWhenDone reflects it even while the dialog stays
    // open.
    m_openWhenDone = m_openWhenDoneBox->isChecked();
    if (m_documentName.isEmpty()) {
        ShowMessage(QStringLiteral("Insert a document name or conferm document name"), PromptIcon::None);
        // The stored pages of the old choice are dropped and added pages kept, as after typing a
        // name.
        KeepAddedPages();
        m_names->setEditText(QString());
        return;
    }
    // A false result keeps the dialog open with the lists as they were.
    if (Commit()) accept();
}

bool CCreateModifyDocumentDlg::Commit()
{
    // A new document with no pages returns true, so the dialog closes without touching the
    // database.
    if (m_pageCount == 0 && m_newDocument) {
        ShowMessage(QStringLiteral("The new document is not save because it has not pages"), PromptIcon::None);
        return true;
    }
    // An existing document with no pages goes on: SaveDocument removes its stored pages, and
    // DeleteDocument then removes the document.
    if (m_pageCount == 0)
        ShowMessage(QStringLiteral("The document is deleted because it has not pages"), PromptIcon::None);
    // A failed or cancelled commit writes nothing, so the list goes back to what the user saw
    // and the page images copied for it go again.
    const QStringList pages = m_pages;
    const QList<qint64> pageIds = m_pageIds;
    QStringList written;
    // undo captures `written` by reference, so it deletes every image the save copied before
    // failing or stopping.
    auto undo = [&] {
        for (const QString& path : written) QFile::remove(path);
        m_pages = pages;
        m_pageIds = pageIds;
        m_pageCount = static_cast<int>(m_pages.size());
    };
    bool committed = false;
    try {
        m_longWork.Run(QStringLiteral("Saving ") + m_documentName, [&](IProgress& progress) {
            const QSqlDatabase db = Db::ThreadConnection();
            Db::Transaction transaction(db);
            CDocumentoSet documents(db);
            // The count given here can drop later: with 5 listed pages and 1 copy failing,
            // SetPageCount stores 4. If every copy fails, the count is 0 and the new row is
            // deleted.
            if (m_pageCount > 0 && m_newDocument) documents.AddDocument(m_userLogin, m_documentName, m_pageCount);
            // Returning early skips transaction.Commit, and committed stays false, so undo runs
            // below.
            if (!SaveDocument(progress, written) || progress.CancelRequested()) return;
            // Pages whose image could not be copied are left out of the count.
            if (m_pageCount > 0)
                documents.SetPageCount(m_userLogin, m_documentName, m_pageCount);
            else
                documents.DeleteDocument(m_userLogin, m_documentName);
            // committed is set only after the commit succeeds, so a throw from Commit also leads
            // to undo in the catch.
            transaction.Commit();
            committed = true;
        });
    } catch (const VeltraError& error) {
        undo();
        ShowMessage(error.text(), PromptIcon::Stop);
        return false;
    }
    if (!committed) undo();
    return committed;
}

// Candidates are tried in turn: base.tif, base_1.tif, base_2.tif and so on. For example, if
// scan.tif already belongs to another page, source "x/scan.bmp" gets scan_1.tif.
QString CCreateModifyDocumentDlg::NewImagePath(const QString& source, const QStringList& taken) const
{
    const QString folder = Paths::UserDocDir(m_userLogin);
    const QString base = BaseName(source);
    CImmaginePaginaSet images;
    for (int n = 0;; ++n) {
        const QString name = n == 0 ? base : base + QLatin1Char('_') + QString::number(n);
        const QString path = QDir(folder).filePath(name + QStringLiteral(".tif"));
        int16_t width = 0, height = 0;
        int resolution = 0;
        QString format;
        const bool sameFile = QFileInfo(source).absoluteFilePath() == QFileInfo(path).absoluteFilePath();
        // Paths given to earlier pages in this save are skipped, even before their rows are
        // visible.
        if (taken.contains(path)) continue;
        // A path that an image row already describes is taken, whether or not its file still
        // exists.
        if (images.GetImageInfo(path, width, height, resolution, format)) continue;
        // An existing file is reused only when it is the source itself. The page then keeps its
        // own path, and no file is written for it.
        if (QFileInfo::exists(path) && !sameFile) continue;
        return path;
    }
}

bool CCreateModifyDocumentDlg::SaveDocument(IProgress& progress, QStringList& written)
{
    const QSqlDatabase db = Db::ThreadConnection();
    const QList<StoredPage> old = ListStoredPages(db, m_userLogin, m_documentName);
    // A change of first page resets the document's classification. An empty old or new list leaves
    // the classification alone.
    if (!old.isEmpty() && !m_pages.isEmpty() && old.first().image != m_pages.first())
        CDocumentoSet(db).SetNotClassified(m_userLogin, m_documentName);

    for (const StoredPage& page : old) {
        // Stored pages still listed are kept. Every other stored page is removed together with its
        // layout.
        if (m_pageIds.contains(page.id)) continue;
        Problems problems;
        try {
            RemoveStoredPage(db, page, &problems);
        } catch (const DbError&) {
            m_longWork.Ask([&] {
                ShowProblems(problems);
                ShowMessage(QStringLiteral("An error occurred in the cancellation"), PromptIcon::Stop);
            });
            // The caller then skips the commit, so none of this save is kept.
            return false;
        }
    }

    CPaginaSet pages(db);
    CImmaginePaginaSet images(db);
    QStringList keptPages;
    QList<qint64> keptIds;
    QStringList taken;
    progress.SetRange(0, static_cast<int>(m_pages.size()), 1);
    for (qsizetype j = 0; j < m_pages.size(); ++j) {
        if (progress.CancelRequested()) return false;
        progress.SetText(QStringLiteral("Page %1 of %2").arg(j + 1).arg(m_pages.size()));
        progress.StepIt();
        // Numbers count only kept pages, so a skipped page leaves no gap. For example, if page 2
        // of 3 fails, page 3 becomes number 2.
        const int number = static_cast<int>(keptPages.size()) + 1;
        if (m_pageIds[j] != 0) {
            pages.SetPageNumber(m_pageIds[j], number);
        } else {
            const QString imagePath = NewImagePath(m_pages[j], taken);
            // This is true only when the target file did not exist beforehand, so undo deletes
            // only files this save created and never a reused source.
            const bool copied = !QFileInfo::exists(imagePath);
            Problems problems;
            const bool added = images.AddImage(m_pages[j], 0, 0, 0, QString(), imagePath, &problems);
            if (added && copied) written.append(imagePath);
            // The messages go through m_longWork.Ask for every new page, while the work keeps its
            // place in the loop.
            m_longWork.Ask([&] {
                ShowProblems(problems);
                if (!added)
                    ShowMessage(QStringLiteral("The page image ") + m_pages[j] +
                                    QStringLiteral(" could not be copied into the document folder."),
                                PromptIcon::Stop);
            });
            // A page that failed to copy leaves both kept lists, so its path and id are dropped
            // together.
            if (!added) continue;
            taken.append(imagePath);
            // The new row id is written into m_pageIds in place. If the save fails later, Commit's
            // undo restores the earlier ids.
            m_pageIds[j] = pages.AddPage(m_userLogin, m_documentName, imagePath, number);
        }
        keptPages.append(m_pages[j]);
        keptIds.append(m_pageIds[j]);
    }
    // Only the three stores are replaced here, not the list widget.
    m_pages = keptPages;
    m_pageIds = keptIds;
    m_pageCount = static_cast<int>(m_pages.size());
    return true;
}

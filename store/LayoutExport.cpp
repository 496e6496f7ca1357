#include "store/LayoutExport.h"

#include "layout/model/Layout.h"
#include "layout/stored/LayoutFiles.h"
#include "platform/ClassLabelName.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/FileBatch.h"
#include "platform/Paths.h"
#include "platform/Progress.h"
#include "platform/TextFile.h"
#include "store/BlockRecords.h"
#include "store/ClassLabelRecords.h"
#include "store/DocumentPages.h"
#include "store/DocumentRecords.h"
#include "store/LayoutDatabase.h"
#include "store/LayoutRowWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <utility>

namespace {

void ReplayCorrections(CLayout& layout)
{
    const QStringList operations = layout.GetCorrections();
    for (const QString& operation : operations)
        layout.ApplyCorrection(0, operation, layout.GetRegionRows(), layout.GetRegionCols());
}

}  // namespace

QStringList ReadMultipageList(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return ParseMultipageList(file.readAll());
}

QStringList ParseMultipageList(const QByteArray& text)
{
    QStringList names;
    for (qsizetype pos = 0; pos < text.size();) {
        qsizetype end = text.indexOf('\n', pos);
        if (end < 0) end = text.size();
        QByteArray line = text.mid(pos, end - pos);
        pos = end + 1;
        while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
        if (line.isEmpty()) break;
        names.append(QString::fromUtf8(line));
    }
    return names;
}

bool IsExportableDocumentName(const QString& name)
{
    return Paths::IsValidNamePart(name);
}

// ---- CExportLayout ------------------------------------------------------------------

CExportLayout::CExportLayout() = default;
CExportLayout::~CExportLayout() = default;

QString CExportLayout::ExportFolder() const
{
    return Paths::UserDocDir(m_userLogin);
}

QString CExportLayout::PageBase(int page) const
{
    const QString base = ExportFolder() + QLatin1Char('/') + m_documentName;
    if (m_pageCount == 1) return base;
    return base + QLatin1Char('_') + IntToString(page) + QLatin1Char('-') + IntToString(m_pageCount);
}

void CExportLayout::CheckDocumentName() const
{
    if (!IsExportableDocumentName(m_documentName) || !Paths::IsValidNamePart(m_userLogin))
        throw FileError(kBadDocumentFileName);
}

void CExportLayout::WriteMultipageList()
{
    if (m_pageCount <= 1) return;
    CheckDocumentName();
    QByteArray text;
    for (int i = 1; i <= m_pageCount; ++i)
        text += (m_documentName + QLatin1Char('_') + IntToString(i) + QLatin1Char('-') + IntToString(m_pageCount))
                    .toUtf8() +
                "\r\n";
    CFileBatch::Write(m_output, ExportFolder() + QLatin1Char('/') + m_documentName + QStringLiteral(".mpd"), text);
}

void CExportLayout::ExportPages(IProgress* progress)
{
    CheckDocumentName();
    const QSqlDatabase db = Db::ThreadConnection();
    if (progress) progress->SetRange(0, m_pageCount, 1);
    for (int i = 1; i <= m_pageCount; ++i) {
        if (progress) {
            if (progress->CancelRequested()) return;
            progress->SetText(QStringLiteral("Page %1 of %2").arg(i).arg(m_pageCount));
            progress->StepIt();
        }
        CLayout layout;
        layout.SetDocumentName(m_documentName);
        layout.SetPageCount(m_pageCount);
        layout.SetPageNumber(i);
        layout.SetUserName(m_userLogin);
        CLayoutStore(db).Load(layout);
        ReplayCorrections(layout);
        const QString base = PageBase(i);
        if (!layout.GetCorrections().isEmpty())
            CFileBatch::Write(m_output, base + QStringLiteral(".op"), FormatOpFile(layout));
        if (i - 1 < m_pageImages.size()) layout.SetFileName(m_pageImages[i - 1]);
        CFileBatch::Write(m_output, base + QStringLiteral(".lay"),
                          FormatLayoutFile(layout, CDocumentoSet(db).GetPageCount(m_userLogin, m_documentName)));
    }
}

// ---- CImportLayout ------------------------------------------------------------------

CImportLayout::CImportLayout() : m_connection(std::make_unique<Db::Connection>()) {}
CImportLayout::~CImportLayout() = default;

QSqlDatabase CImportLayout::Database() const
{
    return m_connection->db();
}

std::optional<ClassLabelName> CImportLayout::UserClass(const QString& login, const ClassLabelName& className)
{
    return className.FoundIn(CGerarchiaClassiSet(Database()).ListClasses(login));
}

void CImportLayout::RemoveDocumentPages(const QString& document)
{
    for (const StoredPage& page : ListStoredPages(Database(), m_userLogin, document))
        RemoveStoredPage(Database(), page, &m_problems);
}

void CImportLayout::CreateDocument()
{
    CDocumentoSet documents(Database());
    QStringList names;
    documents.ListDocuments(m_userLogin, names);
    if (names.contains(m_documentName)) {
        RemoveDocumentPages(m_documentName);
        CClassificazioneSet(Database()).DeleteDocumentClass(m_userLogin, m_documentName);
        documents.DeleteDocument(m_userLogin, m_documentName);
    }
    documents.AddDocument(m_userLogin, m_documentName, m_pageCount);
}

std::optional<QString> CImportLayout::ImagePathFor(const QString& fileName) const
{
    QString name = fileName.trimmed();
    if (name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char('/'))) {
        const QString path = BackslashToSlash(name);
        const QString userDir = QDir::cleanPath(Paths::UserDir(m_userLogin));
        const QString clean = QDir::cleanPath(path);
        if (QDir::isAbsolutePath(path) && Paths::IsStrictlyInsideUsersDir(clean) &&
            clean.startsWith(userDir + QLatin1Char('/')))
            return clean;
        name = path.section(QLatin1Char('/'), -1);
    }
    if (!Paths::IsValidNamePart(name, false)) return std::nullopt;
    return QDir(m_folder).filePath(name.left(std::max<qsizetype>(0, name.size() - 3)) + QStringLiteral("tif"));
}

int CImportLayout::ImportPages()
{
    const QSqlDatabase db = Database();
    m_importedPages = 0;
    if (m_progress) m_progress->SetRange(0, m_pageCount, 1);
    for (int i = 0; i < m_pageCount && i < m_pageNames.size(); ++i) {
        if (m_progress) {
            if (m_progress->CancelRequested()) return 1;
            m_progress->SetText(QStringLiteral("Page %1 of %2").arg(i + 1).arg(m_pageCount));
            m_progress->StepIt();
        }
        const QString name = m_pageNames[i];
        const bool bareName = Paths::IsValidNamePart(name, false);
        const QString layoutFile = name + QStringLiteral(".lay");
        const QString correctionFile = name + QStringLiteral(".op");
        CLayout layout;
        FileFault fault;
        std::optional<QString> imagePath;
        if (bareName && ReadLayFile(layout, QDir(m_folder).filePath(layoutFile), m_askToContinue, &fault) != 0)
            imagePath = ImagePathFor(layout.GetFileName());
        if (!imagePath) {
            m_problems.push_back(Problem{FileFaultText(layoutFile, fault), PromptIcon::None});
            continue;
        }
        if (ReadOpFile(layout, QDir(m_folder).filePath(correctionFile), &fault) == 0) {
            m_problems.push_back(Problem{FileFaultText(correctionFile, fault), PromptIcon::None});
            continue;
        }
        ReplayCorrections(layout);
        if (!layout.GetDocumentClass().isEmpty()) {
            // The imported file's class is one of the user's, as the store spells it, whatever
            // checks its name would meet if typed.
            const std::optional<ClassLabelName> stored =
                UserClass(m_userLogin, ClassLabelName::FromStore(layout.GetDocumentClass()));
            if (i == 0 && !stored) {
                m_problems.push_back(
                    Problem{QStringLiteral("Document class is not a user's class.\nImport Layout will abort."),
                            PromptIcon::None});
                CDocumentoSet(db).DeleteDocument(m_userLogin, m_documentName);
                return 0;
            }
            if (stored) layout.SetDocumentClass(stored->Stored());
        }
        // Pages are numbered as imported, so the document's pages run 1 to its page count.
        const int pageNumber = m_importedPages + 1;
        layout.SetPageNumber(pageNumber);
        layout.SetDocumentName(m_documentName);
        layout.SetPageCount(m_pageCount);
        layout.SetUserName(m_userLogin);
        CImmaginePaginaSet(db).AddImage(*imagePath, layout.GetImageWidth(), layout.GetImageLength(),
                                        static_cast<int16_t>(layout.GetResolution()), layout.GetImageFormat(),
                                        *imagePath, &m_problems);
        CPaginaSet pages(db);
        pages.AddPage(m_userLogin, m_documentName, *imagePath, pageNumber);
        const qint64 pageId = pages.GetPageId(m_userLogin, m_documentName, pageNumber);
        m_pageNames[i] = *imagePath;
        CLayoutStore store(db);
        store.Save(layout, pageId);
        for (Problem& problem : store.TakeProblems()) m_problems.push_back(std::move(problem));
        ++m_importedPages;
    }
    CDocumentoSet(db).SetPageCount(m_userLogin, m_documentName, m_importedPages);
    return 1;
}

Problems CImportLayout::TakeProblems()
{
    return std::exchange(m_problems, {});
}

int CImportLayout::Import()
{
    Db::Transaction transaction(Database());
    CreateDocument();
    if (ImportPages() == 0 || (m_progress && m_progress->CancelRequested())) return 0;
    transaction.Commit();
    return 1;
}

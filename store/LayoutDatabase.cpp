// Load, save, resave and delete of a page's layout rows. Blocks keep the id of the row
// each was written as (two blocks with one rectangle stay two blocks), and each level's
// links refer to the rows of the level below by those ids.
#include "store/LayoutDatabase.h"

#include "layout/Layout.h"
#include "platform/Progress.h"
#include "platform/PromptService.h"
#include "platform/TextFile.h"
#include "platform/WaitCursor.h"
#include "store/BlockRecords.h"
#include "store/ClassLabelRecords.h"
#include "store/DocumentRecords.h"

#include <optional>
#include <unordered_map>

namespace {

QString PhaseText(const CLayout& layout, const char* phase)
{
    return QStringLiteral("DOCUMENT  ") + layout.GetDocumentName() + QStringLiteral("  PAGE ") +
           IntToString(layout.GetPageNumber()) + QString::fromLatin1(phase);
}

std::unique_ptr<IProgress> StartProgress()
{
    auto progress = MakeProgressWindow();
    progress->SetRange(0, 3, 1);
    return progress;
}

void LoadLevels(CLayout& layout, const QSqlDatabase& db, qint64 pageId)
{
    CBlockSet blockSet(db);
    CTestoBlockSet texts(db);
    CAssociazioneLabelSet labels(db);
    CSubordinateBlockSet components(db);
    std::unordered_map<qint64, int> lowerNumberOfId;  // the level below: row id -> block number
    for (int level = 0; level < kLevelCount; ++level) {
        const QString code = LevelCode(level);
        COwnedBlockList blocks;
        std::vector<qint64> ids;
        blockSet.LoadLevelBlocks(pageId, code, blocks, &ids);
        std::unordered_map<qint64, int> numberOfId;
        for (std::size_t n = 0; n < blocks.size(); ++n) {
            std::unique_ptr<CBlock> block = std::move(blocks[n]);
            const qint64 id = ids[n];
            block->SetNumber(static_cast<int>(n));
            block->SetText(texts.GetText(id));
            labels.LoadBlockLabels(id, *block);
            if (level > 0) {
                COwnedBlockList parts;
                std::vector<qint64> partIds;
                components.LoadComponents(id, parts, &partIds);
                for (qint64 partId : partIds) {
                    const auto found = lowerNumberOfId.find(partId);
                    if (found != lowerNumberOfId.end()) block->AddSubBlock(found->second);
                }
            }
            numberOfId.emplace(id, static_cast<int>(n));
            layout.SetBlock(level, static_cast<int>(n), std::move(block));
            layout.SetBlockCount(level, static_cast<int>(n) + 1);
        }
        lowerNumberOfId = std::move(numberOfId);
    }
}

void SaveDocumentClass(const CLayout& layout, const QSqlDatabase& db)
{
    CClassificazioneSet classes(db);
    CDocumentoSet documents(db);
    const QString user = layout.GetUserName();
    const QString document = layout.GetDocumentName();
    if (!layout.GetDocumentClass().isEmpty()) {
        classes.SetDocumentClass(user, document, layout.GetDocumentClass());
        documents.SetClassified(user, document);
    } else {
        classes.DeleteDocumentClass(user, document);
        documents.SetNotClassified(user, document);
    }
}

void SaveLevels(const CLayout& layout, const QSqlDatabase& db, qint64 pageId)
{
    CPaginaSet pages(db);
    CBlockSet blockSet(db);
    CLabelSet labelSet(db);
    CAssociazioneLabelSet associations(db);
    CCompBlockSet compositions(db);
    CTestoBlockSet texts(db);
    std::vector<qint64> lowerIds;  // row ids of the level below, by block number
    for (int level = 0; level < kLevelCount; ++level) {
        const QString code = LevelCode(level);
        const int count = layout.GetBlockCount(level);
        pages.SetLevelCount(pageId, code, count);
        std::vector<qint64> ids(static_cast<std::size_t>(std::max(count, 0)), 0);
        for (int j = 0; j < count; ++j) {
            const CBlock* block = layout.GetBlock(level, j);
            if (!block) continue;
            const qint64 id = blockSet.AddBlock(pageId, code, block->GetType(), block->GetRect());
            ids[static_cast<std::size_t>(j)] = id;
            for (const QString& label : block->GetLabelList()) {
                const qint64 labelId = labelSet.GetLabelId(layout.GetUserName(), layout.GetDocumentClass(), label);
                if (labelId != -1) associations.AddAssociation(labelId, id);
            }
            if (level > 0) {
                for (int s : block->GetSubBlocks()) {
                    const bool known = s >= 0 && static_cast<std::size_t>(s) < lowerIds.size() &&
                                       lowerIds[static_cast<std::size_t>(s)] != 0;
                    if (!known) {
                        ShowMessage(QStringLiteral("Errore sul blocco"), PromptIcon::Stop);
                        continue;
                    }
                    compositions.AddComposition(lowerIds[static_cast<std::size_t>(s)], id);
                }
            }
            if (!block->GetText().isEmpty()) texts.AddText(id, block->GetText());
        }
        lowerIds = std::move(ids);
    }
}

}  // namespace

QString LevelCode(int level)
{
    return level >= 0 && level < kLevelCount ? QString::fromLatin1(kLevelTable[level].databaseCode) : QString();
}

int SaveLayoutRows(CLayout& layout, const QSqlDatabase& db, qint64 pageId)
{
    auto progress = StartProgress();
    {
        ScopedWaitCursor wait;
        Db::Transaction transaction(db);

        progress->StepIt();
        progress->SetText(PhaseText(layout, "\nSave Section, Column, Basic Block"));
        progress->PeekAndPump();
        CImmaginePaginaSet(db).SetImageSize(layout.GetFileName(), layout.GetImageWidth(), layout.GetImageLength());
        if (layout.GetPageNumber() == 1) SaveDocumentClass(layout, db);

        progress->StepIt();
        progress->SetText(PhaseText(layout, "\nSave Line, SetOfLine, Frame1, Frame2"));
        progress->PeekAndPump();
        if (!layout.GetCorrections().isEmpty()) COpCorrectionSet(db).SaveOperations(pageId, layout.GetCorrections());
        SaveLevels(layout, db, pageId);

        const qint64 storedId =
            CPaginaSet(db).GetPageId(layout.GetUserName(), layout.GetDocumentName(), layout.GetPageNumber());
        transaction.Commit();
        layout.SetPageId(static_cast<int>(storedId));
    }
    return 1;
}

void DeleteLayoutRows(const QSqlDatabase& db, qint64 pageId)
{
    Db::Transaction transaction(db);
    CBlockSet(db).DeletePageBlocks(pageId);
    COpCorrectionSet(db).DeleteOperations(pageId);
    transaction.Commit();
}

// ---- CLayout members ----------------------------------------------------------------

int CLayout::LoadFromDatabase()
{
    const QSqlDatabase db = GetDatabase();
    auto progress = StartProgress();
    {
        ScopedWaitCursor wait;
        progress->StepIt();
        progress->SetText(PhaseText(*this, "\nLoad Section, Column"));
        const qint64 pageId = CPaginaSet(db).GetPageId(m_user, m_documentName, m_pageNumber);
        m_pageId = static_cast<int>(pageId);
        m_fileName = CPaginaSet(db).GetPageImage(pageId);
        CImmaginePaginaSet(db).GetImageInfo(m_fileName, m_imageWidth, m_imageLength, m_resolution, m_imageFormat);
        COpCorrectionSet(db).LoadOperations(pageId, m_operations);

        progress->StepIt();
        progress->SetText(PhaseText(*this, "\nLoad Basic Block, Line, SetOfLine, Frame1, Frame2"));
        LoadLevels(*this, db, pageId);
        if (CDocumentoSet(db).IsClassified(m_user, m_documentName))
            m_documentClass = CClassificazioneSet(db).GetDocumentClass(m_user, m_documentName);
    }
    GlobalAnalysis(GetRegionRows(), GetRegionCols());
    return 1;
}

int CLayout::SaveToDatabase(int pageId)
{
    return SaveLayoutRows(*this, GetDatabase(), pageId);
}

int CLayout::ResaveToDatabase()
{
    const QSqlDatabase db = GetDatabase();
    const qint64 pageId = CPaginaSet(db).GetPageId(m_user, m_documentName, m_pageNumber);
    // A layout without a page row has nowhere to be stored: the caller tells the user.
    if (pageId == 0) return 1;
    // Delete and save stand or fall together: a failure keeps the stored layout as it was.
    try {
        Db::Transaction transaction(db);
        if (DeleteFromDatabase(static_cast<int>(pageId)) == 0) {
            ShowMessage(QStringLiteral("An error occurred in the cancellation"), PromptIcon::Stop);
            return 0;
        }
        CPaginaSet(db).ResetLevelCounts(pageId);
        SaveToDatabase(static_cast<int>(pageId));
        transaction.Commit();
    } catch (const DbError&) {
        ShowMessage(QStringLiteral("Layout has not been saved"), PromptIcon::Stop);
        return 0;
    }
    return 1;
}

bool CLayout::HasPageRow()
{
    return CPaginaSet(GetDatabase()).GetPageId(m_user, m_documentName, m_pageNumber) != 0;
}

int CLayout::DeleteFromDatabase(int pageId)
{
    try {
        DeleteLayoutRows(GetDatabase(), pageId);
    } catch (const DbError&) {
        return 0;
    }
    return 1;
}

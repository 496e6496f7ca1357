// Load, save, resave and delete of a page's layout rows. Blocks keep the id of the row
// each was written as (two blocks with one rectangle stay two blocks), and each level's
// links refer to the rows of the level below by those ids.
#include "store/LayoutDatabase.h"

#include "layout/global/GlobalAnalysis.h"
#include "layout/model/Layout.h"
#include "layout/stored/LayoutRules.h"
#include "platform/FaultPoint.h"
#include "platform/Progress.h"
#include "platform/TextFile.h"
#include "store/BlockRecords.h"
#include "store/ClassLabelRecords.h"
#include "store/DocumentRecords.h"
#include "store/LayoutRowWriter.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>

namespace {

QString PhaseText(const CLayout& layout, const char* phase)
{
    return QStringLiteral("DOCUMENT  ") + layout.GetDocumentName() + QStringLiteral("  PAGE ") +
           IntToString(layout.GetPageNumber()) + QString::fromLatin1(phase);
}

// The block each row id of a page was read into, and its level. One save numbers a page's
// rows one after another, so their ids are looked up in a table over their span; ids spread
// wider than the rows go to a map.
class PlacesOfIds {
public:
    struct Place {
        CBlock* block = nullptr;
        int level = 0;
        bool hasText = false;
    };

    explicit PlacesOfIds(const std::vector<CStoredBlock>& rows)
    {
        if (rows.empty()) return;
        const auto [low, high] = std::minmax_element(rows.begin(), rows.end(),
                                                     [](const auto& a, const auto& b) { return a.id < b.id; });
        // Both ids come from the database's integer keys; their difference is taken unsigned.
        const auto span = static_cast<quint64>(high->id) - static_cast<quint64>(low->id);
        if (span <= 2 * static_cast<quint64>(rows.size()) + 1024) {
            m_first = low->id;
            m_table.resize(static_cast<std::size_t>(span) + 1);
        }
    }
    // Keeps the first place given for an id.
    void Add(qint64 id, CBlock* block, int level)
    {
        if (Find(id)) return;
        if (!m_table.empty())
            m_table[static_cast<std::size_t>(static_cast<quint64>(id) - static_cast<quint64>(m_first))] = {block, level};
        else
            m_map.emplace(id, Place{block, level});
    }
    // The place of the id, or null for an id no block of the page was read from.
    Place* Find(qint64 id)
    {
        if (m_table.empty()) {
            const auto found = m_map.find(id);
            return found == m_map.end() ? nullptr : &found->second;
        }
        const quint64 k = static_cast<quint64>(id) - static_cast<quint64>(m_first);
        if (k >= m_table.size() || !m_table[static_cast<std::size_t>(k)].block) return nullptr;
        return &m_table[static_cast<std::size_t>(k)];
    }

private:
    qint64 m_first = 0;
    std::vector<Place> m_table;
    std::unordered_map<qint64, Place> m_map;
};

void LoadLevels(CLayout& layout, const QSqlDatabase& db, qint64 pageId)
{
    // The page's rows come in a few set-based reads, not one read per block. Each level's
    // blocks keep the order of their rows, and a link counts only from a block to one of the
    // level just below it on this page.
    std::vector<CStoredBlock> rows = CBlockSet(db).LoadPageBlocks(pageId);
    PlacesOfIds placeOfId(rows);
    std::vector<int> counts(kLevelCount, 0);
    for (CStoredBlock& row : rows) {
        int level = 0;
        while (level < kLevelCount && row.levelTag != QLatin1String(kLevelTable[level].databaseCode)) ++level;
        if (level == kLevelCount) continue;
        const int number = counts[level]++;
        row.block->SetNumber(number);
        placeOfId.Add(row.id, row.block.get(), level);
        layout.SetBlock(level, number, std::move(row.block));
    }
    // A block's text is the first of its text rows.
    for (const auto& [blockId, text] : CTestoBlockSet(db).LoadPageTexts(pageId)) {
        PlacesOfIds::Place* found = placeOfId.Find(blockId);
        if (found && !std::exchange(found->hasText, true)) found->block->SetText(text);
    }
    for (const auto& [blockId, name] : CAssociazioneLabelSet(db).LoadPageLabels(pageId)) {
        if (PlacesOfIds::Place* found = placeOfId.Find(blockId)) found->block->AddLabel(name);
    }
    for (const auto& [componentId, compositeId] : CCompBlockSet(db).LoadPageCompositions(pageId)) {
        const PlacesOfIds::Place* composite = placeOfId.Find(compositeId);
        const PlacesOfIds::Place* component = placeOfId.Find(componentId);
        if (!composite || !component) continue;
        if (component->level != composite->level - 1) continue;
        composite->block->AddSubBlock(component->block->GetNumber());
    }
    for (int level = 0; level < kLevelCount; ++level)
        if (counts[level] > 0) layout.SetBlockCount(level, counts[level]);
}

void SaveDocumentClass(const CLayout& layout, const QSqlDatabase& db)
{
    CClassificazioneSet classes(db);
    CDocumentoSet documents(db);
    const QString user = layout.GetUserName();
    const QString document = layout.GetDocumentName();
    if (const auto documentClass = ClassLabelName::FromStoreIfAny(layout.GetDocumentClass())) {
        classes.SetDocumentClass(user, document, *documentClass);
        documents.SetClassified(user, document);
    } else {
        classes.DeleteDocumentClass(user, document);
        documents.SetNotClassified(user, document);
    }
}

void SaveLevels(const CLayout& layout, const QSqlDatabase& db, qint64 pageId, Problems& problems)
{
    CLayoutRowWriter(db, pageId).WriteLevels(layout, problems);
}

}  // namespace

QString LevelCode(int level)
{
    return level >= 0 && level < kLevelCount ? QString::fromLatin1(kLevelTable[level].databaseCode) : QString();
}

void DeleteLayoutRows(const QSqlDatabase& db, qint64 pageId)
{
    Db::Transaction transaction(db);
    CPaginaSet(db).LockForLayoutWrite(pageId);
    CBlockSet(db).DeletePageBlocks(pageId);
    COpCorrectionSet(db).DeleteOperations(pageId);
    transaction.Commit();
}

// ---- CLayoutStore ---------------------------------------------------------------------

CLayoutStore::CLayoutStore(QSqlDatabase db, IProgress* progress)
    : m_db(std::move(db)),
      m_progress(progress ? progress : &m_noProgress)
{
}

Problems CLayoutStore::TakeProblems()
{
    return std::exchange(m_problems, {});
}

int CLayoutStore::Load(CLayout& layout)
{
    m_progress->SetRange(0, 3, 1);
    // Every row comes from one snapshot: a save by another process meanwhile cannot mix its
    // rows into this load.
    Db::Transaction snapshot(m_db, Db::TransactionKind::Snapshot);
    m_progress->StepIt();
    m_progress->SetText(PhaseText(layout, "\nLoad Section, Column"));
    const qint64 pageId =
        CPaginaSet(m_db).GetPageId(layout.GetUserName(), layout.GetDocumentName(), layout.GetPageNumber());
    layout.SetPageId(static_cast<int>(pageId));
    const QString fileName = CPaginaSet(m_db).GetPageImage(pageId);
    layout.SetFileName(fileName);
    // A missing image row leaves the header as it was.
    short width = layout.GetImageWidth();
    short length = layout.GetImageLength();
    int resolution = layout.GetResolution();
    QString format = layout.GetImageFormat();
    CImmaginePaginaSet(m_db).GetImageInfo(fileName, width, length, resolution, format);
    layout.SetImageWidth(width);
    layout.SetImageLength(length);
    layout.SetResolution(resolution);
    layout.SetImageFormat(format);
    COpCorrectionSet(m_db).LoadOperations(pageId, layout.GetCorrections());

    m_progress->StepIt();
    m_progress->SetText(PhaseText(layout, "\nLoad Basic Block, Line, SetOfLine, Frame1, Frame2"));
    FaultPoint::Reach("layout-load:levels");
    LoadLevels(layout, m_db, pageId);
    layout.SetRegionCuts(StoredRules::MarkOfStored(CPaginaSet(m_db).GetRegionCuts(pageId)));
    if (CDocumentoSet(m_db).IsClassified(layout.GetUserName(), layout.GetDocumentName()))
        layout.SetDocumentClass(ClassLabelName::StoredIfAny(
            CClassificazioneSet(m_db).GetDocumentClass(layout.GetUserName(), layout.GetDocumentName())));
    snapshot.Commit();
    GlobalAnalysis(layout, layout.GetRegionRows(), layout.GetRegionCols(), StoredRules::OfLayout(layout).global);
    return 1;
}

int CLayoutStore::Save(CLayout& layout, qint64 pageId)
{
    m_progress->SetRange(0, 3, 1);
    Db::ScopedBusyWait busy(ProgressBusyWait(*m_progress));
    Db::Transaction transaction(m_db);
    CPaginaSet(m_db).LockForLayoutWrite(pageId);

    m_progress->StepIt();
    m_progress->SetText(PhaseText(layout, "\nSave Section, Column, Basic Block"));
    CImmaginePaginaSet(m_db).SetImageSize(layout.GetFileName(), layout.GetImageWidth(), layout.GetImageLength());
    if (layout.GetPageNumber() == 1) SaveDocumentClass(layout, m_db);

    m_progress->StepIt();
    m_progress->SetText(PhaseText(layout, "\nSave Line, SetOfLine, Frame1, Frame2"));
    if (!layout.GetCorrections().isEmpty()) COpCorrectionSet(m_db).SaveOperations(pageId, layout.GetCorrections());
    FaultPoint::Reach("layout-save:levels");
    SaveLevels(layout, m_db, pageId, m_problems);
    CPaginaSet(m_db).SetRegionCuts(pageId, layout.GetRegionCuts());

    const qint64 storedId =
        CPaginaSet(m_db).GetPageId(layout.GetUserName(), layout.GetDocumentName(), layout.GetPageNumber());
    transaction.Commit();
    layout.SetPageId(static_cast<int>(storedId));
    return 1;
}

Status CLayoutStore::Resave(CLayout& layout)
{
    const Status notSaved = Status::Failed(QStringLiteral("Layout has not been saved"), PromptIcon::Stop);
    // A layout without a page row has nowhere to be stored: the caller tells the user.
    if (!HasPageRow(layout)) return Status::Ok();
    const qint64 pageId =
        CPaginaSet(m_db).GetPageId(layout.GetUserName(), layout.GetDocumentName(), layout.GetPageNumber());
    // Delete and save stand or fall together: a failure or a Cancel keeps the stored layout
    // as it was, the transaction rolled back.
    try {
        Db::ScopedBusyWait busy(ProgressBusyWait(*m_progress));
        Db::Transaction transaction(m_db);
        // The page's lock first: the deletion below must not wait on another save's rows.
        CPaginaSet(m_db).LockForLayoutWrite(pageId);
        if (m_progress->CancelRequested()) return Status::Cancelled();
        QString cause;
        if (Delete(pageId, &cause) == 0)
            return Status::Failed(QStringLiteral("An error occurred in the cancellation\n") + cause, PromptIcon::Stop);
        CPaginaSet(m_db).ResetLevelCounts(pageId);
        if (m_progress->CancelRequested()) return Status::Cancelled();
        Save(layout, pageId);
        // The last moment a Cancel undoes the save; once committed the layout is stored.
        if (m_progress->CancelRequested()) {
            m_problems.clear();
            return Status::Cancelled();
        }
        transaction.Commit();
    } catch (const DbError& e) {
        // A wait for a busy database that the user cancelled is no failure to tell.
        if (m_progress->CancelRequested()) return Status::Cancelled();
        // The cause follows the message: a busy database says so.
        return Status::Failed(notSaved.text() + QLatin1Char('\n') + e.text(), PromptIcon::Stop);
    }
    return Status::Ok();
}

bool CLayoutStore::HasPageRow(const CLayout& layout)
{
    return CPaginaSet(m_db).GetPageId(layout.GetUserName(), layout.GetDocumentName(), layout.GetPageNumber()) != 0;
}

int CLayoutStore::Delete(qint64 pageId, QString* cause)
{
    try {
        DeleteLayoutRows(m_db, pageId);
    } catch (const DbError& e) {
        if (cause) *cause = e.text();
        return 0;
    }
    return 1;
}

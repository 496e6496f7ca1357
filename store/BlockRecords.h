// Records of a stored layout: the blocks of a page's five levels ([Blocco]), which block
// makes up which ([Composizione Blocco]), block texts ([Testo]), block labels
// ([Associazione Label]) and the page's correction operations ([OperazioneCorrezione]).
// Rectangles are stored in image pixels, four times the layout units of CBlock, and read
// back with a floor division by 4.
#pragma once

#include "platform/Rect.h"
#include "store/RecordSet.h"

#include <memory>
#include <vector>

class CBlock;
// Blocks the caller owns (the layout model's CBlockList only refers to blocks).
using COwnedBlockList = std::vector<std::unique_ptr<CBlock>>;

// One block row of a page: its key, its level code and a new block with its rectangle and type.
struct CStoredBlock {
    qint64 id = 0;
    QString levelTag;
    std::unique_ptr<CBlock> block;
};
// Pairs of keys, or of a key and a text, read for a whole page at once.
using CKeyPairs = std::vector<std::pair<qint64, qint64>>;
using CKeyTexts = std::vector<std::pair<qint64, QString>>;

class CBlockSet : public RecordSet {
public:
    explicit CBlockSet(const QSqlDatabase& db = {});

    // Stores one block; answers its IDBLOCCO, which callers keep to link texts, labels and
    // compositions to exactly this row.
    qint64 AddBlock(qint64 pageId, const QString& levelTag, int typeCode, const Rect& rect);
    // The id of the first block of the page and level with exactly this rectangle, or 0.
    qint64 FindBlockId(qint64 pageId, const QString& levelTag, const Rect& rect);
    // Appends a new block (rectangle and type) for every row of the level, in the order the
    // rows were added. The caller owns them. `ids`, when given, receives each row's IDBLOCCO
    // at the same position.
    void LoadLevelBlocks(qint64 pageId, const QString& levelTag, COwnedBlockList& list,
                         std::vector<qint64>* ids = nullptr);
    // Every block row of the page, of all levels, in the order the rows were added.
    std::vector<CStoredBlock> LoadPageBlocks(qint64 pageId);
    // Deletes the page's blocks with their texts, label associations and compositions, in
    // one transaction.
    void DeletePageBlocks(qint64 pageId);
    // 1 when the page has at least one block row, else 0.
    int PageHasBlocks(qint64 pageId);

    // Layout units to stored image pixels and back (floor division, so -1 stays -1).
    static int ToStored(int layoutValue) { return layoutValue * 4; }
    static int FromStored(int storedValue) { return storedValue >> 2; }
};

class CCompBlockSet : public RecordSet {
public:
    explicit CCompBlockSet(const QSqlDatabase& db = {});
    // Stores the pair once.
    void AddComposition(qint64 componentId, qint64 compositeId);
    // (component, composite) of every link whose composite is a block of the page, in the
    // order the links were stored.
    CKeyPairs LoadPageCompositions(qint64 pageId);
};

// The components of a composite block with their rectangles (a join of [Blocco] and
// [Composizione Blocco]).
class CSubordinateBlockSet : public RecordSet {
public:
    explicit CSubordinateBlockSet(const QSqlDatabase& db = {});
    // Appends a new block holding each component's rectangle, in the order the links were
    // stored; `ids`, when given, receives each component's IDBLOCCO at the same position.
    void LoadComponents(qint64 compositeId, COwnedBlockList& list, std::vector<qint64>* ids = nullptr);
};

class CTestoBlockSet : public RecordSet {
public:
    explicit CTestoBlockSet(const QSqlDatabase& db = {});
    void AddText(qint64 blockId, const QString& text);
    // The first text of the block, or "".
    QString GetText(qint64 blockId);
    // (block, text) of every text row of the page's blocks, in the order the rows were added.
    CKeyTexts LoadPageTexts(qint64 pageId);
};

class CAssociazioneLabelSet : public RecordSet {
public:
    explicit CAssociazioneLabelSet(const QSqlDatabase& db = {});
    // Stores the pair once.
    void AddAssociation(qint64 labelId, qint64 blockId);
    // Appends to the block the name of each of its labels, in the order they were stored;
    // labels whose row no longer exists are skipped.
    void LoadBlockLabels(qint64 blockId, CBlock& block);
    // (block, label name) of every association of the page's blocks, in the order they were
    // stored; as above, associations whose label row is gone or has no name are left out.
    CKeyTexts LoadPageLabels(qint64 pageId);
};

class COpCorrectionSet : public RecordSet {
public:
    explicit COpCorrectionSet(const QSqlDatabase& db = {});
    // Appends the page's operations in ascending STEP.
    void LoadOperations(qint64 pageId, QStringList& list);
    // Replaces the page's operations by the list, STEP 1, 2, ... in its order (one transaction).
    void SaveOperations(qint64 pageId, const QStringList& list);
    void DeleteOperations(qint64 pageId);
};

// The layout of one page: five levels of blocks (basic blocks up to frame2 areas), the
// columns and sections of global analysis, the page's database keys, its image header,
// its document class and the correction operations applied to it.
//
// The structure, the deep copy and the region comparison are defined in Layout.cpp, the
// correction operations in their own source file. The analysis stages are functions over
// the layout, each in its own file with its rules (GlobalAnalysis.h, Lines.h, SetsOfLines.h,
// Frame1.h, Frame2.h, LocalAnalysis.h), and the layout's mark picks their rules from the
// table of LayoutRules.h. The layout knows no database, file or dialog: its rows are read and written by CLayoutStore (store/), its
// files by the layout files module (LayoutFiles.h), and the Layout Information dialog
// shows it (layout/dialogs/).
#pragma once

#include "layout/model/AreaBitmap.h"
#include "layout/model/Block.h"
#include "layout/model/LevelLay.h"
#include "platform/Problem.h"
#include "platform/Rect.h"

#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <utility>
#include <vector>

// Region lists, owned by the layout, walked from head to tail by position.
using CColumnList = std::vector<std::unique_ptr<CColumn>>;
using CSectionList = std::vector<std::unique_ptr<CSection>>;

// Region kinds of the correction tests and the layout view.
enum RegionKind : int {
    kRegionNone = 0,
    kRegionColumns = 1,
    kRegionSections = 2,
};

class CLayout {
public:
    CLayout();
    ~CLayout();
    CLayout(const CLayout&) = delete;
    CLayout& operator=(const CLayout&) = delete;

    static const char* GetRuntimeClassName() { return "CLayout"; }

    // ---- Structure -------------------------------------------------------------------
    CLevelLay* GetLevel(int level) const;
    // The layout holds `newLevel` from now on; the level held before is handed back
    // (released when the caller drops it).
    std::unique_ptr<CLevelLay> SetLevel(int level, std::unique_ptr<CLevelLay> newLevel);
    // The array entry; callers index below the level's count.
    CBlock* GetBlock(int level, int index) const;
    // Stores the block, growing the level's array by its growth step when needed; the
    // count is unchanged and the block stored there before is handed back.
    std::unique_ptr<CBlock> SetBlock(int level, int index, std::unique_ptr<CBlock> block);
    int GetBlockCount(int level) const;
    void SetBlockCount(int level, int count);
    void RemoveBlock(int level, int index);
    // Number of the first block in use whose rectangle equals `rect`, or -1.
    int FindBlockNumber(int level, const Rect& rect) const;

    // Releases blocks, regions and operations; the page keys and image header stay.
    void Reset();
    // Deep copy of what the database and the layout file keep, plus the regions. The
    // copied regions list block copies of their own, owned by this layout.
    void CopyFrom(const CLayout& source);
    // 1 unless both region counts differ from the other layout's or a region of this
    // layout has no partner of equal name and parent name there (one-sided).
    int SameRegions(const CColumnList& otherColumns, const CSectionList& otherSections) const;

    CSectionList& GetSections() { return m_sections; }
    const CSectionList& GetSections() const { return m_sections; }
    CColumnList& GetColumns() { return m_columns; }
    const CColumnList& GetColumns() const { return m_columns; }
    // The correction operations in the order applied; callers append in place.
    QStringList& GetCorrections() { return m_operations; }
    const QStringList& GetCorrections() const { return m_operations; }
    // Appends an operation text and does nothing else.
    void AddCorrection(const QString& operation) { m_operations.append(operation); }

    // ---- Page keys and image header --------------------------------------------------
    QString GetUserName() const { return m_user; }
    void SetUserName(const QString& user) { m_user = user; }
    QString GetDocumentName() const { return m_documentName; }
    void SetDocumentName(const QString& name) { m_documentName = name; }
    int GetPageNumber() const { return m_pageNumber; }
    void SetPageNumber(int number) { m_pageNumber = number; }
    int GetPageCount() const { return m_pageCount; }
    void SetPageCount(int count) { m_pageCount = count; }
    int GetPageId() const { return m_pageId; }
    void SetPageId(int id) { m_pageId = id; }
    QString GetDocumentClass() const { return m_documentClass; }
    void SetDocumentClass(const QString& documentClass) { m_documentClass = documentClass; }
    short GetImageLength() const { return m_imageLength; }
    void SetImageLength(short length) { m_imageLength = length; }
    short GetImageWidth() const { return m_imageWidth; }
    void SetImageWidth(short width) { m_imageWidth = width; }
    int GetResolution() const { return m_resolution; }
    void SetResolution(int resolution) { m_resolution = resolution; }
    QString GetImageFormat() const { return m_imageFormat; }
    void SetImageFormat(const QString& format) { m_imageFormat = format; }
    QString GetFileName() const { return m_fileName; }
    void SetFileName(const QString& fileName) { m_fileName = fileName; }

    // Image lengths and widths read from files or the database must pass this before they
    // size anything: 1 to 32767 image pixels.
    static constexpr int kMaxImageExtent = 32767;
    static bool IsValidImageExtent(qint64 value) { return value >= 1 && value <= kMaxImageExtent; }
    // The page region global analysis cuts: image length / 4 + 1 rows, width / 4 + 1 columns.
    int GetRegionRows() const { return m_imageLength / 4 + 1; }
    int GetRegionCols() const { return m_imageWidth / 4 + 1; }

    // ---- The rules it was analysed by ------------------------------------------------
    // The stored version of the analysis rules the layout was cut by, whose rules
    // StoredRules::ForMark gives (LayoutRules.h); a layout analysed afresh has the newest.
    int GetRegionCuts() const { return m_regionCuts; }
    void SetRegionCuts(int cuts) { m_regionCuts = cuts; }
    // The mark of a layout analysed afresh: the table's newest. The table defines it
    // (LayoutRules.cpp), which the model, below every stage, does not include.
    static int FreshRegionCuts();

    // ---- Correction operations (CorrectionOperations.cpp) ----------------------------
    // The problems are those of the local analysis run when `reanalyse` is set.
    Problems ApplyCorrection(int reanalyse, const QString& operation, int rows, int cols);
    bool CanApplyCorrection(const QString& operation) const;
    bool CanGroup(int kind, const Rect& a, const Rect& b) const;
    bool IsGapFreeOnTop(int kind, const Rect& above, const Rect& below) const;
    bool IsGapFreeToRight(int kind, const Rect& right, const Rect& left) const;
    bool CanSplitColumnVertically(const QString& name, int cols) const;
    bool CanSplitSectionVertically(const QString& name, int cols) const;
    bool CanSplitColumnHorizontally(const QString& name, int rows) const;
    bool CanSplitSectionHorizontally(const QString& name, int rows) const;
    void SplitColumnVertically(CColumn* column, int cols);
    void SplitSectionVertically(CSection* section, int cols);
    void SplitColumnHorizontally(CColumn* column, int rows);
    void SplitSectionHorizontally(CSection* section, int rows);
    void GroupColumns(CColumn* first, CColumn* second);
    void GroupSections(CSection* first, CSection* second);

private:
    void CreateLevels();
    void ReleaseRegions();

    std::array<std::unique_ptr<CLevelLay>, kLevelCount> m_levels;
    CSectionList m_sections;
    CColumnList m_columns;
    // Blocks listed by regions that no level owns (the regions of a copy).
    std::vector<std::unique_ptr<CBlock>> m_regionBlocks;
    QString m_user;
    QString m_documentName;
    int m_pageId = 0;
    int m_pageNumber = 0;
    int m_pageCount = 0;
    QString m_documentClass;
    short m_imageLength = 0;
    short m_imageWidth = 0;
    int m_resolution = 0;
    QString m_imageFormat;
    QString m_fileName;
    QStringList m_operations;
    int m_regionCuts = 0;
};

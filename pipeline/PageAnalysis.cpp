#include "pipeline/PageAnalysis.h"

#include "classifier/BlockClassifier.h"
#include "layout/global/GlobalAnalysis.h"
#include "layout/image/BitCounts.h"
#include "layout/image/PageImage.h"
#include "layout/local/LocalAnalysis.h"
#include "layout/model/Layout.h"
#include "layout/model/LevelLay.h"
#include "layout/segmentation/BlockTyping.h"
#include "layout/segmentation/TexturalFeatures.h"
#include "layout/stored/LayoutRules.h"
#include "pipeline/SkewValues.h"
#include "platform/Errors.h"
#include "platform/Progress.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace PageAnalysis {

namespace {

const QString kNotEnoughMemory = QStringLiteral("Not enough memory to analyse the layout.");

float RatioOf(const CPageImage& page)
{
    return static_cast<float>(page.GetResolutionRatio());
}

void Append(Problems& to, Problems from)
{
    for (Problem& problem : from) to.push_back(std::move(problem));
}

// The page's row histogram, which the skew and the spread factor both rest on.
CHistogram RowsOf(const CPageImage& page)
{
    return CHistogram(page.GetBits(), page.GetHeight(), page.GetBytesPerRow());
}

Status SkewOf(const CPageImage& page, const CHistogram& rows, SkewEstimate& estimate)
{
    estimate = SkewEstimate{};
    const CTextSkew text(page.GetBits(), page.GetHeight(), page.GetBytesPerRow());
    TextSkewResult skew;
    const Status found = rows.FindPageSkew(text, RatioOf(page), estimate.region, skew);
    estimate.shear = skew.shear;
    estimate.verdict = skew.verdict;
    return found;
}

double SpreadOf(const CPageImage& page, const CHistogram& rows)
{
    int bandHeight = 0;
    return rows.GetSpreadFactor(bandHeight, RatioOf(page));
}

// The packed rows of a reduced page before its borders were made paper.
struct UnclearedBits {
    const std::uint8_t* bits = nullptr;
    int bytesPerRow = 0;
};

// The pixels of `before` (of `cleared`'s rows and columns) that `cleared` has made paper,
// eight a byte, the first column in the high bit, `madeBytes` a row, into `made` (zeroed);
// `rowMade` (zeroed) marks the rows with any. Where the two are laid out alike, their packed
// rows show eight pixels a byte (bit 0 = black) in that order: a byte made is one that was
// black and is white. False when no pixel was made paper.
bool MadePaper(const UnclearedBits& before, const CReducedBitmap& cleared, int madeBytes,
               std::vector<std::uint8_t>& made, std::vector<char>& rowMade)
{
    const int rows = cleared.GetRows();
    const int cols = cleared.GetCols();
    const int bytesPerRow = before.bytesPerRow;
    bool any = false;
    if (cleared.GetBytesPerRow() != bytesPerRow) {
        const PixelPlane was = PixelPlane::FromBitmap(before.bits, rows, cols, bytesPerRow);
        const PixelPlane is = cleared.ToPlane();
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < cols; ++x)
                if (was.IsBlack(x, y) && !is.IsBlack(x, y)) {
                    made[static_cast<std::size_t>(y) * madeBytes + static_cast<std::size_t>(x / 8)] |=
                        static_cast<std::uint8_t>(0x80u >> (x % 8));
                    rowMade[static_cast<std::size_t>(y)] = 1;
                    any = true;
                }
        return any;
    }
    const auto lastByteMask = static_cast<std::uint8_t>(0xFFu << (8 * madeBytes - cols));  // none past the last column
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* was = before.bits + static_cast<std::size_t>(y) * bytesPerRow;
        const std::uint8_t* is = cleared.GetBits() + static_cast<std::size_t>(y) * bytesPerRow;
        std::uint8_t* row = made.data() + static_cast<std::size_t>(y) * madeBytes;
        std::uint8_t changes = 0;
        for (int i = 0; i < madeBytes; ++i) {
            row[i] = static_cast<std::uint8_t>(~was[i] & is[i]);
            if (i + 1 == madeBytes) row[i] &= lastByteMask;
            changes |= row[i];
        }
        rowMade[static_cast<std::size_t>(y)] = changes != 0;
        any = any || changes;
    }
    return any;
}

// The black pixels of each row of the page once its dark borders are made paper: every
// 4 x 4 cell of the page whose reduced pixel `cleared` made paper, and the cells beside one,
// whose pixels a textured border leaves half black while the reduced pixel sampled paper.
// `rows` counts the page as it is; each cell made paper takes its black pixels (the padding
// bits of the page's bytes count as pixels, as CHistogram counts them) off its rows. Empty
// when no border was cleared: the page is then measured as it is.
std::vector<std::uint32_t> CountsWithoutBorders(const CPageImage& page, const UnclearedBits& uncleared,
                                                const CReducedBitmap& cleared, const CHistogram& rows)
{
    const int reducedRows = cleared.GetRows();
    const int cols = cleared.GetCols();
    // The pixels made paper, eight a byte, the first column in the high bit.
    const int madeBytes = (cols + 7) / 8;
    std::vector<std::uint8_t> made(static_cast<std::size_t>(reducedRows) * static_cast<std::size_t>(madeBytes), 0);
    std::vector<char> rowMade(static_cast<std::size_t>(reducedRows), 0);
    if (!MadePaper(uncleared, cleared, madeBytes, made, rowMade)) return {};

    // The page bytes of eight cells: cell 2j of them is the high half of byte j, cell
    // 2j + 1 its low half.
    static const auto kHalves = [] {
        std::array<std::array<std::uint8_t, 4>, 256> halves{};
        for (int cells = 0; cells < 256; ++cells)
            for (int j = 0; j < 4; ++j)
                halves[cells][j] = static_cast<std::uint8_t>(((cells >> (7 - 2 * j)) & 1 ? 0xF0 : 0) |
                                                             ((cells >> (6 - 2 * j)) & 1 ? 0x0F : 0));
        return halves;
    }();

    const std::uint8_t* bits = page.GetBits();
    const int bytesPerRow = page.GetBytesPerRow();
    const int height = page.GetHeight();
    std::vector<std::uint32_t> counts = rows.GetCounts();
    // A cell is made paper when a pixel made paper lies among it and its eight neighbours:
    // the three rows around it joined, then each bit with the bits beside it.
    const auto lastByteMask = static_cast<std::uint8_t>(0xFFu << (8 * madeBytes - cols));
    std::vector<std::uint8_t> around(static_cast<std::size_t>(madeBytes));
    std::vector<std::uint8_t> border(static_cast<std::size_t>(madeBytes));
    // The bytes [begin, end) of a row's border cells that hold any, `whole` when every
    // cell of them is made paper.
    struct Piece {
        int begin;
        int end;
        bool whole;
    };
    std::vector<Piece> pieces;
    for (int y = 0; y < reducedRows; ++y) {
        const int above = std::max(y - 1, 0);
        const int below = std::min(y + 1, reducedRows - 1);
        bool near = false;
        for (int v = above; v <= below; ++v) near = near || rowMade[static_cast<std::size_t>(v)];
        if (!near) continue;
        std::fill(around.begin(), around.end(), 0);
        for (int v = above; v <= below; ++v) {
            if (!rowMade[static_cast<std::size_t>(v)]) continue;
            const std::uint8_t* row = made.data() + static_cast<std::size_t>(v) * madeBytes;
            std::uint8_t* joined = around.data();
            int i = 0;
            for (; i + 8 <= madeBytes; i += 8) {
                std::uint64_t a = 0, b = 0;
                std::memcpy(&a, joined + i, 8);
                std::memcpy(&b, row + i, 8);
                a |= b;
                std::memcpy(joined + i, &a, 8);
            }
            for (; i < madeBytes; ++i) joined[i] |= row[i];
        }
        for (int i = 0; i < madeBytes; ++i) {
            const unsigned here = around[static_cast<std::size_t>(i)];
            const unsigned before = i > 0 ? around[static_cast<std::size_t>(i - 1)] : 0u;
            const unsigned after = i + 1 < madeBytes ? around[static_cast<std::size_t>(i + 1)] : 0u;
            border[static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>(here | (here >> 1) | (here << 1) | (before << 7) | (after >> 7));
        }
        border.back() &= lastByteMask;  // no cell past the last column
        // Runs of whole bytes of cells, as a dark margin gives, are counted on the page
        // eight bytes at a time; other bytes half a byte at a time.
        pieces.clear();
        for (int i = 0; i < madeBytes;) {
            const std::uint8_t cells = border[static_cast<std::size_t>(i)];
            int end = i + 1;
            if (cells == 0xFF)
                while (end < madeBytes && border[static_cast<std::size_t>(end)] == 0xFF) ++end;
            else if (cells)
                while (end < madeBytes && border[static_cast<std::size_t>(end)] &&
                       border[static_cast<std::size_t>(end)] != 0xFF)
                    ++end;
            if (cells) pieces.push_back(Piece{i, end, cells == 0xFF});
            i = end;
        }
        for (int r = 4 * y; r < std::min(4 * y + 4, height); ++r) {
            const std::uint8_t* row = bits + static_cast<std::size_t>(r) * bytesPerRow;
            std::uint32_t lost = 0;
            for (const Piece& piece : pieces) {
                if (piece.whole) {
                    lost += CountBlackPixels(row + 4 * piece.begin,
                                             static_cast<std::size_t>(4 * (piece.end - piece.begin)));
                    continue;
                }
                for (int i = piece.begin; i < piece.end; ++i) {
                    const std::uint8_t cells = border[static_cast<std::size_t>(i)];
                    for (int j = 0; j < 4; ++j) {
                        // The black pixels of the byte's halves made paper.
                        const std::uint8_t mask = kHalves[cells][static_cast<std::size_t>(j)];
                        if (mask) lost += kBlackPixelsOfByte[static_cast<std::uint8_t>(row[4 * i + j] | ~mask)];
                    }
                }
            }
            counts[static_cast<std::size_t>(r)] -= lost;
        }
    }
    return counts;
}

// CountsWithoutBorders where the page as reduced before its clearing is not at hand: it is
// reduced again. Empty when `cleared` is not the size of the page's reduction.
std::vector<std::uint32_t> CountsWithoutBorders(const CPageImage& page, const CReducedBitmap& cleared,
                                                const CHistogram& rows)
{
    const CReducedBitmap fresh(page.GetBits(), page.GetHeight(), page.GetWidth(), page.GetBytesPerRow(),
                               page.GetBytesPerRow(), 4);
    if (fresh.GetRows() != cleared.GetRows() || fresh.GetCols() != cleared.GetCols()) return {};
    return CountsWithoutBorders(page, UnclearedBits{fresh.GetBits(), fresh.GetBytesPerRow()}, cleared, rows);
}

// The spread factor of the page with its borders made paper, from the page's own rows;
// `counts` makes the rows without borders, empty when no border was cleared.
template <typename Counts> double SpreadWithoutBorders(const CPageImage& page, const CHistogram& rows, Counts counts)
{
    try {
        std::vector<std::uint32_t> withoutBorders = counts();
        if (!withoutBorders.empty())
            return SpreadOf(page, CHistogram(std::move(withoutBorders), page.GetBytesPerRow()));
    } catch (const std::bad_alloc&) {
        // Measured on the page as it is, borders and all.
    }
    return SpreadOf(page, rows);
}

}  // namespace

Status EstimateSkew(const CPageImage& page, SkewEstimate& estimate)
{
    return SkewOf(page, RowsOf(page), estimate);
}

TextSkewResult EstimateSkewOfRows(const CPageImage& page, int firstRow, int lastRow)
{
    // Measured by the lines' edges, as the page is: the sheared rows' sharpness
    // (CHistogram::EstimateSkew) is led by a picture's or a dark block's unsheared rows
    // wherever one stands beside the text.
    const CTextSkew text(page.GetBits(), page.GetHeight(), page.GetBytesPerRow());
    return text.Measure(firstRow, lastRow, RatioOf(page));
}

Status ReducePage(const CPageImage& page, std::unique_ptr<CReducedBitmap>& reduced)
{
    reduced.reset();
    try {
        reduced = std::make_unique<CReducedBitmap>(page.GetBits(), page.GetHeight(), page.GetWidth(),
                                                   page.GetBytesPerRow(), page.GetBytesPerRow(), 4);
    } catch (const std::bad_alloc&) {
        return Status::Failed(QStringLiteral("Not enough memory to reduce the page image."), PromptIcon::Stop);
    }
    return Status::Ok();
}

Status ClearPageBorders(CReducedBitmap& reduced, long long& cleared, const PageBorderSettings& settings)
{
    cleared = 0;
    try {
        PixelPlane plane = reduced.ToPlane();
        const long long whitened = ::ClearPageBorders(plane, settings);
        if (whitened > 0) reduced.SetPixels(plane);
        cleared = whitened;
    } catch (const std::bad_alloc&) {
        return Status::Failed(kNotEnoughMemory, PromptIcon::Stop);
    }
    return Status::Ok();
}

namespace {

// ClearPageBorders on `reduced`, the reduction of `page`, and the spread factor of the page
// without the borders it cleared, told apart from the reduced page as it was.
Status ClearBordersAndMeasureSpread(const CPageImage& page, const CHistogram& rows, CReducedBitmap& reduced,
                                    long long& cleared, double& spread, const PageBorderSettings& borders = {})
{
    std::vector<std::uint8_t> uncleared;
    try {
        uncleared.assign(reduced.GetBits(), reduced.GetBits() + reduced.GetSize());
    } catch (const std::bad_alloc&) {
        return Status::Failed(kNotEnoughMemory, PromptIcon::Stop);
    }
    if (Status status = ClearPageBorders(reduced, cleared, borders); !status) return status;
    spread = SpreadWithoutBorders(page, rows, [&]() -> std::vector<std::uint32_t> {
        if (cleared == 0) return {};
        return CountsWithoutBorders(page, UnclearedBits{uncleared.data(), reduced.GetBytesPerRow()}, reduced, rows);
    });
    return Status::Ok();
}

}  // namespace

double MeasureSpread(const CPageImage& page)
{
    const CHistogram rows = RowsOf(page);
    std::unique_ptr<CReducedBitmap> reduced;
    long long cleared = 0;
    double spread = 0.0;
    if (!ReducePage(page, reduced) || !ClearBordersAndMeasureSpread(page, rows, *reduced, cleared, spread))
        return SpreadOf(page, rows);
    return spread;
}

std::vector<std::uint32_t> RowCountsWithoutBorders(const CPageImage& page, const CReducedBitmap& cleared)
{
    const CHistogram rows = RowsOf(page);
    std::vector<std::uint32_t> counts = CountsWithoutBorders(page, cleared, rows);
    return counts.empty() ? rows.GetCounts() : counts;
}

double MeasureSpread(const CPageImage& page, const CReducedBitmap& cleared)
{
    const CHistogram rows = RowsOf(page);
    return SpreadWithoutBorders(page, rows, [&] { return CountsWithoutBorders(page, cleared, rows); });
}

ThresholdProposal ProposeThresholds(const CPageImage& page, const CReducedBitmap& reduced, double spreadFactor)
{
    ThresholdProposal proposal;
    CHistogram(reduced.GetBits(), reduced.GetRows(), reduced.GetBytesPerRow())
        .GetSpreadFactor(proposal.bandHeight, RatioOf(page));
    proposal.maxSpreadFactor = MaxSpreadFactor(reduced.GetRows(), proposal.bandHeight);
    proposal.proposed =
        ProposeSmoothingThresholds(reduced.GetCols(), spreadFactor, proposal.bandHeight, page.GetResolution());
    return proposal;
}

SmoothingThresholds RecomputeThresholds(const CReducedBitmap& reduced, double spreadFactor, int bandHeight)
{
    return ComputeThresholds(reduced.GetCols(), spreadFactor, bandHeight);
}

Status SegmentBasicBlocks(const CReducedBitmap& reduced, const SmoothingThresholds& thresholds,
                          std::unique_ptr<CLevelLay>& blocks)
{
    return SegmentBasicBlocks(reduced, thresholds, blocks, StoredRules::ForMark(StoredRules::NewestMark()));
}

Status SegmentBasicBlocks(const CReducedBitmap& reduced, const SmoothingThresholds& thresholds,
                          std::unique_ptr<CLevelLay>& blocks, const LayoutRules& marked)
{
    blocks.reset();
    auto level = std::make_unique<CLevelLay>();
    SegmentationRules rules;
    rules.thresholds = thresholds;
    rules.letterSpacedRows = marked.letterSpacedRows;
    rules.touchingRows = marked.touchingRows;
    rules.horizontalRules = marked.horizontalRules;
    const Status segmented = SegmentPage(reduced, rules, *level);
    if (segmented) blocks = std::move(level);
    return segmented;
}

void ComputeFeatures(const CReducedBitmap& reduced, CLevelLay& blocks)
{
    for (int i = 0; i < blocks.GetCount(); ++i)
        if (CBlock* block = blocks.GetAt(i)) ::ComputeTexturalFeatures(reduced, *block);
}

CDecisionTreeTyper::CDecisionTreeTyper(QString documentPath, QString namesFile, CTrainingSetup settings)
    : m_documentPath(std::move(documentPath)),
      m_namesFile(std::move(namesFile)),
      m_settings(std::move(settings))
{
}

bool CDecisionTreeTyper::TypeBlocks(CLayout& layout, IProgress* progress, Problems& problems)
{
    CBlockClassifier classifier(m_documentPath, m_namesFile, progress);
    const int classified = classifier.Classify(layout, m_settings);
    Append(problems, classifier.TakeProblems());
    return classified != 0;
}

Status RunGlobalAnalysis(CLayout& layout, int rows, int cols)
{
    try {
        GlobalAnalysis(layout, rows, cols, StoredRules::OfLayout(layout).global);
    } catch (const std::bad_alloc&) {
        return Status::Failed(kNotEnoughMemory, PromptIcon::Stop);
    } catch (const VeltraError& error) {
        return Status::Failed(error.text(), PromptIcon::Stop);
    }
    return Status::Ok();
}

Status RunLocalAnalysis(CLayout& layout, Problems& problems)
{
    try {
        Append(problems, LocalAnalysis(layout, StoredRules::OfLayout(layout)));
    } catch (const std::bad_alloc&) {
        return Status::Failed(kNotEnoughMemory, PromptIcon::Stop);
    } catch (const VeltraError& error) {
        return Status::Failed(error.text(), PromptIcon::Stop);
    }
    return Status::Ok();
}

Status BuildLayout(CLayout& layout, const LayoutBuild& build, Problems& problems)
{
    NullProgress noProgress;
    IProgress& progress = build.progress ? *build.progress : noProgress;
    // False once the user asked to cancel: the build stops before the next stage.
    const auto phase = [&progress](const char* text, bool step) {
        if (step) progress.StepIt();
        progress.SetText(QString::fromLatin1(text));
        return !progress.CancelRequested();
    };
    const Status cancelled = Status::Cancelled();
    progress.SetRange(0, 3, 1);

    if (!phase("Set Textural Features", true)) return cancelled;
    if (build.reduced) ComputeFeatures(*build.reduced, *layout.GetLevel(kLevelBasicBlocks));

    if (!phase("Basic Blocks Classification", true)) return cancelled;
    if (build.typer) {
        if (!build.typer->TypeBlocks(layout, build.progress, problems))
            return Status::Failed(QStringLiteral("Physical types of document blocks are not classified"));
        // The tree's types, read against the page's own text by the rules of the layout's mark.
        if (CLevelLay* blocks = layout.GetLevel(kLevelBasicBlocks))
            ApplyBlockTypeRules(*blocks, StoredRules::OfLayout(layout).typing, build.reduced);
    }

    if (!phase("Global Analysis", true)) return cancelled;
    const int rows = build.reduced ? build.reduced->GetRows() : layout.GetImageLength() / 4;
    const int cols = build.reduced ? build.reduced->GetCols() : layout.GetImageWidth() / 4;
    if (Status global = RunGlobalAnalysis(layout, rows + 1, cols + 1); !global) return global;

    if (!phase("Correct Global Analysis", false)) return cancelled;
    if (build.rules) {
        try {
            Append(problems, build.rules->Correct(layout, build.objectName));
        } catch (const std::bad_alloc&) {
            return Status::Failed(kNotEnoughMemory, PromptIcon::Stop);
        } catch (const VeltraError& error) {
            return Status::Failed(error.text(), PromptIcon::Stop);
        }
    }

    if (!phase("Local Analysis", false)) return cancelled;
    return RunLocalAnalysis(layout, problems);
}

Status AnalyzePage(const CPageImage& page, CLayout& layout, IBlockTyper& typer, ICorrectionByRules& rules,
                   PageAnalysisResult& result, Problems& problems, IProgress* progress)
{
    result = PageAnalysisResult{};
    const CHistogram rows = RowsOf(page);
    // A page without a band still analyses: the skew is only reported.
    if (Status skew = SkewOf(page, rows, result.skew); !skew) problems.push_back(skew.problem());
    if (Status reduced = ReducePage(page, result.reduced); !reduced) return reduced;
    if (Status borders =
            ClearBordersAndMeasureSpread(page, rows, *result.reduced, result.borderPixels, result.spreadFactor,
                                         StoredRules::OfLayout(layout).borders);
        !borders)
        return borders;
    result.thresholds = ProposeThresholds(page, *result.reduced, result.spreadFactor);
    std::unique_ptr<CLevelLay> blocks;
    if (Status segmented =
            SegmentBasicBlocks(*result.reduced, result.thresholds.proposed, blocks, StoredRules::OfLayout(layout));
        !segmented)
        return segmented;
    layout.SetLevel(kLevelBasicBlocks, std::move(blocks));
    layout.SetImageLength(static_cast<short>(page.GetHeight()));
    layout.SetImageWidth(static_cast<short>(page.GetWidth()));
    layout.SetResolution(page.GetResolution());
    LayoutBuild build;
    build.reduced = result.reduced.get();
    build.typer = &typer;
    build.rules = &rules;
    build.objectName = PageObjectName(layout.GetDocumentName(), layout.GetPageNumber(), layout.GetPageCount());
    build.progress = progress;
    return BuildLayout(layout, build, problems);
}

}  // namespace PageAnalysis

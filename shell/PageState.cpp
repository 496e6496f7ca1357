/*
 * Holds the page image and the results computed on it, each tagged with a ResultSource naming the
 * image revision, thresholds and rules mark it came from. Changing the image advances
 * m_imageRevision; getters check a result's source through Holds, and the layout also its region
 * cuts, and answer nullptr for a stale result instead of freeing it. BeginBlockEditing keeps a
 * byte copy of the image that RestorePageBits can put back until EndBlockEditing.
 */
#include "shell/PageState.h"

#include "layout/image/PageImage.h"
#include "layout/image/ReducedBitmap.h"
#include "layout/model/Layout.h"
#include "layout/model/LevelLay.h"
#include "pipeline/SkewValues.h"

#include <algorithm>

CPageState::CPageState() = default;
CPageState::~CPageState() = default;

void CPageState::Clear()
{
    m_image.reset();
    // Advancing the revision, not only dropping the image, makes every recorded source stale, so
    // Layout() answers nullptr although m_layout is kept.
    ++m_imageRevision;
    m_skew = 0;
    m_spreadFactor = 0.0;
    m_skewRegion = {0, 0, 0, 1};
    m_reduced.reset();
    m_layoutModified = false;
    m_understood = false;
    m_featuresComputed = false;
    m_basicBlocks.reset();
    EndBlockEditing();
}

void CPageState::SetImage(std::unique_ptr<CPageImage> image)
{
    m_image = std::move(image);
    ++m_imageRevision;
}

std::uint8_t* CPageState::ImageBits() const
{
    return m_image ? m_image->GetBits() : nullptr;
}

int CPageState::ImageBytesPerRow() const
{
    return m_image ? m_image->GetBytesPerRow() : 0;
}

int CPageState::PageWidth() const
{
    // Without an image the width comes from a layout that still holds, else 0.
    if (m_image) return m_image->GetWidth();
    const CLayout* layout = Layout();
    return layout ? layout->GetImageWidth() : 0;
}

int CPageState::PageHeight() const
{
    if (m_image) return m_image->GetHeight();
    const CLayout* layout = Layout();
    return layout ? layout->GetImageLength() : 0;
}

void CPageState::SetRegionRows(int firstRow, int lastRow)
{
    m_skewRegion[0] = firstRow;
    m_skewRegion[1] = lastRow;
}

Rect CPageState::RegionRect() const
{
    return Rect(0, m_skewRegion[0], PageWidth(), m_skewRegion[1]);
}

long double CPageState::SkewAngle() const
{
    return SkewAngleRadians(m_skew, PageWidth());
}

void CPageState::SetSkewFromAngle(long double radians)
{
    m_skew = SkewFromAngle(radians, PageWidth());
}

void CPageState::SetSpreadFactor(double spreadFactor)
{
    m_spreadFactor = spreadFactor;
    // Only the revision is recorded, so changing the thresholds leaves the spread factor valid.
    m_spreadSource = {m_imageRevision, std::nullopt, std::nullopt};
}

void CPageState::SetReducedPage(std::unique_ptr<CReducedBitmap> reduced)
{
    m_reduced = std::move(reduced);
    m_reducedSource = {m_imageRevision, std::nullopt, std::nullopt};
}

void CPageState::DropReducedPage()
{
    m_reduced.reset();
    m_reducedSource = {};
}

void CPageState::SetBasicBlocks(std::unique_ptr<CLevelLay> blocks)
{
    m_basicBlocks = std::move(blocks);
    m_blocksSource = {m_imageRevision, m_thresholds, std::nullopt};
}

std::unique_ptr<CLevelLay> CPageState::TakeBasicBlocks()
{
    // Stale blocks are destroyed here, so the caller gets nullptr; either way the page keeps none
    // afterwards.
    if (!Holds(m_blocksSource)) m_basicBlocks.reset();
    return std::move(m_basicBlocks);
}

void CPageState::BeginBlockEditing(bool imageChanged)
{
    // Saving comes first: if the copy throws, editing has not begun; and SavePageBits clears the
    // changed flag, so the flag is set only after it.
    SavePageBits();
    m_savedBitsChanged = imageChanged;
    m_editingBlocks = true;
}

void CPageState::SavePageBits()
{
    if (!m_image) return;
    m_savedPageBits.assign(m_image->GetBits(), m_image->GetBits() + m_image->GetImageSize());
    m_savedBitsChanged = false;
}

void CPageState::RestorePageBits()
{
    // The copy goes back only into an image of the same byte size; otherwise the saved bits are
    // left unused.
    if (m_image && !m_savedPageBits.empty() && static_cast<long>(m_savedPageBits.size()) == m_image->GetImageSize())
        std::copy(m_savedPageBits.begin(), m_savedPageBits.end(), m_image->GetBits());
}

void CPageState::EndBlockEditing()
{
    m_editingBlocks = false;
    m_savedPageBits.clear();
    m_savedPageBits.shrink_to_fit();
}

void CPageState::SetLayout(std::unique_ptr<CLayout> layout, bool analysed)
{
    m_layout = std::move(layout);
    m_layoutSource = {};
    if (m_layout)
        m_layoutSource = {m_imageRevision, analysed ? std::optional(m_thresholds) : std::nullopt,
                          m_layout->GetRegionCuts()};
    m_featuresComputed = m_layout && analysed;
}

CLayout* CPageState::Layout() const
{
    // The thresholds a layout was analysed with stay with it, but decide nothing: the
    // thresholds dialog offers others for the next analysis while the current layout stays
    // until a new one is complete.
    if (!m_layout || m_layoutSource.imageRevision != m_imageRevision) return nullptr;
    // A layout whose GetRegionCuts() no longer equals the mark recorded by SetLayout answers as
    // absent while it stays owned here.
    return !m_layoutSource.rulesMark || *m_layoutSource.rulesMark == m_layout->GetRegionCuts() ? m_layout.get()
                                                                                               : nullptr;
}

bool CPageState::Holds(const ResultSource& source) const
{
    // A source without thresholds matches any thresholds; a default source has revision 0, which
    // never matches because m_imageRevision starts at 1 and only grows.
    return source.imageRevision == m_imageRevision && (!source.thresholds || *source.thresholds == m_thresholds);
}

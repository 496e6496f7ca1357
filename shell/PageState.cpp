#include "shell/PageState.h"

#include "layout/Layout.h"
#include "layout/LevelLay.h"
#include "layout/PageImage.h"
#include "layout/ReducedBitmap.h"
#include "pipeline/SkewValues.h"

#include <algorithm>

CPageState::CPageState() = default;
CPageState::~CPageState() = default;

void CPageState::Clear()
{
    m_image.reset();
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

int CPageState::PageWidth() const
{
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
    m_spreadRevision = m_imageRevision;
}

void CPageState::SetReducedPage(std::unique_ptr<CReducedBitmap> reduced)
{
    m_reduced = std::move(reduced);
    m_reducedRevision = m_imageRevision;
}

void CPageState::DropReducedPage()
{
    m_reduced.reset();
    m_reducedRevision = kNoRevision;
}

void CPageState::SetBasicBlocks(std::unique_ptr<CLevelLay> blocks)
{
    m_basicBlocks = std::move(blocks);
}

std::unique_ptr<CLevelLay> CPageState::TakeBasicBlocks()
{
    return std::move(m_basicBlocks);
}

void CPageState::BeginBlockEditing(bool imageChanged)
{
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
    m_layoutRevision = m_layout ? m_imageRevision : kNoRevision;
    m_featuresComputed = m_layout && analysed;
}

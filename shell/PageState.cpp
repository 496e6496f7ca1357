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
    m_skew = 0;
    m_spreadFactor = 0.0;
    m_skewRegion = {0, 0, 0, 1};
    m_reduced.reset();
    m_flags.reducedPage = false;
    m_flags.imageLoaded = false;
    m_flags.layoutExists = false;
    m_flags.spreadComputed = false;
    m_flags.layoutModified = false;
    m_flags.understood = false;
    m_flags.featuresComputed = false;
    m_basicBlocks.reset();
    m_savedPageBits.clear();
    m_flags.modifying = false;
}

void CPageState::SetImage(std::unique_ptr<CPageImage> image)
{
    m_image = std::move(image);
    m_flags.imageLoaded = m_image != nullptr;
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
    m_flags.spreadComputed = true;
}

void CPageState::SetReducedPage(std::unique_ptr<CReducedBitmap> reduced)
{
    m_reduced = std::move(reduced);
    m_flags.reducedPage = m_reduced != nullptr;
}

void CPageState::DropReducedPage()
{
    m_reduced.reset();
    m_flags.reducedPage = false;
}

void CPageState::SetBasicBlocks(std::unique_ptr<CLevelLay> blocks)
{
    m_basicBlocks = std::move(blocks);
}

std::unique_ptr<CLevelLay> CPageState::TakeBasicBlocks()
{
    return std::move(m_basicBlocks);
}

void CPageState::SavePageBits()
{
    if (!m_image) return;
    m_savedPageBits.assign(m_image->GetBits(), m_image->GetBits() + m_image->GetImageSize());
}

void CPageState::RestorePageBits()
{
    if (m_image && !m_savedPageBits.empty() && static_cast<long>(m_savedPageBits.size()) == m_image->GetImageSize())
        std::copy(m_savedPageBits.begin(), m_savedPageBits.end(), m_image->GetBits());
}

void CPageState::ForgetPageBits()
{
    m_savedPageBits.clear();
    m_savedPageBits.shrink_to_fit();
}

void CPageState::SetLayout(std::unique_ptr<CLayout> layout)
{
    m_layout = std::move(layout);
    m_flags.layoutExists = m_layout != nullptr;
}

void CPageState::DropLayout()
{
    m_layout.reset();
    m_flags.layoutExists = false;
}

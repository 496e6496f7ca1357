// The page accessors the views read, the View menu's modes and Image Info.
#include "layout/PageImage.h"
#include "layout/dialogs/ImageInfoDlg.h"
#include "shell/VeltraManager.h"

std::uint8_t* CVeltraManager::GetImageBits()
{
    return m_page.Image() ? m_page.Image()->GetBits() : nullptr;
}

int CVeltraManager::GetPageWidth() const
{
    return m_page.PageWidth();
}

int CVeltraManager::GetPageHeight() const
{
    return m_page.PageHeight();
}

int CVeltraManager::GetImageBytesPerRow() const
{
    return m_page.Image() ? m_page.Image()->GetBytesPerRow() : 0;
}

Rect CVeltraManager::GetRegionRect() const
{
    return m_page.RegionRect();
}

void CVeltraManager::SetRegionRows(const Rect& rect)
{
    m_page.SetRegionRows(rect.top, rect.bottom);
}

long double CVeltraManager::GetSkewAngle() const
{
    return m_page.SkewAngle();
}

void CVeltraManager::SetSkewFromAngle(long double radians)
{
    m_page.SetSkewFromAngle(radians);
}

void CVeltraManager::OnImageInfo()
{
    if (m_page.Image()) ShowImageInfo(*m_page.Image());
}

// Modes 3, 4 and 5 share the layout view: switching among them keeps it, and the layout
// view hides its layout toolbar for the image alone and shows it again for the layout.
void CVeltraManager::ShowView(ViewMode mode)
{
    if (mode != ViewMode::ImageInLayoutView && m_viewMode == ViewMode::Image) {
        SetViewMode(mode);
        return;
    }
    m_viewMode = mode;
    emit Changed();
    UpdateAllViews();
}

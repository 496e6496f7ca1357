// The View menu's modes and Image Info.
#include "layout/dialogs/ImageInfoDlg.h"
#include "layout/image/PageImage.h"
#include "shell/VeltraManager.h"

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

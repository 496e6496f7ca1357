// The document's skew commands (evaluate, show, re-evaluate, rotate), the page accessors
// the views read, and the view-mode commands.
#include "layout/Layout.h"
#include "layout/PageImage.h"
#include "layout/ReducedBitmap.h"
#include "layout/dialogs/ImageInfoDlg.h"
#include "layout/dialogs/RotateDlg.h"
#include "pipeline/PageAnalysis.h"
#include "pipeline/SkewValues.h"
#include "platform/PromptService.h"
#include "shell/SkewDialogs.h"
#include "shell/VeltraManager.h"
#include "shell/WaitCursor.h"

#include <QLocale>

// Null when no page image is loaded, so every view that draws the bits must check for it first.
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

// Estimates the page's skew and stores the region it was measured on even when the estimate fails.
// On failure it asks whether to correct by hand and, if so, opens Skew mode on rows 1 to 20. On
// success it sets the shear and shows the Skew mode and the info dialog. Any answer but Modify
// then returns to the earlier mode.
void CVeltraManager::OnEvaluateSkew()
{
    CPageImage* page = m_page.Image();
    if (!page) return;
    // Taken before SetViewMode(Skew) replaces it, so the dialog's answer can return to it.
    const ViewMode rememberedMode = m_viewMode;
    WaitCursor wait;
    PageAnalysis::SkewEstimate estimate;
    const Status found = PageAnalysis::EstimateSkew(*page, estimate);
    const SkewRegion& region = estimate.region;
    // Stored before the result is checked, so a failed estimate still leaves its region for the
    // manual correction.
    m_page.SetSkewRegion({region.firstRow, region.lastRow, region.mean, region.type});
    if (!found) {
        // The wait cursor ends before the problem and the question are shown.
        wait.Restore();
        ShowProblem(found.problem());
        if (ShowMessage(QStringLiteral("Do you want to manually correct the skew ?     "), PromptIcon::Question,
                        PromptButtons::YesNo) != PromptAnswer::Yes)
            return;
        // A starting band of rows 1 to 20, for the user to move in Skew mode.
        m_page.SetRegionRows(1, 20);
        SetViewMode(ViewMode::Skew);
        return;
    }
    // The spread factor is measured only the first time; later evaluations reuse it.
    if (!m_page.Flags().spreadComputed) m_page.SetSpreadFactor(PageAnalysis::MeasureSpread(*page));
    m_page.SetSkew(estimate.shear);
    wait.Restore();
    UpdateAllViews();
    SetViewMode(ViewMode::Skew);

    CSkewInfoDlg dialog;
    const std::array<int, 4>& skewRegion = m_page.SkewRegion();
    dialog.m_skewAngle = TruncateDecimals(SkewAngleDegrees(m_page.Skew(), GetPageWidth()), 4);
    dialog.m_spreadFactor = m_page.SpreadFactor();
    dialog.m_regionText = SkewRegionText(skewRegion[0], skewRegion[1]);
    dialog.m_regionTypeText = SkewRegionTypeText(skewRegion[3]);
    // Only kModify stays in Skew mode. The image-in-layout-view mode comes back as plain Image
    // mode.
    if (dialog.DoModal() != CSkewInfoDlg::kModify)
        SetViewMode(rememberedMode == ViewMode::ImageInLayoutView ? ViewMode::Image : rememberedMode);
}

void CVeltraManager::OnSkewInfo()
{
    CSkewDataDlg dialog;
    dialog.m_skewAngle = TruncateDecimals(SkewAngleDegrees(m_page.Skew(), GetPageWidth()), 3);
    dialog.m_regionText = SkewRegionText(m_page.SkewRegion()[0], m_page.SkewRegion()[1]);
    dialog.DoModal();
}

void CVeltraManager::OnSystemDefault()
{
    OnEvaluateSkew();
}

void CVeltraManager::OnEvaluateRegion()
{
    CPageImage* page = m_page.Image();
    if (!page) return;
    // Re-estimates only over the rows the stored region holds (its entries 0 and 1). The region's
    // mean and type are left as they were.
    m_page.SetSkew(PageAnalysis::EstimateSkewOfRows(*page, m_page.SkewRegion()[0], m_page.SkewRegion()[1]));
    UpdateAllViews();
    OnSkewInfo();
}

void CVeltraManager::OnRotate()
{
    CPageImage* page = m_page.Image();
    if (!page) return;
    CRotateDlg dialog;
    dialog.SetSkew(TruncateDecimals(SkewAngleDegrees(m_page.Skew(), GetPageWidth()), 3));
    // Any dialog result but 1 leaves the page untouched.
    if (dialog.DoModal() != 1) return;
    // Degrees to radians with 1.5708 standing for a right angle. For example, 3 degrees gives 3 x
    // 1.5708 / 90 = 0.0523600.
    const double radians = dialog.GetSkew() * 1.5708 / 90;
    int rotated = 0;
    {
        WaitCursor wait;
        // Scoped so the wait cursor is gone before either message box appears.
        rotated = page->Rotate(radians);
    }
    if (!rotated) {
        // The page is as it was, so its skew still holds.
        ShowMessage(QStringLiteral("The page image could not be rotated."), PromptIcon::Exclamation);
        return;
    }
    SetModifiedFlag(true);
    // The layout modes fall back to Image mode because the layout is dropped just below; the other
    // modes only redraw.
    if (m_viewMode == ViewMode::Layout || m_viewMode == ViewMode::LayoutOverImage ||
        m_viewMode == ViewMode::ImageInLayoutView)
        SetViewMode(ViewMode::Image);
    else
        UpdateAllViews();
    // The layout no longer fits the page.
    if (m_page.Flags().layoutExists) m_page.DropLayout();
    if (m_page.Flags().reducedPage) m_page.DropReducedPage();
    // Remeasured on the rotated bits, and the skew is reset to 0 so the rotated page reads as
    // straight.
    m_page.SetSpreadFactor(PageAnalysis::MeasureSpread(*page));
    m_page.SetSkew(0);
    emit Changed();
    ShowMessage(QStringLiteral("Image spread factor = ") + QString::asprintf("%2.10g", m_page.SpreadFactor()) +
                    QStringLiteral("       "),
                PromptIcon::Information);
}

void CVeltraManager::OnImageInfo()
{
    if (m_page.Image()) ShowImageInfo(*m_page.Image());
}

// Modes 3, 4 and 5 share the layout view: switching among them keeps it, and the layout
// view hides its layout toolbar for the image alone and shows it again for the layout.
void CVeltraManager::OnViewImage()
{
    // Set directly rather than through SetViewMode, so the layout view stays and only its content
    // changes.
    m_viewMode = ViewMode::ImageInLayoutView;
    emit Changed();
    UpdateAllViews();
}

void CVeltraManager::OnViewLayout()
{
    // From Image mode the layout view is not showing yet, so SetViewMode must switch views; from
    // the other layout modes the mode is set directly.
    if (m_viewMode == ViewMode::Image) {
        SetViewMode(ViewMode::Layout);
        return;
    }
    m_viewMode = ViewMode::Layout;
    emit Changed();
    UpdateAllViews();
}

void CVeltraManager::OnViewBackground()
{
    if (m_viewMode == ViewMode::Image) {
        SetViewMode(ViewMode::LayoutOverImage);
        return;
    }
    m_viewMode = ViewMode::LayoutOverImage;
    emit Changed();
    UpdateAllViews();
}

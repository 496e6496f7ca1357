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

std::uint8_t* CVeltraManager::GetImageBits()
{
    return m_pageImage ? m_pageImage->GetBits() : nullptr;
}
// The page size the views draw: the image's, else the layout's image header.
int CVeltraManager::GetPageWidth() const
{
    if (m_pageImage) return m_pageImage->GetWidth();
    return m_layoutExists && m_layout ? m_layout->GetImageWidth() : 0;
}

int CVeltraManager::GetPageHeight() const
{
    if (m_pageImage) return m_pageImage->GetHeight();
    return m_layoutExists && m_layout ? m_layout->GetImageLength() : 0;
}
int CVeltraManager::GetImageBytesPerRow() const
{
    return m_pageImage ? m_pageImage->GetBytesPerRow() : 0;
}

Rect CVeltraManager::GetRegionRect() const
{
    return Rect(0, m_skewRegion[0], GetPageWidth(), m_skewRegion[1]);
}

void CVeltraManager::SetRegionRows(const Rect& rect)
{
    m_skewRegion[0] = rect.top;
    m_skewRegion[1] = rect.bottom;
}

long double CVeltraManager::GetSkewAngle() const
{
    return SkewAngleRadians(m_skew, GetPageWidth());
}

void CVeltraManager::SetSkewFromAngle(long double radians)
{
    m_skew = SkewFromAngle(radians, GetPageWidth());
}

void CVeltraManager::OnEvaluateSkew()
{
    if (!m_pageImage) return;
    const ViewMode rememberedMode = m_viewMode;
    WaitCursor wait;
    PageAnalysis::SkewEstimate estimate;
    const Status found = PageAnalysis::EstimateSkew(*m_pageImage, estimate);
    const SkewRegion& region = estimate.region;
    m_skewRegion = {region.firstRow, region.lastRow, region.mean, region.type};
    if (!found) {
        wait.Restore();
        ShowProblem(found.problem());
        if (ShowMessage(QStringLiteral("Do you want to manually correct the skew ?     "), PromptIcon::Question,
                        PromptButtons::YesNo) != PromptAnswer::Yes)
            return;
        m_skewRegion[0] = 1;
        m_skewRegion[1] = 20;
        SetViewMode(ViewMode::Skew);
        return;
    }
    if (!m_spreadComputed) {
        m_spreadFactor = PageAnalysis::MeasureSpread(*m_pageImage);
        m_spreadComputed = 1;
    }
    m_skew = estimate.shear;
    wait.Restore();
    UpdateAllViews();
    SetViewMode(ViewMode::Skew);

    CSkewInfoDlg dialog;
    dialog.m_skewAngle = TruncateDecimals(SkewAngleDegrees(m_skew, GetPageWidth()), 4);
    dialog.m_spreadFactor = m_spreadFactor;
    dialog.m_regionText = SkewRegionText(m_skewRegion[0], m_skewRegion[1]);
    dialog.m_regionTypeText = SkewRegionTypeText(m_skewRegion[3]);
    if (dialog.DoModal() != CSkewInfoDlg::kModify)
        SetViewMode(rememberedMode == ViewMode::ImageInLayoutView ? ViewMode::Image : rememberedMode);
}

void CVeltraManager::OnSkewInfo()
{
    CSkewDataDlg dialog;
    dialog.m_skewAngle = TruncateDecimals(SkewAngleDegrees(m_skew, GetPageWidth()), 3);
    dialog.m_regionText = SkewRegionText(m_skewRegion[0], m_skewRegion[1]);
    dialog.DoModal();
}

void CVeltraManager::OnSystemDefault()
{
    OnEvaluateSkew();
}

void CVeltraManager::OnEvaluateRegion()
{
    if (!m_pageImage) return;
    m_skew = PageAnalysis::EstimateSkewOfRows(*m_pageImage, m_skewRegion[0], m_skewRegion[1]);
    UpdateAllViews();
    OnSkewInfo();
}

void CVeltraManager::OnRotate()
{
    if (!m_pageImage) return;
    CRotateDlg dialog;
    dialog.SetSkew(TruncateDecimals(SkewAngleDegrees(m_skew, GetPageWidth()), 3));
    if (dialog.DoModal() != 1) return;
    const double radians = dialog.GetSkew() * 1.5708 / 90;
    int rotated = 0;
    {
        WaitCursor wait;
        rotated = m_pageImage->Rotate(radians);
    }
    if (!rotated) {
        // The page is as it was, so its skew still holds.
        ShowMessage(QStringLiteral("The page image could not be rotated."), PromptIcon::Exclamation);
        return;
    }
    SetModifiedFlag(true);
    if (m_viewMode == ViewMode::Layout || m_viewMode == ViewMode::LayoutOverImage ||
        m_viewMode == ViewMode::ImageInLayoutView)
        SetViewMode(ViewMode::Image);
    else
        UpdateAllViews();
    if (m_layoutExists) {
        // The layout no longer fits the page.
        m_layout.reset();
        m_layoutExists = 0;
    }
    if (m_reducedBitmapFlag) {
        m_reducedBitmap.reset();
        m_reducedBitmapFlag = 0;
    }
    m_spreadFactor = PageAnalysis::MeasureSpread(*m_pageImage);
    m_spreadComputed = 1;
    m_skew = 0;
    emit Changed();
    ShowMessage(QStringLiteral("Image spread factor = ") + QString::asprintf("%2.10g", m_spreadFactor) +
                    QStringLiteral("       "),
                PromptIcon::Information);
}

void CVeltraManager::OnImageInfo()
{
    if (m_pageImage) ShowImageInfo(*m_pageImage);
}

// Modes 3, 4 and 5 share the layout view: switching among them keeps it, and the layout
// view hides its layout toolbar for the image alone and shows it again for the layout.
void CVeltraManager::OnViewImage()
{
    m_viewMode = ViewMode::ImageInLayoutView;
    emit Changed();
    UpdateAllViews();
}

void CVeltraManager::OnViewLayout()
{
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

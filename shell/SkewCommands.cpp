#include "shell/SkewCommands.h"

#include "layout/PageImage.h"
#include "layout/dialogs/RotateDlg.h"
#include "pipeline/PageAnalysis.h"
#include "pipeline/SkewValues.h"
#include "platform/PromptService.h"
#include "shell/SkewDialogs.h"
#include "shell/VeltraManager.h"
#include "shell/WaitCursor.h"

CSkewCommands::CSkewCommands(CVeltraManager& document) : m_document(document), m_page(document.Page()) {}

void CSkewCommands::OnEvaluateSkew()
{
    CPageImage* page = m_page.Image();
    if (!page) return;
    const ViewMode rememberedMode = m_document.GetViewMode();
    WaitCursor wait;
    PageAnalysis::SkewEstimate estimate;
    const Status found = PageAnalysis::EstimateSkew(*page, estimate);
    const SkewRegion& region = estimate.region;
    m_page.SetSkewRegion({region.firstRow, region.lastRow, region.mean, region.type});
    if (!found) {
        wait.Restore();
        ShowProblem(found.problem());
        if (ShowMessage(QStringLiteral("Do you want to manually correct the skew ?     "), PromptIcon::Question,
                        PromptButtons::YesNo) != PromptAnswer::Yes)
            return;
        m_page.SetRegionRows(1, 20);
        m_document.SetViewMode(ViewMode::Skew);
        return;
    }
    if (!m_page.HasSpreadFactor()) m_page.SetSpreadFactor(PageAnalysis::MeasureSpread(*page));
    m_page.SetSkew(estimate.shear);
    wait.Restore();
    m_document.UpdateAllViews();
    m_document.SetViewMode(ViewMode::Skew);

    CSkewInfoDlg dialog;
    const std::array<int, 4>& skewRegion = m_page.SkewRegion();
    dialog.m_skewAngle = TruncateDecimals(SkewAngleDegrees(m_page.Skew(), m_document.GetPageWidth()), 4);
    dialog.m_spreadFactor = m_page.SpreadFactor();
    dialog.m_regionText = SkewRegionText(skewRegion[0], skewRegion[1]);
    dialog.m_regionTypeText = SkewRegionTypeText(skewRegion[3]);
    if (dialog.DoModal() != CSkewInfoDlg::kModify)
        m_document.SetViewMode(rememberedMode == ViewMode::ImageInLayoutView ? ViewMode::Image : rememberedMode);
}

void CSkewCommands::OnSkewInfo()
{
    CSkewDataDlg dialog;
    dialog.m_skewAngle = TruncateDecimals(SkewAngleDegrees(m_page.Skew(), m_document.GetPageWidth()), 3);
    dialog.m_regionText = SkewRegionText(m_page.SkewRegion()[0], m_page.SkewRegion()[1]);
    dialog.DoModal();
}

void CSkewCommands::OnSystemDefault()
{
    OnEvaluateSkew();
}

void CSkewCommands::OnEvaluateRegion()
{
    CPageImage* page = m_page.Image();
    if (!page) return;
    m_page.SetSkew(PageAnalysis::EstimateSkewOfRows(*page, m_page.SkewRegion()[0], m_page.SkewRegion()[1]));
    m_document.UpdateAllViews();
    OnSkewInfo();
}

void CSkewCommands::OnRotate()
{
    CPageImage* page = m_page.Image();
    if (!page) return;
    CRotateDlg dialog;
    dialog.SetSkew(TruncateDecimals(SkewAngleDegrees(m_page.Skew(), m_document.GetPageWidth()), 3));
    if (dialog.DoModal() != 1) return;
    const double radians = dialog.GetSkew() * 1.5708 / 90;
    int rotated = 0;
    {
        WaitCursor wait;
        rotated = page->Rotate(radians);
    }
    if (!rotated) {
        // The page is as it was, so its skew still holds.
        ShowMessage(QStringLiteral("The page image could not be rotated."), PromptIcon::Exclamation);
        return;
    }
    m_document.SetModifiedFlag(true);
    const ViewMode mode = m_document.GetViewMode();
    if (mode == ViewMode::Layout || mode == ViewMode::LayoutOverImage || mode == ViewMode::ImageInLayoutView)
        m_document.SetViewMode(ViewMode::Image);
    else
        m_document.UpdateAllViews();
    // The layout, the reduced page and the spread factor no longer fit the page.
    m_page.ImagePixelsChanged();
    m_page.SetSpreadFactor(PageAnalysis::MeasureSpread(*page));
    m_page.SetSkew(0);
    emit m_document.Changed();
    ShowMessage(QStringLiteral("Image spread factor = ") + QString::asprintf("%2.10g", m_page.SpreadFactor()) +
                    QStringLiteral("       "),
                PromptIcon::Information);
}

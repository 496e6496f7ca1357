/*
 * Runs the skew commands against the page state. Evaluate Skew and Evaluate Region measure the
 * skew on the worker through RunLongWork, and Rotate turns a copy of the page there; each stores
 * its results in the page state only after the work ended without a Cancel. The results then reach
 * the views through the document events, the modified flag through the document file and the
 * status line through the window link. Register binds each command id to its handler and, for the
 * page commands, to the rule that enables it.
 */
#include "shell/SkewCommands.h"

#include "layout/dialogs/RotateDlg.h"
#include "layout/image/PageImage.h"
#include "pipeline/PageAnalysis.h"
#include "pipeline/SkewValues.h"
#include "platform/FaultPoint.h"
#include "platform/PromptService.h"
#include "shell/CommandIds.h"
#include "shell/CommandRules.h"
#include "shell/CommandTable.h"
#include "shell/DocumentFile.h"
#include "shell/DocumentWindow.h"
#include "shell/ProgressWindow.h"
#include "shell/SkewDialogs.h"

#include <QLocale>

CSkewCommands::CSkewCommands(CPageState& page, IDocumentFile& file, IDocumentEvents& events,
                             CDocumentWindowLink& window)
    : m_page(page),
      m_file(file),
      m_events(events),
      m_window(window)
{
}

void CSkewCommands::Register(CCommandTable& table)
{
    using CommandRules::Keys;
    // The rules read the referred page and events and the actions call through this, so all three
    // must outlive the table's entries.
    const CPageState& page = m_page;
    const IDocumentEvents& events = m_events;
    auto pageWork = [&page, &events] { return CommandRules::PageWork(page, events); };
    table.Add({Cmd::EvaluateSkew, "Evaluate &Skew", Keys("Alt+S"), "Estimate the skew of the page",
               [this] { OnEvaluateSkew(); }, pageWork});
    table.Add({Cmd::Rotate, "&Rotate", Keys("Alt+R"), "Rotate the page", [this] { OnRotate(); }, pageWork});
    table.Add({Cmd::SkewInfo, "Skew Info", {}, "Information on the skew", [this] { OnSkewInfo(); }});
    table.Add({Cmd::AcceptValues, "Accept Values", {}, "Accept the skew values", [this] { OnAcceptValues(); }});
    table.Add({Cmd::SystemDefault, "System Default", {}, "Estimate the skew again", [this] { OnSystemDefault(); }});
    // The layout view shows its columns itself; elsewhere the id is the skew view's
    // Evaluate Region.
    table.Add({Cmd::ViewColumns,
               "Document's &columns",
               {},
               "Show the columns",
               [this] { OnEvaluateRegion(); },
               [&page] { return CommandRules::HasLayout(page); }});
    // Same handler and rule as ViewColumns under its own id, which is the one the skew view's
    // popup runs.
    table.Add({Cmd::EvaluateRegion, "Evaluate Region", {}, {}, [this] { OnEvaluateRegion(); },
               [&page] { return CommandRules::HasLayout(page); }});
}

void CSkewCommands::OnAcceptValues()
{
    // Only the view mode changes; nothing is written to the page state here.
    m_events.SetViewMode(ViewMode::Image);
}

void CSkewCommands::OnEvaluateSkew()
{
    const CPageImage* page = m_page.Image();
    if (!page) return;
    // Remembered so that closing the report with OK can put the view back as it was.
    const ViewMode rememberedMode = m_events.GetViewMode();
    // The worker only reads the page; what it finds is kept once it has ended, so a Cancel
    // leaves the skew, its region and the spread factor as they were.
    const bool measureSpread = !m_page.HasSpreadFactor();
    // Written by the worker and read here only after RunLongWork has returned.
    PageAnalysis::SkewEstimate estimate;
    Status found;
    double spread = 0;
    const WorkEnd end = RunLongWork(QStringLiteral("Evaluate Skew"), [&](IProgress& progress) {
        progress.SetRange(0, 2, 1);
        progress.StepIt();
        progress.SetText(QStringLiteral("Estimating the skew"));
        found = PageAnalysis::EstimateSkew(*page, estimate);
        FaultPoint::Reach("evaluate-skew:estimated");
        // A failed estimate, a spread already known or a Cancel ends the work after the first
        // step, leaving spread at 0.
        if (!found || !measureSpread || progress.CancelRequested()) return;
        progress.StepIt();
        progress.SetText(QStringLiteral("Measuring the spread factor"));
        spread = PageAnalysis::MeasureSpread(*page);
    });
    if (end == WorkEnd::Cancelled) return;
    const SkewRegion& region = estimate.region;
    // The region is stored before the outcome is checked, so it is kept on failure too; the skew
    // and spread only on success.
    m_page.SetSkewRegion({region.firstRow, region.lastRow, region.mean, region.type});
    if (!found) {
        ShowProblem(found.problem());
        if (ShowMessage(QStringLiteral("Do you want to manually correct the skew ?     "), PromptIcon::Question,
                        PromptButtons::YesNo) != PromptAnswer::Yes)
            return;
        m_page.SetRegionRows(1, 20);
        m_events.SetViewMode(ViewMode::Skew);
        return;
    }
    if (measureSpread) m_page.SetSpreadFactor(spread);
    m_page.SetSkew(estimate.shear);
    m_events.UpdateAllViews();
    m_events.SetViewMode(ViewMode::Skew);

    // The report shows the stored shear as degrees for the page width, cut to four decimals, with
    // the rows from entries 0 and 1 and the type from entry 3.
    const std::array<int, 4>& skewRegion = m_page.SkewRegion();
    CSkewInfoDlg dialog({m_page.SpreadFactor(),
                         TruncateDecimals(SkewAngleDegrees(m_page.Skew(), m_page.PageWidth()), 4),
                         SkewRegionText(skewRegion[0], skewRegion[1]), SkewRegionTypeText(skewRegion[3])});
    const bool modify = dialog.DoModal() == CSkewInfoDlg::kModify;
    // The angle shown is no measurement: say so after the report, which stays as it is.
    if (estimate.verdict != TextSkewVerdict::kText)
        ShowMessage(NoSkewFoundText(estimate.verdict), PromptIcon::Information);
    // Modify keeps the skew view; OK restores the remembered mode, except that ImageInLayoutView
    // goes back as Image.
    if (!modify) m_events.SetViewMode(rememberedMode == ViewMode::ImageInLayoutView ? ViewMode::Image : rememberedMode);
}

void CSkewCommands::OnSkewInfo()
{
    // Three decimals here, four in the Evaluate Skew report.
    CSkewDataDlg dialog(TruncateDecimals(SkewAngleDegrees(m_page.Skew(), m_page.PageWidth()), 3),
                        SkewRegionText(m_page.SkewRegion()[0], m_page.SkewRegion()[1]));
    dialog.DoModal();
}

void CSkewCommands::OnSystemDefault()
{
    // Estimates again from scratch as Evaluate Skew does, so the spread is still measured only if
    // none is set.
    OnEvaluateSkew();
}

void CSkewCommands::OnEvaluateRegion()
{
    const CPageImage* page = m_page.Image();
    if (!page) return;
    // The rows are copied out so the worker reads only these copies and the page image.
    const int firstRow = m_page.SkewRegion()[0];
    const int lastRow = m_page.SkewRegion()[1];
    TextSkewResult skew;
    // Nothing is reported, so the window shows only its text.
    const WorkEnd end = RunLongWork(QStringLiteral("Evaluate Region"), [&](IProgress&) {
        skew = PageAnalysis::EstimateSkewOfRows(*page, firstRow, lastRow);
    });
    if (end == WorkEnd::Cancelled) return;
    // Only the shear is stored; the region stays as the user set it, and the Skew Data dialog then
    // shows the new angle.
    m_page.SetSkew(skew.shear);
    m_events.UpdateAllViews();
    OnSkewInfo();
    if (skew.verdict != TextSkewVerdict::kText) ShowMessage(NoSkewFoundText(skew.verdict), PromptIcon::Information);
}

void CSkewCommands::OnRotate()
{
    CPageImage* page = m_page.Image();
    if (!page) return;
    // Any answer other than 1 leaves the page and skew untouched.
    CRotateDlg dialog(TruncateDecimals(SkewAngleDegrees(m_page.Skew(), m_page.PageWidth()), 3));
    if (dialog.DoModal() != 1) return;
    // Degrees to radians with 1.5708 as a quarter turn: 90 gives 1.5708 and 3 gives 0.05236.
    const double radians = dialog.GetSkew() * 1.5708 / 90;
    // The page is turned on a copy, and its spread measured there: the page takes the copy's
    // pixels only once the work has ended without a Cancel.
    std::unique_ptr<CPageImage> rotated;
    double spread = 0;
    const WorkEnd end = RunLongWork(QStringLiteral("Rotate"), [&](IProgress& progress) {
        progress.SetRange(0, 2, 1);
        progress.StepIt();
        progress.SetText(QStringLiteral("Rotating the page"));
        rotated = page->Rotated(radians);
        // A failed rotation or a Cancel ends the work before the spread is measured.
        if (!rotated || progress.CancelRequested()) return;
        progress.StepIt();
        progress.SetText(QStringLiteral("Measuring the spread factor"));
        spread = PageAnalysis::MeasureSpread(*rotated);
    });
    if (end == WorkEnd::Cancelled) return;
    if (!rotated) {
        // The page is as it was, so its skew still holds.
        m_window.ShowStatusMessage(QString());
        ShowMessage(QStringLiteral("The page image could not be rotated."), PromptIcon::Exclamation);
        return;
    }
    // An angle of 0 leaves the pixels as they are, and still counts as a rotation.
    if (radians != 0.0) page->TakePixels(std::move(*rotated));
    // From here on the page counts as changed, even for 0 degrees.
    m_file.SetModifiedFlag(true);
    const ViewMode mode = m_events.GetViewMode();
    if (mode == ViewMode::Layout || mode == ViewMode::LayoutOverImage || mode == ViewMode::ImageInLayoutView)
        m_events.SetViewMode(ViewMode::Image);
    else
        m_events.UpdateAllViews();
    // The layout, the reduced page and the spread factor no longer fit the page.
    m_page.ImagePixelsChanged();
    // The copy's spread replaces the old one after ImagePixelsChanged and the skew is reset to 0,
    // all before StateChanged tells listeners.
    m_page.SetSpreadFactor(spread);
    m_page.SetSkew(0);
    m_events.StateChanged();
    // The C locale keeps the decimal sign a point whatever the user's locale.
    m_window.ShowStatusMessage(
        QStringLiteral("Rotate: the page was turned by %1 degrees.").arg(QLocale::c().toString(dialog.GetSkew())));
    // %2.10g shows at most ten significant digits: 1.23456789012 appears as 1.23456789.
    ShowMessage(QStringLiteral("Image spread factor = ") + QString::asprintf("%2.10g", m_page.SpreadFactor()) +
                    QStringLiteral("       "),
                PromptIcon::Information);
}

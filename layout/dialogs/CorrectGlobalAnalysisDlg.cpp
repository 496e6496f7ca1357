/*
 * Runs the Correct Global Analysis tool window, a guide label above four buttons wired through a
 * table of member-function pointers. Split and group first ask the ILayoutSelection view whether a
 * region is selected. A split then checks the host's layout for that kind, name and direction
 * before handing the host a correction text, and clears the view's selection either way. The view
 * and host pointers stay null until Create runs; before that, split and group reach no host and
 * only show the selection message. Split, group and window moves end by asking the host to
 * activate the main window, but Exit does not.
 */
#include "layout/dialogs/CorrectGlobalAnalysisDlg.h"

#include "layout/correction/CorrectionHost.h"
#include "layout/correction/LayoutSelection.h"
#include "layout/model/CorrectionText.h"
#include "layout/model/Layout.h"
#include "platform/PromptService.h"
#include "platform/dialogs/DialogUnits.h"

#include <QLabel>
#include <QMoveEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The object name is the id so tests and scripts can find the button; neither default nor
// auto-default, so no button takes Enter. The minimum size is 40 by 20 dialog units converted to
// pixels.
QPushButton* Button(QWidget* parent, const QString& text, int id)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::number(id));
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setMinimumSize(DialogUnitsToPixels(*button, 40, 20));
    return button;
}

// Whether the selected region can be split that way, with the page region of the layout.
bool CanSplit(const CLayout& layout, int kind, const QString& name, bool vertical)
{
    // A vertical split is checked against the page region's column count, a horizontal one against
    // its row count. For example, columns split vertically call CanSplitColumnVertically(name,
    // GetRegionCols()). Any kind other than columns or sections cannot be split.
    if (kind == kRegionColumns)
        return vertical ? layout.CanSplitColumnVertically(name, layout.GetRegionCols())
                        : layout.CanSplitColumnHorizontally(name, layout.GetRegionRows());
    if (kind == kRegionSections)
        return vertical ? layout.CanSplitSectionVertically(name, layout.GetRegionCols())
                        : layout.CanSplitSectionHorizontally(name, layout.GetRegionRows());
    return false;
}

}  // namespace

// Qt::Tool with no parent makes a separate tool window; its object name is the template number.
CCorrectGlobalAnalysisDlg::CCorrectGlobalAnalysisDlg() : QDialog(nullptr, Qt::Tool)
{
    setObjectName(QString::number(kTemplate));
    setWindowTitle(QStringLiteral("Veltra++"));
    setModal(false);

    auto* buttons = new QVBoxLayout(this);
    // A single click selects nothing: the window says how areas are chosen.
    m_guide = new QLabel(kGuideText, this);
    m_guide->setObjectName(QLatin1String(kIdGuide));
    m_guide->setWordWrap(true);
    m_guide->setFixedWidth(DialogUnitsToPixels(*this, 110, 0).width());
    buttons->addWidget(m_guide);
    // Each entry gives a button's caption, object name and slot; Exit goes to OnCancel, as Escape
    // does.
    const struct {
        const char* text;
        int id;
        void (CCorrectGlobalAnalysisDlg::*slot)();
    } kButtons[] = {
        {"Vertical Split", kVerticalSplit, &CCorrectGlobalAnalysisDlg::OnVerticalSplit},
        {"Horizontal Split", kHorizontalSplit, &CCorrectGlobalAnalysisDlg::OnHorizontalSplit},
        {"Group", kGroup, &CCorrectGlobalAnalysisDlg::OnGroup},
        {"Exit", kExit, &CCorrectGlobalAnalysisDlg::OnCancel},
    };
    for (const auto& entry : kButtons) {
        QPushButton* button = Button(this, QString::fromLatin1(entry.text), entry.id);
        connect(button, &QPushButton::clicked, this, entry.slot);
        buttons->addWidget(button);
    }
}

bool CCorrectGlobalAnalysisDlg::Create(ILayoutSelection* view, ICorrectionHost* host)
{
    m_view = view;
    m_host = host;
    // Without an owner the window stays at 350 by 60 dialog units from the screen origin.
    const QSize place = DialogUnitsToPixels(*this, 350, 60);
    move(place.width(), place.height());
    // The page lies at the left of the main window: the window keeps to its right edge, off
    // the columns it edits.
    if (const QWidget* owner = parentWidget()) {
        // Sized to its contents first so its own frame width is known before it is placed. It then
        // sits 24 pixels inside the owner's right edge but never left of the owner's left edge.
        // For example, an owner spanning x 0 to 1199 and a window 200 wide give x 975.
        adjustSize();
        const QRect frame = owner->frameGeometry();
        move(std::max(frame.left(), frame.right() - frameGeometry().width() - 24), frame.top() + place.height());
    }
    show();
    return true;
}

bool CCorrectGlobalAnalysisDlg::Selected()
{
    // A null view counts as no selection.
    if (m_view && m_view->GetSelectionActive()) return true;
    ShowMessage(QStringLiteral("Select an area first: double-click a column or a section (a single click does not "
                               "select it)."),
                PromptIcon::Information);
    return false;
}

void CCorrectGlobalAnalysisDlg::Split(bool vertical)
{
    // Restores the guide text, replacing the prompt OnGroup may have left.
    m_guide->setText(kGuideText);
    // Without a host nothing is checked and no message is shown.
    if (m_host && Selected()) {
        const int kind = m_view->GetRegionKind();
        const QString name = m_view->GetSelectedName();
        const CLayout* layout = m_host->GetLayout();
        // A null layout is treated like a refused split.
        if (layout && CanSplit(*layout, kind, name, vertical) == 1) {
            m_host->AddCorrection(SplitCorrectionText(kind, name, vertical));
        } else {
            ShowMessage(vertical ? QStringLiteral("Can't Vertical Split") : QStringLiteral("Can't Horizontal Split"));
            // Only a refusal repaints here, which removes the selection mark.
            m_view->Repaint();
        }
        // Cleared after success or refusal alike, so every split needs a fresh double-click.
        m_view->SetSelectionActive(0);
    }
    ActivateMainWindow();
}

void CCorrectGlobalAnalysisDlg::OnGroup()
{
    if (Selected()) {
        // The view finishes the group on its next double-click; the guide tells the user so until
        // a split restores it.
        m_view->SetGroupMode(1);
        m_view->SetSelectionActive(0);
        m_guide->setText(QStringLiteral("Now double-click the area to group with the one selected."));
    }
    ActivateMainWindow();
}

void CCorrectGlobalAnalysisDlg::OnCancel()
{
    // Without a host, Exit does nothing and the window stays open.
    if (m_host) m_host->EndCorrection();
}

void CCorrectGlobalAnalysisDlg::moveEvent(QMoveEvent* event)
{
    QDialog::moveEvent(event);
    ActivateMainWindow();
    // Any move repaints the view and so removes the selection mark, while the view's selection
    // flag stays set.
    if (m_view) m_view->Repaint();
}

void CCorrectGlobalAnalysisDlg::ActivateMainWindow()
{
    // Does nothing without a host.
    if (m_host) m_host->ActivateMainWindow();
}

/*
 * Shows a CTreeReport in a fixed-size dialog whose contents sit in one child widget, scrolled by
 * two separate scroll bars. The constructor creates the bars and routes their actions to Scroll.
 * LayOutReport then fills the grid, lists the data file and sets the bars' ranges from the
 * dialog's size. Scroll keeps its own offset for each direction and moves the content widget by
 * them, so Offset, not a bar's value, is the position.
 */
#include "classifier/dialogs/TreeReportDlg.h"

#include "platform/PromptService.h"

#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>

namespace {

// kStep is both the bars' page step and the pixels each line or page action moves. kWidth and
// kHeight set the dialog's size and, through it, the scroll ranges.
constexpr int kStep = 10;
constexpr int kWidth = 560;
constexpr int kHeight = 640;

QLabel* Text(QWidget* parent, const QString& id, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(id);
    return label;
}

QPlainTextEdit* Box(QWidget* parent, const QString& id, const QString& text)
{
    auto* edit = new QPlainTextEdit(text, parent);
    edit->setObjectName(id);
    edit->setReadOnly(true);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return edit;
}

}  // namespace

CTreeReportDlg::CTreeReportDlg(const CTreeReport& report, QWidget* parent) : QDialog(parent), m_report(report)
{
    setWindowTitle(QStringLiteral("Trevik"));
    resize(kWidth, kHeight);
    m_content = new QWidget(this);
    m_list = new QListWidget(m_content);
    m_list->setObjectName(QLatin1String(kIdTrace));
    m_vBar = new QScrollBar(Qt::Vertical, this);
    m_hBar = new QScrollBar(Qt::Horizontal, this);
    m_vBar->setPageStep(kStep);
    m_hBar->setPageStep(kStep);
    // Each action a bar triggers maps to one Scroll call. For a drag, the slider's new position is
    // passed, which Qt has already set when actionTriggered arrives.
    auto hook = [this](QScrollBar* bar, Qt::Orientation orientation) {
        connect(bar, &QAbstractSlider::actionTriggered, this, [this, bar, orientation](int action) {
            switch (action) {
            case QAbstractSlider::SliderSingleStepAdd: Scroll(orientation, ScrollAction::LineTowardsEnd); break;
            case QAbstractSlider::SliderPageStepAdd: Scroll(orientation, ScrollAction::PageTowardsEnd); break;
            case QAbstractSlider::SliderSingleStepSub: Scroll(orientation, ScrollAction::LineTowardsStart); break;
            case QAbstractSlider::SliderPageStepSub: Scroll(orientation, ScrollAction::PageTowardsStart); break;
            case QAbstractSlider::SliderMove: Scroll(orientation, ScrollAction::Thumb, bar->sliderPosition()); break;
            default: break;
            }
            // The position follows the offset, not the slider's own step.
            bar->setSliderPosition(Offset(orientation));
        });
    };
    hook(m_vBar, Qt::Vertical);
    hook(m_hBar, Qt::Horizontal);
    LayOutReport();
}

void CTreeReportDlg::LayOutReport()
{
    const CTreeReport& r = m_report;
    auto* grid = new QGridLayout(m_content);
    auto* icon = new QLabel(m_content);
    icon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
    grid->addWidget(icon, 0, 0);
    grid->addWidget(Text(m_content, QLatin1String(kIdVersion), r.version), 0, 1);
    grid->addWidget(Text(m_content, QStringLiteral("1055"), r.variableNames), 1, 0, 1, 2);
    grid->addWidget(Text(m_content, QStringLiteral("1057"), r.treeFile), 2, 0, 1, 2);
    // The traces are one mark per node, in the order the nodes were read or written.
    const QString traceHint = QStringLiteral("One mark per node of the tree: ? a test, ! a leaf.");
    grid->addWidget(new QLabel(QStringLiteral("Restored tree:"), m_content), 3, 0, 1, 2);
    QWidget* restored = Box(m_content, QStringLiteral("1061"), r.restoredTree);
    restored->setToolTip(traceHint);
    grid->addWidget(restored, 4, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Saved tree:"), m_content), 5, 0, 1, 2);
    QWidget* saved = Box(m_content, QStringLiteral("1058"), r.savedTree);
    saved->setToolTip(traceHint);
    grid->addWidget(saved, 6, 0, 1, 2);
    grid->addWidget(Text(m_content, QStringLiteral("1015"), r.depthAndLeaves), 7, 0);
    grid->addWidget(Text(m_content, QStringLiteral("1071"), r.pruning), 7, 1);
    grid->addWidget(Text(m_content, QStringLiteral("1084"), r.nodes), 8, 0);
    grid->addWidget(Text(m_content, QLatin1String(kIdAccuracy), r.accuracy), 8, 1);
    grid->addWidget(Text(m_content, QStringLiteral("1062"), r.dataSet), 9, 0, 1, 2);
    grid->addWidget(m_list, 10, 0, 1, 2);
    grid->addWidget(Box(m_content, QStringLiteral("1060"), r.trace), 11, 0, 1, 2);

    ListDataFile();

    // The bar thickness comes from the vertical bar's size hint. The content fills the dialog less
    // one bar each way, with the bars along its right and bottom edges.
    const int bar = m_vBar->sizeHint().width();
    m_content->setGeometry(0, 0, width() - bar, height() - bar);
    m_vBar->setGeometry(width() - bar, 0, bar, height() - bar);
    m_hBar->setGeometry(0, height() - bar, width() - bar, bar);
    // The ranges are the dialog's size when this runs: at 560 by 640, the vertical offset runs
    // from 0 to 640 in steps of 10.
    m_vBar->setRange(0, height());
    m_hBar->setRange(0, width());
    m_vBar->setValue(0);
    m_hBar->setValue(0);
    m_vOffset = m_hOffset = 0;
}

// Splits the file into list items at each newline, taking one byte per character as Latin-1. An
// empty line gives an empty item, and a last line with no newline is still added through the
// pending flag. When the file can't be opened, a prompt names it and the list stays empty.
void CTreeReportDlg::ListDataFile()
{
    QFile file(m_report.dataFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        ShowMessage(QStringLiteral("cannot description file: ") + m_report.dataFile, PromptIcon::Exclamation);
        return;
    }
    QString line;
    bool pending = false;
    char c;
    while (file.getChar(&c)) {
        if (c == '\n') {
            m_list->addItem(line);
            line.clear();
            pending = false;
        } else {
            line += QLatin1Char(c);
            pending = true;
        }
    }
    if (pending) m_list->addItem(line);
}

int CTreeReportDlg::ScrollLimit(Qt::Orientation orientation) const
{
    return orientation == Qt::Vertical ? m_vBar->maximum() : m_hBar->maximum();
}

// Line and page actions both move by kStep, and only while the offset is below the limit (forward)
// or above 0 (back): with limit 640, offset 630 goes to 640 and then stops. A thumb move takes the
// slider's position as the offset while the current offset lies within 0 to the limit.
void CTreeReportDlg::Scroll(Qt::Orientation orientation, ScrollAction action, int thumb)
{
    int& offset = orientation == Qt::Vertical ? m_vOffset : m_hOffset;
    const int limit = ScrollLimit(orientation);
    const int before = offset;
    switch (action) {
    case ScrollAction::LineTowardsEnd:
    case ScrollAction::PageTowardsEnd:
        if (offset < limit) offset += kStep;
        break;
    case ScrollAction::LineTowardsStart:
    case ScrollAction::PageTowardsStart:
        if (offset > 0) offset -= kStep;
        break;
    case ScrollAction::Thumb:
        if (offset >= 0 && offset <= limit) offset = thumb;
        break;
    }
    // An unchanged offset means no move and no repaint. Otherwise the content widget is moved by
    // both offsets, which scrolls it, and the bar's value is set to match.
    if (offset == before) return;
    m_content->move(-m_hOffset, -m_vOffset);
    (orientation == Qt::Vertical ? m_vBar : m_hBar)->setValue(offset);
    update();
}

void InstallTreeReportDialog()
{
    // Each report gets its own dialog, run modally and destroyed when the lambda returns.
    SetTreeReportViewer([](const CTreeReport& report) {
        CTreeReportDlg dialog(report);
        dialog.exec();
    });
}

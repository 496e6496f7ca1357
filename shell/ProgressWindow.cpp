#include "shell/ProgressWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QThread>
#include <QWindow>
#include <atomic>

namespace {

std::atomic<int> g_openWindows{0};

QWidget* MainWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w)) return w;
    return nullptr;
}

constexpr int kMargin = 10;
constexpr int kBarHeight = 20;

}  // namespace

bool IsLongOperationRunning()
{
    return g_openWindows.load() > 0;
}

CProgressWindow::CProgressWindow(QWidget* owner, const QString& title, bool /*smooth*/)
    : QWidget(owner ? owner : MainWindow(), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      title_(title)
{
    ++g_openWindows;
    setObjectName(QStringLiteral("CProgressWindow"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(title_);
    setCursor(Qt::BusyCursor);

    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("11"));
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(false);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("12"));
    bar_->setTextVisible(false);
    bar_->setRange(lower_, upper_);
    bar_->setValue(0);
    frame_ = new QFrame(this);
    frame_->setObjectName(QStringLiteral("13"));
    frame_->setFrameShape(QFrame::Box);

    move(350, 200);
    SetWindowSize(2, 390);
}

CProgressWindow::~CProgressWindow()
{
    --g_openWindows;
}

void CProgressWindow::SetWindowSize(int lines, int width)
{
    const QFontMetrics fm(text_->font());
    const int textHeight = fm.lineSpacing() * lines;
    const QRect textRect(kMargin, kMargin, width, textHeight);
    const QRect barRect(textRect.left(), textRect.bottom() + 1 + kMargin, width, kBarHeight);
    // Empty with two lines; room for further lines otherwise.
    const QRect frameRect(textRect.left(), textRect.top() + kMargin + kBarHeight, width,
                          std::max(0, textHeight - 2 * kMargin - kBarHeight));
    setFixedSize(width + 2 * kMargin, textHeight + 3 * kMargin + kBarHeight);
    text_->setGeometry(textRect);
    bar_->setGeometry(barRect);
    frame_->setGeometry(frameRect);
    frame_->setVisible(frameRect.height() > 0);
}

void CProgressWindow::SetRange(int lower, int upper, int step)
{
    lower_ = lower;
    upper_ = upper;
    step_ = step;
    bar_->setRange(lower, std::max(lower, upper));
}

void CProgressWindow::StepIt()
{
    SetPos(position_ + step_);
}

int CProgressWindow::SetPos(int position)
{
    position_ = position;
    const int percent = upper_ > lower_ ? static_cast<int>((qint64(position - lower_) * 100) / (upper_ - lower_)) : 0;
    if (percent != previousPercent_) {
        previousPercent_ = percent;
        setWindowTitle(QStringLiteral("%1 [%2%]").arg(title_).arg(percent));
    }
    const int previous = bar_->value();
    // The bar stops at its ends; the caption may read more than 100%.
    bar_->setValue(std::clamp(position, bar_->minimum(), bar_->maximum()));
    PaintNow(bar_);
    return previous;
}

void CProgressWindow::SetText(const QString& text)
{
    text_->setText(text.left(511));
    PaintNow(text_);
}

void CProgressWindow::Show()
{
    show();
    // The window manager maps the window a little later; until the screen has exposed it
    // nothing can be painted, so wait for that (briefly: a screen that never exposes it
    // must not hold the work up).
    QElapsedTimer waited;
    waited.start();
    while (windowHandle() && !windowHandle()->isExposed() && waited.elapsed() < 1000) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (!windowHandle()->isExposed()) QThread::msleep(5);
    }
    PaintNow(this);
}

void CProgressWindow::PaintNow(QWidget* part)
{
    if (isVisible() && windowHandle() && windowHandle()->isExposed()) part->repaint();
}

QString CProgressWindow::Text() const
{
    return text_->text();
}
int CProgressWindow::BarValue() const
{
    return bar_->value();
}

void CProgressWindow::PeekAndPump(bool focusOnly)
{
    if (focusOnly && !hasFocus()) setFocus();
    // Shown, the window is modal and Qt keeps input from other windows; hidden, input
    // waits until the operation has returned.
    QCoreApplication::processEvents(isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
}

std::unique_ptr<CProgressWindow> ShowProgressWindow()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    auto window = std::make_unique<CProgressWindow>();
    window->Show();
    return window;
}

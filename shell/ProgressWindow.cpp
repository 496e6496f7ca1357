#include "shell/ProgressWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QThread>
#include <QWindow>
#include <atomic>
#include <exception>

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
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;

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
    const int buttonRow = cancel_ ? kButtonHeight + kMargin : 0;
    setFixedSize(width + 2 * kMargin, textHeight + 3 * kMargin + kBarHeight + buttonRow);
    if (cancel_)
        cancel_->setGeometry((width + 2 * kMargin - kButtonWidth) / 2, barRect.bottom() + 1 + kMargin, kButtonWidth,
                             kButtonHeight);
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

void CProgressWindow::AllowCancel()
{
    if (cancel_) return;
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("2"));
    cancel_->setCursor(Qt::ArrowCursor);
    connect(cancel_, &QPushButton::clicked, this, &CProgressWindow::RequestCancel);
    SetWindowSize(2, 390);
    // A child added to a window already shown stays hidden until told otherwise.
    cancel_->show();
}

void CProgressWindow::RequestCancel()
{
    cancelRequested_ = true;
    if (cancel_) cancel_->setEnabled(false);
}

void CProgressWindow::keyPressEvent(QKeyEvent* event)
{
    if (cancel_ && event->key() == Qt::Key_Escape) {
        RequestCancel();
        return;
    }
    QWidget::keyPressEvent(event);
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

namespace {

// The worker's side of a progress window: every report is queued to the window, which
// the interface thread updates; nothing here touches a widget.
class QueuedProgress final : public IProgress {
public:
    explicit QueuedProgress(CProgressWindow& window) : window_(&window) {}
    void SetRange(int lower, int upper, int step) override
    {
        Post([lower, upper, step](CProgressWindow& w) { w.SetRange(lower, upper, step); });
    }
    void StepIt() override
    {
        Post([](CProgressWindow& w) { w.StepIt(); });
    }
    void SetText(const QString& text) override
    {
        Post([text](CProgressWindow& w) { w.SetText(text); });
    }
    // The interface thread is free to paint on its own.
    void PeekAndPump() override {}
    void Show() override
    {
        Post([](CProgressWindow& w) { w.Show(); });
    }
    void Hide() override
    {
        Post([](CProgressWindow& w) { w.Hide(); });
    }
    bool CancelRequested() const override { return window_->CancelRequested(); }

private:
    template <class Fn>
    void Post(Fn fn)
    {
        QPointer<CProgressWindow> window = window_;
        QMetaObject::invokeMethod(
            window_,
            [window, fn] {
                if (window) fn(*window);
            },
            Qt::QueuedConnection);
    }
    CProgressWindow* window_;
};

}  // namespace

void RunOffInterfaceThread(CProgressWindow* window, const std::function<void(IProgress*)>& work)
{
    if (!window) {
        work(nullptr);
        return;
    }
    QueuedProgress progress(*window);
    std::exception_ptr failure;
    QEventLoop waiting;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            work(&progress);
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    QObject::connect(worker.get(), &QThread::finished, &waiting, &QEventLoop::quit, Qt::QueuedConnection);
    worker->start();
    // The window is application-modal: the loop paints the program and serves the worker's
    // questions, while user input reaches only the window and its Cancel.
    waiting.exec();
    worker->wait();
    // Reports still queued reach the window before the caller goes on.
    QCoreApplication::sendPostedEvents(window);
    if (failure) std::rethrow_exception(failure);
}

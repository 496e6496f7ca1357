#include "shell/ProgressWindow.h"

#include "shell/InterfaceThread.h"

#include <QApplication>
#include <QEventLoop>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <atomic>
#include <exception>

namespace {

std::atomic<int> g_openWindows{0};
std::function<void(CProgressWindow&)> g_shownHook;

QMainWindow* MainWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<QMainWindow*>(w)) return main;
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

void SetLongWorkShownHook(std::function<void(CProgressWindow&)> hook)
{
    g_shownHook = std::move(hook);
}

CProgressWindow::CProgressWindow(QWidget* owner, const QString& title, bool /*smooth*/)
    : QWidget(owner ? owner : MainWindow(), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_title(title)
{
    ++g_openWindows;
    setObjectName(QStringLiteral("CProgressWindow"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(m_title);
    setCursor(Qt::BusyCursor);

    m_text = new QLabel(this);
    m_text->setObjectName(QString::number(kIdText));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(false);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QString::number(kIdBar));
    m_bar->setTextVisible(false);
    m_bar->setRange(m_lower, m_upper);
    m_bar->setValue(0);
    m_frame = new QFrame(this);
    m_frame->setObjectName(QString::number(kIdFrame));
    m_frame->setFrameShape(QFrame::Box);

    move(350, 200);
    SetWindowSize(2, 390);
}

CProgressWindow::~CProgressWindow()
{
    --g_openWindows;
}

void CProgressWindow::SetWindowSize(int lines, int width)
{
    const QFontMetrics fm(m_text->font());
    const int textHeight = fm.lineSpacing() * lines;
    const QRect textRect(kMargin, kMargin, width, textHeight);
    const QRect barRect(textRect.left(), textRect.bottom() + 1 + kMargin, width, kBarHeight);
    // Empty with two lines; room for further lines otherwise.
    const QRect frameRect(textRect.left(), textRect.top() + kMargin + kBarHeight, width,
                          std::max(0, textHeight - 2 * kMargin - kBarHeight));
    const int buttonRow = m_cancel ? kButtonHeight + kMargin : 0;
    setFixedSize(width + 2 * kMargin, textHeight + 3 * kMargin + kBarHeight + buttonRow);
    if (m_cancel)
        m_cancel->setGeometry((width + 2 * kMargin - kButtonWidth) / 2, barRect.bottom() + 1 + kMargin, kButtonWidth,
                              kButtonHeight);
    m_text->setGeometry(textRect);
    m_bar->setGeometry(barRect);
    m_frame->setGeometry(frameRect);
    m_frame->setVisible(frameRect.height() > 0);
}

void CProgressWindow::SetRange(int lower, int upper, int step)
{
    m_lower = lower;
    m_upper = upper;
    m_step = step;
    m_busy = false;
    m_bar->setRange(lower, std::max(lower, upper));
}

void CProgressWindow::ShowBusy()
{
    m_busy = true;
    m_bar->setRange(0, 0);
}

void CProgressWindow::StepIt()
{
    SetPos(m_position + m_step);
}

int CProgressWindow::SetPos(int position)
{
    if (m_busy) SetRange(m_lower, m_upper, m_step);
    m_position = position;
    const int percent =
        m_upper > m_lower ? static_cast<int>((qint64(position - m_lower) * 100) / (m_upper - m_lower)) : 0;
    if (percent != m_previousPercent) {
        m_previousPercent = percent;
        setWindowTitle(QStringLiteral("%1 [%2%]").arg(m_title).arg(percent));
    }
    const int previous = m_bar->value();
    // The bar stops at its ends; the caption may read more than 100%.
    m_bar->setValue(std::clamp(position, m_bar->minimum(), m_bar->maximum()));
    return previous;
}

void CProgressWindow::SetText(const QString& text)
{
    m_text->setText(text.left(511));
}

void CProgressWindow::AllowCancel()
{
    if (m_cancel) return;
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QString::number(kIdCancel));
    m_cancel->setCursor(Qt::ArrowCursor);
    connect(m_cancel, &QPushButton::clicked, this, &CProgressWindow::RequestCancel);
    SetWindowSize(2, 390);
    // A child added to a window already shown stays hidden until told otherwise.
    m_cancel->show();
}

void CProgressWindow::RequestCancel()
{
    m_cancelRequested = true;
    if (m_cancel) m_cancel->setEnabled(false);
}

void CProgressWindow::keyPressEvent(QKeyEvent* event)
{
    if (m_cancel && event->key() == Qt::Key_Escape) {
        RequestCancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

QString CProgressWindow::Text() const
{
    return m_text->text();
}
int CProgressWindow::BarValue() const
{
    return m_bar->value();
}

namespace {

// The worker's side of a progress window: every report is queued to the window, which
// the interface thread updates; nothing here touches a widget.
class QueuedProgress final : public IProgress {
public:
    explicit QueuedProgress(CProgressWindow& window) : m_window(&window) {}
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
    // The window stays up for the whole work; the work's own showing and hiding are no
    // business of the worker.
    void Show() override {}
    void Hide() override {}
    bool CancelRequested() const override { return m_window->CancelRequested(); }

private:
    template <class Fn>
    void Post(Fn fn)
    {
        QPointer<CProgressWindow> window = m_window;
        QMetaObject::invokeMethod(
            m_window,
            [window, fn] {
                if (window) fn(*window);
            },
            Qt::QueuedConnection);
    }
    CProgressWindow* m_window;
};

// The progress of the work under way on this thread, for a long work started inside it.
thread_local IProgress* t_running = nullptr;

// The page view keeps the picture it has while the work runs: it would otherwise read the
// model the work is changing whenever the screen asks it to paint.
class StillView {
public:
    StillView()
    {
        QMainWindow* main = MainWindow();
        m_view = main ? main->centralWidget() : nullptr;
        if (m_view && m_view->updatesEnabled())
            m_view->setUpdatesEnabled(false);
        else
            m_view = nullptr;
    }
    ~StillView()
    {
        if (m_view) m_view->setUpdatesEnabled(true);
    }
    StillView(const StillView&) = delete;
    StillView& operator=(const StillView&) = delete;

private:
    QPointer<QWidget> m_view;
};

}  // namespace

WorkEnd RunLongWork(const QString& text, const std::function<void(IProgress&)>& work, bool cancellable)
{
    if (t_running) {
        work(*t_running);
        return t_running->CancelRequested() ? WorkEnd::Cancelled : WorkEnd::Done;
    }
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        NullProgress none;
        work(none);
        return WorkEnd::Done;
    }
    CProgressWindow window;
    if (cancellable) window.AllowCancel();
    window.SetText(text);
    // A work that reports no steps still shows that it goes on.
    window.ShowBusy();
    StillView still;
    // The interface thread paints the window as soon as the event loop below turns.
    window.show();
    if (g_shownHook) g_shownHook(window);

    QueuedProgress progress(window);
    std::exception_ptr failure;
    QEventLoop waiting;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        ScopedThreadWork current(progress);
        t_running = &progress;
        try {
            work(progress);
        } catch (...) {
            failure = std::current_exception();
        }
        t_running = nullptr;
    }));
    QObject::connect(worker.get(), &QThread::finished, &waiting, &QEventLoop::quit, Qt::QueuedConnection);
    worker->start();
    // The window is application-modal: the loop paints the program and serves the worker's
    // questions, while user input reaches only the window and its Cancel.
    waiting.exec();
    worker->wait();
    // Reports still queued reach the window before it goes.
    QCoreApplication::sendPostedEvents(&window);
    if (failure) std::rethrow_exception(failure);
    return window.CancelRequested() ? WorkEnd::Cancelled : WorkEnd::Done;
}

LongWorkRunner ShellLongWork()
{
    LongWorkRunner runner;
    runner.run = [](const QString& text, const LongWorkRunner::Work& work) {
        return RunLongWork(text, work) == WorkEnd::Done;
    };
    runner.ask = [](const std::function<void()>& ask) { OnInterfaceThread(ask); };
    return runner;
}

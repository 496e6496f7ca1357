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
    m_bar->setRange(lower, std::max(lower, upper));
}

void CProgressWindow::StepIt()
{
    SetPos(m_position + m_step);
}

int CProgressWindow::SetPos(int position)
{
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
    PaintNow(m_bar);
    return previous;
}

void CProgressWindow::SetText(const QString& text)
{
    m_text->setText(text.left(511));
    PaintNow(m_text);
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

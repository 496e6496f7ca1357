// The small captioned window long operations show while they run: a text line, a bar and
// the caption "<title> [<percent>%]". While it is shown it is application-modal, so the
// pumping between steps repaints the program but lets no user input reach other windows.
#pragma once

#include "platform/Progress.h"

#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QFrame;
class QPushButton;

class CProgressWindow : public QWidget, public IProgress {
    Q_OBJECT
public:
    // The ids its text, bar, frame and Cancel button are known by.
    static constexpr int kIdText = 11;
    static constexpr int kIdBar = 12;
    static constexpr int kIdFrame = 13;
    static constexpr int kIdCancel = 2;

    // Created hidden, owned by `owner` or else by the program's main window; the caller shows it.
    explicit CProgressWindow(QWidget* owner = nullptr, const QString& title = QStringLiteral("Progress"),
                             bool smooth = false);
    ~CProgressWindow() override;

    void SetRange(int lower, int upper, int step) override;
    void StepIt() override;
    // Answers the bar's previous position.
    int SetPos(int position);
    int GetPos() const { return m_position; }
    // Texts longer than 511 characters are cut.
    void SetText(const QString& text) override;
    void PeekAndPump() override { PeekAndPump(false); }
    // Shows the window and paints it at once: the work that follows may not pump events for
    // a while, and a window the screen has not exposed yet would stay blank until it does.
    void Show() override;
    void Hide() override { hide(); }
    // focusOnly: keep the keyboard focus here too.
    void PeekAndPump(bool focusOnly);

    // Gives the window a Cancel button (and Esc): the operation is asked to stop.
    void AllowCancel();
    bool CancelRequested() const override { return m_cancelRequested.load(); }

    QString Text() const;
    int BarValue() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SetWindowSize(int lines, int width);
    void RequestCancel();
    // Paints what changed now rather than at the next pump.
    void PaintNow(QWidget* part);

    QLabel* m_text;
    QProgressBar* m_bar;
    QFrame* m_frame;
    QPushButton* m_cancel = nullptr;
    std::atomic<bool> m_cancelRequested{false};
    int m_position = 0;
    int m_previousPercent = 0;
    int m_step = 1;
    int m_upper = 100;
    int m_lower = 0;
    QString m_title;
};

// A progress window shown for an operation the caller runs at once; null when the program
// has no screen (a model test), where the operation reports to no window.
std::unique_ptr<CProgressWindow> ShowProgressWindow();

// Runs `work` on a worker thread while `window` shows its progress and the interface stays
// painted; returns once the work has ended (an exception it threw is thrown again here).
// The work reports through the IProgress it is given, which passes everything on to the
// window on the interface thread and tells it when Cancel was pressed; without a window
// (no screen) the work runs at once with no progress.
void RunOffInterfaceThread(CProgressWindow* window, const std::function<void(IProgress*)>& work);

// True while any progress window exists: a long operation is running.
bool IsLongOperationRunning();

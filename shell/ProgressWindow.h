// The small captioned window long operations show while they run: a text line, a bar, the
// caption "<title> [<percent>%]" and Cancel. While it is shown it is application-modal, so
// the program keeps painting but no user input reaches other windows.
//
// Every command that may take longer than a blink runs its work through RunLongWork: on a
// worker thread, while the window says what is being done and the interface thread stays
// free to paint. Whatever the work asks of the user goes through OnInterfaceThread
// (shell/InterfaceThread.h); database work on the worker uses the worker's own connection
// (Db::ThreadConnection). Nothing pumps the event loop from inside a piece of work.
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
    void Show() override { show(); }
    void Hide() override { hide(); }

    // Gives the window a Cancel button (and Esc): the operation is asked to stop.
    void AllowCancel();
    bool CancelRequested() const override { return m_cancelRequested.load(); }

    // The bar moves to and fro, saying only that work goes on, until a range or position is
    // set.
    void ShowBusy();

    QString Text() const;
    int BarValue() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SetWindowSize(int lines, int width);
    void RequestCancel();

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
    bool m_busy = false;
    QString m_title;
};

// How a long piece of work ended for its command.
enum class WorkEnd {
    Done,       // the work ran to its end
    Cancelled,  // the user pressed Cancel: the command keeps nothing of what the work made
};

// Runs `work` on the worker thread while the progress window, with Cancel unless
// `cancellable` is false, shows `text` and whatever the work reports; returns once the work
// has ended (an exception it threw is thrown again here). While it runs no other command
// starts, and the page view keeps its picture: the work may change what the view would
// read. The work's progress answers CancelRequested once Cancel was pressed, and so does
// ThreadWorkCancelled for the waits deep in the model. Called from inside another long
// work (on its worker), the work runs at once as part of it. Without a screen (a model
// test) the work runs at once on the calling thread.
WorkEnd RunLongWork(const QString& text, const std::function<void(IProgress&)>& work, bool cancellable = true);

// RunLongWork and OnInterfaceThread, for work the model runs and asks through.
LongWorkRunner ShellLongWork();

// True while a long work runs (any progress window exists).
bool IsLongOperationRunning();

// For tests: called on the interface thread with the window of each long work once it is
// shown, before the work starts (pressing Cancel there cancels the work before it begins).
void SetLongWorkShownHook(std::function<void(CProgressWindow&)> hook);

// The small captioned window long operations show while they run: a text line, a bar and
// the caption "<title> [<percent>%]". While it is shown it is application-modal, so the
// pumping between steps repaints the program but lets no user input reach other windows.
#pragma once

#include "platform/Progress.h"

#include <QWidget>
#include <memory>

class QLabel;
class QProgressBar;
class QFrame;

class CProgressWindow : public QWidget, public IProgress {
    Q_OBJECT
public:
    // Created hidden, owned by `owner` or else by the program's main window; the caller shows it.
    explicit CProgressWindow(QWidget* owner = nullptr, const QString& title = QStringLiteral("Progress"),
                             bool smooth = false);
    ~CProgressWindow() override;

    void SetRange(int lower, int upper, int step) override;
    void StepIt() override;
    // Answers the bar's previous position.
    int SetPos(int position);
    int GetPos() const { return position_; }
    // Texts longer than 511 characters are cut.
    void SetText(const QString& text) override;
    void PeekAndPump() override { PeekAndPump(false); }
    // Shows the window and paints it at once: the work that follows may not pump events for
    // a while, and a window the screen has not exposed yet would stay blank until it does.
    void Show() override;
    void Hide() override { hide(); }
    // focusOnly: keep the keyboard focus here too.
    void PeekAndPump(bool focusOnly);

    QString Text() const;
    int BarValue() const;

private:
    void SetWindowSize(int lines, int width);
    // Paints what changed now rather than at the next pump.
    void PaintNow(QWidget* part);

    QLabel* text_;
    QProgressBar* bar_;
    QFrame* frame_;
    int position_ = 0;
    int previousPercent_ = 0;
    int step_ = 1;
    int upper_ = 100;
    int lower_ = 0;
    QString title_;
};

// A progress window shown for an operation the caller runs at once; null when the program
// has no screen (a model test), where the operation reports to no window.
std::unique_ptr<CProgressWindow> ShowProgressWindow();

// True while any progress window exists: a long operation is running.
bool IsLongOperationRunning();

// The long work of a command as a test meets it: the progress window under way, and its
// Cancel pressed as a user would press it while the work runs.
#pragma once

#include "shell/InterfaceThread.h"
#include "shell/ProgressWindow.h"

#include <QApplication>
#include <QPushButton>

namespace longwork {

// The progress window shown now, else null (interface thread).
inline CProgressWindow* Window()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<CProgressWindow*>(w); window && window->isVisible()) return window;
    return nullptr;
}

inline QPushButton* CancelButton(CProgressWindow& window)
{
    return window.findChild<QPushButton*>(QString::number(CProgressWindow::kIdCancel));
}

// Presses Cancel of the work under way, from whichever thread asks; false when there was
// no window with a Cancel to press.
inline bool PressCancel()
{
    return OnInterfaceThread([] {
        CProgressWindow* window = Window();
        QPushButton* cancel = window ? CancelButton(*window) : nullptr;
        if (!cancel || !cancel->isVisible()) return false;
        cancel->click();
        return true;
    });
}

// For its scope, every long work is cancelled as soon as its window shows; counts them.
class CancelEveryWork {
public:
    CancelEveryWork()
    {
        SetLongWorkShownHook([this](CProgressWindow& window) {
            ++cancelled;
            if (QPushButton* cancel = CancelButton(window)) cancel->click();
        });
    }
    ~CancelEveryWork() { SetLongWorkShownHook({}); }
    CancelEveryWork(const CancelEveryWork&) = delete;
    CancelEveryWork& operator=(const CancelEveryWork&) = delete;
    int cancelled = 0;
};

}  // namespace longwork

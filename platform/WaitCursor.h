// Shows the wait cursor for the lifetime of the object, when there is a screen to show
// it on (nothing happens without a GUI application, as in model tests).
#pragma once

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

class ScopedWaitCursor {
public:
    ScopedWaitCursor() : active_(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
    {
        if (active_) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~ScopedWaitCursor()
    {
        if (active_) QGuiApplication::restoreOverrideCursor();
    }
    ScopedWaitCursor(const ScopedWaitCursor&) = delete;
    ScopedWaitCursor& operator=(const ScopedWaitCursor&) = delete;

private:
    bool active_;
};

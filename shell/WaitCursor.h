// Shows the wait cursor for a scope when there is a screen to show it on.
#pragma once

#include <QApplication>
#include <QGuiApplication>

class WaitCursor {
public:
    WaitCursor()
    {
        if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            m_active = true;
        }
    }
    ~WaitCursor() { Restore(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    // Ends the wait cursor before the scope does (before a question is asked).
    void Restore()
    {
        if (m_active) QGuiApplication::restoreOverrideCursor();
        m_active = false;
    }

private:
    bool m_active = false;
};

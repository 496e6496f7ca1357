// Mouse events sent straight to a view's viewport, as the window system would deliver them.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace ViewEvents {

inline void Send(QWidget* target, QEvent::Type type, Qt::MouseButton button, const QPoint& at)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}
inline void Press(QWidget* w, const QPoint& at, Qt::MouseButton b = Qt::LeftButton)
{
    Send(w, QEvent::MouseButtonPress, b, at);
}
inline void Release(QWidget* w, const QPoint& at)
{
    Send(w, QEvent::MouseButtonRelease, Qt::LeftButton, at);
}
inline void DoubleClick(QWidget* w, const QPoint& at)
{
    Send(w, QEvent::MouseButtonDblClick, Qt::LeftButton, at);
}
// A user's double click as the window system delivers it: press, release, double click,
// release.
inline void UserDoubleClick(QWidget* w, const QPoint& at)
{
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease})
        Send(w, type, Qt::LeftButton, at);
}
inline void MoveTo(QWidget* w, const QPoint& at)
{
    QMouseEvent event(QEvent::MouseMove, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}
// Press, moves through each point, release at the last.
inline void Drag(QWidget* w, const QPoint& from, std::initializer_list<QPoint> through)
{
    Press(w, from);
    QPoint last = from;
    for (const QPoint& p : through) {
        MoveTo(w, p);
        last = p;
    }
    Release(w, last);
}

}  // namespace ViewEvents

// Work that must happen on the interface thread (a question to the user, a widget read) when
// the caller may be a worker: the call waits until the interface thread has run it.
#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <type_traits>
#include <utility>

template <class Fn>
auto OnInterfaceThread(Fn&& fn) -> decltype(fn())
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) return fn();
    using Result = decltype(fn());
    if constexpr (std::is_void_v<Result>) {
        QMetaObject::invokeMethod(app, std::forward<Fn>(fn), Qt::BlockingQueuedConnection);
    } else {
        Result result{};
        QMetaObject::invokeMethod(app, [&] { result = fn(); }, Qt::BlockingQueuedConnection);
        return result;
    }
}

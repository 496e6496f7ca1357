// Answers modal dialogs as they open: each queued step runs on the next dialog that becomes
// the active modal widget, innermost first, so a step that clicks a button opening another
// dialog sees the following step answer it before the click returns. A dialog that opens
// with no step left is cancelled and counted, so a test never hangs.
#pragma once

#include "platform/dialogs/OkCancel.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <deque>
#include <functional>

class ModalScript {
public:
    using Step = std::function<void(QDialog&)>;

    ModalScript() { Arm(); }

    ModalScript& Then(Step step)
    {
        m_steps.push_back(std::move(step));
        return *this;
    }
    // The object names of the dialogs answered, in the order they opened.
    const QStringList& seen() const { return m_seen; }
    int unexpected() const { return m_unexpected; }
    size_t pending() const { return m_steps.size(); }

    static void SetText(QDialog& dialog, const char* id, const QString& text)
    {
        dialog.findChild<QLineEdit*>(QLatin1String(id))->setText(text);
    }
    static void Click(QDialog& dialog, const char* id)
    {
        QMetaObject::invokeMethod(dialog.findChild<QPushButton*>(QLatin1String(id)), "click");
    }
    static void Check(QDialog& dialog, const char* id)
    {
        dialog.findChild<QRadioButton*>(QLatin1String(id))->setChecked(true);
    }
    // The same for dialogs whose controls are named by their numbers.
    static void SetText(QDialog& dialog, int id, const QString& text)
    {
        dialog.findChild<QLineEdit*>(QString::number(id))->setText(text);
    }
    static void Click(QDialog& dialog, int id)
    {
        QMetaObject::invokeMethod(dialog.findChild<QPushButton*>(QString::number(id)), "click");
    }
    static void Ok(QDialog& dialog) { Click(dialog, kOkButtonId); }
    static void Cancel(QDialog& dialog) { dialog.reject(); }

private:
    // A fresh single shot each time: a repeating timer does not fire again while its own
    // handler runs, and a step's click runs the nested dialog inside that handler.
    void Arm()
    {
        QTimer::singleShot(1, &m_context, [this] { Poll(); });
    }

    void Poll()
    {
        Arm();
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        if (dialog->property("running").toBool()) return;  // its step is still at work
        if (dialog->property("scripted").toBool()) {
            // A step left its dialog open: give up on it after a while.
            if (dialog != m_stuck) {
                m_stuck = dialog;
                m_stuckSince.start();
            } else if (m_stuckSince.elapsed() > 3000) {
                ++m_unexpected;
                dialog->reject();
            }
            return;
        }
        dialog->setProperty("scripted", true);
        m_seen.append(dialog->objectName());
        if (m_steps.empty()) {
            ++m_unexpected;
            dialog->reject();
            return;
        }
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        const QPointer<QDialog> guard(dialog);
        dialog->setProperty("running", true);
        step(*dialog);
        if (guard) guard->setProperty("running", false);
    }

    QObject m_context;
    QDialog* m_stuck = nullptr;
    QElapsedTimer m_stuckSince;
    std::deque<Step> m_steps;
    QStringList m_seen;
    int m_unexpected = 0;
};

// Long work run at once for a model test, with its user pressing Cancel once the work
// reports a given step.
#pragma once

#include "platform/Progress.h"

#include <QString>
#include <utility>

// Runs the work at once; Cancel is pressed once the work says `text`.
inline LongWorkRunner CancelledAt(const QString& text)
{
    class Pressing final : public IProgress {
    public:
        explicit Pressing(QString at) : m_at(std::move(at)) {}
        void SetRange(int, int, int) override {}
        void StepIt() override {}
        void SetText(const QString& text) override { pressed = pressed || text == m_at; }
        bool CancelRequested() const override { return pressed; }
        bool pressed = false;

    private:
        QString m_at;
    };
    LongWorkRunner runner;
    runner.run = [text](const QString&, const LongWorkRunner::Work& work) {
        Pressing progress(text);
        work(progress);
        return !progress.pressed;
    };
    return runner;
}

// What long model operations report their progress to. The caller passes it in: the
// shell's progress window implements it; model code and tests use NullProgress or a
// recording fake. Model code never makes or shows a window of its own.
#pragma once

#include <QString>

class IProgress {
public:
    virtual ~IProgress() = default;
    virtual void SetRange(int lower, int upper, int step) = 0;
    virtual void StepIt() = 0;
    virtual void SetText(const QString& text) = 0;
    // Lets pending paint events through without letting user input reach other windows.
    virtual void PeekAndPump() = 0;
    // A progress window is created hidden and shown only while its operation runs.
    virtual void Show() {}
    virtual void Hide() {}
    // True once the user asked the operation to stop; it stops at its next safe point and
    // leaves what it was given as it found it. May be asked from any thread.
    virtual bool CancelRequested() const { return false; }
};

class NullProgress final : public IProgress {
public:
    void SetRange(int, int, int) override {}
    void StepIt() override {}
    void SetText(const QString&) override {}
    void PeekAndPump() override {}
};

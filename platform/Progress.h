// What long model operations report their progress to. The caller passes it in: the
// shell's progress window implements it; model code and tests use NullProgress or a
// recording fake. Model code never makes or shows a window of its own.
#pragma once

#include <QString>
#include <functional>

class IProgress {
public:
    virtual ~IProgress() = default;
    virtual void SetRange(int lower, int upper, int step) = 0;
    virtual void StepIt() = 0;
    virtual void SetText(const QString& text) = 0;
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
};

// The progress of the long work the calling thread runs for the user, for the waits deep in
// the model that no progress is handed to (a child process, a scanner's answer): they end
// early once the user has cancelled. The worker that runs the work sets it for its lifetime.
class ScopedThreadWork {
public:
    explicit ScopedThreadWork(const IProgress& work);
    ~ScopedThreadWork();
    ScopedThreadWork(const ScopedThreadWork&) = delete;
    ScopedThreadWork& operator=(const ScopedThreadWork&) = delete;

private:
    const IProgress* m_outer;
};
// True when the calling thread runs long work whose user has pressed Cancel.
bool ThreadWorkCancelled();

// How a command has its long work run and what the work asks put to the user. The shell
// runs the work on its worker with the progress window and Cancel, and asks on the
// interface thread; left empty, the work runs at once with no progress and asks at once.
struct LongWorkRunner {
    using Work = std::function<void(IProgress&)>;
    std::function<bool(const QString& text, const Work& work)> run;
    std::function<void(const std::function<void()>& ask)> ask;

    // False when the user cancelled.
    bool Run(const QString& text, const Work& work) const;
    void Ask(const std::function<void()>& question) const;
};

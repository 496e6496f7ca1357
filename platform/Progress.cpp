#include "platform/Progress.h"

#include <mutex>

namespace {
std::mutex makerMutex;
ProgressWindowMaker& Maker()
{
    static ProgressWindowMaker maker;
    return maker;
}
}  // namespace

void SetProgressWindowMaker(ProgressWindowMaker maker)
{
    std::lock_guard lock(makerMutex);
    Maker() = std::move(maker);
}

std::unique_ptr<IProgress> MakeProgressWindow()
{
    ProgressWindowMaker maker;
    {
        std::lock_guard lock(makerMutex);
        maker = Maker();
    }
    std::unique_ptr<IProgress> window = maker ? maker() : nullptr;
    return window ? std::move(window) : std::make_unique<NullProgress>();
}

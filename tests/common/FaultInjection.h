// Fault injection for tests. ScopedKillPoint stops an operation at one of its fault points
// as a killed process would stop there: the operation throws KilledAt out of that point,
// and the test looks at what is left. ScopedFaultAction runs the test's own code there
// (another connection saving, say) and lets the operation go on.
#pragma once

#include "platform/FaultPoint.h"

#include <functional>
#include <string>

struct KilledAt {
    std::string point;
};

class ScopedKillPoint {
public:
    explicit ScopedKillPoint(std::string point)
    {
        m_previous = FaultPoint::SetHook([point = std::move(point)](const char* name) {
            if (point == name) throw KilledAt{point};
        });
    }
    ~ScopedKillPoint() { FaultPoint::SetHook(std::move(m_previous)); }
    ScopedKillPoint(const ScopedKillPoint&) = delete;
    ScopedKillPoint& operator=(const ScopedKillPoint&) = delete;

private:
    FaultPoint::Hook m_previous;
};

class ScopedFaultAction {
public:
    ScopedFaultAction(std::string point, std::function<void()> action)
    {
        m_previous = FaultPoint::SetHook([point = std::move(point), action = std::move(action)](const char* name) {
            if (point == name) action();
        });
    }
    ~ScopedFaultAction() { FaultPoint::SetHook(std::move(m_previous)); }
    ScopedFaultAction(const ScopedFaultAction&) = delete;
    ScopedFaultAction& operator=(const ScopedFaultAction&) = delete;

private:
    FaultPoint::Hook m_previous;
};

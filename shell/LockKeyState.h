// The state of the three lock keys, for the status bar's CAP, NUM and SCRL panes. Only the
// X11 platform plugin offers a query for it (through XKB's named indicators); under any
// other plugin the state is unknown and the panes stay empty rather than guess.
#pragma once

#include <memory>
#include <optional>

enum class LockKey {
    CapsLock,
    NumLock,
    ScrollLock
};

class ILockKeyState {
public:
    virtual ~ILockKeyState() = default;
    // Whether the key's lock is on; nothing when the platform or the keyboard cannot tell.
    virtual std::optional<bool> IsOn(LockKey key) = 0;
};

// The X11 query when the application runs on the xcb plugin with an X display, else one
// that knows nothing.
std::unique_ptr<ILockKeyState> CreatePlatformLockKeyState();

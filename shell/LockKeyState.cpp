#include "shell/LockKeyState.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

// Xlib's macros (None, Bool, KeyPress...) clash with Qt's names: included last, used only here.
#include <X11/XKBlib.h>

namespace {

class CUnknownLockKeyState : public ILockKeyState {
public:
    std::optional<bool> IsOn(LockKey) override { return std::nullopt; }
};

// Reads the keyboard's LEDs by their XKB names on the display the application uses, so it
// sees what the user sees whichever modifier a keymap binds to each lock.
class CX11LockKeyState : public ILockKeyState {
public:
    explicit CX11LockKeyState(Display* display) : m_display(display)
    {
        m_atoms[0] = XInternAtom(display, "Caps Lock", False);
        m_atoms[1] = XInternAtom(display, "Num Lock", False);
        m_atoms[2] = XInternAtom(display, "Scroll Lock", False);
    }

    std::optional<bool> IsOn(LockKey key) override
    {
        const Atom name = m_atoms[static_cast<int>(key)];
        Bool on = False;
        // False when the server has no XKB or the keyboard has no indicator of that name.
        if (name == 0 || !XkbGetNamedIndicator(m_display, name, nullptr, &on, nullptr, nullptr)) return std::nullopt;
        return on != False;
    }

private:
    Display* m_display;
    Atom m_atoms[3] = {};
};

}  // namespace

std::unique_ptr<ILockKeyState> CreatePlatformLockKeyState()
{
    if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
        if (Display* display = x11->display()) return std::make_unique<CX11LockKeyState>(display);
    }
    return std::make_unique<CUnknownLockKeyState>();
}

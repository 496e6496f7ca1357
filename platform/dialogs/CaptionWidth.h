// Dialogs laid out tight around a few controls are often narrower than their captions, and
// the window manager then cuts the caption to something like "Sel...rocess Type". The filter
// below widens every dialog, as it is shown, to the width its caption needs in a title bar.
#pragma once

#include <QObject>

class QString;
class QWidget;

// The width in pixels a window needs to show the caption whole in its title bar: the caption
// in a bold face of the window's font, with room for the window icon and three buttons.
int CaptionWidth(const QWidget& window, const QString& caption);

// Widens a dialog that is about to be shown to CaptionWidth of its title, keeping its centre;
// dialogs of a fixed width, or already wide enough, are left as they are. Install it on the
// application to cover every dialog.
class CaptionWidthFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

#include "platform/dialogs/CaptionWidth.h"

#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <algorithm>

int CaptionWidth(const QWidget& window, const QString& caption)
{
    QFont font = window.font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    // Title bars differ between window managers: an icon and three buttons about a line
    // high each, with some margin, hold for the common ones.
    const int buttons = 4 * (metrics.height() + 8);
    return metrics.horizontalAdvance(caption) + buttons + 24;
}

bool CaptionWidthFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Show) return false;
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (!dialog || !dialog->isWindow() || dialog->windowTitle().isEmpty()) return false;
    const int needed = std::min(CaptionWidth(*dialog, dialog->windowTitle()), dialog->maximumWidth());
    const int grow = needed - dialog->width();
    if (grow <= 0) return false;
    dialog->resize(needed, dialog->height());
    dialog->move(std::max(0, dialog->x() - grow / 2), dialog->y());
    return false;
}

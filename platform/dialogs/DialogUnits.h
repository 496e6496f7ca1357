// Dialog layouts are given in dialog units, so they scale with the font; turned into pixels of the dialog's font:
// a horizontal unit is a quarter of the average character width, a vertical one an eighth
// of the character height.
#pragma once

#include <QFontMetrics>
#include <QSize>
#include <QWidget>

inline QSize DialogUnitsToPixels(const QWidget& widget, int width, int height)
{
    const QFontMetrics metrics(widget.font());
    return QSize(width * metrics.averageCharWidth() / 4, height * metrics.height() / 8);
}

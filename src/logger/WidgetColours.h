#pragma once
// Back and fore colours of side-bar widgets as the logger code sets them:
// a button's face, a frame's or picture's area, a label's text. The colour
// is set in the widget's own palette, so it shows whatever its parent has.

#include <QColor>
#include <QPalette>
#include <QWidget>

#include "platform/qt/QtText.h"

namespace logger {

// The background (a frame's area and a button's face alike).
inline void SetBackColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    palette.setColor(QPalette::Button, color);
    widget->setPalette(palette);
}

inline QColor BackColor(const QWidget* widget)
{
    return widget->palette().color(QPalette::Window);
}

inline void SetForeColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

using platform::Q;

} // namespace logger

// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_EFFECTS_WIDGETSOURCE_P_H
#define EASEL_EFFECTS_WIDGETSOURCE_P_H

#include <QApplication>
#include <QGraphicsEffect>
#include <QWidget>

namespace Easel {

/*
 * The widget that \a effect is installed on, or null when its source is a graphics item.
 *
 * Qt paints a widget source through a painter state of its own, which drops any clip that an
 * effect sets before drawSource(); an effect that clips must draw such a source's pixmap
 * instead. Qt tells an effect only that its source changed, not what it is, so the clip effects
 * ask once after each change, among the application's widgets.
 */
inline QWidget *widgetWithEffect(const QGraphicsEffect *effect)
{
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets) {
        if (widget->graphicsEffect() == effect)
            return widget;
    }
    return nullptr;
}

} // namespace Easel

#endif // EASEL_EFFECTS_WIDGETSOURCE_P_H

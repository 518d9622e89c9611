// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_EFFECTS_WIDGETSOURCE_P_H
#define EASEL_EFFECTS_WIDGETSOURCE_P_H

#include <QApplication>
#include <QGraphicsEffect>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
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

/*
 * Whether \a effect's source is a widget: looked up at the first draw after a change of source
 * (\a known false) and kept in \a widget until the next change.
 */
inline bool sourceIsWidget(const QGraphicsEffect *effect, QPointer<QWidget> &widget, bool &known)
{
    if (!known) {
        widget = widgetWithEffect(effect);
        known = true;
    }
    return !widget.isNull();
}

/*
 * Draws an effect's source on \a painter: a widget source through its pixmap (\a sourcePixmap,
 * given a place for the offset), since Qt would drop a clip set on the painter and, on a painter
 * of another device than the window's (QWidget::render onto an image), move the widget by its
 * position a second time; an item source through \a drawSource, as Qt's own effects do.
 */
template<typename DrawSource, typename SourcePixmap>
void drawUnderClip(
    QPainter *painter, bool widgetSource, DrawSource drawSource, SourcePixmap sourcePixmap)
{
    if (!widgetSource) {
        drawSource();
        return;
    }
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(&offset);
    painter->drawPixmap(offset, pixmap);
}

} // namespace Easel

#endif // EASEL_EFFECTS_WIDGETSOURCE_P_H

// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_EFFECTS_WIDGETSOURCE_P_H
#define EASEL_EFFECTS_WIDGETSOURCE_P_H

#include <QApplication>
#include <QEvent>
#include <QGraphicsEffect>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTransform>
#include <QWidget>

#include <cmath>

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
 * The widget that is \a effect's source, or null when it is a graphics item: looked up as
 * sourceIsWidget() does.
 */
inline QWidget *sourceWidget(const QGraphicsEffect *effect, QPointer<QWidget> &widget, bool &known)
{
    return sourceIsWidget(effect, widget, known) ? widget.data() : nullptr;
}

/*
 * Notes whether the widget it watches is sent a paint event while the watch lives; it lets every
 * event through.
 */
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget *widget) : m_widget(widget) { widget->installEventFilter(this); }
    ~PaintWatch() override
    {
        if (m_widget)
            m_widget->removeEventFilter(this);
    }
    PaintWatch(const PaintWatch &) = delete;
    PaintWatch &operator=(const PaintWatch &) = delete;

    bool painted() const { return m_painted; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            m_painted = true;
        return false;
    }

private:
    QPointer<QWidget> m_widget;
    bool m_painted = false;
};

/*
 * Renders \a widget at \a offset on \a target (a paint device or a painter) as the root of a render
 * is drawn, by QWidget::render() with its usual flags and by QGraphicsProxyWidget: its whole
 * rectangle, its window background and its children.
 */
template<typename Target> void renderAsRoot(QWidget *widget, Target *target, const QPoint &offset)
{
    widget->render(target, offset, QRegion(widget->rect()),
        QWidget::DrawWindowBackground | QWidget::DrawChildren);
}

/*
 * Draws an effect's source on \a painter: an item source through \a drawSource, as Qt's own
 * effects do; a widget source (\a widget not null) through its image.
 *
 * Qt's drawing of a widget source goes wrong in several places: it drops a clip set on the
 * painter; on a painter of another device than the window's (QWidget::render onto an image, a
 * QGraphicsProxyWidget, an effect on a parent rendering its source) it moves the widget by its
 * offset a second time; and on the window, a widget with an effect of its own inside the source
 * is not painted at all. Qt's image of the source (\a sourcePixmap, given a place for the offset)
 * is right in all these, except while the widget is itself the one being rendered onto a painter:
 * Qt then renders nothing of it for the image. The image is rendered again in that case, as the
 * root of that render would be: the whole widget, its window background and its children.
 */
template<typename DrawSource, typename SourcePixmap>
void drawUnderClip(
    QPainter *painter, QWidget *widget, DrawSource drawSource, SourcePixmap sourcePixmap)
{
    if (!widget) {
        drawSource();
        return;
    }
    // The widget's painting may delete it, or the effect that calls this.
    const QPointer<QWidget> alive(widget);
    QPoint offset;
    QPixmap pixmap;
    bool rendered = false;
    {
        const PaintWatch watch(widget);
        pixmap = sourcePixmap(&offset);
        rendered = watch.painted();
    }
    if (!rendered && alive && !pixmap.isNull()) {
        pixmap.fill(Qt::transparent);
        renderAsRoot(alive, &pixmap, QPoint());
    }
    painter->drawPixmap(offset, pixmap);
}

/*
 * The shift by which \a world moves, in \a shift, when it only moves by whole units that a QPoint
 * holds.
 */
inline bool isWholeShift(const QTransform &world, QPoint *shift)
{
    const auto whole
        = [](qreal value) { return std::abs(value) <= 1e9 && value == std::floor(value); };
    if (world.type() != QTransform::TxTranslate || !whole(world.dx()) || !whole(world.dy()))
        return false;
    *shift = QPoint(int(world.dx()), int(world.dy()));
    return true;
}

/*
 * Renders \a widget, an effect's source, with its children onto \a painter at the origin of the
 * painter's coordinates: without its window background, as Qt's image of the source is made, or,
 * where the widget is itself the one being rendered and Qt renders nothing of it so, as the root
 * of that render (see drawUnderClip()).
 */
inline void renderWidgetSource(QPainter *painter, QWidget *widget)
{
    const QPointer<QWidget> alive(widget);
    // Qt clips an effect on a child of the widget to where the target offset alone puts the
    // child, whatever the painter's transform: a shift by whole units is given as that offset.
    const QTransform world = painter->worldTransform();
    QPoint shift;
    if (isWholeShift(world, &shift))
        painter->setWorldTransform(QTransform());
    bool rendered = false;
    {
        const PaintWatch watch(widget);
        widget->render(painter, shift, QRegion(), QWidget::DrawChildren);
        rendered = watch.painted();
    }
    if (!rendered && alive)
        renderAsRoot(alive, painter, shift);
    painter->setWorldTransform(world);
}

} // namespace Easel

#endif // EASEL_EFFECTS_WIDGETSOURCE_P_H

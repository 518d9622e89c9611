// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_EFFECTS_WIDGETSOURCE_P_H
#define EASEL_EFFECTS_WIDGETSOURCE_P_H

#include "common/imagelimits_p.h"
#include "common/painterguards_p.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsEffect>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTransform>
#include <QWidget>
#include <QtMath>

#include <algorithm>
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
 * Whether an effect may leave a widget source to Qt's own drawing (drawSource()) in the one place
 * where only that is right; the clip effects may not, since Qt drops a clip set on the painter.
 */
enum class QtDrawing
{
    Allowed,
    Refused,
};

/*
 * Draws an effect's source on \a painter: an item source through \a drawSource, as Qt's own
 * effects do; a widget source (\a widget not null) through its image, rendered at the ratio of
 * the painter's device as Qt renders the source's image (QGraphicsEffect::sourcePixmap()).
 *
 * Qt's drawing of a widget source goes wrong in several places: it drops a clip set on the
 * painter; on a painter of another device than the window's (QWidget::render onto an image, an
 * effect on a parent rendering its source) it moves the widget by its offset a second time; and
 * on the window, a widget with an effect of its own inside the source is not painted at all. The
 * widget's image is right in all these, except while the widget is itself the one being rendered
 * onto a painter (QWidget::render, a QGraphicsProxyWidget): Qt then renders nothing of it for the
 * image. It is rendered again in that case as the root of that render is drawn, the whole widget,
 * its window background and its children, except on a widget's painter (a proxy in a view): there
 * Qt clips what the effect draws as if the item stood at the view's origin, and only its own
 * drawing, where \a qtDrawing allows it, shows the whole widget.
 */
template<typename DrawSource>
void drawUnderClip(QPainter *painter, QWidget *widget, DrawSource drawSource, QtDrawing qtDrawing)
{
    if (!widget) {
        drawSource();
        return;
    }
    const QPaintDevice *device = painter->device();
    const qreal ratio = device ? device->devicePixelRatioF() : 1.0;
    QPixmap pixmap(widget->size() * ratio);
    if (pixmap.isNull())
        return;
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    // The widget's painting may delete it, or the effect that calls this.
    const QPointer<QWidget> alive(widget);
    bool rendered = false;
    {
        const PaintWatch watch(widget);
        widget->render(&pixmap, QPoint(), QRegion(), QWidget::DrawChildren);
        rendered = watch.painted();
    }
    if (!rendered && alive) {
        // Nothing of the host ran, so the effect is still there to draw its source.
        if (qtDrawing == QtDrawing::Allowed && device && device->devType() == QInternal::Widget) {
            drawSource();
            return;
        }
        pixmap.fill(Qt::transparent);
        renderAsRoot(alive, &pixmap, QPoint());
    }
    painter->drawPixmap(QPoint(0, 0), pixmap);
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

// Whether a widget inside \a widget carries an effect of its own.
inline bool holdsWidgetEffects(const QWidget *widget)
{
    const QList<QWidget *> inside = widget->findChildren<QWidget *>();
    return std::any_of(inside.cbegin(), inside.cend(), [](const QWidget *child) {
        const QGraphicsEffect *effect = child->graphicsEffect();
        return effect && effect->isEnabled();
    });
}

/*
 * Renders \a widget at \a offset on \a painter: without its window background, as Qt's image of
 * an effect's source is made, or, where the widget is itself the one being rendered and Qt renders
 * nothing of it so, as the root of that render (see drawUnderClip()).
 */
inline void renderWidgetAt(QPainter *painter, QWidget *widget, const QPoint &offset)
{
    const QPointer<QWidget> alive(widget);
    bool rendered = false;
    {
        const PaintWatch watch(widget);
        widget->render(painter, offset, QRegion(), QWidget::DrawChildren);
        rendered = watch.painted();
    }
    if (!rendered && alive)
        renderAsRoot(alive, painter, offset);
}

/*
 * Renders \a widget, an effect's source, with its children onto \a painter at the origin of the
 * painter's coordinates, as renderWidgetAt() does.
 *
 * Qt clips an effect on a child of the widget to where the target offset alone puts the child, in
 * the device's own pixels, whatever the painter's transform. A shift by whole units is therefore
 * given as the target offset; where the painter also zooms, a widget that holds such effects is
 * rendered onto an image of that zoom first, which is then drawn one pixel on one device pixel.
 */
inline void renderWidgetSource(QPainter *painter, QWidget *widget)
{
    const TransformRestorer restorer(*painter);
    const QTransform world = painter->worldTransform();
    QPoint shift;
    if (isWholeShift(world, &shift)) {
        painter->setWorldTransform(QTransform());
        renderWidgetAt(painter, widget, shift);
        return;
    }
    const qreal zoom = world.m11();
    if (world.type() != QTransform::TxScale || world.m22() != zoom || !(zoom > 0)
        || !isWholeShift(QTransform::fromTranslate(world.dx(), world.dy()), &shift)
        || !fitsImage(double(widget->width()) * zoom, double(widget->height()) * zoom)
        || !holdsWidgetEffects(widget)) {
        renderWidgetAt(painter, widget, QPoint());
        return;
    }
    QImage image(QSize(qCeil(widget->width() * zoom), qCeil(widget->height() * zoom)),
        QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        renderWidgetAt(painter, widget, QPoint());
        return;
    }
    image.setDevicePixelRatio(zoom);
    image.fill(Qt::transparent);
    {
        QPainter imagePainter(&image);
        imagePainter.setRenderHints(painter->renderHints());
        renderWidgetAt(&imagePainter, widget, QPoint());
    }
    image.setDevicePixelRatio(1);
    painter->setWorldTransform(QTransform::fromTranslate(shift.x(), shift.y()));
    painter->drawImage(QPoint(0, 0), image);
}

} // namespace Easel

#endif // EASEL_EFFECTS_WIDGETSOURCE_P_H

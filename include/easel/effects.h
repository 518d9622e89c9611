// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_EFFECTS_H
#define EASEL_EFFECTS_H

#include <easel/easel_export.h>
#include <easel/version.h>

#include <QColor>
#include <QGraphicsEffect>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QTransform>

#include <memory>

/*!
 * \file effects.h
 * \brief Graphics effects that change how a QGraphicsItem or QWidget is painted.
 *
 * Attach an effect with QGraphicsItem::setGraphicsEffect() or QWidget::setGraphicsEffect(); the
 * item or widget then owns it. A non-null \a parent given to a constructor owns the effect too,
 * in the ordinary QObject way. Qt calls each effect's draw() whenever it paints the source; the
 * host never does.
 *
 * Setters store their value and request no repaint: a new value shows at the next repaint of the
 * source, which the host asks for when it wants it (QGraphicsItem::update()). Only the shadow's
 * reach (distance and blur radius) changes its bounding rectangle, which repaints the source. A
 * setter given the value held does nothing at all, so a source may apply its effect's settings in
 * its own paint without being painted again. Every draw() leaves the painter it was given in the
 * state it found it. No value is validated: empty rectangles, invalid colours and negative sizes
 * are used as given, with the results stated below.
 *
 * All effects live on the GUI thread, as Qt requires of QGraphicsEffect.
 */

QT_BEGIN_NAMESPACE
class QPainter;
QT_END_NAMESPACE

namespace Easel {
class NoiseGenerator;
class RetainedShadow;
} // namespace Easel

// Hidden from moc as in cacheddrawer.h, so that the meta-objects carry the plain class names.
#ifndef Q_MOC_RUN
namespace Easel {
#endif

/*!
 * \brief Fills the source's bounding rectangle with one colour, then draws the source on top.
 *
 * The fill covers exactly the source's bounding rectangle in logical coordinates and is made at
 * full opacity whatever the painter's opacity, so that only the colour's own alpha makes it
 * translucent; the source itself is drawn at the painter's opacity. The fill is made on every
 * draw, also with a fully transparent or invalid colour.
 *
 * On a widget the fill lies beneath the widget's own painting and its children's, however the
 * widget is drawn: in its window, grabbed, rendered (itself or a parent) with QWidget::render(),
 * in a scene through QGraphicsProxyWidget, or inside the source of another effect. A widget that
 * is itself the one rendered is drawn as QWidget::render() draws it by default, with its window
 * background, whatever render flags the host gave: the effect cannot see them. In a proxy in a
 * view Qt clips what an effect draws as if the item stood at the view's origin; there the effect
 * leaves the widget to Qt's own drawing, and only the fill can come out cut.
 */
class EASEL_EXPORT GraphicsEffectBackgroundColor : public QGraphicsEffect
{
    Q_OBJECT
    /*!
     * \brief The fill colour, read with backgroundColor() and written with setBackgroundColor().
     */
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor NOTIFY
            backgroundColorChanged)

public:
    /*!
     * \brief Creates the effect with the fill colour \a backgroundColor.
     */
    explicit GraphicsEffectBackgroundColor(QColor backgroundColor, QObject *parent = nullptr);
    ~GraphicsEffectBackgroundColor() override;

    /*!
     * \brief Returns the fill colour, as it was set.
     */
    QColor backgroundColor() const;

    /*!
     * \brief Sets the fill colour to \a backgroundColor, used unchanged (any colour model, any
     * alpha), and emits backgroundColorChanged() if it differs from the colour held.
     */
    void setBackgroundColor(QColor backgroundColor);

Q_SIGNALS:
    /*!
     * \brief Emitted when setBackgroundColor() changes the fill colour, with the new colour.
     */
    void backgroundColorChanged(const QColor &backgroundColor);

protected:
    /*!
     * \brief Draws the source through \a painter as the class description says.
     */
    void draw(QPainter *painter) override;
    /*!
     * \brief Notes that the source was attached or detached (\a flags), so that the next draw
     * looks again whether it is a widget.
     */
    void sourceChanged(ChangeFlags flags) override;

private:
    QColor m_backgroundColor;
    // The widget the effect is installed on (null on an item), looked up after each change of
    // source: drawn on a painter of another device, Qt moves a widget source by its position a
    // second time, so an image of the widget is drawn instead.
    QPointer<QWidget> m_sourceWidget;
    bool m_sourceKnown = false;
};

/*!
 * \brief Draws the source clipped to one fixed rectangle.
 *
 * The rectangle is taken in the source's logical coordinates and narrows the clip that the
 * painter already carries: the target rectangle of QGraphicsScene::render(), the shape of a
 * parent item with QGraphicsItem::ItemClipsChildrenToShape, a view's exposed area. The effect
 * only removes pixels: nothing shows that the source without the effect would not show. On a
 * painter whose clip is off (QPainter::hasClipping() false) the rectangle alone clips. The source
 * is drawn on every draw, even when the rectangle is empty or lies outside it; clipping alone
 * decides what shows.
 *
 * The rectangle used to replace the painter's clip (Qt::ReplaceClip), so that the effect painted
 * outside the render target or the clipping parent; it is now intersected with that clip
 * (Qt::IntersectClip), and replaces it only where the painter has none.
 *
 * Qt paints a widget through a painter state of its own, which would drop the clip; on a
 * widget the effect draws an image of the widget under the clip instead, rendered as
 * QGraphicsEffect::sourcePixmap() renders it, so a widget is clipped as an item is. A widget that
 * is itself the one rendered (QWidget::render(), a QGraphicsProxyWidget) is drawn as such a
 * render draws it by default, with its window background.
 */
class EASEL_EXPORT GraphicsEffectClip : public QGraphicsEffect
{
    Q_OBJECT
    /*!
     * \brief The clip rectangle, read with clipRect() and written with setClipRect().
     */
    Q_PROPERTY(QRectF clipRect READ clipRect WRITE setClipRect NOTIFY clipRectChanged)

public:
    /*!
     * \brief Creates the effect that clips to \a clipRect.
     */
    explicit GraphicsEffectClip(QRectF clipRect, QObject *parent = nullptr);
    ~GraphicsEffectClip() override;

    /*!
     * \brief Returns the clip rectangle, as it was set.
     */
    QRectF clipRect() const;

    /*!
     * \brief Sets the clip rectangle to \a clipRect, in the source's logical coordinates, and
     * emits clipRectChanged() if it differs from the rectangle held (compared exactly, not with
     * Qt's fuzzy comparison, as the rectangle is stored as given).
     */
    void setClipRect(QRectF clipRect);

Q_SIGNALS:
    /*!
     * \brief Emitted when setClipRect() changes the clip rectangle, with the new rectangle.
     */
    void clipRectChanged(const QRectF &clipRect);

protected:
    /*!
     * \brief Draws the source through \a painter as the class description says.
     */
    void draw(QPainter *painter) override;
    /*!
     * \brief Notes that the source was attached or detached (\a flags), so that the next draw
     * looks again whether it is a widget.
     */
    void sourceChanged(ChangeFlags flags) override;

private:
    QRectF m_clipRect;
    // The widget the effect is installed on (null on an item), looked up after each change of
    // source: a widget drops a clip set before its source is drawn, so its pixmap is drawn.
    QPointer<QWidget> m_sourceWidget;
    bool m_sourceKnown = false;
};

/*!
 * \brief Draws the source clipped to a painter path rotated about a pivot point.
 *
 * At every draw the clip path is rotated by angle() degrees about the pivot point (both in the
 * path's own coordinates), then mapped through the path transform into the source's logical
 * coordinates, and intersected with the source's bounding rectangle. The result narrows the clip
 * that the painter carries, as for GraphicsEffectClip: it used to replace it (Qt::ReplaceClip),
 * and is now intersected with it (Qt::IntersectClip), so that nothing shows outside the host's
 * clip; on a painter whose clip is off it clips alone. Where the clip comes out empty (an empty
 * path, one that misses the source, or an angle that is NaN or infinite) nothing of the source
 * is drawn, and the painter is not touched.
 *
 * Path, pivot and transform are fixed at construction; the angle can change, also through the
 * \c angle property, which a plain QPropertyAnimation can drive.
 *
 * Paths of any size are cut exactly where they cross the source; one placed beyond the range of
 * doubles clips to nothing. On a widget an image of the widget is drawn under the clip, as for
 * GraphicsEffectClip.
 */
class EASEL_EXPORT GraphicsEffectClipPathRotated : public QGraphicsEffect
{
    Q_OBJECT
    /*!
     * \brief The rotation of the clip path in degrees, read with angle() and written with
     * setAngle(), so that a QPropertyAnimation can turn it.
     */
    Q_PROPERTY(double angle READ angle WRITE setAngle NOTIFY angleChanged)

public:
    /*!
     * \brief Creates the effect for \a clipPath rotated by \a angle degrees about \a pivot, then
     * mapped through \a pathTransform.
     */
    GraphicsEffectClipPathRotated(double angle, const QPainterPath &clipPath, const QPointF &pivot,
        const QTransform &pathTransform, QObject *parent = nullptr);
    ~GraphicsEffectClipPathRotated() override;

    /*!
     * \brief Returns the rotation angle in degrees.
     */
    double angle() const;

    /*!
     * \brief Sets the rotation angle to \a angle degrees, positive from the x axis towards the
     * y axis, used as given, and emits angleChanged() if it differs from the angle held (a NaN
     * set twice is one change).
     */
    void setAngle(double angle);

Q_SIGNALS:
    /*!
     * \brief Emitted when setAngle() changes the angle, with the new angle in degrees.
     */
    void angleChanged(double angle);

protected:
    /*!
     * \brief Draws the source through \a painter as the class description says.
     */
    void draw(QPainter *painter) override;
    /*!
     * \brief Notes that the source was attached or detached (\a flags), so that the next draw
     * looks again whether it is a widget.
     */
    void sourceChanged(ChangeFlags flags) override;

private:
    double m_angle;
    QPainterPath m_clipPath;
    QPointF m_pivot;
    QTransform m_pathTransform;
    // As for GraphicsEffectClip: the widget source, if any, looked up after each change.
    QPointer<QWidget> m_sourceWidget;
    bool m_sourceKnown = false;
};

/*!
 * \brief Paints the source with a fixed colour noise whose strength follows the painter's
 * opacity.
 *
 * At every draw the source is rendered into an offscreen image at the painter's opacity, a
 * pseudo-random offset is added to the red, green and blue of every pixel that is not fully
 * transparent, and the image is painted in place of the source. The noise starts from the same
 * seed at every draw, so the same source at the same opacity always gets the same pattern. The
 * more transparent the painter, the stronger the noise: offsets of up to ±2 at opacity 1, ±15 at
 * 0.5, ±50 at 0.
 *
 * The image has the device resolution of the painter: at a view zoom or a device pixel ratio
 * other than 1 the source stays as sharp as without the effect. The noise keeps one value per
 * logical pixel, the one it has at scale 1, spread over the device pixels whose centres the logical
 * pixel holds. The source is drawn with the painter's render hints.
 *
 * A subclass may ask Qt for the source's image in device coordinates (sourcePixmap()) after the
 * draw; Qt then paints that image in place of an item's source from the next draw on. The noise
 * comes out the same where the item lies on whole pixels at scale 1, and at device resolution
 * wherever Qt puts that image's corner on a whole device pixel (at any zoom, at the device pixel
 * ratios 1 and 2, turned or between pixels). At scale 1 a turned item, or one between pixels, and
 * a widget's source still come out moved.
 *
 * The image covers the logical area from (0, 0) to the width and height of the source's bounding
 * rectangle, whatever that rectangle's position: a source that extends to negative coordinates
 * loses that part. A source less than one unit wide or high paints nothing; one too large for an
 * offscreen image (a side above 32767 units, or above 256 MiB of pixels) is painted without noise,
 * and one that fits only at logical size is drawn from an image of that size.
 *
 * The memory of the offscreen image is kept from one draw to the next, one block of up to 64 MiB
 * shared by the noise effects of the process on the application's thread, and given back once no
 * noise has been drawn there for three seconds; a larger image, or one drawn on another thread or
 * inside another noise draw, is made for its draw alone.
 *
 * The effect has no settings. Drawing changes its internal noise state, so one effect must not
 * be drawn on two threads at once.
 */
class EASEL_EXPORT GraphicsEffectGradientNoise : public QGraphicsEffect
{
    Q_OBJECT

public:
    /*!
     * \brief Creates the effect; a non-null \a parent owns it.
     */
    explicit GraphicsEffectGradientNoise(QObject *parent = nullptr);
    ~GraphicsEffectGradientNoise() override;

protected:
    /*!
     * \brief Draws the source through \a painter as the class description says.
     */
    void draw(QPainter *painter) override;
    /*!
     * \brief Notes that the source was attached or detached (\a flags), so that the next draw
     * looks again whether it is a widget.
     */
    void sourceChanged(ChangeFlags flags) override;

private:
    // Allocated once by the constructor and never null; the type is private to the library.
    // Shared with each draw, which keeps it alive should the source's paint() delete the effect.
    const std::shared_ptr<Easel::NoiseGenerator> m_noise;
    // The widget the effect is installed on (null on an item), looked up after each change of
    // source: a widget's source is rendered at device resolution through the world alone.
    QPointer<QWidget> m_sourceWidget;
    bool m_sourceKnown = false;
};

/*!
 * \brief Paints a soft shadow halo in one colour underneath the unchanged source.
 *
 * The shadow is the whole source image stretched about its centre by distance() on every side,
 * blurred with blurRadius() and filled with color(); only its coverage counts. The effect grows
 * the source's bounding rectangle by distance() + blurRadius() on every side.
 *
 * Drawing happens in device pixels: the painter's zoom or rotation scales neither the stretch
 * nor the blur. On a device with a pixel ratio other than 1 (a high-DPI screen) the distance and
 * the blur radius count in logical pixels, so the shadow is the one at ratio 1 at the device's
 * resolution: the stretch takes the nearest device pixels, as it takes the nearest pixels at ratio
 * 1, and a distance that comes out whole in device pixels (4 at ratio 1.5 or 2) gives exactly the
 * steps taken in device pixels. A distance that comes out fractional there (3 at ratio 1.5) places
 * the stretched silhouette with bilinear filtering rather than on the nearest device pixel. The
 * effect renders its source itself, onto the device pixels that the source covers
 * without the effect, so that the source comes out pixel for pixel as it does without the effect
 * at any ratio (1.25 and 1.75 included), on any device it is drawn on; only the halo is added.
 * A graphics item is rendered onto that image under the painter's mapping exactly, not through
 * the world multiplied by its inverse, so that under a zoom or a turn its edges and glyphs stay on
 * the pixels they take without the effect. What a subclass does with Qt's image of the source
 * (sourcePixmap()) changes none of this, except at a fractional device pixel ratio: Qt then
 * paints that image, which lies between device pixels there, in place of the item. The painter's
 * composition mode, clipping and render hints apply to the shadow and the source alike. The
 * painter's opacity is already in the source image, so the source looks as it does without the
 * effect, and the shadow, made from that image, follows the opacity once.
 *
 * Degenerate values: when distance() + blurRadius() is zero or less, or when it or twice the
 * distance is not finite (NaN or infinite), the source is drawn as if there were no effect; so it
 * is when the source padded by that reach would be larger than an offscreen image can be (more
 * than 32767 pixels a side or 256 MiB). A negative distance large enough to shrink the shadow to
 * nothing, or a stretched shadow too large for an image, leaves out the shadow and draws only the
 * source.
 *
 * By default the shadow is made anew at every draw, and its work images last only for that draw.
 * setShadowRetained() keeps the finished shadow instead.
 */
class EASEL_EXPORT GraphicsEffectShadow : public QGraphicsEffect
{
    Q_OBJECT
    /*!
     * \brief The shadow's reach beyond each edge, read with distance() and written with
     * setDistance().
     */
    Q_PROPERTY(double distance READ distance WRITE setDistance NOTIFY distanceChanged)
    /*!
     * \brief The blur radius, read with blurRadius() and written with setBlurRadius().
     */
    Q_PROPERTY(double blurRadius READ blurRadius WRITE setBlurRadius NOTIFY blurRadiusChanged)
    /*!
     * \brief The shadow colour, read with color() and written with setColor().
     */
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    /*!
     * \brief Whether the finished shadow is kept between draws, read with isShadowRetained() and
     * written with setShadowRetained().
     */
    Q_PROPERTY(bool shadowRetained READ isShadowRetained WRITE setShadowRetained NOTIFY
            shadowRetainedChanged)

public:
    /*!
     * \brief Creates the effect with distance 4, blur radius 10 and black at alpha 80.
     */
    explicit GraphicsEffectShadow(QObject *parent = nullptr);
    ~GraphicsEffectShadow() override;

    /*!
     * \brief Returns how far the shadow reaches beyond each edge of the source, in device pixels
     * (of a device pixel ratio of 1; the painter's zoom does not scale it).
     * Defaults to 4.
     */
    double distance() const;

    /*!
     * \brief Sets the distance to \a distance if it differs from the distance held: tells Qt that
     * the bounding rectangle changed, which repaints the source, and emits distanceChanged(). The
     * distance held (a NaN held included) changes nothing, so a source may set it while it paints.
     */
    void setDistance(double distance);

    /*!
     * \brief Returns the blur radius in device pixels (of a device pixel ratio of 1). Defaults to
     * 10.
     */
    double blurRadius() const;

    /*!
     * \brief Sets the blur radius to \a blurRadius if it differs from the radius held: tells Qt
     * that the bounding rectangle changed, which repaints the source, and emits
     * blurRadiusChanged(). The radius held changes nothing, as for setDistance().
     */
    void setBlurRadius(double blurRadius);

    /*!
     * \brief Returns the shadow colour. Defaults to black with alpha 80.
     */
    QColor color() const;

    /*!
     * \brief Sets the shadow colour and opacity to \a color, and emits colorChanged() if it
     * differs from the colour held; the bounding rectangle stays as it is.
     */
    void setColor(const QColor &color);

    /*!
     * \brief Returns whether the finished shadow is kept between draws. Defaults to false.
     */
    bool isShadowRetained() const;

    /*!
     * \brief Keeps the finished shadow between draws when \a retained is true.
     *
     * A retained shadow is drawn again as it is while the source's pixels, distance(),
     * blurRadius(), color() and the device pixel ratio stay as they were; any change makes it anew
     * at the next draw. A repaint renders the source and compares its pixels with those the
     * shadow was made from: Qt tells an effect of a change to its source only once the scene
     * processes its changes, after a paint that may follow the change at once, and its own image of
     * the source outlives some changes (a child deleted). When nothing changed a repaint then costs
     * at most two image draws: where the painter composes over (its default mode) pixel for pixel,
     * the shadow hidden beneath the source's opaque middle and the source's clear border are left
     * out, with the same result.
     * The memory is two images per effect: the shadow, of its size in device pixels, 4 bytes a
     * pixel, (width + 2 × distance) × (height + 2 × distance) of the padded source image, about 0.5
     * MiB for a 400 × 300 item at the default values; and the source image it was made from, about
     * 0.5 MiB there. Setting it to false gives
     * that memory back. Nothing else of the drawing changes.
     * Emits shadowRetainedChanged() when the setting changes.
     */
    void setShadowRetained(bool retained);

    /*!
     * \brief Returns \a rect grown by distance() + blurRadius() on every side.
     *
     * The result is never smaller than \a rect: a negative reach returns \a rect. A reach that is
     * not finite, or one so large that the grown rectangle is not finite, also returns \a rect.
     */
    QRectF boundingRectFor(const QRectF &rect) const override;

Q_SIGNALS:
    /*! \brief Emitted when setDistance() changes the distance, with the new distance. */
    void distanceChanged(double distance);
    /*! \brief Emitted when setBlurRadius() changes the blur radius, with the new radius. */
    void blurRadiusChanged(double blurRadius);
    /*! \brief Emitted when setColor() changes the colour, with the new colour. */
    void colorChanged(const QColor &color);
    /*! \brief Emitted when setShadowRetained() changes the setting, with the new setting. */
    void shadowRetainedChanged(bool retained);

protected:
    /*!
     * \brief Draws the source through \a painter as the class description says.
     */
    void draw(QPainter *painter) override;
    /*!
     * \brief Notes that the source was attached or detached (\a flags), so that the next draw
     * looks again whether it is a widget.
     */
    void sourceChanged(ChangeFlags flags) override;

private:
    double m_distance = 4.0;
    double m_blurRadius = 10.0;
    QColor m_color;
    // Null unless the shadow is retained; the type is private to the library.
    std::unique_ptr<Easel::RetainedShadow> m_retained;
    // The widget the effect is installed on (null on an item), looked up after each change of
    // source: a widget is rendered without the window background that drawing its source on
    // another painter would paint beneath it.
    QPointer<QWidget> m_sourceWidget;
    bool m_sourceKnown = false;
};

#ifndef Q_MOC_RUN
} // namespace Easel
#endif

// The names as they were before the namespace, for code written then (see Easel).
#ifndef EASEL_NO_GLOBAL_NAMES
using Easel::GraphicsEffectBackgroundColor;
using Easel::GraphicsEffectClip;
using Easel::GraphicsEffectClipPathRotated;
using Easel::GraphicsEffectGradientNoise;
using Easel::GraphicsEffectShadow;
#endif

#endif // EASEL_EFFECTS_H

// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

// The shadow, clip, rotated clip path, background and noise effects on arbitrary distances,
// radii, colours, rectangles, angles, paths and painter opacities, rendered through a real
// scene, and again turned, zoomed and at a device pixel ratio. The source is a rectangle or a line
// of text; the shadow and the noise may be subclassed to keep Qt's image of their source after each
// draw, which Qt then paints from drawSource(). Beyond the sanitizers' checks it asserts that
// rendering leaves the painter as it was.
#include "fuzzinput.h"

#include <easel/effects.h>

#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>

#include <cmath>
#include <cstdlib>

namespace {

// A path of lines, quadratic and cubic curves around the source, from about its size to a
// million times larger. Qt's path clipper, which cuts the rotated clip to the source, has
// failed on curves a few hundred times larger than the rectangle they are cut to; paths of
// arbitrary bit patterns almost never land in that range.
QPainterPath pathAroundSource(FuzzInput &input, int elements)
{
    const double size = 40.0 * std::pow(10.0, 6.0 * input.read<uint16_t>() / 65535.0);
    const auto point = [&] {
        const double x = input.read<int16_t>() / 32768.0;
        const double y = input.read<int16_t>() / 32768.0;
        return QPointF(20 + size * x, 15 + size * y);
    };
    QPainterPath path;
    path.moveTo(point());
    for (int i = 1; i < elements; ++i) {
        switch (input.read<uint8_t>() % 3) {
        case 0:
            path.lineTo(point());
            break;
        case 1: {
            const QPointF control = point();
            path.quadTo(control, point());
            break;
        }
        default: {
            const QPointF first = point();
            const QPointF second = point();
            path.cubicTo(first, second, point());
            break;
        }
        }
    }
    if (input.flag())
        path.closeSubpath();
    return path;
}

QPainterPath path(FuzzInput &input)
{
    const uint8_t shape = input.read<uint8_t>();
    const int points = shape % 8;
    if (points == 0)
        return QPainterPath();
    if (shape & 0x80)
        return pathAroundSource(input, points);
    QPainterPath path;
    path.moveTo(input.point());
    for (int i = 1; i < points; ++i) {
        if (input.flag())
            path.lineTo(input.point());
        else
            path.quadTo(input.point(), input.point());
    }
    if (input.flag())
        path.addRect(input.rect());
    return path;
}

// Keeps Qt's image of the source in device coordinates after each draw, as a subclass keeping a
// thumbnail would.
template<class Effect> class SourceImageKeeper : public Effect
{
public:
    explicit SourceImageKeeper(QGraphicsEffect::PixmapPadMode padMode) : m_padMode(padMode) { }

protected:
    void draw(QPainter *painter) override
    {
        const QPointer<QGraphicsEffect> alive(this);
        Effect::draw(painter);
        if (!alive)
            return;
        // Qt makes whatever image it is asked for; a thumbnail of a shadow that reaches far would
        // take gigabytes, which says nothing about the library.
        // Qt pads in logical units and maps the padding onto the device with the source.
        const QRectF padded = painter->deviceTransform().mapRect(
            this->boundingRectFor(this->sourceBoundingRect(Qt::LogicalCoordinates)));
        const QRectF onDevice
            = this->boundingRectFor(this->sourceBoundingRect(Qt::DeviceCoordinates));
        const auto pixels = [](const QRectF &rect) { return rect.width() * rect.height(); };
        if (!(pixels(padded) <= 4096.0 * 4096.0) || !(pixels(onDevice) <= 4096.0 * 4096.0))
            return;
        QPoint offset;
        m_kept = this->sourcePixmap(Qt::DeviceCoordinates, &offset, m_padMode);
    }

private:
    QGraphicsEffect::PixmapPadMode m_padMode;
    QPixmap m_kept;
};

template<class Effect> Effect *makeMaybeKeeping(FuzzInput &input)
{
    const uint8_t keeping = input.read<uint8_t>();
    if (keeping % 3 == 0)
        return new Effect;
    return new SourceImageKeeper<Effect>(
        keeping % 3 == 1 ? QGraphicsEffect::PadToEffectiveBoundingRect : QGraphicsEffect::NoPad);
}

QGraphicsEffect *makeEffect(FuzzInput &input)
{
    switch (input.read<uint8_t>() % 5) {
    case 0: {
        auto *shadow = makeMaybeKeeping<GraphicsEffectShadow>(input);
        shadow->setDistance(input.interestingReal());
        shadow->setBlurRadius(input.interestingReal());
        shadow->setColor(QColor::fromRgba(input.read<std::uint32_t>()));
        shadow->setShadowRetained(input.flag());
        return shadow;
    }
    case 1:
        return new GraphicsEffectClip(input.rect());
    case 2: {
        const double angle = input.interestingReal();
        const QPainterPath clipPath = path(input);
        const QPointF pivot = input.point();
        return new GraphicsEffectClipPathRotated(angle, clipPath, pivot, input.transform());
    }
    case 3:
        return new GraphicsEffectBackgroundColor(QColor::fromRgba(input.read<std::uint32_t>()));
    default:
        return makeMaybeKeeping<GraphicsEffectGradientNoise>(input);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput input(data, size);

    QGraphicsScene scene(QRectF(-40, -40, 120, 120));
    static const QRectF shapes[]
        = {QRectF(0, 0, 40, 30), QRectF(-10, -10, 30, 30), QRectF(5, 5, 1, 1), QRectF(0, 0, 0, 0)};
    // Text too, whose glyphs are placed on whole pixels under every transform.
    const uint8_t shape = input.read<uint8_t>();
    QAbstractGraphicsShapeItem *item = nullptr; // the scene owns it
    if (shape & 0x80)
        item = new QGraphicsSimpleTextItem(QStringLiteral("Fuzz 0123"));
    else
        item = new QGraphicsRectItem(shapes[shape % 4]);
    item->setBrush(QColor::fromRgba(input.read<std::uint32_t>() | 0x80000000u));
    item->setPen(Qt::NoPen);
    item->setOpacity(double(input.read<uint8_t>()) / 255.0);
    item->setRotation(double(input.read<int8_t>()));
    item->setGraphicsEffect(makeEffect(input)); // the item owns it
    scene.addItem(item);

    QImage target(64, 64, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    QPainter painter(&target);
    // Zoom the view now and then, so that device and logical coordinates differ.
    const double zoom = 0.25 + double(input.read<uint8_t>() % 16) / 4.0;
    painter.scale(zoom, zoom);
    const QTransform before = painter.worldTransform();
    const double opacityBefore = painter.opacity();
    scene.render(&painter, QRectF(0, 0, 64 / zoom, 64 / zoom), scene.sceneRect());
    check(painter.worldTransform() == before);
    check(painter.opacity() == opacityBefore);

    // Change the effect's values after a first paint, as an animation would, and paint again.
    if (auto *rotated = qobject_cast<GraphicsEffectClipPathRotated *>(item->graphicsEffect()))
        rotated->setAngle(input.interestingReal());
    if (auto *shadow = qobject_cast<GraphicsEffectShadow *>(item->graphicsEffect()))
        shadow->setDistance(input.interestingReal());
    if (input.flag())
        item->setGraphicsEffect(makeEffect(input)); // deletes the previous one
    scene.render(&painter, QRectF(0, 0, 64 / zoom, 64 / zoom), scene.sceneRect());
    painter.end();

    // Once more as a high-DPI view would show it: an item turned and scaled so that undoing the
    // world leaves rounding error in the device pixel ratio (30 degrees and 1.5), a fractional
    // zoom that puts the source between pixels, and the blur radii on either side of where the
    // blur halves its image, up to large ones. Read last, so that the seeds keep their meaning.
    static const double angles[] = {30, 31, 45, 60, -30, 90};
    static const double scales[] = {1.5, 1, 2, 0.75};
    static const double zooms[] = {1.25, 1.5, 1.75, 1};
    static const double ratios[] = {1, 1.25, 2, 1.5};
    static const double radii[] = {4, 8, 12, 16, 20, 31, 3.999, 64};
    const auto pick = [&input](const auto &values) {
        return values[input.read<uint8_t>() % (sizeof(values) / sizeof(values[0]))];
    };
    item->setRotation(pick(angles));
    item->setScale(pick(scales));
    const double turnedZoom = pick(zooms);
    const double ratio = pick(ratios);
    if (auto *shadow = qobject_cast<GraphicsEffectShadow *>(item->graphicsEffect())) {
        shadow->setBlurRadius(pick(radii));
        shadow->setDistance(input.flag() ? input.interestingReal() : 4.0);
    }
    QImage fine(QSize(64, 64) * ratio, QImage::Format_ARGB32_Premultiplied);
    fine.setDevicePixelRatio(ratio);
    fine.fill(Qt::transparent);
    QPainter finePainter(&fine);
    finePainter.scale(turnedZoom, turnedZoom);
    const QTransform fineBefore = finePainter.worldTransform();
    scene.render(&finePainter, QRectF(0, 0, 64 / turnedZoom, 64 / turnedZoom), scene.sceneRect());
    check(finePainter.worldTransform() == fineBefore);
    check(finePainter.opacity() == 1.0);
    return 0;
}

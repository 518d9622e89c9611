// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT
#ifndef EASEL_TESTS_EFFECTPROBES_H
#define EASEL_TESTS_EFFECTPROBES_H

// What the effect tests put into a scene to see what an effect does: an item that records the
// painter it is given, an effect wrapper that records the painter around the effect's draw, and
// the sources and images they compare with.

#include <QGraphicsEffect>
#include <QGraphicsItem>
#include <QImage>
#include <QMetaType>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>
#include <utility>

// What a painter looked like at one moment; compared whole to show that a draw restored it.
struct PainterState
{
    double opacity = 1.0;
    QTransform transform;
    bool clipping = false;
    QRectF clip;
    QPainter::CompositionMode composition = QPainter::CompositionMode_SourceOver;
    QPainter::RenderHints hints;

    static PainterState of(QPainter *painter);
    bool operator==(const PainterState &other) const;
};

// An item that fills its rectangle (or runs a custom paint) and records the painter state its own
// paint() sees.
class SpyItem : public QGraphicsItem
{
public:
    explicit SpyItem(const QRectF &rect, const QColor &color = Qt::red)
        : m_rect(rect), m_color(color)
    { }

    std::function<void(QPainter *, const QRectF &)> painting;
    int paints = 0;
    PainterState seen;

    QRectF boundingRect() const override { return m_rect; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override;

private:
    QRectF m_rect;
    QColor m_color;
};

// Wraps an effect's draw() to record the painter state on entry and on return. An entry clip, if
// set, is put on the painter first, to show what the effect does with a clip it is given; an
// unclipped entry switches the painter's clip off, as a host may hand the effect a painter.
struct ProbeRecord
{
    PainterState entry;
    PainterState exit;
    QRectF entryClip;
    bool entryUnclipped = false;
    int draws = 0;
};

template<class Effect> class Probe : public Effect, public ProbeRecord
{
public:
    using Effect::Effect;

protected:
    void draw(QPainter *painter) override
    {
        ++draws;
        if (entryUnclipped)
            painter->setClipping(false);
        else if (!entryClip.isNull())
            painter->setClipRect(entryClip);
        entry = PainterState::of(painter);
        Effect::draw(painter);
        exit = PainterState::of(painter);
    }
};

// An effect wrapped in a Probe, with the record of what its draw() saw.
struct ProbedEffect
{
    QGraphicsEffect *effect;
    ProbeRecord *record;
};

template<class Effect, class... Arguments> ProbedEffect probed(Arguments &&...arguments)
{
    auto *probe = new Probe<Effect>(std::forward<Arguments>(arguments)...);
    return {probe, probe};
}

// The columns of the tables that run one check on several effects.
using EffectMaker = std::function<QGraphicsEffect *()>;
using EffectChange = std::function<void(QGraphicsEffect *)>;
using ProbedEffectMaker = std::function<ProbedEffect()>;
Q_DECLARE_METATYPE(EffectMaker)
Q_DECLARE_METATYPE(EffectChange)
Q_DECLARE_METATYPE(ProbedEffectMaker)
Q_DECLARE_METATYPE(QPainterPath)

// An image of size with rect filled in color, as the raster engine paints it.
QImage filled(const QSize &size, const QRect &rect, const QColor &color);

// A source with transparent corners, a soft alpha gradient and saturated colours.
void paintGradientDisc(QPainter *painter, const QRectF &rect);

QPainterPath square(const QRectF &rect);

// \a path rotated by \a angle degrees about \a pivot and then mapped through \a pathTransform, as
// Qt places the shape of an item with that transform, transform origin and rotation.
QPainterPath placedAsItem(
    const QPainterPath &path, double angle, const QPointF &pivot, const QTransform &pathTransform);

// An effect that keeps Qt's image of its source in device coordinates after each draw, as a
// subclass keeping a thumbnail would: Qt then holds that image for the next draw, and
// drawSource() paints it in place of the source.
template<class Effect> class SourceImageKeeper : public Effect
{
public:
    using Effect::Effect;
    QGraphicsEffect::PixmapPadMode padMode = QGraphicsEffect::PadToEffectiveBoundingRect;
    QPixmap kept;

protected:
    void draw(QPainter *painter) override
    {
        Effect::draw(painter);
        QPoint offset;
        kept = this->sourcePixmap(Qt::DeviceCoordinates, &offset, padMode);
    }
};

#endif // EASEL_TESTS_EFFECTPROBES_H

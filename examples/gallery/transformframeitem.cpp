// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include "transformframeitem.h"

#include <easel/geometry.h>

#include <QCursor>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QLineF>
#include <QLinearGradient>
#include <QPainter>

#include <array>

namespace {

constexpr qreal kHandleRadius = 5; // device pixels, whatever the transform
constexpr qreal kHandleReach = 9; // parent units around a handle that pick it
constexpr qreal kSmallestScale = 0.2; // keeps the transform invertible while dragging
constexpr qreal kLargestScale = 4;

struct Corner
{
    Qt::WindowFrameSection section;
    QPointF (QRectF::*point)() const;
    QPointF (QRectF::*opposite)() const;
};

const std::array<Corner, 4> &corners()
{
    static const std::array<Corner, 4> all = {{
        {Qt::TopLeftSection, &QRectF::topLeft, &QRectF::bottomRight},
        {Qt::TopRightSection, &QRectF::topRight, &QRectF::bottomLeft},
        {Qt::BottomRightSection, &QRectF::bottomRight, &QRectF::topLeft},
        {Qt::BottomLeftSection, &QRectF::bottomLeft, &QRectF::topRight},
    }};
    return all;
}

const Corner *cornerOf(Qt::WindowFrameSection section)
{
    for (const Corner &corner : corners()) {
        if (corner.section == section)
            return &corner;
    }
    return nullptr;
}

} // namespace

TransformFrameItem::TransformFrameItem(const QTransform &initialTransform, QGraphicsItem *parent)
    : QGraphicsObject(parent), m_initialTransform(initialTransform)
{
    setFlag(ItemSendsGeometryChanges);
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton);
    setTransform(initialTransform);
}

TransformFrameItem::~TransformFrameItem() = default;

QRectF TransformFrameItem::frameRect()
{
    return QRectF(-50, -32, 100, 64);
}

void TransformFrameItem::resetFrame()
{
    m_section = Qt::NoSection;
    applyTransform(m_initialTransform);
}

QRectF TransformFrameItem::boundingRect() const
{
    // The handles keep their size in device pixels, so their margin in the frame's own units
    // grows as the transform shrinks it.
    const QSizeF scale = ExtractScale(transform());
    const qreal margin = (kHandleRadius + 2) / qMax(qMin(scale.width(), scale.height()), 0.05);
    return frameRect().adjusted(-margin, -margin, margin, margin);
}

void TransformFrameItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QRectF frame = frameRect();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    QLinearGradient fill(frame.topLeft(), frame.bottomRight());
    fill.setColorAt(0, QColor(0xe3, 0xee, 0xff));
    fill.setColorAt(1, QColor(0xc4, 0xd8, 0xfb));
    painter->setBrush(fill);
    QPen outline(QColor(0x2c, 0x5c, 0xc5), 1.5);
    outline.setCosmetic(true);
    painter->setPen(outline);
    painter->drawRect(frame);

    // A grid and the frame's own x axis, so that the shear and the rotation read at a glance.
    QPen grid(QColor(0x2c, 0x5c, 0xc5, 70), 1);
    grid.setCosmetic(true);
    painter->setPen(grid);
    for (qreal x = frame.left() + 20; x < frame.right(); x += 20)
        painter->drawLine(QPointF(x, frame.top()), QPointF(x, frame.bottom()));
    for (qreal y = frame.top() + 16; y < frame.bottom(); y += 16)
        painter->drawLine(QPointF(frame.left(), y), QPointF(frame.right(), y));
    QPen axis(QColor(0xd0, 0x3a, 0x4a), 2);
    axis.setCosmetic(true);
    painter->setPen(axis);
    painter->drawLine(QPointF(0, 0), QPointF(frame.right() - 8, 0));
    painter->drawLine(QPointF(frame.right() - 8, 0), QPointF(frame.right() - 15, -5));
    painter->drawLine(QPointF(frame.right() - 8, 0), QPointF(frame.right() - 15, 5));
    painter->setPen(QColor(0x20, 0x3a, 0x80));
    painter->drawText(
        frame.adjusted(6, 4, 0, 0), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("x →"));

    // Handles are drawn in device pixels so that they stay round under shear.
    const QTransform toDevice = painter->worldTransform();
    painter->resetTransform();
    painter->setPen(QPen(QColor(0x2c, 0x5c, 0xc5), 1.5));
    painter->setBrush(Qt::white);
    for (const Corner &corner : corners())
        painter->drawEllipse(toDevice.map((frame.*corner.point)()), kHandleRadius, kHandleRadius);
    painter->restore();
}

QVariant TransformFrameItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemTransformHasChanged)
        Q_EMIT frameTransformChanged();
    return QGraphicsObject::itemChange(change, value);
}

Qt::WindowFrameSection TransformFrameItem::handleAt(const QPointF &parentPoint) const
{
    for (const Corner &corner : corners()) {
        const QPointF handle = transform().map((frameRect().*corner.point)());
        if (QLineF(handle, parentPoint).length() <= kHandleReach)
            return corner.section;
    }
    return Qt::NoSection;
}

void TransformFrameItem::applyTransform(const QTransform &transform)
{
    // The bounding rectangle depends on the transform's scale.
    prepareGeometryChange();
    setTransform(transform);
}

void TransformFrameItem::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    if (handleAt(mapToParent(event->pos())) != Qt::NoSection)
        setCursor(Qt::SizeAllCursor);
    else
        unsetCursor();
    QGraphicsObject::hoverMoveEvent(event);
}

void TransformFrameItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    m_section = handleAt(mapToParent(event->pos()));
    const Corner *corner = cornerOf(m_section);
    if (!corner) {
        event->ignore();
        return;
    }
    m_pressTransform = transform();
    m_anchor = (frameRect().*corner->opposite)();
    m_start = (frameRect().*corner->point)();
}

void TransformFrameItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_section == Qt::NoSection)
        return;
    // The pointer in the frame's coordinates as they were at the press: the anchor and the
    // start stay where they were, whatever the drag has done to the transform since.
    const QPointF current = m_pressTransform.inverted().map(mapToParent(event->pos()));
    const bool keepAspectRatio = event->modifiers() & Qt::ShiftModifier;
    const QSizeF factor
        = CalculateResizeFactor(m_anchor, m_start, current, keepAspectRatio, m_section);
    if (!factor.isValid()) {
        applyTransform(m_pressTransform); // the handle is back where it started
        return;
    }

    const QSizeF pressScale = ExtractScale(m_pressTransform);
    const auto bounded = [](qreal factor, qreal scale) {
        return qBound(kSmallestScale / scale, factor, kLargestScale / scale);
    };
    const QSizeF safe(
        bounded(factor.width(), pressScale.width()), bounded(factor.height(), pressScale.height()));

    // Scale about the anchor in the frame's own coordinates, then place as before.
    const QTransform aboutAnchor = QTransform::fromTranslate(-m_anchor.x(), -m_anchor.y())
        * QTransform::fromScale(safe.width(), safe.height())
        * QTransform::fromTranslate(m_anchor.x(), m_anchor.y());
    applyTransform(aboutAnchor * m_pressTransform);
}

void TransformFrameItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    m_section = Qt::NoSection;
    QGraphicsObject::mouseReleaseEvent(event);
}

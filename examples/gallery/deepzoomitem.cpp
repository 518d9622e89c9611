// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include "deepzoomitem.h"

#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QPaintDevice>
#include <QPainter>

#include <cmath>

namespace {

int tilesAlong(qreal from, qreal to)
{
    const qreal side = DeepZoomItem::TileSide;
    return int(std::floor((to - 1) / side) - std::floor(from / side)) + 1;
}

// A side in device pixels as the drawer rounds it, kept within int.
int devicePixels(qreal logical, qreal scale)
{
    return int(qBound(0.0, double(logical) * scale + 0.5, 2147483647.0));
}

} // namespace

DeepZoomItem::DeepZoomItem(const QSizeF &size, CacheType cacheType, QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , m_size(size)
    , m_paper(size)
    , m_drawer(std::make_unique<CachedDrawer>([this](DrawContext *context) { draw(context); }))
{
    m_drawer->setCacheType(cacheType);
    connect(m_drawer.get(), &CachedDrawer::paintNeeded, this, [this] { update(); });
    setAcceptedMouseButtons(Qt::LeftButton);
    setCursor(Qt::OpenHandCursor);
}

DeepZoomItem::~DeepZoomItem() = default;

CacheType DeepZoomItem::cacheType() const
{
    return m_drawer->cacheType();
}

void DeepZoomItem::zoomAbout(double zoom, const QPointF &itemPoint)
{
    zoom = qBound(1.0, zoom, MaximumZoom);
    if (qFuzzyCompare(zoom, m_zoom))
        return;
    const QPointF sheetPoint = m_origin + itemPoint / m_zoom;
    m_zoom = zoom;
    m_sinceZoom = Draws();
    setOrigin(sheetPoint - itemPoint / m_zoom);
    Q_EMIT zoomChanged(m_zoom);
}

void DeepZoomItem::setZoom(double zoom)
{
    zoomAbout(zoom, boundingRect().center());
}

void DeepZoomItem::panBy(const QPointF &itemDistance)
{
    setOrigin(m_origin - itemDistance / m_zoom);
}

void DeepZoomItem::setOrigin(const QPointF &origin)
{
    // The window never leaves the sheet.
    const QSizeF shown = m_size / m_zoom;
    m_origin = QPointF(qBound<qreal>(0, origin.x(), m_size.width() - shown.width()),
        qBound<qreal>(0, origin.y(), m_size.height() - shown.height()));
    update();
}

QRectF DeepZoomItem::boundingRect() const
{
    return QRectF(QPointF(0, 0), m_size);
}

void DeepZoomItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    painter->save();
    painter->setClipRect(boundingRect(), Qt::IntersectClip);
    painter->scale(m_zoom, m_zoom);
    painter->translate(-m_origin);
    // The sheet's corner on a whole device pixel, so that its tiles land one pixel on one device
    // pixel and meet without a seam; the drawer uses tiles only then.
    const QTransform unsnapped = painter->deviceTransform();
    if (unsnapped.type() <= QTransform::TxScale && unsnapped.m11() > 0 && unsnapped.m22() > 0) {
        painter->translate((std::round(unsnapped.dx()) - unsnapped.dx()) / unsnapped.m11(),
            (std::round(unsnapped.dy()) - unsnapped.dy()) / unsnapped.m22());
    }
    const QTransform toDevice = painter->deviceTransform();
    m_wholeImage = QSize(devicePixels(m_size.width(), std::abs(toDevice.m11())),
        devicePixels(m_size.height(), std::abs(toDevice.m22())));
    countTilesInView(*painter);

    m_lastPaint = Draws();
    m_paintDevice = painter->device();
    m_drawer->paintItem(painter, QRectF(QPointF(0, 0), m_size), option, widget);
    m_paintDevice = nullptr;
    painter->restore();
}

void DeepZoomItem::countTilesInView(const QPainter &painter)
{
    // What shows of the sheet, in the device pixels of its whole image: the part inside the
    // painter's clip and its device.
    const QTransform toDevice = painter.deviceTransform();
    QRectF shown = toDevice.mapRect(QRectF(QPointF(0, 0), m_size));
    if (painter.hasClipping())
        shown &= toDevice.mapRect(painter.clipBoundingRect());
    if (const QPaintDevice *device = painter.device()) {
        const qreal ratio = device->devicePixelRatioF();
        shown &= QRectF(0, 0, device->width() * ratio, device->height() * ratio);
    }
    const QPointF corner = toDevice.map(QPointF(0, 0));
    shown.translate(-corner);
    const QRect pixels = shown.toAlignedRect();
    m_pixelsInView = pixels.size();
    m_tilesInView = pixels.isEmpty() ? 0
                                     : tilesAlong(pixels.left(), pixels.right() + 1)
            * tilesAlong(pixels.top(), pixels.bottom() + 1);
}

// Named through the enumeration: inside an item, NoCache alone is QGraphicsItem::NoCache.
bool DeepZoomItem::wouldTile() const
{
    const double whole = double(m_wholeImage.width()) * m_wholeImage.height();
    const double shown = double(m_pixelsInView.width()) * m_pixelsInView.height();
    return m_drawer->cacheType() != CacheType::StaticCache
        && m_drawer->cacheType() != CacheType::NoCache && whole > 4.0 * 1024 * 1024
        && whole >= 4 * shown;
}

void DeepZoomItem::draw(DrawContext *context)
{
    QPainter *painter = context->painter;
    const QPaintDevice *device = painter->device();
    const auto count = [&](Draws &draws) {
        if (device == m_paintDevice) {
            ++draws.ontoView;
            return;
        }
        const QSize size(device ? device->width() : 0, device ? device->height() : 0);
        if (size == context->cacheSize() || size == context->boundSize()) {
            ++draws.intoWholeImage;
        } else {
            // Tiles are cut from one image of the part that was missing, laid on their grid.
            ++draws.intoTiles;
            draws.tiles += ((size.width() + TileSide - 1) / TileSide)
                * ((size.height() + TileSide - 1) / TileSide);
        }
    };
    count(m_lastPaint);
    count(m_sinceZoom);
    m_paper.draw(painter);
}

void DeepZoomItem::wheelEvent(QGraphicsSceneWheelEvent *event)
{
    // One notch of an ordinary wheel (120 units) zooms by 25 %.
    zoomAbout(m_zoom * std::pow(1.25, event->delta() / 120.0), event->pos());
    event->accept();
}

void DeepZoomItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    m_lastDragPoint = event->pos();
    event->accept();
}

void DeepZoomItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    panBy(event->pos() - m_lastDragPoint);
    m_lastDragPoint = event->pos();
}

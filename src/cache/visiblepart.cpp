// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include "visiblepart_p.h"

#include <QPaintDevice>
#include <QPainter>
#include <QTransform>

#include <cmath>

namespace Easel {

namespace {

// Whole images up to this many pixels (16 MiB) are kept whole whatever shows of them.
constexpr double wholeImagePixels = 4.0 * 1024 * 1024;
// What shows of an area, with its margin, up to this many pixels (32 MiB) may be tiled.
constexpr double visiblePixelsLimit = 8.0 * 1024 * 1024;

double pixels(const QSize &size)
{
    return double(qMax(size.width(), 0)) * double(qMax(size.height(), 0));
}

} // namespace

std::optional<QRect> visibleCachePart(const QPainter &host, const QSizeF &scale, const QSize &size)
{
    const QPaintDevice *device = host.device();
    if (!device || !(scale.width() > 0) || !(scale.height() > 0) || !std::isfinite(scale.width())
        || !std::isfinite(scale.height()))
        return std::nullopt;
    // Widgets measure themselves in logical pixels, images in device pixels; taking the ratio
    // on top can only make the part larger than it is, never cut off what shows.
    const qreal ratio = device->devicePixelRatioF();
    const QRectF deviceRect(0, 0, device->width() * ratio, device->height() * ratio);
    const QTransform toCache = QTransform::fromScale(scale.width(), scale.height());
    bool invertible = false;
    const QTransform deviceToLogical = host.deviceTransform().inverted(&invertible);
    if (!invertible)
        return std::nullopt;
    QRectF visible = (deviceToLogical * toCache).mapRect(deviceRect);
    if (host.hasClipping())
        visible &= toCache.mapRect(host.clipBoundingRect());
    visible &= QRectF(0, 0, size.width(), size.height());
    if (!(visible.width() > 0) || !(visible.height() > 0))
        return QRect();
    return visible.toAlignedRect();
}

bool worthTiling(const QSize &size, const QRect &visible)
{
    const double whole = pixels(size);
    const double shown = pixels(visible.size());
    return whole > wholeImagePixels && shown <= visiblePixelsLimit && whole >= 4 * shown;
}

} // namespace Easel

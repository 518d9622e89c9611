// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include "visiblepart_p.h"

#include "common/imagelimits_p.h"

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

bool turnedBeyondRasterRange(const QPainter &host, const QSizeF &scale, const QSize &size)
{
    if (!host.worldMatrixEnabled() || host.worldTransform().type() <= QTransform::TxScale)
        return false;
    if (!(scale.width() > 0) || !(scale.height() > 0))
        return false;
    const QTransform cacheToDevice
        = QTransform::fromScale(1 / scale.width(), 1 / scale.height()) * host.deviceTransform();
    const QRectF reach = cacheToDevice.mapRect(QRectF(0, 0, size.width(), size.height()));
    // Written so that NaN counts as beyond.
    const auto within = [](qreal coordinate) { return std::abs(coordinate) <= maxImageSide; };
    return !(within(reach.left()) && within(reach.right()) && within(reach.top())
        && within(reach.bottom()));
}

std::optional<QRect> visibleImagePart(
    const QPainter &host, const QSizeF &scale, const QSize &size, const QSize &imageSize)
{
    const std::optional<QRect> shown = visibleCachePart(host, scale, size);
    if (!shown || shown->isEmpty() || imageSize.isEmpty())
        return shown;
    // Image pixels per cache pixel along each axis.
    const qreal perCacheX = qreal(imageSize.width()) / size.width();
    const qreal perCacheY = qreal(imageSize.height()) / size.height();
    constexpr int margin = 2;
    const int left = int(std::floor(shown->left() * perCacheX)) - margin;
    const int top = int(std::floor(shown->top() * perCacheY)) - margin;
    const int right = int(std::ceil((shown->right() + 1) * perCacheX)) + margin;
    const int bottom = int(std::ceil((shown->bottom() + 1) * perCacheY)) + margin;
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)) & QRect(QPoint(0, 0), imageSize);
}

bool worthTiling(const QSize &size, const QRect &visible)
{
    const double whole = pixels(size);
    const double shown = pixels(visible.size());
    return whole > wholeImagePixels && shown <= visiblePixelsLimit && whole >= 4 * shown;
}

} // namespace Easel

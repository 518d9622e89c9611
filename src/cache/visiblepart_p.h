// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_CACHE_VISIBLEPART_P_H
#define EASEL_CACHE_VISIBLEPART_P_H

#include <QRect>
#include <QSize>
#include <QSizeF>

#include <optional>

QT_BEGIN_NAMESPACE
class QPainter;
QT_END_NAMESPACE

namespace Easel {

/*
 * The part of an area's cached image, of \a size cache pixels at device \a scale, that \a host
 * can show: what lies inside its clip and its device, in cache pixels, given that the image is
 * drawn with the scale taken out of the host's transform. Empty when nothing shows; no value
 * when the host cannot tell (no device, a transform that cannot be undone).
 */
std::optional<QRect> visibleCachePart(const QPainter &host, const QSizeF &scale, const QSize &size);

/*
 * Whether \a host turns or shears an area's cached image, of \a size cache pixels at device
 * \a scale, and the image so drawn would reach beyond the coordinates Qt's raster engine draws
 * at (32767 device pixels either way of the origin). Qt 5 may then draw nothing of it at all.
 */
bool turnedBeyondRasterRange(const QPainter &host, const QSizeF &scale, const QSize &size);

/*
 * The pixels of an image of \a imageSize, stretched over the \a size cache pixels of an area at
 * device \a scale as visibleCachePart() describes, that \a host can show, with a margin of two
 * image pixels for smoothing to read, within the image. No value when the host cannot tell.
 */
std::optional<QRect> visibleImagePart(
    const QPainter &host, const QSizeF &scale, const QSize &size, const QSize &imageSize);

/*
 * Whether an image of \a size is better drawn in tiles for a paint that shows \a visible of it:
 * the whole image would be large and at least four times what shows, while what shows is no
 * more than a screen or two. Small areas, the usual case, are always drawn whole.
 */
bool worthTiling(const QSize &size, const QRect &visible);

} // namespace Easel

#endif // EASEL_CACHE_VISIBLEPART_P_H

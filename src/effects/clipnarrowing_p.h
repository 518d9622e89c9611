// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_EFFECTS_CLIPNARROWING_P_H
#define EASEL_EFFECTS_CLIPNARROWING_P_H

#include <QPainter>

namespace Easel {

/*
 * The operation with which a clip effect sets its clip on \a painter.
 *
 * The painter arrives carrying the host's clip: the target rectangle of QGraphicsScene::render(),
 * the shape of a parent that clips its children, the exposed area of a view. A clip that
 * replaced it would paint the source where the item without the effect paints nothing, so the
 * effect's clip narrows it instead and can only remove pixels. Qt keeps the clip in device
 * terms, so the intersection holds whatever transform the host set its clip under.
 *
 * A painter whose clip is off has nothing to narrow: the effect's clip then applies alone, which
 * is what replacing gives, stated here rather than left to how each paint engine reads an
 * intersection with no clip.
 */
inline Qt::ClipOperation narrowingClipOperation(const QPainter *painter)
{
    return painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip;
}

} // namespace Easel

#endif // EASEL_EFFECTS_CLIPNARROWING_P_H

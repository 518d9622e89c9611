// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_EFFECTS_SHADOW_SHADOWWORKLAYOUT_P_H
#define EASEL_EFFECTS_SHADOW_SHADOWWORKLAYOUT_P_H

#include <QSize>
#include <QtGlobal>

namespace Easel {

/*
 * Where each piece of one shadow's work lies in its block of work memory: an offset for each
 * piece the work needs, each aligned for 16-byte loads, and the block's size. Laid out here alone,
 * so that the work reads its pieces from the plan rather than taking them in an order kept by
 * hand.
 */
struct ShadowWorkLayout
{
    // What the work is.
    struct Work
    {
        // The shadow image's size.
        QSize size;
        // Whether the shadow image itself lies in the block (a draw), or is the caller's.
        bool shadowImageInBlock = false;
        // The library's own pixel work, or Qt's steps.
        bool ownPixelWork = true;
        // Whether the coverage is read straight from the source through the stretch maps rather
        // than from a painted silhouette.
        bool readsSourceDirectly = false;
        // Whether the blur works on the half of the image.
        bool halves = false;
    };

    static ShadowWorkLayout of(const Work &work);

    // The piece at \a offset in \a block, or null for a piece that the work does not need.
    static uchar *piece(uchar *block, qsizetype offset)
    {
        return offset == none || !block ? nullptr : block + offset;
    }

    static constexpr qsizetype none = -1;

    qsizetype shadowImage = none;
    // The painted silhouette: Qt's steps, and the own work of a source it cannot read directly.
    qsizetype silhouette = none;
    // The own work's pieces: the index maps of columns and lines, the coverage plane (the half
    // when the blur halves), the column blur's states and the upscale's lines.
    qsizetype columnMap = none;
    qsizetype rowMap = none;
    qsizetype coverage = none;
    qsizetype columnStates = none;
    qsizetype upscaleLines = none;
    QSize coverageSize;
    qsizetype bytes = 0;
};

} // namespace Easel

#endif // EASEL_EFFECTS_SHADOW_SHADOWWORKLAYOUT_P_H

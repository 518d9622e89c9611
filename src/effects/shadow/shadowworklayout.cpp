// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include "shadowworklayout_p.h"

#include "coverageblur_p.h"

namespace Easel {

namespace {

// Each piece starts at the running total, which then grows by the piece's rounded size, so pieces
// cannot overlap and one that is skipped keeps the offset none.
constexpr qsizetype alignment = 16;

qsizetype imageBytes(const QSize &size)
{
    // Widened before multiplying, so the product is not computed in int.
    return qsizetype(size.width()) * size.height() * 4;
}

} // namespace

ShadowWorkLayout ShadowWorkLayout::of(const Work &work)
{
    ShadowWorkLayout layout;
    const auto place = [&layout](qsizetype bytes) {
        const qsizetype at = layout.bytes;
        // Rounds up to a multiple of 16: 20 bytes take 32, while 32 stay 32. The next offset is
        // therefore aligned too.
        layout.bytes += (bytes + alignment - 1) / alignment * alignment;
        return at;
    };
    const QSize size = work.size;
    if (work.shadowImageInBlock)
        layout.shadowImage = place(imageBytes(size));
    if (!work.ownPixelWork) {
        layout.silhouette = place(imageBytes(size));
        return layout;
    }
    // Qt halves by dropping an odd last column and line.
    layout.coverageSize = work.halves ? QSize(size.width() / 2, size.height() / 2) : size;
    // Full width even when halving, which reads two entries per coverage column: width 7 gives 3
    // columns and 6 entries.
    layout.columnMap = place(qsizetype(size.width()) * 4);
    layout.rowMap = place(qsizetype(size.height()) * 4);
    layout.coverage = place(qsizetype(layout.coverageSize.width()) * layout.coverageSize.height());
    layout.columnStates = place(qsizetype(layout.coverageSize.width()) * 4);
    if (!work.readsSourceDirectly)
        layout.silhouette = place(imageBytes(size));
    if (work.halves)
        layout.upscaleLines
            = place(upscaleCoverageTwiceBufferBytes(layout.coverageSize.width(), size.width()));
    return layout;
}

} // namespace Easel

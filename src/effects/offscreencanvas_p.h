// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_EFFECTS_OFFSCREENCANVAS_P_H
#define EASEL_EFFECTS_OFFSCREENCANVAS_P_H

#include <QImage>
#include <QSize>

#include <memory>

namespace Easel {

struct CanvasBlock;

/*
 * The offscreen image of one effect draw (the noise's image of its source, the shadow's source
 * rendered onto device pixels), on memory that the effects of the process share and keep between
 * draws. A new image of a few megabytes is handed out by the system as fresh pages, and faulting
 * those in at every draw cost more than the whole noise: at 4000 x 3000 the kernel took over half
 * of the draw. One block of at most canvasBound bytes is kept instead, serving every size up to
 * its own, and given back once no effect has drawn through it for canvasIdleMilliseconds.
 *
 * The kept block is transparent between draws: a draw clears the rows it has painted back to
 * transparent as it goes (clearRows(), while they are still in the cache), and the destructor
 * clears the rest, which spares the clearing pass over a cold image that a new draw would pay.
 *
 * A request beyond the bound, one made while another canvas holds the block (a noisy item inside
 * a noisy item), one made off the application's thread, or one without an application whose event
 * loop could give the block back, gets an image of its own for the canvas's lifetime. Copies of
 * the image that outlive the canvas (a paint device that records the image rather than drawing
 * it, a retained shadow that keeps its source) keep the block alive and unchanged; it is not
 * handed out again while they exist.
 */
class OffscreenCanvas
{
public:
    static constexpr qsizetype canvasBound = qsizetype(64) * 1024 * 1024;
    static constexpr int canvasIdleMilliseconds = 3000;

    // A transparent Format_ARGB32_Premultiplied image of \a size, one row after another without
    // padding; a null image for an empty size or where no memory could be had.
    explicit OffscreenCanvas(const QSize &size);
    ~OffscreenCanvas();

    OffscreenCanvas(const OffscreenCanvas &) = delete;
    OffscreenCanvas &operator=(const OffscreenCanvas &) = delete;

    QImage &image() { return m_image; }

    // Says that rows from \a first up to \a last (excluded) are drawn and no longer needed: on
    // the kept block they become transparent again now. Bands are given in order from the top.
    void clearRows(int first, int last);

    // Whether the image lies on the kept block; for tests.
    bool isOnKeptMemory() const { return m_block != nullptr; }

    // Whether the kept block is allocated now; for tests of its release.
    static bool holdsMemory();

private:
    void takeKeptBlock(const QSize &size, qsizetype bytes);
    // Whether the image still shows the kept block, and nothing else holds it, so that clearing
    // it touches nobody's pixels.
    bool ownsBlockAlone() const;
    // Leaves the image's bytes for the next draw to clear.
    void markDirty();

    QImage m_image;
    std::shared_ptr<CanvasBlock> m_block;
    // The bytes of the block that the image covers, which a later draw must clear when this one
    // could not.
    qsizetype m_bytes = 0;
    int m_clearedRows = 0;
};

} // namespace Easel

#endif // EASEL_EFFECTS_OFFSCREENCANVAS_P_H

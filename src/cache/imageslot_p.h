// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_CACHE_IMAGESLOT_P_H
#define EASEL_CACHE_IMAGESLOT_P_H

#include <QImage>
#include <QSize>
#include <QtGlobal>

namespace Easel {

/*
 * One image of a drawer, and whether it holds a finished drawing. A slot that was never built,
 * or whose last rebuild did not finish (the draw function threw), counts as missing, so that a
 * half-drawn image is never shown. The image object itself stays in place for the slot's life;
 * a rebuild at an unchanged size clears and reuses its pixels.
 *
 * A finished drawing without a pixel of any transparency is kept as QImage::Format_RGB32, the
 * same bytes, which Qt copies where it would blend a premultiplied image: the test runs once per
 * rebuild, not at every paint. The image goes back to premultiplied ARGB for the next drawing.
 */
class ImageSlot
{
public:
    // Whether the slot holds the result of a completed rebuild (possibly a null image, for an
    // area without pixels or too large to cache).
    bool isBuilt() const { return m_built; }
    const QImage &image() const { return m_image; }
    // The image's size, 0 x 0 for a null image, as QImage::size() gives it; kept in the slot, as
    // is the byte count, so that the bookkeeping of a paint reads no image's data.
    QSize size() const { return m_size; }
    // The size the slot was last prepared for; a null image stands for an area without pixels
    // or beyond the image limit.
    QSize requestedSize() const { return m_requestedSize; }
    // The drawer's content generation when the built image was drawn.
    quint64 generation() const { return m_generation; }

    // Makes the slot hold a transparent image of \a size, reusing the pixels when the size is
    // unchanged, and marks it unfinished until finish() is called.
    QImage &prepare(const QSize &size);
    // The same without clearing the pixels, for a slot whose every pixel is written next.
    QImage &prepareToOverwrite(const QSize &size);
    void finish(quint64 generation);
    // Gives the pixels back; the slot is missing again.
    void release();
    qint64 byteCount() const { return m_byteCount; }

private:
    QImage m_image;
    QSize m_requestedSize;
    QSize m_size {0, 0};
    qint64 m_byteCount = 0;
    quint64 m_generation = 0;
    bool m_built = false;
};

} // namespace Easel

#endif // EASEL_CACHE_IMAGESLOT_P_H

// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include "imageslot_p.h"

#include <easel/cacheddrawer.h>

#include "common/imagelimits_p.h"

namespace Easel {

namespace {

QImage createCacheImage(const QSize &size)
{
    // Qt 5 would try to allocate (and we would then clear) many gigabytes for an area at an
    // extreme zoom; a null image draws nothing instead.
    if (!fitsImage(size))
        return QImage();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    applyCommonDPI(image);
    return image;
}

} // namespace

QImage &ImageSlot::prepare(const QSize &size)
{
    prepareToOverwrite(size).fill(Qt::transparent);
    return m_image;
}

QImage &ImageSlot::prepareToOverwrite(const QSize &size)
{
    m_built = false;
    m_requestedSize = size;
    if (m_size != size) {
        m_image = QImage(); // release the old pixels before asking for the new ones
        m_image = createCacheImage(size);
        m_size = m_image.size();
        m_byteCount = m_image.sizeInBytes();
    }
    return m_image;
}

void ImageSlot::release()
{
    m_image = QImage();
    m_requestedSize = QSize();
    m_size = QSize(0, 0);
    m_byteCount = 0;
    m_built = false;
}

} // namespace Easel

// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include "stretchmaps_p.h"

#include <QImage>
#include <QPixmap>

namespace Easel {

namespace {

// Builds each axis's map from a scaled probe, and rebuilds the kept pair only when either size
// differs. Stretching 2 pixels to 4, for example, gives 0, 0, 1, 1.
std::vector<int> nearestIndices(int from, int to, bool alongColumns)
{
    constexpr QImage::Format format = QImage::Format_ARGB32_Premultiplied;
    QImage probe(alongColumns ? QSize(from, 1) : QSize(1, from), format);
    auto *pixels = reinterpret_cast<QRgb *>(probe.bits());
    // Down a one-pixel-wide image, the next pixel is a whole scan line away.
    const qsizetype step = alongColumns ? 1 : probe.bytesPerLine() / 4;
    // Full alpha keeps premultiplied colour bits unchanged through the conversions, leaving 24
    // bits for the index.
    for (int i = 0; i < from; ++i)
        pixels[i * step] = 0xff000000u | QRgb(i);
    const QImage scaled = QPixmap::fromImage(probe)
                              .scaled(alongColumns ? QSize(to, 1) : QSize(1, to),
                                  Qt::IgnoreAspectRatio, Qt::FastTransformation)
                              .toImage()
                              .convertToFormat(format);
    std::vector<int> indices(size_t(to), 0);
    // Entries past the end of a shorter or null result stay 0.
    for (int i = 0; i < to && i < (alongColumns ? scaled.width() : scaled.height()); ++i) {
        const QRgb pixel = alongColumns
            ? reinterpret_cast<const QRgb *>(scaled.constScanLine(0))[i]
            : reinterpret_cast<const QRgb *>(scaled.constScanLine(i))[0];
        indices[size_t(i)] = qBound(0, int(pixel & 0xffffffu), from - 1);
    }
    return indices;
}

} // namespace

StretchMaps StretchMaps::between(const QSize &from, const QSize &to)
{
    return {nearestIndices(from.width(), to.width(), true),
        nearestIndices(from.height(), to.height(), false)};
}

// The reference is to m_maps, so a later call with other sizes changes what earlier callers see.
const StretchMaps &LastStretchMaps::between(const QSize &from, const QSize &to)
{
    if (m_from != from || m_to != to) {
        m_maps = StretchMaps::between(from, to);
        m_from = from;
        m_to = to;
    }
    return m_maps;
}

} // namespace Easel

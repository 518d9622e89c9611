// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_EFFECTS_SHADOW_SOURCEINCOLORFILL_P_H
#define EASEL_EFFECTS_SHADOW_SOURCEINCOLORFILL_P_H

#include <QColor>
#include <QImage>
#include <QPainter>

#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Easel {

// Filling an image with one colour in QPainter::CompositionMode_SourceIn makes each pixel a
// function of its alpha alone. Qt's own fill, made once on a row that holds every alpha, gives
// that function as a table.
inline std::array<QRgb, 256> sourceInFillTable(const QColor &color)
{
    QImage alphas(256, 1, QImage::Format_ARGB32_Premultiplied);
    auto *row = reinterpret_cast<QRgb *>(alphas.scanLine(0));
    for (int alpha = 0; alpha < 256; ++alpha)
        row[alpha] = QRgb(alpha) << 24;
    {
        QPainter painter(&alphas);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(alphas.rect(), color);
    }
    std::array<QRgb, 256> table {};
    const auto *filled = reinterpret_cast<const QRgb *>(alphas.constScanLine(0));
    std::copy(filled, filled + 256, table.begin());
    return table;
}

// The table of the colour asked for last: a shadow keeps its colour from one draw to the next,
// and making the table costs a painter on a small image.
class LastSourceInFillTable
{
public:
    const std::array<QRgb, 256> &of(const QColor &color)
    {
        if (!m_made || color != m_color) {
            m_table = sourceInFillTable(color);
            m_color = color;
            m_made = true;
        }
        return m_table;
    }

private:
    QColor m_color;
    std::array<QRgb, 256> m_table {};
    bool m_made = false;
};

// The same bytes as filling all of \a image (Format_ARGB32_Premultiplied) in
// CompositionMode_SourceIn with the colour whose sourceInFillTable() \a table is, in a fraction of
// the time.
inline void fillSourceIn(QImage &image, const std::array<QRgb, 256> &table)
{
    if (image.format() != QImage::Format_ARGB32_Premultiplied || image.isNull())
        return;
    const int width = image.width();
    const int height = image.height();
    const qsizetype stride = image.bytesPerLine();
    uchar *bits = image.bits();
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(bits + y * stride);
        int x = 0;
#if defined(__SSE2__)
        // A blurred shadow is mostly long runs of one alpha (clear outside, full inside): four
        // pixels of the same alpha take the same value at once.
        for (; x + 4 <= width; x += 4) {
            auto *four = reinterpret_cast<__m128i *>(line + x);
            const __m128i pixels = _mm_loadu_si128(four);
            const QRgb alpha = line[x] >> 24;
            const __m128i alphas = _mm_srli_epi32(pixels, 24);
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(alphas, _mm_set1_epi32(int(alpha)))) == 0xffff) {
                _mm_storeu_si128(four, _mm_set1_epi32(int(table[alpha])));
            } else {
                for (int i = 0; i < 4; ++i)
                    line[x + i] = table[line[x + i] >> 24];
            }
        }
#endif
        for (; x < width; ++x)
            line[x] = table[line[x] >> 24];
    }
}

} // namespace Easel

#endif // EASEL_EFFECTS_SHADOW_SOURCEINCOLORFILL_P_H

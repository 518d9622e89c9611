#ifndef EASEL_SHADOWCOLOUR_P_H
#define EASEL_SHADOWCOLOUR_P_H

#include <QColor>
#include <QImage>
#include <QPainter>

#include <array>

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
    std::array<QRgb, 256> table;
    const auto *filled = reinterpret_cast<const QRgb *>(alphas.constScanLine(0));
    std::copy(filled, filled + 256, table.begin());
    return table;
}

// The same bytes as filling all of \a image (Format_ARGB32_Premultiplied) with \a color in
// CompositionMode_SourceIn, in a fraction of the time.
inline void fillSourceIn(QImage &image, const QColor &color)
{
    if (image.format() != QImage::Format_ARGB32_Premultiplied || image.isNull())
        return;
    const std::array<QRgb, 256> table = sourceInFillTable(color);
    const int width = image.width();
    const int height = image.height();
    const qsizetype stride = image.bytesPerLine();
    uchar *bits = image.bits();
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(bits + y * stride);
        for (int x = 0; x < width; ++x)
            line[x] = table[line[x] >> 24];
    }
}

#endif // EASEL_SHADOWCOLOUR_P_H

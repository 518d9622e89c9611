// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include "shadowfilter_p.h"

#include "common/imagelimits_p.h"
#include "coverageblur_p.h"
#include "qtblur_p.h"
#include "shadowworklayout_p.h"

#include <QPainter>

#include <array>

namespace Easel {

namespace {

constexpr QImage::Format shadowFormat = QImage::Format_ARGB32_Premultiplied;

// Qt's blur halves an image first when the radius is large enough, and blurs the half at half the
// radius.
bool blurHalves(const QSize &size, double blurRadius)
{
    return blurRadius >= 4 && size.width() >= 2 && size.height() >= 2;
}

// An image of \a size over \a memory when there is some, else one of its own.
QImage workImage(const QSize &size, uchar *memory)
{
    if (!memory)
        return QImage(size, shadowFormat);
    return QImage(memory, size.width(), size.height(), size.width() * 4, shadowFormat);
}

// The index map of a silhouette made from a stretch moved by -shift: the stretched image's pixel
// behind each of the first \a count columns (or lines), -1 where nothing was moved in.
void movedMap(const std::vector<int> &stretch, int shift, int count, int *indices)
{
    for (int i = 0; i < count; ++i) {
        const int moved = i + shift;
        indices[i] = moved >= 0 && moved < int(stretch.size()) ? stretch[size_t(moved)] : -1;
    }
}

// The index map of a silhouette read as it is.
void identityMap(int count, int *indices)
{
    for (int i = 0; i < count; ++i)
        indices[i] = i;
}

// The source stretched to \a size and drawn at (-distance, -distance) onto a transparent image of
// that size, as Qt paints it; \a memory holds room for that image.
QImage paintedSilhouette(
    const QPixmap &source, const QSize &size, double distance, bool smooth, uchar *memory)
{
    QPixmap stretched = source.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // The work is in pixels: a device pixel ratio would make the painter below draw the stretched
    // image at a fraction of its size.
    stretched.setDevicePixelRatio(1);
    QImage silhouette = workImage(size, memory);
    silhouette.fill(0);
    QPainter painter(&silhouette);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    painter.drawPixmap(QPointF(-distance, -distance), stretched);
    painter.end();
    return silhouette;
}

// The source image when the silhouette's coverage can be read straight from it through the
// stretch maps (a whole-pixel move of a nearest-pixel stretch copies pixels unchanged), else a
// null image.
QImage directlyReadableSource(const QPixmap &source, const ShadowStyle &style)
{
    if (style.smoothPlacement || int(style.distance) != style.distance)
        return QImage();
    QImage image = source.toImage();
    return image.format() == shadowFormat ? image : QImage();
}

} // namespace

#if defined(EASEL_SHADOW_QT_STEPS)
const ShadowFilter::PixelWork ShadowFilter::builtPixelWork = ShadowFilter::PixelWork::QtSteps;
#else
const ShadowFilter::PixelWork ShadowFilter::builtPixelWork = ShadowFilter::PixelWork::Own;
#endif

QSize shadowImageSize(const QSize &source, double distance)
{
    const QSize size(truncateToInt((distance + distance) + source.width()),
        truncateToInt((distance + distance) + source.height()));
    return fitsImage(size) ? size : QSize();
}

// One shadow to make: what it is made from, how, and where its work lies in the block.
struct ShadowFilter::Job
{
    const QPixmap &source;
    const ShadowStyle &style;
    // The source image, when the own work reads it directly; else null.
    QImage directSource;
    bool halves;
    ShadowWorkLayout layout;

    Job(const QPixmap &source, const ShadowStyle &style, const QSize &size, PixelWork work,
        bool shadowImageInBlock)
        : source(source)
        , style(style)
        , directSource(work == PixelWork::Own ? directlyReadableSource(source, style) : QImage())
        , halves(blurHalves(size, style.blurRadius))
        , layout(ShadowWorkLayout::of(
              {size, shadowImageInBlock, work == PixelWork::Own, !directSource.isNull(), halves}))
    { }
};

ShadowFilter::ShadowFilter(PixelWork work) : m_work(work) { }

ShadowFilter &ShadowFilter::shared()
{
    static ShadowFilter filter;
    return filter;
}

void ShadowFilter::render(const QPixmap &source, const ShadowStyle &style, QImage &target)
{
    const Job job(source, style, target.size(), m_work, false);
    const ShadowWorkMemory::Claim memory(m_memory, job.layout.bytes);
    renderInto(job, target, memory.data());
}

void ShadowFilter::draw(
    QPainter *painter, const QPointF &position, const QPixmap &source, const ShadowStyle &style)
{
    const QSize size = shadowImageSize(source.size(), style.distance);
    if (size.isEmpty())
        return;
    // One block holds the shadow image and all the work besides.
    const Job job(source, style, size, m_work, true);
    const ShadowWorkMemory::Claim memory(m_memory, job.layout.bytes);
    QImage shadow = workImage(size, ShadowWorkLayout::piece(memory.data(), job.layout.shadowImage));
    renderInto(job, shadow, memory.data());
    shadow.setDevicePixelRatio(source.devicePixelRatio());
    painter->drawImage(position, shadow);
}

void ShadowFilter::renderInto(const Job &job, QImage &target, uchar *block)
{
    if (m_work == PixelWork::Own)
        renderOwn(job, target, block);
    else
        renderQtSteps(job, target, block);
}

void ShadowFilter::renderOwn(const Job &job, QImage &target, uchar *block)
{
    const ShadowWorkLayout &layout = job.layout;
    const QSize size = target.size();
    const CoveragePlane coverage {ShadowWorkLayout::piece(block, layout.coverage),
        layout.coverageSize.width(), layout.coverageSize.height()};
    // The halving reads two columns and two lines for each of the plane's.
    const int mapped = job.halves ? 2 : 1;
    auto *columns = reinterpret_cast<int *>(ShadowWorkLayout::piece(block, layout.columnMap));
    auto *rows = reinterpret_cast<int *>(ShadowWorkLayout::piece(block, layout.rowMap));
    auto *columnStates
        = reinterpret_cast<qint32 *>(ShadowWorkLayout::piece(block, layout.columnStates));

    if (!job.directSource.isNull()) {
        const StretchMaps &maps = m_stretchMaps.between(job.source.size(), size);
        const int shift = int(job.style.distance);
        movedMap(maps.columns, shift, coverage.width * mapped, columns);
        movedMap(maps.rows, shift, coverage.height * mapped, rows);
        gatherCoverage(job.directSource, columns, rows, job.halves, coverage);
    } else {
        const QImage silhouette = paintedSilhouette(job.source, size, job.style.distance,
            job.style.smoothPlacement, ShadowWorkLayout::piece(block, layout.silhouette));
        identityMap(coverage.width * mapped, columns);
        identityMap(coverage.height * mapped, rows);
        gatherCoverage(silhouette, columns, rows, job.halves, coverage);
    }

    const double radius = job.halves ? job.style.blurRadius * 0.5 : job.style.blurRadius;
    blurCoverage(coverage, exponentialBlurWeight(radius), columnStates);

    const std::array<QRgb, 256> &fill = m_fillTable.of(job.style.color);
    if (!job.halves) {
        // Unscaled, the blurred image lands on the transparent target as it is.
        for (int y = 0; y < size.height(); ++y) {
            fillFromCoverage(coverage.line(y), size.width(), fill.data(),
                reinterpret_cast<QRgb *>(target.scanLine(y)));
        }
        return;
    }
    upscaleCoverageTwice(
        coverage, fill.data(), target, ShadowWorkLayout::piece(block, layout.upscaleLines));
}

void ShadowFilter::renderQtSteps(const Job &job, QImage &target, uchar *block)
{
    // qt_blurImage works on the silhouette in place, or replaces it by its half.
    QImage silhouette = paintedSilhouette(job.source, target.size(), job.style.distance,
        job.style.smoothPlacement, ShadowWorkLayout::piece(block, job.layout.silhouette));
    target.fill(0);
    {
        // Only the coverage matters: the colour comes from the fill below.
        QPainter painter(&target);
        qt_blurImage(&painter, silhouette, job.style.blurRadius, false, true, 0);
    }
    fillSourceIn(target, m_fillTable.of(job.style.color));
}

} // namespace Easel

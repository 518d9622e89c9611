// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_CACHE_DISCARDINGPAINTDEVICE_P_H
#define EASEL_CACHE_DISCARDINGPAINTDEVICE_P_H

#include <QPaintDevice>
#include <QPaintEngine>

namespace Easel {

/*
 * A paint engine that accepts every operation and keeps nothing. It claims every feature so
 * that QPainter hands it each call as it is, instead of emulating it through calls we would
 * have to implement.
 */
class DiscardingPaintEngine : public QPaintEngine
{
public:
    DiscardingPaintEngine();

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override { }
    Type type() const override { return QPaintEngine::User; }

    void drawRects(const QRect *, int) override { }
    void drawRects(const QRectF *, int) override { }
    void drawLines(const QLine *, int) override { }
    void drawLines(const QLineF *, int) override { }
    void drawEllipse(const QRectF &) override { }
    void drawEllipse(const QRect &) override { }
    void drawPath(const QPainterPath &) override { }
    void drawPoints(const QPointF *, int) override { }
    void drawPoints(const QPoint *, int) override { }
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override { }
    void drawPolygon(const QPoint *, int, PolygonDrawMode) override { }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { }
    void drawTextItem(const QPointF &, const QTextItem &) override { }
    void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override { }
    void drawImage(
        const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override
    { }
};

/*
 * Stands in for a cache image that could not be made (an empty or over-large area): a painter
 * on it is active, so a draw function runs as usual, and Qt prints no "painter not active"
 * warnings for each of its calls. It reports a size of 0 x 0 at 96 dots per inch, like a null
 * cache image would.
 */
class DiscardingPaintDevice : public QPaintDevice
{
public:
    DiscardingPaintDevice() = default;
    ~DiscardingPaintDevice() override;

    QPaintEngine *paintEngine() const override;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    mutable DiscardingPaintEngine m_engine;

    Q_DISABLE_COPY(DiscardingPaintDevice)
};

} // namespace Easel

#endif // EASEL_CACHE_DISCARDINGPAINTDEVICE_P_H

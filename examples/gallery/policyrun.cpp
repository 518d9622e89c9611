// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include "policyrun.h"

#include <QImage>
#include <QPainter>
#include <QTimer>

#include <cmath>

namespace {

// Longer than DeferredCache's 200 ms countdown, so that its settle falls into the pause.
constexpr int kPauseMilliseconds = 300;

std::vector<PolicyRun::Frame> script()
{
    std::vector<PolicyRun::Frame> frames;
    for (double zoom : {1.0, 1.0, 1.25, 1.5, 1.75, 2.0, 2.0, 2.0})
        frames.push_back({zoom, false});
    for (double zoom : {2.0, 2.0})
        frames.push_back({zoom, true});
    return frames;
}

} // namespace

PolicyRun::PolicyRun(CacheType cacheType, const QSizeF &area, QObject *parent)
    : QObject(parent)
    , m_area(area)
    , m_drawer(std::make_unique<CachedDrawer>([this](DrawContext *context) {
        if (m_current) {
            if (context->painter->device() == m_frameDevice)
                ++m_current->ontoFrame;
            else
                ++m_current->intoImage;
        }
        QPainter *painter = context->painter;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0x1b, 0x20, 0x2e));
        painter->drawRoundedRect(QRectF(QPointF(0, 0), m_area), 6, 6);
        painter->restore();
    }))
    , m_frames(script())
{
    m_drawer->setCacheType(cacheType);
}

PolicyRun::~PolicyRun() = default;

void PolicyRun::start()
{
    if (m_started)
        return;
    m_started = true;
    paintFrames(false);
    QTimer::singleShot(kPauseMilliseconds, this, [this] {
        paintFrames(true);
        m_finished = true;
        Q_EMIT finished();
    });
}

void PolicyRun::paintFrames(bool afterPause)
{
    for (Frame &frame : m_frames) {
        if (frame.afterPause == afterPause)
            paintFrame(frame);
    }
}

// A frame as a view at that zoom would paint it: onto a device of the area's size in device
// pixels, with the zoom in the painter's transform.
void PolicyRun::paintFrame(Frame &frame)
{
    const QSizeF area = m_area;
    QImage device(QSize(int(std::ceil(area.width() * frame.zoom)),
                      int(std::ceil(area.height() * frame.zoom))),
        QImage::Format_ARGB32_Premultiplied);
    device.fill(Qt::transparent);
    QPainter painter(&device);
    painter.scale(frame.zoom, frame.zoom);
    const QRectF rect(QPointF(0, 0), area);
    const QTransform toDevice = painter.deviceTransform();
    DrawContext context(&painter, rect, toDevice);
    m_current = &frame;
    m_frameDevice = &device;
    m_drawer->paint(&context);
    m_current = nullptr;
    m_frameDevice = nullptr;
}

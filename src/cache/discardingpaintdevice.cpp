// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include "discardingpaintdevice_p.h"

namespace Easel {

DiscardingPaintEngine::DiscardingPaintEngine() : QPaintEngine(QPaintEngine::AllFeatures) { }

DiscardingPaintDevice::~DiscardingPaintDevice() = default;

QPaintEngine *DiscardingPaintDevice::paintEngine() const
{
    return &m_engine;
}

int DiscardingPaintDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return 96;
    case PdmDepth:
        return 32;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return int(devicePixelRatioFScale());
    default:
        // Width, height, their millimetres and the colour count: an empty device.
        return 0;
    }
}

} // namespace Easel

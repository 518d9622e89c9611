// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include "sourceplacement_p.h"

#include <QPainter>

namespace Easel {

// Undoing the world transform and then applying the full device transform leaves only what the
// painter adds after it, such as a 1.25 scale.
QTransform worldToDevicePixels(const QPainter &painter, bool *ok)
{
    bool invertible = false;
    const QTransform fromWorld = painter.worldTransform().inverted(&invertible);
    *ok = invertible && painter.worldMatrixEnabled();
    return *ok ? fromWorld * painter.deviceTransform() : QTransform();
}

} // namespace Easel

// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_PAINTERGUARDS_P_H
#define EASEL_PAINTERGUARDS_P_H

#include <QPainter>

namespace Easel {

// Saves the painter's whole state and restores it on every way out of the scope, exceptions from
// a source's paint() included.
class PainterStateGuard
{
public:
    explicit PainterStateGuard(QPainter *painter) : m_painter(painter) { m_painter->save(); }
    ~PainterStateGuard() { m_painter->restore(); }

    PainterStateGuard(const PainterStateGuard &) = delete;
    PainterStateGuard &operator=(const PainterStateGuard &) = delete;

private:
    QPainter *m_painter;
};

} // namespace Easel

#endif // EASEL_PAINTERGUARDS_P_H

// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_PAINTERGUARDS_P_H
#define EASEL_PAINTERGUARDS_P_H

#include <QPainter>
#include <QTransform>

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

// Puts the painter into device pixels (identity world transform) for the scope and sets the
// world transform it had back afterwards, touching nothing else of its state.
class DeviceSpaceGuard
{
public:
    explicit DeviceSpaceGuard(QPainter *painter)
        : m_painter(painter), m_worldTransform(painter->worldTransform())
    {
        m_painter->setWorldTransform(QTransform());
    }
    ~DeviceSpaceGuard() { m_painter->setWorldTransform(m_worldTransform); }

    DeviceSpaceGuard(const DeviceSpaceGuard &) = delete;
    DeviceSpaceGuard &operator=(const DeviceSpaceGuard &) = delete;

private:
    QPainter *m_painter;
    QTransform m_worldTransform;
};

} // namespace Easel

#endif // EASEL_PAINTERGUARDS_P_H

// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_COMMON_PAINTERGUARDS_P_H
#define EASEL_COMMON_PAINTERGUARDS_P_H

#include <QPainter>
#include <QTransform>

// The painter-state guards of the cache and the effects: each puts back what it saved however
// its scope is left.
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

/*
 * Restores a painter's transform, and whether its world matrix is on, however the scope is left.
 * QPainter::setTransform() switches the world matrix on, so a host that had it off would
 * otherwise get it back on.
 */
class TransformRestorer
{
public:
    explicit TransformRestorer(QPainter &painter)
        : m_painter(painter)
        , m_saved(painter.transform())
        , m_worldMatrixEnabled(painter.worldMatrixEnabled())
    { }
    ~TransformRestorer()
    {
        m_painter.setTransform(m_saved, false);
        if (!m_worldMatrixEnabled)
            m_painter.setWorldMatrixEnabled(false);
    }

    // The world transform in effect: none while the world matrix is off.
    QTransform effective() const { return m_worldMatrixEnabled ? m_saved : QTransform(); }

private:
    QPainter &m_painter;
    const QTransform m_saved;
    const bool m_worldMatrixEnabled;

    Q_DISABLE_COPY(TransformRestorer)
};

} // namespace Easel

#endif // EASEL_COMMON_PAINTERGUARDS_P_H

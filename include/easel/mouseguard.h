// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_MOUSEGUARD_H
#define EASEL_MOUSEGUARD_H

#include <easel/easel_export.h>

#include <QObject>

/*!
 * \brief Event filter that makes a widget hold the mouse grab while the left button, pressed on
 * it, stays down.
 *
 * Install one guard with QObject::installEventFilter() on every widget that should keep
 * receiving mouse events during a left-button drag, even when the pointer leaves it (a
 * QGraphicsView's viewport, say). On a left-button press the watched widget calls
 * QWidget::grabMouse(); on the left-button release it calls QWidget::releaseMouse(). Other
 * buttons and double-clicks are ignored, objects that are not widgets are left alone, and no
 * event is ever changed or stopped: the widget receives everything as it would without the guard.
 *
 * The guard keeps no state, so one guard can serve any number of widgets. It installs itself
 * nowhere; removing it (QObject::removeEventFilter) or destroying it ends its effect. A non-null
 * \a parent owns the guard.
 */
class EASEL_EXPORT GraphicsViewportMouseGuard : public QObject
{
public:
    explicit GraphicsViewportMouseGuard(QObject *parent = nullptr);
    ~GraphicsViewportMouseGuard() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Q_DISABLE_COPY(GraphicsViewportMouseGuard)
};

#endif // EASEL_MOUSEGUARD_H

// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include <easel/mouseguard.h>

#include "firstpressreceiver_p.h"
#include "heldmousegrab_p.h"
#include "mousebuttonevent_p.h"

#include <QWidget>

GraphicsViewportMouseGuard::GraphicsViewportMouseGuard(QObject *parent)
    : QObject(parent), m_grab(std::make_unique<Easel::HeldMouseGrab>())
{ }

GraphicsViewportMouseGuard::~GraphicsViewportMouseGuard() = default;

bool GraphicsViewportMouseGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched->isWidgetType()) {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease) {
            // The button that caused the event, not the set still held: a right click during a
            // left drag must leave the grab alone. A plain event of these types has no button.
            const Easel::MouseButtonEvent *mouse = Easel::mouseButtonEvent(event);
            if (mouse && mouse->button() == Qt::LeftButton) {
                auto *const widget = static_cast<QWidget *>(watched);
                if (type == QEvent::MouseButtonRelease)
                    m_grab->release();
                else if (Easel::receivesThePressFirst(*widget, *mouse))
                    m_grab->take(widget);
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include "heldmousegrab_p.h"

#include "mousebuttonevent_p.h"

#include <QApplication>
#include <QWidget>

namespace Easel {

namespace {

bool isMouseEvent(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return true;
    default:
        return false;
    }
}

} // namespace

HeldMouseGrab::HeldMouseGrab() = default;

HeldMouseGrab::~HeldMouseGrab()
{
    release();
}

void HeldMouseGrab::take(QWidget *widget)
{
    // grabMouse() would silently end the grab of whoever holds it: the application's, or the one
    // taken here for the widget that the press reached before Qt handed it on to a parent.
    if (QWidget::mouseGrabber())
        return;
    forget();
    widget->grabMouse();
    m_widget = widget;
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installEventFilter(this);
}

void HeldMouseGrab::release()
{
    // Only the grab taken here: the widget may hold another one by now, or none.
    QWidget *const widget = m_widget;
    forget();
    if (widget && QWidget::mouseGrabber() == widget)
        widget->releaseMouse();
}

void HeldMouseGrab::forget()
{
    m_widget.clear();
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

bool HeldMouseGrab::eventFilter(QObject *watched, QEvent *event)
{
    // A destroyed widget has lost its grab with it; another widget that grabbed has taken it.
    if (m_widget.isNull() || QWidget::mouseGrabber() != m_widget) {
        forget();
        return false;
    }

    if (endsTheDrag(watched, event))
        release();
    return false;
}

bool HeldMouseGrab::endsTheDrag(QObject *watched, QEvent *event) const
{
    const QEvent::Type type = event->type();
    if (isMouseEvent(type)) {
        // Wherever it is delivered, a mouse event without the left button held means the drag
        // is over, even when its release went to a popup or never arrived. A plain event of a
        // mouse type, which anyone may send to any object, holds no buttons and says nothing.
        const MouseButtonEvent *mouse = mouseButtonEvent(event);
        return mouse && !(mouse->buttons() & Qt::LeftButton);
    }
    if (type == QEvent::Hide)
        return watched == m_widget;
    // Events for a window under a modal one are dropped, the release among them, and a grab
    // kept would take the mouse from the modal window.
    if (type == QEvent::WindowBlocked)
        return watched == m_widget || watched == m_widget->window();
    return false;
}

} // namespace Easel

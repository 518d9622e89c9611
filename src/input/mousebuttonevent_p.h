// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_INPUT_MOUSEBUTTONEVENT_P_H
#define EASEL_INPUT_MOUSEBUTTONEVENT_P_H

#include <QEvent>
#include <QMouseEvent>
#include <QPointF>
#include <QtGlobal>

namespace Easel {

// The class that holds the buttons of a mouse event: on Qt 6 the base that mouse, hover, wheel
// and tablet events share, on Qt 5 the mouse event itself.
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
using MouseButtonEvent = QSinglePointEvent;
#else
using MouseButtonEvent = QMouseEvent;
#endif

/*
 * \a event as an event that carries mouse buttons, or null when it is none.
 *
 * An event's type does not tell its class: a host may send or post a plain QEvent of a mouse
 * type, and read as a mouse event its buttons would lie past the end of the object. Qt 6 marks
 * the events that carry buttons, at construction; Qt 5 has no such mark, so there the event's
 * class is asked.
 */
inline const MouseButtonEvent *mouseButtonEvent(const QEvent *event)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return event->isSinglePointEvent() ? static_cast<const QSinglePointEvent *>(event) : nullptr;
#else
    return dynamic_cast<const QMouseEvent *>(event);
#endif
}

// Where \a event lies in the coordinates of the widget that receives it.
inline QPointF mousePosition(const MouseButtonEvent &event)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return event.position();
#else
    return event.localPos();
#endif
}

} // namespace Easel

#endif // EASEL_INPUT_MOUSEBUTTONEVENT_P_H

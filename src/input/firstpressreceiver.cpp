// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include "firstpressreceiver_p.h"

#include <QRectF>
#include <QWidget>

namespace Easel {

bool receivesThePressFirst(const QWidget &widget, const MouseButtonEvent &press)
{
    // A press from the window system is marked spontaneous where it arrives first; the copy that
    // Qt hands on to a parent after a widget ignored it never is.
    if (press.spontaneous())
        return true;

    // A press that the application sends bears no mark, nor does its copy. It is the widget's
    // own unless it lies on a child, which a real press at that point would reach first. The
    // test against the widget's rectangle comes first, in doubles: a position far outside does
    // not fit the integer point that childAt() takes.
    const QPointF position = mousePosition(press);
    if (!QRectF(widget.rect()).contains(position))
        return true;
    return widget.childAt(position.toPoint()) == nullptr;
}

} // namespace Easel

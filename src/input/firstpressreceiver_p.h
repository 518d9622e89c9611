// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_INPUT_FIRSTPRESSRECEIVER_P_H
#define EASEL_INPUT_FIRSTPRESSRECEIVER_P_H

#include "mousebuttonevent_p.h"

class QWidget;

namespace Easel {

/*
 * Whether \a widget is the first widget that \a press reaches, rather than a parent that Qt hands
 * the press on to after a widget under it ignored it.
 *
 * The widget that a press reaches first is the one that Qt's implicit grab sends the drag's
 * moves to; a grab taken by one of its parents would take them away from it.
 */
bool receivesThePressFirst(const QWidget &widget, const MouseButtonEvent &press);

} // namespace Easel

#endif // EASEL_INPUT_FIRSTPRESSRECEIVER_P_H

// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_CACHE_REBUILDBUDGET_P_H
#define EASEL_CACHE_REBUILDBUDGET_P_H

#include <QtGlobal>

namespace Easel {

class CachedDrawer;

/*
 * The time that the GUI thread may spend rebuilding drawers' images in one frame.
 *
 * A frame is what runs between two returns to the application's event loop: the first rebuild
 * of a frame opens it and posts its end. Once the rebuilds of a frame have taken the budget,
 * a rebuild expected to go beyond it is refused, and the drawer shows an image it has at another
 * size instead; at the end of the frame every drawer refused in it emits paintNeeded(), so that
 * it is painted, and rebuilt, in a later frame. The first rebuild of a frame is never refused,
 * so every frame makes progress whatever one rebuild costs.
 *
 * Off (0) by default. Other threads than the application's, and a process without an
 * application object, rebuild unbudgeted: they have no frames.
 */
class RebuildBudget
{
public:
    static void setMilliseconds(int milliseconds);
    static int milliseconds();
    static bool isOn();

    // Whether this frame can take a rebuild expected to last \a expectedNanoseconds.
    static bool allows(qint64 expectedNanoseconds);
    // Counts \a nanoseconds of rebuilding against this frame.
    static void spend(qint64 nanoseconds);
    // Asks \a drawer to be painted again at the end of this frame.
    static void putOff(CachedDrawer *drawer);
};

} // namespace Easel

#endif // EASEL_CACHE_REBUILDBUDGET_P_H

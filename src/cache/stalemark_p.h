// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_CACHE_STALEMARK_P_H
#define EASEL_CACHE_STALEMARK_P_H

#include <exception>

namespace Easel {

/*
 * Clears a drawer's stale mark for the draw that follows. The mark is cleared before the draw
 * function runs, not after, so that a mark set while it runs (the draw function invalidates or
 * sets a policy, or the deferral timer expires in an event loop it spins) survives the paint.
 * When an exception leaves the scope, a mark that was set is set again: the drawing did not
 * happen.
 */
class StaleMarkClearing
{
public:
    explicit StaleMarkClearing(bool &mark)
        : m_mark(mark), m_wasSet(mark), m_exceptions(std::uncaught_exceptions())
    {
        m_mark = false;
    }
    ~StaleMarkClearing()
    {
        if (m_wasSet && std::uncaught_exceptions() > m_exceptions)
            m_mark = true;
    }
    StaleMarkClearing(const StaleMarkClearing &) = delete;
    StaleMarkClearing &operator=(const StaleMarkClearing &) = delete;

private:
    bool &m_mark;
    const bool m_wasSet;
    const int m_exceptions;
};

} // namespace Easel

#endif // EASEL_CACHE_STALEMARK_P_H

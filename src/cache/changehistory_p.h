// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_CACHE_CHANGEHISTORY_P_H
#define EASEL_CACHE_CHANGEHISTORY_P_H

#include <algorithm>
#include <array>

namespace Easel {

/*
 * Whether each of the last three AdaptiveCache paints brought a change, oldest first. It starts,
 * and restarts, as if three changes had just happened, so that a fresh AdaptiveCache draws
 * directly until things settle.
 */
class ChangeHistory
{
public:
    void push(bool changed)
    {
        std::rotate(m_changed.begin(), m_changed.begin() + 1, m_changed.end());
        m_changed.back() = changed;
    }

    bool anyUnchanged() const
    {
        return std::find(m_changed.begin(), m_changed.end(), false) != m_changed.end();
    }

    void restart() { m_changed = {{true, true, true}}; }

private:
    std::array<bool, 3> m_changed {{true, true, true}};
};

} // namespace Easel

#endif // EASEL_CACHE_CHANGEHISTORY_P_H

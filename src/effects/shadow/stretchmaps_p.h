// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_EFFECTS_SHADOW_STRETCHMAPS_P_H
#define EASEL_EFFECTS_SHADOW_STRETCHMAPS_P_H

#include <QSize>

#include <vector>

namespace Easel {

/*
 * Which source column each column of a stretched image shows, and which source line each line
 * shows, for QPixmap::scaled with Qt::FastTransformation from one size to another. A nearest-pixel
 * scaling picks columns and lines independently, so Qt itself tells them by scaling one line and
 * one column whose pixels hold their own index.
 */
struct StretchMaps
{
    std::vector<int> columns;
    std::vector<int> rows;

    static StretchMaps between(const QSize &from, const QSize &to);
};

// The maps of the last pair of sizes asked for: an item seldom changes its size from one draw to
// the next.
class LastStretchMaps
{
public:
    const StretchMaps &between(const QSize &from, const QSize &to);

private:
    QSize m_from;
    QSize m_to;
    StretchMaps m_maps;
};

} // namespace Easel

#endif // EASEL_EFFECTS_SHADOW_STRETCHMAPS_P_H

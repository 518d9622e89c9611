// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_EFFECTS_SHADOWSCRATCH_P_H
#define EASEL_EFFECTS_SHADOWSCRATCH_P_H

#include <QtGlobal>

#include <memory>

namespace Easel {

/*
 * Memory for the shadow's work images, shared by every shadow of the process and kept between
 * draws. A shadow's work images are a few hundred kilobytes each; allocated and freed at every
 * draw they make glibc's adaptive heap give the pages back to the system and fault them in again
 * at the next draw, which costs more than the blur. One block of at most scratchBound bytes is
 * kept instead, and given back once no shadow has been drawn for scratchIdleMilliseconds.
 *
 * A lease holds the block for one draw. A request beyond the bound, or one made while another
 * lease holds the block, gets memory of its own for the lease's lifetime.
 */
class ShadowScratchLease
{
public:
    static constexpr qsizetype scratchBound = qsizetype(8) * 1024 * 1024;
    static constexpr int scratchIdleMilliseconds = 3000;

    explicit ShadowScratchLease(qsizetype bytes);
    ~ShadowScratchLease();

    ShadowScratchLease(const ShadowScratchLease &) = delete;
    ShadowScratchLease &operator=(const ShadowScratchLease &) = delete;

    // At least the requested bytes, aligned for 32-bit pixels; null only if nothing was asked.
    uchar *data() const { return m_data; }

    // Whether the shared block is allocated now; for tests of its release.
    static bool holdsMemory();

private:
    uchar *m_data = nullptr;
    bool m_shared = false;
    std::unique_ptr<uchar[]> m_own;
};

} // namespace Easel

#endif // EASEL_EFFECTS_SHADOWSCRATCH_P_H

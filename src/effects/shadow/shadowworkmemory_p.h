// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_EFFECTS_SHADOW_SHADOWWORKMEMORY_P_H
#define EASEL_EFFECTS_SHADOW_SHADOWWORKMEMORY_P_H

#include <QtGlobal>

#include <memory>

namespace Easel {

/*
 * Memory for a shadow's work images, kept between draws. A shadow's work images are a few hundred
 * kilobytes each; allocated and freed at every draw they make glibc's adaptive heap give the pages
 * back to the system and fault them in again at the next draw, which costs more than the blur. One
 * block of at most bound bytes is kept instead, and given back once no shadow has claimed it for
 * idleMilliseconds. The bound holds the whole work of a 4000 x 3000 source at ratio 1 (53 MB at
 * the default values), whose pages would otherwise be faulted in at every draw.
 *
 * A claim holds the block for one draw. A claim beyond the bound, one made while another claim
 * holds the block (a draw that paints another shadow before it ends), or one made without an
 * application (whose timer alone could give the block back) gets memory of its own for its
 * lifetime.
 */
class ShadowWorkMemory
{
    struct Block;

public:
    static constexpr qsizetype bound = qsizetype(64) * 1024 * 1024;
    static constexpr int idleMilliseconds = 3000;

    ShadowWorkMemory();
    ~ShadowWorkMemory();

    ShadowWorkMemory(const ShadowWorkMemory &) = delete;
    ShadowWorkMemory &operator=(const ShadowWorkMemory &) = delete;

    class Claim
    {
    public:
        Claim(ShadowWorkMemory &memory, qsizetype bytes);
        ~Claim();

        Claim(const Claim &) = delete;
        Claim &operator=(const Claim &) = delete;

        // At least the bytes asked for, aligned for 32-bit pixels; null only if none were asked.
        uchar *data() const { return m_data; }

        // Whether this claim holds the kept block rather than memory of its own.
        bool holdsKeptBlock() const { return m_kept != nullptr; }

    private:
        uchar *m_data = nullptr;
        // Set while the claim holds the kept block.
        Block *m_kept = nullptr;
        std::unique_ptr<uchar[]> m_own;
    };

    // Whether the kept block is allocated now.
    bool holdsMemory() const;

private:
    // Gives the block back when no claim came since the last check, else looks again later.
    static void scheduleIdleCheck(const std::shared_ptr<Block> &block);

    // Shared with the idle check's timer, which may fire after the memory is gone.
    std::shared_ptr<Block> m_block;
};

} // namespace Easel

#endif // EASEL_EFFECTS_SHADOW_SHADOWWORKMEMORY_P_H

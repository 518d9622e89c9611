// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include "shadowworkmemory_p.h"

#include <QCoreApplication>
#include <QTimer>

namespace Easel {

// Everything runs on the GUI thread, so the block needs no lock.
struct ShadowWorkMemory::Block
{
    std::unique_ptr<uchar[]> bits;
    qsizetype capacity = 0;
    bool claimed = false;
    // Counts claims, so that the idle check can tell whether any came since the last one.
    quint64 claims = 0;
    quint64 claimsAtLastCheck = 0;
    bool checkPending = false;
};

ShadowWorkMemory::ShadowWorkMemory() : m_block(std::make_shared<Block>()) { }

ShadowWorkMemory::~ShadowWorkMemory() = default;

bool ShadowWorkMemory::holdsMemory() const
{
    return m_block->capacity > 0;
}

// The timer holds the block weakly: memory destroyed meanwhile has nothing left to give back.
void ShadowWorkMemory::scheduleIdleCheck(const std::shared_ptr<Block> &block)
{
    block->checkPending = true;
    block->claimsAtLastCheck = block->claims;
    const std::weak_ptr<Block> watched = block;
    QTimer::singleShot(idleMilliseconds, [watched] {
        const std::shared_ptr<Block> kept = watched.lock();
        if (!kept)
            return;
        kept->checkPending = false;
        if (kept->claims == kept->claimsAtLastCheck && !kept->claimed) {
            kept->bits.reset();
            kept->capacity = 0;
            return;
        }
        scheduleIdleCheck(kept);
    });
}

ShadowWorkMemory::Claim::Claim(ShadowWorkMemory &memory, qsizetype bytes)
{
    if (bytes <= 0)
        return;
    Block &block = *memory.m_block;
    if (bytes > bound || block.claimed || !QCoreApplication::instance()) {
        m_own = std::make_unique<uchar[]>(size_t(bytes));
        m_data = m_own.get();
        return;
    }
    if (block.capacity < bytes) {
        block.bits.reset();
        block.bits = std::make_unique<uchar[]>(size_t(bytes));
        block.capacity = bytes;
    }
    block.claimed = true;
    ++block.claims;
    if (!block.checkPending)
        scheduleIdleCheck(memory.m_block);
    m_kept = &block;
    m_data = block.bits.get();
}

ShadowWorkMemory::Claim::~Claim()
{
    if (m_kept)
        m_kept->claimed = false;
}

} // namespace Easel

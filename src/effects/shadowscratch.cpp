// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include "shadowscratch_p.h"

#include <QCoreApplication>
#include <QTimer>

namespace Easel {

namespace {

// Everything runs on the GUI thread, so the block needs no lock.
struct SharedScratch
{
    std::unique_ptr<uchar[]> block;
    qsizetype capacity = 0;
    bool leased = false;
    // Counts leases, so that the idle check can tell whether any came since the last one.
    quint64 uses = 0;
    quint64 usesAtLastCheck = 0;
    bool checkPending = false;
};

SharedScratch &scratch()
{
    static SharedScratch shared;
    return shared;
}

void checkIdle()
{
    SharedScratch &shared = scratch();
    shared.checkPending = false;
    if (shared.uses == shared.usesAtLastCheck && !shared.leased) {
        shared.block.reset();
        shared.capacity = 0;
        return;
    }
    shared.usesAtLastCheck = shared.uses;
    shared.checkPending = true;
    QTimer::singleShot(ShadowScratchLease::scratchIdleMilliseconds, &checkIdle);
}

} // namespace

ShadowScratchLease::ShadowScratchLease(qsizetype bytes)
{
    if (bytes <= 0)
        return;
    SharedScratch &shared = scratch();
    // Without an event loop's timer the block could never be given back, so it is not kept.
    if (bytes > scratchBound || shared.leased || !QCoreApplication::instance()) {
        m_own = std::make_unique<uchar[]>(size_t(bytes));
        m_data = m_own.get();
        return;
    }
    if (shared.capacity < bytes) {
        shared.block.reset();
        shared.block = std::make_unique<uchar[]>(size_t(bytes));
        shared.capacity = bytes;
    }
    shared.leased = true;
    ++shared.uses;
    if (!shared.checkPending) {
        shared.checkPending = true;
        shared.usesAtLastCheck = shared.uses;
        QTimer::singleShot(scratchIdleMilliseconds, &checkIdle);
    }
    m_shared = true;
    m_data = shared.block.get();
}

ShadowScratchLease::~ShadowScratchLease()
{
    if (m_shared)
        scratch().leased = false;
}

bool ShadowScratchLease::holdsMemory()
{
    return scratch().capacity > 0;
}

} // namespace Easel

#include "ccore/cprofilescope.h"

#include "ccore/ccore.h"

void cProfileScope::Open(cProfileGroup* group, const cBase* object, const char* name) {
    // The parent's clock stops here; finding or making the block is counted by nobody.
    cProfileScope* parent = cProfiler::s_pCurrent;
    const uint64_t paused = parent ? cCore::GetTicks() : 0;
    m_pBlock = cProfiler::GetBlock(group, object, name);
    if (m_pBlock == nullptr) return;  // off the primary thread, or no block: measure nothing
    m_pParent = parent;
    if (m_pParent) m_pParent->m_nExclusive += paused - m_pParent->m_nStart;
    m_nExclusive = 0;
    m_nChildren = 0;
    m_nGeneration = cProfiler::s_nGeneration;
    cProfiler::s_pCurrent = this;
    m_nStart = cCore::GetTicks();
}

void cProfileScope::Close() {
    m_nExclusive += cCore::GetTicks() - m_nStart;
    const uint64_t inclusive = m_nExclusive + m_nChildren;
    // After a reset the block is gone; the scope still leaves the chain it joined.
    if (cProfiler::s_bEnabled && m_nGeneration == cProfiler::s_nGeneration)
        cProfiler::AddSample(m_pBlock, m_nExclusive, inclusive);
    cProfiler::s_pCurrent = m_pParent;
    if (m_pParent) {
        m_pParent->m_nChildren += inclusive;
        m_pParent->Resume();
    }
}

void cProfileScope::Pause() { m_nExclusive += cCore::GetTicks() - m_nStart; }

void cProfileScope::Resume() { m_nStart = cCore::GetTicks(); }

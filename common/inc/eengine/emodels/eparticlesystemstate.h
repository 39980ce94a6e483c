#pragma once
// The emission state of one particle pool (a system's own, or an instanced template's shared one).
// Copied member by member; never stored in files.

#include <cstdint>

#include "ccore/ctime.h"
#include "mmath/mvector3.h"

struct eParticleSystemState {
    // m_nFlags.
    static constexpr uint32_t PSF_PAUSED = 0x1;  // emission paused; the clock follows the age

    int32_t m_nCount = 0;  // particles 0 .. count - 1 of the pool are alive
    cTime m_age;           // time the pool has been updated for
    cTime m_emissionClock;
    cTime m_jitterClock;  // time since the last jitter kick
    uint32_t m_nFlags = 0;
    mVector3 m_attractorPosition = mVector3::Zero();  // in the system's space
};

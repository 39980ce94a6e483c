/*
 * Stores a camera's override target and its top mode with target, through entity handles.
 */
#include "gcgamecore/gccamera.h"

#include "gcgamecore/gcentity.h"

void gcCamera::SetOverrideTarget(gcEntity* entity) { m_hOverrideTarget = entity; }

gcEntity* gcCamera::GetTopTarget() const { return m_hTopTarget.Get(); }

void gcCamera::SetTopState(int mode, gcEntity* target) {
    m_nTopMode = mode;
    m_hTopTarget = target;
}

bool gcCamera::TargetsEntity(const gcEntity* entity) const {
    // The comparison is strict: a mode equal to MODE_TARGETS_ENTITY does not count.
    return entity && m_nTopMode > MODE_TARGETS_ENTITY && m_hTopTarget.Get() == entity;
}

void gcCamera::Reset() {
    m_hOverrideTarget.Clear();
    m_hTopTarget.Clear();
    m_nTopMode = 0;
}

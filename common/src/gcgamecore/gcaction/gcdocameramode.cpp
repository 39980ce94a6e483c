/*
 * Holds the opening checks and the blend time that camera actions share.
 */
#include "gcgamecore/gcaction/gcdocameramode.h"

#include "gcgamecore/gcentity/gcdesiredentity.h"
#include "gcgamecore/gcgame/gccamera.h"
#include "gcgamecore/gcscript/gcvalue.h"

cCLASS_STARTUP(gcDoCameraMode);

gcCamera* gcDoCameraMode::BeginCamera(const gcDesiredEntity* selection, gcEntity** entity) const {
    gcCamera* camera = m_camera.Resolve(true);
    if (!camera) return nullptr;
    // The entity pointer is written just when a selection is given, so callers pass both or
    // neither.
    if (selection) {
        *entity = selection->ResolveAs(true);
        if (!*entity) return nullptr;
    }
    // A camera whose script lock differs from m_bHoldCondition is refused like a missing one.
    return camera->IsScriptLocked() == m_bHoldCondition ? camera : nullptr;
}

cTime gcDoCameraMode::BlendTicks() const { return cTime(gcValue::ToTicks(m_blendTime.GetFloat())); }

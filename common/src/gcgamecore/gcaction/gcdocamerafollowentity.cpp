/*
 * Sets a camera to orbit or chase an entity over the blend time; BeginCamera resolves both and
 * returns null if either is missing or the camera's lock state does not fit.
 */
#include "gcgamecore/gcaction/gcdocamerafollowentity.h"

#include "gcgamecore/gcgame/gccamera.h"

cCLASS_STARTUP(gcDoCameraFollowEntity);

float gcDoCameraFollowEntity::Execute() {
    gcEntity* entity = nullptr;
    gcCamera* camera = BeginCamera(&m_entity, &entity);
    if (!camera) return 0.0f;
    // Any other kind leaves the camera alone and still returns 1.
    if (m_nFollowKind == FOLLOW_ORBIT)
        camera->OrbitEntity(BlendTicks(), entity);
    else if (m_nFollowKind == FOLLOW_CHASE)
        camera->ChaseEntity(BlendTicks(), entity);
    return 1.0f;
}

#if !defined(KG_FINAL)
void gcDoCameraFollowEntity::Describe(cTextWriter& text) const {
    m_camera.Describe(text);
    text.Append(".FollowEntity?\?\?( ");
    m_entity.Describe(text);
    text.Append(" )");
}
#endif

/*
 * Returns an angle related to the path an entity follows. Outputs 0 and 1 are the heading and
 * pitch from the entity towards a point on the path; 2, 3 and 4 are the roll, heading and pitch of
 * the path itself at that point. No entity, map or followed path gives 0.
 */
#include "gcgamecore/gcvalue/gcvalentitypathdirection.h"

#include "eengine/eworld/enavmesh.h"
#include "eengine/eworld/enavposition.h"
#include "eengine/eworld/epath.h"
#include "gcgamecore/gcentity/gcentitycontroller.h"
#include "gcgamecore/gcentity/gcentitymotion.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcvalue/gcvalentityhelper.h"

cCLASS_STARTUP(gcValEntityPathDirection);

namespace H = gcValEntityHelper;

float gcValEntityPathDirection::Execute() {
    const gcEntity* entity = H::Resolve(m_Entity);
    if (!entity || !gcMap::Get()) return 0.0f;
    gcEntityMotion* motion = nullptr;
    const ePath* path = H::FollowedPath(*entity, motion);
    if (!path) return 0.0f;
    const ePathFollower& follower = motion->m_pathFollower;
    const float t = m_nParamSource == 0   ? follower.m_fParam
                    : m_nParamSource == 1 ? follower.m_fClosestParam
                                          : 0.0f;
    if (m_nOutput > 4) return 0.0f;
    if (m_nOutput <= 1) {
        const mVector3 at = H::GetPosition(*entity);
        mVector3 direction = mVector3::Zero();
        bool routed = false;
        // Only the heading can come from the navigation mesh. If either mesh call fails, routed
        // stays false and the straight line to the path replaces the direction.
        if (m_nOutput == 0 &&
            motion->HasFlags(gcEntityMotion::MF_NAVIGATION | gcEntityMotion::MF_PATH_APPROACH)) {
            eNavPosition from;
            from.m_position = at;
            routed = eNavMesh::FindNavPosition(from) &&
                     eNavMesh::GetDirectionTo(direction, from, motion->m_pathApproachPosition, 5, 0.25f);
        }
        if (!routed) {
            path->GetPositionAt(t, direction);
            direction -= at;
            // Pitch reads z as a sine, so the length must be 1: an offset of (0, 3, 4) becomes z
            // 0.8, about 53 degrees, where the raw 4 would clamp to 90.
            direction.Normalize();
        }
        return m_nOutput == 0 ? H::Heading(direction) : H::Pitch(direction);
    }
    mMatrix4 transform;
    path->GetTransformAt(t, transform, follower.m_fClosestParam > follower.m_fEndParam);
    if (m_nOutput == 2) return H::Roll(transform);
    return m_nOutput == 3 ? H::Heading(transform) : H::Pitch(transform);
}

#if !defined(KG_FINAL)
void gcValEntityPathDirection::Describe(cTextWriter& text) const {
    m_Entity.Describe(text);
    text.Append(".Path?\?\??\?\?");
}
#endif

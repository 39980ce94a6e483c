/*
 * Moves a caller's matrix to a target over a set time, and holds the entity node that motion is
 * attracted to. A lerp is started toward an entity's node, whose transform is fetched anew at each
 * step, or toward a fixed transform. UpdateLerp then has to run with each step's time until it
 * clears the lerp flags.
 */
#include "gcgamecore/gcentity/gcentitymotion.h"

#include "gcgamecore/gcentity/gcentity.h"
#include "mmath/mscalar.h"

void gcEntityMotion::ClearLerp() {
    m_nFlags &= ~MF_LERP_BITS;
    m_nLerpNode = -1;
    m_hLerpTarget = nullptr;
    m_tLerpLeft = cTime();
}

void gcEntityMotion::LerpToNode(gcEntity* target, int16_t node, cTime time, bool positionOnly) {
    // Cleared first so that a position-only flag from an earlier lerp cannot carry over.
    ClearLerp();
    m_hLerpTarget = target;
    m_nLerpNode = node;
    m_tLerpLeft = time;
    m_nFlags |= MF_LERP_NODE | (positionOnly ? MF_LERP_POSITION_ONLY : 0u);
}

void gcEntityMotion::LerpToTransform(const mMatrix4& transform, cTime time, bool positionOnly) {
    ClearLerp();
    m_lerpTransform = transform;
    m_tLerpLeft = time;
    m_nFlags |= MF_LERP_TRANSFORM | (positionOnly ? MF_LERP_POSITION_ONLY : 0u);
}

void gcEntityMotion::UpdateLerp(cTime dt, mMatrix4& matrix) {
    m_tLerpLeft -= dt.GetTicks();
    const int32_t left = m_tLerpLeft.GetTicks();
    const bool positionOnly = HasFlags(MF_LERP_POSITION_ONLY);
    mMatrix4 target = m_lerpTransform;
    gcEntity* entity = m_hLerpTarget.Get();
    // A node lerp whose entity has gone ends with the matrix left where it is.
    const bool gone = HasFlags(MF_LERP_NODE) && !entity;
    if (HasFlags(MF_LERP_NODE) && entity) entity->GetNodeTransform(m_nLerpNode, target);
    // With no time left (a zero step included) the move ends rather than divide by it.
    if (gone || left < dt.GetTicks() || left <= 0) {
        if (!gone) {
            if (positionOnly)
                matrix[3] = target[3];
            else
                matrix = target;
        }
        m_nFlags &= ~MF_LERP_BITS;
        return;
    }
    // left already excludes this step: 100 ticks in steps of 25 give 25/75, 25/50 and 25/25, so
    // the third step closes the gap and the fourth snaps to the target.
    const float fraction = static_cast<float>(dt.GetTicks()) / static_cast<float>(left);
    mVector3 gap;
    gap.Sub(target[3], matrix[3]);
    matrix[3].AddScaled(gap, fraction);
    if (positionOnly) return;
    target.GetAngles(m_targetAngles);
    mVector3 angles;
    matrix.GetAngles(angles);
    // Only the heading turns by the fraction; pitch and roll stay the matrix's own until the final
    // snap.
    const float heading = mWrapHeading(angles.x + fraction * mHeadingDelta(angles.x, m_targetAngles.x));
    matrix.SetHeadingPitchRoll(heading, angles.y, angles.z);
}

void gcEntityMotion::AttractTo(gcEntity* entity, const char* nodeName) {
    m_hAttractionTarget = entity;
    m_nAttractionNode = -1;
    if (!entity || !nodeName || !nodeName[0]) return;
    m_nAttractionNode = entity->GetModel().FindSubIndex(nodeName, 0);
    if (m_nAttractionNode < 0)
        gcEntity::Report("Node [%s] not found while attracting to [%s]", nodeName, entity->GetName());
}

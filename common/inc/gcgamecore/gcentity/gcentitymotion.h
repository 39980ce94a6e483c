#pragma once
// The movement state of an entity with controllers, which outlives a change of primary controller:
// velocity, the orientation the entity turns towards, its move direction and speeds, a smooth move
// towards a target, path following, navigation and attraction. The entity owns it while its
// template lists a controller.

#include <cstdint>

#include "ccore/chandle.h"
#include "ccore/ctime.h"
#include "eengine/eworld/enavmesh.h"
#include "eengine/eworld/enavposition.h"
#include "eengine/eworld/epathfollower.h"
#include "gcgamecore/gcgame/gcentitylayer.h"
#include "mmath/mmatrix4.h"
#include "mmath/mvector2.h"
#include "mmath/mvector3.h"

class gcEntity;
class gcEvent;

class gcEntityMotion {
public:
    // m_nFlags.
    static constexpr uint32_t MF_FOLLOWING_PATH = 0x1;
    // Path heights include the model's base offset.
    static constexpr uint32_t MF_PATH_BASE_OFFSET = 0x2;
    // Navigation mode: the entity moves on the navigation meshes.
    static constexpr uint32_t MF_NAVIGATION = 0x4;
    // The navigation position is valid for the position reached this frame.
    static constexpr uint32_t MF_NAV_POSITION_CURRENT = 0x8;
    // Walking to the path's start through the navigation mesh.
    static constexpr uint32_t MF_PATH_APPROACH = 0x10;
    // The smooth move heads for a node of another entity, or for the lerp transform.
    static constexpr uint32_t MF_LERP_NODE = 0x20;
    static constexpr uint32_t MF_LERP_POSITION_ONLY = 0x40;
    // A flag for scripts; the engine gives it no meaning.
    static constexpr uint32_t MF_SCRIPT = 0x80;
    static constexpr uint32_t MF_LERP_TRANSFORM = 0x100;
    static constexpr uint32_t MF_PATH_NEVER_COMPLETES = 0x200;
    static constexpr uint32_t MF_LERP_BITS = MF_LERP_NODE | MF_LERP_POSITION_ONLY | MF_LERP_TRANSFORM;

    bool HasFlags(uint32_t flags) const { return (m_nFlags & flags) != 0; }
    bool IsNavigationMode() const { return HasFlags(MF_NAVIGATION); }
    bool IsFollowingPath() const { return HasFlags(MF_FOLLOWING_PATH); }
    // In navigation mode and not on a path, unless walking to its start.
    bool IsNavigating() const {
        return IsNavigationMode() && (!IsFollowingPath() || HasFlags(MF_PATH_APPROACH));
    }
    // A time step of the entity: dt times the time scale.
    cTime Scale(cTime dt) const {
        return cTime(static_cast<int32_t>(static_cast<float>(dt.GetTicks()) * m_fTimeScale));
    }
    bool IsLerping() const { return HasFlags(MF_LERP_NODE | MF_LERP_TRANSFORM); }
    // Forgets the navigation position and switches the mode.
    void SetNavigationMode(bool on) {
        m_navPosition = eNavPosition();
        m_nFlags = (m_nFlags & ~(MF_NAVIGATION | MF_NAV_POSITION_CURRENT)) | (on ? MF_NAVIGATION : 0u);
    }
    void ClearNavPositionCurrent() { m_nFlags &= ~MF_NAV_POSITION_CURRENT; }

    // Drops the smooth move: no target, node -1, no time left.
    void ClearLerp();
    // A smooth move over the time towards the node of the target's model (-1 its origin).
    void LerpToNode(gcEntity* target, int16_t node, cTime time, bool positionOnly);
    // A smooth move over the time towards the transform.
    void LerpToTransform(const mMatrix4& transform, cTime time, bool positionOnly);
    // One step of the smooth move on the matrix: the remaining gap shrinks by dt over the time
    // left; it ends on the target when no more than dt is left, or at once when the target entity
    // is gone.
    void UpdateLerp(cTime dt, mMatrix4& matrix);
    // The attraction target (null clears it) and the node of that name on its model; a name the
    // model lacks is reported and leaves the node -1.
    void AttractTo(gcEntity* entity, const char* nodeName);

    // World velocity, units per second.
    mVector3 m_velocity = mVector3::Zero();
    // Position received from the controlling machine.
    mVector3 m_netTargetPosition = mVector3::Zero();
    // Heading, pitch and roll the entity turns towards, in degrees.
    mVector3 m_targetAngles = mVector3::Zero();
    // Fraction of the remaining angle kept per orientation update; set from the controller template.
    mVector3 m_turnSmoothing = mVector3::Zero();
    // Heading and pitch into which root motion is turned, in degrees.
    mVector2 m_moveDirection = mVector2(0.0f, 0.0f);
    float m_fSpeedFactor = 1.0f;
    uint32_t m_nFlags = 0;
    // Frames left to close the gap to the network target.
    int8_t m_nInterpolationSteps = 0;
    // The smooth move: a node of another entity's model, or a transform.
    int16_t m_nLerpNode = -1;
    cHandleT<gcEntity> m_hLerpTarget;
    mMatrix4 m_lerpTransform = mMatrix4::Identity();
    cTime m_tLerpLeft;
    ePathFollower m_pathFollower;
    // Raised once when the path completes; it lies in the pool of whoever set it.
    gcEvent* m_pPathEndEvent = nullptr;
    eNavPosition m_navPosition;
    eNavPosition m_pathApproachPosition;
    float m_fAttractionFactor = 0.5f;
    cHandleT<gcEntity> m_hAttractionTarget;
    int32_t m_nAttractionNode = -1;
    // Multiplies every time step of the entity.
    float m_fTimeScale = 1.0f;
    // Seconds of movement by which the path follower's current point leads the nearest point.
    float m_fPathLead = 1.0f;
};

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
    // m_nFlags: navigation mode, and the navigation position is current.
    static constexpr uint32_t MF_NAVIGATION = 0x4;
    static constexpr uint32_t MF_NAV_POSITION_CURRENT = 0x8;

    bool IsNavigating() const { return (m_nFlags & MF_NAVIGATION) != 0; }
    // Forgets the navigation position and switches the mode.
    void SetNavigationMode(bool on) {
        m_navPosition = eNavPosition();
        m_nFlags = (m_nFlags & ~(MF_NAVIGATION | MF_NAV_POSITION_CURRENT)) | (on ? MF_NAVIGATION : 0u);
    }
    void ClearNavPositionCurrent() { m_nFlags &= ~MF_NAV_POSITION_CURRENT; }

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

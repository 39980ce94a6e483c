#pragma once
// What a camera state follows: an entity (or a node of its model), its smoothed height, and the
// distance and orbit angles the camera keeps around it. The orbit and chase modes also keep the
// facing toward the target, the player's input offset and the look offset of the placement.

#include <cstdint>

#include "ccore/chandle.h"
#include "ccore/ctime.h"
#include "gcgamecore/gcgame/gccameraanglefilter.h"
#include "gcgamecore/gcgame/gccamerafilter.h"
#include "mmath/mvector3.h"

class cBitStreamReader;
class cBitStreamWriter;
class gcCamera;
class gcEntity;

class gcCameraTarget {
public:
    static constexpr float DEFAULT_DISTANCE = 5.0f;

    // The entity, or null when the handle no longer resolves.
    gcEntity* GetEntity() const;

    // The world position of the node (-1: the model itself) with the height offset's value added
    // to z. Asserts "hEntity != NULL"; the zero vector without an entity or geometry.
    mVector3 GetTargetPosition() const;
    // The tracking step: the height offset steps, the height follows the target (with the rise
    // check, only onto something higher); the target point with the smoothed height. riseHit is
    // set when the rise check found a floor.
    mVector3 Track(gcCamera& camera, cTime step, bool* riseHit = nullptr);
    // The pose of the orbit at the distance around the target, shifted by the look offset's
    // heading (sideways) and pitch (vertical). Asserts "hEntity != NULL".
    void ComputePlacement(const mVector3& lookOffset, mVector3& position, mVector3& angles,
                          mVector3* target = nullptr) const;

    // The network form; the minimum distance is not sent. ReadBits is false (the tracker may be
    // partly written) for a non-finite float.
    bool Transfer(cBitStreamWriter& stream) const;
    bool ReadBits(cBitStreamReader& stream);

    cHandleT<gcEntity> m_hEntity;
    int32_t m_nNode = -1;
    bool m_bHeadingLock = false;
    bool m_bFreeOrbit = false;
    bool m_bRiseCheck = false;
    gcCameraFilter m_heightOffset;
    gcCameraFilter m_height;
    float m_fDesiredDistance = DEFAULT_DISTANCE;
    float m_fMinDistance = 0.0f;
    float m_fMinRadius = 0.0f;
    gcCameraFilter m_distance;
    gcCameraAngleFilter m_orbit;
    gcCameraAngleFilter m_facing;
    gcCameraAngleFilter m_inputOffset;
    gcCameraAngleFilter m_lookOffset;
    mVector3 m_vLastTarget = mVector3::Zero();
};

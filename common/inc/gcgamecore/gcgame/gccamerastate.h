#pragma once
// One state of a game camera's stack: the mode that computes its pose, that pose before and after
// the look offset, its own time and blend time, and its target tracker. A fresh state has mode 0,
// zero vectors and times, default filters and a default tracker.

#include <cstdint>

#include "ccore/ctime.h"
#include "gcgamecore/gcgame/gccameraanglefilter.h"
#include "gcgamecore/gcgame/gccameratarget.h"
#include "mmath/mvector3.h"

struct gcCameraState {
    // m_nMode.
    static constexpr int MODE_NONE = 0;
    static constexpr int MODE_POINT = 1;
    static constexpr int MODE_POINT_AT_ENTITY = 2;
    static constexpr int MODE_ENTITY_NODE = 3;
    static constexpr int MODE_TARGET_BLEND = 4;
    static constexpr int MODE_ORBIT = 5;
    static constexpr int MODE_CHASE = 6;
    static constexpr int NUM_MODES = 7;

    int32_t m_nMode = MODE_NONE;
    // Blending into this state mixes the trackers (distance, heights, orbit), not world positions.
    bool m_bTargetSpaceBlend = false;
    // The output lies the view's near distance behind the base position.
    bool m_bPullBack = false;
    mVector3 m_vBasePosition = mVector3::Zero();
    mVector3 m_vBaseAngles = mVector3::Zero();
    mVector3 m_vPosition = mVector3::Zero();
    mVector3 m_vAngles = mVector3::Zero();
    // Time since the state began; negative while it waits.
    cTime m_elapsed;
    cTime m_blendTime;
    gcCameraAngleFilter m_look;
    gcCameraTarget m_target;
    // The unwrapped angle turns kept by the blends into this state, so a turn through 180 degrees
    // keeps its direction.
    mVector3 m_vBlendDelta = mVector3::Zero();
    mVector3 m_vOrbitBlendDelta = mVector3::Zero();
    mVector3 m_vLookBlendDelta = mVector3::Zero();
};

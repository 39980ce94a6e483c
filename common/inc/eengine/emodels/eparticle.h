#pragma once
// One particle of a particle system's pool: where it is and how it moves, its size, age and life,
// spin, colour and animation frame. Copied member by member; never stored in files.

#include <cstdint>

#include "ccore/ctime.h"
#include "mmath/mcolor.h"
#include "mmath/mvector3.h"

struct eParticle {
    mVector3 m_position = mVector3::Zero();  // world space, or the system's own when local
    mVector3 m_velocity = mVector3::Zero();
    float m_fSize = 0.0f;
    cTime m_age;
    cTime m_lifetime;               // 0: never dies of age
    float m_fRotationSpeed = 0.0f;  // degrees a second
    float m_fRotation = 0.0f;       // degrees, kept in [0, 360)
    mColor m_color{0xFFFFFFFFu};
    int16_t m_nFrame = 0;
};

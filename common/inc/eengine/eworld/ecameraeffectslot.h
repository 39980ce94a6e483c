#pragma once
// One timed camera effect of a camera's table: the effect, its blend weight and which way and how
// fast it fades.

#include "ccore/chandle.h"
#include "ccore/ctime.h"

class eCameraEffect;

class eCameraEffectSlot {
public:
    bool m_bActive = false;
    float m_fWeight = 0.0f;     // 0..1
    float m_fDirection = 1.0f;  // +1 fading in, -1 fading out
    cTime m_fadeTime;           // a whole fade
    cHandleT<eCameraEffect> m_hEffect;
};

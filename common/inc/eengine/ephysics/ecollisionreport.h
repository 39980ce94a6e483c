#pragma once
// One collision of a frame as a simulated controller's entity sees it: where and along which normal
// (pointing as the pair gives it to this body's side) its body met what, and how hard.

#include <cstdint>

#include "ccore/chandle.h"
#include "mmath/mvector3.h"

class cBase;

struct eCollisionReport {
    mVector3 vPoint;
    mVector3 vNormal;
    cBase* pOwner = nullptr;   // the other object's owner; null for world geometry
    cHandle hOther;            // the other object's handle
    int32_t nSubObject = 0;    // the other body's sub-object; 0 for world geometry
    float fSpeed = 0.0f;       // relative speed at the contact
    float fDirectness = 0.0f;  // |cos| of the angle between the relative velocity and the normal
};

#pragma once
// What a ray or sphere cast hit: the distance along the cast, the world point and normal, the piece
// (triangle group or tile, collider) and geom, and its surface. A cast writes it only on a hit.

#include <cstdint>

#include "ccore/chandle.h"
#include "mmath/mlimits.h"
#include "mmath/mvector3.h"

class eGeom;
class eSurface;

struct eRayCastResult {
    float fDistance = mFLOAT_MAX;
    mVector3 vPoint = mVector3(0.0f, 0.0f, 0.0f);
    mVector3 vNormal = mVector3(0.0f, 0.0f, 1.0f);
    int32_t nTriangle = -1;
    int32_t nSubIndex = -1;
    eGeom* pGeom = nullptr;
    cHandleT<eSurface> hSurface;
};

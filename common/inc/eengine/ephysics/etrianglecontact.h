#pragma once
// One hit that a world query reports to a contact collector: world-space normal and point, the
// distance along the sweep (or the depth of an overlap), what was touched, and where on the
// triangle (in the touched geom's frame) the hit lies.

#include <cstdint>
#include <type_traits>

#include "mmath/mtriangle.h"
#include "mmath/mvector3.h"

class cBase;
class eGeom;
class eSurface;

struct eTriangleContact {
    mVector3 vNormal;
    mVector3 vPoint;
    float fDistance;
    cBase* pOwner;
    eSurface* pSurface;  // may be null
    eGeom* pGeom;
    int nSubIndex;
    int trianglePos;  // 0 unclassified, else mTriangle TP_ bits
    mTriangle triangle;
};
static_assert(std::is_trivially_copyable_v<eTriangleContact>, "lists shift contacts as bytes");

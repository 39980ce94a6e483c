#pragma once
// One contact of a collision result: the unit normal from the first shape to the second, the
// closest points of the two touching features (world space), the depth (positive when the shapes
// overlap) and the key that finds the same contact on the next step.

#include "eengine/ephysics/ecollisionfeaturekey.h"
#include "mmath/mvector3.h"

struct eCollisionContact {
    mVector3 vNormal;
    mVector3 vPointA;  // on the first feature given to the contact function
    mVector3 vPointB;  // on the second
    float fDepth;
    eCollisionFeatureKey key;
};

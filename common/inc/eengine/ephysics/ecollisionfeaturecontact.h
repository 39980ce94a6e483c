#pragma once
// What a contact function returns per contact: a point on each of the two features it was given,
// in that order, and their feature words (the sub-shape word cleared).

#include "eengine/ephysics/ecollisionfeaturekey.h"
#include "mmath/mvector3.h"

struct eCollisionFeatureContact {
    mVector3 vPointA;
    mVector3 vPointB;
    eCollisionFeatureKey key;
};

#pragma once
// The decals of one material: a circular, doubly linked ring through the decal pool. Free when it
// has no material and no decals.

#include <cstdint>

#include "ccore/chandle.h"

class eDecal;
class eMaterial;

class eDecalList {
public:
    bool IsFree() const { return nParticles == 0 && hMaterial.IsNull(); }

    cHandleT<eMaterial> hMaterial;
    int32_t nParticles = 0;
    eDecal* pFirstParticle = nullptr;
};

#pragma once
// What a walking character touched in one frame: at most MAX_TOUCHES contacts, one per touched
// (owner, surface). Rebuilt every frame; other subsystems read it.

#include <cstdint>

#include "mmath/mvector3.h"

class cBase;
class eSurface;
struct eTriangleContact;

struct eBipedTouch {
    mVector3 vPoint;
    mVector3 vNormal;
    cBase* pOwner;
    eSurface* pSurface;
};

struct eBipedTouchList {
    static constexpr int MAX_TOUCHES = 8;

    // Files the contact unless an entry has its owner and surface or the list is full; true when
    // filed.
    bool Add(const eTriangleContact& contact);
    void Clear() { nCount = 0; }

    int32_t nCount = 0;
    eBipedTouch touches[MAX_TOUCHES];
};

/*
 * Gathers contacts into a fixed array, keeping the first one for each pair of owner and surface;
 * false means a duplicate or a full list.
 */
#include "eengine/ephysics/ebipedtouchlist.h"

#include "eengine/ephysics/etrianglecontact.h"

bool eBipedTouchList::Add(const eTriangleContact& contact) {
    for (int i = 0; i < nCount; ++i)
        if (touches[i].pOwner == contact.pOwner && touches[i].pSurface == contact.pSurface) return false;
    if (nCount >= MAX_TOUCHES) return false;
    touches[nCount++] = {contact.vPoint, contact.vNormal, contact.pOwner, contact.pSurface};
    return true;
}

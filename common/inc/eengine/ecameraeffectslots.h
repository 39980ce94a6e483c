#pragma once
// The camera effects of one camera. So far only clearing them and the world cull's call that adds
// their draw entries.

#include "ccore/chandle.h"
#include "ccore/ctime.h"

class cBitStreamReader;
class cBitStreamWriter;
class eCamera;
class eCameraBins;

class eCameraEffectSlots {
public:
    // Empties every slot.
    void ClearSlots();
    // TODO(effects): static effect nEffect (0..3) takes the effect; nothing is stored yet.
    void SetStaticEffect(int nEffect, cHandle effect);
    // Adds the draw entries of every visible effect layer to the camera's list.
    void AddToBins(eCamera* camera, eCameraBins* bins);
    // TODO(effects): the timed slots' fades; nothing advances yet.
    void Update(cTime step);
    // TODO(effects): the eight slots' network form; nothing is written or read yet.
    bool Transfer(cBitStreamWriter& stream) const;
    void ReadBits(cBitStreamReader& stream);
};

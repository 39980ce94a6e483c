#include "eengine/ecameraeffectslots.h"

// TODO(effects): the four static effects and the eight timed slots; until then there is nothing to clear.
void eCameraEffectSlots::ClearSlots() {}

// TODO(effects): a screen entry per visible layer of each active slot and static effect; until then
// no effect adds anything.
void eCameraEffectSlots::AddToBins(eCamera*, eCameraBins*) {}

void eCameraEffectSlots::SetStaticEffect(int, cHandle) {}

void eCameraEffectSlots::Update(cTime) {}

bool eCameraEffectSlots::Transfer(cBitStreamWriter&) const { return true; }

void eCameraEffectSlots::ReadBits(cBitStreamReader&) {}

#include "eengine/ecameraeffectslots.h"

// TODO(world): the four static effects and the eight timed slots; until then there is nothing to clear.
void eCameraEffectSlots::ClearSlots() {}

#pragma once
// The camera effects of one camera. So far only clearing them.

class eCameraEffectSlots {
public:
    // Empties every slot.
    void ClearSlots();
};

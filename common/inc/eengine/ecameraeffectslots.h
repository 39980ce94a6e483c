#pragma once
// The camera effects of one camera. So far only clearing them and the world cull's call that adds
// their draw entries.

class eCamera;
class eCameraBins;

class eCameraEffectSlots {
public:
    // Empties every slot.
    void ClearSlots();
    // Adds the draw entries of every visible effect layer to the camera's list.
    void AddToBins(eCamera* camera, eCameraBins* bins);
};

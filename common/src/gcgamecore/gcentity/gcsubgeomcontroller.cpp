#include "gcgamecore/gcentity/gcsubgeomcontroller.h"

// TODO(sub-geometries): controllers of controllable pieces; the slot is only emptied here.
void gcSubGeomController::SyncSlot(cMemPool*, gcEntity*, gcEntityGeomConfig*, eGeom*,
                                   gcSubGeomController*& slot) {
    delete slot;
    slot = nullptr;
}

void gcSubGeomController::Update(cTime) {}

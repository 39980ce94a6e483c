#include "gcgamecore/gcentity/gcpartialentitycontroller.h"

// TODO(sub-geometries): partial controllers made from their templates; the slot is only emptied
// here, and a controller does nothing.
void gcPartialEntityController::SyncSlot(cMemPool*, gcEntity*, gcPartialEntityControllerTemplate*,
                                         gcPartialEntityController*& slot) {
    delete slot;
    slot = nullptr;
}

void gcPartialEntityController::OnPoolReset(cMemPool*, uint32_t) {}
bool gcPartialEntityController::IsActive() const { return false; }
void gcPartialEntityController::Update(cTime) {}
void gcPartialEntityController::UpdateFinal(cTime) {}

void gcPartialEntityController::SetActive(bool) {}

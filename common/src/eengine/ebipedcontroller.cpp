#include "eengine/ebipedcontroller.h"

// TODO(biped controller): the movement and the ground come with the bipeds.
void eBipedController::PhysicsBipedUpdate(const cTime&, float) {}

void eBipedController::OnGeomRemoved(eGeom*) {}

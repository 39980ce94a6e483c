#include "eengine/esimulatedcontrollertemplate.h"

#include "eengine/esimulatedcontroller.h"

// TODO(simulated bodies): the configs' mass properties from the mesh's colliders.
void eSimulatedControllerTemplate::SetMesh(const cHandleT<eDynamicMesh>& mesh) { hMesh = mesh; }

cType* eSimulatedControllerTemplate::GetControllerType() const { return eSimulatedController::Type(); }

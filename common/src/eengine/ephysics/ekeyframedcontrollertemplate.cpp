/*
 * Registers the keyframed controller template, copies it through its base alone and names
 * eKeyframedController as the type of its controller.
 */
#include "eengine/ephysics/ekeyframedcontrollertemplate.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "eengine/ephysics/ekeyframedcontroller.h"

cCLASS_NOCOPY(eKeyframedControllerTemplate, "KeyframedControllerTemplate", 569,
              cRecord<eKeyframedControllerTemplate, ePhysicsControllerTemplate,
                      eKeyframedControllerTemplate::VERSION, eKeyframedControllerTemplate::VERSION>);

void eKeyframedControllerTemplate::CopyFrom(const cBase* source) {
    ePhysicsControllerTemplate::CopyFrom(source);
}

// The handle is ignored, so a call leaves the template unchanged.
void eKeyframedControllerTemplate::SetMesh(const cHandleT<eDynamicMesh>&) {}

cType* eKeyframedControllerTemplate::GetControllerType() const { return eKeyframedController::Type(); }

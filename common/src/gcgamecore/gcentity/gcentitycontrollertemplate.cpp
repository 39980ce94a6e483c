#include "gcgamecore/gcentity/gcentitycontrollertemplate.h"

#include "ccore/cclass.h"
#include "ccore/ctype.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentitycontroller.h"

cCLASS_TYPE(gcEntityControllerTemplate, "Entity Controller Template", 154, cBase);

void gcEntityControllerTemplate::CreateController(cMemPool* pool, gcEntity* entity,
                                                  gcEntityControllerTemplate* controllerTemplate,
                                                  gcEntityController*& slot) {
    if (!controllerTemplate) {
        delete slot;
        slot = nullptr;
        return;
    }
    if (!slot || slot->GetTemplate() != controllerTemplate) {
        delete slot;
        slot = nullptr;
        const cType* type = controllerTemplate->GetControllerType();
        cBase* made = type ? type->New(pool, entity) : nullptr;
        slot = DynamicCast<gcEntityController>(made);
        if (!slot) delete made;
        if (slot) slot->SetTemplate(controllerTemplate);
    }
    if (slot) slot->Initialize(pool, true);
}

/*
 * Stores, loads and copies the template that holds a controller's configs, constraints, motors and
 * collision mask, and makes the controller from it. Read accepts older versions and fills what
 * each one stored, while CreateController keeps, replaces or deletes the controller in a caller's
 * slot.
 */
#include "eengine/ephysics/ephysicscontrollertemplate.h"

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/cfixedstring.h"
#include "ccore/cname.h"
#include "ccore/creadblock.h"
#include "ccore/crecord.h"
#include "ccore/ctype.h"
#include "ccore/cwriteblock.h"
#include "eengine/ephysics/ephysicscontroller.h"

cCLASS_TYPE(ePhysicsControllerTemplate, "PhysicsControllerTemplate", 559, cBase);

#if !defined(KG_FINAL)
// The order must match Read, which takes the members one after another.
void ePhysicsControllerTemplate::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    cBase::Write(file);
    config.Write(block);
    constraint.Write(block);
    motor.Write(block);
    collisionMask.Write(block);
    block.End();
}
#endif

void ePhysicsControllerTemplate::ReadOldName(cReadBlock& block) {
    cName name;
    block.ReadName(name);
    // The old name goes to the first config if there is one; it has been read from the block
    // either way.
    if (config.GetSize() > 0 && config.GetAt(0)) config.GetAt(0)->m_name = name;
}

bool ePhysicsControllerTemplate::Read(cFile& file, cMemPool* pool) {
    cReadBlock block(file, VERSION, true);
    bool ok = block.IsVersion(OLDEST_VERSION) && cBase::Read(file, pool);
    const uint32_t version = block.GetVersion();
    // From version 2 on, each version adds one member at the end: a version 3 block supplies
    // config and constraint and leaves motor and mask untouched. A failed step skips those after
    // it.
    if (ok && version == 1) ReadOldName(block);
    if (ok && version >= 2) ok = config.Read(block);
    if (ok && version >= 3) ok = constraint.Read(block);
    if (ok && version >= 4) ok = motor.Read(block);
    if (ok && version >= 5) collisionMask.Read(block);
    // Catches failures in the old name and the mask, whose reads return nothing that is checked
    // above.
    if (ok && block.HasFailed()) ok = false;
    if (!ok) cRecordReadFailed(block, Type(), OLDEST_VERSION);
    block.End();
    return ok;
}

void ePhysicsControllerTemplate::CopyFrom(const cBase* source) {
    const ePhysicsControllerTemplate* other = DynamicCast<ePhysicsControllerTemplate>(source);
    // A source of another class, or the template itself, changes nothing.
    if (!other || other == this) return;
    config.Copy(other->config);
    constraint.Copy(other->constraint);
    motor.Copy(other->motor);
    collisionMask = other->collisionMask;
    hMesh = other->hMesh;
}

namespace {

// The controller class a template makes; null (asserted, naming the template's class) when the
// class is no physics controller or cannot be made by id.
cType* ControllerTypeOf(const ePhysicsControllerTemplate& controllerTemplate) {
    cType* type = controllerTemplate.GetControllerType();
    const bool usable = type && type->IsDerivedFrom(ePhysicsController::Type()) && type->CanCreate();
    if (!usable) {
        cFixedString message;
        message.Format("Controller template [%s] does not make a physics controller",
                       controllerTemplate.GetType()->GetTypeName());
        cASSERTMSG(usable, message.c_str());
    }
    return usable ? type : nullptr;
}

void DeleteController(ePhysicsController*& slot) {
    delete slot;
    slot = nullptr;
}

}  // namespace

void ePhysicsControllerTemplate::CreateController(cMemPool* pool, cBase* owner, eDynamicModel* model,
                                                  ePhysicsControllerTemplate* controllerTemplate,
                                                  ePhysicsController*& slot) {
    if (!controllerTemplate) {
        DeleteController(slot);
        return;
    }
    // An existing controller is kept only if it came from this very template; it is then just
    // initialized again. Otherwise it is deleted before the new one is made, and the slot stays
    // null if no controller can be made.
    if (!slot || slot->GetTemplate() != controllerTemplate) {
        DeleteController(slot);
        if (cType* type = ControllerTypeOf(*controllerTemplate))
            slot = static_cast<ePhysicsController*>(type->New(pool, owner));
        if (slot) {
            // Template and model are set before Initialize runs below.
            slot->SetTemplate(controllerTemplate);
            slot->SetModel(model);
        }
    }
    if (slot) slot->Initialize(pool, true);
}

/*
 * Registers the controller configuration, whose record holds its name, and moves a collision mask
 * stored with a config up to the owning template.
 */
#include "eengine/ephysics/ephysicscontrollerconfig.h"

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "eengine/ephysics/ecollisionmask.h"
#include "eengine/ephysics/ephysicscontrollertemplate.h"

cCLASS_NOCOPY(ePhysicsControllerConfig, "ePhysicsControllerConfig", 573,
              cRecord<ePhysicsControllerConfig, cBase, ePhysicsControllerConfig::VERSION,
                      ePhysicsControllerConfig::VERSION, cField<&ePhysicsControllerConfig::m_name>>);

void ePhysicsControllerConfig::CopyFrom(const cBase* source) { Record::CopyFrom(*this, source); }

void ePhysicsControllerConfig::ReadOldMask(cReadBlock& block) {
    // Read before the owner is checked, so the block moves past the mask even when it cannot be
    // used.
    eCollisionMask mask;
    mask.Read(block);
    cBase* owner = GetOwner();
    const bool isTemplate = owner && owner->IsA(ePhysicsControllerTemplate::Type());
    cASSERTEXPR(isTemplate, "m_pOwner->IsA( ePhysicsControllerTemplate::Type( ) )", nullptr);
    if (!isTemplate) return;
    auto* controllerTemplate = static_cast<ePhysicsControllerTemplate*>(owner);
    // A template mask other than 1 is kept, so among several configs the first to supply a
    // different value wins.
    if (controllerTemplate->GetCollisionMask() == 1) controllerTemplate->collisionMask = mask;
}

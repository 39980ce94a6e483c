/*
 * Saves, loads and copies the template that makes rigid body controllers. The data sits in the
 * base template's part, wrapped here in a versioned block. Only version 1 needs extra work before
 * that part is read.
 */
#include "eengine/ephysics/erigidbodycontrollertemplate.h"

#include "ccore/cclass.h"
#include "ccore/cmempool.h"
#include "ccore/cnewobject.h"
#include "ccore/creadblock.h"
#include "ccore/crecord.h"
#include "ccore/cwriteblock.h"
#include "eengine/ephysics/erigidbodycontroller.h"
#include "eengine/ephysics/erigidbodycontrollerconfig.h"

cCLASS_TYPE(eRigidBodyControllerTemplate, "RigidBodyControllerTemplate", 561, eSimulatedControllerTemplate);

#if !defined(KG_FINAL)
void eRigidBodyControllerTemplate::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    eSimulatedControllerTemplate::Write(file);
    block.End();
}
#endif

bool eRigidBodyControllerTemplate::Read(cFile& file, cMemPool* pool) {
    cReadBlock block(file, VERSION, true);
    bool ok = block.IsVersion(OLDEST_VERSION);
    if (ok && block.GetVersion() == 1) {
        // The old record names its one config: it must exist before the base part is read.
        cMemPool* target = pool ? pool : cMemPool::GetPool(this);
        // A version 1 record gets exactly one config slot, filled from the caller's pool or,
        // without one, from the pool this template lives in.
        config.SetSize(1);
        if (target)
            config.SetAt(0, static_cast<eRigidBodyControllerConfig*>(
                                cNewObject<eRigidBodyControllerConfig>(target, this)));
    }
    ok = ok && eSimulatedControllerTemplate::Read(file, pool);
    // The base read can succeed while the block itself has failed, so both must be good before the
    // template counts as loaded.
    if (ok && block.HasFailed()) ok = false;
    if (!ok) cRecordReadFailed(block, Type(), OLDEST_VERSION);
    block.End();
    return ok;
}

void eRigidBodyControllerTemplate::CopyFrom(const cBase* source) {
    eSimulatedControllerTemplate::CopyFrom(source);
}

cType* eRigidBodyControllerTemplate::GetControllerType() const { return eRigidBodyController::Type(); }

/*
 * Registers the projectile template's record and settles where its collision mask comes from.
 * Normally the mask is a field of the record, but the read hook takes it from the owning entity
 * template and marks the object. Initialize then takes it again for marked objects, and the copy
 * hook passes the mark on.
 */
#include "gcgamecore/gcentity/gcprojectilecontrollertemplate.h"

#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/crecord.h"
#include "gcgamecore/gcentity/gcentitytemplate.h"
#include "gcgamecore/gcentity/gcprojectilecontroller.h"

// clang-format off
cCLASS(gcProjectileControllerTemplate, "Projectile Controller Template", 241,
       cRecord<gcProjectileControllerTemplate, gcEntityControllerTemplate, gcProjectileControllerTemplate::VERSION,
               gcProjectileControllerTemplate::OLDEST_VERSION,
               cField<&gcProjectileControllerTemplate::m_CollisionMask>,
               cField<&gcProjectileControllerTemplate::m_nProjectileFlags>,
               cField<&gcProjectileControllerTemplate::m_fGravityScale>,
               cField<&gcProjectileControllerTemplate::m_fBounceFactor>,
               cField<&gcProjectileControllerTemplate::m_fHomingRate>,
               cField<&gcProjectileControllerTemplate::m_fHomingPull>,
               cField<&gcProjectileControllerTemplate::m_fRadius>,
               cField<&gcProjectileControllerTemplate::m_bQueryFlagOff, 11>,
               cField<&gcProjectileControllerTemplate::m_bIgnoreOriginatorRoot, 13>,
               cOnRead<&gcProjectileControllerTemplate::TakeEntityTemplateMask, 0, 11>,
               cOnCopy<&gcProjectileControllerTemplate::CopyMaskSource>>);
// clang-format on

void gcProjectileControllerTemplate::TakeEntityTemplateMask() {
    // The mark has to outlive the read, because the mask taken now may not be the owner's final
    // one.
    m_bMaskFromEntityTemplate = true;
    TakeOwnerMask();
}

void gcProjectileControllerTemplate::CopyMaskSource(const gcProjectileControllerTemplate& source) {
    // The mark is not among the record's fields, so without this hook a copy would lose it and
    // skip the second take in Initialize.
    m_bMaskFromEntityTemplate = source.m_bMaskFromEntityTemplate;
}

void gcProjectileControllerTemplate::TakeOwnerMask() {
    // With an owner of another type the present mask stays.
    if (const auto* owner = DynamicCast<gcEntityTemplate>(GetOwner()))
        m_CollisionMask = owner->m_CollisionMask;
}

void gcProjectileControllerTemplate::Initialize(cMemPool* pool, bool callBase) {
    gcEntityControllerTemplate::Initialize(pool, callBase);
    // The entity template reads its mask after its controller templates.
    if (m_bMaskFromEntityTemplate) TakeOwnerMask();
}

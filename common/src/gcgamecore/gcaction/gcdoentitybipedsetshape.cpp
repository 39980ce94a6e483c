/*
 * Switches the collision shape of a biped by index, with an offset. Execute passes both to the
 * biped controller and turns its answer into 1 or 0; ReadIndexShape lets a plain stored integer
 * fill the same m_shape value that Execute evaluates.
 */
#include "gcgamecore/gcaction/gcdoentitybipedsetshape.h"

#include <cstdio>

#include "ccore/cmempool.h"
#include "ccore/cnewobject.h"
#include "ccore/ctextwriter.h"
#include "gcgamecore/gcentity/gcbipedcontroller.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcvalue/gcvalnumber.h"

cCLASS_STARTUP(gcDoEntityBipedSetShape);

// Wraps the integer in a number object, because m_shape holds a value object and not a bare index.
// Execute later converts the float back with ToIndex.
void gcDoEntityBipedSetShape::ReadIndexShape(cReadBlock& block) {
    int32_t index = 0;
    block >> index;
    // The new object goes into the pool that holds this action, or into the global pool when the
    // action lies in none.
    cMemPool* pool = cMemPool::GetPool(this);
    auto* number =
        static_cast<gcValNumber*>(cNewObject<gcValNumber>(pool ? pool : cMemPool::GetGlobal(), this));
    number->m_fValue = static_cast<float>(index);
    m_shape.Set(number);
}

float gcDoEntityBipedSetShape::Execute() {
    gcEntity* entity = m_entity.ResolveLocal(true);
    if (!entity) return 0.0f;
    gcBipedController* biped = entity->GetPrimaryController<gcBipedController>();
    // Without its physics controller the biped cannot switch; data must not reach its assertion.
    if (!biped || !biped->GetBipedPhysics()) return 0.0f;
    return biped->SetCollider(gcValue::ToIndex(m_shape.GetFloat()), m_offset) ? 1.0f : 0.0f;
}

#if !defined(KG_FINAL)
void gcDoEntityBipedSetShape::Describe(cTextWriter& text) const {
    m_entity.Describe(text);
    text.Append(".BipedController.SetShape( ");
    m_shape.Describe(text);
    // snprintf cuts the text at the buffer's size, so huge offsets shorten the description instead
    // of overrunning it.
    char offset[96];
    std::snprintf(offset, sizeof(offset), ", offset{ %.1f, %.1f, %.1f } )", double(m_offset.x),
                  double(m_offset.y), double(m_offset.z));
    text.Append(offset);
}
#endif

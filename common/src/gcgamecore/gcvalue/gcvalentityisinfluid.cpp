/*
 * Tests whether a node of an entity lies in fluid, by asking the world that holds the entity's
 * geometry. An empty helper name tests the entity's own position.
 */
#include "gcgamecore/gcvalue/gcvalentityisinfluid.h"

#include "eengine/eworld/eworld.h"
#include "gcgamecore/gcvalue/gcvalentityhelper.h"

cCLASS_STARTUP(gcValEntityIsInFluid);

float gcValEntityIsInFluid::Execute() {
    gcEntity* entity = gcValEntityHelper::Resolve(m_Entity);
    if (!entity) return 0.0f;
    mMatrix4 transform;
    if (!gcValEntityHelper::GetNodeTransform(*entity, m_HelperNode.c_str(), transform)) {
        gcEntity::Report("gcValEntityIsInFluid: Unable to find helper [%s] on entity [%s]",
                         m_HelperNode.c_str(), entity->GetName());
        return 0.0f;
    }
    eDynamicGeom* geom = entity->GetGeom();
    const eWorld* world = geom ? geom->GetWorld() : nullptr;
    // A non-null world implies a non-null geom, so reading the room here needs no check of its
    // own.
    return world && world->IsPointInFluid(geom->GetRoom(), transform.m_pos) ? 1.0f : 0.0f;
}

#if !defined(KG_FINAL)
void gcValEntityIsInFluid::Describe(cTextWriter& text) const {
    m_Entity.Describe(text);
    text.Append(".IsInFluid( ");
    text.Append(m_HelperNode.c_str());
    text.Append(" )");
}
#endif

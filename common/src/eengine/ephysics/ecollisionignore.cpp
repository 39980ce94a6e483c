/*
 * Keeps a short fixed list of geoms that collision code should pass over, each as a whole or for
 * one collider.
 */
#include "eengine/ephysics/ecollisionignore.h"

#include "ccore/cassert.h"
#include "ccore/cdynamiccast.h"
#include "eengine/eworld/edynamicgeom.h"

void eCollisionIgnore::Add(eGeom* geom, bool matchParents, int collider) {
    cASSERTEXPR(m_nIgnore < MAX_IGNORE, "m_nIgnore < MAX_IGNORE", nullptr);
    if (m_nIgnore >= MAX_IGNORE) return;
    m_entries[m_nIgnore++] = {geom, collider, uint8_t(matchParents ? 1 : 0)};
}

// An entry with bMatchParents also covers the geoms attached below its own, found by climbing from
// geom through its parents.
bool eCollisionIgnore::Matches(const Entry& entry, eGeom* geom) {
    if (entry.pGeom == geom) return true;
    if (!entry.bMatchParents) return false;
    const eDynamicGeom* dynamic = DynamicCast<eDynamicGeom>(geom);
    for (const eDynamicGeom* parent = dynamic ? dynamic->GetParent() : nullptr; parent;
         parent = parent->GetParent())
        if (parent == entry.pGeom) return true;
    return false;
}

bool eCollisionIgnore::IsIgnored(eGeom* geom, int* collider) const {
    if (collider) *collider = -1;
    for (int i = 0; i < m_nIgnore; ++i) {
        if (!Matches(m_entries[i], geom)) continue;
        // A negative nCollider covers the whole geom, and so does any match when the caller gives
        // no place for the index.
        if (m_entries[i].nCollider < 0 || !collider) return true;
        *collider = m_entries[i].nCollider;
        return false;
    }
    return false;
}

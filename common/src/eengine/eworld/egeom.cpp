/*
 * Keeps a geom's world transform, flags and placement in rooms, and delays the costly part of a
 * move. A change sets GF_NEEDSLOCALTOWORLDUPDATE and queues the geom in one ring shared by all
 * geoms, headed by s_pFirstUpdate. UpdateAll, or an earlier GetLocalToWorld or GetRoom, then
 * clears the mark, unlinks the geom and has the world place it if it is visible. A geom needs a
 * world before it can be queued, and queuing is for the primary thread.
 */
#include "eengine/eworld/egeom.h"

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/cobject.h"
#include "ccore/crecord.h"
#include "ccore/cthread.h"
#include "eengine/eworld/egeomtemplate.h"
#include "eengine/eworld/eroom.h"
#include "eengine/eworld/eworld.h"

cCLASS_NOCOPY(eGeom, "Geom", 22, cRecord<eGeom, cBase, eGeom::VERSION, eGeom::VERSION>);
cCLASS_NOCOPY(eStaticGeom, "Static Geom", 26, cRecord<eStaticGeom, eGeom, eGeom::VERSION, eGeom::VERSION>);

eGeom::eGeom(cBase* owner) : cBase(owner), m_nSerial(eNextObjectSerial()) {
    m_localToWorld.SetIdentity();
    m_locationSphere = mVector3::Zero();
    // A radius of -1 stands for not placed; Unplace restores the same value.
    m_locationSphere.w = -1.0f;
}

eGeom& eGeom::operator=(const eGeom& source) {
    if (&source == this) return *this;
    cBase::operator=(source);
    m_localToWorld = source.m_localToWorld;
    // The placement belongs to the world this geom is in, not to the source's.
    if (!m_pWorld) {
        m_locationSphere = source.m_locationSphere;
        m_locationSphere.w = -1.0f;
    }
    m_pTemplate = source.m_pTemplate;
    m_fRadius = source.m_fRadius;
    m_fScale = source.m_fScale;
    m_nVisitStamp = source.m_nVisitStamp;
    m_nGeomFlags = source.m_nGeomFlags;
    // A queued geom keeps its mark, so the ring and the flag agree.
    if (IsInUpdateList()) m_nGeomFlags |= GF_NEEDSLOCALTOWORLDUPDATE;
    m_nBinMask = source.m_nBinMask;
    m_nMaterialFlags = source.m_nMaterialFlags;
    return *this;
}

eGeom::~eGeom() {
    // Unlinked whatever the flag says: a geom left in the ring would be updated after it is gone.
    RemoveFromUpdateList();
    // A geom with a primary room is removed through it; otherwise the world's lists are cleared of
    // it directly.
    if (m_pPrimaryRoom) {
        m_pPrimaryRoom->RemoveGeom(this);
    } else if (m_pWorld) {
        m_pWorld->RemoveGeomFromLists(this);
    }
}

void eGeom::SetGeomFlags(uint32_t flagsOn, uint32_t flagsOff) {
    cASSERTEXPR((flagsOn & ~GF_MASK) == 0, "( nFlagsOn & ~GF_MASK ) == 0", nullptr);
    cASSERTEXPR((flagsOff & ~GF_MASK) == 0, "( nFlagsOff & ~GF_MASK ) == 0", nullptr);
    cASSERTEXPR(!(flagsOn & flagsOff), "!( nFlagsOn & nFlagsOff )", nullptr);
    const uint8_t flags = static_cast<uint8_t>((m_nGeomFlags | flagsOn) & ~flagsOff);
    if (flags == m_nGeomFlags) return;
    // This does nothing without a world, so a geom can carry the mark and not be queued; SetWorld
    // makes up for that.
    if (flags & GF_NEEDSLOCALTOWORLDUPDATE) AddToUpdateList();
    const bool visibilityChanged = ((flags ^ m_nGeomFlags) & GF_VISIBLE) != 0;
    m_nGeomFlags = flags;
    if (!visibilityChanged) return;
    // A geom that becomes visible is placed at once. The mark is set first because
    // UpdateLocalToWorld asserts it. One with a scaled radius of 0 is unplaced even though its
    // visible flag is now on.
    if ((flags & GF_VISIBLE) && GetScaledRadius() > 0.0f) {
        m_nGeomFlags |= GF_NEEDSLOCALTOWORLDUPDATE;
        AddToUpdateList();
        UpdateLocalToWorld();
    } else {
        Unplace();
    }
}

void eGeom::Unplace() {
    if (m_pPrimaryRoom) {
        m_pPrimaryRoom->RemoveGeom(this);
    } else if (m_pWorld) {
        m_pWorld->RemoveGeomFromLists(this);
    }
    // The mark stays, so the next GetLocalToWorld still brings the transform up to date.
    if (m_nGeomFlags & GF_NEEDSLOCALTOWORLDUPDATE) RemoveFromUpdateList();
    m_locationSphere.w = -1.0f;
}

// The base geom has no shape: this and the tests below report no hit and leave their outputs
// unwritten.
bool eGeom::RayTest(const eCollisionInfo&, const mSegment&, mVector3&, mVector3&, float&) { return false; }

bool eGeom::SweepTest(const eCollisionInfo&, const mSegment&, float, mVector3&, mVector3&, float&) {
    return false;
}

bool eGeom::SweepTriangles(const eCollisionInfo&, int, const mSphere*, const mSegment*, eContactCollector&) {
    return false;
}

bool eGeom::CollideTriangles(const eCollisionInfo&, int, const mSphere*, eContactCollector&) { return false; }

eSurface* eGeom::GetSurface(uint32_t) const { return nullptr; }

void eGeom::ApplyLocalToWorld(const mMatrix4& matrix) {
    m_localToWorld = matrix;
    SetGeomFlags(GF_NEEDSLOCALTOWORLDUPDATE, 0);
}

void eGeom::UpdateLocalToWorld() {
    cASSERTEXPR(m_nGeomFlags & GF_NEEDSLOCALTOWORLDUPDATE, "m_nGeomFlags & GF_NEEDSLOCALTOWORLDUPDATE",
                nullptr);
    // Cleared before the world is called, so a GetLocalToWorld made during placement returns the
    // matrix instead of starting another update.
    m_nGeomFlags &= ~GF_NEEDSLOCALTOWORLDUPDATE;
    RemoveFromUpdateList();
    if ((m_nGeomFlags & GF_VISIBLE) && m_pWorld) m_pWorld->UpdateGeomLocation(this);
}

const mMatrix4& eGeom::GetLocalToWorld() {
    if (m_nGeomFlags & GF_NEEDSLOCALTOWORLDUPDATE) UpdateLocalToWorld();
    return m_localToWorld;
}

eRoom* eGeom::GetRoom() {
    // The update may move the geom to another room, so it has to run before the room is read. The
    // result can be null.
    if (m_nGeomFlags & GF_NEEDSLOCALTOWORLDUPDATE) UpdateLocalToWorld();
    return m_pPrimaryRoom;
}

void eGeom::SetLocalToWorld(const mMatrix4& matrix) {
    // A marked geom takes the matrix without comparison, since its m_localToWorld may be out of
    // date and match by chance.
    if ((m_nGeomFlags & GF_NEEDSLOCALTOWORLDUPDATE) || matrix != m_localToWorld) ApplyLocalToWorld(matrix);
}

void eGeom::SetScaleAndFlags(float scale, uint32_t axisBits) {
    // The comparison is written so that NaN, like zero or a negative scale, becomes MIN_SCALE.
    m_fScale = scale > MIN_SCALE ? scale : MIN_SCALE;
    // Replaces the scale-axis bits and keeps the low five flags. Nothing is marked or queued here.
    m_nGeomFlags = static_cast<uint8_t>((m_nGeomFlags & 0x1F) | (axisBits & GF_SCALEXYZ));
}

void eGeom::SetTemplate(cHandle hTemplate, bool initialize) {
    eGeomTemplate* geomTemplate = DynamicCast<eGeomTemplate>(hTemplate.Get());
    if (geomTemplate) {
        const bool exact = IsType(geomTemplate->GetInstanceType());
        cASSERTEXPR(exact, "!hTemplate || IsExactlyA( hTemplate->GetInstanceType( ) )", nullptr);
        // A template of another class would make the subclass read settings it does not have.
        if (!exact) geomTemplate = nullptr;
    }
    m_pTemplate = geomTemplate;
    // Runs even when the template was refused or the handle was empty, so Initialize must cope
    // with a null m_pTemplate.
    if (initialize) Initialize(cMemPool::GetPool(this), true);
}

void eGeom::SetWorld(eWorld* world) {
    if (world == m_pWorld) return;
    cASSERTEXPR(world != nullptr, "pWorld != NULL", nullptr);
    cASSERTEXPR(m_pWorld == nullptr, "m_pWorld == NULL", nullptr);
    // A geom can't pass straight from one world to another; ClearWorld has to come between.
    if (!world || m_pWorld) return;
    m_pWorld = world;
    SetGeomFlags(GF_NEEDSLOCALTOWORLDUPDATE, 0);
    // SetGeomFlags returns early for a geom marked before it had a world, so it is queued
    // explicitly. For one already queued this does nothing.
    AddToUpdateList();
    OnAddedToWorld();
}

void eGeom::ClearWorld() {
    // The hook runs while m_pWorld is still set, so an override can still use it.
    OnRemovedFromWorld();
    cASSERTEXPR(m_pWorld != nullptr, "m_pWorld != NULL", nullptr);
    // Nothing may stay queued for a world the geom has left.
    RemoveFromUpdateList();
    m_pWorld = nullptr;
}

void eGeom::AddToUpdateList() {
    if (!m_pWorld) return;
    const bool primary = cThread::InPrimary();
    cASSERTEXPR(primary, "cThread::InPrimary( )", nullptr);
    // Even a lone geom links to itself, so two non-null links mean it is already queued, and a
    // second add is ignored.
    if (!primary || (m_pUpdatePrev && m_pUpdateNext)) return;
    if (!s_pFirstUpdate) {
        m_pUpdatePrev = m_pUpdateNext = this;
        s_pFirstUpdate = this;
        return;
    }
    // The head's previous link is the tail, so new geoms go last and are updated in the order they
    // were queued.
    eGeom* last = s_pFirstUpdate->m_pUpdatePrev;
    m_pUpdatePrev = last;
    m_pUpdateNext = s_pFirstUpdate;
    last->m_pUpdateNext = this;
    s_pFirstUpdate->m_pUpdatePrev = this;
}

void eGeom::RemoveFromUpdateList() {
    if (!m_pUpdatePrev && !m_pUpdateNext) return;
    // Unlinked even off the primary thread: a geom left in the ring could outlive its storage.
    cASSERTEXPR(cThread::InPrimary(), "cThread::InPrimary( )", nullptr);
    // A geom linked to itself is the only one, so the ring becomes empty. Otherwise the head moves
    // on before the neighbours are joined.
    if (m_pUpdateNext == this) {
        s_pFirstUpdate = nullptr;
    } else {
        if (s_pFirstUpdate == this) s_pFirstUpdate = m_pUpdateNext;
        m_pUpdatePrev->m_pUpdateNext = m_pUpdateNext;
        m_pUpdateNext->m_pUpdatePrev = m_pUpdatePrev;
    }
    m_pUpdatePrev = m_pUpdateNext = nullptr;
}

void eGeom::UpdateAll() {
    // The head is read afresh each time, because an update unlinks its geom and may queue others.
    // Those are handled in this same call, which ends when the ring is empty.
    while (eGeom* geom = s_pFirstUpdate) {
        geom->UpdateLocalToWorld();
        cASSERTEXPR(geom != s_pFirstUpdate, "pGeom != s_pFirstUpdate", nullptr);
        // A geom that queued itself again would be updated for ever.
        if (geom->IsInUpdateList()) geom->RemoveFromUpdateList();
    }
}

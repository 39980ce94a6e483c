/*
 * Joins rooms by portals and tracks which rooms each geom and volume reaches. A link record sits
 * in two rings at once, the room's and the object's; Spread makes links by walking portals outward
 * from the room where an object is placed. Cull walks portals as well, starting from one room with
 * a frustum cut down at each opening. Spread and CullContents both write m_nQueryStamp, so a
 * placing and a cull must not use the same stamp. Contents can be handed back only while the room
 * still has its world, which fixes the order of leaving it.
 */
#include "eengine/eworld/eroom.h"

#include <cmath>

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/clog.h"
#include "ccore/cmempool.h"
#include "ccore/cnewobject.h"
#include "ccore/creadblock.h"
#include "ccore/crecordmember.h"
#include "ccore/crecordvisit.h"
#include "ccore/cstreamops.h"
#include "ccore/cwriteblock.h"
#include "eengine/eworld/ebsptree.h"
#include "eengine/eworld/ecamerabins.h"
#include "eengine/eworld/efluidvolume.h"
#include "eengine/eworld/egeom.h"
#include "eengine/eworld/egeomtemplate.h"
#include "eengine/eworld/elightgrid.h"
#include "eengine/eworld/eportal.h"
#include "eengine/eworld/eroomenvironment.h"
#include "eengine/eworld/eroomgeomlink.h"
#include "eengine/eworld/eroomset.h"
#include "eengine/eworld/eroomvolumelink.h"
#include "eengine/eworld/evolume.h"
#include "eengine/eworld/eworld.h"
#include "mmath/mfrustum.h"
#include "mmath/msphere.h"

cCLASS_TYPE(eRoom, "Room", 540, cObject);
cCLASS_STARTUP(eRoomGroup);

namespace {

// Each stored fluid volume of versions 2 and 3 is a block of at least its header and end.
constexpr uint32_t FLUID_BLOCK_MIN_BYTES = 16;

// Calls fn for each link of a ring, from its head; fn may not change the ring.
template <class TLink, class F>
void ForEachLink(TLink* head, F&& fn) {
    TLink* link = head;
    if (!link) return;
    // A ring has no null end; a single link points to itself, so the test follows the body and
    // that link is seen once.
    do {
        TLink* next = link->pRoomNext;
        fn(link);
        link = next;
    } while (link != head);
}

mSphere SphereOf(eGeom* geom, const mVector3& position) { return mSphere(position, geom->GetScaledRadius()); }

}  // namespace

eRoom::eRoom(cBase* owner) : cObject(owner) { m_frame.SetIdentity(); }

eRoom::~eRoom() {
    // A room that goes away in a world would leave its rings and portals pointing at it.
    if (m_pWorld) RemoveFromWorld(m_pWorld);
    FreeOwned();
}

// The pointers are nulled because Read and CopyFrom call this on a living room and then refill
// them; if that fails, the destructor must not delete the same objects twice.
void eRoom::FreeOwned() {
    delete m_pBspTree;
    m_pBspTree = nullptr;
    delete m_pLightGrid;
    m_pLightGrid = nullptr;
    delete m_pModel;
    m_pModel = nullptr;
    m_fluidVolumes.RemoveAll();
}

#if !defined(KG_FINAL)
// ReadBody expects this order for the newest version, so a new field needs a place in both and a
// higher VERSION. m_hEnvironment is not written.
void eRoom::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    cObject::Write(file);
    block << m_nRoomFlags << m_bounds;
    block.WriteObjectRef(m_pBspTree);
    block << hPortals << m_hRoom;
    m_roomTree.Write(block);
    block << m_materials << visFlags << m_frame << m_references << hMeshTemplate;
    m_fluidVolumes.Write(block);
    block.WriteObjectRef(m_pLightGrid);
    block.WriteBool(m_pModel != nullptr);
    if (m_pModel) block.WriteObjectRef(m_pModel);
    block.End();
}
#endif

// The version and base are tested while the owned objects still stand; only then are these freed
// and the body read. Initialize runs only if the stream held and both portal arrays agree.
bool eRoom::Read(cFile& file, cMemPool* pool) {
    cReadBlock block(file, VERSION, true);
    if (!block.IsVersion(OLDEST) || !cObject::Read(file, pool)) {
        block.ReadFailed(Type()->GetTypeName(), OLDEST);
        block.End();
        return false;
    }
    FreeOwned();
    ReadBody(block, pool);
    bool ok = !block.HasFailed();
    const bool visMatches = visFlags.GetSize() == hPortals.GetSize();
    cASSERTEXPR(!ok || visMatches, "visFlags.GetSize( ) == hPortals.GetSize( )", nullptr);
    if (ok && !visMatches) {
        // The walks index the entries by portal: the room keeps no portals rather than wrong ones.
        cLogError("Room [%s]: %i visibility entries for %i portals; the room is refused.", GetName(),
                  visFlags.GetSize(), hPortals.GetSize());
        hPortals.SetSize(0, cHandle());
        visFlags.SetSize(0, 0);
        ok = false;
    }
    if (!ok && block.HasFailed()) block.ReadFailed(Type()->GetTypeName(), OLDEST);
    block.End();
    if (ok) Initialize(pool, false);
    return ok;
}

// ReadModel comes last because it uses hMeshTemplate and m_frame. The version picks the layout:
// version 3 holds the tree inline and has a light grid, version 2 goes from the fluid volumes
// straight to the model.
void eRoom::ReadBody(cReadBlock& block, cMemPool* pool) {
    const uint32_t version = block.GetVersion();
    ForgetClearances();
    block >> m_nRoomFlags >> m_bounds;
    if (version >= 4) {
        block.ReadObject(pool, this, m_pBspTree);
    } else {
        // Older rooms hold the tree's two arrays inline.
        m_pBspTree = static_cast<eBspTree*>(cNewObject<eBspTree>(pool, this));
        if (m_pBspTree) m_pBspTree->ReadArrays(block);
    }
    block >> hPortals >> m_hRoom;
    m_roomTree.Read(block);
    block >> m_materials >> visFlags >> m_frame >> m_references >> hMeshTemplate;
    ReadFluidVolumes(block, pool);
    if (version >= 3) block.ReadObject(pool, this, m_pLightGrid);
    ReadModel(block, pool);
}

bool eRoom::ReadFluidVolumes(cReadBlock& block, cMemPool* pool) {
    const uint32_t version = block.GetVersion();
    if (version == 1 || version == 4) return m_fluidVolumes.Read(block);
    const uint32_t count = block.ReadU32();
    // A damaged count is tested before anything is allocated: 100 volumes need at least 1600 bytes
    // of stream.
    if (!cStreamCountFits(block, count, FLUID_BLOCK_MIN_BYTES)) return false;
    for (uint32_t i = 0; i < count && !block.HasFailed(); ++i) {
        eFluidVolume* fluid = static_cast<eFluidVolume*>(cNewObject<eFluidVolume>(pool, this));
        if (!fluid) return false;
        // The list gets the volume before it is read, so one that fails to read is still held and
        // not lost.
        m_fluidVolumes.Add(fluid);
        if (!fluid->ReadFromRoom(block.GetFile())) block.FailBlock();
    }
    return !block.HasFailed();
}

// The stored model is an object of the static model class; it reads its own record with the mesh
// template set (the room's Initialize initialises it) and stands at the room's frame.
void eRoom::ReadModel(cReadBlock& block, cMemPool* pool) {
    if (!block.ReadBool()) return;
    cType* type = s_modelHooks.pStaticModelType ? s_modelHooks.pStaticModelType() : nullptr;
    if (!type) {
        // Without a class to create, the stored object still has to be stepped over to keep the
        // read position right.
        block.SkipObjectRef();
        return;
    }
    cBase* object = m_pModel;
    if (!block.CreateObject(pool, this, object, type) || !object) {
        m_pModel = nullptr;
        block.FailBlock();
        return;
    }
    m_pModel = static_cast<eStaticGeom*>(object);
    m_pModel->SetTemplate(hMeshTemplate, false);
    if (!m_pModel->Read(block.GetFile(), pool)) block.FailBlock();
    m_pModel->SetLocalToWorld(m_frame);
}

// Settles the model in one of two ways: one that was read gets its template again, now with true,
// while a room with a template but no model has one created by the hook. A template of another
// class leads to neither, and so does a non-null one when the hook that checks its class is not
// set.
void eRoom::Initialize(cMemPool* pool, bool callBase) {
    if (callBase) cObject::Initialize(pool, true);
    const bool isTemplate = hMeshTemplate.IsNull() || (s_modelHooks.pIsStaticModelTemplate &&
                                                       s_modelHooks.pIsStaticModelTemplate(hMeshTemplate));
    cASSERTEXPR(isTemplate, "!hMeshTemplate || hMeshTemplate->IsA( eStaticModelTemplate::Type( ) )", nullptr);
    if (m_pModel && isTemplate && !hMeshTemplate.IsNull() && m_pModel->GetTemplate() &&
        m_pModel->GetTemplate() == static_cast<cBase*>(hMeshTemplate.Get()))
        m_pModel->SetTemplate(hMeshTemplate, true);
    if (!m_pModel && isTemplate && !hMeshTemplate.IsNull() && s_modelHooks.pCreateStaticModel)
        m_pModel = s_modelHooks.pCreateStaticModel(hMeshTemplate, this);
    if (!m_pModel) return;
    m_pModel->SetLocalToWorld(m_frame);
    m_pModel->SetGeomFlags(eGeom::GF_VISIBLE, eGeom::GF_SCALEXYZ);
}

// Shows the visitor the handles this room holds; a new handle member needs a line here and in
// CopyFrom. The base result is returned whatever the visits do.
bool eRoom::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue, uint32_t options) {
    const bool result = cObject::ForEach(mark, parent, visitor, userValue, options);
    const cRecordVisit visit(mark, this, visitor, userValue, options);
    for (int i = 0; i < hPortals.GetSize(); ++i) visit.Reference(hPortals[i]);
    for (int i = 0; i < m_roomTree.GetRoomCount(); ++i) visit.Reference(m_roomTree.GetRoomHandle(i));
    visit.Reference(m_hRoom);
    for (int i = 0; i < m_materials.GetSize(); ++i) visit.Reference(m_materials[i]);
    for (int i = 0; i < m_references.GetSize(); ++i) visit.Reference(m_references[i]);
    visit.Reference(m_hEnvironment);
    visit.Reference(hMeshTemplate);
    return result;
}

// A source that is no eRoom, or is this room, changes nothing. Handles are copied, so both rooms
// name the same portals and materials, while the tree and grid are cloned with this room as owner.
void eRoom::CopyFrom(const cBase* source) {
    const eRoom* from = DynamicCast<eRoom>(source);
    if (!from || from == this) return;
    ForgetClearances();
    cObject::CopyFrom(source);
    m_frame = from->m_frame;
    m_nRoomFlags = from->m_nRoomFlags;
    m_bounds = from->m_bounds;
    hPortals = from->hPortals;
    visFlags = from->visFlags;
    m_hRoom = from->m_hRoom;
    m_roomTree = from->m_roomTree;
    m_materials = from->m_materials;
    m_references = from->m_references;
    m_hEnvironment = from->m_hEnvironment;
    hMeshTemplate = from->hMeshTemplate;
    // Owned objects are the copy's own; world, set, rings and links stay with the source.
    FreeOwned();
    m_pBspTree = static_cast<eBspTree*>(from->m_pBspTree ? cRecordClone(from->m_pBspTree, this) : nullptr);
    m_pLightGrid =
        static_cast<eLightGrid*>(from->m_pLightGrid ? cRecordClone(from->m_pLightGrid, this) : nullptr);
    m_fluidVolumes.Copy(from->m_fluidVolumes);
    // The model is not cloned: FreeOwned left m_pModel null, so Initialize can have a new one made
    // from the copied template and frame.
    if (from->m_pModel) Initialize(cMemPool::GetPool(this), false);
}

// A stored clearance goes stale when the room's shape changes, so Read, CopyFrom and SetShape call
// this first; Relinked does the same for a geom whose links change.
void eRoom::ForgetClearances() {
    ForEachLink(m_pGeomList, [](eRoomGeomLink* link) { link->pGeom->m_nLocationClearance = 0; });
}

// Takes ownership of the tree. Passing the one already held keeps it instead of leaving a dangling
// pointer; with null, FindRoomAt can still return a child but not this room itself.
void eRoom::SetShape(uint32_t roomFlags, const mBox& bounds, eBspTree* tree) {
    ForgetClearances();
    m_nRoomFlags = roomFlags;
    m_bounds = bounds;
    if (tree != m_pBspTree) delete m_pBspTree;
    m_pBspTree = tree;
}

void eRoom::SetLightGrid(eLightGrid* grid) {
    if (grid != m_pLightGrid) delete m_pLightGrid;
    m_pLightGrid = grid;
}

// The arrays run in parallel, one entry per portal. Sizes are compared after SetSize to catch a
// failed allocation, and then both are emptied so that they never differ in length; the earlier
// portals are lost in that case.
bool eRoom::SetPortals(const cHandle* portals, const int16_t* vis, int count) {
    hPortals.SetSize(count, cHandle());
    visFlags.SetSize(count, 0);
    if (hPortals.GetSize() != count || visFlags.GetSize() != count) {
        hPortals.SetSize(0, cHandle());
        visFlags.SetSize(0, 0);
        return false;
    }
    for (int i = 0; i < count; ++i) {
        hPortals[i] = portals[i];
        visFlags[i] = vis[i];
    }
    return true;
}

ePortal* eRoom::GetPortal(int index) const {
    return index >= 0 && index < hPortals.GetSize() ? DynamicCast<ePortal>(hPortals[index].Get()) : nullptr;
}

// The sign bit of an entry tells which side of the portal this room is on; the other 15 bits are
// the visibility mask that Cull reads.
bool eRoom::IsPortalFlipped(int portal) const {
    cASSERTEXPR(portal >= 0 && portal < visFlags.GetSize(), "nPortal < visFlags.GetSize( )", nullptr);
    return portal >= 0 && portal < visFlags.GetSize() && visFlags[portal] < 0;
}

// RemoveFromWorld detaches by the same handles and flip bits that are used here to attach, so
// hPortals and the signs in visFlags have to stay unchanged while the room is in a world.
void eRoom::AddToWorld(eWorld* world, eRoomSet* roomSet) {
    const cHandleT<eRoom> self(this);
    for (int i = 0; i < hPortals.GetSize(); ++i)
        if (ePortal* portal = GetPortal(i)) portal->AttachRoom(self, IsPortalFlipped(i));
    world->AddRoom(this);
    if (m_nRoomFlags & RF_CONTAINER) m_roomTree.AddToWorld(world, roomSet);
    m_pWorld = world;
    m_pRoomSet = roomSet;
}

// RemoveAllContents must come first: it hands geoms and volumes back through m_pWorld and does
// nothing once that is null. The asserts then check that both rings are empty before the child
// rooms, the world and the portals let go.
void eRoom::RemoveFromWorld(eWorld* world) {
    RemoveAllContents();
    if (m_pModel) m_pModel->OnRemovedFromWorld();
    m_pWorld = nullptr;
    m_pRoomSet = nullptr;
    cASSERTEXPR(m_pGeomList == nullptr, "m_pGeomList == NULL", nullptr);
    cASSERTEXPR(m_pVolumeList == nullptr, "m_pVolumeList == NULL", nullptr);
    if (m_nRoomFlags & RF_CONTAINER) m_roomTree.RemoveFromWorld(world);
    world->RemoveRoom(this);
    const cHandleT<eRoom> self(this);
    for (int i = 0; i < hPortals.GetSize(); ++i)
        if (ePortal* portal = GetPortal(i)) portal->DetachRoom(self, IsPortalFlipped(i));
}

// A container asks its children before testing its own bounds, so the innermost room wins, even
// where a child reaches outside those bounds. For the room itself the cheap box test spares the
// tree.
eRoom* eRoom::FindRoomAt(const mVector3& point) {
    if (m_nRoomFlags & RF_CONTAINER)
        if (eRoom* child = m_roomTree.FindRoom(point)) return child;
    if (m_bounds.ContainsPoint(point) == mVolume::NONE) return nullptr;
    return m_pBspTree && m_pBspTree->IsPointInside(point) ? this : nullptr;
}

// Gives a distance the point can move and stay inside both tree and bounds, or 0 if none is
// assured. A container gives 0, since FindRoomAt may find a child close by.
float eRoom::GetInsideClearance(const mVector3& point) const {
    if ((m_nRoomFlags & RF_CONTAINER) || !m_pBspTree) return 0.0f;
    float clearance = m_pBspTree->GetInsideClearance(point);
    for (int axis = 0; axis < 3 && clearance > 0.0f; ++axis) {
        // The slack grows with the coordinate as float rounding does. For x = 10 in bounds 0 to 12
        // it is 0.0011, so low is 9.9989, high is 1.9989 and the clearance is at most 1.9989.
        const float slack = 1e-4f * (1.0f + std::fabs(point[axis]));
        const float low = point[axis] - m_bounds.m_min[axis] - slack;
        const float high = m_bounds.m_max[axis] - point[axis] - slack;
        clearance = std::fmin(clearance, std::fmin(low, high));
    }
    return clearance > 0.0f ? clearance : 0.0f;
}

bool eRoom::IsPointInFluid(const mVector3& point) const {
    // The inside of a fluid tree is the fluid.
    for (int i = 0; i < m_fluidVolumes.GetSize(); ++i) {
        const eFluidVolume* fluid = m_fluidVolumes.GetAt(i);
        if (fluid && fluid->IsPointInside(point)) return true;
    }
    bool wet = false;
    // The ring walk cannot stop early; once wet is true, the || skips the hook for the remaining
    // links.
    ForEachLink(m_pGeomList, [&](eRoomGeomLink* link) {
        cASSERTEXPR(link->pRoom == this, "pGeomLink->pRoom == this", nullptr);
        wet = wet || (s_modelHooks.pIsPointInDynamicFluid &&
                      s_modelHooks.pIsPointInDynamicFluid(link->pGeom, point));
    });
    return wet;
}

// Goes from the nearest source to the widest: the room's own, the set's if asked for, then the
// world's default. Outside a world, a room with none of its own gives a null handle.
cHandle eRoom::GetRoomEnvironment(bool useRoomSet) const {
    if (!m_hEnvironment.IsNull()) return m_hEnvironment;
    if (useRoomSet && m_pRoomSet) {
        const cHandle set = m_pRoomSet->GetRoomEnvironment();
        if (!set.IsNull()) return set;
    }
    return m_pWorld ? m_pWorld->GetDefaultEnvironment() : cHandle();
}

// Tells the link templates below how to handle geoms, so that geoms and volumes share one set of
// functions. The ring and primary room accessors return references because the templates assign
// through them.
struct eRoom::cGeomLinks {
    using Link = eRoomGeomLink;
    using Object = eGeom;
    static constexpr int LIMIT = MAX_GEOM_ROOMS;
    static constexpr const char* OUT_OF_LINKS = "Performance Warning! Out of geom links!";
    static constexpr const char* LINK_MATCHES = "pLink->pGeom == pGeom";
    static constexpr const char* PRIMARY = "pGeom->m_pPrimaryRoom == this";
    // Only a centre on this room's side carries a geom through a portal.
    static constexpr bool NEEDS_CENTRE_IN_FRONT = true;

    static bool IsPlaced(const eGeom* geom) { return geom->GetGeomFlags() & eGeom::GF_VISIBLE; }
    static Link*& RoomRing(eRoom* room) { return room->m_pGeomList; }
    static Link*& ObjectRing(eGeom* geom) { return geom->m_pFirstRoomLink; }
    static eGeom*& ObjectOf(Link* link) { return link->pGeom; }
    static eRoom*& PrimaryRoom(eGeom* geom) { return geom->m_pPrimaryRoom; }
    static void Relinked(eGeom* geom) { geom->m_nLocationClearance = 0; }
    static void ToWorld(eWorld* world, eGeom* geom) {
        mVector3 sphere = geom->m_localToWorld.m_pos;
        sphere.w = geom->GetScaledRadius();
        world->AddGeom(geom, sphere);
    }
};

struct eRoom::cVolumeLinks {
    using Link = eRoomVolumeLink;
    using Object = eVolume;
    static constexpr int LIMIT = MAX_VOLUME_ROOMS;
    static constexpr const char* OUT_OF_LINKS = "Performance Warning! Out of volume links!";
    static constexpr const char* LINK_MATCHES = "pLink->pVolume == pVolume";
    static constexpr const char* PRIMARY = "pVolume->m_pPrimaryRoom == this";
    // A volume passes through a portal its sphere touches, whichever side its centre is on.
    static constexpr bool NEEDS_CENTRE_IN_FRONT = false;

    static bool IsPlaced(const eVolume* volume) { return volume->GetVolumeFlags() & eVolume::VF_ACTIVE; }
    static Link*& RoomRing(eRoom* room) { return room->m_pVolumeList; }
    static Link*& ObjectRing(eVolume* volume) { return volume->m_pFirstRoomLink; }
    static eVolume*& ObjectOf(Link* link) { return link->pVolume; }
    static eRoom*& PrimaryRoom(eVolume* volume) { return volume->m_pPrimaryRoom; }
    static void Relinked(eVolume*) {}
    static void ToWorld(eWorld* world, eVolume* volume) {
        mVector3 sphere = volume->GetTransform().m_pos;
        sphere.w = volume->GetRadius();
        world->AddVolume(volume, sphere);
    }
};

// Links the object into this room and those its sphere reaches, then makes this the primary room.
// An object that is not placed, or has a negative radius, gives true and keeps the links it had.
// False means too many rooms or no free links, and the object then hangs in no room.
template <class K>
bool eRoom::Place(typename K::Object* object, const mSphere& sphere) {
    if (!K::IsPlaced(object) || sphere.GetRadius() < 0.0f) return true;
    UnlinkAll<K>(object);
    int count = 0;
    Spread<K>(eWorld::NextQueryStamp(), object, sphere, nullptr, count);
    if (count > K::LIMIT) {
        UnlinkAll<K>(object);
        return false;
    }
    K::Relinked(object);
    K::PrimaryRoom(object) = this;
    return true;
}

// Depth-first walk that adds one link per room. The stamp is set before the recursion, so a loop
// of rooms ends where it began and no room is linked twice. The count is shared by reference, so
// passing the limit stops the callers too: with a LIMIT of 4, a fifth link makes count 5 and Place
// undoes all five.
template <class K>
void eRoom::Spread(int stamp, typename K::Object* object, const mSphere& sphere, eRoom* previous,
                   int& count) {
    if (m_nQueryStamp == stamp || count > K::LIMIT) return;
    m_nQueryStamp = stamp;
    typename K::Link* link = K::Link::Take();
    if (!link) {
        cREPORT(K::OUT_OF_LINKS);
        // Running out of links is passed on as an excess count, so Place takes back those already
        // made.
        count = K::LIMIT + 1;
        return;
    }
    K::ObjectOf(link) = object;
    link->pRoom = this;
    K::Link::AppendToRoom(K::RoomRing(this), link);
    K::Link::AppendToObject(K::ObjectRing(object), link);
    if (++count > K::LIMIT) return;
    for (int j = 0; j < hPortals.GetSize(); ++j) {
        const ePortal* portal = GetPortal(j);
        if (!portal) continue;
        const bool flipped = IsPortalFlipped(j);
        if (K::NEEDS_CENTRE_IN_FRONT && !portal->IsInFront(sphere.GetCenter(), flipped)) continue;
        if (!portal->TouchesSphere(sphere)) continue;
        eRoom* other = portal->GetRoom(flipped).Get();
        if (!other || ((m_nRoomFlags & RF_NOWALKBACK) && other == previous)) continue;
        if (m_nRoomFlags & RF_CONTAINER) previous = this;
        other->Spread<K>(stamp, object, sphere, previous, count);
    }
}

// Follows the object's ring, so its links in other rooms go as well. The loop relies on
// UnlinkFromObject moving the head on before the link is released.
template <class K>
void eRoom::UnlinkAll(typename K::Object* object) {
    while (typename K::Link* link = K::ObjectRing(object)) {
        cASSERTEXPR(K::ObjectOf(link) == object, K::LINK_MATCHES, nullptr);
        K::Link::UnlinkFromRoom(K::RoomRing(link->pRoom), link);
        K::Link::UnlinkFromObject(K::ObjectRing(object), link);
        K::Link::Release(link);
    }
}

// Only the primary room takes an object out; a call on another room asserts and changes nothing.
template <class K>
void eRoom::Remove(typename K::Object* object) {
    cASSERTEXPR(K::PrimaryRoom(object) == this, K::PRIMARY, nullptr);
    if (K::PrimaryRoom(object) != this) return;
    UnlinkAll<K>(object);
    K::Relinked(object);
    K::PrimaryRoom(object) = nullptr;
}

// The ring shrinks as objects leave, so the head is taken afresh each time instead of using
// ForEachLink. ToWorld must not link the object back into this room, or the loop would not end.
template <class K>
void eRoom::HandBack() {
    while (typename K::Link* link = K::RoomRing(this)) {
        cASSERTEXPR(link->pRoom == this, "pRoom == this", nullptr);
        typename K::Object* object = K::ObjectOf(link);
        K::Link::UnlinkFromRoom(K::RoomRing(this), link);
        K::Link::UnlinkFromObject(K::ObjectRing(object), link);
        K::Link::Release(link);
        // The object's links in neighbouring rooms go with it.
        K::PrimaryRoom(object) = this;
        Remove<K>(object);
        K::ToWorld(m_pWorld, object);
    }
}

bool eRoom::AddGeom(eGeom* geom, const mSphere& sphere) { return Place<cGeomLinks>(geom, sphere); }

void eRoom::RemoveGeom(eGeom* geom) { Remove<cGeomLinks>(geom); }

bool eRoom::AddVolume(eVolume* volume, const mSphere& sphere) { return Place<cVolumeLinks>(volume, sphere); }

void eRoom::RemoveVolume(eVolume* volume) { Remove<cVolumeLinks>(volume); }

void eRoom::RemoveAllContents() {
    if (!m_pWorld) return;
    HandBack<cGeomLinks>();
    HandBack<cVolumeLinks>();
}

void eRoom::QueryVolumes(int stamp, eVolumeQuery* query, uint64_t filterId) {
    ForEachLink(m_pVolumeList, [&](eRoomVolumeLink* link) {
        cASSERTEXPR(link->pRoom == this, "pLink->pRoom == this", nullptr);
        link->pVolume->TestQuery(stamp, query, filterId);
    });
}

// Can run several times under one stamp, as a room may be reached through different portals with
// different frustums. Geoms are tested again each time unless their visit stamp shows them done,
// while the environment is culled once.
void eRoom::CullContents(int stamp, eCamera* camera, const mFrustum* frustum, eCameraBins* bins,
                         int redrawCount, eMaterial* const* redrawMaterials, float fade) {
    ForEachLink(m_pGeomList, [&](eRoomGeomLink* link) {
        cASSERTEXPR(link->pRoom == this, "pLink->pRoom == this", nullptr);
        eGeom* geom = link->pGeom;
        if (geom->GetVisitStamp() == stamp || !bins->TakesBins(geom->GetBinMask())) return;
        const int clip =
            frustum->ClipSphere(SphereOf(geom, geom->m_localToWorld.m_pos), mFrustum::CLIP_START);
        if (clip != mFrustum::CLIP_OUTSIDE)
            geom->Cull(stamp, camera, frustum, bins, clip, redrawCount, redrawMaterials, fade);
    });
    if (m_pModel && bins->TakesBins(m_pModel->GetBinMask()))
        m_pModel->Cull(stamp, camera, frustum, bins, mFrustum::CLIP_START, redrawCount, redrawMaterials,
                       fade);
    if (m_nQueryStamp == stamp) return;
    m_nQueryStamp = stamp;
    // Unlike GetRoomEnvironment, this does not fall back on the world's default.
    cHandle environment = m_hEnvironment;
    if (environment.IsNull() && m_pWorld) {
        cASSERTEXPR(m_pRoomSet != nullptr, "pRoomSet != NULL", nullptr);
        if (m_pRoomSet) environment = m_pRoomSet->GetRoomEnvironment();
    }
    if (eRoomEnvironment* env = eRoomEnvironment::FromHandle(environment))
        env->Cull(stamp, camera, frustum, bins);
}

// Culls this room, then the rooms seen through its portals. m_bTraversing marks the rooms on the
// current path and is cleared on the way back, so the recursion cannot loop, yet another path may
// reach the same room again.
void eRoom::Cull(int stamp, eCamera* camera, eCameraBins* bins, const mFrustum* frustum, const mVector3& eye,
                 const ePortal* entryPortal, eRoom* previousRoom, int redrawCount,
                 eMaterial* const* redrawMaterials, float fade) {
    CullContents(stamp, camera, frustum, bins, redrawCount, redrawMaterials, fade);
    m_bTraversing = true;
    const int portals = hPortals.GetSize();
    uint32_t allowed = 0x7FFF;
    if (entryPortal) {
        int i = 0;
        while (i < portals && GetPortal(i) != entryPortal) ++i;
        cASSERTEXPR(i != portals, "i != nPortals", "Entered portal not found. Portal vis is unavailable!");
        // The entry of the portal just come through tells which others can be seen from it, and
        // the mask drops the flip bit. An entry of 0x8005 leaves bits 0 and 2, so only portals 0
        // and 2 are tried.
        if (i != portals) allowed = static_cast<uint16_t>(visFlags[i]) & 0x7FFFu;
    }
    // The view does not follow portals from MAX_VIS_PORTALS on, though Spread still links through
    // them.
    for (int j = 0; j < portals && j < MAX_VIS_PORTALS; ++j) {
        const ePortal* portal = (allowed & (1u << j)) ? GetPortal(j) : nullptr;
        if (!portal) continue;
        const bool flipped = IsPortalFlipped(j);
        // An inactive portal stops the view but not Spread, so objects stay linked to rooms behind
        // it.
        if (!portal->IsActive() || !portal->IsInFront(eye, flipped)) continue;
        mFrustum narrowed;
        if (!portal->ClipFrustum(eye, *frustum, flipped, narrowed)) continue;
        eRoom* other = portal->GetRoom(flipped).Get();
        cASSERTEXPR(other != this, "hRoom != this", nullptr);
        if (!other || other == this || ((m_nRoomFlags & RF_NOWALKBACK) && other == previousRoom)) continue;
        if (m_nRoomFlags & RF_CONTAINER) previousRoom = this;
        if (!other->IsTraversing())
            other->Cull(stamp, camera, bins, &narrowed, eye, portal, previousRoom, redrawCount,
                        redrawMaterials, fade);
    }
    m_bTraversing = false;
}

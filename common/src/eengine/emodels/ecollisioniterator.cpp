/*
 * Finds the geometry a query touches, narrowing from rooms to geoms to mesh groups, heightmap
 * tiles and single shapes. It follows portals from the start room, or searches the room trees when
 * there is none, then goes through the world's own ring of geoms. One stamp per query marks rooms
 * and geoms already handled, so several paths may lead to the same one. Each piece that survives
 * ends in HandlePiece, where casts test it and keep the nearest hit, while culls collect it in
 * bins.
 */
#include "eengine/emodels/ecollisioniterator.h"

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/ctype.h"
#include "eengine/emodels/edynamicmesh.h"
#include "eengine/emodels/edynamicmodel.h"
#include "eengine/emodels/eheightmap.h"
#include "eengine/emodels/eheightmaptemplate.h"
#include "eengine/emodels/estaticmesh.h"
#include "eengine/emodels/estaticmodel.h"
#include "eengine/emodels/estaticmodeltemplate.h"
#include "eengine/ephysics/eheightmapshape.h"
#include "eengine/ephysics/emeshshape.h"
#include "eengine/ephysics/esurface.h"
#include "eengine/eworld/eroom.h"
#include "eengine/eworld/eroomgeomlink.h"
#include "eengine/eworld/eroomset.h"
#include "eengine/eworld/eworld.h"

// A cell of the tile quadtree: tiles [x, x + w) x [y, y + h) with their box in the heightmap's frame.
template <class TQuery>
struct eCollisionIterator<TQuery>::TileCell {
    int x, y, w, h;
    mBox box;
    // Carried down from the parent cell: FULL means the cell needs no box test of its own.
    mVolume containment;
};

template <class TQuery>
void eCollisionIterator<TQuery>::Iterate() {
    if (!m_pWorld) return;
    eGeom::UpdateAll();
    eWorldLock lock(m_pWorld);
    // A fresh number for each query makes all older marks stale at once, so nothing has to be
    // reset beforehand.
    const int stamp = eWorld::NextQueryStamp();
    const mVector3 point = m_query.GetStartPoint();
    eRoom* room = m_pWorld->FindRoom(m_pStartRoom, point);
    // With a known start room only the rooms seen through portals are visited; without one, every
    // room set is searched by bounds.
    if (room) {
        VisitRoom(room, stamp, point, nullptr);
    } else if (eRoomSet* first = m_pWorld->GetFirstRoomSet()) {
        eRoomSet* set = first;
        do {
            VisitRoomTree(*set, stamp);
            set = set->GetWorldNext();
        } while (set && set != first && !IsDone());
    }
    // Picks up geoms that no visited room led to; those already stamped are turned away in
    // VisitGeom.
    if (!IsDone()) VisitWorldRing(stamp);
}

// Visits a room, then recurses through each portal that faces the start point and that the query
// touches. The traversing flag marks rooms on the current path and stops cycles. It is cleared on
// the way out, so another path may enter the room again; the query stamp then keeps its links from
// being repeated, while its portals are still followed.
template <class TQuery>
void eCollisionIterator<TQuery>::VisitRoom(eRoom* room, int stamp, const mVector3& point, eRoom* previous) {
    cASSERTEXPR(!room->IsTraversing(), "!pRoom->IsTraversing( )", nullptr);
    if (room->IsTraversing()) return;
    room->SetTraversing(true);
    VisitGeomLinks(room, stamp);
    for (int n = 0; n < room->GetNumPortals() && !IsDone(); ++n) {
        const ePortal* portal = room->GetPortal(n);
        if (!portal) continue;
        const bool flipped = room->IsPortalFlipped(n);
        if (!portal->IsInFront(point, flipped) || m_query.TestPortal(*portal) == mVolume::NONE) continue;
        eRoom* other = portal->GetRoom(flipped).Get();
        if (!other) continue;
        if ((room->GetRoomFlags() & eRoom::RF_NOWALKBACK) && other == previous) continue;
        // Only container rooms become previous; other rooms pass on the one they were given.
        if (room->GetRoomFlags() & eRoom::RF_CONTAINER) previous = room;
        VisitRoom(other, stamp, point, previous);
    }
    room->SetTraversing(false);
}

template <class TQuery>
void eCollisionIterator<TQuery>::VisitRoomTree(const eRoomSet& roomSet, int stamp) {
    // A node whose bounds miss the query is not entered, which rules out the rooms beneath it.
    // Each leaf room is then tested with its own bounds before its links are visited.
    struct Visitor final : eRoomTree::Visitor {
        eCollisionIterator* self;
        int stamp;
        bool Enter(const eRoomTreeNode& node) override {
            return self->m_query.TestBox(node.m_bounds) != mVolume::NONE;
        }
        bool Leaf(eRoom* room) override {
            if (self->m_query.TestBox(room->GetBounds()) != mVolume::NONE) self->VisitGeomLinks(room, stamp);
            return self->IsDone();
        }
    } visitor;
    visitor.self = this;
    visitor.stamp = stamp;
    roomSet.GetRoomTree().Visit(visitor);
}

template <class TQuery>
void eCollisionIterator<TQuery>::VisitGeomLinks(eRoom* room, int stamp) {
    // A room can be reached through several portals in one query; only the first arrival walks its
    // links.
    if (room->GetQueryStamp() == stamp) return;
    room->SetQueryStamp(stamp);
    eRoomGeomLink* first = room->GetFirstGeomLink();
    for (eRoomGeomLink* link = first; link && !IsDone();) {
        cASSERTEXPR(link->pRoom == room, "pLink->pRoom == pRoom", nullptr);
        VisitGeom(link->pGeom, stamp);
        link = link->pRoomNext;
        // The links form a ring, so coming back to the first one ends the walk; a null link ends
        // it too.
        if (link == first) break;
    }
    if (IsDone()) return;
    // The room's own model has had no bounding test yet, so it is passed as PARTIAL, which makes
    // the mesh walk test its boxes.
    if (eStaticModel* model = DynamicCast<eStaticModel>(room->GetModel()))
        VisitStaticModel(model, stamp, mVolume::PARTIAL);
}

template <class TQuery>
void eCollisionIterator<TQuery>::VisitWorldRing(int stamp) {
    eGeom* first = m_pWorld->GetFirstGeom();
    for (eGeom* geom = first; geom && !IsDone();) {
        // Fetched before the visit, so the step along the ring does not rely on the geom after it
        // was handled.
        eGeom* next = geom->GetWorldNext();
        VisitGeom(geom, stamp);
        geom = next == first ? nullptr : next;
    }
}

// Rejects a geom by its flag and stamp before the costlier sphere test. The result of that test is
// handed on: with FULL, the walks below can skip their own box tests.
template <class TQuery>
void eCollisionIterator<TQuery>::VisitGeom(eGeom* geom, int stamp) {
    if (!geom || !(geom->GetGeomFlags() & eGeom::GF_COLLIDABLE) || geom->GetVisitStamp() == stamp) return;
    const mSphere bound(geom->GetLocalToWorld().m_pos, geom->GetScaledRadius());
    const mVolume containment = m_query.TestSphere(bound);
    if (containment != mVolume::NONE) Dispatch(geom, stamp, containment);
}

template <class TQuery>
void eCollisionIterator<TQuery>::Dispatch(eGeom* geom, int stamp, mVolume containment) {
    // Exact types only: a class derived from these collides its own way, or not at all.
    const cType* type = geom->GetType();
    if (type == eStaticModel::Type()) {
        if (!(m_nFlags & CIF_SKIPSTATIC))
            VisitStaticModel(static_cast<eStaticModel*>(geom), stamp, containment);
    } else if (type == eDynamicModel::Type()) {
        if (!(m_nFlags & CIF_SKIPDYNAMIC))
            VisitDynamicModel(static_cast<eDynamicModel*>(geom), stamp, containment);
    } else if (type == eHeightmap::Type()) {
        if (!(m_nFlags & CIF_SKIPHEIGHTMAPS))
            VisitHeightmap(static_cast<eHeightmap*>(geom), stamp, containment);
    }
}

// Returns true only the first time a geom is met in a query. VisitGeom checks the stamp as well,
// but a room's own model does not come through there.
template <class TQuery>
bool eCollisionIterator<TQuery>::Stamp(eGeom* geom, int stamp) {
    if (geom->GetVisitStamp() == stamp) return false;
    geom->SetVisitStamp(stamp);
    return true;
}

// A piece without a surface is refused, as is one whose collision mask shares nothing with the
// query's. Trigger surfaces are refused only under CIF_SKIPTRIGGERS.
template <class TQuery>
bool eCollisionIterator<TQuery>::Accepts(const eSurface* surface) const {
    return surface && surface->GetCollisionMask().Overlaps(m_nCollisionMask) &&
           !((m_nFlags & CIF_SKIPTRIGGERS) && surface->IsTrigger());
}

// Must run before any test with m_localQuery. It starts from the world query each time, so a cast
// that an earlier hit shortened stays short in the next frame, and the saved matrix is what
// RecordHit uses to bring a hit back to world space.
template <class TQuery>
void eCollisionIterator<TQuery>::Localize(const mMatrix4& frame) {
    m_localToWorld = frame;
    m_localQuery.Localize(m_query, frame);
}

template <class TQuery>
void eCollisionIterator<TQuery>::VisitStaticModel(eStaticModel* model, int stamp, mVolume containment) {
    // Stamped before the shape is looked up, so a model without collision is not examined again in
    // this query.
    if (!Stamp(model, stamp)) return;
    const eStaticModelTemplate* modelTemplate = model->GetStaticModelTemplate();
    const eStaticMesh* mesh = modelTemplate ? modelTemplate->GetMesh() : nullptr;
    eMeshShape* shape = mesh ? mesh->GetCollision() : nullptr;
    if (shape) MeshWalk(model, *shape, model->GetLocalToWorld(), containment, 0, Bin::STATIC);
}

template <class TQuery>
void eCollisionIterator<TQuery>::VisitHeightmap(eHeightmap* heightmap, int stamp, mVolume containment) {
    if (!Stamp(heightmap, stamp)) return;
    const eHeightmapTemplate* hmTemplate = heightmap->GetHeightmapTemplate();
    if (hmTemplate && hmTemplate->m_pShape)
        TileWalk(heightmap, *hmTemplate, heightmap->GetLocalToWorld(), containment);
}

template <class TQuery>
void eCollisionIterator<TQuery>::VisitDynamicModel(eDynamicModel* model, int stamp, mVolume containment) {
    if (!Stamp(model, stamp)) return;
    // IsIgnored either rules out the whole model or may set the index of one collider to leave
    // out; -1 matches none.
    int ignored = -1;
    if (m_ignore.IsIgnored(model, &ignored)) return;
    const eDynamicMesh* mesh = model->GetMesh();
    if (!mesh) return;
    // A collider needs a body for its transform, so the smaller count is used: 5 colliders with 3
    // bodies visit the first 3.
    const int colliders =
        mesh->GetNumColliders() < model->GetNumBodies() ? mesh->GetNumColliders() : model->GetNumBodies();
    for (int i = 0; i < colliders && !IsDone(); ++i) {
        eShape* shape = mesh->GetCollider(i);
        if (i == ignored || !shape) continue;
        mMatrix4 frame;
        // A mesh has a surface per group, so MeshWalk checks them one at a time; any other shape
        // is a single piece with one surface, checked here before its transform is fetched.
        if (shape->GetType() == eMeshShape::Type()) {
            model->GetColliderTransform(i, frame);
            MeshWalk(model, *static_cast<eMeshShape*>(shape), frame, containment, i, Bin::DYNAMIC);
            continue;
        }
        if (!Accepts(model->GetSurface(shape->GetSurfaceIndex()))) continue;
        model->GetColliderTransform(i, frame);
        Localize(frame);
        HandlePiece(model, shape, 0, uint32_t(i), shape->GetSurfaceIndex(), Bin::DYNAMIC);
    }
}

// Walks the mesh's box tree with an explicit stack instead of recursion, handing each leaf's
// groups to MeshGroups.
template <class TQuery>
void eCollisionIterator<TQuery>::MeshWalk(eGeom* geom, eMeshShape& mesh, const mMatrix4& frame,
                                          mVolume containment, int collider, Bin bin) {
    Localize(frame);
    // The query holds the whole mesh, so every box test would pass: the tree is skipped and just
    // the surfaces are checked.
    if (containment == mVolume::FULL) {
        for (int g = 0; g < mesh.GetNumGroups(); ++g) {
            const eMeshShape::Group* group = mesh.GetGroup(uint32_t(g));
            if (Accepts(geom->GetSurface(group->nSurface)))
                HandlePiece(geom, &mesh, uint32_t(g), uint32_t(collider), group->nSurface, bin);
        }
        return;
    }
    // Each node is reached once (children follow their node), so the list of one slot per node
    // holds every pending node; the pops are bounded the same way for a tree that is not one.
    eMeshShape::PendingNode* pending = mesh.GetWalkList();
    const int capacity = mesh.GetWalkListSize();
    if (capacity <= 0) return;
    int count = 0, pops = 0;
    pending[count++] = {0, containment};
    while (count > 0 && pops++ < capacity && !IsDone()) {
        const eMeshShape::PendingNode entry = pending[--count];
        cASSERTEXPR(entry.containment != mVolume::NONE, "cse.containment != mVolume::NONE", nullptr);
        if (entry.nNode < 0 || entry.nNode >= mesh.GetNumNodes()) continue;
        const eMeshShape::Node& node = mesh.GetNode(entry.nNode);
        mVolume c = entry.containment;
        // A node inside a fully contained parent is contained too, so only partly contained ones
        // are tested, and the new result goes on to the children.
        if (c != mVolume::FULL) {
            if (node.nBox >= mesh.GetNumBoxes()) continue;
            c = m_localQuery.TestBox(mesh.GetBox(node.nBox));
            if (c == mVolume::NONE) continue;
        }
        int index = node.nWord & eMeshShape::NODE_INDEX_MASK;
        // Without child bits the node is a leaf and its index names the first of its groups; with
        // them, the same index names its first child node.
        if (!(node.nWord & eMeshShape::NODE_CHILD_BITS)) {
            MeshGroups(geom, mesh, index, c, collider, bin);
            continue;
        }
        // The three top bits say which children exist, and those present are stored one after
        // another. With 0x8000 and 0x2000 set and index 5, nodes 5 and 6 are pushed, and 6 is
        // popped first.
        for (uint16_t bit = 0x8000; bit >= 0x2000; bit >>= 1)
            if ((node.nWord & bit) && count < capacity) pending[count++] = {index++, c};
    }
}

// A leaf stores only its first group; the run goes on until a group carries GROUP_LAST, or the
// groups run out.
template <class TQuery>
void eCollisionIterator<TQuery>::MeshGroups(eGeom* geom, eMeshShape& mesh, int first, mVolume containment,
                                            int collider, Bin bin) {
    for (int g = first; g < mesh.GetNumGroups() && !IsDone(); ++g) {
        const eMeshShape::Group& group = *mesh.GetGroup(uint32_t(g));
        // Read before the tests, so that a group which is missed or refused still ends the run.
        const bool last = (group.nCount & eMeshShape::GROUP_LAST) != 0;
        const bool inside =
            containment == mVolume::FULL || (group.nBox < mesh.GetNumBoxes() &&
                                             m_localQuery.TestBox(mesh.GetBox(group.nBox)) != mVolume::NONE);
        if (inside && Accepts(geom->GetSurface(group.nSurface)))
            HandlePiece(geom, &mesh, uint32_t(g), uint32_t(collider), group.nSurface, bin);
        if (last) return;
    }
}

template <class TQuery>
void eCollisionIterator<TQuery>::TileWalk(eHeightmap* heightmap, const eHeightmapTemplate& hmTemplate,
                                          const mMatrix4& frame, mVolume containment) {
    const int t = int(hmTemplate.m_nTiles);
    // The upper limit also keeps t * t within an int, at most 2^30, and the array must hold a
    // record for every tile the walk can reach.
    if (t <= 0 || t > 0x8000 || hmTemplate.m_tiles.GetSize() < t * t) return;
    Localize(frame);
    const float tile = hmTemplate.m_fSpacing * float(eHeightmapShape::TILE_CELLS);
    // The map is centred by whole tiles: 8 tiles start at -4 tiles, while 5 tiles start at -2
    // because t / 2 drops the remainder.
    const float origin = -float(t / 2) * tile;
    // Splitting a cell in halves pushes four and pops one per level: at most 3 x levels + 1 pending,
    // and t below 2^15 has at most 15 levels.
    constexpr int MAX_PENDING = 3 * 16 + 1;
    TileCell pending[MAX_PENDING];
    int count = 0;
    const auto cellBox = [&](int x, int y, int w, int h, float lo, float hi) {
        return mBox(mVector3(origin + float(x) * tile, origin + float(y) * tile, lo),
                    mVector3(origin + float(x + w) * tile, origin + float(y + h) * tile, hi));
    };
    pending[count++] = {
        0, 0, t, t, cellBox(0, 0, t, t, hmTemplate.m_fMinHeight, hmTemplate.m_fMaxHeight), containment};
    while (count > 0 && !IsDone()) {
        TileCell cell = pending[--count];
        // A FULL cell passes its state to its parts, so nothing beneath it is tested until
        // VisitTile.
        if (cell.containment != mVolume::FULL) {
            cell.containment = m_localQuery.TestBox(cell.box);
            if (cell.containment == mVolume::NONE) continue;
        }
        if (cell.w == 1 && cell.h == 1) {
            VisitTile(heightmap, hmTemplate, cell);
            continue;
        }
        // Halves of floor(n / 2) and the rest, so every tile is covered whatever t is.
        const int wLow = cell.w > 1 ? cell.w / 2 : cell.w, hLow = cell.h > 1 ? cell.h / 2 : cell.h;
        const int xs[2] = {cell.x, cell.x + wLow}, ws[2] = {wLow, cell.w - wLow};
        const int ys[2] = {cell.y, cell.y + hLow}, hs[2] = {hLow, cell.h - hLow};
        // Pushed high-high, high-low, low-high, low-low, so (x, y) comes first.
        for (int q = 3; q >= 0; --q) {
            // The high bit of q picks the x half and the low bit the y half.
            const int i = q >> 1, j = q & 1;
            if (ws[i] <= 0 || hs[j] <= 0 || count >= MAX_PENDING) continue;
            pending[count++] = {xs[i],
                                ys[j],
                                ws[i],
                                hs[j],
                                cellBox(xs[i], ys[j], ws[i], hs[j], cell.box.m_min.z, cell.box.m_max.z),
                                cell.containment};
        }
    }
}

// The walk's boxes span the height range of the whole map, so the tile is tested once more with
// its own range. On a map from 0 to 100, a tile from 10 to 12 is dropped here if the query passes
// above it. The tile index also serves as its surface index.
template <class TQuery>
void eCollisionIterator<TQuery>::VisitTile(eHeightmap* heightmap, const eHeightmapTemplate& hmTemplate,
                                           const TileCell& cell) {
    const int index = hmTemplate.GetTileIndex(cell.x, cell.y);
    const eHeightmapTile* record = hmTemplate.GetTile(uint32_t(index));
    if (!record) return;
    mBox box = cell.box;
    box.m_min.z = record->fMinHeight;
    box.m_max.z = record->fMaxHeight;
    if (m_localQuery.TestBox(box) == mVolume::NONE || !Accepts(heightmap->GetSurface(uint32_t(index))))
        return;
    HandlePiece(heightmap, hmTemplate.m_pShape, uint32_t(index), 0, uint32_t(index), Bin::STATIC);
}

template <class TQuery>
void eCollisionIterator<TQuery>::HandlePiece(eGeom* geom, eShape* shape, uint32_t triangle, uint32_t collider,
                                             uint32_t surface, Bin bin) {
    const eCollisionInfo info = {geom, shape, uint16_t(triangle), uint16_t(collider), uint16_t(surface)};
    // Decided at compile time, so a cull query needs no TestPiece or GetLength. A cast keeps a hit
    // only if it lies within its current length, which earlier hits have reduced.
    if constexpr (TQuery::IS_CAST) {
        mVector3 point, normal;
        float distance = 0.0f;
        if (m_localQuery.TestPiece(*geom, info, point, normal, distance) &&
            distance <= m_localQuery.GetLength())
            RecordHit(geom, info, point, normal, distance);
    } else {
        cASSERTEXPR(m_pBins != nullptr, "m_pBins != NULL", nullptr);
        if (!m_pBins) return;
        if (bin == Bin::STATIC) {
            // A full bin drops the piece with a report, and the walk continues with the next one.
            if (!m_pBins->AddStatic(info)) cREPORT("Out of static collisionInfos");
        } else if (!m_pBins->AddDynamic(info)) {
            cREPORT("Out of dynamic collisionInfos");
        }
    }
}

template <class TQuery>
void eCollisionIterator<TQuery>::RecordHit(eGeom* geom, const eCollisionInfo& info, const mVector3& point,
                                           const mVector3& normal, float distance) {
    if constexpr (TQuery::IS_CAST) {
        // Both queries are shortened: the local one for the remaining pieces in this frame, the
        // world one for every later Localize. After a hit at 8, one at 5 replaces it and one at 9
        // is then refused, so the result ends as the nearest hit.
        m_query.Shorten(distance);
        m_localQuery.Shorten(distance);
        m_bHit = 1;
        if (m_pResult) {
            m_pResult->fDistance = distance;
            // The hit is in the piece's frame; the point takes the full transform, the normal only
            // its rotation.
            m_pResult->vPoint.Transform(point, m_localToWorld);
            m_pResult->vNormal.Rotate(normal, m_localToWorld);
            m_pResult->nTriangle = info.nTriangle;
            m_pResult->nSubIndex = info.nSubIndex;
            m_pResult->pGeom = geom;
            m_pResult->hSurface = geom->GetSurface(info.nSurface);
        }
        // Without CIF_STOPATFIRSTHIT the search carries on, as a piece visited later may be
        // nearer.
        if (m_nFlags & CIF_STOPATFIRSTHIT) m_nFlags |= CIF_HASHIT;
    }
}

// The member templates are defined here and not in the header, so each query type used elsewhere
// needs its own line or it will not link.
template class eCollisionIterator<eCastRayQuery>;
template class eCollisionIterator<eCastSphereQuery>;
template class eCollisionIterator<eCullSphereQuery>;
template class eCollisionIterator<eCullBoxQuery>;

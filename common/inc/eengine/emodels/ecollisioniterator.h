#pragma once
// Which pieces of collision geometry in a world can touch a query volume. The walk starts in the room
// that holds the query's reference point and goes through the portals that face away from it, or,
// outside every room, over the room sets' trees (no portals); then the world's ring of room-less
// geoms. Each collidable geom is visited once per query (the world's query stamp) and dispatched by
// its exact type: static models and heightmaps (their mesh-shape tree or tile quadtree) and dynamic
// models (their colliders). A piece that survives the bounding tests is, for the cast kinds, tested
// at once, keeping the nearest hit in the result; for the cull kinds, added to the bins for a
// collision handler. One template over the four kinds "Cast Ray", "Cast Sphere", "Cull Sphere" and
// "Cull Box" (the query structs). Main thread only; the world is locked during the walk.

#include <cstdint>

#include "eengine/emodels/ecastrayquery.h"
#include "eengine/emodels/ecastspherequery.h"
#include "eengine/emodels/ecullboxquery.h"
#include "eengine/emodels/ecullspherequery.h"
#include "eengine/emodels/eraycastresult.h"
#include "eengine/ephysics/ecollisionbins.h"
#include "eengine/ephysics/ecollisionignore.h"
#include "mmath/mmatrix4.h"

class eDynamicModel;
class eHeightmap;
class eHeightmapTemplate;
class eMeshShape;
class eRoom;
class eRoomSet;
class eShape;
class eStaticModel;
class eSurface;
class eWorld;

template <class TQuery>
class eCollisionIterator {
public:
    // m_nFlags: set by the caller, but CIF_HASHIT, which a cast sets on a hit under
    // CIF_STOPATFIRSTHIT.
    static constexpr uint32_t CIF_SKIPSTATIC = 0x01;
    static constexpr uint32_t CIF_SKIPDYNAMIC = 0x02;
    static constexpr uint32_t CIF_SKIPTRIGGERS = 0x04;
    static constexpr uint32_t CIF_STOPATFIRSTHIT = 0x08;
    static constexpr uint32_t CIF_HASHIT = 0x10;
    static constexpr uint32_t CIF_SKIPHEIGHTMAPS = 0x20;

    // An empty ignore list, no hit; bins for the cull kinds (null for the casts).
    eCollisionIterator(eWorld* world, eRoom* startRoom, uint32_t collisionMask, uint32_t flags,
                       eCollisionBins* bins)
        : m_pWorld(world),
          m_pStartRoom(startRoom),
          m_nCollisionMask(collisionMask),
          m_nFlags(flags),
          m_pBins(bins),
          m_pszName(TQuery::NAME) {}

    // The query in world space; a cast also names its result.
    void SetQuery(const TQuery& query) { m_query = query; }
    void SetResult(eRayCastResult* result) { m_pResult = result; }
    eCollisionIgnore& GetIgnore() { return m_ignore; }

    // The whole walk: pending transforms brought up to date, the world locked, a fresh stamp.
    void Iterate();
    // True when a hit ended the walk (CIF_STOPATFIRSTHIT and CIF_HASHIT).
    bool IsDone() const {
        return (m_nFlags & (CIF_STOPATFIRSTHIT | CIF_HASHIT)) == (CIF_STOPATFIRSTHIT | CIF_HASHIT);
    }
    const mVector3& GetStartPoint() const { return m_query.GetStartPoint(); }
    // How the geom's bounding sphere meets the query.
    mVolume TestSphere(const mSphere& sphere) const { return m_query.TestSphere(sphere); }

    bool HasHit() const { return m_bHit != 0; }
    uint32_t GetFlags() const { return m_nFlags; }
    const char* GetName() const { return m_pszName; }
    const TQuery& GetQuery() const { return m_query; }

private:
    enum class Bin { STATIC, DYNAMIC };
    struct TileCell;

    void VisitRoom(eRoom* room, int stamp, const mVector3& point, eRoom* previous);
    void VisitRoomTree(const eRoomSet& roomSet, int stamp);
    void VisitGeomLinks(eRoom* room, int stamp);
    void VisitWorldRing(int stamp);
    // The geom bound test, then Dispatch; for a collidable geom not yet stamped.
    void VisitGeom(eGeom* geom, int stamp);
    void Dispatch(eGeom* geom, int stamp, mVolume containment);
    void VisitStaticModel(eStaticModel* model, int stamp, mVolume containment);
    void VisitHeightmap(eHeightmap* heightmap, int stamp, mVolume containment);
    void VisitDynamicModel(eDynamicModel* model, int stamp, mVolume containment);
    void MeshWalk(eGeom* geom, eMeshShape& mesh, const mMatrix4& frame, mVolume containment, int collider,
                  Bin bin);
    void MeshGroups(eGeom* geom, eMeshShape& mesh, int first, mVolume containment, int collider, Bin bin);
    void TileWalk(eHeightmap* heightmap, const eHeightmapTemplate& hmTemplate, const mMatrix4& frame,
                  mVolume containment);
    void VisitTile(eHeightmap* heightmap, const eHeightmapTemplate& hmTemplate, const TileCell& cell);
    // A stamp check that marks the geom; false when this query saw it already.
    static bool Stamp(eGeom* geom, int stamp);
    // The surface passes the mask and trigger filters.
    bool Accepts(const eSurface* surface) const;
    void Localize(const mMatrix4& frame);
    // The piece by kind: tested at once (casts) or into the bins (culls).
    void HandlePiece(eGeom* geom, eShape* shape, uint32_t triangle, uint32_t collider, uint32_t surface,
                     Bin bin);
    void RecordHit(eGeom* geom, const eCollisionInfo& info, const mVector3& point, const mVector3& normal,
                   float distance);

    eWorld* m_pWorld;
    eCollisionIgnore m_ignore;
    eRoom* m_pStartRoom;
    uint32_t m_nCollisionMask;
    uint32_t m_nFlags;
    eCollisionBins* m_pBins;
    const char* m_pszName;
    uint8_t m_bHit = 0;
    eRayCastResult* m_pResult = nullptr;
    TQuery m_query;
    TQuery m_localQuery;
    mMatrix4 m_localToWorld = mMatrix4::Identity();
};

using eCastRayIterator = eCollisionIterator<eCastRayQuery>;
using eCastSphereIterator = eCollisionIterator<eCastSphereQuery>;
using eCullSphereIterator = eCollisionIterator<eCullSphereQuery>;
using eCullBoxIterator = eCollisionIterator<eCullBoxQuery>;

// The walk is compiled once, in ecollisioniterator.cpp, for the four kinds.
extern template class eCollisionIterator<eCastRayQuery>;
extern template class eCollisionIterator<eCastSphereQuery>;
extern template class eCollisionIterator<eCullSphereQuery>;
extern template class eCollisionIterator<eCullBoxQuery>;

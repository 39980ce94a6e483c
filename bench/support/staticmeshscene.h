#pragma once
// The query benchmarks' scene: one box room of the room builder holding one static model whose
// mesh shape the benchmark built, its one surface taking every collision category, and optionally a
// heightmap on that surface. Beside it, with Bullet, the same triangles as a btBvhTriangleMeshShape
// (and the same heights as a btHeightfieldTerrainShape) in a btCollisionWorld over a
// btDbvtBroadphase. Made once per process; the benchmark keeps the vertices and indices.

#include <memory>
#include <vector>

#include "ccore/cguid.h"
#include "ccore/cmanager.h"
#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "eengine/emodels/eheightmap.h"
#include "eengine/emodels/eheightmaptemplate.h"
#include "eengine/emodels/emodelhooks.h"
#include "eengine/emodels/estaticmesh.h"
#include "eengine/emodels/estaticmodel.h"
#include "eengine/emodels/estaticmodeltemplate.h"
#include "eengine/ephysics/emeshshape.h"
#include "eengine/ephysics/esurface.h"
#include "eengine/ephysics/esurfaceset.h"
#include "eengine/eworld/eworld.h"
#include "emeshbuilder.h"
#include "mmath/mbox.h"
#include "mmath/mmatrix4.h"
#include "roombuilder.h"
#include "terrainscene.h"

#if defined(KG_BENCH_BULLET)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#pragma GCC diagnostic pop
#endif

// The types the scene's model reads, registered before it is made.
inline void RegisterStaticMeshTypes() {
    eModelHooks::Install();
    eMeshShape::Type();
    eStaticMesh::Type();
    eStaticModel::Type();
    eStaticModelTemplate::Type();
    eHeightmap::Type();
    eHeightmapTemplate::Type();
    eSurfaceSet::Type();
}

class BenchSurface : public eSurface {
public:
    void CopyFrom(const cBase*) override {}
};

class BenchStaticMeshScene {
public:
    // The shape's objects are made in the pool and registered under GUIDs (guidFirst, 1...).
    BenchStaticMeshScene(cMemPool& pool, eMeshShape* shape, const mBox& room, uint32_t guidFirst)
        : m_nGuidFirst(guidFirst) {
        m_surface.SetGUID(cGUID(guidFirst + 0x1000, 1));
        cManager::Add(&m_surface);
        m_surface.SetCollisionMask(eCollisionMask(-1));
        m_pSurfaces = static_cast<eSurfaceSet*>(cNewObject<eSurfaceSet>(&pool, nullptr));
        Register(m_pSurfaces);
        m_pSurfaces->m_surfaces.Add(cHandleT<eSurface>(&m_surface));
        m_pMesh = eMeshBuilder::BuildStatic(&pool, {}, shape);
        m_pMesh->m_fRadius = shape->GetBoundingRadius();
        Register(m_pMesh);
        m_pTemplate = eMeshBuilder::BuildStaticModel(&pool, m_pMesh, nullptr, m_pSurfaces);
        Register(m_pTemplate);
        m_rooms.AddBox(room);
        m_rooms.Finish();
        m_rooms.AddToWorld(m_world);
        m_pModel = static_cast<eStaticModel*>(cNewObject<eStaticModel>(&pool, nullptr));
        m_pModel->SetTemplate(m_pTemplate->GetHandle(), true);
        m_pModel->SetLocalToWorld(mMatrix4::Identity());
        m_pModel->SetWorld(&m_world);
        m_pModel->SetGeomFlags(eGeom::GF_VISIBLE | eGeom::GF_COLLIDABLE, 0);
        eGeom::UpdateAll();
    }
    ~BenchStaticMeshScene() {
        if (m_pHeightmap) {
            m_pHeightmap->SetGeomFlags(0, eGeom::GF_VISIBLE);
            m_pHeightmap->ClearWorld();
            delete m_pHeightmap;
            delete m_pHeightmapTemplate;
        }
        m_pModel->SetGeomFlags(0, eGeom::GF_VISIBLE);
        m_pModel->ClearWorld();
        m_rooms.RemoveFromWorld();
        delete m_pModel;
        delete m_pTemplate;
        delete m_pMesh;
        delete m_pSurfaces;
    }
    BenchStaticMeshScene(const BenchStaticMeshScene&) = delete;
    BenchStaticMeshScene& operator=(const BenchStaticMeshScene&) = delete;

    eWorld& World() { return m_world; }

    // A collidable heightmap of the terrain's heights at the point (inside the room), every tile on
    // the scene's surface. One per scene.
    void AddHeightmap(cMemPool& pool, const BenchTerrain& terrain, const mVector3& at) {
        m_pHeightmapTemplate = terrain.BuildTemplate(&pool);
        Register(m_pHeightmapTemplate);
        m_pHeightmapTemplate->CreateShape();
        for (int i = 0; i < m_pHeightmapTemplate->m_tiles.GetSize(); ++i)
            m_pHeightmapTemplate->m_tiles[i].hSurface = &m_surface;
        m_pHeightmap = static_cast<eHeightmap*>(cNewObject<eHeightmap>(&pool, nullptr));
        m_pHeightmap->SetTemplate(m_pHeightmapTemplate->GetHandle(), true);
        mMatrix4 m = mMatrix4::Identity();
        m.m_pos = at;
        m_pHeightmap->SetLocalToWorld(m);
        m_pHeightmap->SetWorld(&m_world);
        m_pHeightmap->SetGeomFlags(eGeom::GF_VISIBLE | eGeom::GF_COLLIDABLE, 0);
        eGeom::UpdateAll();
    }

private:
    void Register(cObject* object) {
        object->SetGUID(cGUID(m_nGuidFirst, ++m_nNext));
        cManager::Add(object);
    }

    uint32_t m_nGuidFirst;
    uint32_t m_nNext = 0;
    cStaticMemPool m_roomPool{"BenchStaticMeshRooms", 0x100000, 0};
    cRoomBuilder m_rooms{m_roomPool};
    eWorld m_world;
    BenchSurface m_surface;
    eSurfaceSet* m_pSurfaces = nullptr;
    eStaticMesh* m_pMesh = nullptr;
    eStaticModelTemplate* m_pTemplate = nullptr;
    eStaticModel* m_pModel = nullptr;
    eHeightmapTemplate* m_pHeightmapTemplate = nullptr;
    eHeightmap* m_pHeightmap = nullptr;
};

#if defined(KG_BENCH_BULLET)
// The same triangles (x, y, z vertices; three indices a triangle) in Bullet's collision world.
class BenchBulletMesh {
public:
    BenchBulletMesh(const std::vector<float>& vertices, std::vector<int>& indices)
        : m_vertices(vertices.begin(), vertices.end()) {
        m_pArray = std::make_unique<btTriangleIndexVertexArray>(
            int(indices.size() / 3), indices.data(), int(3 * sizeof(int)), int(m_vertices.size() / 3),
            m_vertices.data(), int(3 * sizeof(btScalar)));
        m_pShape = std::make_unique<btBvhTriangleMeshShape>(m_pArray.get(), true);
        m_object.setCollisionShape(m_pShape.get());
        m_world.addCollisionObject(&m_object);
        m_world.updateAabbs();
    }
    ~BenchBulletMesh() {
        if (m_pTerrain) m_world.removeCollisionObject(&m_terrainObject);
        m_world.removeCollisionObject(&m_object);
    }
    BenchBulletMesh(const BenchBulletMesh&) = delete;
    BenchBulletMesh& operator=(const BenchBulletMesh&) = delete;

    btCollisionWorld& World() { return m_world; }
    // The terrain's heights at the point, beside the mesh in the same world.
    void AddTerrain(const BenchTerrain& terrain, const mVector3& at) {
        m_pTerrain = terrain.BuildBulletShape();
        m_terrainObject.setCollisionShape(m_pTerrain.get());
        btTransform place;
        place.setIdentity();
        place.setOrigin(btVector3(at.x, at.y, at.z));
        m_terrainObject.setWorldTransform(place);
        m_world.addCollisionObject(&m_terrainObject);
        m_world.updateAabbs();
    }
    const btCollisionObject* Terrain() const { return &m_terrainObject; }
    // The fraction of the sphere's sweep before its first contact; 1 without one.
    float SweepFraction(const btConvexShape& sphere, const mVector3& from, const mVector3& to) {
        const btVector3 a(from.x, from.y, from.z), b(to.x, to.y, to.z);
        btCollisionWorld::ClosestConvexResultCallback callback(a, b);
        btTransform start, end;
        start.setIdentity();
        end.setIdentity();
        start.setOrigin(a);
        end.setOrigin(b);
        m_world.convexSweepTest(&sphere, start, end, callback);
        return callback.hasHit() ? float(callback.m_closestHitFraction) : 1.0f;
    }

private:
    btDefaultCollisionConfiguration m_configuration;
    btCollisionDispatcher m_dispatcher{&m_configuration};
    btDbvtBroadphase m_broadphase;
    btCollisionWorld m_world{&m_dispatcher, &m_broadphase, &m_configuration};
    std::vector<btScalar> m_vertices;
    std::unique_ptr<btTriangleIndexVertexArray> m_pArray;
    std::unique_ptr<btBvhTriangleMeshShape> m_pShape;
    btCollisionObject m_object;
    std::unique_ptr<btHeightfieldTerrainShape> m_pTerrain;
    btCollisionObject m_terrainObject;
};
#endif

#pragma once
// The world the query tests walk: two box rooms joined by a door in the plane x = 0 (room A below
// x = 0, room B above), each 20 x 20 x 21 from z = -1, made with the room builder.
// - room A holds a static model at (-10, 0, 0): a mesh shape of three surfaces in groups of two
//   triangles: surface 0 a 4 x 4 floor at z = 0, surface 1 a 4 x 4 floor at z = 2, surface 2 (a
//   trigger) a 4 x 4 sheet at z = 4, each centred on the model;
// - room B's own static geometry is a floor at z = 0 over the whole room (surface 0);
// - room B holds a 2 x 2-tile heightmap at (10, -5, 1) (tile side 4, flat at z = 1 in world);
// - room B holds a dynamic model at (10, 5, 3) with three sphere colliders of radius 0.5 along x at
//   -1, 0 and 1 (surfaces 0, 1, 2) and a child model attached below it with one sphere at its
//   origin (placed 2 above its parent);
// - the world's ring holds a static model at (50, 0, 0), outside every room.
// Surfaces take every collision category; surface 2 of the sets is a trigger.

#include <gtest/gtest.h>

#include <vector>

#include "ccore/cstaticmempool.h"
#include "dynamicmodelpartskit.h"
#include "eengine/emodels/edynamicmodel.h"
#include "eengine/emodels/eheightmap.h"
#include "eengine/emodels/eheightmaptemplate.h"
#include "eengine/emodels/estaticmesh.h"
#include "eengine/emodels/estaticmodel.h"
#include "eengine/emodels/estaticmodeltemplate.h"
#include "eengine/ephysics/emeshshape.h"
#include "eengine/ephysics/esphereshape.h"
#include "eengine/ephysics/esurface.h"
#include "eengine/ephysics/esurfaceset.h"
#include "eengine/eworld/eroom.h"
#include "eengine/eworld/eworld.h"
#include "emeshbuilder.h"
#include "emeshshapebuilder.h"
#include "roombuilder.h"

class WorldQueryKit {
public:
    static constexpr uint32_t ALL = 0xFFFFFFFFu;

    WorldQueryKit() : m_roomPool("WorldQueryRooms", 0x100000, 0), m_rooms(m_roomPool) {
        for (int i = 0; i < 3; ++i) {
            m_surfaces[i] = m_kit.New<ModelTestSurface>();
            m_surfaces[i]->SetCollisionMask(eCollisionMask(-1));
        }
        m_surfaces[2]->SetFlags(eSurface::SF_TRIGGER);
        m_pSurfaceSet = m_kit.SurfaceSet({m_surfaces[0], m_surfaces[1], m_surfaces[2]});
        BuildRooms();
        m_pSteps = StaticModel(StepsShape(), mVector3(-10, 0, 0));
        m_pFar = StaticModel(StepsShape(), mVector3(50, 0, 0));
        BuildHeightmap();
        BuildModels();
        eGeom::UpdateAll();
    }
    ~WorldQueryKit() {
        for (eGeom* geom : m_geoms) {
            if (!geom->GetWorld()) continue;
            geom->SetGeomFlags(0, eGeom::GF_VISIBLE);
            geom->ClearWorld();
        }
        m_rooms.RemoveFromWorld();
    }
    WorldQueryKit(const WorldQueryKit&) = delete;
    WorldQueryKit& operator=(const WorldQueryKit&) = delete;

    // 3 surfaces x 4 x 4 quads in groups of two triangles: 12 groups a surface.
    eMeshShape* StepsShape(int groupSize = 2) {
        eMeshShapeBuilder builder;
        builder.SetGroupSize(groupSize);
        for (int s = 0; s < 3; ++s) AddGrid(builder, -2, -2, 2, 2, float(2 * s), 4, s);
        return builder.Build(m_kit.Pool());
    }
    static void AddGrid(eMeshShapeBuilder& builder, float x0, float y0, float x1, float y1, float z, int n,
                        int surface) {
        const float dx = (x1 - x0) / float(n), dy = (y1 - y0) / float(n);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const float x = x0 + dx * float(i), y = y0 + dy * float(j);
                const int a = builder.AddVertex(mVector3(x, y, z)),
                          b = builder.AddVertex(mVector3(x + dx, y, z)),
                          c = builder.AddVertex(mVector3(x + dx, y + dy, z)),
                          d = builder.AddVertex(mVector3(x, y + dy, z));
                builder.AddQuad(a, b, c, d, surface);
            }
    }
    // The kit's surface set unless another is given.
    eStaticModelTemplate* StaticTemplate(eMeshShape* shape, float radius, eSurfaceSet* surfaces = nullptr) {
        eStaticMesh* mesh = eMeshBuilder::BuildStatic(m_kit.Pool(), {}, shape);
        mesh->m_fRadius = radius;
        m_kit.Adopt(mesh);
        m_kit.Register(mesh);
        eStaticModelTemplate* t =
            eMeshBuilder::BuildStaticModel(m_kit.Pool(), mesh, nullptr, surfaces ? surfaces : m_pSurfaceSet);
        m_kit.Adopt(t);
        m_kit.Register(t);
        return t;
    }
    // A collidable, visible model of the shape (the model's mesh takes it) in the world at the point.
    eStaticModel* StaticModel(eMeshShape* shape, const mVector3& at, float radius = 8.0f,
                              eSurfaceSet* surfaces = nullptr) {
        eStaticModelTemplate* t = StaticTemplate(shape, radius, surfaces);
        eStaticModel* model = m_kit.New<eStaticModel>();
        model->SetTemplate(t->GetHandle(), true);
        Place(model, at);
        return model;
    }
    void Place(eGeom* geom, const mVector3& at) {
        mMatrix4 m = mMatrix4::Identity();
        m.m_pos = at;
        geom->SetLocalToWorld(m);
        geom->SetWorld(&m_world);
        geom->SetGeomFlags(eGeom::GF_VISIBLE | eGeom::GF_COLLIDABLE, 0);
        m_geoms.push_back(geom);
    }

    eWorld& World() { return m_world; }
    eRoom* RoomA() { return m_rooms.Rooms()[0]; }
    eRoom* RoomB() { return m_rooms.Rooms()[1]; }
    eSurface* Surface(int i) { return m_surfaces[i]; }
    DynamicModelKit& Kit() { return m_kit; }

    eStaticModel* m_pSteps = nullptr;
    eStaticModel* m_pFar = nullptr;
    eStaticModel* m_pRoomFloor = nullptr;
    eHeightmap* m_pHeightmap = nullptr;
    eDynamicModel* m_pModel = nullptr;
    eDynamicModel* m_pChild = nullptr;

private:
    void BuildRooms() {
        eRoom* a = m_rooms.AddBox(mBox(mVector3(-20, -10, -1), mVector3(0, 10, 20)));
        eRoom* b = m_rooms.AddBox(mBox(mVector3(0, -10, -1), mVector3(20, 10, 20)));
        m_rooms.AddDoor(a, b, mVector3(0, -2, 0), mVector3(0, 1, 0), 4.0f, 4.0f);
        m_rooms.Finish();
        eMeshShapeBuilder floor;
        AddGrid(floor, 0, -10, 20, 10, 0.0f, 4, 0);
        eStaticModelTemplate* t = StaticTemplate(floor.Build(m_kit.Pool()), 15.0f);
        b->SetMeshTemplate(t->GetHandle());
        b->Initialize(&m_roomPool, false);
        m_pRoomFloor = static_cast<eStaticModel*>(b->GetModel());
        m_rooms.AddToWorld(m_world);
    }
    void BuildHeightmap() {
        eHeightmapTemplate* t =
            eMeshBuilder::BuildHeightmap(m_kit.Pool(), 2, 1.0f, [](float, float) { return 0.0f; });
        m_kit.Adopt(t);
        m_kit.Register(t);
        t->CreateShape();
        for (int i = 0; i < 4; ++i) t->m_tiles[i].hSurface = m_surfaces[i == 3 ? 1 : 0];
        m_pHeightmap = m_kit.New<eHeightmap>();
        m_pHeightmap->SetTemplate(t->GetHandle(), true);
        Place(m_pHeightmap, mVector3(10, -5, 1));
    }
    eDynamicModel* Model(int spheres, const mVector3& at) {
        eMeshBuilder builder;
        builder.AddNode(-1, mMatrix4::Identity(), "Root");
        for (int i = 0; i < spheres; ++i) {
            auto* ball = static_cast<eSphereShape*>(cNewObject<eSphereShape>(m_kit.Pool(), nullptr));
            ball->SetRadius(0.5f);
            ball->SetSurfaceIndex(uint32_t(i));
            mMatrix4 local = mMatrix4::Identity();
            local.m_pos = mVector3(float(i - spheres / 2), 0, 0);
            builder.AddCollider(ball, 0, "Ball", local);
        }
        builder.SetMaterials(1, 2.0f);
        eOnePassModelMtl* material = m_kit.Material("plain");
        eSkin* skin = m_kit.Skin({m_kit.MaterialSet({material})}, {m_pSurfaceSet});
        eDynamicModel* model = m_kit.Model(m_kit.Template(m_kit.Mesh(builder), {skin}));
        model->SetSkinIndex(0, 0, 0, cTime());
        Place(model, at);
        return model;
    }
    void BuildModels() {
        m_pModel = Model(3, mVector3(10, 5, 3));
        m_pChild = Model(1, mVector3(10, 5, 5));
        m_pModel->AddChild(m_pChild, -1);
        mMatrix4 above = mMatrix4::Identity();
        above.m_pos = mVector3(10, 5, 5);
        m_pChild->SetLocalToWorld(above);
        eGeom::UpdateAll();
        for (eDynamicModel* model : {m_pModel, m_pChild}) {
            model->ResetBodies(true);
            model->Update(0.0f);
        }
    }

    DynamicModelKit m_kit;
    cStaticMemPool m_roomPool;
    cRoomBuilder m_rooms;
    eWorld m_world;
    eSurface* m_surfaces[3] = {};
    eSurfaceSet* m_pSurfaceSet = nullptr;
    std::vector<eGeom*> m_geoms;
};

#pragma once
// A world for walking characters: static models made from triangle lists with the mesh-shape
// builder, characters as dynamic models whose biped controller template lists three colliders
// ("Body", the movement shape at the root; "Alt", a sphere of radius 0.3 at the root; "Hand", a
// sphere on a child node), and the physics world that moves them. One box room holds the whole scene:
// simulated bodies outside every room are held still. Surfaces: 0 plain, 1 trigger,
// 2 conveyor, 3 special ground, 4 left out of the ground normal; all take every category.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "dynamicmodelpartskit.h"
#include "eengine/emodels/edynamicmodel.h"
#include "eengine/emodels/estaticmesh.h"
#include "eengine/emodels/estaticmodel.h"
#include "eengine/emodels/estaticmodeltemplate.h"
#include "eengine/ephysics/ebipedcontroller.h"
#include "eengine/ephysics/ebipedcontrollerconfig.h"
#include "eengine/ephysics/ebipedcontrollertemplate.h"
#include "eengine/ephysics/ecapsuleshape.h"
#include "eengine/ephysics/emeshshape.h"
#include "eengine/ephysics/emultisphereshape.h"
#include "eengine/ephysics/ephysics.h"
#include "eengine/ephysics/erigidbodycontroller.h"
#include "eengine/ephysics/erigidbodycontrollerconfig.h"
#include "eengine/ephysics/erigidbodycontrollertemplate.h"
#include "eengine/ephysics/erigidbodystate.h"
#include "eengine/ephysics/esphereshape.h"
#include "eengine/ephysics/esurface.h"
#include "eengine/ephysics/esurfaceset.h"
#include "eengine/ephysics/physicstestworld.h"
#include "eengine/ephysics/steptestworld.h"
#include "eengine/eworld/eworld.h"
#include "emeshbuilder.h"
#include "emeshshapebuilder.h"
#include "roombuilder.h"

class BipedTestKit {
public:
    enum Shape { MULTISPHERE, SPHERE, CAPSULE, BOX };
    static constexpr int SURFACES = 5;
    // A frame of 1/30 s.
    static constexpr int FRAME_TICKS = 20;

    struct Character {
        eDynamicModel* pModel = nullptr;
        eBipedController* pBiped = nullptr;
        eRigidBodyState* pBody = nullptr;
    };

    BipedTestKit() {
        for (int i = 0; i < SURFACES; ++i) {
            m_surfaces[i] = m_kit.New<ModelTestSurface>();
            m_surfaces[i]->SetCollisionMask(eCollisionMask(-1));
            m_surfaces[i]->SetProperty(m_property);
        }
        m_surfaces[1]->SetFlags(eSurface::SF_TRIGGER);
        m_surfaces[2]->SetFlags(eSurface::SF_CONVEYOR);
        m_surfaces[2]->SetParams(1.0f, 5.0f, 90.0f, 2.0f);
        m_surfaces[3]->SetFlags(eSurface::SF_NOPITCH);
        m_surfaces[4]->SetFlags(eSurface::SF_NOGROUNDNORMAL);
        std::vector<eSurface*> list(m_surfaces, m_surfaces + SURFACES);
        m_pSurfaceSet = m_kit.SurfaceSet(list);
        m_rooms.AddBox(mBox(mVector3(-200, -200, -50), mVector3(200, 200, 100)));
        m_rooms.Finish();
        m_rooms.AddToWorld(m_world);
    }
    ~BipedTestKit() {
        for (eDynamicModel* model : m_models) model->SetActiveController(nullptr);
        for (eGeom* geom : m_geoms) {
            if (!geom->GetWorld()) continue;
            geom->SetGeomFlags(0, eGeom::GF_VISIBLE);
            geom->ClearWorld();
        }
        m_rooms.RemoveFromWorld();
    }
    BipedTestKit(const BipedTestKit&) = delete;
    BipedTestKit& operator=(const BipedTestKit&) = delete;

    // The quad a, b, c, d (counter-clockwise seen from the side its normal faces).
    static void Quad(eMeshShapeBuilder& builder, const mVector3& a, const mVector3& b, const mVector3& c,
                     const mVector3& d, int surface) {
        builder.AddQuad(builder.AddVertex(a), builder.AddVertex(b), builder.AddVertex(c),
                        builder.AddVertex(d), surface);
    }
    // A level quad at height z facing up.
    static void Floor(eMeshShapeBuilder& builder, float x0, float y0, float x1, float y1, float z,
                      int surface) {
        Quad(builder, mVector3(x0, y0, z), mVector3(x1, y0, z), mVector3(x1, y1, z), mVector3(x0, y1, z),
             surface);
    }
    // A ramp over x0..x1 rising along +y from (y0, 0) at the angle, length run along y.
    static void Ramp(eMeshShapeBuilder& builder, float x0, float x1, float y0, float run, float degrees,
                     int surface) {
        const float rise = run * std::tan(degrees * 3.14159265f / 180.0f);
        Quad(builder, mVector3(x0, y0, 0), mVector3(x1, y0, 0), mVector3(x1, y0 + run, rise),
             mVector3(x0, y0 + run, rise), surface);
    }

    // A collidable static model of the shape's triangles, in the world at the placement.
    eStaticModel* Static(const eMeshShapeBuilder& builder, float radius,
                         const mMatrix4& at = mMatrix4::Identity()) {
        eStaticMesh* mesh = eMeshBuilder::BuildStatic(m_kit.Pool(), {}, builder.Build(m_kit.Pool()));
        mesh->m_fRadius = radius;
        m_kit.Adopt(mesh);
        m_kit.Register(mesh);
        eStaticModelTemplate* t = eMeshBuilder::BuildStaticModel(m_kit.Pool(), mesh, nullptr, m_pSurfaceSet);
        m_kit.Adopt(t);
        m_kit.Register(t);
        eStaticModel* model = m_kit.New<eStaticModel>();
        model->SetTemplate(t->GetHandle(), true);
        Place(model, at);
        return model;
    }

    // The model template of characters whose "Body" collider is of the kind.
    eDynamicModelTemplate* CharacterTemplate(Shape kind = MULTISPHERE, float mass = 1.0f) {
        eMeshBuilder builder;
        builder.AddNode(-1, mMatrix4::Identity(), "Root");
        mMatrix4 arm = mMatrix4::Identity();
        arm.m_pos = mVector3(0, 0, 1);
        builder.AddNode(0, arm, "Arm");
        builder.AddCollider(MakeShape(kind), 0, "Body", mMatrix4::Identity());
        builder.AddCollider(MakeShape(SPHERE), 0, "Alt", mMatrix4::Identity());
        builder.AddCollider(MakeShape(SPHERE), 1, "Hand", mMatrix4::Identity());
        builder.SetMaterials(1, 2.0f);
        eDynamicModelTemplate* modelTemplate = ModelTemplate(builder);
        eBipedControllerTemplate* biped = BipedTemplate(modelTemplate, {"Body", "Alt", "Hand"}, mass);
        modelTemplate->m_controllers.Add(biped);
        modelTemplate->Initialize(m_kit.Pool(), true);
        return modelTemplate;
    }
    // A character whose "Body" collider is of the kind, standing with its shape's centre at the point;
    // its biped controller is active unless asked otherwise.
    Character AddCharacter(const mVector3& at, Shape kind = MULTISPHERE, bool activate = true) {
        Character c = NewCharacter(CharacterTemplate(kind));
        FinishCharacter(c, at, activate);
        return c;
    }
    // A character's model, not yet in the world.
    Character NewCharacter(eDynamicModelTemplate* modelTemplate) {
        Character c;
        c.pModel = m_kit.Model(modelTemplate);
        c.pModel->SetSkinIndex(0, 0, 0, cTime());
        return c;
    }
    // Places the model in the world, its bodies on its nodes, and makes its biped active.
    void FinishCharacter(Character& c, const mVector3& at, bool activate = true) {
        mMatrix4 placed = mMatrix4::Identity();
        placed.m_pos = at;
        Place(c.pModel, placed);
        Settle(c.pModel);
        if (activate) c.pModel->SetActiveController(eBipedController::Type());
        for (int i = 0; i < c.pModel->GetNumControllers(); ++i)
            if (auto* controller = DynamicCast<eBipedController>(c.pModel->GetController(i)))
                c.pBiped = controller;
        c.pBody = c.pModel->FindColliderBody(cName("Body"));
        m_characters.push_back(c);
        m_models.push_back(c.pModel);
    }
    // A box of the half extents centred at the point ("Deck", at the root), moved by its keyframed
    // state controller or, when simulated, by a rigid-body controller of mass 1.
    Character AddBox(const mVector3& at, const mVector3& half, bool simulated) {
        eMeshBuilder builder;
        builder.AddNode(-1, mMatrix4::Identity(), "Root");
        builder.AddCollider(m_kit.Box(half), 0, "Deck", mMatrix4::Identity());
        builder.SetMaterials(1, 4.0f);
        eDynamicModelTemplate* modelTemplate = ModelTemplate(builder);
        if (simulated) {
            auto* rigid = static_cast<eRigidBodyControllerTemplate*>(
                cNewObject<eRigidBodyControllerTemplate>(m_kit.Pool(), modelTemplate));
            auto* config = static_cast<eRigidBodyControllerConfig*>(
                cNewObject<eRigidBodyControllerConfig>(m_kit.Pool(), rigid));
            config->SetConfigName("Deck");
            config->m_fMass = 1.0f;
            rigid->config.Add(config);
            modelTemplate->m_controllers.Add(rigid);
            modelTemplate->Initialize(m_kit.Pool(), true);
        }
        Character c;
        c.pModel = m_kit.Model(modelTemplate);
        c.pModel->SetSkinIndex(0, 0, 0, cTime());
        mMatrix4 placed = mMatrix4::Identity();
        placed.m_pos = at;
        Place(c.pModel, placed);
        Settle(c.pModel);
        if (simulated) c.pModel->SetActiveController(eRigidBodyController::Type());
        c.pBody = c.pModel->FindColliderBody(cName("Deck"));
        m_models.push_back(c.pModel);
        return c;
    }
    // Moves a keyframed model to the transform over one frame, as its animation would.
    static void MoveModel(eDynamicModel* model, const mMatrix4& to) {
        model->SetLocalToWorld(to);
        model->StopAllAnimations();
        model->Update(float(FRAME_TICKS));
    }
    eDynamicModelTemplate* ModelTemplate(const eMeshBuilder& builder) {
        return m_kit.Template(m_kit.Mesh(builder),
                              {m_kit.Skin({m_kit.MaterialSet({m_kit.Material("m")})}, {m_pSurfaceSet})});
    }
    eBipedControllerTemplate* BipedTemplate(cBase* owner, std::initializer_list<const char*> colliders,
                                            float mass = 1.0f) {
        auto* biped =
            static_cast<eBipedControllerTemplate*>(cNewObject<eBipedControllerTemplate>(m_kit.Pool(), owner));
        for (const char* name : colliders) {
            auto* config =
                static_cast<eBipedControllerConfig*>(cNewObject<eBipedControllerConfig>(m_kit.Pool(), biped));
            config->SetConfigName(name);
            config->m_fMass = mass;
            biped->config.Add(config);
        }
        return biped;
    }
    eShape* MakeShape(Shape kind) {
        switch (kind) {
            case MULTISPHERE: {
                auto* shape =
                    static_cast<eMultiSphereShape*>(cNewObject<eMultiSphereShape>(m_kit.Pool(), nullptr));
                shape->Set(0.3f, 0.6f);
                return shape;
            }
            case CAPSULE: {
                auto* shape = static_cast<eCapsuleShape*>(cNewObject<eCapsuleShape>(m_kit.Pool(), nullptr));
                shape->Set(0.3f, 0.6f);
                return shape;
            }
            case BOX:
                return m_kit.Box(mVector3(0.3f, 0.3f, 0.9f));
            case SPHERE:
                break;
        }
        auto* shape = static_cast<eSphereShape*>(cNewObject<eSphereShape>(m_kit.Pool(), nullptr));
        shape->SetRadius(0.3f);
        return shape;
    }
    void Place(eGeom* geom, const mMatrix4& at) {
        geom->SetLocalToWorld(at);
        geom->SetWorld(&m_world);
        geom->SetGeomFlags(eGeom::GF_VISIBLE | eGeom::GF_COLLIDABLE, 0);
        m_geoms.push_back(geom);
    }
    // The model's bodies on its nodes.
    static void Settle(eDynamicModel* model) {
        eGeom::UpdateAll();
        model->ResetBodies(true);
        model->Update(0.0f);
    }

    // Frames of the physics world; each character's owner then takes the body's rotation as its
    // wanted orientation, as a character controller does.
    void Step(int frames = 1, int ticks = FRAME_TICKS) {
        for (int i = 0; i < frames; ++i) {
            ePhysics::Get()->Update(cTime(ticks));
            for (const Character& c : m_characters)
                if (c.pBiped && c.pBody) c.pBiped->m_mOrientation = c.pBody->transform;
        }
    }

    eWorld& World() { return m_world; }
    eSurface* Surface(int i) { return m_surfaces[i]; }
    DynamicModelKit& Kit() { return m_kit; }

private:
    // Room in the tree for the property walk's 200 characters of three bodies each.
    PhysicsTestWorld m_physics{2048, 4096, 1000};
    // One physical property for every surface, so that contacts with simulated bodies make rows.
    StepTestTable m_table{0x64};
    eSurfacePropertyRef m_property = m_table.AddProperty();
    DynamicModelKit m_kit;
    eWorld m_world;
    cStaticMemPool m_roomPool{"BipedRooms", 0x10000, 0};
    cRoomBuilder m_rooms{m_roomPool};
    eSurface* m_surfaces[SURFACES] = {};
    eSurfaceSet* m_pSurfaceSet = nullptr;
    std::vector<eGeom*> m_geoms;
    std::vector<Character> m_characters;
    std::vector<eDynamicModel*> m_models;
};

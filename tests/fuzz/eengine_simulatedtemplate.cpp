// Fuzz target: rigid-body controller templates from hostile bytes, with their collider, constraint
// and motor configs. A template that reads is bound to a builder mesh (a box on the root, a sphere
// on a child), listed by a model template, and a model of it switches the rigid-body controller on
// over a static floor; ten substeps then run. Invariants: no crash, hang, sanitizer report or leak,
// and no body's transform or velocity becomes NaN or infinite; once everything is deleted the pool
// holds what it held before.
// Runs in CI: 1000

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ccore/cfile.h"
#include "ccore/cguid.h"
#include "ccore/clog.h"
#include "ccore/cmanager.h"
#include "ccore/cstaticmempool.h"
#include "eengine/emodels/edynamicmesh.h"
#include "eengine/emodels/edynamicmodel.h"
#include "eengine/emodels/edynamicmodeltemplate.h"
#include "eengine/ephysics/ebodyworldconstraint.h"
#include "eengine/ephysics/ebodyworldconstraintconfig.h"
#include "eengine/ephysics/eboxshape.h"
#include "eengine/ephysics/ephysics.h"
#include "eengine/ephysics/erigidbodycontroller.h"
#include "eengine/ephysics/erigidbodycontrollerconfig.h"
#include "eengine/ephysics/erigidbodycontrollertemplate.h"
#include "eengine/ephysics/erigidbodystate.h"
#include "eengine/ephysics/esimplemotor.h"
#include "eengine/ephysics/esimplemotorconfig.h"
#include "eengine/ephysics/esphereshape.h"
#include "eengine/ephysics/physicstestworld.h"
#include "emeshbuilder.h"
#include "fuzzinput.h"
#include "roombuilder.h"

namespace {

void Quiet(uint32_t, int, const char*) {}

const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("simulatedtemplate");
    return s_path;
}

mMatrix4 At(float x, float y, float z) {
    mMatrix4 m = mMatrix4::Identity();
    m.m_pos = mVector3(x, y, z);
    return m;
}

void Register(cObject* object) {
    static uint32_t s_nNext = 0;
    object->SetGUID(cGUID(0x61F1F1F1, ++s_nNext));
    cManager::Add(object);
}

// The mesh every template binds, made once.
eDynamicMesh* MakeMesh(cMemPool* pool) {
    eMeshBuilder builder;
    builder.AddNode(-1, mMatrix4::Identity(), "Root");
    builder.AddNode(0, At(0, 0, 1), "Arm");
    auto* box = new (pool->GetAllocator()->Alloc(sizeof(eBoxShape), alignof(eBoxShape), "fuzz", __LINE__))
        eBoxShape();
    box->SetHalfExtents(mVector3(0.5f, 0.5f, 0.5f));
    builder.AddCollider(box, 0, "Base", At(0, 0, -0.4f));
    auto* ball =
        new (pool->GetAllocator()->Alloc(sizeof(eSphereShape), alignof(eSphereShape), "fuzz", __LINE__))
            eSphereShape();
    ball->SetRadius(0.25f);
    builder.AddCollider(ball, 1, "Hand", mMatrix4::Identity());
    builder.SetMaterials(1, 2.0f);
    eDynamicMesh* mesh = builder.BuildDynamic(pool);
    Register(mesh);
    return mesh;
}

// A world of one room around the origin: bodies outside every room do not move.
eWorld* MakeWorld(cMemPool& pool) {
    static eWorld s_world;
    static cRoomBuilder s_rooms(pool);
    s_rooms.AddBox(mBox(mVector3(-50, -50, -50), mVector3(50, 50, 50)));
    s_rooms.Finish();
    s_rooms.AddToWorld(s_world);
    return &s_world;
}

bool Finite(const mVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Every state's body stays a number through the steps.
void CheckBodies(eRigidBodyController& controller) {
    for (int i = 0; i < controller.GetNumStates(); ++i) {
        const eRigidBodyState* body = controller.GetState(i).pBody;
        if (!body) continue;
        const mMatrix4& m = body->transform;
        if (!Finite(m.m_pos) || !Finite(body->vLinearVelocity) || !Finite(body->vAngularVelocity))
            std::abort();
        for (int r = 0; r < 3; ++r)
            if (!Finite(m[r])) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bReady =
        (cLogSetOutput(Quiet), eDynamicModel::InstallPhysicsHooks(), eRigidBodyControllerTemplate::Type(),
         eRigidBodyControllerConfig::Type(), eRigidBodyController::Type(), eBodyWorldConstraintConfig::Type(),
         eBodyWorldConstraint::Type(), eSimpleMotorConfig::Type(), eSimpleMotor::Type(), eBoxShape::Type(),
         eSphereShape::Type(), true);
    static PhysicsTestWorld s_physics;
    static eRigidBodyState* s_pFloor = s_physics.Add(mVector3(0, 0, -1), mVector3(10, 10, 0.5f), false);
    static cStaticMemPool s_content("FuzzSimulatedContent", 0x40000, 0);
    static eDynamicMesh* s_pMesh = MakeMesh(&s_content);
    static eWorld* s_pWorld = MakeWorld(s_content);
    static cStaticMemPool s_pool("FuzzSimulatedTemplate", 0x200000, 0);
    (void)s_bReady;
    (void)s_pFloor;
    if (size < 1 || !WriteFuzzObjectFile(ScratchPath(), data, size)) return 0;
    const uint32_t used = s_pool.GetAllocator()->GetUsedSize();

    auto* modelTemplate = FuzzMake<eDynamicModelTemplate>(s_pool);
    Register(modelTemplate);
    auto* rigid = FuzzMake<eRigidBodyControllerTemplate>(s_pool);
    bool read = false;
    {
        cFile file;
        if (!file.Open(ScratchPath().c_str())) std::abort();
        read = rigid->Read(file, &s_pool);
        file.Close(false);
    }
    if (read) {
        rigid->SetMesh(s_pMesh);
        modelTemplate->m_hMesh = s_pMesh;
        modelTemplate->m_controllers.Add(rigid);
        modelTemplate->Initialize(&s_pool, false);
        auto* model = FuzzMake<eDynamicModel>(s_pool);
        model->SetTemplate(modelTemplate->GetHandle(), true);
        model->SetGeomFlags(eGeom::GF_VISIBLE, 0);
        model->SetWorld(s_pWorld);
        if (model->SetActiveController(eRigidBodyController::Type())) {
            auto* controller = static_cast<eRigidBodyController*>(model->GetPhysicsController());
            // Bodies join asleep and are placed by the model's first animated update; here they
            // are woken and placed at once, since the steps are what is tested.
            for (int i = 0; controller && i < controller->GetNumStates(); ++i) {
                eSimulatedState& state = controller->GetState(i);
                if (!state.IsValid()) continue;
                state.pBody->SetFlags(RBSF_INWORLD, 0);
                state.Wake();
            }
            for (int step = 0; step < 10; ++step) {
                ePhysics::Get()->Step(1.0f / 60.0f);
                if (controller) CheckBodies(*controller);
            }
            model->SetActiveController(nullptr);
        }
        model->ClearWorld();
        FuzzDestroy(s_pool, model);
    } else {
        FuzzDestroy(s_pool, rigid);
    }
    FuzzDestroy(s_pool, modelTemplate);
    if (s_pool.GetAllocator()->GetUsedSize() != used) std::abort();
    return 0;
}

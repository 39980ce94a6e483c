// Fuzz target: biped controller template and config records of every version from hostile bytes.
// The first input byte picks the class (0 template, 1 config read into a fresh template); the rest
// follows a valid file header and is read in a pool. The template then drives a character (a
// multisphere "Body" and a sphere "Alt" at the root) standing on a floor: its biped is
// initialised, made active and moved for 10 frames at velocities from the input. Invariants: no
// crash, hang or sanitizer report, and the character's body stays at a finite position.
// Runs in CI: 2000

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ccore/cfile.h"
#include "ccore/cguid.h"
#include "ccore/clog.h"
#include "ccore/cmanager.h"
#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "eengine/emodels/edynamicmesh.h"
#include "eengine/emodels/edynamicmodel.h"
#include "eengine/emodels/edynamicmodeltemplate.h"
#include "eengine/emodels/eskin.h"
#include "eengine/emodels/estaticmesh.h"
#include "eengine/emodels/estaticmodel.h"
#include "eengine/emodels/estaticmodeltemplate.h"
#include "eengine/emodels/eworldqueryhooks.h"
#include "eengine/ephysics/ebipedcontroller.h"
#include "eengine/ephysics/ebipedcontrollerconfig.h"
#include "eengine/ephysics/ebipedcontrollertemplate.h"
#include "eengine/ephysics/emultisphereshape.h"
#include "eengine/ephysics/erigidbodystate.h"
#include "eengine/ephysics/esphereshape.h"
#include "eengine/ephysics/esurface.h"
#include "eengine/ephysics/esurfaceset.h"
#include "eengine/erender/emodelmtl.h"
#include "eengine/eworld/eworld.h"
#include "emeshbuilder.h"
#include "emeshshapebuilder.h"
#include "fuzzinput.h"

namespace {

// Prepare makes this the log's output, so whatever is logged while damaged records are read is
// dropped.
void Quiet(uint32_t, int, const char*) {}

// The path is built on the first call and kept. The entry point writes the input there and ReadNew
// opens the same path, so both must go through this function.
const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("bipedtemplate");
    return s_path;
}

// The counter runs on for the whole process, so the model template that Walk registers for each
// input gets a GUID no earlier input used. The first object gets 1 as its second half, because the
// counter is raised before use.
void Register(cObject* object) {
    static uint32_t s_nNext = 0;
    object->SetGUID(cGUID(0x61B1B0D0, ++s_nNext));
    cManager::Add(object);
}

class FuzzSurface : public eSurface {
public:
    explicit FuzzSurface(cBase* owner = nullptr) : eSurface(owner) {}
    void CopyFrom(const cBase*) override {}
};

// The floor, the character's mesh and the surfaces, made once.
struct Content {
    // Objects are built in the order they refer to each other: the surface is registered before
    // the set that lists it, and the floor's mesh before its template, whose handle the ground
    // model then takes. Keep that order when adding content.
    explicit Content(cMemPool* pool) {
        auto* surface = static_cast<FuzzSurface*>(cNewObject<FuzzSurface>(pool, nullptr));
        surface->SetCollisionMask(eCollisionMask(-1));
        Register(surface);
        surfaces = static_cast<eSurfaceSet*>(cNewObject<eSurfaceSet>(pool, nullptr));
        surfaces->m_surfaces.Add(cHandleT<eSurface>(surface));
        Register(surfaces);
        eMeshShapeBuilder floor;
        // The corners run anticlockwise seen from above, on the plane z = 0. The compiler may
        // evaluate the four AddVertex calls in any order, but each result still lands in its own
        // corner's argument, so the winding holds.
        floor.AddQuad(floor.AddVertex(mVector3(-20, -20, 0)), floor.AddVertex(mVector3(20, -20, 0)),
                      floor.AddVertex(mVector3(20, 20, 0)), floor.AddVertex(mVector3(-20, 20, 0)), 0);
        eStaticMesh* floorMesh = eMeshBuilder::BuildStatic(pool, {}, floor.Build(pool));
        // The corners lie 20 * sqrt(2), about 28.3, from the centre, so 30 encloses the whole
        // quad.
        floorMesh->m_fRadius = 30.0f;
        Register(floorMesh);
        eStaticModelTemplate* floorTemplate =
            eMeshBuilder::BuildStaticModel(pool, floorMesh, nullptr, surfaces);
        Register(floorTemplate);
        ground = static_cast<eStaticModel*>(cNewObject<eStaticModel>(pool, nullptr));
        ground->SetTemplate(floorTemplate->GetHandle(), true);
        ground->SetLocalToWorld(mMatrix4::Identity());
        ground->SetWorld(&world);
        ground->SetGeomFlags(eGeom::GF_VISIBLE | eGeom::GF_COLLIDABLE, 0);
        eMeshBuilder character;
        // Parent -1 makes this the root. Both colliders below name it by its index, 0.
        character.AddNode(-1, mMatrix4::Identity(), "Root");
        auto* body = static_cast<eMultiSphereShape*>(cNewObject<eMultiSphereShape>(pool, nullptr));
        body->Set(0.3f, 0.6f);
        character.AddCollider(body, 0, "Body", mMatrix4::Identity());
        auto* alt = static_cast<eSphereShape*>(cNewObject<eSphereShape>(pool, nullptr));
        alt->SetRadius(0.3f);
        character.AddCollider(alt, 0, "Alt", mMatrix4::Identity());
        character.SetMaterials(0, 2.0f);
        mesh = character.BuildDynamic(pool);
        Register(mesh);
        // Models draw nothing here, but a model animates only with a skin.
        auto* materials = static_cast<eModelMtlSet*>(cNewObject<eModelMtlSet>(pool, nullptr));
        Register(materials);
        skin = static_cast<eSkin*>(cNewObject<eSkin>(pool, nullptr));
        skin->m_materialSets.Add(cHandleT<eMaterialSet>(materials));
        Register(skin);
    }
    // The world must be empty when it goes.
    ~Content() {
        ground->SetGeomFlags(0, eGeom::GF_VISIBLE);
        ground->ClearWorld();
    }
    // Declared first, the world is constructed before the constructor body puts the ground into
    // it, and it is destroyed only after the destructor body has taken the ground out.
    eWorld world;
    eSurfaceSet* surfaces = nullptr;
    eStaticModel* ground = nullptr;
    eDynamicMesh* mesh = nullptr;
    eSkin* skin = nullptr;
};

// Makes a T in the pool and reads it from the scratch file, which must already hold the current
// input. The outcome of Read is not examined: the object is returned even if its record was
// refused, so Walk also meets templates left partly filled or at their defaults.
template <class T>
T* ReadNew(cStaticMemPool& pool, cBase* owner) {
    T* object = static_cast<T*>(T::Type()->New(&pool, owner));
    cFile file;
    if (!file.Open(ScratchPath().c_str())) std::abort();
    object->Read(file, &pool);
    file.Close(false);
    return object;
}

// A character of the template on the floor, moved for 10 frames.
void Walk(cStaticMemPool& pool, Content& content, eBipedControllerTemplate* biped, const uint8_t* data,
          size_t size) {
    auto* modelTemplate =
        static_cast<eDynamicModelTemplate*>(cNewObject<eDynamicModelTemplate>(&pool, nullptr));
    Register(modelTemplate);
    modelTemplate->m_hMesh = cHandleT<eDynamicMesh>(content.mesh);
    modelTemplate->m_skins.Add(cHandleT<eSkin>(content.skin));
    // From here the biped belongs to the model template, which is why the end of this function
    // deletes only the model and the template. The controller is added before Initialize so that
    // the template is set up with it in place.
    biped->SetOwner(modelTemplate);
    modelTemplate->m_controllers.Add(biped);
    modelTemplate->Initialize(&pool, true);
    auto* model = static_cast<eDynamicModel*>(cNewObject<eDynamicModel>(&pool, nullptr));
    model->SetTemplate(modelTemplate->GetHandle(), true);
    model->SetSkinIndex(0, 0, 0, cTime());
    mMatrix4 at = mMatrix4::Identity();
    at.m_pos = mVector3(0, 0, 1.0f);
    model->SetLocalToWorld(at);
    model->SetWorld(&content.world);
    model->SetGeomFlags(eGeom::GF_VISIBLE | eGeom::GF_COLLIDABLE, 0);
    eGeom::UpdateAll();
    model->ResetBodies(true);
    model->Update(0.0f);
    model->SetActiveController(eBipedController::Type());
    // The cast gives null if the model ended up without an active biped controller. The loop is
    // then skipped, but the teardown below still runs.
    auto* controller = DynamicCast<eBipedController>(model->GetPhysicsController());
    for (int frame = 0; controller && frame < 10; ++frame) {
        // Frames beyond the input use a fixed pattern (0, 37, 74, ...), so even an empty record is
        // walked at changing velocities.
        const uint8_t b = size_t(frame) < size ? data[frame] : uint8_t(frame * 37);
        // One byte sets everything for a frame. 0xC1 gives x = -63 / 8 = -7.875 and y = 1 - 7 =
        // -6, with gravity off (bits 7 and 0 both set) and ground alignment on (bit 6).
        controller->m_vVelocity = mVector3(float(int8_t(b)) / 8.0f, float(b & 15) - 7.0f, 0.0f);
        controller->m_bNoGravity = (b & 0x80) != 0 && (b & 1);
        controller->SetAlignToGround((b & 0x40) != 0);
        controller->PhysicsBipedUpdate(cTime(20), 9.8f);
        mVector3 position;
        controller->GetPosition(0, position);
        if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
            std::abort();
    }
    // Teardown reverses the set-up: the controller is switched off, the model leaves the shared
    // world, and it is deleted before the template it was made from. The world outlives this
    // input, so nothing of the character may stay in it.
    model->SetActiveController(nullptr);
    model->SetGeomFlags(0, eGeom::GF_VISIBLE);
    model->ClearWorld();
    delete model;
    delete modelTemplate;
}

// Hooks installed and the classes a record may name registered.
bool Prepare() {
    cLogSetOutput(Quiet);
    eDynamicModel::InstallPhysicsHooks();
    eWorldQueryHooks::Install();
    // The Type() calls that fill the list do the work; the loop body only uses the variable.
    for (cType* type : {eBipedController::Type(), eBipedControllerTemplate::Type(),
                        eBipedControllerConfig::Type(), eDynamicModel::Type(), eDynamicModelTemplate::Type(),
                        eStaticModel::Type(), eStaticModelTemplate::Type(), eSurfaceSet::Type()})
        (void)type;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bReady = Prepare();
    static cStaticMemPool s_content("FuzzBipedContent", 0x100000, 0);
    // Built after the hooks are installed and after its pool. Statics are destroyed in reverse
    // order, so the content also goes while its pool still exists.
    static Content s_assets(&s_content);
    static cStaticMemPool s_pool("FuzzBipeds", 0x400000, 0);
    (void)s_bReady;
    if (size < 1 || !WriteFuzzObjectFile(ScratchPath(), data + 1, size - 1)) return 0;
    // The same bytes serve twice, as the record and as the walk's velocities. With a one-byte
    // input this points just past the end, but the length is 0, so Walk never reads through it.
    const uint8_t* rest = data + 1;
    const size_t left = size - 1;
    eBipedControllerTemplate* biped = nullptr;
    if (data[0] % 2 == 0) {
        biped = ReadNew<eBipedControllerTemplate>(s_pool, nullptr);
    } else {
        biped =
            static_cast<eBipedControllerTemplate*>(cNewObject<eBipedControllerTemplate>(&s_pool, nullptr));
        // The config is created with the fresh template as its owner and then added to its list,
        // so it reaches Walk as part of that template.
        eBipedControllerConfig* config = ReadNew<eBipedControllerConfig>(s_pool, biped);
        biped->config.Add(config);
    }
    Walk(s_pool, s_assets, biped, rest, left);
    return 0;
}

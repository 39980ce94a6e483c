/*
 * Builds the parts of a dynamic model for tests and wires them together, with a stub physics
 * controller that counts the model's calls. Parts flow one way: a mesh from the builder, material
 * and surface sets into a skin, mesh and skins into a template, and the template into a model.
 * Parts refer to each other through handles, so a part is registered before something else names
 * it. The kit's pool holds the objects, and the kit's list of owned objects decides what its
 * destructor deletes and in which order. The stub controller and its template are tied together by
 * GetControllerType.
 */
#pragma once
// Test helpers for dynamic models: meshes from the mesh builder, templates, skins with model
// materials and surface sets, registered so that handles name them, and models made from the
// templates; a counting physics controller and its template; a camera and a draw list.

#include <gtest/gtest.h>

#include <algorithm>
#include <type_traits>
#include <vector>

#include "ccore/cclass.h"
#include "ccore/cguid.h"
#include "ccore/cmanager.h"
#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "common/testtypeids.h"
#include "eengine/emodels/edynamicmesh.h"
#include "eengine/emodels/edynamicmodel.h"
#include "eengine/emodels/edynamicmodeltemplate.h"
#include "eengine/emodels/eskin.h"
#include "eengine/ephysics/eboxshape.h"
#include "eengine/ephysics/ephysicscontroller.h"
#include "eengine/ephysics/ephysicscontrollertemplate.h"
#include "eengine/ephysics/esphereshape.h"
#include "eengine/ephysics/esurface.h"
#include "eengine/ephysics/esurfaceset.h"
#include "eengine/erender/emodelmtl.h"
#include "eengine/erender/eonepassmodelmtl.h"
#include "eengine/erender/evideo.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/ecamerabins.h"
#include "emeshbuilder.h"

// Counts the calls the model makes on it.
class TestModelController : public ePhysicsController {
public:
    static cType* Type();
    explicit TestModelController(cBase* owner = nullptr) : ePhysicsController(owner) {}
    cType* GetType() const override { return Type(); }
    void CopyFrom(const cBase*) override {}
    void AddToPhysics(eDynamicModel*) override { ++m_nAdded; }
    void RemoveFromPhysics(eDynamicModel*) override { ++m_nRemoved; }
    // Queries are answered with constants, identity transforms and zero velocities, and the
    // setters below discard their input, so nothing pushed into this controller can be read back
    // from it.
    void GetModelTransform(mMatrix4& out, eDynamicModel*) override { out = mMatrix4::Identity(); }
    float GetBaseOffset() override { return m_fBaseOffset; }
    void GetVelocity(int, mVector3& linear, mVector3& angular) override {
        linear = angular = mVector3::Zero();
    }
    void GetPointVelocity(int, const mVector3&, mVector3& out) override { out = mVector3::Zero(); }
    // Zero inverse mass and inertia describe a body that no impulse can move, which agrees with
    // the empty AddVelocity and AddImpulseAtPoint below.
    void GetInverseMass(int, float& inverseMass, mVector3& inertia) override {
        inverseMass = 0.0f;
        inertia = mVector3::Zero();
    }
    void GetTransform(int, mMatrix4& out) override { out = mMatrix4::Identity(); }
    void GetPosition(int, mVector3& out) override { out = mVector3::Zero(); }
    void SetPosition(int, const mVector3&) override {}
    void AddVelocity(int, const mVector3&, const mVector3&) override {}
    void AddForceAndTorque(int, const mVector3&, const mVector3&) override {}
    void AddImpulseAtPoint(int, const mVector3&, const mVector3&) override {}
    void AddForceAtPoint(int, const mVector3&, const mVector3&) override {}
    // Counted apart from OnReset, so a test can tell which of the two calls the model made.
    void ResetConstraints() override { ++m_nResets; }
    void OnReset() override { ++m_nOnResets; }

    int m_nAdded = 0;
    int m_nRemoved = 0;
    int m_nResets = 0;
    int m_nOnResets = 0;
    // The one answer a test can change: GetBaseOffset returns whatever is stored here.
    float m_fBaseOffset = 0.0f;
};

// Stands in for a real controller template: it keeps the mesh handle it is given and names
// TestModelController as the type of controller that belongs to it.
class TestModelControllerTemplate : public ePhysicsControllerTemplate {
public:
    static cType* Type();
    explicit TestModelControllerTemplate(cBase* owner = nullptr) : ePhysicsControllerTemplate(owner) {}
    cType* GetType() const override { return Type(); }
    void CopyFrom(const cBase*) override {}
    void SetMesh(const cHandleT<eDynamicMesh>& mesh) override { hMesh = mesh; }
    cType* GetControllerType() const override { return TestModelController::Type(); }
};

// The local static registers the class on the first call, and later calls return the same pointer.
// Being inline, the function shares that one static between the source files of a program that
// include this header.
inline cType* TestModelController::Type() {
    static cType* s_pType = cRegisterClass<TestModelController, ePhysicsController>(
        "TestModelController", "Test Model Controller", TESTTYPE_MODELCONTROLLER);
    return s_pType;
}

inline cType* TestModelControllerTemplate::Type() {
    static cType* s_pType = cRegisterClass<TestModelControllerTemplate, ePhysicsControllerTemplate>(
        "TestModelControllerTemplate", "Test Model Controller Template", TESTTYPE_MODELCONTROLLERTEMPLATE);
    return s_pType;
}

// Adds no behaviour to eSurface; copying into it changes nothing, so flags and parameters have to
// be set on each instance.
class ModelTestSurface : public eSurface {
public:
    explicit ModelTestSurface(cBase* owner = nullptr) : eSurface(owner) {}
    void CopyFrom(const cBase*) override {}
};

// Everything in one pool, registered; deleted newest first.
class DynamicModelKit {
public:
    // Materials keep their state blocks in the pool's video child.
    DynamicModelKit() {
        m_pool.AddChild(cGUID(eVideo::VIDEO_POOL_ID_FIRST, eVideo::VIDEO_POOL_ID_SECOND), &m_videoPool);
    }
    ~DynamicModelKit() {
        // An object is made after the ones it refers to, so walking backwards deletes a model
        // before its template and a template before its mesh. This runs in the destructor's body,
        // while both pools still exist.
        for (auto it = m_owned.rbegin(); it != m_owned.rend(); ++it) delete *it;
    }
    DynamicModelKit(const DynamicModelKit&) = delete;
    DynamicModelKit& operator=(const DynamicModelKit&) = delete;

    cMemPool* Pool() { return &m_pool; }

    template <class T>
    T* New() {
        T* object = static_cast<T*>(cNewObject<T>(&m_pool, nullptr));
        m_owned.push_back(object);
        // The branch is compiled only for types derived from cObject, since Register takes a
        // cObject pointer; other types are owned but get no GUID.
        if constexpr (std::is_base_of_v<cObject, T>) Register(object);
        return object;
    }
    eDynamicMesh* Mesh(const eMeshBuilder& builder, const char* name = "TestMesh") {
        eDynamicMesh* mesh = builder.BuildDynamic(&m_pool);
        m_owned.push_back(mesh);
        mesh->SetName(name);
        Register(mesh);
        return mesh;
    }
    // Unlike the parts made by New, the box is not entered in m_owned, so the kit will not delete
    // it. The caller passes it on, for example to a mesh builder's collider, or gives it to Adopt.
    eBoxShape* Box(const mVector3& half) {
        auto* box = static_cast<eBoxShape*>(cNewObject<eBoxShape>(&m_pool, nullptr));
        box->SetHalfExtents(half);
        return box;
    }
    eOnePassModelMtl* Material(const char* name, uint8_t flags = 0) {
        auto* material = New<eOnePassModelMtl>();
        material->SetName(name);
        material->m_nFlags = flags;
        return material;
    }
    eModelMtlSet* MaterialSet(const std::vector<eMaterial*>& materials, const char* name = "Set") {
        auto* set = New<eModelMtlSet>();
        set->SetName(name);
        for (eMaterial* material : materials) set->m_materials.Add(cHandleT<eMaterial>(material));
        return set;
    }
    eSurfaceSet* SurfaceSet(const std::vector<eSurface*>& surfaces) {
        auto* set = New<eSurfaceSet>();
        // The order of the list becomes the index in the set, so a surface's position here is what
        // a surface number refers to.
        for (eSurface* surface : surfaces) set->m_surfaces.Add(cHandleT<eSurface>(surface));
        return set;
    }
    eSkin* Skin(const std::vector<eMaterialSet*>& materialSets,
                const std::vector<eSurfaceSet*>& surfaceSets) {
        auto* skin = New<eSkin>();
        for (eMaterialSet* set : materialSets) skin->m_materialSets.Add(cHandleT<eMaterialSet>(set));
        for (eSurfaceSet* set : surfaceSets) skin->m_surfaceSets.Add(cHandleT<eSurfaceSet>(set));
        return skin;
    }
    // A template of the mesh and skins, initialised.
    eDynamicModelTemplate* Template(eDynamicMesh* mesh, const std::vector<eSkin*>& skins,
                                    const char* name = "TestTemplate") {
        auto* modelTemplate = New<eDynamicModelTemplate>();
        modelTemplate->SetName(name);
        modelTemplate->m_hMesh = mesh;
        for (eSkin* skin : skins) modelTemplate->m_skins.Add(cHandleT<eSkin>(skin));
        // Runs last because it works on the mesh and skins set above. A caller that adds
        // controllers to the template afterwards calls Initialize again, as the biped kit does.
        modelTemplate->Initialize(&m_pool, true);
        return modelTemplate;
    }
    // A model of the template, initialised.
    eDynamicModel* Model(eDynamicModelTemplate* modelTemplate) {
        // The model is owned but not registered, and no skin is chosen; callers that need one call
        // SetSkinIndex themselves.
        auto* model = static_cast<eDynamicModel*>(cNewObject<eDynamicModel>(&m_pool, nullptr));
        m_owned.push_back(model);
        model->SetTemplate(modelTemplate->GetHandle(), true);
        return model;
    }
    // Deleted with the kit.
    void Adopt(cBase* object) { m_owned.push_back(object); }
    // Deletes the object now.
    void Delete(cBase* object) {
        // Taken off the list first, or the destructor would delete the object a second time. The
        // remaining objects keep their order, which the newest-first deletion depends on.
        m_owned.erase(std::remove(m_owned.begin(), m_owned.end(), object), m_owned.end());
        delete object;
    }

    // A GUID of the kit's own and a handle.
    void Register(cObject* object) {
        // The counter is raised before use, so the kit's first object gets 1 and the next 2. The
        // GUID is in place before the manager sees the object.
        object->SetGUID(cGUID(0x4D444B00, ++m_nGuids));
        cManager::Add(object);
    }

private:
    uint32_t m_nGuids = 0;
    // Declared before m_pool, and therefore built before it and destroyed after it, because m_pool
    // holds it as a child.
    cStaticMemPool m_videoPool{"DynamicModelKitVideo", 0x40000, 0};
    cStaticMemPool m_pool{"DynamicModelKit", 0x400000, 0};
    std::vector<cBase*> m_owned;
};

#pragma once
// Test helpers for dynamic models: builder meshes and animations in a pool, a template naming the
// mesh, and a model made from it with a skin whose material set covers the mesh.

#include <vector>

#include "ccore/cguid.h"
#include "ccore/cmanager.h"
#include "ccore/cstaticmempool.h"
#include "common/pooledobjects.h"
#include "eanimationbuilder.h"
#include "eengine/emodels/eanimation.h"
#include "eengine/emodels/edynamicmesh.h"
#include "eengine/emodels/edynamicmodel.h"
#include "eengine/emodels/edynamicmodeltemplate.h"
#include "eengine/emodels/eskin.h"
#include "eengine/erender/egeommtl.h"
#include "emeshbuilder.h"

class DynamicModelTestKit {
public:
    explicit DynamicModelTestKit(uint32_t poolBytes = 0x400000)
        : m_pool("DynamicModelTestKit", poolBytes, 0), m_objects(m_pool) {}
    ~DynamicModelTestKit() {
        for (auto it = m_built.rbegin(); it != m_built.rend(); ++it) delete *it;
    }
    DynamicModelTestKit(const DynamicModelTestKit&) = delete;
    DynamicModelTestKit& operator=(const DynamicModelTestKit&) = delete;

    cMemPool* Pool() { return &m_pool; }
    cPooledObjects& Objects() { return m_objects; }

    // A chain of nodes, each 1 along y from its parent, no material slots.
    static void AddChain(eMeshBuilder& builder, int nodes) {
        for (int i = 0; i < nodes; ++i) {
            mMatrix4 local = mMatrix4::Identity();
            if (i > 0) local.m_pos = mVector3(0.0f, 1.0f, 0.0f);
            builder.AddNode(i - 1, local, i == 0 ? "root" : "node");
        }
        builder.SetMaterials(0, 1.0f);
    }
    eDynamicMesh* BuildMesh(const eMeshBuilder& builder, const char* name = "TestMesh") {
        eDynamicMesh* mesh = builder.BuildDynamic(&m_pool);
        mesh->SetName(name);
        Register(mesh);
        m_built.push_back(mesh);
        return mesh;
    }
    eAnimation* BuildAnimation(const eAnimationBuilder& builder, const char* name = "TestAnim") {
        eAnimation* animation = builder.Build(&m_pool);
        animation->SetName(name);
        Register(animation);
        m_built.push_back(animation);
        return animation;
    }
    // An animation of nodes nodes, identity poses, of frames frames 20 ticks apart.
    eAnimation* Still(int nodes, int frames, bool looping, bool partial = false, const char* name = "Still") {
        eAnimationBuilder builder(nodes, frames, cTime(20));
        builder.SetLooping(looping);
        builder.SetPartialBody(partial);
        return BuildAnimation(builder, name);
    }

    eDynamicModelTemplate* MakeTemplate(eDynamicMesh* mesh, uint32_t channels = 1) {
        auto* modelTemplate = m_objects.New<eDynamicModelTemplate>();
        modelTemplate->SetName("TestTemplate");
        Register(modelTemplate);
        modelTemplate->m_hMesh = mesh;
        modelTemplate->m_nPartialChannels = channels;
        auto* set = m_objects.New<eGeomMtlSet>();
        Register(set);
        auto* skin = m_objects.New<eSkin>();
        Register(skin);
        skin->m_materialSets.SetSize(1, cHandleT<eMaterialSet>(set));
        modelTemplate->m_skins.SetSize(1, cHandleT<eSkin>(skin));
        modelTemplate->Initialize(&m_pool, false);
        return modelTemplate;
    }
    eDynamicModel* MakeModel(eDynamicModelTemplate* modelTemplate) {
        auto* model = m_objects.New<eDynamicModel>();
        model->SetTemplate(modelTemplate->GetHandle(), true);
        model->SetSkinIndex(0, 0, 0, cTime(0));
        return model;
    }

    // Into the handle table under a GUID of its own.
    static void Register(cObject* object) {
        static uint32_t s_nNext = 0;
        object->SetGUID(cGUID(0x61D0D0D0, ++s_nNext));
        cManager::Add(object);
    }

private:
    cStaticMemPool m_pool;
    cPooledObjects m_objects;
    std::vector<cBase*> m_built;
};
